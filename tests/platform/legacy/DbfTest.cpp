/*
 * Writes dBase and FoxPro tables byte by byte, with their memo files, and checks what the reader
 * returns for them. A Dbf value describes fields, rows and memos; bytes() turns it into the table
 * file and fpt() into the memo file, and a test stores both under one base name so that the reader
 * can pair them. Row values are raw field bytes, built with i32, f64 and fptRef for binary types.
 * Further tests cover code pages, dBase III memos, refused files, the reader factory and table
 * names taken from paths.
 */
#include "platform/legacy/Readers.h"
#include "platform/text/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace legacy;

namespace {

// Table files store numbers low byte first and FoxPro memo files high byte first, hence the pair
// le and be. Both append the n low bytes of v.
void le(QByteArray& b, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void be(QByteArray& b, quint64 v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A failed ASSERT leaves only this helper, not the test that called it. WriteOnly truncates, so a
// name can be written again.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A minimal dBase/FoxPro writer: fields as (name, type, length, decimals, flags), rows as the raw
// field bytes, a memo file in FoxPro's block format when memos are given.
struct DbfField {
    QByteArray name;
    char type;
    int length;
    int decimals = 0;
    int flags = 0;
};

struct Dbf {
    // 0x30 puts 263 more bytes behind the field list; the other versions written here go straight
    // on to the records.
    uchar version = 0x30;
    uchar codePage = 0x7A;
    QList<DbfField> fields;
    QList<QList<QByteArray>> rows; // each value padded by the writer
    QList<bool> deleted;
    QList<QByteArray> fptMemos;    // block n + 1 holds memo n (FoxPro, block size 64)

    QByteArray bytes() const
    {
        // Starts at 1 for the deletion mark in front of each record; the field offsets below start
        // at 1 for the same reason.
        int recLen = 1;
        for (const auto& f : fields)
            recLen += f.length;
        const int headerLen = 32 + 32 * int(fields.size()) + 1 + (version == 0x30 ? 263 : 0);
        QByteArray b;
        b.append(char(version)).append(char(125)).append(char(12)).append(char(21));
        le(b, quint64(rows.size()), 4);
        le(b, quint64(headerLen), 2);
        le(b, quint64(recLen), 2);
        b.append(QByteArray(17, '\0'));
        b.append(char(codePage)).append(QByteArray(2, '\0'));
        int offset = 1;
        for (const auto& f : fields) {
            // An entry is 32 bytes: 11 of name, cut if longer, then type, offset, length,
            // decimals, flags and 13 zeros.
            QByteArray d = f.name.leftJustified(11, '\0', true);
            d.append(f.type);
            le(d, quint64(offset), 4);
            d.append(char(f.length)).append(char(f.decimals)).append(char(f.flags));
            d.append(QByteArray(13, '\0'));
            b.append(d);
            offset += f.length;
        }
        b.append('\r');
        if (version == 0x30)
            b.append(QByteArray(263, '\0'));
        for (int r = 0; r < rows.size(); ++r) {
            b.append(r < deleted.size() && deleted[r] ? '*' : ' ');
            for (int i = 0; i < fields.size(); ++i) {
                QByteArray v = rows[r][i];
                // Values kept as text are padded with blanks, binary ones with zeros. A memo
                // column 10 wide holds its block number as text, one 4 wide holds it as a binary
                // integer.
                const char pad = (fields[i].type == 'C' || fields[i].type == 'N' || fields[i].type == 'F' ||
                                  fields[i].type == 'D' || fields[i].type == 'L' ||
                                  (fields[i].type == 'M' && fields[i].length == 10))
                                     ? ' '
                                     : '\0';
                // Numbers align right, so "15" in a field of 4 becomes two blanks and 15. Both
                // calls cut a value that is too long, which keeps every record at recLen bytes.
                b.append(fields[i].type == 'N' || fields[i].type == 'F' || (fields[i].type == 'M' && fields[i].length == 10)
                             ? v.rightJustified(fields[i].length, pad, true)
                             : v.leftJustified(fields[i].length, pad, true));
            }
        }
        b.append('\x1A');
        return b;
    }

    // The head fills 512 bytes, or 8 blocks of 64, so memo n starts at block 8 + n. That holds
    // while each text has at most 56 bytes and so fits one block with its 8-byte head.
    QByteArray fpt() const
    {
        QByteArray b;
        be(b, quint64(fptMemos.size() + 8), 4);
        be(b, 0, 2);
        be(b, 64, 2);
        b.append(QByteArray(512 - 8, '\0'));
        for (const QByteArray& m : fptMemos) {
            QByteArray block;
            be(block, 1, 4);
            be(block, quint64(m.size()), 4);
            block.append(m);
            b.append(block.leftJustified(((block.size() + 63) / 64) * 64, '\0'));
        }
        return b;
    }
};

QByteArray i32(qint32 v)
{
    QByteArray b;
    le(b, quint32(v), 4);
    return b;
}
QByteArray f64(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}
QByteArray fptRef(quint32 block) { return i32(qint32(block)); }

} // namespace

TEST(Dbf, VisualFoxProTableWithEveryFieldType)
{
    QTemporaryDir dir;
    Dbf t;
    t.fields = {{"XM", 'C', 10},    {"NL", 'N', 4},  {"CJ", 'N', 7, 2},   {"ZF", 'F', 8, 1},
                {"CSRQ", 'D', 8},   {"TY", 'L', 1},  {"JL", 'M', 4},      {"BH", 'I', 4},
                {"SG", 'B', 8},     {"XF", 'Y', 8},  {"DJSJ", 'T', 8}};
    t.fptMemos = {text::toGbk(QStringLiteral("三好学生，班长")), "second memo"};
    // The memo of row 0 starts right after the 512-byte header: block 8 of 64 bytes.
    const qint64 day = QDate(2005, 9, 1).toJulianDay();
    // The day number and the milliseconds since midnight, 4 bytes each: 8:30 is 30600000.
    QByteArray dateTime = i32(qint32(day)) + i32((8 * 3600 + 30 * 60) * 1000);
    QByteArray money;
    le(money, quint64(qint64(1234567)), 8); // 123.4567
    // Ordinary values, a deleted row, a blank row and a row of edge cases: an overflowed number,
    // an exponent, an impossible date and the largest 32-bit integer.
    t.rows = {
        {text::toGbk(QStringLiteral("张三")), "15", "92.50", "-3.5", "19900102", "T", fptRef(8), i32(-7), f64(1.75),
         money, dateTime},
        {"deleted", "1", "1", "1", "20000101", "F", fptRef(0), i32(1), f64(0), QByteArray(8, '\0'), QByteArray(8, '\0')},
        {"", "", "", "", "        ", "?", fptRef(0), i32(0), f64(0), QByteArray(8, '\0'), QByteArray(8, '\0')},
        {"Li Si", "****", "0.00", "1e3", "20240230", "n", fptRef(9), i32(2147483647), f64(-0.5),
         QByteArray(8, '\0'), QByteArray(8, '\0')},
    };
    t.deleted = {false, true, false, false};
    writeFile(dir.filePath("xs.dbf"), t.bytes());
    writeFile(dir.filePath("xs.fpt"), t.fpt());

    auto table = makeTable(Kind::FoxPro);
    table->open(dir.filePath("xs.dbf"));
    EXPECT_EQ(table->tableNames(), QStringList{"xs"});
    EXPECT_EQ(table->fieldNames(), (QStringList{"XM", "NL", "CJ", "ZF", "CSRQ", "TY", "JL", "BH", "SG", "XF", "DJSJ"}));
    QList<FieldType> types;
    for (const Field& f : table->fields())
        types << f.type;
    EXPECT_EQ(types, (QList<FieldType>{FieldType::String, FieldType::Integer, FieldType::Float, FieldType::Float,
                                       FieldType::Date, FieldType::Boolean, FieldType::Memo, FieldType::Integer,
                                       FieldType::Float, FieldType::Currency, FieldType::DateTime}));
    ASSERT_EQ(table->rowCount(), 3) << "the deleted row is left out";

    QVariantList r;
    ASSERT_TRUE(table->next(r));
    EXPECT_EQ(r[0], QVariant(QStringLiteral("张三")));
    EXPECT_EQ(r[1], QVariant(qlonglong(15)));
    EXPECT_EQ(r[2], QVariant(92.5));
    EXPECT_EQ(r[3], QVariant(-3.5));
    EXPECT_EQ(r[4], QVariant(QDate(1990, 1, 2)));
    EXPECT_EQ(r[5], QVariant(true));
    EXPECT_EQ(r[6], QVariant(QStringLiteral("三好学生，班长")));
    EXPECT_EQ(r[7], QVariant(qlonglong(-7)));
    EXPECT_EQ(r[8], QVariant(1.75));
    EXPECT_EQ(r[9], QVariant(123.4567));
    EXPECT_EQ(r[10], QVariant(QDateTime(QDate(2005, 9, 1), QTime(8, 30))));

    ASSERT_TRUE(table->next(r)) << "blank values are empty";
    // Fields 7 to 9 are left out: their zero bytes are the number 0 and cannot be told from a
    // blank. In a date with time, zeros do mean empty.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 10})
        EXPECT_TRUE(r[i].isNull()) << "field " << i;

    ASSERT_TRUE(table->next(r));
    EXPECT_EQ(r[0], QVariant(QStringLiteral("Li Si")));
    EXPECT_TRUE(r[1].isNull()) << "an overflowed number";
    EXPECT_EQ(r[2], QVariant(0.0));
    EXPECT_EQ(r[3], QVariant(1000.0));
    EXPECT_TRUE(r[4].isNull()) << "30 February";
    EXPECT_EQ(r[5], QVariant(false));
    EXPECT_EQ(r[6], QVariant(QStringLiteral("second memo")));
    EXPECT_EQ(r[7], QVariant(qlonglong(2147483647)));
    EXPECT_FALSE(table->next(r));
    // Having read past the end must not keep rewind from starting over at the first row.
    table->rewind();
    ASSERT_TRUE(table->next(r));
    EXPECT_EQ(r[0], QVariant(QStringLiteral("张三")));

    // Without its memo file the table still reads; the memos are empty.
    QFile::remove(dir.filePath("xs.fpt"));
    table->open(dir.filePath("xs.dbf"));
    ASSERT_TRUE(table->next(r));
    EXPECT_TRUE(r[6].isNull());
}

// The same bytes go into the name and the memo, so each case shows that the code page mark governs
// both.
TEST(Dbf, DBaseMemoAndCodePages)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        uchar codePage;
        QByteArray stored;
        QString want;
    };
    const Case cases[] = {
        {"GBK by its mark", 0x7A, text::toGbk(QStringLiteral("李四")), QStringLiteral("李四")},
        {"no mark is GBK", 0x00, text::toGbk(QStringLiteral("王五")), QStringLiteral("王五")},
        {"DOS USA mark is GBK", 0x01, text::toGbk(QStringLiteral("赵六")), QStringLiteral("赵六")},
        {"Windows ANSI", 0x03, "Caf\xe9", QStringLiteral("Café")},
        {"Big5", 0x78, "\xa4\xa4\xa4\xe5", QStringLiteral("中文")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dbf t;
        t.version = 0x83; // dBase III with memo
        t.codePage = c.codePage;
        t.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 10}};
        t.rows = {{c.stored, "1"}, {"x", ""}};
        writeFile(dir.filePath("old.dbf"), t.bytes());
        // dBase III memo: 512-byte blocks, text ended by 0x1A; the file's name in capitals.
        QByteArray dbt(512, '\0');
        // The reference "1" in the first row is block 1, at byte 512, right behind the head block.
        // The blank reference in the second row means no memo.
        dbt.append(c.stored + "\x1A\x1A");
        // The reader has to find this file although its name differs from the table's in case,
        // even where file names are case-sensitive.
        writeFile(dir.filePath("OLD.DBT"), dbt);
        DbfTable table;
        table.open(dir.filePath("old.dbf"));
        ASSERT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.rows()[0][0], QVariant(c.want));
        EXPECT_EQ(table.rows()[0][1], QVariant(c.want));
        EXPECT_TRUE(table.rows()[1][1].isNull());
    }
}

