#include "DbFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using dbtest::SchoolDb;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int students(const QString& cs)
{
    db::Connection c(cs);
    c.open();
    return c.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt();
}

TEST(Files, CompactionRewritesTheFileAndRemovesItsTemporaryFile)
{
    SchoolDb s;
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = zeroblob(200000)"));
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = Null"));
    s.conn->close();
    const qint64 before = QFileInfo(s.file).size();
    const QString temp = s.dir.filePath(QStringLiteral("HVCompact.MDB"));
    QFile stale(temp);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left over");
    stale.close();
    db::Connection leftOpen(s.file); // another copy that did not close its connection
    leftOpen.open();
    EXPECT_TRUE(db::CompactDatabase(s.file, temp));
    EXPECT_LT(QFileInfo(s.file).size(), before);
    EXPECT_FALSE(QFile::exists(temp));
    leftOpen.execute(QStringLiteral("Insert Into XStudents (Name) Values ('后来')")); // lands in the compacted file
    leftOpen.close();
    EXPECT_EQ(students(s.file), 5);
    // a file that is no database: false, the file unchanged, no temporary file left
    const QString bad = s.dir.filePath(QStringLiteral("bad.mdb"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(QByteArray(5000, 'z'));
    b.close();
    EXPECT_FALSE(db::CompactDatabase(bad, temp));
    EXPECT_EQ(readAll(bad), QByteArray(5000, 'z'));
    EXPECT_FALSE(QFile::exists(temp));
}

TEST(Files, OnlineBackupOfAFileInUse)
{
    SchoolDb s;
    const QString target = s.dir.filePath(QStringLiteral("bak.mdb"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup");
    old.close();
    s.conn->beginTransaction(); // another writer's transaction is not in the copy
    s.conn->execute(QStringLiteral("Insert Into XStudents (Name) Values ('未提交')"));
    db::backupDatabase(s.file, target);
    s.conn->rollback();
    EXPECT_EQ(students(target), 4);
    db::backupDatabase(*s.conn, target);
    EXPECT_EQ(students(target), 4);
    EXPECT_THROW(db::backupDatabase(s.file, s.file), db::Error);
}

TEST(Files, RestoreReplacesTheLiveFileButNeverByItself)
{
    SchoolDb s;
    const QString backup = s.dir.filePath(QStringLiteral("bak.mdb"));
    db::backupDatabase(s.file, backup);
    s.conn->execute(QStringLiteral("Delete From XStudents"));
    s.conn->close();
    db::replaceDatabase(backup, s.file);
    EXPECT_EQ(students(s.file), 4);
    const QByteArray before = readAll(s.file);
    EXPECT_THROW(db::replaceDatabase(s.file, s.file), db::Error);
    const QString notDb = s.dir.filePath(QStringLiteral("x.mdb"));
    QFile f(notDb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'q'));
    f.close();
    EXPECT_THROW(db::replaceDatabase(notDb, s.file), db::Error);
    EXPECT_EQ(readAll(s.file), before);
}

TEST(Files, ProtectedFileOpensOnlyWithItsPassword)
{
    SchoolDb s;
    s.conn->close();
    const QString pw = QStringLiteral("abcdefghijklmnopqrst");
    // a plain file opens with any password (the transfer's placeholder), then gets the new one
    EXPECT_EQ(students(SchoolDb::connectionString(s.file, QStringLiteral("placeholder"))), 4);
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, QStringLiteral("placeholder"), pw));
    EXPECT_TRUE(db::isProtectedFile(s.file));
    EXPECT_EQ(students(SchoolDb::connectionString(s.file, pw)), 4);

    const QByteArray sealed = readAll(s.file);
    QByteArray flipped = sealed;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    QByteArray header = sealed;
    header[14] = char(header[14] ^ 1);
    const struct {
        const char* name;
        QByteArray bytes;
        QString password;
    } cases[] = {
        {"wrong password", sealed, QStringLiteral("abcdefghijklmnopqrsx")},
        {"no password", sealed, QString()},
        {"flipped byte", flipped, pw},
        {"flipped header", header, pw},
        {"truncated", sealed.left(sealed.size() - 40), pw},
        {"trailing bytes", sealed + "x", pw},
    };
    for (const auto& c : cases) {
        const QString file = s.dir.filePath(QStringLiteral("case.mdb"));
        QFile::remove(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        db::Connection conn(SchoolDb::connectionString(file, c.password));
        EXPECT_THROW(conn.open(), db::Error) << c.name;
        EXPECT_EQ(readAll(file), c.bytes) << c.name;
    }
}

TEST(Files, ChangesToAProtectedFileAreSealedBackOnClose)
{
    SchoolDb s;
    s.conn->close();
    const QString pw = QStringLiteral("secret");
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, QString(), pw));
    const QByteArray sealed = readAll(s.file);
    {
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        c.open();
        EXPECT_TRUE(c.isProtected());
        c.scalar(QStringLiteral("Select Count(*) From XStudents"));
    }
    EXPECT_EQ(readAll(s.file), sealed); // reading alone writes nothing
    {
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        c.open();
        c.execute(QStringLiteral("Delete From XStudents Where Sex='女'"));
        c.execute(QStringLiteral("Drop Table XCodeData"));
    }
    EXPECT_TRUE(db::isProtectedFile(s.file));
    db::Connection c(SchoolDb::connectionString(s.file, pw));
    c.open();
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 2);
    EXPECT_FALSE(c.tableExists(QStringLiteral("XCodeData")));
    c.close();
    // compaction keeps the protection when asked, or removes it
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, pw, QString()));
    EXPECT_FALSE(db::isProtectedFile(s.file));
    EXPECT_EQ(students(s.file), 2);
}

} // namespace
