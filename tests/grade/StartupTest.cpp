/*
 * Runs start-up and shut-down of the grade program against the database files of an Installation,
 * and checks the session returned, the messages shown and the windows opened. A Seams object and
 * an Installation are made first, the files or tables are altered next, and startUp is called
 * last. Handlers registered with seams.modal play the user: each receives the dialog that would
 * have opened, works its controls and returns the dialog's result. A session whose main is null
 * means that start-up ended before there was a main window.
 */
#include "framework/accounts/LLogin.h"
#include "grade/shell/Startup.h"
#include "platform/text/IniFile.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::Installation;

namespace {

// The message is compared as a whole, so the carriage returns are part of what is expected.
const QString ConfigMessage = QStringLiteral("数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");

// Uses a connection of its own that ends with the call, so a test can change a database file
// before startUp opens it.
void sql(const QString& file, const QString& statement)
{
    db::Connection c(file);
    c.open();
    c.execute(statement);
}

// Takes the account from the setup values instead of repeating it here. The key is "Name" or
// "Password" in these tests.
QString admin(const char* key) { return testsupport::setupValue(QStringLiteral("Administrator"), QString::fromLatin1(key)); }

// Fills in and submits the login window as a user would, then reports its result. The cast is
// unchecked, so this may only be used in a handler registered for TLLoginF.
int logIn(QDialog& d, const QString& name, const QString& password)
{
    auto& login = static_cast<TLLoginF&>(d);
    login.Edit1->setEditText(name);
    login.Edit2->setText(password);
    login.BitBtn1->click();
    return login.result();
}

// Has the signature of a modal handler, so it can be registered by name without a lambda.
int logInAsAdmin(QDialog& d) { return logIn(d, admin("Name"), admin("Password")); }

} // namespace

