// Cell kinds and number formats as other programs write them, read from hand-made parts.
#include "ExcelTestUtil.h"

#include "platform/excel/Styles.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/XlsText.h"
#include "platform/text/Gbk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;
using namespace exceltest;

// codeIsDate returns true when a format shows a date, a time or both, and tells which through its
// two pointers, so "h:mm:ss" gives true with only time set.
TEST(ExcelStyles, DateFormatsAreToldFromOtherNumberFormats)
{
    // A letter counts only where it is a placeholder. The d in "[Red]" and the quoted "day" are
    // not dates, but the last d of "[Red]d" is. The m is a month in "mmm-yy" and minutes in
    // "[h]:mm", which is a time without a date.
    struct Case {
        const char* code;
        bool date, time;
    } cases[] = {
        {"General", false, false},          {"0.00", false, false},
        {"#,##0.00_);[Red](#,##0.00)", false, false}, {"0.0%", false, false},
        {"@", false, false},                {"yyyy-m-d", true, false},
        {"yyyy\"年\"m\"月\"d\"日\"", true, false}, {"[$-804]yyyy/mm/dd", true, false},
        {"m/d/yy h:mm", true, true},        {"h:mm:ss", false, true},
        {"[h]:mm", false, true},            {"\"day\" 0", false, false},
        {"mmm-yy", true, false},            {"[Red]d", true, false},
    };
    for (const Case& c : cases) {
        bool time = false, date = false;
        const bool any = Styles::codeIsDate(QString::fromUtf8(c.code), &time, &date);
        EXPECT_EQ(any, c.date || c.time) << c.code;
        // The flags are compared only when the code was taken for a date or a time.
        if (any) {
            EXPECT_EQ(date, c.date) << c.code;
            EXPECT_EQ(time, c.time) << c.code;
        }
    }
}

