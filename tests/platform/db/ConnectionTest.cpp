/*
 * Tests a database connection over SQLite: which files it opens or refuses, how it lists tables,
 * statements that SQLite does not take as they stand, error texts, and locking. Each test that
 * needs a file makes its own SchoolDb, whose XStudents table starts with four rows, so a count of
 * 4, 5 or 6 shows what was written. The locking tests open a second connection on the same file.
 * Failures arrive as db::Error, which keeps the engine's text and the statement apart from the
 * text meant for the user.
 */
#include "DbFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using dbtest::SchoolDb;

namespace {

// A missing file gives the same empty array as an empty one, so existence has to be asked for
// separately.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, because ASSERT_TRUE leaves the function with a bare return.
void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

TEST(Connection, RefusesWhatIsNotItsDatabaseAndLeavesTheFile)
{
    SchoolDb s;
    s.conn->close();
    const QString notDb = s.dir.filePath(QStringLiteral("notes.mdb"));
    writeAll(notDb, QByteArray("Standard Jet DB is not what this is").repeated(200));
    QByteArray damaged = readAll(s.file);
    // An SQLite file begins with a signature of 16 bytes. Only that is overwritten; the rest of
    // the database stays as it was.
    damaged.replace(0, 16, QByteArray(16, 'x'));
    const QString damagedFile = s.dir.filePath(QStringLiteral("damaged.mdb"));
    writeAll(damagedFile, damaged);
    const QString missing = s.dir.filePath(QStringLiteral("missing.mdb"));
    // SQLite by itself takes an empty file for a new database and can create a missing one, so the
    // connection has to refuse both on its own account.
    const QString empty = s.dir.filePath(QStringLiteral("empty.mdb"));
    writeAll(empty, QByteArray());
    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {missing, "不存在"},
        {notDb, "不是数据库"},
        {damagedFile, "不是数据库"},
        {empty, "不是数据库"},
    };
    for (const auto& c : cases) {
        const QByteArray before = readAll(c.file);
        db::Connection conn(SchoolDb::connectionString(c.file));
        try {
            conn.open();
            ADD_FAILURE() << "opened " << c.file.toStdString();
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
        EXPECT_FALSE(conn.connected());
        EXPECT_EQ(readAll(c.file), before);
    }
    // The comparison in the loop cannot catch this: readAll gives an empty array for a missing
    // file and for one newly created without content.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(Connection, OpensFromAPathOrAConnectionStringAndFindsTheNameInAnyCase)
{
    SchoolDb s;
    s.conn->close();
    // The third text turns the whole path into capitals and then restores the folder, so only the
    // file name differs in case. Where the file system tells case apart, the connection has to
    // search for the name itself.
    for (const QString& cs : {s.file, SchoolDb::connectionString(s.file), SchoolDb::connectionString(s.file.toUpper().replace(s.dir.path().toUpper(), s.dir.path()))}) {
        db::Connection c(cs);
        c.open();
        EXPECT_TRUE(c.connected());
        EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 4);
        c.close();
        EXPECT_FALSE(c.connected());
        c.open(); // reopens
        EXPECT_TRUE(c.connected());
    }
}

TEST(Connection, ListsTablesAndFieldsWithoutRegardToCase)
{
    SchoolDb s;
    s.conn->execute(QStringLiteral("CREATE VIEW VStudents As Select ID, Name From XStudents"));
    s.conn->execute(QStringLiteral("CREATE TABLE aLower (ID Int)"));
    // Sorted without regard to case: by character codes aLower would come last. The view stands
    // among the tables, while SQLite's own sqlite_sequence is left out.
    EXPECT_EQ(s.conn->tableNames(), (QStringList{"aLower", "VStudents", "XClassStru", "XCodeData", "XStudents"}));
    EXPECT_TRUE(s.conn->tableExists(QStringLiteral("xstudents")));
    EXPECT_TRUE(s.conn->tableExists(QStringLiteral("VSTUDENTS")));
    EXPECT_FALSE(s.conn->tableExists(QStringLiteral("sqlite_sequence")));
    EXPECT_EQ(s.conn->fieldNames(QStringLiteral("vstudents")), (QStringList{"ID", "Name"}));
    EXPECT_TRUE(s.conn->fieldExists(QStringLiteral("XSTUDENTS"), QStringLiteral("photo")));
    EXPECT_FALSE(s.conn->fieldExists(QStringLiteral("XStudents"), QStringLiteral("Nope")));
}

TEST(Connection, SettingsForSharedFiles)
{
    SchoolDb s;
    // The delete journal gets by with file locks. Write-ahead logging needs memory shared between
    // the processes, which does not work across a network drive.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    // 2 is FULL, the setting under which SQLite waits for the disk at the critical moments of a
    // commit.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    // a double-quoted word is a name, never a text
    EXPECT_THROW(s.conn->scalar(QStringLiteral("Select \"no such column\"")), db::Error);
    // one statement per prepare
    EXPECT_THROW(s.conn->execute(QStringLiteral("Delete From XStudents; Drop Table XClassStru")), db::Error);
    // Still four, so the Delete in front of the semicolon did not run either: the pair is refused
    // before its first half takes effect.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 4);
}

TEST(Connection, RefusedStatementCarriesEngineTextAndStatement)
{
    SchoolDb s;
    try {
        s.conn->execute(QStringLiteral("Select * From NoSuchTable"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
        EXPECT_EQ(e.statement(), QStringLiteral("Select * From NoSuchTable"));
    }
}

// What a user reads of a refusal is Chinese, never the engine's text or the statement.
TEST(Connection, ARefusalReadsChineseAndABusyFileSaysAnotherUserIsWriting)
{
    SchoolDb s;
    try {
        s.conn->execute(QStringLiteral("Select * From NoSuchTable"));
        FAIL();
    } catch (const db::Error& e) {
        // what() gives the text for the user, the same as userMessage(), while message() and
        // statement() hold the details.
        const QString shown = QString::fromUtf8(e.what());
        EXPECT_FALSE(shown.contains(QStringLiteral("no such"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("NoSuchTable"))) << shown.toStdString();
        EXPECT_FALSE(e.busy());
        EXPECT_EQ(shown, e.userMessage());
    }
    // our own refusals read as they were written
    EXPECT_STREQ(db::Error(QStringLiteral("一次只能执行一条语句。"), QStringLiteral("X; Y")).what(),
                 "一次只能执行一条语句。");

    db::Connection other(SchoolDb::connectionString(s.file));
    other.open();
    other.beginTransaction();
    // This insertion holds the write lock until the rollback, so the update on s.conn below meets
    // a busy file.
    other.execute(QStringLiteral("Insert Into XStudents (Name) Values ('甲')"));
    // Kept short, so that the refusal comes after about 50 milliseconds of waiting.
    s.conn->setBusyTimeout(50);
    try {
        s.conn->execute(QStringLiteral("Update XStudents Set Score = 2"));
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.busy());
        EXPECT_TRUE(db::isBusy(e));
        EXPECT_EQ(QString::fromUtf8(e.what()), db::busyMessage());
        EXPECT_FALSE(e.statement().isEmpty()); // kept for the log line
    }
    other.rollback();
    // With the lock gone the same statement succeeds. It changes 4 rows and not 5, because the
    // insertion of the other connection was rolled back.
    EXPECT_EQ(s.conn->execute(QStringLiteral("Update XStudents Set Score = 2")), 4);
}

TEST(Connection, SelectIntoKeepsTheColumnTypesAndTheKey)
{
    SchoolDb s;
    // SQLite has no Select Into, so the connection must create the table and fill it; the result
    // is the number of rows copied. SQLite's own Create Table As would lose the key and the
    // declared sizes, which is what the checks below look for.
    EXPECT_EQ(s.conn->execute(QStringLiteral("Select *  Into XStudentsTemp From XStudents")), 4);
    db::Query q(s.conn.get());
    q.sql().setText(QStringLiteral("Select * From XStudentsTemp"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).dataType(), db::FieldType::AutoInc);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Name")).dataType(), db::FieldType::String);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Name")).size(), 12);
    EXPECT_EQ(q.fieldByName(QStringLiteral("BornDate")).dataType(), db::FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Photo")).dataType(), db::FieldType::Graphic);
    // the copy compares text without regard to case and takes appends by key
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudentsTemp Where Name='ANNA'")).toInt(), 1);
    q.append();
    q.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("新生"));
    q.post();
    // The number follows on the four copied rows, and the query has to fetch it after the post,
    // since the database assigns it.
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 5);
    // the grade program then gives it a primary index, which must not fail
    s.conn->execute(QStringLiteral("CREATE INDEX ID ON XStudentsTemp(ID) WITH PRIMARY"));
    // a failing copy leaves no table behind
    EXPECT_THROW(s.conn->execute(QStringLiteral("Select * Into Broken From XStudents Where NoColumn = 1")), db::Error);
    // The name is free again, so creating and filling the table count as one unit.
    EXPECT_FALSE(s.conn->tableExists(QStringLiteral("Broken")));
}

