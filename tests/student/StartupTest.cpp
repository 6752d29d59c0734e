/*
 * Runs start-up, login, schema upkeep, compaction and shut-down on throwaway installations, with
 * dialogs and message boxes answered by seams. Login handlers must be registered before startUp,
 * because the login dialog opens inside it. A successful start gives a session with both data
 * module and main window; a cancelled or failed one gives neither. Several tests skip start-up and
 * call EnsureRuntimeTables on their own open connection, where the returned count shows how much
 * was changed and a repeat call must return 0.
 */
#include "framework/accounts/LLogin.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/text/IniFile.h"
#include "student/shell/Startup.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::Installation;

namespace {

// Expected when DBInfo.Ini or the shared database can't be used; SysMessage is its counterpart for
// the system database. Both are compared in full, including the carriage returns.
const QString ConfigMessage = QStringLiteral("数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");
const QString SysMessage = QStringLiteral("用户数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");
const QStringList RuntimeObjects{"ZSign", "ZSignTable", "XSign_Up", "XHealth", "VHealth", "VSign_Up"};

// Opens a connection just for this call, so a test can alter a database file before start-up opens
// it.
void sql(const QString& file, const QString& statement)
{
    db::Connection c(file);
    c.open();
    c.execute(statement);
}

// Reads the administrator's fields from the setup values, so the tests hold no copy of them.
QString admin(const char* key) { return testsupport::setupValue(QStringLiteral("Administrator"), QString::fromLatin1(key)); }

// Types the built-in administrator's name and password into the login dialog and presses OK.
int logInAsAdmin(QDialog& d)
{
    // The cast holds only because this handler is registered under TLLoginF.
    auto& login = static_cast<TLLoginF&>(d);
    login.Edit1->setEditText(admin("Name"));
    login.Edit2->setText(admin("Password"));
    login.BitBtn1->click();
    return login.result();
}

// Gives an empty array when the file can't be opened, the same as for an empty file.
QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Startup, FreshInstallationOpensAndBringsTheSchemaUpToDate)
{
    testsupport::Seams seams;
    Installation inst;
    // Sets a wrong value first, so the -1 found later on the top-level row must have come from
    // start-up.
    sql(inst.sharedDb(), QStringLiteral("Update XClassStru Set CodeKind=0"));
    seams.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);
    rolvane::Session s = rolvane::startUp(inst.path(), 0);
    // Fatal on purpose: everything after it goes through s.main and s.dml.
    ASSERT_TRUE(s.main);
    EXPECT_TRUE(seams.prompter.shown().empty()) << seams.prompter.last().toStdString();
    EXPECT_TRUE(s.dml->ADOConnSys.connected());
    EXPECT_TRUE(s.dml->ADOConnShared.connected());
    for (const QString& name : RuntimeObjects)
        EXPECT_TRUE(s.dml->ADOConnShared.tableExists(name)) << name.toStdString();
    EXPECT_EQ(s.dml->ADOConnShared.scalar(QStringLiteral("Select CodeKind from XClassStru where CodeLevel=1")).toInt(), -1);
    // New rows of the run-time tables take their defaults.
    s.dml->ADOConnShared.execute(QStringLiteral("Insert into ZSignTable (Name) values ('a')"));
    // Like the insert before it, this one names a single column, so the values read next (-1, 0
    // and 0) can come only from the column defaults.
    s.dml->ADOConnShared.execute(QStringLiteral("Insert into XHealth (Term) values ('b')"));
    EXPECT_EQ(s.dml->ADOConnShared.scalar(QStringLiteral("Select SignID from ZSignTable")).toInt(), -1);
    EXPECT_EQ(s.dml->ADOConnShared.scalar(QStringLiteral("Select ClassID from ZSignTable")).toInt(), 0);
    EXPECT_EQ(s.dml->ADOConnShared.scalar(QStringLiteral("Select StudentID from XHealth")).toInt(), 0);
    // The login marks the built-in administrator on-line and opens user management to it.
    EXPECT_EQ(seams.modal.opened(), QStringList{QStringLiteral("TLLoginF")});
    EXPECT_EQ(s.dml->CurrentUserName, admin("Name"));
    EXPECT_TRUE(s.dml->IsSuperUser);
    EXPECT_TRUE(s.main->U1->isEnabled());
    EXPECT_TRUE(s.main->ToolButton1->isEnabled());
    EXPECT_EQ(s.dml->ADOConnSys.scalar(QStringLiteral("Select OnLine from LUsers where SysUser=1")).toInt(), 1);
    // The system menu's account commands open their windows.
    seams.modal.on(QStringLiteral("TLUsersF"), [](QDialog&) { return int(QDialog::Rejected); });
    seams.modal.on(QStringLiteral("TLEditPwdF"), [](QDialog&) { return int(QDialog::Rejected); });
    s.main->U1->trigger();
    s.main->command(QStringLiteral("N_EditPwd"))->trigger();
    // The list of opened dialogs runs on through the whole test, so the login is still its first
    // entry.
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLLoginF", "TLUsersF", "TLEditPwdF"}));
    // A second run creates nothing.
    db::Command cmd;
    // Start-up has already run the schema step on this database, so nothing is left to create.
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &s.dml->ADOConnShared), 0);

    // Closing writes the geometry once; the data module goes after the window and clears the mark.
    const QString ini = inst.file(QStringLiteral("System/System.Ini"));
    // The section must be absent beforehand, otherwise the keys found after closing would not
    // prove that closing wrote them.
    EXPECT_FALSE(text::IniFile(ini).sectionExists(QStringLiteral("LMainF")));
    s.main->close();
    EXPECT_EQ(text::IniFile(ini).keys(QStringLiteral("LMainF")),
              (QStringList{"Left", "Top", "Height", "Width", "WindowsState"}));
    rolvane::shutDown(s);
    // The session's connections are gone with the data module, so the cleared mark is read through
    // a new one.
    db::Connection sys(inst.systemDb());
    sys.open();
    EXPECT_EQ(sys.scalar(QStringLiteral("Select OnLine from LUsers where SysUser=1")).toInt(), 0);
}

