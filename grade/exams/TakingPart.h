#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// What a new exam or a new registration book takes in: the chosen units and the chosen student
// states, and its creation.
namespace markvane {

// The class tree (no graduated classes, first node expanded), the add button ">>" and the list of
// chosen units "确定要参考的班级" with its menu (remove the selected ones, shortcut Delete; remove
// all). The button and a node dropped from the tree run `add`; the menu's items run their own.
struct UnitChoice {
    ui::TreeView* tree = nullptr;
    QPushButton* add = nullptr;
    ui::ListView* list = nullptr;
    QMenu* menu = nullptr;
    QAction* removeSelected = nullptr;
    QAction* removeAll = nullptr;
    QHBoxLayout* row = nullptr; // tree, button, list
};
UnitChoice MakeUnitChoice(QWidget* owner, QWidget* page, const char* addName, const char* removeSelectedName,
                          const char* removeAllName, std::function<void()> add, std::function<void()> removeSelected,
                          std::function<void()> removeAll);

// The checkable list "学生状态" with its menu (check all, clear all, invert); every change of a
// check runs `changed`. Filled with fillStates.
struct StateChoice {
    ui::ListView* list = nullptr;
    QMenu* menu = nullptr;
    QAction* checkAll = nullptr;
    QAction* clearAll = nullptr;
    QAction* invert = nullptr;
};
StateChoice MakeStateChoice(QWidget* owner, QWidget* page, const char* checkAllName, const char* clearAllName,
                            const char* invertName, std::function<void()> changed);

// The codes of a code type with their IDs, in the code table's order.
QList<std::pair<QString, int>> CodesOfType(const QString& type);
// One unchecked item per student state, holding the state's ID.
void FillStates(ui::ListView* list, int imageIndex);
QList<int> CheckedStates(const ui::ListView* list);
// At least one unit listed and one state checked.
bool UnitsAndStatesChosen(const ui::ListView* units, const ui::ListView* states);

// Creates what the dialog names once the name is free: a name in use is refused with
// "[" + shownName + "] 已存在,不能创建！"; then `create` runs under the hourglass with `ok` disabled.
// A failure runs `failed` and shows its message, leaving the dialog as it was. True when created.
bool CreateUnderName(QPushButton* ok, const QString& shownName, const std::function<bool()>& nameTaken,
                     const std::function<void()>& create, const std::function<void()>& failed);

// The frame of the dialogs that create an exam or a registration book: pages in PageControl1, the name
// in Edit1, the units (TreeView1 to ListView2, menu PopupMenu1) and the states (ListView1, menu
// PopupMenu2) taking part, and Button1 "确定(&O)" (the default button) and Button2 "取消(&C)" under the
// pages. Each part is made when the dialog lays it out, so that the focus order follows its layout.
class TTakingPartDialog : public QDialog {
    Q_OBJECT
public:
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    ui::TreeView* TreeView1 = nullptr;
    ui::ListView* ListView2 = nullptr; // the chosen units, each holding its UnitCode
    QMenu* PopupMenu1 = nullptr;
    ui::ListView* ListView1 = nullptr; // the states, each holding its code ID
    QMenu* PopupMenu2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    TTakingPartDialog(QWidget* parent, const char* name, const QString& title);
    // The units on `page`: the button runs `add`, the menu's items remove units.
    UnitChoice makeUnits(QWidget* page, const char* addName, const char* removeSelectedName,
                         const char* removeAllName, std::function<void()> add);
    // The states on `page`: every change of a check runs chosenChanged().
    StateChoice makeStates(QWidget* page, const char* checkAllName, const char* clearAllName,
                           const char* invertName);
    // The buttons under the pages, Button1 running `ok`; with `help` also Button3, which is returned.
    QPushButton* layOutButtons(std::function<void()> ok, bool help = false);
    // Units taken off the list, then chosenChanged().
    void removeSelectedUnits();
    void removeAllUnits();
    // Sets Button1 from what is chosen and typed.
    virtual void chosenChanged() = 0;
};

} // namespace markvane