TEST(Connection, DropTableDropsAViewAndIndexNamesAreUniquePerTable)
{
    SchoolDb s;
    s.conn->execute(QStringLiteral("CREATE VIEW VStudents As Select ID, Name From XStudents"));
    // SQLite itself wants Drop View for a view and refuses Drop Table.
    s.conn->execute(QStringLiteral("Drop Table VStudents"));
    EXPECT_FALSE(s.conn->tableExists(QStringLiteral("VStudents")));
    s.conn->execute(QStringLiteral("CREATE TABLE XHealth (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int Default -0)"));
    s.conn->execute(QStringLiteral("CREATE TABLE XSign_Up (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int Default -1)"));
    s.conn->execute(QStringLiteral("CREATE INDEX StudentID ON XSign_Up (StudentID)"));
    // In SQLite an index name is unique in the whole database, so the same name on a second table
    // cannot be passed through unchanged.
    s.conn->execute(QStringLiteral("CREATE INDEX StudentID ON XHealth (StudentID)"));
    s.conn->execute(QStringLiteral("Insert Into XHealth Default Values"));
    s.conn->execute(QStringLiteral("Insert Into XSign_Up Default Values"));
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select StudentID From XHealth")).toInt(), 0);
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select StudentID From XSign_Up")).toInt(), -1);
    EXPECT_THROW(s.conn->execute(QStringLiteral("Drop Table NoSuchTable")), db::Error);
}