// The expected text differs with the kind of damage, so a file refused for another reason than the
// one under test fails the case.
TEST(Dbf, DamagedOrForeignFilesAreRefused)
{
    QTemporaryDir dir;
    Dbf good;
    good.fields = {{"XM", 'C', 10}, {"JL", 'M', 4}};
    good.rows = {{"a", fptRef(8)}, {"b", fptRef(0)}};
    const QByteArray ok = good.bytes();
    // Both fields take 32 bytes in the header, which gives 360. A record is 1 + 10 + 4 = 15 bytes,
    // so a cut at headerLen + 5 falls inside the first one.
    const int headerLen = 32 + 64 + 1 + 263;
    // Overwrites bytes without moving the rest. Offset 8 is the header length, 10 the record
    // length and 32 + 11 the first field's type.
    auto patched = [](QByteArray b, int at, QByteArray with) { return b.replace(at, with.size(), with); };
    QByteArray noTerminator = ok;
    noTerminator[32 + 64] = 'X';
    struct Case {
        const char* name;
        QByteArray dbf;
        QByteArray fpt; // empty: none
        const char* says;
    };
    const Case cases[] = {
        {"empty file", "", "", "不是"},
        {"text", "name,age\nzhang,15\n", "", "不是"},
        {"records cut off", ok.left(headerLen + 5), "", "记录不完整"},
        {"header longer than the file", patched(ok, 8, "\xff\x7f"), "", "文件头不完整"},
        {"no end of the field list", noTerminator, "", "已损坏"},
        {"fields wider than a record", patched(ok, 10, "\x05\x00"), "", "记录长度"},
        {"unknown field type", patched(ok, 32 + 11, "Z"), "", "类型"},
        {"memo past the end of its file", ok, QByteArray(6, '\0') + "\x00\x40" + QByteArray(504, '\0'), "备注文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("bad.dbf"), c.dbf);
        // Otherwise a memo file from an earlier case could be paired with this table.
        QFile::remove(dir.filePath("bad.fpt"));
        if (!c.fpt.isEmpty())
            writeFile(dir.filePath("bad.fpt"), c.fpt);
        DbfTable table;
        try {
            table.open(dir.filePath("bad.dbf"));
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("bad.dbf") || e.text().contains("bad.fpt")) << e.text().toStdString();
        }
        EXPECT_FALSE(table.isOpen());
        EXPECT_EQ(table.rowCount(), 0);
    }
    // A missing file, a directory and an empty path must all end in the reader's own error type.
    for (const QString& path : {dir.filePath("none.dbf"), dir.path(), QString()}) {
        DbfTable table;
        EXPECT_THROW(table.open(path), Error);
    }
}

// Numbers 1 to 3 each select a reader, and the numbers on either side give null. A table's name is
// the file name up to its first dot, so "学生.2005.dbf" gives 学生.
TEST(LegacyTable, FactoryAndTableNames)
{
    EXPECT_NE(dynamic_cast<AccessTable*>(makeTable(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<ParadoxTable*>(makeTable(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<DbfTable*>(makeTable(3).get()), nullptr);
    EXPECT_EQ(makeTable(0), nullptr);
    EXPECT_EQ(makeTable(4), nullptr);
    EXPECT_EQ(tableNameOfFile("/data/学生.2005.dbf"), QStringLiteral("学生"));
    EXPECT_EQ(tableNameOfFile("C:/x/Stud.DB"), QStringLiteral("Stud"));
    EXPECT_EQ(tableNameOfFile("noext"), QStringLiteral("noext"));
}
