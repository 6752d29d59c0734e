#pragma once
#include "student/changes/DRecording.h"

namespace rolvane {

// "学生处罚管理": one XPunish row for every selected student.
class TDStuPunishF : public TDRecordingF {
    Q_OBJECT
public:
    explicit TDStuPunishF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDStuPunishF* DStuPunishF;

} // namespace rolvane
