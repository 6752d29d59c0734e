/*
 * Builds small Jet 4 databases in memory, writes them to a temporary directory and checks what the
 * Access reader makes of them. Cell builders turn values into stored bytes, packRow joins the
 * cells into a record, and rowPage, tdefPage and usageMap lay out records, column definitions and
 * page bits. jetFile numbers the pages and joins them in that order, so a page's number must equal
 * its position in the file. One test reads back values, nulls, deleted rows and a chosen table;
 * the other feeds in foreign and damaged files and expects an error and a closed table.
 */
#include "platform/legacy/Readers.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

using namespace legacy;

namespace {

// --- A minimal Jet 4 writer: just the pages libmdb reads to list tables and rows ---------------
//
// Page 0 the database header, page 1 the usage maps, page 2 the MSysObjects definition, page 3
// its rows, then one definition page and at most one data page per user table.

constexpr int pageSize = 4096;

enum ColType : uchar { Bool = 0x01, Byte = 0x02, Int = 0x03, Long = 0x04, Money = 0x05, Double = 0x07,
                       DateTime = 0x08, Text = 0x0A, Ole = 0x0B, Memo = 0x0C };

struct Col {
    QString name;
    ColType type;
    bool autoInc = false;
};

bool isFixed(ColType t) { return t != Text && t != Ole && t != Memo; }
// Bool and the variable types give 0, so sizes can be added up over all columns without asking for
// their kind.
int fixedSize(ColType t)
{
    switch (t) {
    case Byte: return 1;
    case Int: return 2;
    case Long: return 4;
    case Money: case Double: case DateTime: return 8;
    default: return 0;
    }
}

void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Returns the n low bytes of v, lowest first: le(0x1234, 2) gives 34 12.
QByteArray le(quint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}
// Copies the UTF-16 units in host byte order, which matches the file's order on a little-endian
// machine.
QByteArray ucs2(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// One cell: null, or the value's bytes as stored.
using Cell = std::optional<QByteArray>;
// Needs one cell for each column, in column order. A deleted row is still written in full; only
// its slot in the page gets a flag.
struct Row {
    QList<Cell> cells;
    bool deleted = false;
};

Cell longCell(qint32 v) { return le(quint32(v), 4); }
Cell intCell(qint16 v) { return le(quint16(v), 2); }
Cell byteCell(uchar v) { return QByteArray(1, char(v)); }
Cell doubleCell(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}
// 1234500 stands for 123.45 and -5 for -0.0005.
Cell moneyCell(qint64 tenThousandths) { return le(quint64(tenThousandths), 8); }
Cell dateCell(const QDateTime& t)
{
    // Days since 30 December 1899, with the time of day as the fraction: 1 September 2005, 8:30 is
    // 38596 + 30600000 / 86400000, about 38596.354.
    const double days = double(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
    return doubleCell(days);
}
Cell textCell(const QString& s) { return ucs2(s); }
Cell memoCell(const QString& s)
{
    const QByteArray text = ucs2(s);
    // The top bit of the length says that the text follows this 12-byte head directly. An empty
    // memo is therefore 12 bytes and not null.
    return le(quint32(text.size()) | 0x80000000u, 4) + le(0, 4) + le(0, 4) + text; // stored inline
}
// True has to be a cell without bytes, not a missing cell: packRow sets the mask bit for a cell
// that exists and copies nothing, as the size is 0.
Cell boolCell(bool v) { return v ? Cell(QByteArray()) : Cell(); } // the null bit is the value

// Lays a record out as column count, fixed values, variable values, end of data, variable offsets
// from last to first, their count, and the null mask. For a Long and the text "Li", the text
// starts at 2 + 4 = 6 and ends at 10, so the tail holds 10, 6 and 1, then the mask 0x03: 17 bytes
// in all.
QByteArray packRow(const QList<Col>& cols, const Row& row)
{
    QByteArray r = le(quint64(cols.size()), 2);
    int fixedTotal = 0;
    for (const Col& c : cols)
        fixedTotal += fixedSize(c.type);
    QByteArray fixed(fixedTotal, '\0');
    int off = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const int n = fixedSize(cols[i].type);
        // The cell must be exactly n bytes long, or replace would resize the block and shift the
        // columns behind it. A null column keeps its zero bytes.
        if (n && row.cells[i])
            fixed.replace(off, n, *row.cells[i]);
        off += n;
    }
    r.append(fixed);
    QList<int> varOffsets;
    bool anyVar = false;
    for (int i = 0; i < cols.size(); ++i)
        if (!isFixed(cols[i].type)) {
            anyVar = true;
            // Offsets count from the record's start. A null value still takes a slot, with no
            // bytes behind it; the mask tells it from an empty value.
            varOffsets.append(int(r.size()));
            if (row.cells[i])
                r.append(*row.cells[i]);
        }
    if (anyVar) {
        r.append(le(quint64(r.size()), 2)); // end of data
        for (int i = int(varOffsets.size()) - 1; i >= 0; --i)
            r.append(le(quint64(varOffsets[i]), 2));
        r.append(le(quint64(varOffsets.size()), 2));
    }
    QByteArray mask((cols.size() + 7) / 8, '\0');
    for (int i = 0; i < cols.size(); ++i)
        if (row.cells[i])
            mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
    return r + mask;
}

// A page of rows, the first row at the page's end.
QByteArray rowPage(uchar type, quint32 owner, const QList<QByteArray>& rows, const QList<bool>& deleted = {})
{
    QByteArray p(pageSize, '\0');
    p[0] = char(type);
    p[1] = 1;
    put32(p, 4, owner);
    put16(p, 0x0C, quint32(rows.size()));
    int end = pageSize;
    for (int i = 0; i < rows.size(); ++i) {
        end -= int(rows[i].size());
        p.replace(end, rows[i].size(), rows[i]);
        // Offsets never exceed 4096, which leaves bit 0x4000 free to mark a deleted row. Two rows
        // of 17 bytes start at 4079 and 4062. Rows and slots must fit in the one page together.
        put16(p, 0x0E + 2 * i, quint32(end) | (i < deleted.size() && deleted[i] ? 0x4000u : 0u));
    }
    put16(p, 2, quint32(end - (0x0E + 2 * rows.size())));
    return p;
}

// Writes the counts and map references, a 25-byte entry for each column, then all the names with
// their lengths in bytes. Fixed offsets and variable numbers must advance here just as packRow
// places the values, or columns would be read from the wrong bytes.
QByteArray tdefPage(const QList<Col>& cols, quint32 rows, quint32 usageRow, quint32 freeRow, bool system)
{
    QByteArray p(pageSize, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    put32(p, 0x10, rows);
    p[0x28] = char(system ? 0x53 : 0x4E);
    int vars = 0;
    for (const Col& c : cols)
        vars += isFixed(c.type) ? 0 : 1;
    put16(p, 0x29, quint32(cols.size()));
    put16(p, 0x2B, quint32(vars));
    put16(p, 0x2D, quint32(cols.size()));
    // The upper three bytes hold the map's page, the lowest its row. All maps lie on page 1, so
    // row numbers must stay below 256.
    put32(p, 0x37, (1u << 8) | usageRow);
    put32(p, 0x3B, (1u << 8) | freeRow);
    int at = 0x3F, fixedOff = 0, varNum = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const Col& c = cols[i];
        QByteArray e(25, '\0');
        e[0] = char(c.type);
        put16(e, 5, quint32(i));
        put16(e, 7, isFixed(c.type) ? 0 : quint32(varNum));
        put16(e, 9, quint32(i));
        e[15] = char((isFixed(c.type) ? 0x01 : 0x00) | (c.autoInc ? 0x04 : 0x00));
        // Counted from the first fixed byte, not from the record's start: a Long, a DateTime and a
        // Double lie at 0, 4 and 12.
        put16(e, 21, isFixed(c.type) ? quint32(fixedOff) : 0);
        put16(e, 23, quint32(c.type == Text ? 100 : fixedSize(c.type)));
        p.replace(at, 25, e);
        at += 25;
        fixedOff += fixedSize(c.type);
        varNum += isFixed(c.type) ? 0 : 1;
    }
    for (const Col& c : cols) {
        const QByteArray n = le(quint64(c.name.size() * 2), 2) + ucs2(c.name);
        p.replace(at, n.size(), n);
        at += int(n.size());
    }
    put32(p, 0x08, quint32(at));
    return p;
}

// The usage map of one page (or of none): map type 0, start page 0, one bit per page.
QByteArray usageMap(int page)
{
    // Seven bytes: the type, four for the start page and two of bits, so pages up to 15 can be
    // marked. Page 6 sets bit 0x40 of byte 5; page 0 stands for no page and sets nothing.
    QByteArray m = QByteArray(1, '\0') + le(0, 4) + QByteArray(2, '\0');
    if (page > 0)
        m[5 + page / 8] = char(1 << (page % 8));
    return m;
}

struct UserTable {
    QString name;
    QList<Col> cols;
    QList<Row> rows;
};

void rc4Keystream(QByteArray& out, int n)
{
    const uchar key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    uchar s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int k = 0, i = 0, j = 0; k < n; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out.append(char(s[(s[i] + s[j]) & 0xFF]));
    }
}

// `brokenMaps` leaves the user tables' usage maps empty, which libmdb does not survive.
QByteArray jetFile(const QList<UserTable>& tables, bool brokenMaps = false)
{
    QByteArray header(pageSize, '\0');
    header.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    header[0x14] = 1; // Jet 4
    // The header's next 128 bytes are RC4-masked; a masked run of zeros reads back as "no key".
    QByteArray mask;
    // XOR with zero changes nothing, so the keystream itself is the masked block, from 0x18 to
    // 0x97.
    rc4Keystream(mask, 128);
    header.replace(0x18, 128, mask);

    const QList<Col> sysCols = {{"Id", Long}, {"Type", Int}, {"Flags", Long}, {"Name", Text}, {"LvProp", Ole}};
    QList<QByteArray> catalog;
    auto catalogRow = [&](quint32 page, const QString& name, quint32 flags) {
        Row r{{longCell(qint32(page)), intCell(1), longCell(qint32(flags)), textCell(name), Cell()}};
        catalog.append(packRow(sysCols, r));
    };
    catalogRow(2, "MSysObjects", 0x80000002u);
    // Rows 0 and 1 serve the catalog, whose data is page 3. Each user table then adds a pair, so
    // its first map row is the list's size at that moment.
    QList<QByteArray> maps = {usageMap(3), usageMap(0)};
    QList<QByteArray> pages;
    int page = 4;
    for (const UserTable& t : tables) {
        // Numbers are handed out in the order in which the pages are appended. With a filled table
        // and then an empty one, the definitions get 4 and 6 and the data page 5; the empty table
        // has no data page.
        const int tdef = page++;
        const int data = t.rows.isEmpty() ? 0 : page++;
        catalogRow(quint32(tdef), t.name, 0);
        const quint32 usage = quint32(maps.size());
        maps << (brokenMaps ? QByteArray() : usageMap(data)) << usageMap(0);
        // The count includes deleted rows, so a reader that relied on it would report 4 rows for
        // the first test's table instead of 3.
        pages << tdefPage(t.cols, quint32(t.rows.size()), usage, usage + 1, false);
        if (data) {
            QList<QByteArray> rows;
            QList<bool> deleted;
            for (const Row& r : t.rows) {
                rows << packRow(t.cols, r);
                deleted << r.deleted;
            }
            pages << rowPage(0x01, quint32(tdef), rows, deleted);
        }
    }
    return header + rowPage(0x01, 0, maps) + tdefPage(sysCols, quint32(catalog.size()), 0, 1, true) +
           rowPage(0x01, 2, catalog) + pages.join();
}

// The file is closed when f goes out of scope, so the caller can open the returned path at once.
// ASSERT would not compile here, as it needs a void function.
QString writeTemp(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return f.fileName();
}

} // namespace

