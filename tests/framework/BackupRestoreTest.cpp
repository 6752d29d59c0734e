/*
 * Drives the backup and restore windows as a user would, choosing a file through the scripted
 * prompter and pressing the buttons, then checks messages, rows and raw file bytes. Each test
 * starts from a fresh installation whose school database holds three students, and start() can
 * reopen it as the student or the grade program, since the two differ in what they replace and
 * accept. Most refusals are proved by comparing file bytes before and after, so a test must take
 * its copy of the bytes before the action.
 */
#include "framework/backup/LBakDB.h"
#include "framework/startup/LDml.h"
#include "framework/backup/LRestoreDB.h"
#include "platform/db/Protected.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString Done = QStringLiteral("已成功备份用户数据库！");
const QString Failed = QStringLiteral("备份失败！请重试。");
const QString Restored = QStringLiteral("已成功恢复用户数据库！");
const QString Refused = QStringLiteral("您所选择的数据库不是Halvern数据库，不能恢复！");

// A file that cannot be opened reads as empty, so an equal comparison means "unchanged" only where
// the file is known to exist.
QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assert leaves this helper but not its caller, which goes on after a failure that is already
// recorded.
void writeBytes(const QString& file, const QByteArray& b)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Runs one statement over a connection of its own, apart from the data module's, to give a
// candidate file the shape a test needs.
void sql(const QString& file, const QString& statement)
{
    db::Connection c(file);
    c.open();
    c.execute(statement);
}

int count(db::Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("Select Count(*) from ") + table).toInt();
}

// Ordering by ID makes the list comparable with the order of insertion.
QStringList names(db::Connection& c, const QString& table)
{
    QStringList out;
    db::Query q(&c);
    q.setSql(QStringLiteral("Select Name from ") + table + QStringLiteral(" order by ID"));
    for (q.open(); !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("Name")).asString();
    return out;
}

// A fresh installation with the data module open and three students in the school database.
class BackupRestore : public ::testing::Test {
protected:
    testsupport::Seams seams;
    testsupport::Installation inst;
    std::unique_ptr<TLDmlF> dml;

    void SetUp() override { start(fw::Program::Student); }

    // Opens the same installation as program `p`. A test may call it again to switch programs; the
    // files and rows written so far stay.
    void start(fw::Program p)
    {
        // The old module has to go first: make_unique alone would build and connect the new one
        // while the old still held the databases.
        dml.reset();
        dml = std::make_unique<TLDmlF>(p, inst.path());
        ASSERT_TRUE(dml->open());
        // Seeds an empty table only, so a restart keeps a test's rows. After a test has deleted
        // every student, the next start puts the three back.
        if (count(shared(), QStringLiteral("XStudents")) == 0)
            for (const char* n : {"张三", "李四", "王五"})
                shared().execute(QStringLiteral("Insert into XStudents (Name) values (:N)"), {{"N", QString::fromUtf8(n)}});
        // Drops whatever opening showed, so later message lists hold just what the test itself
        // caused.
        seams.prompter.clear();
    }

    db::Connection& shared() { return dml->ADOConnShared; }
    QString bak(const QString& name) { return inst.file(QStringLiteral("DataBakup/") + name); }

    // Picks `file` in the backup window and presses its button; answers whether the window closed.
    bool backUp(const QString& file, std::function<void(TLBakDBF&)> adjust = {})
    {
        TLBakDBF w;
        if (adjust)
            adjust(w);
        // The answer must be queued before the click, because the click opens the file dialog and
        // takes it at once.
        seams.prompter.file(file);
        w.SpeedButton1->click();
        w.BitBtn1->click();
        // A dialog that was never finished has the result Rejected, so a window that stayed open
        // answers false as well.
        return w.result() == QDialog::Accepted;
    }

    // The restore counterpart of backUp: `adjust` sees the window before a file is chosen, and the
    // answer tells whether the window closed with success.
    bool restore(const QString& file, std::function<void(TLRestoreDBF&)> adjust = {})
    {
        TLRestoreDBF w;
        if (adjust)
            adjust(w);
        seams.prompter.file(file);
        w.SpeedButton1->click();
        w.BitBtn1->click();
        if (w.result() != QDialog::Accepted) {
            EXPECT_TRUE(w.BitBtn1->isEnabled()); // the window stays ready for another choice
        }
        return w.result() == QDialog::Accepted;
    }