// Follows one installation through login, work, shut-down and a second start. The parts build on
// each other, so their order matters.
TEST(GradeStartup, FreshInstallationOpensAndAddsTheCoefficientColumn)
{
    testsupport::Seams seams;
    Installation inst;
    // An installation from before the grade program: no coefficient column, top unit not a school.
    sql(inst.sharedDb(), QStringLiteral("Alter Table XClassStru Drop Column ExamQuotiety"));
    // A known 0 on every row lets the later CodeLevel=1 check show whether start-up changed the
    // kind.
    sql(inst.sharedDb(), QStringLiteral("Update XClassStru Set CodeKind=0"));
    // Must be registered before startUp, because the login window opens inside that call.
    seams.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);

    markvane::Session s = markvane::startUp(inst.path(), 0);
    // An assertion rather than an expectation, since the lines below dereference main and dml.
    ASSERT_TRUE(s.main);
    EXPECT_TRUE(seams.prompter.shown().empty()) << seams.prompter.last().toStdString();
    db::Connection& c = s.dml->ADOConnShared;
    EXPECT_TRUE(s.dml->ADOConnSys.connected());
    EXPECT_TRUE(c.connected());
    EXPECT_TRUE(c.fieldNames(QStringLiteral("XClassStru")).contains(QStringLiteral("ExamQuotiety")));
    // Rows where the column is null would not match ExamQuotiety=1, so equal counts prove that
    // existing rows were filled, not just that the column was added.
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) from XClassStru where ExamQuotiety=1")),
              c.scalar(QStringLiteral("Select Count(*) from XClassStru")));
    // The statement leaves out ExamQuotiety, so the 1.0 read back shows that later rows get the
    // value too.
    c.execute(QStringLiteral("Insert into XClassStru (UnitCode, ParentCode, CodeLevel) values ('10359', '1035', 2)"));
    EXPECT_EQ(c.scalar(QStringLiteral("Select ExamQuotiety from XClassStru where UnitCode='10359'")).toDouble(), 1.0);
    for (const char* name : {"ZSign", "ZSignTable", "XSign_Up", "XHealth", "VHealth", "VSign_Up"})
        EXPECT_TRUE(c.tableExists(QString::fromLatin1(name))) << name;
    // The grade program leaves the top units as they are.
    EXPECT_EQ(c.scalar(QStringLiteral("Select CodeKind from XClassStru where CodeLevel=1")).toInt(), 0);
    // Folders of the grade program's data module.
    EXPECT_EQ(s.dml->GradeTotalsPath, inst.path() + QStringLiteral("GradeTotals/"));
    EXPECT_EQ(s.dml->DBOutPath, inst.path() + QStringLiteral("DBOut/"));

    EXPECT_EQ(seams.modal.opened(), QStringList{QStringLiteral("TLLoginF")});
    EXPECT_EQ(s.dml->CurrentUserName, admin("Name"));
    EXPECT_TRUE(s.main->U1->isEnabled());
    EXPECT_TRUE(s.main->ToolButton1->isEnabled());
    // The mark is 1 while the session is open; the same query after shutDown has to give 0.
    EXPECT_EQ(s.dml->ADOConnSys.scalar(QStringLiteral("Select OnLine from LUsers where SysUser=1")).toInt(), 1);

    // The account commands open the framework's windows.
    for (const char* w : {"TLUsersF", "TLEditPwdF", "TLCodesF"})
        seams.modal.on(QString::fromLatin1(w), [](QDialog&) { return int(QDialog::Rejected); });
    s.main->ToolButton1->click();
    s.main->command(QStringLiteral("N18"))->trigger();
    s.main->command(QStringLiteral("ToolButton3"))->trigger();
    // The list keeps the order of opening, so it also ties each command to its window: ToolButton1
    // to the users, N18 to the password, ToolButton3 to the codes.
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLLoginF", "TLUsersF", "TLEditPwdF", "TLCodesF"}));

    // Closing saves no geometry; the data module clears the on-line mark after the window went.
    markvane::shutDown(s);
    EXPECT_FALSE(text::IniFile(inst.file(QStringLiteral("System/System.Ini"))).sectionExists(QStringLiteral("LMainF")));
    // The session has been shut down, so the mark is read from the file through a separate
    // connection.
    db::Connection sys(inst.systemDb());
    sys.open();
    EXPECT_EQ(sys.scalar(QStringLiteral("Select OnLine from LUsers where SysUser=1")).toInt(), 0);

    // A second start alters nothing.
    testsupport::Seams again;
    again.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);
    // 2.5 differs from the 1 filled in by the first start. If the second start reset even one row
    // to 1, the minimum below would be 1.
    sql(inst.sharedDb(), QStringLiteral("Update XClassStru Set ExamQuotiety=2.5"));
    markvane::Session s2 = markvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s2.main);
    EXPECT_EQ(s2.dml->ADOConnShared.scalar(QStringLiteral("Select Min(ExamQuotiety) from XClassStru")).toDouble(), 2.5);
}

TEST(GradeStartup, OperatorGetsNoUserManagement)
{
    testsupport::Seams seams;
    Installation inst;
    // The row gives no SysUser value, and the account is expected to count as an ordinary one.
    sql(inst.systemDb(), QStringLiteral("Insert into LUsers (UserName, PassWord, CanLogin) values ('Oper', '', 1)"));
    seams.modal.on(QStringLiteral("TLLoginF"), [](QDialog& d) { return logIn(d, QStringLiteral("Oper"), QString()); });
    markvane::Session s = markvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s.main);
    EXPECT_FALSE(s.dml->IsSuperUser);
    EXPECT_FALSE(s.main->U1->isEnabled());
    EXPECT_FALSE(s.main->ToolButton1->isEnabled());
    // N18 opens the password window, which stays available to an operator while user management
    // does not.
    EXPECT_TRUE(s.main->command(QStringLiteral("N18"))->isEnabled());
}

