// Start-up against a school database another copy of a program is writing to.
#include "framework/startup/LDml.h"
#include "framework/startup/LStart.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Another copy's write: the file's write lock, held from a connection of its own until released.
class Writer {
public:
    explicit Writer(const QString& file)
    {
        sqlite3_open(QFile::encodeName(file).constData(), &h_);
        sqlite3_busy_timeout(h_, 5000);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The update
        // sets CodeKind to itself, so the data stays as it was. sqlite3_exec stops at the first
        // error, so SQLITE_OK means that both statements succeeded.
        locked_ = sqlite3_exec(h_, "BEGIN IMMEDIATE; Update XCodeData Set CodeKind = CodeKind Where ID = 1",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Writer() { release(); sqlite3_close(h_); }
    bool locked() const { return locked_; }
    // Clearing locked_ makes a second call do nothing, so a test may release early and the
    // destructor can still call this before closing.
    void release()
    {
        if (locked_)
            sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr);
        locked_ = false;
    }

private:
    sqlite3* h_ = nullptr;
    bool locked_ = false;
};

// Reads through a connection of its own, so it sees what has been committed to the file and not
// the pending state of another connection.
int scalar(const QString& file, const char* sql)
{
    db::Connection c(file);
    c.open();
    return c.scalar(QString::fromUtf8(sql)).toInt();
}

} // namespace

TEST(Startup, AStartWithNothingToChangeNeitherWaitsForAWriterNorFails)
{
    testsupport::Installation inst;
    testsupport::Seams seams;
    for (fw::Program p : {fw::Program::Student, fw::Program::Grade}) {
        SCOPED_TRACE(int(p));
        { // the first start brings the file up to date
            TLDmlF dml(p, inst.path());
            ASSERT_TRUE(dml.open());
        }
        // Drops what the first start may have shown, so the check below counts the second start's
        // messages alone.
        seams.prompter.clear();
        Writer other(inst.sharedDb());
        ASSERT_TRUE(other.locked());
        QElapsedTimer t;
        t.start();
        TLDmlF dml(p, inst.path());
        EXPECT_TRUE(dml.open());
        // The writer keeps its lock until the end of the loop body, so a start that needed to
        // write could not get the lock while it is being timed.
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(seams.prompter.messages().isEmpty()) << seams.prompter.last().toStdString();
    }
}

TEST(Startup, ANeededWriteWaitsWithTheSplashSayingSoAndEveryStepIsDone)
{
    testsupport::Installation inst;
    testsupport::Seams seams;
    { // an older database: a top unit not marked as a school, a run-time table missing
        db::Connection c(inst.sharedDb());
        c.open();
        c.execute(QStringLiteral("Update XClassStru Set CodeKind = 0 Where CodeLevel = 1"));
        c.execute(QStringLiteral("Drop Table If Exists XHealth"));
    }
    // Without a top unit the final count of wrongly marked units would be 0 even if the start had
    // repaired nothing.
    ASSERT_GT(scalar(inst.sharedDb(), "Select Count(*) From XClassStru Where CodeLevel = 1"), 0);
    TLStartF splash(fw::Program::Student);
    // The label counts as visible only inside a shown window, so the splash must be up before the
    // start begins to wait.
    splash.show();
    Writer other(inst.sharedDb());
    ASSERT_TRUE(other.locked());
    QStringList shown;
    QTimer look;
    int ticks = 0;
    // Nothing in the test runs an event loop, so this fires only if open() processes events while
    // it waits. With a tick each 50 ms, the lock goes at the 15th, after about 750 ms. Each
    // visible text is noted once, so the expected one-item list also rules out other texts.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* l = splash.findChild<QLabel*>(QStringLiteral("Label2")); l && l->isVisible() && !shown.contains(l->text()))
            shown << l->text();
        if (++ticks == 15) // the other copy commits after a while
            other.release();
    });
    look.start(50);
    TLDmlF dml(fw::Program::Student, inst.path());
    EXPECT_TRUE(dml.open());
    look.stop();
    EXPECT_EQ(shown, QStringList{QStringLiteral("其他用户正在修改数据库，正在等待……")});
    EXPECT_TRUE(seams.prompter.messages().isEmpty()) << seams.prompter.last().toStdString();
    dml.ADOConnShared.close();
    // Both changes made above must be repaired: each top unit is marked -1 again and XHealth
    // exists.
    EXPECT_EQ(scalar(inst.sharedDb(), "Select Count(*) From XClassStru Where CodeLevel = 1 and CodeKind <> -1"), 0);
    EXPECT_EQ(scalar(inst.sharedDb(), "Select Count(*) From sqlite_master Where name = 'XHealth'"), 1);
}