    // No half-made file is left beside the backups.
    void expectOnlyBackups(const QStringList& files)
    {
        EXPECT_EQ(QDir(inst.file(QStringLiteral("DataBakup"))).entryList(QDir::Files, QDir::Name), files);
    }
};

TEST_F(BackupRestore, WindowsOfferTheBackupFolderAndEnableTheirButtonOnceAFileIsChosen)
{
    TLBakDBF bak;
    EXPECT_EQ(bak.windowTitle(), QStringLiteral("数据备份"));
    EXPECT_FALSE(bak.BitBtn1->isEnabled());
    // An empty name stands for a cancelled dialog; the window must then keep its edit empty and
    // its button disabled.
    seams.prompter.file(QString()); // cancelled
    bak.SpeedButton1->click();
    EXPECT_TRUE(bak.Edit1->text().isEmpty());
    EXPECT_FALSE(bak.BitBtn1->isEnabled());
    EXPECT_EQ(seams.prompter.lastFilter, QStringLiteral("Access Database Files(*.mdb)|*.mdb"));
    EXPECT_EQ(seams.prompter.lastFolder, dml->DataBakupPath);
    EXPECT_EQ(seams.prompter.lastDefaultExt, QStringLiteral("mdb"));
    // The path need not exist: choosing a file enables the button, and the file is not examined
    // until the button is pressed.
    seams.prompter.file(QStringLiteral("/x/a.mdb"));
    bak.SpeedButton1->click();
    EXPECT_TRUE(bak.Edit1->isReadOnly());
    EXPECT_TRUE(bak.BitBtn1->isEnabled());
    bak.BitBtn2->click();
    EXPECT_EQ(bak.result(), QDialog::Rejected);

    TLRestoreDBF res;
    EXPECT_EQ(res.windowTitle(), QStringLiteral("数据恢复"));
    EXPECT_FALSE(res.BitBtn1->isEnabled());
    seams.prompter.file(QStringLiteral("/x/b.mdb"));
    res.SpeedButton1->click();
    EXPECT_EQ(seams.prompter.lastFolder, dml->DataBakupPath);
    EXPECT_EQ(res.Edit1->text(), QStringLiteral("/x/b.mdb"));
    EXPECT_TRUE(res.BitBtn1->isEnabled());
    EXPECT_TRUE(res.liveTables().contains(QStringLiteral("XStudents")));
    EXPECT_TRUE(seams.prompter.messages().isEmpty());
}

