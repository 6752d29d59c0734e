#pragma once
#include "student/changes/DClassMove.h"

namespace rolvane {

// "学生转班管理": moves students into another class that graduates at the same time.
class TDChangeClassF : public TDClassMoveF {
    Q_OBJECT
public:
    explicit TDChangeClassF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDChangeClassF* DChangeClassF;

} // namespace rolvane
