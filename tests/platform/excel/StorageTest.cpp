/*
 * Checks that a save keeps what was read: shared strings hold their index and markup, and formulas
 * stay in cells that were not overwritten. The first test works on the string table alone. The
 * other two put hand-made parts into a new workbook, open and change it, save it and compare the
 * written XML.
 */
#include "ExcelTestUtil.h"

#include "platform/excel/SharedStrings.h"
#include "platform/excel/Workbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;
using namespace exceltest;

TEST(ExcelStorage, TextsAreKeptOnceAndWrittenAsTheyWere)
{
    SharedStrings t;
    // Enough texts to grow the index several times; some are added again.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(t.add(QStringLiteral("学生%1").arg(i)), i);
    for (int i = 0; i < 5000; i += 7)
        EXPECT_EQ(t.add(QStringLiteral("学生%1").arg(i)), i);
    // Adding a known text returned its old index, so the table has not grown.
    EXPECT_EQ(t.size(), 5000);
    EXPECT_EQ(t.text(4321), QStringLiteral("学生4321"));
    // An index past either end gives an empty text and no error.
    EXPECT_EQ(t.text(5000), QString());
    EXPECT_EQ(t.text(-1), QString());

    // Blanks at either end need xml:space, and the full-width and no-break spaces count as blanks;
    // one in the middle does not need it. U+0001 cannot stand in XML and is written as _x0001_,
    // while the tab stays as it is.
    struct Case {
        QString text;
        const char* xml;
    } cases[] = {
        {QStringLiteral("全角空格\u3000"), "<si><t xml:space=\"preserve\">全角空格\u3000</t></si>"},
        {QStringLiteral("\u00a0前"), "<si><t xml:space=\"preserve\">\u00a0前</t></si>"},
        {QStringLiteral("中间 空格"), "<si><t>中间 空格</t></si>"},
        {QStringLiteral("a&<>\"\x01\tb"), "<si><t>a&amp;&lt;&gt;&quot;_x0001_\tb</t></si>"},
        {QString::fromUtf8("表情\U0001F600"), "<si><t>表情\U0001F600</t></si>"},
    };
    for (const Case& c : cases) {
        SharedStrings one;
        EXPECT_EQ(one.add(c.text), 0);
        EXPECT_EQ(one.text(0), c.text);
        QByteArray xml;
        one.appendXml(xml);
        EXPECT_EQ(xml, QByteArray(c.xml)) << c.xml;
    }
}

TEST(ExcelStorage, ARepeatedReadEntryIsKeptAndTheFirstIsReused)
{
    QTemporaryDir dir;
    const QString path = Workbook::create()->saveAs(dir.filePath("dup.xlsx"));
    Package p = Package::read(path, "dup");
    // Entries 0 and 2 have the same text but different markup. Cells refer to entries by index, so
    // dropping the repeated one would shift those after it.
    p.setPart("xl/sharedStrings.xml",
              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"3\">"
              "<si><t>甲</t></si><si><t>乙</t></si><si><r><t>甲</t></r></si></sst>");
    const QByteArray rels = p.part("xl/_rels/workbook.xml.rels");
    p.setPart("xl/_rels/workbook.xml.rels", QByteArray(rels).replace("</Relationships>",
              "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
              "Target=\"sharedStrings.xml\"/></Relationships>"));
    p.write(path, "dup");

    auto wb = Workbook::open(path);
    EXPECT_EQ(wb->addShared(QStringLiteral("甲")), 0);
    // Three entries were read, so a new text gets index 3 although only two of their texts differ.
    EXPECT_EQ(wb->addShared(QStringLiteral("丙")), 3);
    EXPECT_EQ(wb->sharedText(2), QStringLiteral("甲"));
    // The text is already in the table from the call above, so the saved count is 4 and not 5.
    wb->sheet(1)->setValue(1, 1, QStringLiteral("丙"));
    wb->save();
    EXPECT_EQ(partOf(path, "xl/sharedStrings.xml"),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\"4\">"
                         "<si><t>甲</t></si><si><t>乙</t></si><si><r><t>甲</t></r></si><si><t>丙</t></si></sst>"));
}

TEST(ExcelStorage, FormulasStayWithTheirCellsWhileOthersChange)
{
    QTemporaryDir dir;
    const QString path = Workbook::create()->saveAs(dir.filePath("f.xlsx"));
    Package p = Package::read(path, "f");
    p.setPart("xl/worksheets/sheet1.xml",
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
              "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><f>A1*2</f><v>4</v></c>"
              "<c r=\"C1\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c></row></sheetData></worksheet>");
    p.write(path, "f");

    auto wb = Workbook::open(path);
    Worksheet* s = wb->sheet(1);
    // A plain value takes the place of B1's formula, while A1 and C1 must keep theirs.
    s->setValue(1, 2, 5.0);
    // The copy takes values without formulas. It runs after B1 was changed, so B3 gets 5 and not
    // the 4 read from the file.
    s->range("A1:C1").copy(s->range("A3:C3"));
    // Row 2 did not exist and comes between the two others, which must not disturb the formulas in
    // row 1.
    s->setValue(2, 1, QStringLiteral("新"));
    wb->save();
    const QByteArray xml = partOf(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><v>5</v></c>"
                             "<c r=\"C1\" t=\"str\"><f>\"x\"&amp;\"y\"</f><v>xy</v></c>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<c r=\"A3\"><v>2</v></c><c r=\"B3\"><v>5</v></c><c r=\"C3\" t=\"inlineStr\"><is><t>xy</t></is></c>"))
        << xml.constData();
}
