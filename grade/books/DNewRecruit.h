#pragma once
#include "grade/exams/TakingPart.h"

#include <functional>

namespace markvane {

// Where the dialog reports its progress: the workbench's first status panel and its progress bar.
struct SignProgress {
    std::function<void(const QString&)> status;
    std::function<void(bool)> showBar;
};

// Creates a registration book with the current students of the chosen units in the chosen states.
// Edit1 is the book's name.
class TDNewRecruitF : public TTakingPartDialog {
    Q_OBJECT
public:
    explicit TDNewRecruitF(QWidget* parent = nullptr, SignProgress progress = {});

    int NewSignID = -2;

    QPushButton* SpeedButton1 = nullptr;
    QAction* D1 = nullptr; // "删除选中班级(&D)"
    QAction* A1 = nullptr; // "删除所有班级(&A)"
    QAction* MenuItem1 = nullptr; // "全    选(&A)"
    QAction* MenuItem2 = nullptr; // "全    清(&D)"
    QAction* MenuItem3 = nullptr; // "反向选择(&N)"
    QPushButton* Button3 = nullptr; // "帮助(&H)"

    void Edit1Enter();
    void AddSelectedUnit();
    void D1Click() { removeSelectedUnits(); }
    void A1Click() { removeAllUnits(); }
    void CanCreateSign();
    void Button1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void chosenChanged() override { CanCreateSign(); }

private:
    SignProgress progress_;
};

} // namespace markvane
