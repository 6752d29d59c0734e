#pragma once
#include <QDialog>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace ui { class ListView; class TreeView; }

namespace markvane {

// Where the dialog reports its progress: the workbench's first status panel and its progress bar.
struct SignProgress {
    std::function<void(const QString&)> status;
    std::function<void(bool)> showBar;
};

// Creates a registration book with the current students of the chosen units in the chosen states.
class TDNewRecruitF : public QDialog {
    Q_OBJECT
public:
    explicit TDNewRecruitF(QWidget* parent = nullptr, SignProgress progress = {});

    int NewSignID = -2;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the book's name
    ui::TreeView* TreeView1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    ui::ListView* ListView2 = nullptr; // the chosen units, each holding its UnitCode
    QMenu* PopupMenu1 = nullptr;
    QAction* D1 = nullptr; // "删除选中班级(&D)"
    QAction* A1 = nullptr; // "删除所有班级(&A)"
    ui::ListView* ListView1 = nullptr; // the states, each holding its code ID
    QMenu* PopupMenu2 = nullptr;
    QAction* MenuItem1 = nullptr; // "全    选(&A)"
    QAction* MenuItem2 = nullptr; // "全    清(&D)"
    QAction* MenuItem3 = nullptr; // "反向选择(&N)"
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"
    QPushButton* Button3 = nullptr; // "帮助(&H)"

    void Edit1Enter();
    void AddSelectedUnit();
    void D1Click();
    void A1Click();
    void CanCreateSign();
    void Button1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    SignProgress progress_;
};

} // namespace markvane
