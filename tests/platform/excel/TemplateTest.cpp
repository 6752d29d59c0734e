// Templates made by another writer (libxlsxwriter, as a spreadsheet program would make them):
// opened, filled, tiled and saved, they keep what we did not touch.
#include "ExcelTestUtil.h"

#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace excel;
using namespace exceltest;

namespace {

// A card template: a merged, bordered title over a block of 5 rows (A..D) with its own row heights,
// a text-formatted cell, a picture, print settings and a defined name.
QString makeTemplate(const QString& path, const QString& logo)
{
    // libxlsxwriter keeps the whole workbook in memory until it is closed, and its rows and
    // columns count from 0. The tests count from 1, so (2, 1) here is B3, read back as value(3,
    // 2).
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "卡片");
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_border(title, LXW_BORDER_THIN);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_bg_color(title, 0xDDEEFF);
    lxw_format* boxed = workbook_add_format(wb);
    format_set_border(boxed, LXW_BORDER_MEDIUM);
    // Gives B3 a format that shows: the stored 85.5 must read as the text "85.50".
    format_set_num_format(boxed, "0.00");
    worksheet_merge_range(ws, 0, 0, 0, 3, "学籍卡片", title);
    worksheet_write_string(ws, 1, 0, "姓名", boxed);
    // A blank cell is stored for its format alone. B2 therefore exists with a border and "0.00"
    // before a test fills it, which lets the test see whether writing a value keeps the style.
    worksheet_write_blank(ws, 1, 1, boxed);
    worksheet_write_string(ws, 2, 0, "成绩", nullptr);
    worksheet_write_number(ws, 2, 1, 85.5, boxed);
    // Covers C4:D5, the second of the template's two merges. Tests that count merges rely on
    // exactly these two.
    worksheet_merge_range(ws, 3, 2, 4, 3, "", boxed);
    worksheet_set_row(ws, 0, 30, nullptr);
    worksheet_set_row(ws, 3, 24.75, nullptr);
    // 12 characters of 7 pixels plus 5 pixels of padding make 89 px, or 66.75 pt. The picture test
    // computes its offsets from this width.
    worksheet_set_column(ws, 0, 0, 12, nullptr);
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    // The print area A1:D5 is stored as the defined name _xlnm.Print_Area, which refers to the
    // sheet by name. Renaming the sheet must therefore update it as well as "Total".
    worksheet_print_area(ws, 0, 0, 4, 3);
    // With an empty path the template gets no picture, which suits tests that only look at cells.
    if (!logo.isEmpty())
        worksheet_insert_image(ws, 1, 3, logo.toUtf8().constData());
    workbook_define_name(wb, "Total", "=卡片!$B$3");
    workbook_add_worksheet(wb, "说明");
    // The file is written here and the workbook with its formats is freed, so this call has to
    // come last and the pointers above are dead after it.
    workbook_close(wb);
    return path;
}

QString writePng(const QString& path, int w, int h)
{
    // A new QImage has undefined pixels, so it is filled before it is saved.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(20, 120, 40));
    img.save(path, "PNG");
    return path;
}

} // namespace