TEST(Startup, OperatorGetsNoUserManagement)
{
    testsupport::Seams seams;
    Installation inst;
    // The account has an empty password, which is why the handler fills in only the name.
    sql(inst.systemDb(), QStringLiteral("Insert into LUsers (UserName, PassWord, CanLogin) values ('Oper', '', 1)"));
    seams.modal.on(QStringLiteral("TLLoginF"), [](QDialog& d) {
        auto& login = static_cast<TLLoginF&>(d);
        login.Edit1->setEditText(QStringLiteral("Oper"));
        login.BitBtn1->click();
        return login.result();
    });
    rolvane::Session s = rolvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s.main);
    EXPECT_FALSE(s.dml->IsSuperUser);
    EXPECT_FALSE(s.main->U1->isEnabled());
    EXPECT_FALSE(s.main->ToolButton1->isEnabled());
    // The restriction covers user management, not the password command, which an ordinary user
    // keeps.
    EXPECT_TRUE(s.main->command(QStringLiteral("N_EditPwd"))->isEnabled());
}

TEST(Startup, CancelledLoginEndsTheProgramWithNothingWritten)
{
    testsupport::Seams seams;
    Installation inst;
    // Comparing the whole file catches any write to the system database, not just a changed
    // on-line mark.
    const QByteArray before = bytes(inst.systemDb());
    seams.modal.on(QStringLiteral("TLLoginF"), [](QDialog& d) {
        static_cast<TLLoginF&>(d).BitBtn2->click();
        return d.result();
    });
    rolvane::Session s = rolvane::startUp(inst.path(), 0);
    EXPECT_FALSE(s.main);
    EXPECT_FALSE(s.dml);
    EXPECT_TRUE(seams.prompter.shown().empty());
    const text::IniFile ini(inst.file(QStringLiteral("System/System.Ini")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("UserNames")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("CurUserName")));
    EXPECT_EQ(bytes(inst.systemDb()), before);
}