TEST(GradeStartup, CancelledLoginEndsTheProgram)
{
    // Cancelling is a choice and not an error: the session comes back without window or data
    // module, and no message appears.
    testsupport::Seams seams;
    Installation inst;
    seams.modal.on(QStringLiteral("TLLoginF"), [](QDialog& d) {
        static_cast<TLLoginF&>(d).BitBtn2->click();
        return d.result();
    });
    markvane::Session s = markvane::startUp(inst.path(), 0);
    EXPECT_FALSE(s.main);
    EXPECT_FALSE(s.dml);
    EXPECT_EQ(seams.modal.opened(), QStringList{QStringLiteral("TLLoginF")});
    EXPECT_TRUE(seams.prompter.shown().empty());
}

TEST(GradeStartup, EveryDatabaseFailureHasTheOneMessageAndNoLogin)
{
    // One way to break an installation. spoil runs after the Installation is complete and before
    // startUp, and what names the case in a failure report.
    struct Case {
        const char* what;
        std::function<void(Installation&)> spoil;
    };
    const Case cases[] = {
        {"no DBInfo.Ini", [](Installation& i) { QFile::remove(i.file("System/DBInfo.Ini")); }},
        {"empty Server Name",
         [](Installation& i) { text::IniFile(i.file("System/DBInfo.Ini")).writeString("Database Info", "Server Name", ""); }},
        {"empty Database Name",
         [](Installation& i) { text::IniFile(i.file("System/DBInfo.Ini")).writeString("Database Info", "Database Name", ""); }},
        {"no HVSystem.mdb", [](Installation& i) { QFile::remove(i.systemDb()); }},
        {"HVSystem.mdb without LUsers", [](Installation& i) { sql(i.systemDb(), QStringLiteral("Drop Table LUsers")); }},
        {"no HVShared.mdb", [](Installation& i) { QFile::remove(i.sharedDb()); }},
        {"damaged HVShared.mdb",
         [](Installation& i) {
             QFile f(i.sharedDb());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The file still exists but holds 4096 equal bytes, which tests unreadable content
             // apart from a missing file.
             f.write(QByteArray(4096, '\x5a'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that the lists of windows and messages start empty and one
        // broken installation cannot affect the next.
        testsupport::Seams seams;
        Installation inst;
        c.spoil(inst);
        markvane::Session s = markvane::startUp(inst.path(), 0);
        EXPECT_FALSE(s.main);
        EXPECT_FALSE(s.dml);
        EXPECT_TRUE(seams.modal.opened().isEmpty());
        // The size is asserted first because the lines below index the first message.
        ASSERT_EQ(seams.prompter.shown().size(), 1u);
        EXPECT_EQ(seams.prompter.shown()[0].text, ConfigMessage);
        EXPECT_EQ(seams.prompter.shown()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
    }
}

TEST(GradeStartup, SchemaErrorIsShownAndStartUpGoesOn)
{
    testsupport::Seams seams;
    Installation inst;
    // A table holds the name of an index that the step makes: the step stops there.
    sql(inst.sharedDb(), QStringLiteral("Alter Table XClassStru Drop Column ExamQuotiety"));
    sql(inst.sharedDb(), QStringLiteral("Create Table XHealth_StudentID (ID Int)"));
    seams.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);
    markvane::Session s = markvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s.main);
    ASSERT_EQ(seams.prompter.shown().size(), 1u);
    EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
    // The rest of the step was skipped.
    EXPECT_TRUE(s.dml->ADOConnShared.tableExists(QStringLiteral("XHealth")));
    // VHealth and the coefficient column are both missing, which shows that they come after the
    // index that failed.
    EXPECT_FALSE(s.dml->ADOConnShared.tableExists(QStringLiteral("VHealth")));
    EXPECT_FALSE(s.dml->ADOConnShared.fieldNames(QStringLiteral("XClassStru")).contains(QStringLiteral("ExamQuotiety")));
    // Unlike the failures in the test above, a schema error leaves the connection open and the
    // session running.
    EXPECT_TRUE(s.dml->ADOConnShared.connected());
}