TEST(Connection, ClosingClosesItsDatasets)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents"));
    q->open();
    ASSERT_TRUE(q->active());
    // The query object lives on but loses its rows and its open state. Once the connection is open
    // again the same object can be opened anew.
    s.conn->close();
    EXPECT_FALSE(q->active());
    s.conn->open();
    q->open();
    EXPECT_EQ(q->recordCount(), 4);
}

// Column names are composed into statements once: a %1 or a quote inside a name stays itself.
TEST(Connection, TextColumnsWithMarksInTheirNames)
{
    SchoolDb s;
    const QStringList names = {"评语%1", "评语%2", "评\"语", "评[语]", "评'语", "%1%2"};
    QString create = QStringLiteral("Create Table Marks (ID IDENTITY(1,1) PRIMARY KEY");
    // The names are joined with + and not with arg, which would fill in a %1 inside them;
    // quoteName takes care of the quotes and brackets.
    for (const QString& n : names)
        create += QStringLiteral(", ") + db::quoteName(n) + QStringLiteral(" Text(4)");
    s.conn->execute(create + QStringLiteral(")"));
    EXPECT_EQ(s.conn->fieldNames(QStringLiteral("Marks")), QStringList{"ID"} + names);
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        // Each round adds one row with a text in this column alone, so the count at its end is 1.
        // The text of five characters goes over the width of 4 and leaves no row.
        s.conn->execute(QStringLiteral("Insert Into Marks (") + db::quoteName(n) + QStringLiteral(") Values ('优秀')"));
        // the width still holds for each column
        EXPECT_THROW(s.conn->execute(QStringLiteral("Insert Into Marks (") + db::quoteName(n) +
                                     QStringLiteral(") Values ('十分优秀的')")),
                     db::Error);
        EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From Marks Where ") + db::quoteName(n) +
                                 QStringLiteral("='优秀'")).toInt(), 1);
    }
}

