#pragma once
#include "student/changes/DArrival.h"

namespace rolvane {

// "学生转入管理": enters a student who transfers into the school (XInClassZ, journal "转入",
// state ZR).
class TDJoinSchF : public TDArrivalF {
    Q_OBJECT
public:
    explicit TDJoinSchF(QWidget* owner = nullptr);
};

extern TDJoinSchF* DJoinSchF;

} // namespace rolvane
