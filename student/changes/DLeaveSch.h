#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "学生退学管理": records the withdrawal of the selected students (XLeaveSchool, journal "退学"); their rows are deleted.
class TDLeaveSchF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDLeaveSchF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDLeaveSchF* DLeaveSchF;

} // namespace rolvane
