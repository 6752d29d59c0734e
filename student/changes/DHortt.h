#pragma once
#include "student/changes/DRecording.h"

namespace rolvane {

// "学生奖励管理": one XHortation row for every selected student.
class TDHorttF : public TDRecordingF {
    Q_OBJECT
public:
    explicit TDHorttF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDHorttF* DHorttF;

} // namespace rolvane
