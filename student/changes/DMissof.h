#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "学生流失管理": records the drop-out of the selected students (XLost, journal "流失", state LS, kind 2).
class TDMissofF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDMissofF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDMissofF* DMissofF;

} // namespace rolvane
