#pragma once
#include "framework/shell/MainShell.h"

namespace db { class Command; class Query; }

namespace markvane {

// Whether the framework carries the backup and restore windows; their commands stay disabled until it does.
#if __has_include("framework/backup/LBakDB.h") && __has_include("framework/backup/LRestoreDB.h")
inline constexpr bool HaveBackupWindows = true;
#else
inline constexpr bool HaveBackupWindows = false;
#endif

class TLMainF;
extern TLMainF* LMainF;

// The grade program's main window: the menu hub with tool bar, tiled background and a status bar
// that shows the hint of whatever the pointer is over.
// Its tiles start at the top left corner.
class TLMainF : public fw::TProgramShell<TLMainF, 0> {
    Q_OBJECT
public:
    explicit TLMainF(QWidget* parent = nullptr);

    // Commands, each shared by a menu item and its tool button.
    void EditPwdClick();
    void UsersClick();
    void ExitClick() { close(); }
    void CustomItem4Click();  // exam workbench
    void CustomItem19Click(); // registration books
    void CustomItem11Click(); // code tables
    void CustomItem13Click(); // subject template
    void CustomItem15Click(); // teacher codes
    void CustomItem3Click();  // grade statistics centre
    void CustomItem18Click(); // grades from Excel
    void CustomItem6Click();  // backup
    void CustomItem7Click();  // restore
    void CustomItem23Click(); // compaction of the school database
    void CustomItem10Click(); // grade data transfer out
    void CustomItem9Click();  // grade data transfer in
    void CustomItem20Click(); // registration data transfer out
    void CustomItem21Click(); // registration data transfer in
    void CustomItem14Click(); // clear-all of the grade data
    void HelpTip();
    void AboutClick();
};

// Drops every exam's grade table and deletes its CExam row, exam by exam, then the teachers and
// every subject but the template's. Raises at the first refused statement; what was done stays.
void ClearGradeData(db::Query& exams, db::Command& command);

} // namespace markvane
