#pragma once
#include "student/changes/DLeaving.h"

namespace rolvane {

// "学生转出管理": transfers the selected students out of the school (XOutClassZ, journal "转出"); their rows are deleted.
class TDOutSchF : public TDLeavingChangeF {
    Q_OBJECT
public:
    explicit TDOutSchF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDOutSchF* DOutSchF;

} // namespace rolvane