TEST_F(BackupRestore, ABackupOfTheOpenDatabaseRestoresItsRows)
{
    const QString file = bak(QStringLiteral("b1.mdb"));
    // Content that is no database, so finding the three names in this file later proves it was
    // really replaced.
    writeBytes(file, "an older file of that name"); // replaced without a question
    ASSERT_TRUE(backUp(file));
    EXPECT_EQ(seams.prompter.messages(), QStringList{Done});
    expectOnlyBackups({QStringLiteral("b1.mdb")});
    {
        // The block ends this connection before the same file is restored and its bytes are
        // compared.
        db::Connection b(file);
        b.open();
        EXPECT_EQ(names(b, QStringLiteral("XStudents")), (QStringList{"张三", "李四", "王五"}));
    }
    // Work goes on after the backup, and the backup is put back.
    shared().execute(QStringLiteral("Delete from XStudents where Name='李四'"));
    shared().execute(QStringLiteral("Insert into XStudents (Name) values ('赵六')"));
    // Opened on purpose, to show that a restore closes datasets that hang on the replaced
    // connection.
    dml->LQyExams.open();
    // Compared again after the restore, which may read the backup but must not write to it.
    const QByteArray backup = bytes(file);
    seams.prompter.clear();
    ASSERT_TRUE(restore(file));
    EXPECT_EQ(seams.prompter.messages(), QStringList{Restored});
    ASSERT_TRUE(shared().connected());
    EXPECT_FALSE(dml->LQyExams.active()); // closed with the connection; its window opens it again
    EXPECT_EQ(names(shared(), QStringLiteral("XStudents")), (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(bytes(file), backup);
    // The restored database takes new rows.
    shared().execute(QStringLiteral("Insert into XStudents (Name) values ('赵六')"));
    // Three restored rows and the one just added make 4.
    EXPECT_EQ(count(shared(), QStringLiteral("XStudents")), 4);
}

TEST_F(BackupRestore, FailedOrSelfBackupsLeaveEveryFileAsItWas)
{
    // Taken before both attempts, the backup onto itself and the one into a folder that does not
    // exist, so one comparison covers the two.
    const QByteArray live = bytes(inst.sharedDb());
    EXPECT_FALSE(backUp(inst.sharedDb()));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("不能把用户数据库备份到它自身，请另选备份文件！"));
    EXPECT_FALSE(backUp(inst.file(QStringLiteral("NoSuchFolder/b.mdb"))));
    EXPECT_EQ(seams.prompter.last(), Failed);
    EXPECT_EQ(bytes(inst.sharedDb()), live);
    EXPECT_EQ(count(shared(), QStringLiteral("XStudents")), 3);
    expectOnlyBackups({});
}

// The grade program refuses an existing name where the student program replaces it; the windows
// take this from the program that is running when they are built.
TEST_F(BackupRestore, TheGradeProgramNeverReplacesAnExistingBackup)
{
    start(fw::Program::Grade);
    EXPECT_TRUE(TLBakDBF().KeepExistingFile);
    EXPECT_TRUE(TLRestoreDBF().SkipSchoolUnitTest);
    const QString file = bak(QStringLiteral("g.mdb"));
    ASSERT_TRUE(backUp(file));
    EXPECT_EQ(seams.prompter.last(), Done);
    const QByteArray first = bytes(file);
    // Changes the live database, so a second backup would differ from `first` and a silent
    // replacement could not go unnoticed.
    shared().execute(QStringLiteral("Delete from XStudents"));
    EXPECT_FALSE(backUp(file));
    EXPECT_EQ(seams.prompter.last(), Failed);
    EXPECT_EQ(bytes(file), first);
    expectOnlyBackups({QStringLiteral("g.mdb")});
    // Its file dialog does not offer to replace what it will refuse; the student program's does.
    for (const auto program : {fw::Program::Grade, fw::Program::Student}) {
        // Restarting also seeds the students again, as the table was emptied above.
        start(program);
        TLBakDBF d;
        seams.prompter.file(file);
        d.SpeedButton1->click();
        // Asking to overwrite is expected of the student program only: the grade program refuses
        // the file later, so a yes in the dialog would promise what does not happen.
        EXPECT_EQ(seams.prompter.lastConfirmOverwrite, program == fw::Program::Student);
        EXPECT_EQ(d.Edit1->text(), file);
    }
}

TEST_F(BackupRestore, ForeignOrIncompleteFilesAreRefusedAndTheLiveDatabaseIsUntouched)
{
    // A good backup made once by the student program; most cases below are copies of it with a
    // single change.
    const QString good = bak(QStringLiteral("good.mdb"));
    ASSERT_TRUE(backUp(good));
    struct Case {
        const char* what;
        std::function<void(const QString&)> make; // writes the candidate
        bool gradeAccepts;
    };
    // Gives a maker that copies `good` and alters the copy, leaving `good` intact for the next
    // case. It is held by reference, so it has to outlive the table of cases.
    auto fromBackup = [&](const char* statement) {
        return [&good, statement](const QString& f) {
            QFile::copy(good, f);
            sql(f, QString::fromUtf8(statement));
        };
    };
    // Each candidate differs from an acceptable backup in one respect, so a refusal points to one
    // check. The last case passes in the grade program, which skips the test for a top school
    // unit.
    const Case cases[] = {
        {"random bytes", [](const QString& f) { writeBytes(f, QByteArray(8192, '\x5a')); }, false},
        {"a database of another program",
         [](const QString& f) {
             db::Connection::createDatabase(f);
             sql(f, QStringLiteral("Create Table Orders (ID Int)"));
         },
         false},
        {"a backup lacking a table", fromBackup("Drop Table XResume"), false},
        {"a backup lacking a view", fromBackup("Drop View VStateTotal"), false},
        {"a backup with a password", [&good](const QString& f) { db::sealFile(good, f, QStringLiteral("pw")); }, false},
        {"a backup without a top school unit", fromBackup("Update XClassStru Set CodeKind=0 where CodeLevel=1"), true},
    };
    for (const fw::Program program : {fw::Program::Student, fw::Program::Grade}) {
        start(program);
        int n = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (program == fw::Program::Grade ? " (grade)" : ""));
            // The name holds the program and a running number because QFile::copy does not
            // overwrite: the second program's round would otherwise find the first round's files
            // in the way.
            const QString file = bak(QStringLiteral("c%1-%2.mdb").arg(int(program)).arg(n++));
            c.make(file);
            // Read after the maker has run and before the restore, so that the comparison covers
            // the restore alone.
            const QByteArray candidate = bytes(file);
            const QByteArray live = bytes(inst.sharedDb());
            seams.prompter.clear();
            // True for one combination out of twelve: the grade program with the backup lacking a
            // top school unit.
            const bool accepted = program == fw::Program::Grade && c.gradeAccepts;
            EXPECT_EQ(restore(file), accepted);
            EXPECT_EQ(seams.prompter.messages(), QStringList{accepted ? Restored : Refused});
            EXPECT_TRUE(shared().connected());
            EXPECT_EQ(bytes(file), candidate);
            // An accepted restore replaces the live file, so its bytes are compared only after a
            // refusal.
            if (!accepted) {
                EXPECT_EQ(bytes(inst.sharedDb()), live);
            }
            // Holds either way: a refusal keeps the three students and the accepted backup
            // contains the same three.
            EXPECT_EQ(count(shared(), QStringLiteral("XStudents")), 3);
        }
    }
}

