/*
 * Writes Paradox tables in memory and checks that the reader returns their rows in logical order
 * or refuses the file. The px helpers encode single values, students() joins them into records,
 * and Px::bytes() wraps the records in a header and linked blocks. Blocks are stored in reverse of
 * their reading order, so a reader that ignored the links would mix up the rows. Most refusal
 * cases start from one good file and change or cut bytes at offsets that follow from this layout.
 */
#include "platform/legacy/Readers.h"
#include "platform/text/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace legacy;

namespace {

void le(QByteArray& b, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Overwrites bytes in place, while le appends, so the header must already be long enough.
void putLe(QByteArray& b, int at, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Paradox numbers: big-endian, sign bit flipped; a negative double has all bits inverted.
QByteArray pxInt(qint64 v, int n)
{
    // With the sign bit flipped, the bytes sort in number order. -3 in 2 bytes is FFFD and becomes
    // 7F FD; 0 becomes 80 00, which keeps a stored zero apart from the all-zero bytes of an empty
    // field.
    quint64 u = quint64(v) ^ (quint64(1) << (8 * n - 1));
    QByteArray b;
    for (int i = n - 1; i >= 0; --i)
        b.append(char((u >> (8 * i)) & 0xFF));
    return b;
}
QByteArray pxDouble(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    // 1.0 starts with 3FF0 and becomes BFF0; -1.5 starts with BFF8 and becomes 4007. Inverting
    // every bit makes larger negative amounts sort lower.
    bits = (bits & (quint64(1) << 63)) ? ~bits : bits ^ (quint64(1) << 63);
    QByteArray b;
    for (int i = 7; i >= 0; --i)
        b.append(char((bits >> (8 * i)) & 0xFF));
    return b;
}
// 1721425 is the Julian day before 1 January of year 1, so that day gets number 1.
QByteArray pxDate(QDate d) { return pxInt(d.toJulianDay() - 1721425, 4); }
QByteArray pxTimestamp(QDateTime t)
{
    return pxDouble(double(t.date().toJulianDay() - 1721425) * 86400000.0 + t.time().msecsSinceStartOfDay());
}

struct PxField {
    uchar type;
    int size;
    QByteArray name;
};

// A minimal Paradox writer: 1 KB blocks written in the order given by `blockOrder`, so the reader
// must follow the block links rather than the file order.
struct Px {
    uchar version = 12; // 7.x; 4 writes a 3.5 file without the data header
    int codePage = 936;
    QList<PxField> fields;
    QList<QByteArray> rows; // whole records
    int perBlock = 4;
    quint32 encryption = 0;

    int recordSize() const
    {
        int n = 0;
        for (const auto& f : fields)
            n += f.size;
        return n;
    }

    QByteArray bytes() const
    {
        const bool dataHeader = version >= 5;
        // The field entries follow the header directly, so they start at 0x78 or 0x58 depending on
        // the version.
        QByteArray h(dataHeader ? 0x78 : 0x58, '\0');
        // Rounds up: 11 rows at 4 to a block need 3 blocks, and no rows need none.
        const int blocks = int((rows.size() + perBlock - 1) / perBlock);
        putLe(h, 0x00, quint64(recordSize()), 2);
        h[0x04] = 2; // a table without primary index
        h[0x05] = 1; // 1 KB blocks
        putLe(h, 0x06, quint64(rows.size()), 4);
        putLe(h, 0x0A, quint64(blocks), 2);
        putLe(h, 0x0C, quint64(blocks), 2);
        // Blocks are stored last first: block 1 holds the last rows.
        putLe(h, 0x0E, quint64(blocks ? blocks : 0), 2);
        putLe(h, 0x10, 1, 2);
        putLe(h, 0x21, quint64(fields.size()), 2);
        // The newer layout has a fixed marker here and keeps the encryption value at 0x5C. The
        // older one keeps the value here and has no code page field.
        putLe(h, 0x25, dataHeader ? 0xFF00FF00u : encryption, 4);
        h[0x39] = char(version);
        if (dataHeader) {
            putLe(h, 0x5C, encryption, 4);
            putLe(h, 0x6A, quint64(codePage), 2);
        }
        for (const auto& f : fields)
            h.append(char(f.type)).append(char(f.size));
        h.append(QByteArray(4 + 4 * fields.size(), '\0'));
        h.append(QByteArray("table").leftJustified(version >= 12 ? 261 : 79, '\0'));
        for (const auto& f : fields)
            h.append(f.name).append('\0');
        const int headerSize = 2048;
        putLe(h, 0x02, headerSize, 2);
        // Blocks start at this fixed offset, so block b lies at 2048 + (b - 1) * 1024. The header
        // must not grow past it, as leftJustified does not cut.
        h = h.leftJustified(headerSize, '\0');
        QByteArray data;
        for (int b = 1; b <= blocks; ++b) {
            // block b holds chunk (blocks - b): the chain runs blocks, blocks-1, ..., 1
            const int chunk = blocks - b;
            const int first = chunk * perBlock;
            const int count = int(std::min<qsizetype>(perBlock, rows.size() - first));
            QByteArray block;
            // The next block, then the previous one, with 0 at either end of the chain. With 11
            // rows, block 3 holds rows 0 to 3, block 2 rows 4 to 7 and block 1 rows 8 to 10.
            le(block, quint64(b > 1 ? b - 1 : 0), 2);
            le(block, quint64(b < blocks ? b + 1 : 0), 2);
            // The offset of the last record from the first, not a count: 4 records of 66 bytes
            // give 198, and 198 / 66 + 1 is 4 again.
            le(block, quint64((count - 1) * recordSize()), 2);
            for (int r = first; r < first + count; ++r)
                block.append(rows[r]);
            data.append(block.leftJustified(1024, '\0'));
        }
        return h + data;
    }
};

QByteArray alpha(const QString& s, int size) { return text::toGbk(s).leftJustified(size, '\0', true); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

Px students(uchar version)
{
    Px t;
    t.version = version;
    t.fields = {{0x01, 12, text::toGbk(QStringLiteral("姓名"))},
                {0x02, 4, "BornDate"},
                {0x03, 2, "Age"},
                {0x04, 4, "Score"},
                {0x05, 8, "Fee"},
                {0x06, 8, "Height"},
                {0x09, 1, "Member"},
                {0x0C, 11, "Note"},
                {0x16, 4, "ID"},
                {0x15, 8, "Stamp"},
                {0x14, 4, "Time"}};
    for (int i = 0; i < 10; ++i) {
        // The values must follow the field order and sizes exactly, 66 bytes in all. A Boolean is
        // 0x80 or 0x81, so false differs from empty; the last value is milliseconds since
        // midnight.
        QByteArray r = alpha(QStringLiteral("学生%1").arg(i), 12) + pxDate(QDate(1990, 1, 1).addDays(i)) +
                       pxInt(-i, 2) + pxInt(100000 * i - 5, 4) + pxDouble(12.5 * i) + pxDouble(-1.5 - i) +
                       QByteArray(1, char(0x80 | (i & 1))) + QByteArray("abcdefghijk", 11) + pxInt(i + 1, 4) +
                       pxTimestamp(QDateTime(QDate(2005, 9, 1), QTime(8, i, 30))) + pxInt(3600000 + i, 4);
        t.rows.append(r);
    }
    t.rows.append(QByteArray(t.recordSize(), '\0')); // every field empty
    return t;
}

} // namespace

TEST(Paradox, ReadsEveryFieldTypeAcrossLinkedBlocks)
{
    QTemporaryDir dir;
    // Version 4 brings the older header without a code page, and the Chinese names must still be
    // read as GBK.
    for (uchar version : {uchar(12), uchar(4)}) {
        SCOPED_TRACE(int(version));
        const Px t = students(version);
        writeFile(dir.filePath("Stud.DB"), t.bytes());
        auto table = makeTable(Kind::Paradox);
        table->open(dir.filePath("Stud.DB"));
        EXPECT_EQ(table->tableName(), QStringLiteral("Stud"));
        EXPECT_EQ(table->fieldNames(), (QStringList{QStringLiteral("姓名"), "BornDate", "Age", "Score", "Fee", "Height",
                                                    "Member", "Note", "ID", "Stamp", "Time"}));
        QList<FieldType> types;
        for (const Field& f : table->fields())
            types << f.type;
        EXPECT_EQ(types, (QList<FieldType>{FieldType::String, FieldType::Date, FieldType::Integer, FieldType::Integer,
                                           FieldType::Currency, FieldType::Float, FieldType::Boolean, FieldType::Memo,
                                           FieldType::AutoInc, FieldType::DateTime, FieldType::Time}));
        ASSERT_EQ(table->rowCount(), 11);
        QVariantList r;
        for (int i = 0; i < 10; ++i) {
            // Row 0 has 0 in Age and Fee, which must come back as numbers and not as empty.
            ASSERT_TRUE(table->next(r));
            ASSERT_EQ(r.size(), 11);
            EXPECT_EQ(r[0], QVariant(QStringLiteral("学生%1").arg(i)));
            EXPECT_EQ(r[1], QVariant(QDate(1990, 1, 1).addDays(i)));
            EXPECT_EQ(r[2], QVariant(qlonglong(-i)));
            EXPECT_EQ(r[3], QVariant(qlonglong(100000 * i - 5)));
            EXPECT_EQ(r[4], QVariant(12.5 * i));
            EXPECT_EQ(r[5], QVariant(-1.5 - i));
            EXPECT_EQ(r[6], QVariant(bool(i & 1)));
            EXPECT_TRUE(r[7].isNull()) << "memos are not read";
            EXPECT_EQ(r[8], QVariant(qlonglong(i + 1)));
            EXPECT_EQ(r[9], QVariant(QDateTime(QDate(2005, 9, 1), QTime(8, i, 30))));
            EXPECT_EQ(r[10], QVariant(QTime(1, 0).addMSecs(i)));
        }
        ASSERT_TRUE(table->next(r));
        for (int i = 0; i < r.size(); ++i)
            EXPECT_TRUE(r[i].isNull()) << "field " << i;
        EXPECT_FALSE(table->next(r));
    }
}

TEST(Paradox, DamagedForeignOrLockedFilesAreRefused)
{
    QTemporaryDir dir;
    const Px t = students(12);
    const QByteArray ok = t.bytes();
    auto patched = [](QByteArray b, int at, QByteArray with) { return b.replace(at, with.size(), with); };
    Px locked = t;
    locked.encryption = 0x12345678;
    // The first block in the chain is block 3 (the file's last); pointing its link at itself loops.
    QByteArray loop = ok;
    putLe(loop, 2048 + 2 * 1024, 3, 2);
    QByteArray overfull = ok;
    // Claims 201 records of 66 bytes in a block of 1024.
    putLe(overfull, 2048 + 2 * 1024 + 4, 200 * quint64(t.recordSize()), 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;
    };
    // The cut at 0x90 comes just after the field entries. The cut at 2048 + 1024 + 10 keeps block
    // 1 but loses block 3, where the chain starts.
    const Case cases[] = {
        {"empty", "", "不是 Paradox"},
        {"a dBase file", QByteArray("\x03\x7d\x0c\x15", 4) + QByteArray(200, ' '), "不是 Paradox"},
        {"an index file", patched(ok, 4, "\x01"), "不是 Paradox"},
        {"password", locked.bytes(), "密码"},
        {"field sizes do not add up", patched(ok, 0, "\x05\x00"), "记录长度"},
        {"unknown field type", patched(ok, 0x78, "\x33"), "类型"},
        {"header cut off", ok.left(0x90), "文件头"},
        {"block missing", ok.left(2048 + 1024 + 10), "数据块"},
        {"block links loop", loop, "成环"},
        {"block claims too many rows", overfull, "不完整"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("bad.db"), c.bytes);
        ParadoxTable table;
        try {
            table.open(dir.filePath("bad.db"));
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("bad.db")) << e.text().toStdString();
        }
        EXPECT_FALSE(table.isOpen());
    }
}
