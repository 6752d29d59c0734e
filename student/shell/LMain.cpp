/*
 * Describes the main window's menus and tool bar in one table and holds the functions its commands
 * run. The constructor passes the table and the tool order to the shell base class; a menu item
 * and its tool button share one row and so one member function. Most of those functions are single
 * calls that open a window through runWindow, while clearing, compacting and help go to their own
 * helpers. The small data-properties dialog is built here as well.
 */
#include "student/shell/LMain.h"

#include "framework/startup/AppInfo.h"
#include "framework/shell/CommandTable.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LAbout.h"
#include "framework/backup/LBakDB.h"
#include "framework/codes/LCodes.h"
#include "framework/startup/LDml.h"
#include "framework/accounts/LEditPwd.h"
#include "framework/backup/LRestoreDB.h"
#include "framework/accounts/LUsers.h"
#include "framework/shell/MainShell.h"
#include "framework/startup/RunWindow.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "student/changes/DHortPunish.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/DSurprize.h"
#include "student/shell/ClearData.h"
#include "student/transfer/DDBentry.h"
#include "student/transfer/DDbOut.h"
#include "student/registry/DStuMangQy.h"
#include "student/admission/DToSchl.h"
#include "student/graduation/LClsOver.h"
#include "student/graduation/LOverStuD.h"
#include "student/enrolment/LToShl.h"
#include "student/structure/LStateCfg.h"
#include "student/statistics/LTotals.h"
#include "student/records/DKpgl.h"
#include "student/records/DKpglQy.h"
#include "student/registry/LStuMang.h"
#include "student/structure/LUnitSet.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

// startUp holds the window in a unique_ptr, so this pointer is for access only and must not be
// deleted.
TLMainF* LMainF = nullptr;

