#pragma once
#include "student/changes/DArrival.h"

class QKeyEvent;

namespace rolvane {

// "学生借入管理": enters a student who comes to study here for a time (XInClassJ, journal "借入",
// state JR). Only "关闭(&C)" closes it.
class TDBorrowF : public TDArrivalF {
    Q_OBJECT
public:
    explicit TDBorrowF(QWidget* owner = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

extern TDBorrowF* DBorrowF;

} // namespace rolvane