TEST(ExcelTemplate, UnchangedPartsSurviveOpenModifySaveByteForByte)
{
    QTemporaryDir dir;
    // The inner call is an argument, so the logo is on disk before makeTemplate starts and
    // libxlsxwriter can read it.
    const QString src = makeTemplate(dir.filePath("t.xlsx"), writePng(dir.filePath("logo.png"), 16, 16));
    const Package before = Package::read(src, "t");
    auto wb = Workbook::open(src);
    Worksheet* s = wb->activeSheet();
    ASSERT_EQ(s->name(), QStringLiteral("卡片"));
    EXPECT_EQ(s->value(1, 1), QStringLiteral("学籍卡片"));
    EXPECT_EQ(s->value(3, 2), QVariant(85.5));
    EXPECT_EQ(s->text(3, 2), "85.50");
    EXPECT_EQ(s->numberFormat(3, 2), "0.00");
    EXPECT_DOUBLE_EQ(s->rowHeight(1), 30);
    EXPECT_DOUBLE_EQ(s->columnWidth(1), 12);
    // B2 was blank and this name is not in the template's string table, so the write has to change
    // both the sheet and the table.
    s->setValue(2, 2, QStringLiteral("张三")); // an existing shared string table grows
    const QString out = wb->saveAs(dir.filePath("filled.xlsx"));

    const Package after = Package::read(out, "filled");
    // The sheet, the string table (and content types) change; everything else is as it was.
    const QStringList changed = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"};
    // Walks the parts of the source package, so a part lost on saving fails by name, and one that
    // differs without being on the list fails on its bytes.
    for (const QString& name : before.names()) {
        ASSERT_TRUE(after.has(name)) << name.toStdString();
        if (!changed.contains(name)) {
            EXPECT_EQ(after.part(name), before.part(name)) << name.toStdString();
        }
    }
    auto back = Workbook::open(out);
    Worksheet* r = back->sheet(1);
    EXPECT_EQ(r->value(2, 2), QStringLiteral("张三"));
    EXPECT_EQ(r->value(2, 1), QStringLiteral("姓名"));
    EXPECT_EQ(r->mergedCells().size(), 2);
    // Row 4 here is row index 3 in makeTemplate, the one set to 24.75 pt.
    EXPECT_DOUBLE_EQ(r->rowHeight(4), 24.75);
    EXPECT_EQ(r->numberFormat(2, 2), "0.00"); // the written cell kept its style
    // The drawing relationship and the page setup of the sheet were kept in the rewritten sheet.
    const QByteArray sheet = after.part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<drawing r:id="));
    EXPECT_TRUE(sheet.contains("orientation=\"landscape\""));
}

TEST(ExcelTemplate, RenamingASheetCarriesItsDefinedNames)
{
    QTemporaryDir dir;
    auto wb = Workbook::open(makeTemplate(dir.filePath("t.xlsx"), QString()));
    // The new name contains a space, so a reference to it needs single quotes that the old name
    // did not.
    wb->sheet(1)->setName(QStringLiteral("一班 卡片"));
    // Neither defined name refers to the second sheet, so this rename must leave both of them
    // pointing at the first.
    wb->sheet(2)->setName(QStringLiteral("卡片2"));
    const QString out = wb->saveAs(dir.filePath("renamed.xlsx"));
    pugi::xml_document doc;
    ASSERT_TRUE(parse(doc, partOf(out, "xl/workbook.xml")));
    QStringList names;
    // pugixml does not resolve namespaces, so the query matches on the local name and works
    // whatever prefix the writer used.
    for (auto n : doc.select_nodes("//*[local-name()='definedName']"))
        names << QString::fromUtf8(n.node().attribute("name").value()) + '=' + QString::fromUtf8(n.node().text().get());
    // Sorting makes the comparison independent of the order in the file. "T" comes before "_" in
    // code order, so Total is first.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Total='一班 卡片'!$B$3"), QStringLiteral("_xlnm.Print_Area='一班 卡片'!$A$1:$D$5")}));
    auto back = Workbook::open(out);
    EXPECT_EQ(back->sheet(1)->name(), QStringLiteral("一班 卡片"));
    // Looking a sheet up by its new name and by its number must give the same object, not two
    // views of it.
    EXPECT_EQ(back->sheet(QStringLiteral("卡片2")), back->sheet(2));
}