TEST(Connection, TwoConnectionsOnOneFileWaitForEachOther)
{
    SchoolDb s;
    db::Connection other(SchoolDb::connectionString(s.file));
    other.open();
    // a query holds no lock once open
    auto q = s.query(QStringLiteral("Select * From XStudents"));
    q->open();
    // If q still held a read lock, this update could not commit and would end as busy.
    other.execute(QStringLiteral("Update XStudents Set Score = 1"));

    std::atomic<bool> started{false};
    s.conn->beginTransaction();
    s.conn->execute(QStringLiteral("Insert Into XStudents (Name) Values ('甲')"));
    // The thread uses only other, and the main thread only s.conn in the meantime, so neither
    // connection is shared. An exception leaving the thread, such as a busy error after a timeout,
    // would end the whole test program.
    std::thread writer([&] {
        started = true;
        other.execute(QStringLiteral("Insert Into XStudents (Name) Values ('乙')")); // waits for the first
    });
    while (!started)
        QThread::msleep(5);
    // started is set just before the insertion, so this pause gives the writer time to run into
    // the lock before the commit frees it.
    QThread::msleep(300);
    s.conn->commit();
    writer.join();
    // Four rows to begin with and one from each connection.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 6);
}

TEST(Connection, ClosingAfterChangesKeepsPlannerStatisticsWithoutWaiting)
{
    // Another copy holding the file: the close after changes does not wait for it, and loses nothing.
    SchoolDb s;
    db::Connection other(SchoolDb::connectionString(s.file));
    other.open();
    for (int i = 0; i < 50; ++i)
        s.conn->execute(QStringLiteral("Insert Into XStudents (Name, StudentNo) Values ('甲', :N)"), {{"N", QString::number(i)}});
    s.conn->scalar(QStringLiteral("Select Count(*) From XStudents Where StudentNo='7'"));
    other.beginTransaction();
    // From here other holds the write lock, so closing s.conn cannot write to the file.
    other.execute(QStringLiteral("Update XStudents Set Score = 2 Where StudentNo='1'"));
    QElapsedTimer t;
    t.start();
    s.conn->close();
    // other commits only after the close has returned, so a close that waited for the lock could
    // end only by its timeout.
    EXPECT_LT(t.elapsed(), 3000);
    other.commit();
    // The one row that other changed has its new score, so the close in between did not disturb
    // the open transaction.
    EXPECT_EQ(other.scalar(QStringLiteral("Select Count(*) From XStudents Where Score = 2")).toInt(), 1);

    // Unhindered, the close leaves statistics for the planner.
    s.conn->open();
    s.conn->execute(QStringLiteral("Insert Into XStudents (Name, StudentNo) Values ('乙', '99')"));
    s.conn->scalar(QStringLiteral("Select Count(*) From XStudents Where StudentNo='7'"));
    s.conn->close();
    // sqlite_stat1 is the table in which SQLite keeps its planner statistics. The question goes
    // through other because s.conn is closed.
    EXPECT_EQ(other.scalar(QStringLiteral("Select Count(*) From sqlite_master Where name='sqlite_stat1'")).toInt(), 1);
}

} // namespace
