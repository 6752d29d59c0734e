#pragma once
#include "student/changes/DClassMove.h"

namespace rolvane {

// "学生跳级处理": moves students into a class that graduates earlier.
class TDSkipGradeF : public TDClassMoveF {
    Q_OBJECT
public:
    explicit TDSkipGradeF(ui::ListView* students, QWidget* owner = nullptr);
};

extern TDSkipGradeF* DSkipGradeF;

} // namespace rolvane