// Differences that a valid backup may show against the live database: missing registration books,
// missing grade tables and other letter case in a table name.
TEST_F(BackupRestore, GradeTablesRegistrationBooksAndLetterCaseAreNotRequired)
{
    const QString file = bak(QStringLiteral("early.mdb"));
    ASSERT_TRUE(backUp(file));
    // The backup is from before the first exam and registration book, and names a table in other case.
    sql(file, QStringLiteral("Drop Table ZSignTable"));
    sql(file, QStringLiteral("Drop Table ZSign"));
    // Renamed in two steps, since SQLite compares table names without regard to case and refuses
    // xresume while XResume exists.
    sql(file, QStringLiteral("Alter Table XResume Rename To XResume2"));
    sql(file, QStringLiteral("Alter Table XResume2 Rename To xresume"));
    // Puts a table into the live database that the backup lacks. It must not block the restore,
    // and it is gone afterwards because the backup's content takes over.
    shared().execute(QStringLiteral("Create Table CGradeScore1 (ID Int)"));
    seams.prompter.clear();
    ASSERT_TRUE(restore(file));
    EXPECT_EQ(seams.prompter.messages(), QStringList{Restored});
    EXPECT_FALSE(shared().tableExists(QStringLiteral("CGradeScore1")));
    // the registration books are made again, as at start-up
    EXPECT_TRUE(shared().tableExists(QStringLiteral("ZSign")));
    EXPECT_TRUE(shared().tableExists(QStringLiteral("ZSignTable")));
}

// Both halves end in a refusal: the file in use is rejected by its identity, and a window without
// a table list rejects even a good backup.
TEST_F(BackupRestore, RestoringTheDatabaseOntoItselfIsRefused)
{
    const QByteArray live = bytes(inst.sharedDb());
    EXPECT_FALSE(restore(inst.sharedDb()));
    EXPECT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("您所选择的是正在使用的用户数据库，不能用它自身来恢复！")});
    EXPECT_TRUE(shared().connected());
    EXPECT_EQ(bytes(inst.sharedDb()), live);

    // Without a list of live tables nothing can be checked, so nothing is accepted.
    const QString file = bak(QStringLiteral("b.mdb"));
    ASSERT_TRUE(backUp(file));
    shared().close();
    // Built while the connection is closed, so its list of live tables stays empty; opening the
    // connection again on the next line does not fill it.
    TLRestoreDBF blind;
    shared().open();
    EXPECT_FALSE(blind.IsValidBackup(file));
}

} // namespace