// The parts use the x: prefix and mix cells with and without references. The same check runs on
// the hand-made file and on a saved copy, so a kind that is read well but written badly shows in
// the second run.
TEST(ExcelParts, CellKindsOfOtherWritersAreReadAndKeptThroughASave)
{
    QTemporaryDir dir;
    const QString path = Workbook::create()->saveAs(dir.filePath("base.xlsx"));
    Package p = Package::read(path, "base");
    // A cell's s attribute is an index into cellXfs, counted from 0: 1 is the built-in date 14, 2
    // and 3 are the custom codes 164 and 165, 4 is the built-in time 21, and 5 is the built-in
    // date with time 22.
    p.setPart("xl/styles.xml",
              "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
              "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00_);[Red](#,##0.00)\"/></numFmts>"
              "<fonts count=\"1\"><font><sz val=\"12\"/><name val=\"宋体\"/></font></fonts>"
              "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
              "<xf numFmtId=\"21\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>");
    // The second entry is split into two runs, and its text is both joined. The blank that starts
    // the second run must survive, and the phonetic text in rPh must not be added.
    p.setPart("xl/sharedStrings.xml",
              "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
              "<x:si><x:t>普通</x:t></x:si>"
              "<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>加粗</x:t></x:r><x:r><x:t xml:space=\"preserve\"> 与常规</x:t></x:r>"
              "<x:rPh sb=\"0\" eb=\"1\"><x:t>ピン</x:t></x:rPh></x:si></x:sst>");
    const QByteArray rels = p.part("xl/_rels/workbook.xml.rels");
    // The target starts with a slash, so it counts from the package root and not from the folder
    // of the workbook part.
    p.setPart("xl/_rels/workbook.xml.rels", QByteArray(rels).replace("</Relationships>",
              "<Relationship Id=\"rId90\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
              "Target=\"/xl/sharedStrings.xml\"/></Relationships>"));
    // Places left out follow from what came before: the cells after A1 are B1 and C1, and the row
    // without a number is row 2. Row 3 is absent altogether.
    p.setPart("xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<x:sheetFormatPr defaultRowHeight=\"14.25\"/>"
              "<x:sheetData>"
              "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
              "<x:c t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\"> 行内 </x:t></x:is></x:c></x:row>"
              "<x:row><x:c r=\"A2\" s=\"1\"><x:v>38231</x:v></x:c><x:c r=\"B2\" s=\"2\"><x:v>38231.5</x:v></x:c>"
              "<x:c r=\"C2\" s=\"3\"><x:v>-1234.5</x:v></x:c><x:c r=\"D2\" s=\"4\"><x:v>0.75</x:v></x:c>"
              "<x:c r=\"E2\" s=\"5\"><x:v>38231.25</x:v></x:c></x:row>"
              "<x:row r=\"4\" ht=\"30\" customHeight=\"1\"><x:c r=\"A4\" t=\"b\"><x:v>1</x:v></x:c>"
              "<x:c r=\"B4\" t=\"e\"><x:v>#DIV/0!</x:v></x:c><x:c r=\"C4\" t=\"str\"><x:f>A1&amp;\"!\"</x:f><x:v>普通!</x:v></x:c>"
              "<x:c r=\"D4\"><x:f>1+1</x:f><x:v>2</x:v></x:c><x:c r=\"E4\" t=\"d\"><x:v>2004-09-01T00:00:00</x:v></x:c>"
              "<x:c r=\"F4\" s=\"3\"/></x:row>"
              "</x:sheetData><x:mergeCells count=\"1\"><x:mergeCell ref=\"A6:C6\"/></x:mergeCells>"
              "<x:pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
              "</x:worksheet>");
    p.write(path, "base");

    auto check = [](Worksheet* s) {
        // Serial 38231 is 1 September 2004 and the fraction is the part of the day: .5 is 12:00,
        // .25 is 6:00, and 0.75 with a time format is 18:00. B2 keeps its time although its format
        // shows only year and month. E4 holds an ISO date but has no date style, so it is read as
        // the number 38231.
        struct Case {
            int row, column;
            QVariant want;
            const char* shown;
        } cases[] = {
            {1, 1, QStringLiteral("普通"), "普通"},
            {1, 2, QStringLiteral("加粗 与常规"), "加粗 与常规"},
            {1, 3, QStringLiteral(" 行内 "), " 行内 "},
            {2, 1, QDate(2004, 9, 1), "2004-9-1"},
            {2, 2, QDateTime(QDate(2004, 9, 1), QTime(12, 0)), "2004-9-1 12:00:00"},
            {2, 3, -1234.5, "-1234.5"},
            {2, 4, QTime(18, 0), "18:00:00"},
            {2, 5, QDateTime(QDate(2004, 9, 1), QTime(6, 0)), "2004-9-1 6:00:00"},
            {4, 1, true, "TRUE"},
            {4, 2, QStringLiteral("#DIV/0!"), "#DIV/0!"},
            {4, 3, QStringLiteral("普通!"), "普通!"},
            {4, 4, 2.0, "2"},
            {4, 5, 38231.0, "38231"},
            {4, 6, QVariant(), ""},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(s->value(c.row, c.column), c.want) << c.row << "," << c.column;
            // The shown text follows the value and not the layout of the format: C2 gives
            // "-1234.5" without the grouping and the two decimals its code asks for.
            EXPECT_EQ(s->text(c.row, c.column), QString::fromUtf8(c.shown)) << c.row << "," << c.column;
        }
        EXPECT_DOUBLE_EQ(s->rowHeight(4), 30);
        // Row 3 is not in the XML, so it has the sheet's default height.
        EXPECT_DOUBLE_EQ(s->rowHeight(3), 14.25);
        // F4 has a style but no value; its format must still be found, through index 3 to code
        // 165.
        EXPECT_EQ(s->numberFormat(4, 6), "#,##0.00_);[Red](#,##0.00)");
        // The inner parentheses keep the commas between the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(s->mergedCells(), QList<CellRange>{(CellRange{6, 1, 6, 3})});
        // 宋体 12 has 8-pixel digits: the default column is 8 * 8 + 5 rounded up to 72 px.
        EXPECT_DOUBLE_EQ(s->columnWidthPoints(1), 54);
    };
    auto wb = Workbook::open(path);
    check(wb->sheet(1));
    // The new cell puts a change on the checked sheet itself, so the second check covers a sheet
    // that was changed before it was saved.
    wb->sheet(1)->setValue(8, 1, QStringLiteral("新增"));
    const QString out = wb->saveAs(dir.filePath("out.xlsx"));
    auto back = Workbook::open(out);
    check(back->sheet(1));
    EXPECT_EQ(back->sheet(1)->value(8, 1), QStringLiteral("新增"));
    const Package saved = Package::read(out, "out");
    EXPECT_TRUE(saved.part("xl/sharedStrings.xml").contains("<x:rPr><x:b/></x:rPr>")); // rich text kept
    EXPECT_TRUE(saved.part("xl/worksheets/sheet1.xml").contains("<x:f>1+1</x:f>"));     // formulas kept
}

TEST(ExcelXls, WesternCodePageTextsAreDecodedFromGbk)
{
    // What freexl gives for a pre-97 file that declares Windows-1252 but holds GBK: each byte as a
    // Western character.
    auto asWestern = [](const QByteArray& bytes) {
        // Indexed by the byte minus 0x80, so it covers just the range 0x80 to 0x9F, where
        // Windows-1252 and Latin-1 differ.
        static const char16_t high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                          0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                          0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
        QString s;
        for (char b : bytes) {
            // char may be signed, and a negative value would fail the comparison and spoil the
            // index.
            const uchar u = uchar(b);
            // Outside the table's range the byte is its own code point: 0xD5 becomes U+00D5, while
            // 0x80 becomes high[0], U+20AC.
            s += u >= 0x80 && u < 0xA0 ? QChar(high[u - 0x80]) : QChar(u);
        }
        return s.toUtf8();
    };
    // Pure Chinese, Chinese mixed with digits, full-width brackets and plain ASCII, which is the
    // same in both encodings.
    struct Case {
        QString text;
    } cases[] = {{QStringLiteral("张三")}, {QStringLiteral("学号0012")}, {QStringLiteral("一班（二）")}, {QStringLiteral("plain")}};
    for (const Case& c : cases) {
        EXPECT_EQ(decodeXlsText(asWestern(text::toGbk(c.text)).constData(), true), c.text);
        // With the flag off, the UTF-8 text must come back without any GBK decoding.
        EXPECT_EQ(decodeXlsText(c.text.toUtf8().constData(), false), c.text);
    }
    // Real Unicode text that no byte decoding explains stays as it is.
    EXPECT_EQ(decodeXlsText("Ω≈", true), QStringLiteral("Ω≈"));
}
