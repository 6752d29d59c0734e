// The compaction's wait window stays painted while the compaction waits for another copy and works.
#include "framework/backup/LCompactDB.h"
#include "platform/db/Connection.h"
#include "platform/db/Files.h"
#include "support/ScratchDb.h"

#include <QEvent>
#include <QLabel>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the paint events sent to the object it is installed on. eventFilter returns false, so the
// label still receives the event and really draws itself.
struct PaintCounter : QObject {
    std::atomic<int> paints{0};
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(CompactWait, TheWaitWindowShowsItsTextAndRepaintsWhileTheCompactionWaitsAndWorks)
{
    testsupport::ScratchDb scratch;
    const QString& file = scratch.file;
    {
        db::Connection& c = scratch.conn;
        c.execute(QStringLiteral("CREATE TABLE Bulk (ID Int, B Memo)"));
        c.beginTransaction();
        for (int i = 0; i < 20000; ++i)
            c.execute(QStringLiteral("Insert Into Bulk Values (:I, :B)"), {{"I", i}, {"B", QString(200, QLatin1Char('a' + i % 26))}});
        c.commit();
        // Deleting the even IDs leaves 10000 of the 20000 rows. The row -1 that the other thread
        // commits brings the final count to 10001.
        c.execute(QStringLiteral("Delete From Bulk Where ID % 2 = 0"));
        c.close();
    }
    // Another copy writes for a while: the compaction waits for it.
    std::atomic<bool> locked{false};
    std::thread other([&] {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &h);
        sqlite3_exec(h, "BEGIN IMMEDIATE; Insert Into Bulk Values (-1, 'x')", nullptr, nullptr, nullptr);
        locked = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    });
    // Compacting before the thread holds the write lock would leave nothing to wait for, so the
    // test spins here until the insert has been executed.
    while (!locked)
        std::this_thread::yield();
    int during = 0;
    {
        TLCompactDBF box(nullptr);
        box.showAndPaint();
        auto* text = box.findChild<QLabel*>(QStringLiteral("Label1"));
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(text->text(), QStringLiteral("为使系统达到最佳性能，Halvern正在压缩您的数据，请稍候……"));
        PaintCounter counter;
        // Installed after showAndPaint, so the first painting of the window is not counted.
        text->installEventFilter(&counter);
        QString why;
        EXPECT_TRUE(db::CompactDatabase(file, QString(), &why)) << why.toStdString();
        // Copied while the window is still up, so paints caused by closing it cannot raise the
        // number.
        during = counter.paints;
        text->removeEventFilter(&counter);
    }
    other.join();
    // The lock is held for 800 ms, which at ten paints a second gives about eight. Half of that is
    // asked for, to leave room for a slow machine.
    EXPECT_GE(during, 4); // some ten a second through a wait of most of a second
    // Without the window nothing is called back.
    EXPECT_TRUE(db::CompactDatabase(file, QString()));
    db::Connection c(file);
    c.open();
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From Bulk")).toInt(), 10001);
}
