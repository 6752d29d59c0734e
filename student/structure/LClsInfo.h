#pragma once
#include "student/structure/NoRuleDialog.h"

namespace rolvane {

// The class attributes dialog "班级属性" for the structure window's selected class.
class TLClsInfoF : public TNoRuleDialog {
    Q_OBJECT
public:
    explicit TLClsInfoF(QWidget* parent = nullptr);

protected:
    void save(const QDate& start, int years) override;
};

extern TLClsInfoF* LClsInfoF;

} // namespace rolvane