TEST_F(BackupRestore, NoBackupGoesIntoTheProgramsOwnDatabaseFolders)
{
    const QByteArray live = bytes(inst.sharedDb()), accounts = bytes(inst.systemDb());
    for (fw::Program p : {fw::Program::Student, fw::Program::Grade}) {
        start(p);
        // Three ways into the program's folders: an existing database, a new name, and the live
        // database written in other letter case. Each must be refused by its location, before
        // anything is written.
        for (const char* target : {"System/HVSystem.mdb", "Datas/b.mdb", "datas/HVShared.MDB"}) {
            SCOPED_TRACE(target);
            EXPECT_FALSE(backUp(inst.file(QString::fromLatin1(target))));
            EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("不能把文件存放到"))) << seams.prompter.last().toStdString();
        }
        EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("Datas/b.mdb"))));
        // Hidden files are listed too, so a temporary file left in the folder would show up here.
        EXPECT_EQ(QDir(inst.file(QStringLiteral("Datas"))).entryList(QDir::Files | QDir::Hidden), QStringList{"HVShared.mdb"});
        EXPECT_EQ(bytes(inst.systemDb()), accounts);
        EXPECT_EQ(bytes(inst.sharedDb()), live);
    }
}

TEST_F(BackupRestore, ADanglingLinkIntoTheDatabaseFolderIsRefusedLikeTheFolderItself)
{
    for (fw::Program p : {fw::Program::Grade, fw::Program::Student}) {
        start(p);
        const QString link = bak(QStringLiteral("grade-bak.mdb"));
        // The link of the previous round still exists, and QFile::link fails when the name is
        // taken.
        QFile::remove(link);
        // The link lies in the permitted backup folder while its target, which does not exist,
        // lies in Datas. A check of the link's own path, or one that needs an existing file, would
        // miss it.
        ASSERT_TRUE(QFile::link(inst.file(QStringLiteral("Datas/new2.mdb")), link));
        EXPECT_FALSE(backUp(link));
        EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("不能把文件存放到"))) << seams.prompter.last().toStdString();
        EXPECT_EQ(QDir(inst.file(QStringLiteral("Datas"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"HVShared.mdb"});
        // The refusal leaves the link itself in place, neither followed nor replaced by a file.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

TEST_F(BackupRestore, WhatKilledBackupsAndTransfersLeftGoesAtTheNextStartOrBackup)
{
    // Writes the first 4096 bytes of a real database, like a copy that was cut short.
    auto leave = [](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes(QStringLiteral(HV_BINARY_DIR "/dist/Datas/HVShared.mdb")).left(4096));
    };
    const QString elsewhere = inst.file(QStringLiteral("UserExcel"));
    // Two leftovers under differing name patterns go into each of three folders, the third being
    // one that start-up does not clear.
    for (const QString& dir : {inst.file(QStringLiteral("DataBakup")), inst.file(QStringLiteral("DBOut")), elsewhere}) {
        leave(dir + QStringLiteral("/~hvbak-a1B2c3"));
        leave(dir + QStringLiteral("/.~g.mdb-Q1w2E3.part"));
    }
    leave(elsewhere + QStringLiteral("/mine.mdb"));
    // SetUp has already started the program once, so it takes this second start to meet the
    // leftovers.
    start(fw::Program::Grade);
    expectOnlyBackups({});
    // The .part names begin with a dot and count as hidden on Unix, hence QDir::Hidden.
    EXPECT_EQ(QDir(inst.file(QStringLiteral("DBOut"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Two leftovers and mine.mdb make 3: start-up has left this folder alone.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).size(), 3); // not a folder of ours
    // A backup clears the leftovers in the folder it writes to, wherever that is, and keeps
    // mine.mdb, which fits neither pattern.
    ASSERT_TRUE(backUp(elsewhere + QStringLiteral("/b.mdb")));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), (QStringList{"b.mdb", "mine.mdb"}));
}
