#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "死亡学生管理": records the death of the selected students (XDied, journal "死亡"); their rows are deleted.
class TDDiedF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDDiedF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDDiedF* DDiedF;

} // namespace rolvane
