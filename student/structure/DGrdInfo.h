#pragma once
#include "student/structure/NoRuleDialog.h"

namespace rolvane {

// The grade attributes dialog "年级属性" for the structure window's selected category: its dates
// and number rules, given on OK to the category and every node below it.
class TDGrdInfoF : public TNoRuleDialog {
    Q_OBJECT
public:
    explicit TDGrdInfoF(QWidget* parent = nullptr);

protected:
    void save(const QDate& start, int years) override;
};

extern TDGrdInfoF* DGrdInfoF;

} // namespace rolvane