namespace {

// A row gives the object name, text and hint of the menu item, then the name and hint of its tool
// button, the icon and the function to run. Rows with nullptr for the tool name have a menu item
// only. A new tool also needs its name in ToolOrder, which sets its place on the bar: N_ToSchl,
// for instance, is paired with ToolButton12. The login step finds ToolButton1 by that name to
// enable it together with U1, so the name cannot change here alone.
std::vector<TLMainF::Menu> menus()
{
    using S = QStyle;
    const TLMainF::Command& Sep = TLMainF::Sep;
    return {
        {nullptr, "系统(&S)",
         {{"N_EditPwd", "修改密码(&L)", "修改当前登录用户的用户密码。", nullptr, nullptr, S::SP_DialogApplyButton, &TLMainF::editPassword},
          {"U1", "用户管理(&U)", "管理Halvern系统用户", "ToolButton1", "用户管理", S::SP_DirHomeIcon, &TLMainF::manageUsers},
          Sep,
          {"N_Exit", "退出系统(&Q)", "退出Halvern学籍管理系统", "ToolButton17", "退出系统", S::SP_DialogCloseButton,
           &TLMainF::exitProgram}}},
        {nullptr, "基础数据管理(&B)",
         {{"N_Codes", "代码数据管理(&C)", "管理系统中所用到的代码数据。", "ToolButton4", "代码管理", S::SP_FileDialogListView,
           &TLMainF::showCodes},
          {"N_UnitSet", "班级机构管理(&U)", "用户单位设置，配置班级属性。", "ToolButton3", "班级机构管理", S::SP_DirOpenIcon,
           &TLMainF::showUnitSet},
          Sep,
          {"N_DataCfg", "数据库配置(&D)", "配置系统中的数据属性。", nullptr, nullptr, S::SP_DriveHDIcon,
           &TLMainF::showDataCfg, true},
          {"N_StateCfg", "学生状态配置(&Y)", "配置系统动作发生时学生的状态。", nullptr, nullptr, S::SP_FileDialogDetailedView,
           &TLMainF::showStateCfg}}},
        {nullptr, "学籍数据管理(&M)",
         {{"N_ToSchl", "学生入学管理(&I)", "学生入学管理。", "ToolButton12", "学生入学管理", S::SP_FileDialogNewFolder, &TLMainF::showToSchl},
          {"N_ToShl", "学生入籍管理(&J)", "对入学的学生进行分班、自动分配学号，并进行入籍处理。", "ToolButton7", "学生入籍管理",
           S::SP_ArrowRight, &TLMainF::showToShl},
          Sep,
          {"N_StuMang", "学生学籍管理(&X)", "进行学生学籍管理工作。", "ToolButton8", "学生学籍管理", S::SP_FileDialogContentsView, &TLMainF::showStuMang},
          {"N_Kpgl", "学籍卡片管理(&S)", "学生卡片管理，可生成学生学籍卡片。", nullptr, nullptr, S::SP_FileIcon, &TLMainF::showKpgl},
          {"N_Health", "学生健康管理(&H)", "", nullptr, nullptr, S::SP_FileIcon, &TLMainF::showHealth},
          {"N_Sign", "学生报名登记(&S)", "", nullptr, nullptr, S::SP_FileIcon, &TLMainF::showSign}}},
        {nullptr, "日常工作管理(&G)",
         {{"N_SduMlg", "学生日常管理(&R)", "管理学生日常信息，进行学生异动处理。", "ToolButton15", "学生日常管理",
           S::SP_BrowserReload, &TLMainF::showSduMlg},
          Sep,
          {"N_ClsOver", "班级毕业管理(&B)", "对可毕业的班级进行毕业处理。", "ToolButton14", "班级毕业管理", S::SP_DialogYesButton, &TLMainF::showClsOver},
          {"N_OverStu", "毕业学生管理(&O)", "管理已毕业班级的学生信息。", nullptr, nullptr, S::SP_DirClosedIcon, &TLMainF::showOverStu}}},
        {nullptr, "数据查询统计(&D)",
         {{"N_StuMangQy", "基本情况查询(&Q)", "查询各种数据。", nullptr, nullptr, S::SP_FileDialogInfoView, &TLMainF::showStuMangQy},
          {"N_KpglQy", "学籍卡片查询(&K)", "", nullptr, nullptr, S::SP_FileDialogInfoView, &TLMainF::showKpglQy},
          Sep,
          {"N_HortPunish", "奖励处罚查询(&H)", "", nullptr, nullptr, S::SP_FileDialogInfoView, &TLMainF::showHortPunish},
          {"N_Surprize", "异动情况查询(&S)", "", "ToolButton11", "学生异动数据查询", S::SP_FileDialogInfoView, &TLMainF::showSurprize},
          Sep,
          {"N_Totals", "数据统计中心(&T)", "数据统计，成生各种统计报表。", "ToolButton10", "数据统计中心", S::SP_ComputerIcon,
           &TLMainF::showTotals}}},
        {nullptr, "数据综合管理(&Z)",
         {{"N_BakDB", "数据备份(&B)", "备份用户数据。", "ToolButton19", "数据备份", S::SP_DialogSaveButton,
           &TLMainF::showBakDB},
          {"N_RestoreDB", "数据恢复(&R)", "恢复用户数据。", "ToolButton20", "数据恢复", S::SP_DialogOpenButton,
           &TLMainF::showRestoreDB},
          Sep,
          {"N_DbOut", "数据转出(&O)", "转出学籍数据。", "ToolButton22", "数据转出", S::SP_ArrowUp, &TLMainF::showDbOut},
          {"N_DBentry", "数据转入(&I)", "转入学籍数据。", "ToolButton23", "数据转入", S::SP_ArrowDown, &TLMainF::showDBentry},
          Sep,
          {"N_Compact", "数据压缩(&Z)", "", nullptr, nullptr, S::SP_DriveHDIcon, &TLMainF::compactDatabase},
          Sep,
          {"N_ClearData", "数据清空(&C)", "", nullptr, nullptr, S::SP_TrashIcon, &TLMainF::clearData}}},
        {nullptr, "系统帮助(&H)",
         {{"N_Help", "帮助主题(&T)", "帮助主题。", "ToolButton16", "帮助", S::SP_DialogHelpButton, &TLMainF::showHelp},
          {"N_HelpIndex", "索引…(&I)", "帮助索引。", nullptr, nullptr, S::SP_DialogHelpButton, nullptr, true},
          Sep,
          {"N_About", "关于…(&A)", "关于Halvern学籍管理系统。", nullptr, nullptr, S::SP_MessageBoxInformation,
           &TLMainF::showAbout}}},
    };
}

// Tool bar order; "-" is a separator.
const char* const ToolOrder[] = {"ToolButton1", "-", "ToolButton4", "ToolButton3", "-", "ToolButton12",
                                 "ToolButton7", "ToolButton8", "-", "ToolButton15", "ToolButton14", "-",
                                 "ToolButton11", "ToolButton10", "-", "ToolButton19", "ToolButton20", "-",
                                 "ToolButton22", "ToolButton23", "-", "ToolButton16", "ToolButton17"};

} // namespace

TLMainF::TLMainF(QWidget* parent) : TProgramShell(parent, LMainF)
{
    // Each name in ToolOrder other than the separators appears in exactly one row of menus(),
    // which gives that button its icon and command.
    setUpShell(fw::Program::Student, QString(), menus(), ToolOrder);
    // The whole work area of the screen.
    ui::fillScreen(*this);
}

void TLMainF::closeEvent(QCloseEvent* e)
{
    // Without the data module there is no SystemPath, and the window closes without saving its
    // position. The file name is appended directly, so SystemPath has to end with a separator.
    if (LDmlF)
        SaveFormPosition(this, LDmlF->SystemPath + QStringLiteral("System.Ini"));
    // The close is accepted even when no position was saved.
    e->accept();
}