TEST(Access, ListsUserTablesAndReadsRowsAsValues)
{
    QTemporaryDir dir;
    UserTable students{QStringLiteral("学生"),
                       {{"ID", Long, true}, {QStringLiteral("姓名"), Text}, {"Born", DateTime}, {"Score", Double},
                        {"Fee", Money}, {"Member", Bool}, {"Note", Memo}, {"Small", Int}, {"Tiny", Byte}, {"Photo", Ole}},
                       {}};
    // Ordinary values, a deleted row, a row of nulls and a row of edge values. A Byte of 200 would
    // come back as -56 if read as signed.
    students.rows = {
        {{longCell(1), textCell(QStringLiteral("张三")), dateCell(QDateTime(QDate(1990, 3, 4), QTime(0, 0))),
          doubleCell(92.5), moneyCell(1234500), boolCell(true), memoCell(QStringLiteral("班长，三好学生")), intCell(-3),
          byteCell(200), Cell()}},
        {{longCell(2), textCell("gone"), Cell(), Cell(), Cell(), boolCell(false), Cell(), Cell(), Cell(), Cell()}, true},
        {{longCell(3), Cell(), Cell(), Cell(), Cell(), boolCell(false), Cell(), Cell(), Cell(), Cell()}},
        {{longCell(4), textCell("Li"), dateCell(QDateTime(QDate(2005, 9, 1), QTime(8, 30))), doubleCell(-0.25),
          moneyCell(-5), boolCell(true), memoCell(""), intCell(32767), byteCell(0), Cell()}},
    };
    UserTable classes{QStringLiteral("班级"), {{"ClassID", Long}, {"ClassName", Text}}, {}};
    const QString path = writeTemp(dir, "src.mdb", jetFile({students, classes}));

    auto table = makeTable(Kind::Access);
    table->open(path);
    EXPECT_EQ(table->tableNames(), (QStringList{QStringLiteral("学生"), QStringLiteral("班级")}))
        << "system tables are left out";
    EXPECT_EQ(table->tableName(), QStringLiteral("学生")) << "the first user table opens by default";
    EXPECT_EQ(table->fieldNames(), (QStringList{"ID", QStringLiteral("姓名"), "Born", "Score", "Fee", "Member", "Note",
                                                "Small", "Tiny", "Photo"}));
    QList<FieldType> types;
    for (const Field& f : table->fields())
        types << f.type;
    EXPECT_EQ(types, (QList<FieldType>{FieldType::AutoInc, FieldType::String, FieldType::DateTime, FieldType::Float,
                                       FieldType::Currency, FieldType::Boolean, FieldType::Memo, FieldType::Integer,
                                       FieldType::Integer, FieldType::Blob}));
    ASSERT_EQ(table->rowCount(), 3) << "the deleted row is left out";
    const auto& rows = table->rows();
    EXPECT_EQ(rows[0][0], QVariant(qlonglong(1)));
    EXPECT_EQ(rows[0][1], QVariant(QStringLiteral("张三")));
    EXPECT_EQ(rows[0][2], QVariant(QDateTime(QDate(1990, 3, 4), QTime(0, 0))));
    EXPECT_EQ(rows[0][3], QVariant(92.5));
    EXPECT_EQ(rows[0][4], QVariant(123.45));
    EXPECT_EQ(rows[0][5], QVariant(true));
    EXPECT_EQ(rows[0][6], QVariant(QStringLiteral("班长，三好学生")));
    EXPECT_EQ(rows[0][7], QVariant(qlonglong(-3)));
    EXPECT_EQ(rows[0][8], QVariant(qlonglong(200)));
    EXPECT_TRUE(rows[0][9].isNull());
    EXPECT_EQ(rows[1][0], QVariant(qlonglong(3)));
    // Field 0 is set, and field 5 is left out because a Bool has no null: its clear mask bit reads
    // as false.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9})
        EXPECT_TRUE(rows[1][i].isNull()) << "field " << i;
    EXPECT_EQ(rows[1][5], QVariant(false));
    EXPECT_EQ(rows[2][2], QVariant(QDateTime(QDate(2005, 9, 1), QTime(8, 30))));
    EXPECT_EQ(rows[2][3], QVariant(-0.25));
    EXPECT_EQ(rows[2][4], QVariant(-0.0005));
    EXPECT_EQ(rows[2][7], QVariant(qlonglong(32767)));

    table->open(path, QStringLiteral("班级"));
    EXPECT_EQ(table->fieldNames(), (QStringList{"ClassID", "ClassName"}));
    EXPECT_EQ(table->rowCount(), 0);
    try {
        table->open(path, "Nothing");
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("没有表“Nothing”"))) << e.text().toStdString();
    }
    // A failed open must not leave the table opened before it in place.
    EXPECT_FALSE(table->isOpen());

    // A database of system tables only has nothing to import.
    const QString empty = writeTemp(dir, "empty.mdb", jetFile({}));
    try {
        table->open(empty);
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("没有用户表"))) << e.text().toStdString();
    }
}

// Files without the Jet signature must be called foreign; those that have it and fail later must
// be called damaged. Both messages must name the file.
TEST(Access, ForeignAndDamagedFilesAreRefused)
{
    QTemporaryDir dir;
    // The size is given because the data begins with a zero byte and would otherwise be taken as
    // empty.
    QByteArray jetHead("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    QByteArray good = jetFile({{"T", {{"A", Long}}, {Row{{longCell(1)}}}}});
    QByteArray noCatalog = good;
    noCatalog[2 * pageSize] = 0x01; // the MSysObjects page is no table definition
    QByteArray unknownVersion = good;
    unknownVersion[0x14] = 0x33;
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
        {"no table catalog", noCatalog, "已损坏"},
        {"unknown version", unknownVersion, "已损坏"},
        {"a table without usage map", jetFile({{"T", {{"A", Long}}, {Row{{longCell(1)}}}}}, true), "已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTemp(dir, "bad.mdb", c.bytes);
        auto table = makeTable(Kind::Access);
        try {
            table->open(path);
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
