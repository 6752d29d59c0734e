/*
 * Exercises the operations on whole database files: compaction, backup, restore, password sealing,
 * refused targets and the clearing of temporary files. Most tests take the fixture's database, run
 * one operation, and then compare bytes, row counts or folder listings, so that a refused
 * operation is also shown to change nothing. Where another program matters, a forked child plays
 * it and is stopped or killed at a chosen moment. The temporary root and the reserved folders are
 * settings of the whole process, so the tests that change them set them back at the end.
 */
#include "DbFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using dbtest::SchoolDb;

namespace {

// A file that cannot be opened reads as empty, so comparisons here are made against contents known
// not to be empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes a bare path as well as a connection string. The connection lives only for this call, so it
// holds nothing on the file when the next step replaces or compacts it.
int students(const QString& cs)
{
    db::Connection c(cs);
    c.open();
    return c.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt();
}

TEST(Files, CompactionRewritesTheFileAndRemovesItsTemporaryFile)
{
    SchoolDb s;
    // Four rows of 200000 bytes grow the file by about 800 KB, and the Null then frees those
    // pages. SQLite keeps freed pages in the file, which gives the compaction something to win
    // back.
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = zeroblob(200000)"));
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = Null"));
    s.conn->close();
    const qint64 before = QFileInfo(s.file).size();
    const QString temp = s.dir.filePath(QStringLiteral("HVCompact.MDB"));
    // A leftover under the very name the compaction is told to use must neither stop it nor
    // survive it.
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
    // The four students of the fixture and the one added through the connection that was open all
    // along. Had that connection kept writing to a replaced file, the count would be 4.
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
    // The target already exists and is no database, so the backup has to replace it rather than
    // write into it.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup");
    old.close();
    s.conn->beginTransaction(); // another writer's transaction is not in the copy
    s.conn->execute(QStringLiteral("Insert Into XStudents (Name) Values ('未提交')"));
    db::backupDatabase(s.file, target);
    s.conn->rollback();
    EXPECT_EQ(students(target), 4);
    // The same backup taken through an open connection instead of a path; the insert has been
    // rolled back by now, so again four rows.
    db::backupDatabase(*s.conn, target);
    EXPECT_EQ(students(target), 4);
    // Source and target are the same file, which must be refused before anything is written.
    EXPECT_THROW(db::backupDatabase(s.file, s.file), db::Error);
}

TEST(Files, RestoreReplacesTheLiveFileButNeverByItself)
{
    SchoolDb s;
    const QString backup = s.dir.filePath(QStringLiteral("bak.mdb"));
    db::backupDatabase(s.file, backup);
    // Emptying the live table after the backup makes the restore visible: four students can only
    // have come from the copy.
    s.conn->execute(QStringLiteral("Delete From XStudents"));
    s.conn->close();
    db::replaceDatabase(backup, s.file);
    EXPECT_EQ(students(s.file), 4);
    // Both refusals below, the file onto itself and a source that is no database, are measured
    // against these bytes.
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
    // The wrong password tried below differs from this one in its last character only, so a
    // comparison that stopped short of all 20 characters would show.
    const QString pw = QStringLiteral("abcdefghijklmnopqrst");
    // a plain file opens with any password (the transfer's placeholder), then gets the new one
    EXPECT_EQ(students(SchoolDb::connectionString(s.file, QStringLiteral("placeholder"))), 4);
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, QStringLiteral("placeholder"), pw));
    EXPECT_TRUE(db::isProtectedFile(s.file));
    EXPECT_EQ(students(SchoolDb::connectionString(s.file, pw)), 4);

    const QByteArray sealed = readAll(s.file);
    QByteArray flipped = sealed;
    // One changed bit in the middle of the sealed contents has to be enough for the open to fail.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    QByteArray header = sealed;
    // Byte 14 belongs to the four-byte passes count at offset 12, the one a later test overwrites;
    // flipping its lowest bit changes that count by 65536.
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
    // Each case is written out as a file of its own and opened with its password. The name goes
    // with each expectation, since a bare failure would not say which case it was.
    for (const auto& c : cases) {
        const QString file = s.dir.filePath(QStringLiteral("case.mdb"));
        QFile::remove(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        db::Connection conn(SchoolDb::connectionString(file, c.password));
        EXPECT_THROW(conn.open(), db::Error) << c.name;
        // A refused open must not seal anything back over the file: what was damaged or locked
        // stays as it was.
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
        // Leaving the block destroys the connection, which closes it; sealing back happens then,
        // so the file is compared only after the brace.
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        c.open();
        EXPECT_TRUE(c.isProtected());
        c.scalar(QStringLiteral("Select Count(*) From XStudents"));
    }
    EXPECT_EQ(readAll(s.file), sealed); // reading alone writes nothing
    {
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        c.open();
        // Two of the four students are 女, so two remain. A row change and a dropped table together
        // show that data and schema both reach the sealed file.
        c.execute(QStringLiteral("Delete From XStudents Where Sex='女'"));
        c.execute(QStringLiteral("Drop Table XCodeData"));
    }
    EXPECT_TRUE(db::isProtectedFile(s.file));
    // A new connection reads the sealed file afresh, so nothing seen here can come from the
    // earlier connection's working copy.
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

namespace {

unsigned modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps only the permission bits and drops the file type. The structure starts zeroed, so a
    // path that cannot be examined gives 0 and matches neither 0700 nor 0600.
    return st.st_mode & 0777;
}

// Rows committed one by one through a connection of its own until `stop`; answers how many
// committed.
int writeRows(const QString& file, const char* table, const std::atomic<bool>& stop, std::atomic<int>* progress = nullptr)
{
    sqlite3* h = nullptr;
    // Opened without the create flag, so a missing file is an error here and not a new empty
    // database that would hide the loss.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(h, 10000);
    const QByteArray sql = QByteArray("INSERT INTO ") + table + " (N) VALUES (1)";
    int committed = 0;
    while (!stop && committed >= 0) {
        const int rc = sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
        // The low byte is the primary result code, so extended forms of busy count as busy too:
        // 517 & 0xff is 5, SQLITE_BUSY. A busy insert is tried again; another error makes the
        // count negative, which ends the loop.
        if (rc == SQLITE_OK)
            ++committed;
        else if ((rc & 0xff) != SQLITE_BUSY)
            committed = -1000000; // a lock that went missing shows as an I/O error
        // Published after each attempt, so a waiting test sees the count grow, or sees it turn
        // negative and stops waiting.
        if (progress)
            *progress = committed;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(h);
    return committed;
}

// Rows of `table`, read through a connection of its own.
int rowsOf(const QString& file, const QString& table)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(h, 10000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, ("SELECT count(*) FROM " + table).toUtf8().constData(), -1, &st, nullptr);
    // If the table cannot be read the answer is -1, which is below any number waited for, so the
    // caller simply asks again.
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

} // namespace

TEST(Files, CompactionKeepsWhatOtherConnectionsAndProcessesCommitMeanwhile)
{
    SchoolDb s;
    for (const char* t : {"CREATE TABLE Bulk (ID Int, B Memo)", "CREATE TABLE FromThread (N Int)",
                          "CREATE TABLE FromProcess (N Int)"})
        s.conn->execute(QString::fromLatin1(t));
    s.conn->beginTransaction();
    // 40000 rows of 400 characters are about 16 MB. Deleting the even IDs leaves 20000 rows to
    // carry over and about 8 MB to give back.
    for (int i = 0; i < 40000; ++i)
        s.conn->execute(QStringLiteral("Insert Into Bulk Values (:I, :B)"), {{"I", i}, {"B", QString(400, QLatin1Char('a' + i % 26))}});
    s.conn->commit();
    s.conn->execute(QStringLiteral("Delete From Bulk Where ID % 2 = 0"));
    // SQLite connections must not be carried across a fork, so this one is closed before the child
    // is made.
    s.conn->close();
    // After the fork the two processes share no variables, so the order to stop and the child's
    // count travel as files.
    const QString stopFile = s.dir.filePath(QStringLiteral("stop"));
    const QString countFile = s.dir.filePath(QStringLiteral("count"));

    // The child is made before the writer thread starts, because a fork copies only the calling
    // thread.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> stop{false};
        // writeRows looks at a flag in memory, so this thread turns the appearance of the stop
        // file into that flag.
        std::thread watch([&] {
            while (!QFileInfo::exists(stopFile))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stop = true;
        });
        const int n = writeRows(s.file, "FromProcess", stop);
        watch.join();
        QFile out(countFile);
        if (out.open(QIODevice::WriteOnly))
            out.write(QByteArray::number(n));
        // Closed by hand to get the count written out, because _exit runs no destructors. That is
        // also why it is used: the child's copy of the fixture must not delete the folder the
        // parent still works in.
        out.close();
        ::_exit(0);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> progress{0};
    int fromThread = 0;
    std::thread writer([&] { fromThread = writeRows(s.file, "FromThread", stop, &progress); });
    // Both write before, during and after the compaction, however loaded the machine is.
    QElapsedTimer limit;
    limit.start();
    // Waits until each writer has reached its number of rows. A negative progress ends it early,
    // and the 60 seconds run from limit.start(), so both calls share them.
    auto waitFor = [&](int thread, int process) {
        while ((progress < thread || rowsOf(s.file, QStringLiteral("FromProcess")) < process) && progress >= 0
               && limit.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // Five rows from each prove that both writers are running before the compaction begins.
    waitFor(5, 5);
    const qint64 before = QFileInfo(s.file).size();
    QString why;
    const bool done = db::CompactDatabase(s.file, QString(), &why);
    // Counts taken once the compaction has returned. Waiting for five more, say from 40 to 45,
    // shows that both writers can still commit to the compacted file.
    const int threadAfter = progress, processAfter = rowsOf(s.file, QStringLiteral("FromProcess"));
    waitFor(threadAfter + 5, processAfter + 5);
    stop = true;
    writer.join();
    // Creating the file is the whole message; the temporary QFile closes it again at the end of
    // the statement.
    QFile(stopFile).open(QIODevice::WriteOnly);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(done) << why.toStdString();
    EXPECT_LT(QFileInfo(s.file).size(), before);
    // Read only after waitpid, when the child has finished writing it.
    const int fromProcess = readAll(countFile).toInt();
    db::Connection c(s.file);
    c.open();
    // Exact equality is the point: a commit lost in the swap gives fewer rows than the writer
    // counted, and a writer that met a hard error carries a negative count that no table can
    // match.
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From FromThread")).toInt(), fromThread);
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From FromProcess")).toInt(), fromProcess);
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From Bulk")).toInt(), 20000);
    c.close();
    // No copy of the file is left anywhere beside it.
    EXPECT_EQ(QDir(s.dir.path()).entryList({QStringLiteral("*.mdb*")}, QDir::Files), QStringList{"HVShared.mdb"});
}

TEST(Files, CompactionRefusesAFileAnotherCopyHoldsAndChangesNothing)
{
    SchoolDb s;
    s.conn->beginTransaction();
    // The delete stays uncommitted, so this connection holds the write lock for the whole attempt.
    s.conn->execute(QStringLiteral("Delete From XStudents"));
    const QByteArray before = readAll(s.file);
    QString why;
    EXPECT_FALSE(db::CompactDatabase(s.file, QString(), &why, 200));
    // The reason given must be the one about other users, not just any failure.
    EXPECT_TRUE(why.contains(QStringLiteral("其他用户"))) << why.toStdString();
    EXPECT_EQ(readAll(s.file), before);
    s.conn->rollback();
    // The refused compaction must leave the holder's transaction usable: it can still be rolled
    // back, and the four students return.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 4);
}

TEST(Files, AHeaderAskingForAnotherKeyCostIsRefusedAtOnce)
{
    SchoolDb s;
    s.conn->close();
    const QString pw = QStringLiteral("secret");
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, QString(), pw));
    QByteArray bytes = readAll(s.file);
    // Writes a 32-bit number at an offset, lowest byte first: 1048576 becomes 00 00 10 00.
    const auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    put(12, 16);          // passes
    put(16, 1024 * 1024); // KiB: 1 GiB
    QFile f(s.file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QElapsedTimer t;
    t.start();
    db::Connection c(SchoolDb::connectionString(s.file, pw));
    // The password is the right one, so it is the changed cost fields that have to bring the
    // refusal.
    EXPECT_THROW(c.open(), db::Error);
    // Sixteen passes over 1 GiB could not finish in 300 ms, so a quick answer shows that the key
    // was never derived with the cost the file asks for.
    EXPECT_LT(t.elapsed(), 300);
}

TEST(Files, UnsealedCopiesArePrivateAndThoseOfADeadProgramAreRemoved)
{
    SchoolDb s;
    s.conn->close();
    const QString pw = QStringLiteral("secret");
    ASSERT_TRUE(db::CompactDatabaseWithPassword(s.file, QString(), pw));
    QTemporaryDir root;
    // A root of its own keeps the folder counts below free of what other programs leave in the
    // usual place.
    db::setTempRoot(root.path());
    auto folders = [&] {
        return QDir(root.path()).entryList({QStringLiteral("hvtmp-*")}, QDir::Dirs | QDir::Hidden);
    };
    {
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        c.open();
        ASSERT_EQ(folders().size(), 1);
        const QString own = root.filePath(folders().first());
        EXPECT_EQ(modeOf(own), 0700u);
        // The working copy is a file named db somewhere below the private folder; the depth is not
        // fixed here, so the search goes down the tree.
        QDirIterator it(own, {QStringLiteral("db")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(it.hasNext());
        EXPECT_EQ(modeOf(it.next()), 0600u);
    }
    // A program killed with a sealed file open leaves its unsealed copy behind.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::Connection c(SchoolDb::connectionString(s.file, pw));
        // The process ends on the next line without destructors, so the connection is never closed
        // and its copy stays, as after a kill.
        c.open();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The folder belongs to the process and not to the connection: the parent's is still there
    // although its connection has closed, and the child made one of its own despite inheriting the
    // parent's state.
    ASSERT_EQ(folders().size(), 2);
    db::removeStaleTempFolders(); // as start-up does
    EXPECT_EQ(folders().size(), 1); // the running program's own stays
    QDirIterator left(root.path(), {QStringLiteral("db")}, QDir::Files, QDirIterator::Subdirectories);
    // The parent's copy went when its connection closed and the child's went with its folder, so
    // no unsealed data remains under the root.
    EXPECT_FALSE(left.hasNext());
    db::setTempRoot(QString());
}

TEST(Files, TargetsInReservedFoldersAreRefusedThroughLinksAndLetterCase)
{
    QTemporaryDir dir;
    const QString inst = dir.path();
    for (const char* f : {"Datas", "System", "DBOut"})
        QDir(inst).mkdir(QString::fromLatin1(f));
    const QString shared = inst + QStringLiteral("/Datas/HVShared.mdb");
    db::Connection::createDatabase(shared);
    db::Connection::createDatabase(inst + QStringLiteral("/System/HVSystem.mdb"));
    // A symbolic link to the reserved folder, and below it a hard link to the reserved file. The
    // hard link's path shows nothing suspicious, so it can only be recognised by the identity of
    // the file itself.
    QFile::link(inst + QStringLiteral("/Datas"), inst + QStringLiteral("/DBOut/linked"));
    ::link(QFile::encodeName(shared).constData(), QFile::encodeName(inst + QStringLiteral("/DBOut/second.mdb")).constData());
    db::setReservedFolders({inst + QStringLiteral("/Datas/"), inst + QStringLiteral("/System/")});
    // Refusal is expected for files that do not exist yet, for other letter case, for the folder
    // itself and for a path that climbs out with two dots. The last case guards the other side: an
    // ordinary target next to the links must pass.
    const struct {
        const char* target;
        bool refused;
    } cases[] = {
        {"/Datas/HVShared.mdb", true},     {"/System/HVSystem.mdb", true},   {"/Datas/other.mdb", true},
        {"/datas/HVSHARED.MDB", true},     {"/DBOut/linked/HVShared.mdb", true}, {"/DBOut/second.mdb", true},
        {"/Datas", true},                  {"/DBOut/../System/x.mdb", true}, {"/DBOut/out.mdb", false},
    };
    for (const auto& k : cases) {
        const QString target = inst + QString::fromLatin1(k.target);
        if (k.refused)
            EXPECT_THROW(db::checkTarget(target), db::RefusedTarget) << k.target;
        else
            EXPECT_NO_THROW(db::checkTarget(target)) << k.target;
    }
    // checkTarget alone is not enough; the backup itself has to refuse, and do so before it
    // touches the file the link leads to.
    const QByteArray before = readAll(shared);
    EXPECT_THROW(db::backupDatabase(shared, inst + QStringLiteral("/DBOut/linked/HVShared.mdb")), db::RefusedTarget);
    EXPECT_EQ(readAll(shared), before);
    // The list holds for the whole process, so it is emptied for the tests that follow.
    db::setReservedFolders({});
}

namespace {

// Every file below `dir`, as paths relative to it.
QStringList filesBelow(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and the lists are compared as a whole.
    out.sort();
    return out;
}

// SIGKILL cannot be caught and also ends a stopped process. Waiting for the child means that its
// locks and open files are gone when this returns.
void killChild(pid_t child)
{
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace

TEST(Files, AKilledBackupLeavesNothingBesideItsTargetAndItsCopyGoesAtTheNextStart)
{
    SchoolDb s;
    QTemporaryDir root, backups;
    db::setTempRoot(root.path());
    s.conn->close();
    for (bool keepExisting : {false, true}) {
        SCOPED_TRACE(keepExisting);
        const QString target = backups.filePath(QStringLiteral("b.mdb"));
        // Two pipes fix the order: the child opens its connection and reports on ready, the parent
        // then takes the lock and answers on go, and only after that does the child start its
        // backup.
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The program's open school database; another copy then takes the file while the
            // backup copies it, so the backup is killed in the middle.
            db::Connection c(s.file);
            c.open();
            char x = 0;
            if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &x, 1) != 1)
                ::_exit(1);
            try {
                db::backupDatabase(c, target, !keepExisting);
            } catch (...) {
            }
            ::_exit(0);
        }
        char x = 0;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        sqlite3* holder = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(s.file).constData(), &holder), SQLITE_OK);
        // The exclusive lock keeps the child's backup from reading on, so it hangs in the middle
        // until it is killed.
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        QElapsedTimer t;
        t.start();
        // Waits for the copy to show up in either place, wherever the backup makes it, for five
        // seconds at most. The expectations after the kill decide which place was right.
        while (filesBelow(root.path()).filter(QStringLiteral("/bak-")).isEmpty() && filesBelow(backups.path()).isEmpty()
               && t.elapsed() < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        killChild(child);
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        // The parent holds all four ends and each round opens new ones.
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            ::close(fd);
        EXPECT_EQ(filesBelow(backups.path()), QStringList());
        EXPECT_EQ(filesBelow(root.path()).filter(QStringLiteral("/bak-")).size(), 1); // made where it is private
        // The child is dead, so its copy counts as left over and has to go, while the target
        // folder was never touched.
        db::removeStaleTempFolders(); // as the next start does
        EXPECT_EQ(filesBelow(root.path()).filter(QStringLiteral("/bak-")), QStringList());
    }
    // Unhindered, the backup arrives whole, private to its owner.
    const QString target = backups.filePath(QStringLiteral("b.mdb"));
    db::backupDatabase(s.file, target);
    EXPECT_EQ(students(target), 4);
    EXPECT_EQ(filesBelow(backups.path()), QStringList{"b.mdb"});
    // With false as the last argument an existing target is an error, and the backup already there
    // keeps its four students.
    EXPECT_THROW(db::backupDatabase(s.file, target, false), db::Error);
    EXPECT_EQ(students(target), 4);
    db::setTempRoot(QString());
}

TEST(Files, StaleFilesOfOursBesideTargetsGoAndThoseInTheMakingStay)
{
    QTemporaryDir root, target;
    // The private folder on another file system where there is one, so the install copies through
    // a part file.
    struct Root {
        QString dir;
        // Runs on every way out, a failed ASSERT included, so neither the changed root nor the
        // folder in shared memory outlasts the test.
        ~Root()
        {
            db::setTempRoot(QString());
            if (!dir.isEmpty())
                QDir(dir).removeRecursively();
        }
    } shm;
    if (::access("/dev/shm", W_OK) == 0)
        shm.dir = QStringLiteral("/dev/shm/hvtest-") + QString::number(::getpid());
    db::setTempRoot(shm.dir.isEmpty() ? root.path() : shm.dir);
    struct stat a {}, b {};
    ::stat(QFile::encodeName(QFileInfo(db::privateTempFolder()).absolutePath()).constData(), &a);
    ::stat(QFile::encodeName(target.path()).constData(), &b);
    // Compared by device number, because a different path does not prove a different file system.
    // Where both are on one, the part-file half of the test is skipped.
    const bool otherFs = a.st_dev != b.st_dev;
    // Left by killed runs of older versions, and a file of the user's that only looks alike.
    auto make = [&](const QString& name, const QByteArray& bytes) {
        // The file closes when the lambda returns, so nothing holds these leftovers and they count
        // as abandoned.
        QFile f(target.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    make(QStringLiteral("~hvbak-AbC123"), "SQLite format 3");
    make(QStringLiteral(".~t.mdb-XyZ789.part"), "SQLite format 3");
    make(QStringLiteral("hvbak-notours.mdb"), "user's");
    // A link that leads nowhere, under a name that matches the pattern; it has to stay, as the
    // last expectation shows.
    QFile::link(QStringLiteral("/nonexistent"), target.filePath(QStringLiteral("~hvbak-link")));

    if (otherFs) {
        // A transfer killed while its copy crosses file systems: the part file is locked meanwhile,
        // and the next start removes it through its program's private folder.
        const QString big = db::privateTempFolder() + QStringLiteral("/big");
        {
            QFile f(big);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 64 << 20 is 67108864 bytes, enough for the copy to take a while and be caught
            // halfway.
            ASSERT_TRUE(f.resize(64 << 20));
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                db::installFile(big, target.filePath(QStringLiteral("out.mdb")));
            } catch (...) {
            }
            ::_exit(0);
        }
        QElapsedTimer t;
        t.start();
        auto parts = [&] { return QDir(target.path()).entryList({QStringLiteral(".~out.mdb-*.part")}, QDir::Files | QDir::Hidden); };
        // Yields instead of sleeping, since the part file exists only while the copy runs and a
        // sleep could miss it.
        while (parts().isEmpty() && t.elapsed() < 10000)
            std::this_thread::yield();
        ::kill(child, SIGSTOP); // caught in the middle of its copy
        // One part file, neither finished nor gone, confirms that the stop came during the copy.
        ASSERT_EQ(parts().size(), 1);
        // A stopped process keeps its locks, so the cleaner can tell this part file from the
        // unlocked leftovers, which go in the same call.
        db::removeStaleFiles(target.path()); // another copy's cleaner leaves it in the making
        EXPECT_EQ(parts().size(), 1);
        EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("~hvbak-AbC123"))));
        killChild(child);
        // The kill releases the lock but removes no file; that is left to the clean-up on the next
        // line.
        EXPECT_EQ(parts().size(), 1);
        db::removeStaleTempFolders(); // as the next start does
        EXPECT_EQ(parts().size(), 0);
    } else {
        db::removeStaleFiles(target.path());
    }
    // The user's file lacks the leading tilde and the other entry is only a link, so both outlive
    // the cleaning on either branch.
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"hvbak-notours.mdb", "~hvbak-link"}));
}