TEST(ExcelTemplate, TiledCopyCarriesValuesStylesMergesAndRowHeights)
{
    QTemporaryDir dir;
    auto wb = Workbook::open(makeTemplate(dir.filePath("t.xlsx"), QString()));
    Worksheet* s = wb->activeSheet();
    // Replaces the number format over the first 256 columns, B3's "0.00" included. Borders and
    // fills must stay, which the style checks at the end confirm.
    s->range("A:IV").setNumberFormat("@");
    s->setValue(2, 2, QStringLiteral("块1"));
    const int B = 5, n = 4;
    // The source A1:D5 has 5 rows and the target A6:D20 has 15, so the block is laid down three
    // times. With the source that makes four blocks.
    s->range(QStringLiteral("A1:D%1").arg(B)).copy(s->range(QStringLiteral("A%1:D%2").arg(B + 1).arg(n * B)));
    // The copies all carry the first block's text in B2, so rows 7, 12 and 17 get their own. Block
    // 0 was filled before the copy and is skipped.
    for (int k = 1; k < n; ++k)
        s->setValue(k * B + 2, 2, QStringLiteral("块%1").arg(k + 1));
    const QString out = wb->saveAs(dir.filePath("cards.xlsx"));

    auto back = Workbook::open(out);
    Worksheet* r = back->sheet(1);
    QList<CellRange> merges = r->mergedCells();
    // The order of the merges is not taken for granted. Within a block they start at rows S + 1
    // and S + 4, so after sorting by first row block k owns entries 2k and 2k + 1; for k = 3 these
    // start at rows 16 and 19.
    std::sort(merges.begin(), merges.end(), [](auto& a, auto& b) { return a.firstRow < b.firstRow; });
    ASSERT_EQ(merges.size(), 2 * n);
    for (int k = 0; k < n; ++k) {
        const int S = k * B;
        SCOPED_TRACE(k);
        EXPECT_EQ(merges[2 * k], (CellRange{S + 1, 1, S + 1, 4}));
        EXPECT_EQ(merges[2 * k + 1], (CellRange{S + 4, 3, S + 5, 4}));
        EXPECT_EQ(r->value(S + 1, 1), QStringLiteral("学籍卡片"));
        EXPECT_EQ(r->value(S + 3, 2), QVariant(85.5));
        EXPECT_EQ(r->value(S + 2, 2), QStringLiteral("块%1").arg(k + 1));
        EXPECT_DOUBLE_EQ(r->rowHeight(S + 1), 30);
        EXPECT_DOUBLE_EQ(r->rowHeight(S + 4), 24.75);
        // Row 2 has no height of its own in the template, so its copies are compared with whatever
        // height it reports.
        EXPECT_DOUBLE_EQ(r->rowHeight(S + 2), r->rowHeight(2));
        EXPECT_EQ(r->numberFormat(S + 3, 2), "@"); // formats travel with the cells
    }
    // Borders and fills: every block's cells carry the style records of the first block.
    pugi::xml_document sheet;
    ASSERT_TRUE(parse(sheet, partOf(out, "xl/worksheets/sheet1.xml")));
    // Gives the style index of a cell, or -1 when the cell is absent or has no style attribute.
    // pugixml passes null nodes through, so a miss needs no check of its own.
    auto styleOf = [&](const char* ref) {
        return sheet.select_node((std::string("//*[local-name()='c'][@r='") + ref + "']").c_str()).node().attribute("s").as_int(-1);
    };
    // The first three pairs lie 15 rows apart and compare block one with block four; C4 and C9
    // compare it with block two. D5 is a covered corner of a merge, so it matters for its border
    // alone.
    const std::pair<const char*, const char*> sameStyle[] = {{"A1", "A16"}, {"B2", "B17"}, {"D5", "D20"}, {"C4", "C9"}};
    for (const auto& [first, later] : sameStyle) {
        // Without this check two missing cells would both give -1 and pass as equal.
        EXPECT_NE(styleOf(first), -1) << first;
        EXPECT_EQ(styleOf(first), styleOf(later)) << later;
    }
    pugi::xml_document styles;
    ASSERT_TRUE(parse(styles, partOf(out, "xl/styles.xml")));
    // A cell's style attribute is a zero-based index into the children of cellXfs, so their
    // document order matters.
    auto xfs = styles.select_nodes("//*[local-name()='cellXfs']/*");
    const int titleXf = styleOf("A16");
    ASSERT_LT(titleXf, int(xfs.size()));
    // Index 0 is the default record, so a non-zero index shows that the title kept its own border
    // and fill after its number format was replaced and it was copied.
    EXPECT_NE(xfs[size_t(titleXf)].node().attribute("borderId").as_int(), 0);
    EXPECT_NE(xfs[size_t(titleXf)].node().attribute("fillId").as_int(), 0);
}

TEST(ExcelTemplate, CopyOfAnUnevenDestinationPlacesOneBlock)
{
    auto wb = Workbook::create();
    Worksheet* s = wb->sheet(1);
    s->setValue(1, 1, 1);
    s->setValue(2, 2, 2);
    // B2 is covered by this merge but must keep its 2, since the copy is later expected to bring
    // that value to B9.
    s->range("A1:B2").merge();
    // A9 gets a value and A8:C9 a merge so that the target is occupied and the copy has something
    // to clear.
    s->setValue(9, 1, QStringLiteral("old"));
    s->range("A8:C9").merge();
    s->range("A1:B2").copy(s->range("A8:C10")); // 3x3 is no multiple of 2x2: one copy at A8
    EXPECT_EQ(s->value(8, 1), QVariant(1.0));
    EXPECT_EQ(s->value(9, 2), QVariant(2.0));
    // A9 corresponds to A2, which is empty, so "old" has to go.
    EXPECT_FALSE(s->value(9, 1).isValid());      // the target area is replaced, blanks included
    EXPECT_EQ(s->mergedCells().size(), 2);       // the old merge over the target is gone
    EXPECT_TRUE(s->mergedCells().contains(CellRange{8, 1, 9, 2}));
    // The copy would start in the last row and its second row would be 1048577, past the end of
    // the sheet. That is an error and not a cut copy.
    EXPECT_THROW(s->range("A1:B2").copy(s->range("A1048576:B1048576")), Error);
}

