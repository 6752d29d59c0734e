/*
 * Builds the grade program's main window from a table of menus and answers each command, mostly by
 * opening one modal window. The constructor hands the table and the tool bar order to the shell,
 * and each entry carries the member function that handles it. Windows that have a global pointer
 * are reachable through it only while they run; the others are plain local objects. Clearing the
 * grade data is the one command that works on the database here: it asks first, then empties
 * exams, teachers and subjects through the data module's query and command.
 */
#include "grade/shell/LMain.h"
#include "grade/transfer/LDataIn.h"
#include "grade/transfer/LDataOut.h"
#include "grade/books/DSignMang.h"
#include "grade/books/LSignDataIn.h"
#include "grade/books/LSignDataOut.h"
#include "grade/transfer/DDataFromExcel.h"
#include "grade/exams/LExamMang.h"
#include "grade/subjects/LSubjSet.h"
#include "grade/teachers/LTeacherSet.h"
#include "grade/statistics/DTotals.h"

#include "framework/startup/AppInfo.h"
#include "framework/shell/CommandTable.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LAbout.h"
#include "framework/codes/LCodes.h"
#include "framework/startup/LDml.h"
#include "framework/accounts/LEditPwd.h"
#include "framework/accounts/LUsers.h"
#include "framework/shell/MainShell.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Jet.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"
#if __has_include("framework/backup/LBakDB.h") && __has_include("framework/backup/LRestoreDB.h")
#include "framework/backup/LBakDB.h"
#include "framework/backup/LRestoreDB.h"
#endif

#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include <memory>
#include <vector>