void TLMainF::compactDatabase() { fw::compactSharedDatabase(this, false); }

void TLMainF::showHelp() { fw::showHelpFile(this); }

void TLMainF::showAbout() { fw::runWindow<TLAboutF>(fw::Program::Student, nullptr); }

void TLMainF::editPassword() { fw::runWindow<TLEditPwdF>(this); }

void TLMainF::manageUsers() { fw::runWindow<TLUsersF>(LUsersF, this); }

// The nullptr is the dialog's parent, so it opens as a top-level window of its own; commands that
// pass this name the main window as owner instead.
void TLMainF::showDataCfg() { fw::runWindow<TLDataCfgF>(nullptr); }

void TLMainF::showCodes() { fw::runWindow<TLCodesF>(nullptr); }

void TLMainF::showUnitSet() { fw::runWindow<TLUnitSetF>(LUnitSetF, nullptr); }

void TLMainF::showStateCfg() { fw::runWindow<TLStateCfgF>(nullptr); }

void TLMainF::showBakDB() { fw::runWindow<TLBakDBF>(LBakDBF, nullptr); }

void TLMainF::showRestoreDB() { fw::runWindow<TLRestoreDBF>(LRestoreDBF, this); }

// No owner is passed: ClearAllData asks its own questions and shows the result itself.
void TLMainF::clearData() { ClearAllData(); }
void TLMainF::showToSchl() { fw::runWindow<TDToSchlF>(DToSchlF, nullptr); }
void TLMainF::showToShl() { fw::runWindow<TLToShlF>(LToShlF, nullptr); }
// LStuMangF refers to the registry while it is open, so it is handed to runWindow together with
// the owner. Windows started without such a global, like TLClsOverF below, get only their
// constructor argument.
void TLMainF::showStuMang() { fw::runWindow<TLStuMangF>(LStuMangF, this); }
void TLMainF::showClsOver() { fw::runWindow<TLClsOverF>(this); }
void TLMainF::showDbOut() { fw::runWindow<TDDbOutF>(nullptr); }
void TLMainF::showDBentry() { fw::runWindow<TDDBentryF>(nullptr); }
void TLMainF::showOverStu() { fw::runWindow<TLOverStuDF>(this); }
void TLMainF::showStuMangQy() { fw::runWindow<TDStuMangQyF>(DStuMangQyF, this); }
void TLMainF::showTotals() { fw::runWindow<TLTotalsF>(LTotalsF, this); }
void TLMainF::showKpgl() { fw::runWindow<TDKpglF>(DKpglF, this); }
void TLMainF::showKpglQy() { fw::runWindow<TDKpglQyF>(DKpglQyF, this); }
void TLMainF::showHealth() { fw::runWindow<TDStu_HealthF>(DStu_HealthF, this); }
void TLMainF::showSign() { fw::runWindow<TDStu_SignF>(DStu_SignF, this); }
void TLMainF::showSduMlg() { fw::runWindow<TDSduMlgF>(DSduMlgF, nullptr); }
void TLMainF::showHortPunish() { fw::runWindow<TDHortPunishF>(DHortPunishF, this); }
void TLMainF::showSurprize() { fw::runWindow<TDSurprizeF>(DSurprizeF, this); }

// The layout stacks the tool bar, the list and the status line in the order they are added. The
// widgets have the dialog as their parent, so Qt deletes them with it and no destructor is needed
// for them.
TLDataCfgF::TLDataCfgF(QWidget* parent) : QDialog(parent)
{
    // Object names are what findChild looks widgets up by, as the login step does with
    // ToolButton1.
    setObjectName(QStringLiteral("LDataCfgF"));
    setWindowTitle(QStringLiteral("数据属性配置"));
    auto* l = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar creates the action and owns it. In the default style the button shows only the
    // icon, and the text serves as its tool tip.
    QAction* help = bar->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("ToolButtonHelp"));
    QAction* close = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("ToolButtonClose"));
    connect(help, &QAction::triggered, this, [this] { fw::showHelpFile(this); });
    // The button closes through reject, the same way Esc does, so the dialog ends with the
    // rejected result.
    connect(close, &QAction::triggered, this, &QDialog::reject);
    l->addWidget(bar);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("ListView1"));
    // Stretch 1 gives the list the spare height when the dialog grows; the tool bar and the status
    // line keep their own.
    l->addWidget(list, 1);
    auto* status = new QLabel(QStringLiteral("准备。"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    l->addWidget(status);
    // This is only the starting size; the user can change it and the layout follows.
    resize(480, 360);
}

} // namespace rolvane