TEST(Startup, BadInstallationsEndWithTheirMessageAndLoseNothing)
{
    // One way to break an installation. The spoil function runs after the installation is made and
    // before start-up; a null untouched skips the byte comparison.
    struct Case {
        const char* what;
        std::function<void(Installation&)> spoil;
        QString message;
        const char* untouched; // a file whose bytes must stay as they were
    };
    // The part that fails decides the message: trouble with HVSystem.mdb or its LUsers table gives
    // SysMessage, trouble with the ini file, the shared database or its folder gives
    // ConfigMessage.
    const Case cases[] = {
        {"no DBInfo.Ini", [](Installation& i) { QFile::remove(i.file("System/DBInfo.Ini")); }, ConfigMessage, nullptr},
        {"empty Database Name",
         [](Installation& i) {
             text::IniFile(i.file("System/DBInfo.Ini")).writeString("Database Info", "Database Name", "");
         },
         ConfigMessage, nullptr},
        {"no HVSystem.mdb", [](Installation& i) { QFile::remove(i.systemDb()); }, SysMessage, nullptr},
        {"HVSystem.mdb without LUsers", [](Installation& i) { sql(i.systemDb(), QStringLiteral("Drop Table LUsers")); },
         SysMessage, nullptr},
        {"no HVShared.mdb", [](Installation& i) { QFile::remove(i.sharedDb()); }, ConfigMessage, nullptr},
        {"damaged HVShared.mdb",
         [](Installation& i) {
             QFile f(i.sharedDb());
             // A fatal assertion leaves only this lambda, not the test, and compiles here because
             // the lambda returns void.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The file still exists and has content but is no longer a database, so start-up must
             // report it and not overwrite it.
             f.write(QByteArray(4096, '\x5a'));
         },
         ConfigMessage, "Datas/HVShared.mdb"},
        {"no Datas folder", [](Installation& i) { QDir(i.file("Datas")).removeRecursively(); }, ConfigMessage, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New seams and a new installation for each case keep the message count at one and stop
        // damage carrying over.
        testsupport::Seams seams;
        Installation inst;
        c.spoil(inst);
        // Read after the damage is done, so the later comparison is with the damaged bytes, not
        // the original ones.
        const QByteArray before = c.untouched ? bytes(inst.file(QString::fromLatin1(c.untouched))) : QByteArray();
        rolvane::Session s = rolvane::startUp(inst.path(), 0);
        EXPECT_FALSE(s.main);
        EXPECT_FALSE(s.dml);
        // Must be fatal, since the next checks index the first message.
        ASSERT_EQ(seams.prompter.shown().size(), 1u);
        EXPECT_EQ(seams.prompter.shown()[0].text, c.message);
        EXPECT_EQ(seams.prompter.shown()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
        if (c.untouched) {
            EXPECT_EQ(bytes(inst.file(QString::fromLatin1(c.untouched))), before);
        }
    }
}

TEST(Startup, SchemaErrorsAreShownAndStartUpGoesOn)
{
    testsupport::Seams seams;
    Installation inst;
    // Removes a table the schema step needs from the shared database. Login still works because
    // its accounts are in the system database.
    sql(inst.sharedDb(), QStringLiteral("Drop Table XClassStru"));
    seams.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);
    rolvane::Session s = rolvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s.main);
    ASSERT_EQ(seams.prompter.shown().size(), 1u);
    // in Chinese: the engine's text goes to the log
    EXPECT_EQ(seams.prompter.last(), db::Error(QString(), QString(), 1).userMessage());
    EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
    // The step ended at the error: nothing was created, the next start tries again.
    EXPECT_FALSE(s.dml->ADOConnShared.tableExists(QStringLiteral("ZSign")));
}

TEST(Startup, RuntimeTablesCountAsPresentWithoutRegardToCase)
{
    Installation inst;
    // A lower-case table with just an ID column. If the name check were case-sensitive, the step
    // would try to create ZSign as well; finding ID as its sole field afterwards shows the
    // existing table was left alone.
    sql(inst.sharedDb(), QStringLiteral("CREATE TABLE zsign (ID IDENTITY(1,1) PRIMARY KEY)"));
    db::Connection c(inst.sharedDb());
    c.open();
    db::Command cmd;
    EnsureRuntimeTables(&cmd, &c);
    EXPECT_EQ(c.fieldNames(QStringLiteral("ZSign")), QStringList{QStringLiteral("ID")});
    // A table present without its view: only the view is made.
    c.execute(QStringLiteral("Drop Table VHealth"));
    // The count of 1 covers the view alone, as its table XHealth is still there.
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c), 1);
    EXPECT_TRUE(c.isView(QStringLiteral("VHealth")));
    // Nothing without an open connection or a command.
    c.close();
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c), 0);
    EXPECT_EQ(EnsureRuntimeTables(nullptr, &c), 0);
}

