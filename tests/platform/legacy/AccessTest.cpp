#include "platform/legacy/Readers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace legacy;

// No tool at hand writes Access files, so only the refusals are tested here; reading rows goes
// through libmdb.
TEST(Access, ForeignAndDamagedFilesAreRefused)
{
    QTemporaryDir dir;
    QByteArray jetHead("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    const Case cases[] = {
        {"empty", "", "不是 Access"},
        {"text", "ID,Name\n1,Zhang\n", "不是 Access"},
        {"a dBase table", QByteArray("\x03\x7d\x0c\x15", 4) + QByteArray(4000, ' '), "不是 Access"},
        {"a Jet header only", jetHead, "已损坏"},
        {"a Jet header over zero pages", jetHead + QByteArray(3 * 4096, '\0'), "已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath("bad.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        auto table = makeTable(Kind::Access);
        try {
            table->open(f.fileName());
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("bad.mdb")) << e.text().toStdString();
        }
        EXPECT_FALSE(table->isOpen());
        EXPECT_TRUE(table->tableNames().isEmpty());
    }
    auto table = makeTable(Kind::Access);
    EXPECT_THROW(table->open(dir.filePath("none.mdb")), Error);
    EXPECT_THROW(table->open(dir.path()), Error);
}
