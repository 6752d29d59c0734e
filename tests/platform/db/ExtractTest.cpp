/*
 * Checks that extractDatabase copies chosen rows of an open database into a new file and leaves
 * the source alone. One test builds a source with gaps in its keys, triggers, a view and a table
 * without row ids, extracts part of it, and counts what arrived. It then goes back to the source
 * to see that it is unchanged and unlocked, even after an extraction that failed.
 */
#include "DbFixture.h"
#include "platform/db/Extract.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using dbtest::SchoolDb;

namespace {

int rows(db::Connection& c, const QString& sql) { return c.scalar(sql).toInt(); }

} // namespace

TEST(Extract, TheNewFileHoldsTheKeptRowsWithTheirKeysSchemaAndCounters)
{
    SchoolDb s;
    db::Connection& c = *s.conn;
    for (const char* sql : {"CREATE TABLE Plain (A Int, B Text(10))", "CREATE TABLE Log (What Text(20))",
                            "CREATE INDEX A ON Plain (A)", "CREATE VIEW VStudents AS SELECT Name FROM XStudents"})
        c.execute(QString::fromUtf8(sql));
    // Sent through the raw handle as one batch of SQLite's own SQL. Logged writes to Log, which is
    // not in the list to extract, so if it fired in the new file the insert would fail for want of
    // that table.
    ASSERT_EQ(sqlite3_exec(c.handle(),
                           "CREATE TABLE Pairs (K TEXT PRIMARY KEY, V INT) WITHOUT ROWID;"
                           "INSERT INTO Pairs VALUES ('a', 1), ('b', 2);"
                           "CREATE TRIGGER Logged AFTER INSERT ON XStudents BEGIN INSERT INTO Log VALUES ('insert'); END;"
                           "CREATE TRIGGER Named INSTEAD OF INSERT ON VStudents BEGIN SELECT 1; END;"
                           "PRAGMA user_version=7",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 1; i <= 4; ++i)
        c.execute(QStringLiteral("Insert Into Plain (A, B) Values (:A, 'x')"), {{"A", i}});
    c.execute(QStringLiteral("Delete From Plain where A=2"));    // a gap in the row ids
    c.execute(QStringLiteral("Delete From XStudents where ID=4")); // the counter stays above the last key
    c.execute(QStringLiteral("Update XStudents Set Photo=:P"), {{"P", QByteArray("BMP")}});
    // The trigger was made after the fixture's inserts and nothing has gone into XStudents since,
    // so this is 0.
    const int logged = rows(c, QStringLiteral("Select Count(*) From Log"));

    const QString file = s.dir.filePath(QStringLiteral("out.mdb"));
    // The entries depend on each other: only class 2 has CodeLevel 2, and students are kept by its
    // key. The lower-case name must still find XClassStru, and Missing, which names no table, must
    // be passed over without an error.
    db::extractDatabase(c, file,
                        {{QStringLiteral("xclassstru"), QStringLiteral("CodeLevel=:L"), {{"L", 2}}, {}},
                         {QStringLiteral("XStudents"), db::keptByKey(QStringLiteral("ClassID"), QStringLiteral("XClassStru")) +
                                                           QStringLiteral(" And ID<>1"),
                          {}, {{QStringLiteral("Photo"), QStringLiteral("''")}}},
                         {QStringLiteral("Plain"), QStringLiteral("A>1"), {}, {}},
                         {QStringLiteral("Pairs"), {}, {}, {}},
                         {QStringLiteral("VStudents"), {}, {}, {}},
                         {QStringLiteral("Missing"), {}, {}, {}}});

    db::Connection out(file);
    out.open();
    EXPECT_EQ(out.tableNames(), (QStringList{"Pairs", "Plain", "VStudents", "XClassStru", "XStudents"}));
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From XClassStru")), 1);
    // Students 1 to 3 remain in the source, all in class 2; ID<>1 leaves 2 and 3.
    EXPECT_EQ(out.scalar(QStringLiteral("Select Group_Concat(ID) From (Select ID From XStudents Order By ID)")).toString(),
              QStringLiteral("2,3"));
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From XStudents where Photo=''")), 2);
    // Plain declares no key, so its row ids show whether the numbering was kept: A=3 must still be
    // row 3, not row 1.
    EXPECT_EQ(out.scalar(QStringLiteral("Select Group_Concat(rowid || ':' || A) From (Select rowid, A From Plain Order By rowid)"))
                  .toString(),
              QStringLiteral("3:3,4:4"));
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From Pairs")), 2);
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From VStudents")), 2);
    // Indexes and triggers of the kept tables and views; the copy fired none.
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From sqlite_master where type='index' and sql is not null")), 2);
    EXPECT_EQ(rows(out, QStringLiteral("Select Count(*) From sqlite_master where type='trigger'")), 2);
    // The highest copied key is 3, yet the counter must say 4, or the next insert would reuse the
    // deleted student's number.
    EXPECT_EQ(rows(out, QStringLiteral("Select seq From sqlite_sequence where name='XStudents'")), 4);
    EXPECT_EQ(rows(out, QStringLiteral("PRAGMA user_version")), 7);
    out.close();
    EXPECT_EQ(rows(c, QStringLiteral("Select Count(*) From Log")), logged);
    EXPECT_EQ(rows(c, QStringLiteral("Select Count(*) From XStudents where Photo=''")), 0);

    // Nothing of the source stays locked: another copy of the program writes at once.
    db::Connection other(SchoolDb::connectionString(s.file));
    other.open();
    // With no waiting time, a lock still held fails the insert at once instead of being waited
    // out.
    other.setBusyTimeout(0);
    EXPECT_NO_THROW(other.execute(QStringLiteral("Insert Into Plain (A) Values (9)")));

    // A condition the engine refuses: a db::Error, and the source is as free as before.
    const QString bad = s.dir.filePath(QStringLiteral("bad.mdb"));
    EXPECT_THROW(db::extractDatabase(c, bad, {{QStringLiteral("Plain"), QStringLiteral("NoSuchColumn=1"), {}, {}}}), db::Error);
    EXPECT_NO_THROW(other.execute(QStringLiteral("Insert Into Plain (A) Values (10)")));
    // An existing file is never replaced.
    EXPECT_THROW(db::extractDatabase(c, file, {{QStringLiteral("Plain"), {}, {}, {}}}), db::Error);
}