TEST(Startup, AnOldStateViewIsReplacedSoEveryStudentCounts)
{
    Installation inst;
    db::Connection c(inst.sharedDb());
    c.open();
    db::Command cmd;
    EnsureRuntimeTables(&cmd, &c);
    // Puts an outdated definition in place that leaves out StudentKind 2 and 3. Under it the four
    // students added below would count as two.
    c.execute(QStringLiteral("Drop View VStateTotal"));
    c.execute(QStringLiteral("CREATE VIEW VStateTotal AS SELECT S.ID, S.ClassID, C.CodeValue FROM XStudents AS S INNER "
                             "JOIN XCodeData AS C ON S.State = C.ID WHERE S.StudentKind <> 2 AND S.StudentKind <> 3"));
    // The view joins on the state's ID, so the students need one that exists in XCodeData. The
    // '#Keep Kind#' row is excluded because it is not a real state.
    const int state = c.scalar(QStringLiteral("Select Min(ID) From XCodeData Where CodeTypeName='学生状态' and "
                                              "CodeValue<>'#Keep Kind#'")).toInt();
    // One student of each kind, so a filter on any of the four would lower the total.
    for (int kind : {0, 1, 2, 3})
        c.execute(QStringLiteral("Insert Into XStudents (ClassID, Name, State, StudentKind) Values (1, '甲', :S, :K)"),
                  {{"S", state}, {"K", kind}});
    // Replacing the view counts as two changes, in line with one drop and one create.
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From VStateTotal")).toInt(), 4);
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c), 0); // the new view stays
}

TEST(Startup, GradeVariantAddsTheCoefficientColumnOnce)
{
    Installation inst;
    db::Connection c(inst.sharedDb());
    c.open();
    db::Command cmd;
    // Removes the column so that the call with true as its third argument has to add it again.
    c.execute(QStringLiteral("Alter Table XClassStru Drop Column ExamQuotiety"));
    c.execute(QStringLiteral("Insert into XClassStru (UnitCode, ParentCode, CodeLevel) values ('10350', '1035', 2)"));
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c, true), 14); // twelve for the run-time objects, two for the column
    // The two rows are the one that came with the installation and the one inserted above. Both
    // existed before the column was added, so existing rows must be filled with 1 too, not just
    // new ones.
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) from XClassStru where ExamQuotiety=1")).toInt(), 2);
    EXPECT_EQ(EnsureRuntimeTables(&cmd, &c, true), 0);
}

TEST(Startup, CompactionKeepsTheDataAndReconnects)
{
    testsupport::Seams seams;
    Installation inst;
    seams.modal.on(QStringLiteral("TLLoginF"), logInAsAdmin);
    rolvane::Session s = rolvane::startUp(inst.path(), 0);
    ASSERT_TRUE(s.main);
    // A reference to the data module's own connection, so the later checks show whether that same
    // object was reconnected.
    db::Connection& c = s.dml->ADOConnShared;
    c.execute(QStringLiteral("Create Table Bulk (ID Int, T Text(200))"));
    for (int i = 0; i < 200; ++i)
        c.execute(QStringLiteral("Insert into Bulk values (:I, :T)"), {{"I", i}, {"T", QString(150, QLatin1Char('x'))}});
    // Deletes 190 of the 200 rows, each with 150 characters of text. The freed space stays in the
    // file until compaction, which gives the size check something to measure.
    c.execute(QStringLiteral("Delete from Bulk where ID >= 10"));
    const qint64 before = QFileInfo(inst.sharedDb()).size();
    s.main->command(QStringLiteral("N_Compact"))->trigger();
    EXPECT_TRUE(seams.prompter.shown().empty());
    // Compaction needs the database to itself, so the connection has to be open again before the
    // remaining 10 rows can be counted.
    ASSERT_TRUE(c.connected());
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) from Bulk")).toInt(), 10);
    EXPECT_LT(QFileInfo(inst.sharedDb()).size(), before);
    // The working copy must not be left behind after a successful run.
    EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("Datas/HVCompact.MDB"))));

    // Another copy that holds its unit of work open past the wait: refused, said so, nothing changed,
    // and the database is reconnected as it was.
    db::Connection other(inst.sharedDb());
    other.open();
    other.beginTransaction();
    other.execute(QStringLiteral("Insert into Bulk values (99, 'x')"));
    // Measured after the other connection's insert, so any growth from that is not blamed on the
    // refused compaction.
    const qint64 held = QFileInfo(inst.sharedDb()).size();
    s.main->compactDatabase();
    EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("未能成功压缩数据！")));
    EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("其他用户")));
    EXPECT_EQ(QFileInfo(inst.sharedDb()).size(), held);
    // Committed only after the refusal has been checked, since the open transaction is what causes
    // it. The count then goes from 10 to 11, so the pending row survived the attempt.
    other.commit();
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) from Bulk")).toInt(), 11);
}
