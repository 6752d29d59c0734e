#pragma once
#include "student/changes/DClassMove.h"

namespace rolvane {

// "学生降级管理理": moves students into a class that graduates later.
class TDOptGradeF : public TDClassMoveF {
    Q_OBJECT
public:
    explicit TDOptGradeF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDOptGradeF* DOptGradeF;

} // namespace rolvane
