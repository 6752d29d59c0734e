#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "学生休学管理": suspends the selected students (XStopClass, journal "休学", state XX, kind 2).
class TDStopClassF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDStopClassF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDStopClassF* DStopClassF;

} // namespace rolvane