TEST(ExcelPictures, InsertedPicturesAreAnchoredToTheCellsUnderThem)
{
    QTemporaryDir dir;
    // A template that already has a drawing (its logo): new pictures join that drawing.
    const QString src = makeTemplate(dir.filePath("t.xlsx"), writePng(dir.filePath("logo.png"), 16, 16));
    auto wb = Workbook::open(src);
    Worksheet* s = wb->activeSheet();
    QImage jpeg(90, 120, QImage::Format_RGB32);
    jpeg.fill(Qt::blue);
    // The file name says nothing about the format, so "jpeg" can only be found from the content.
    const QString photo = dir.filePath("0012.spt");
    ASSERT_TRUE(jpeg.save(photo, "JPEG"));
    QImage bmp(30, 40, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    const QString bmpFile = dir.filePath("0013.spt");
    ASSERT_TRUE(bmp.save(bmpFile, "BMP"));

    Picture& p1 = s->insertPicture(photo);
    EXPECT_DOUBLE_EQ(p1.width, 67.5);  // 90 px
    EXPECT_DOUBLE_EQ(p1.height, 90);
    EXPECT_EQ(p1.extension, "jpeg");
    // Column A is 12 characters (89 px = 66.75 pt), row 1 is 30 pt.
    p1.left = s->cellLeft(2) + 1;
    // Cell B2 starts at 66.75 pt and 30 pt, so the picture's corner lies at 67.75 pt and 31 pt.
    p1.top = s->cellTop(2) + 1;
    p1.width = 40;
    p1.height = 50;
    Picture& p2 = s->insertPicture(bmpFile);
    // A BMP is taken in as PNG, so the extension describes the stored bytes and not the source
    // file.
    EXPECT_EQ(p2.extension, "png");
    p2.left = 0;
    p2.top = 0;
    // Each refused picture must throw and leave nothing behind; the count of 2 below covers all
    // three.
    EXPECT_THROW(s->insertPicture(dir.filePath("missing.spt")), Error);
    EXPECT_THROW(s->insertPictureData("not an image", "0014.spt"), Error);
    EXPECT_THROW(s->insertPictureData(fileBytes(photo).left(400), "0015.spt"), Error); // a cut JPEG
    EXPECT_EQ(s->insertedPictures().size(), 2);
    const QString out = wb->saveAs(dir.filePath("photos.xlsx"));

    pugi::xml_document drawing;
    ASSERT_TRUE(parse(drawing, partOf(out, "xl/drawings/drawing1.xml")));
    // Either kind of anchor is accepted, since the logo's was written by another library. The logo
    // comes first in document order and the new pictures follow as they were inserted.
    auto anchors = drawing.select_nodes("/*/*[local-name()='twoCellAnchor' or local-name()='oneCellAnchor']");
    ASSERT_EQ(anchors.size(), 3u); // the logo and the two photos
    // Reads a number from a direct child element. A missing element gives -1, so it cannot pass
    // for column or row 0.
    auto num = [](pugi::xml_node n, const char* path) {
        return n.select_node((std::string("*[local-name()='") + path + "']").c_str()).node().text().as_llong(-1);
    };
    pugi::xml_node a1 = anchors[1].node();
    pugi::xml_node from = a1.select_node("*[local-name()='from']").node();
    pugi::xml_node to = a1.select_node("*[local-name()='to']").node();
    EXPECT_EQ(num(from, "col"), 1);
    // Offsets are in EMU, 12700 to the point, and columns and rows in an anchor count from 0. One
    // point inside B2 is therefore column 1, row 1 and 12700 both ways.
    EXPECT_EQ(num(from, "colOff"), 12700);
    EXPECT_EQ(num(from, "row"), 1);
    EXPECT_EQ(num(from, "rowOff"), 12700);
    // 1 + 40 points into column B (48 pt wide): still in B, 41 pt in. Rows: 30, 15, 15, 24.75 pt;
    // the bottom edge 31 + 50 pt lies in row 4, 21 pt below its top.
    EXPECT_EQ(num(to, "col"), 1);
    EXPECT_EQ(num(to, "colOff"), 41 * 12700);
    EXPECT_EQ(num(to, "row"), 3);
    // The bottom edge is at 31 + 50 = 81 pt and rows 1 to 3 take 60 pt, which leaves 21 pt in row
    // index 3.
    EXPECT_EQ(num(to, "rowOff"), 21 * 12700);
    pugi::xml_node a2 = anchors[2].node();
    EXPECT_EQ(num(a2.select_node("*[local-name()='from']").node(), "col"), 0);
    EXPECT_EQ(num(a2.select_node("*[local-name()='from']").node(), "row"), 0);

    const Package pkg = Package::read(out, "photos");
    int media = 0;
    for (const QString& n : pkg.names())
        media += n.startsWith("xl/media/");
    EXPECT_EQ(media, 3);
    // The template's only image was a PNG, so the type for the JPEG has to be added on saving.
    EXPECT_TRUE(pkg.part("[Content_Types].xml").contains("Extension=\"jpeg\""));
    // Each new picture points at its own image through the drawing's relationships.
    const QByteArray rels = pkg.part("xl/drawings/_rels/drawing1.xml.rels");
    EXPECT_EQ(rels.count("relationships/image"), 3);
}

TEST(ExcelPictures, ANewSheetGetsItsOwnDrawing)
{
    QTemporaryDir dir;
    auto wb = Workbook::create(2);
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    for (int i = 0; i < 3; ++i) {
        Picture& p = wb->sheet(2)->insertPicture(img);
        p.left = 100 * i;
        p.top = 20;
    }
    const QString out = wb->saveAs(dir.filePath("p.xlsx"));
    const Package pkg = Package::read(out, "p");
    // Parts are numbered by drawing and not by sheet: the first drawing belongs to sheet 2, and
    // sheet 1 stays without one.
    EXPECT_TRUE(pkg.part("xl/worksheets/sheet2.xml").contains("<drawing r:id=\"rId1\"/>"));
    EXPECT_FALSE(pkg.part("xl/worksheets/sheet1.xml").contains("<drawing"));
    EXPECT_EQ(pkg.part("xl/drawings/drawing1.xml").count("<xdr:pic>"), 3);
    // Saving again adds nothing twice.
    auto again = Workbook::open(out);
    // Changes the sheet that owns the drawing before saving over the same file. Pictures read from
    // the file must not be written as new ones again.
    again->sheet(2)->setValue(1, 1, 1);
    again->save();
    EXPECT_EQ(partOf(out, "xl/drawings/drawing1.xml").count("<xdr:pic>"), 3);
}

// Page breaks added to a template's sheet are written where the schema puts them, beside the
// template's print settings, and read back.
TEST(ExcelTemplate, RowBreaksAreWrittenInPlaceAndReadBack)
{
    QTemporaryDir dir;
    const QString path = makeTemplate(dir.filePath("t.xlsx"), {});
    {
        auto wb = Workbook::open(path);
        Worksheet* s = wb->sheet(1);
        EXPECT_TRUE(s->rowBreaks().isEmpty());
        // The breaks are added out of order and one of them twice, while the list read back is
        // sorted and has each once.
        s->addRowBreak(11);
        s->addRowBreak(6);
        s->addRowBreak(11); // once
        // The number names the first row of the new page, and no page can end before row 1.
        EXPECT_THROW(s->addRowBreak(1), Error);
        wb->save();
    }
    auto wb = Workbook::open(path);
    EXPECT_EQ(wb->sheet(1)->rowBreaks(), (QList<int>{6, 11}));
    const QString xml = QString::fromUtf8(Package::read(path, path).part(QStringLiteral("xl/worksheets/sheet1.xml")));
    // A break's id is the last row before it, so rows 6 and 11 are stored as 5 and 10. 16383 is
    // the last column counted from 0.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"5\" max=\"16383\" man=\"1\"/><brk id=\"10\" max=\"16383\" man=\"1\"/></rowBreaks>")))
        << xml.toStdString();
    // The schema fixes the order of a worksheet's children, so the breaks must follow the page
    // setup and cannot simply go anywhere in the sheet.
    EXPECT_LT(xml.indexOf(QStringLiteral("<pageSetup")), xml.indexOf(QStringLiteral("<rowBreaks")));
}
