#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "学生借出管理": lends the selected students to another school (XOutClassJ, journal "借出", state JC, kind 3).
class TDOutClassF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDOutClassF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDOutClassF* DOutClassF;

} // namespace rolvane