namespace markvane {

TLMainF* LMainF = nullptr;

namespace {

// An entry gives the menu item's name, text and hint, then the tool button's name and text, the
// icon and the handler. Entries with a null tool button name are reached from the menu only. Each
// button named here must also stand in ToolOrder, which sets the order on the tool bar
// independently of the menus. Backup and restore get a null handler when their windows are not
// part of the build.
std::vector<TLMainF::Menu> menus()
{
    using S = QStyle;
    const TLMainF::Command& Sep = TLMainF::Sep;
    return {
        {"S1", "系统(&S)",
         {{"N18", "修改密码(&L)", "修改当前登录的用户的登录密码。", nullptr, nullptr, S::SP_DialogApplyButton,
           &TLMainF::EditPwdClick},
          {"U1", "用户管理(&U)", "管理Halvern系统用户。", "ToolButton1", "用户管理", S::SP_DirHomeIcon, &TLMainF::UsersClick},
          Sep,
          {"Q1", "退出系统(&Q)", "退出系统。", "ToolButton19", "退出系统", S::SP_DialogCloseButton, &TLMainF::ExitClick}}},
        {"MenuItem9", "基础数据管理(&B)",
         {{"CustomItem11", "代码数据管理(&C)", "管理代码数据。", "ToolButton3", "代码数据管理", S::SP_FileDialogListView,
           &TLMainF::CustomItem11Click},
          {"CustomItem15", "教师代码设置(&T)", "", nullptr, nullptr, S::SP_FileDialogDetailedView,
           &TLMainF::CustomItem15Click},
          Sep,
          {"CustomItem13", "考试科目模板配置(&S)", "配置考试科目模板，新增考试时将用到此模板。", "ToolButton5",
           "考试科目模板配置", S::SP_FileDialogContentsView, &TLMainF::CustomItem13Click}}},
        {"CustomItem1", "考试成绩管理(&E)",
         {{"CustomItem4", "考试管理中心(&K)", "考试管理，考生成绩录入。", "ToolButton8", "考试管理中心", S::SP_DesktopIcon,
           &TLMainF::CustomItem4Click},
          {"CustomItem19", "招生报名管理(&M)", "", "ToolButton20", "招生报名管理", S::SP_FileDialogNewFolder,
           &TLMainF::CustomItem19Click}}},
        {"CustomItem2", "数据查询统计(&D)",
         {{"CustomItem3", "数据统计管理(&T)", "考试成绩的统计与分析。", "ToolButton10", "数据统计分析", S::SP_ComputerIcon,
           &TLMainF::CustomItem3Click}}},
        {"CustomItem5", "数据综合管理(&Z)",
         {{"CustomItem6", "数据备份(&B)", "备份用户数据库。", "ToolButton12", "数据备份", S::SP_DialogSaveButton,
           HaveBackupWindows ? &TLMainF::CustomItem6Click : nullptr},
          {"CustomItem7", "数据恢复(&R)", "恢复用户数据库。", "ToolButton13", "数据恢复", S::SP_DialogOpenButton,
           HaveBackupWindows ? &TLMainF::CustomItem7Click : nullptr},
          Sep,
          {"CustomItem10", "成绩数据转出(&O)", "成绩数据转出", "ToolButton15", "成绩数据转出", S::SP_ArrowUp,
           &TLMainF::CustomItem10Click},
          {"CustomItem9", "数据库转入成绩数据(&I)", "数据库转入成绩数据", "ToolButton16", "数据库转入成绩数据",
           S::SP_ArrowDown, &TLMainF::CustomItem9Click},
          {"CustomItem18", "从Excel转入成绩数据(&X)", "", "ToolButton6", "从Excel转入成绩数据", S::SP_FileDialogStart,
           &TLMainF::CustomItem18Click},
          Sep,
          {"CustomItem20", "招考数据转出(&T)", "", "ToolButton21", "招考数据转出", S::SP_ArrowForward,
           &TLMainF::CustomItem20Click},
          {"CustomItem21", "招考数据转入(&J)", "", "ToolButton22", "招考数据转入", S::SP_ArrowBack,
           &TLMainF::CustomItem21Click},
          Sep,
          {"CustomItem23", "数据压缩(&Z)", "", nullptr, nullptr, S::SP_DriveHDIcon, &TLMainF::CustomItem23Click},
          Sep,
          {"CustomItem14", "数据清空(&C)", "", nullptr, nullptr, S::SP_TrashIcon, &TLMainF::CustomItem14Click}}},
        {"N17", "系统帮助(&H)",
         {{"V1", "帮助主题(&T)", "帮助主题。", "ToolButton18", "帮助", S::SP_DialogHelpButton, &TLMainF::HelpTip},
          Sep,
          {"N22", "关于…(&A)", "关于Halvern成绩管理系统。", nullptr, nullptr, S::SP_MessageBoxInformation,
           &TLMainF::AboutClick}}},
    };
}

// Tool bar order; "-" is a separator.
const char* const ToolOrder[] = {"ToolButton1",  "-",            "ToolButton3",  "-",            "ToolButton5",
                                 "-",            "ToolButton8",  "ToolButton20", "-",            "ToolButton10",
                                 "-",            "ToolButton12", "ToolButton13", "-",            "ToolButton15",
                                 "ToolButton16", "-",            "ToolButton21", "ToolButton22", "-",
                                 "ToolButton6",  "-",            "ToolButton18", "ToolButton19"};

} // namespace

TLMainF::TLMainF(QWidget* parent) : TProgramShell(parent, LMainF)
{
    QFont f = font();
    // The families are tried in order: SimSun under its English name, then under its Chinese name,
    // then the font the window had before.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), f.family()});
    f.setPointSize(9);
    setFont(f);

    // The whole work area of the screen.
    ui::fillScreen(*this);
    // Shows the wait cursor until the constructor returns, so it covers the building of menus and
    // tool bar below.
    ui::WaitCursor wait;

    setUpShell(fw::Program::Grade, QStringLiteral("就绪。"), menus(), ToolOrder);
}

void TLMainF::EditPwdClick() { fw::runWindow<TLEditPwdF>(this); }

void TLMainF::UsersClick() { fw::runWindow<TLUsersF>(LUsersF, this); }

void TLMainF::CustomItem4Click() { fw::runWindow<TLExamMangF>(LExamMangF, this); }

void TLMainF::CustomItem19Click()
{
    auto w = std::make_unique<TDSignMangF>(this);
    // The global pointer is set before the modal loop, so code running inside it can find the
    // window, and reset before w destroys the window at the end of the function. The other
    // handlers that fill such a pointer by hand keep the same order.
    DSignMangF = w.get();
    ui::showModal(*w);
    DSignMangF = nullptr;
}

void TLMainF::CustomItem11Click() { fw::runWindow<TLCodesF>(nullptr); }

// The subject template: the settings window on the exam record of ID -1.
void TLMainF::CustomItem13Click()
{
    auto w = std::make_unique<TLSubjSetF>(this);
    LSubjSetF = w.get();
    TExamInfo exam;
    exam.ID = TemplateExamID;
    // The exam must be set before the window is shown, since showModal returns only after the
    // window has closed. Only the ID is filled in; the other fields keep their defaults.
    w->SetExam(exam);
    ui::showModal(*w);
    LSubjSetF = nullptr;
}

void TLMainF::CustomItem15Click()
{
    // This window has no global pointer to maintain, so a local object is enough; it is destroyed
    // when the modal call has returned.
    TLTeacherSetF w(this);
    ui::showModal(w);
}

void TLMainF::CustomItem3Click()
{
    auto w = std::make_unique<TDTotalsF>(this);
    DTotalsF = w.get();
    // Sized to the screen before it is shown, so that it opens at full size.
    ui::fillScreen(*w);
    ui::showModal(*w);
    DTotalsF = nullptr;
}

// Grades from an Excel workbook.
void TLMainF::CustomItem18Click()
{
    auto w = std::make_unique<TDDataFromExcelF>(this);
    DDataFromExcelF = w.get();
    ui::showModal(*w);
    DDataFromExcelF = nullptr;
}

// Both windows take the grade program's rules from the data module's program.
void TLMainF::CustomItem6Click()
{
#if __has_include("framework/backup/LBakDB.h") && __has_include("framework/backup/LRestoreDB.h")
    // Compiled only when both backup headers exist. Otherwise the body is empty and the menu table
    // holds no handler for the command.
    fw::runWindow<TLBakDBF>(LBakDBF, this);
#endif
}

void TLMainF::CustomItem7Click()
{
#if __has_include("framework/backup/LBakDB.h") && __has_include("framework/backup/LRestoreDB.h")
    fw::runWindow<TLRestoreDBF>(LRestoreDBF, this);
#endif
}

void TLMainF::CustomItem10Click()
{
    TLDataOutF w(this);
    ui::showModal(w);
}

void TLMainF::CustomItem9Click()
{
    TLDataInF w(this);
    ui::showModal(w);
}

void TLMainF::CustomItem20Click()
{
    TLSignDataOutF w(this);
    ui::showModal(w);
}

void TLMainF::CustomItem21Click()
{
    TLSignDataInF w(this);
    ui::showModal(w);
}

void TLMainF::CustomItem23Click() { fw::compactSharedDatabase(this, true); }

// Works through the exams one at a time and drops the grade table before removing the row that
// names it. If the second of three drops is refused, the first exam is gone, the second and third
// still have both row and table, and teachers and subjects are untouched.
void ClearGradeData(db::Query& exams, db::Command& command)
{
    if (!exams.active())
        exams.open();
    // The query may already be open with its cursor on any row, so the pass starts again from the
    // first.
    exams.first();
    while (!exams.eof()) {
        // The name comes from a row: it is always quoted.
        command.setCommandText(QStringLiteral("Drop Table ")
                               + db::quoteName(exams.fieldByName(QStringLiteral("GradeTableName")).asString()));
        command.execute();
        // There is no next() in this loop: it relies on remove() leaving the cursor on the
        // following row, or at the end after the last one. An added next() would skip every second
        // exam.
        exams.remove();
    }
    command.setCommandText(QStringLiteral("Delete From CTeachers"));
    command.execute();
    // Rows of exam -1 are kept because they are the subject template that CustomItem13Click edits.
    command.setCommandText(QStringLiteral("Delete From CSubjects where ExamID <> -1"));
    command.execute();
}

// Checks for the data module, asks for confirmation, clears, and then reports one of two outcomes.
// Nothing is changed until the question has been answered with yes.
void TLMainF::CustomItem14Click()
{
    if (!LDmlF)
        return;
    if (!ui::ask(QStringLiteral("如果您没有备份数据，数据清空以后将不能恢复！\r\r您真的要清空数据吗？")))
        return;
    // Becomes true only after ClearGradeData has returned, so an exception from any statement
    // selects the message that advises restoring a backup.
    bool cleared = false;
    try {
        // Declared inside the try block so that the normal cursor is back before the closing
        // message appears, whether clearing succeeded or threw.
        ui::WaitCursor wait;
        ClearGradeData(LDmlF->LQyExams, LDmlF->ADOCmdCreateExpr);
        cleared = true;
    } catch (const std::exception&) {
        // Exams already handled stay deleted; the message asks for the backup.
    }
    ui::info(cleared ? QStringLiteral("成绩数据已全部清空！")
                     : QStringLiteral("在清空数据过程中发生错误，系统有可能不能正常使用，请恢复以前的数据备份！"));
}

void TLMainF::HelpTip() { fw::showHelpFile(this); }

void TLMainF::AboutClick() { fw::runWindow<TLAboutF>(fw::Program::Grade, nullptr); }

} // namespace markvane
