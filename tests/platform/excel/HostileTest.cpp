// Workbooks made to exhaust the reader: refused with a message naming the file, or read in pieces
// with the same values a whole read gives.
#include "ExcelTestUtil.h"

#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;
using namespace exceltest;

namespace {

const QByteArray SheetStart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<sheetFormatPr defaultRowHeight=\"13.5\"/><sheetData>";
const QByteArray SheetEnd = "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A9:B9\"/></mergeCells></worksheet>";

// A workbook whose first sheet holds `rows` as its sheetData (and `strings` as its shared strings).
QString craft(const QString& dir, const QString& name, const QByteArray& rows, const QByteArray& strings = {})
{
    const QString path = Workbook::create()->saveAs(dir + '/' + name);
    Package p = Package::read(path, name);
    p.setPart("xl/worksheets/sheet1.xml", SheetStart + rows + SheetEnd);
    if (!strings.isEmpty()) {
        p.setPart("xl/sharedStrings.xml", "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + strings + "</sst>");
        const QByteArray rels = p.part("xl/_rels/workbook.xml.rels");
        p.setPart("xl/_rels/workbook.xml.rels",
                  QByteArray(rels).replace("</Relationships>",
                                           "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                           "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"));
    }
    p.write(path, name);
    return path;
}

QString refusal(const QString& path)
{
    try {
        auto wb = Workbook::open(path);
        wb->sheet(1)->value(1, 1);
    } catch (const Error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

QByteArray repeated(const QByteArray& unit, int n)
{
    QByteArray out;
    out.reserve(unit.size() * n);
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

// Cells without references, each with a value of its own.
QByteArray numbered(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "<c><v>" + QByteArray::number(i * 7919 % 100003) + "</v></c>";
    return out;
}

} // namespace

TEST(ExcelHostile, CellsPastTheSheetsLimitsAndBombsAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray rows;
        const char* says;
    } cases[] = {
        // One row of more cells than a sheet has columns, without references: read cell by cell.
        {"wide.xlsx", "<row r=\"1\">" + numbered(40000) + "</row>", "超出了工作表的范围"},
        {"column.xlsx", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "超出了工作表的范围"},
        {"row.xlsx", "<row r=\"1048577\"><c><v>1</v></c></row>", "超出了工作表的范围"},
        {"numbered.xlsx", "<row r=\"5\">" + repeated("<c t=\"n\"><v>1</v></c>", 16384) + "<c><v>2</v></c></row>", "超出了工作表的范围"},
        // Megabytes of nothing packed into a few kilobytes.
        {"bomb.xlsx", "<row r=\"1\"><c><v>1</v></c></row>" + QByteArray(20 << 20, ' '), "不成比例"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = craft(dir.path(), QString::fromLatin1(c.name), c.rows);
        const QString why = refusal(path);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.name))) << why.toStdString();
    }
}

TEST(ExcelHostile, LongRowsAndLargeTablesReadInPiecesGiveEveryValue)
{
    QTemporaryDir dir;
    // Row 2 is some megabytes long: its cells cross the reader's pieces; around it rows of every kind.
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>表头</t></is></c></row><row r=\"2\" ht=\"30\" customHeight=\"1\">";
    for (int c = 1; c <= 16384; ++c) {
        const QByteArray ref = cellName(2, c).toLatin1();
        if (c % 3 == 0)
            rows += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><r><rPr><color rgb=\"FF0000\"/></rPr><t>第" + QByteArray::number(c)
                + "列" + QByteArray(600, 'x') + "</t></r></is></c>";
        else if (c % 3 == 1)
            rows += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(c % 50000) + "</v></c>";
        else
            rows += "<c r=\"" + ref + "\"><v>" + QByteArray::number(c) + ".5</v></c>";
    }
    rows += "</row><row r=\"3\" ht=\"20\" customHeight=\"1\"/><row r=\"4\"><c t=\"n\"><v>7</v></c><c><v>8</v></c></row>";
    // A shared-string table of some megabytes, read entry by entry.
    QByteArray strings;
    for (int i = 0; i < 50000; ++i)
        strings += "<si><t>字符串" + QByteArray::number(i) + QByteArray(60, 'y') + "</t></si>";
    const QString path = craft(dir.path(), QStringLiteral("long.xlsx"), rows, strings);
    ASSERT_GT(partOf(path, "xl/worksheets/sheet1.xml").size(), 3 << 20);
    ASSERT_GT(partOf(path, "xl/sharedStrings.xml").size(), 4 << 20);

    auto wb = Workbook::open(path);
    Worksheet* s = wb->sheet(1);
    EXPECT_EQ(s->value(1, 1), QVariant(QStringLiteral("表头")));
    for (int c : {1, 2, 3, 4000, 8191, 8192, 8193, 16383, 16384}) {
        SCOPED_TRACE(c);
        const QVariant v = s->value(2, c);
        if (c % 3 == 0)
            EXPECT_EQ(v.toString(), QStringLiteral("第%1列").arg(c) + QString(600, 'x'));
        else if (c % 3 == 1)
            EXPECT_EQ(v.toString(), QStringLiteral("字符串%1").arg(c % 50000) + QString(60, 'y'));
        else
            EXPECT_EQ(v.toDouble(), c + 0.5);
    }
    EXPECT_EQ(s->rowHeight(2), 30);
    EXPECT_EQ(s->rowHeight(3), 20);
    EXPECT_EQ(s->value(4, 1).toDouble(), 7);
    EXPECT_EQ(s->value(4, 2).toDouble(), 8);
    EXPECT_EQ(s->usedRange().lastColumn, 16384);
    EXPECT_EQ(s->mergedCells().size(), 1);
    EXPECT_EQ(wb->sharedText(49999), QStringLiteral("字符串49999") + QString(60, 'y'));
    // Saved with one change, the sheet keeps every cell; an unread sheet part is carried over as it was.
    s->setValue(4, 3, 9.0);
    const QString copy = wb->saveAs(dir.filePath(QStringLiteral("copy.xlsx")));
    auto again = Workbook::open(copy);
    EXPECT_EQ(again->sheet(1)->value(2, 16382).toDouble(), 16382.5);
    EXPECT_EQ(again->sheet(1)->value(4, 3).toDouble(), 9);
    EXPECT_EQ(again->sharedText(7), QStringLiteral("字符串7") + QString(60, 'y'));
}
