/*
 * Checks the layout side of the report library: paper and unit arithmetic, the flow of bands onto
 * pages, aggregates, expression parsing, value formatting and the placing of elements. Apart from
 * the test on nulls, the layouts start from a GridReport, whose bands and switches are changed
 * first and which is then laid out by run() in one go or by start() page by page. Results are read
 * back from the Document, whose pages count from 1 while data rows count from 0. The table tests
 * keep input and expected result side by side and name the case when it fails.
 */
#include "Fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace report;
using reporttest::GridReport;

// The size is checked both as PageSetup computes it and as the QPageLayout built from it, so that
// the sheet the bands are laid out on and the sheet the printer is told about can't drift apart.
TEST(ReportPage, PaperSizesByIndexAndOrientation)
{
    // w and h are the expected size in millimetres after the orientation is applied: A4 in
    // landscape is 297 wide and 210 high.
    struct Case { int paper; Orientation o; double w, h; };
    const Case cases[] = {
        {0, Orientation::Portrait, 210, 297},       // "Default" is A4
        {1, Orientation::Portrait, 215.9, 279.4},   // Letter
        {5, Orientation::Portrait, 215.9, 355.6},   // Legal
        {8, Orientation::Portrait, 297, 420},       // A3
        {9, Orientation::Landscape, 297, 210},      // A4
        {11, Orientation::Portrait, 148, 210},      // A5
        {12, Orientation::Portrait, 250, 354},      // B4
        {13, Orientation::Landscape, 257, 182},     // B5
        {26, Orientation::Portrait, 863.6, 1117.6}, // ESheet
        {27, Orientation::Portrait, 250, 350},      // custom width and length
        {27, Orientation::Landscape, 350, 250},
        {99, Orientation::Portrait, 210, 297},      // out of range falls back to A4
        {-1, Orientation::Portrait, 210, 297},
    };
    for (const Case& c : cases) {
        // A fresh setup for each case. Its custom length and width are left alone, so the two
        // cases with index 27 also pin their defaults, 250 by 350, which landscape swaps.
        PageSetup p;
        p.paper = c.paper;
        p.orientation = c.o;
        const QSizeF s = p.pageSizeMm();
        EXPECT_NEAR(s.width(), c.w, 1e-9) << c.paper;
        EXPECT_NEAR(s.height(), c.h, 1e-9) << c.paper;
        // The printer's layout holds the same sheet.
        const QSizeF pl = p.pageLayout().fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(pl.width(), c.w, 0.5) << c.paper; // Qt keeps its own sizes of the standard sheets
        EXPECT_NEAR(pl.height(), c.h, 0.5) << c.paper;
    }
    // Valid indexes run from 0 to 27, with the custom sheet last.
    EXPECT_EQ(paperCount(), 28);
    EXPECT_EQ(paperName(9), QStringLiteral("A4"));
    EXPECT_EQ(paperName(16), QStringLiteral("qr10X14"));
    EXPECT_EQ(paperName(27), QStringLiteral("自定义纸张"));
    // The name of an index past the end is empty, whereas the size for such an index falls back to
    // A4.
    EXPECT_TRUE(paperName(28).isEmpty());
}

// One inch, 25.4 mm, ties the units together: 96 design pixels, 72 points, or as many device
// pixels as the printer's resolution.
TEST(ReportPage, UnitsAndPrintableWidth)
{
    EXPECT_DOUBLE_EQ(mmToPixels(25.4), 96);
    EXPECT_DOUBLE_EQ(mmToPixels(25.4, 600), 600);
    EXPECT_DOUBLE_EQ(pixelsToMm(96), 25.4);
    EXPECT_DOUBLE_EQ(mmToPoints(25.4), 72);
    EXPECT_DOUBLE_EQ(designToDevice(96, 300), 300);
    PageSetup p; // A4, 10 mm margins
    // 210 mm less a margin of 10 on either side leaves 190.
    EXPECT_NEAR(p.printableWidthPixels(), mmToPixels(190), 1e-9);
}

namespace {

// One pagination case. The switches default to true and the title to false, but the table spells
// them all out because rowsPerPage comes last in the braces.
struct Flow {
    const char* what;
    int rows;
    bool firstPageHeader = true;
    bool lastPageFooter = true;
    bool repeatColumnHeader = true;
    bool printIfEmpty = true;
    bool title = false;
    // Detail rows expected on each page in order; its size is also the expected page count. A 0 is
    // a page without rows, an empty list a report without pages.
    std::vector<int> rowsPerPage;
};

} // namespace

// The expected rows follow from the free height. 960 - 100 - 20 - 60 = 780 holds 39 rows, and the
// summary takes the room of two, so it fits under 37. Without the first header there are 880, so
// 44 rows; without a repeated column header later pages have 800, so 40; a title of 40 leaves 37.
TEST(ReportLayout, PaginatesDetailRowsWithHeaderFooterAndSummaryRules)
{
    // In the case without a last footer, 40 rows and the summary would fill 840 and just fit on
    // one page if the footer's place were given up. The expected 39 and 1 show that its 60 pixels
    // stay reserved while rows are placed.
    const Flow flows[] = {
        {"summary fits under 37 rows", 37, true, true, true, true, false, {37}},
        {"summary moves to a page of its own", 39, true, true, true, true, false, {39, 0}},
        {"rows spill onto a second page", 50, true, true, true, true, false, {39, 11}},
        {"no header on the first page leaves room for 5 more", 50, false, true, true, true, false, {44, 6}},
        {"column header not repeated", 80, true, true, false, true, false, {39, 40, 1}},
        {"title on the first page only", 50, true, true, true, true, true, {37, 13}},
        {"last page without footer", 40, true, false, true, true, false, {39, 1}},
        {"empty report prints one page", 0, true, true, true, true, false, {0}},
        {"empty report prints nothing", 0, true, true, true, false, false, {}},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.what);
        GridReport g(f.rows);
        // The switches and the title band must be set before run(), which does the whole layout.
        g.rep.setFirstPageHeader(f.firstPageHeader);
        g.rep.setLastPageFooter(f.lastPageFooter);
        g.rep.setPrintIfEmpty(f.printIfEmpty);
        g.rep.band(BandKind::ColumnHeader)->setRepeatOnEveryPage(f.repeatColumnHeader);
        if (f.title)
            g.rep.addBand(BandKind::Title)->setHeight(40);
        const auto doc = g.run();
        ASSERT_TRUE(doc->isComplete());
        // Stops the test on a mismatch, because the loop below indexes rowsPerPage by page number.
        ASSERT_EQ(doc->pageCount(), int(f.rowsPerPage.size()));
        // Runs on across the pages, so a row lost, repeated or out of order at a page break shows
        // up.
        int row = 0;
        for (int n = 1; n <= doc->pageCount(); ++n) {
            const Page& p = doc->page(n);
            const bool last = n == doc->pageCount();
            EXPECT_EQ(p.number, n);
            EXPECT_EQ(p.bandCount(BandKind::Detail), f.rowsPerPage[size_t(n - 1)]) << "page " << n;
            EXPECT_EQ(p.bandCount(BandKind::PageHeader), n > 1 || f.firstPageHeader ? 1 : 0) << "page " << n;
            EXPECT_EQ(p.bandCount(BandKind::Title), f.title && n == 1 ? 1 : 0) << "page " << n;
            // Page 1 has the column header in any case; the repeat switch decides about later
            // pages, including one that holds nothing but the summary.
            EXPECT_EQ(p.bandCount(BandKind::ColumnHeader), n == 1 || f.repeatColumnHeader ? 1 : 0) << "page " << n;
            EXPECT_EQ(p.bandCount(BandKind::Summary), last ? 1 : 0) << "page " << n;
            EXPECT_EQ(p.bandCount(BandKind::PageFooter), !last || f.lastPageFooter ? 1 : 0) << "page " << n;
            double footerTop = 960;
            // Lower edge of the last band in the flow. It starts at 0 because the sheet has no top
            // margin.
            double y = 0;
            for (const PlacedBand& b : p.bands) {
                // The footer is left out of the running edge: it is fixed to the foot of the
                // sheet, so on a short page there is a gap between it and the band before it.
                if (b.kind == BandKind::PageFooter) {
                    footerTop = b.rect.top();
                    EXPECT_DOUBLE_EQ(b.rect.bottom(), 960); // at the foot of the sheet
                    continue;
                }
                EXPECT_DOUBLE_EQ(b.rect.top(), y); // bands follow each other
                y = b.rect.bottom();
                if (b.kind == BandKind::Detail) {
                    EXPECT_EQ(b.row, row++);
                }
            }
            // The limit of 900 is checked on the last page too, even where the footer is switched
            // off.
            EXPECT_LE(y, 960 - 60 + 1e-9) << "a band reaches into the footer's place on page " << n;
            (void)footerTop;
        }
        // Every data row was printed; with no pages at all both sides are 0.
        EXPECT_EQ(row, f.rows);
    }
}

// A row of 2000 can't fit on a sheet of 960 even at the top of a fresh page. The layout has to
// place it there all the same, since moving it on to yet another page would never end.
TEST(ReportLayout, BandTallerThanThePageIsPrintedAloneNeverSplit)
{
    GridReport g(3);
    g.rep.band(BandKind::Detail)->setHeight(2000);
    const auto doc = g.run();
    // Must stop here on a mismatch, as the loop reads pages 1 to 3.
    ASSERT_EQ(doc->pageCount(), 4); // a row a page, then the summary
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(doc->page(n).bandCount(BandKind::Detail), 1);
}

// Counting pages without placing their elements finds as many as the full layout, at the edges where
// the summary or one more row no longer fits, and without rows.
TEST(ReportLayout, CountingPagesAgreesWithTheLayout)
{
    // With 38 rows the summary would need the room of row 40, so there are two pages; 77 rows
    // leave 38 for the second page and push the summary to a third in the same way. 39 and 78 fill
    // their pages exactly, 40 and 79 run one row over. printIfEmpty makes a difference at 0 rows.
    for (int rows : {0, 1, 38, 39, 40, 77, 78, 79, 200}) {
        for (bool printIfEmpty : {true, false}) {
            GridReport g(rows);
            g.rep.setPrintIfEmpty(printIfEmpty);
            const int full = g.run()->pageCount();
            auto counting = g.rep.start();
            // Set between start() and the first page laid out, so that the whole run only counts.
            counting->setCountsOnly(true);
            counting->finish();
            EXPECT_EQ(counting->pageCount(), full) << rows << ' ' << printIfEmpty;
            // Without rows and with printIfEmpty off there is no page 1 to look at.
            if (counting->pageCount() > 0) {
                // Shows that the run really skipped the elements and didn't just do the full
                // layout.
                EXPECT_TRUE(counting->page(1).elements.isEmpty());
            }
        }
    }
}

// 100 rows make pages of 39, 39 and 22 rows, the last with room for the summary.
TEST(ReportLayout, IncrementalLayoutAnnouncesEachPage)
{
    GridReport g(100);
    auto doc = g.rep.start();
    std::vector<int> announced;
    // Connected before the first page is laid out; start() alone makes none, so no announcement is
    // missed.
    QObject::connect(doc.get(), &Document::pageAvailable, [&](int n) { announced.push_back(n); });
    EXPECT_EQ(doc->pageCount(), 0);
    ASSERT_TRUE(doc->layoutNextPage());
    EXPECT_EQ(doc->page(1).bandCount(BandKind::Detail), 39);
    EXPECT_FALSE(doc->isComplete());
    // Lays out what is left, here pages 2 and 3, and announces them like the page asked for
    // singly.
    doc->finish();
    EXPECT_TRUE(doc->isComplete());
    EXPECT_EQ(announced, (std::vector<int>{1, 2, 3}));
    // False tells a caller that loops over layoutNextPage() that there is nothing more to do.
    EXPECT_FALSE(doc->layoutNextPage());
    EXPECT_EQ(doc->page(4).number, 0); // out of range: an empty page

    auto cancelled = g.rep.start();
    cancelled->layoutNextPage();
    // Cancelling stops further layout but keeps the page already made.
    cancelled->cancel();
    EXPECT_FALSE(cancelled->layoutNextPage());
    EXPECT_EQ(cancelled->pageCount(), 1);
}

// The same column is summed three ways: per page, running through the pages, and once at the end.
// Each expression keeps its own total, so resetting one leaves the others alone.
TEST(ReportLayout, TotalsAndPageNumbersLandOnTheirPages)
{
    GridReport g(50); // pages of 39 and 11 rows; Score is 1..50, Mark is Score + 0.5
    auto* footer = g.rep.band(BandKind::PageFooter);
    footer->addExpression(QStringLiteral("PAGENUMBER"))->setName(QStringLiteral("page"));
    // The data set prefix and the case of the function name make no difference: this reads the
    // same column as sum(Score) below.
    auto* pageSum = footer->addExpression(QStringLiteral("Sum(ClientDataSet1.Score)"));
    pageSum->setName(QStringLiteral("pageSum"));
    // The total is cleared once the footer has printed it, so the next page starts from 0.
    pageSum->setResetAfterPrint(true);
    auto* running = footer->addExpression(QStringLiteral("sum(Score)"));
    running->setName(QStringLiteral("running"));
    auto* summary = g.rep.band(BandKind::Summary);
    auto* total = summary->addExpression(QStringLiteral("Sum(Score)"));
    total->setName(QStringLiteral("total"));
    auto* masked = summary->addExpression(QStringLiteral("Sum(Score)"));
    masked->setName(QStringLiteral("masked"));
    masked->setMask(QStringLiteral("0.00"));
    auto* avg = summary->addExpression(QStringLiteral("Average(ClientDataset1.Mark)"));
    avg->setName(QStringLiteral("avg"));
    avg->setMask(QStringLiteral("0.00"));
    summary->addExpression(QStringLiteral("Count"))->setName(QStringLiteral("count"));
    summary->addExpression(QStringLiteral("Max(Mark)"))->setName(QStringLiteral("max"));
    summary->addExpression(QString())->setName(QStringLiteral("empty"));

    const auto doc = g.run();
    ASSERT_EQ(doc->pageCount(), 2);
    // A missing element gives a marker instead of an empty text; otherwise the check of the empty
    // expression would also pass if it had not been placed at all.
    auto text = [&](int page, const char* name) {
        const PlacedElement* e = doc->page(page).find(QString::fromLatin1(name));
        return e ? e->text : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text(1, "page"), QStringLiteral("1"));
    EXPECT_EQ(text(2, "page"), QStringLiteral("2"));
    EXPECT_EQ(text(1, "pageSum"), QStringLiteral("780"));   // 1..39
    EXPECT_EQ(text(2, "pageSum"), QStringLiteral("495"));   // 40..50, reset after page 1
    EXPECT_EQ(text(1, "running"), QStringLiteral("780"));
    // Not reset, so it carries on from page 1: 780 + 495.
    EXPECT_EQ(text(2, "running"), QStringLiteral("1275"));
    EXPECT_EQ(text(2, "total"), QStringLiteral("1275"));    // integers total unmasked as integers
    EXPECT_EQ(text(2, "masked"), QStringLiteral("1275.00"));
    EXPECT_EQ(text(2, "avg"), QStringLiteral("26.00"));     // (1275 + 25) / 50
    EXPECT_EQ(text(2, "count"), QStringLiteral("50"));
    EXPECT_EQ(text(2, "max"), QStringLiteral("50.5"));
    EXPECT_EQ(text(2, "empty"), QString());
    EXPECT_EQ(doc->page(1).find(QStringLiteral("total")), nullptr); // the summary prints once, at the end

    // Laying out again starts the totals afresh.
    EXPECT_EQ(g.run()->page(2).find(QStringLiteral("total"))->text, QStringLiteral("1275"));
}

// The null row counts neither in the sum nor in the divisor: the average is (4 + 2) / 2 = 3, where
// counting the row would give 2. Count(V) likewise counts values, not rows. A field the data
// doesn't have prints as empty text.
TEST(ReportLayout, NullsTakeNoPartInAggregates)
{
    VectorDataSource data({QStringLiteral("V")}, {{QVariant(4.0)}, {QVariant()}, {QVariant(2.0)}});
    Report rep;
    rep.setDataSource(&data);
    rep.addBand(BandKind::Detail)->setHeight(10);
    auto* s = rep.addBand(BandKind::Summary);
    s->addExpression(QStringLiteral("Average(V)"))->setName(QStringLiteral("a"));
    s->addExpression(QStringLiteral("Count(V)"))->setName(QStringLiteral("c"));
    s->addExpression(QStringLiteral("Min(Missing)"))->setName(QStringLiteral("m"));
    const auto doc = rep.prepare();
    EXPECT_EQ(doc->page(1).find(QStringLiteral("a"))->text, QStringLiteral("3"));
    EXPECT_EQ(doc->page(1).find(QStringLiteral("c"))->text, QStringLiteral("2"));
    EXPECT_EQ(doc->page(1).find(QStringLiteral("m"))->text, QString());
}

// Spaces and letter case are ignored, the data set prefix is dropped from the argument, and
// brackets after PAGENUMBER are optional. Operators, unknown functions, a missing argument to Sum
// and an unclosed bracket are refused.
TEST(ReportExpression, ReadsFunctionsFieldsAndRefusesTheRest)
{
    using F = Expression::Function;
    struct Case { const char* text; F f; const char* arg; };
    const Case cases[] = {
        {"Sum(ClientDataset1.Score)", F::Sum, "Score"},
        {" average( Mark ) ", F::Average, "Mark"},
        {"PAGENUMBER", F::PageNumber, ""},
        {"PageNumber()", F::PageNumber, ""},
        {"Count", F::Count, ""},
        {"ClientDataSet1.Name", F::Field, "Name"},
        {"", F::None, ""},
        {"Sum()", F::Invalid, ""},
        {"Sum(a+b)", F::Invalid, ""},
        {"Median(Score)", F::Invalid, ""},
        {"Sum(Score", F::Invalid, ""},
        {"Score * 2", F::Invalid, ""},
    };
    Report rep;
    Band* b = rep.addBand(BandKind::Summary);
    for (const Case& c : cases) {
        // The text is read as the expression is added: no data source is set and nothing is laid
        // out here.
        Expression* e = b->addExpression(QString::fromLatin1(c.text));
        EXPECT_EQ(e->function(), c.f) << c.text;
        EXPECT_EQ(e->argument(), QString::fromLatin1(c.arg)) << c.text;
        // Empty text is None and not Invalid, so it has no error either.
        EXPECT_EQ(e->error().isEmpty(), c.f != F::Invalid) << c.text;
    }
}

// Halves round away from zero, so 0.125 gives 0.13, and a negative value that rounds to nothing
// loses its sign. In date masks mm is the month and nn the minutes. Text that isn't a number
// passes through a number mask unchanged, and null prints as nothing. Midnight is dropped without
// a mask but printed as 00:00 when the mask asks for it.
TEST(ReportFormat, MasksForNumbersAndDates)
{
    struct Case { QVariant v; FieldType t; const char* mask; QString expected; };
    const Case cases[] = {
        {85.5, FieldType::Float, "0.00", QStringLiteral("85.50")},
        {0.125, FieldType::Bcd, "0.00", QStringLiteral("0.13")},
        {85, FieldType::Integer, "", QStringLiteral("85")},
        {85, FieldType::Integer, "0.00", QStringLiteral("85.00")},
        {0.1 + 0.2, FieldType::Unknown, "", QStringLiteral("0.3")},
        {-0.001, FieldType::Float, "0.00", QStringLiteral("0.00")},
        {1234567.891, FieldType::Float, "#,##0.00", QStringLiteral("1,234,567.89")},
        {QDate(2024, 3, 5), FieldType::Date, "", QStringLiteral("2024-3-5")},
        {QStringLiteral("2024-03-05"), FieldType::Date, "", QStringLiteral("2024-3-5")},
        {QDate(2024, 3, 5), FieldType::Unknown, "yyyy-mm-dd", QStringLiteral("2024-03-05")},
        {QDate(2024, 3, 5), FieldType::Date, "yyyy\"年\"m\"月\"", QStringLiteral("2024年3月")},
        {QDateTime(QDate(2024, 3, 5), QTime(8, 7)), FieldType::DateTime, "yyyy-mm-dd hh:nn",
         QStringLiteral("2024-03-05 08:07")},
        // a date held in a date-time column prints as the short date; a real time keeps its time
        {QDateTime(QDate(2011, 3, 15), QTime(0, 0)), FieldType::DateTime, "", QStringLiteral("2011-3-15")},
        {QStringLiteral("2011-03-15 00:00:00"), FieldType::DateTime, "", QStringLiteral("2011-3-15")},
        {QDate(2011, 3, 15), FieldType::DateTime, "", QStringLiteral("2011-3-15")},
        {QDate(2011, 3, 15), FieldType::DateTime, "yyyy-mm-dd hh:nn", QStringLiteral("2011-03-15 00:00")},
        {QDateTime(QDate(2024, 3, 5), QTime(8, 7)), FieldType::DateTime, "", QStringLiteral("2024-3-5 8:07:00")},
        {QStringLiteral("张三"), FieldType::String, "0.00", QStringLiteral("张三")},
        {QVariant(), FieldType::Float, "0.00", QString()},
        {QStringLiteral("abc"), FieldType::Float, "0.00", QStringLiteral("abc")},
    };
    // The masks are read as UTF-8 because one of them holds Chinese characters in quotes.
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.v, c.t, QString::fromUtf8(c.mask)), c.expected) << c.v.toString().toStdString();
}

// The first half checks what setters do to an element at design time, the second what the layout
// makes of it on page 1.
TEST(ReportElements, PlacementFollowsBandsSizesAndAlignment)
{
    GridReport g(2);
    Band* header = g.rep.band(BandKind::PageHeader);
    // 127 mm at 96 dpi is 480 pixels; with no side margins the band takes the whole width.
    EXPECT_DOUBLE_EQ(header->width(), 480);

    Label* left = header->addLabel(QStringLiteral("报表页眉"));
    left->setName(QStringLiteral("left"));
    left->setPosition(5, 3);
    const QSizeF size = textSize(QStringLiteral("报表页眉"), left->font());
    // Keeps the comparisons below from passing on a text size of zero.
    EXPECT_GT(size.width(), 20);
    EXPECT_DOUBLE_EQ(left->width(), size.width());
    EXPECT_DOUBLE_EQ(left->height(), size.height());

    Label* right = header->addLabel(QStringLiteral("甲"));
    right->setAlignment(Alignment::Right);
    right->setLeft(300);
    // For right alignment the right edge is the fixed one, so a longer caption has to move left()
    // back.
    const double rightEdge = right->left() + right->width();
    right->setCaption(QStringLiteral("甲乙丙"));
    EXPECT_DOUBLE_EQ(right->left() + right->width(), rightEdge); // grows to the left

    Label* centred = header->addLabel(QStringLiteral("标题"));
    centred->setName(QStringLiteral("centred"));
    centred->setAlignment(Alignment::Center);
    // Auto-sized and aligned to the band, the label keeps the width of its text and is centred at
    // 480 / 2 = 240.
    centred->setAlignToBand(true);

    Label* filled = header->addLabel(QStringLiteral("页脚"));
    filled->setName(QStringLiteral("filled"));
    // Without auto size, aligning to the band stretches the label over the full 480 and its text
    // is clipped to the box.
    filled->setAutoSize(false);
    filled->setAlignToBand(true);
    filled->setHeight(30);

    Label* empty = header->addLabel(QString());
    empty->setName(QStringLiteral("empty"));
    empty->setHeight(0); // an empty caption takes no room
    // Even setting the same font measures the label again and undoes the height of 0, which is why
    // it is set once more afterwards.
    empty->setFont(empty->font());
    EXPECT_GT(empty->height(), 0) << "a new font sizes it again";
    empty->setHeight(0);

    Label* moved = g.rep.band(BandKind::Summary)->addLabel(QStringLiteral("打印日期："));
    moved->setName(QStringLiteral("moved"));
    Report other;
    // An element can't move to a band of another report; the call returns false and the label
    // stays where it was.
    EXPECT_FALSE(moved->setBand(other.addBand(BandKind::PageFooter)));
    ASSERT_TRUE(moved->setBand(g.rep.band(BandKind::PageFooter)));
    EXPECT_EQ(moved->band(), g.rep.band(BandKind::PageFooter));
    EXPECT_EQ(g.rep.band(BandKind::Summary)->element(QStringLiteral("moved")), nullptr);

    Label* hidden = header->addLabel(QStringLiteral("不打印"));
    hidden->setName(QStringLiteral("hidden"));
    // A disabled element is left out of the page altogether, not placed invisibly.
    hidden->setEnabled(false);

    Shape* line = g.rep.band(BandKind::Detail)->addShape(ShapeKind::VerticalLine);
    line->setName(QStringLiteral("line"));
    // Sticks out one pixel above and below the 20-pixel row, so the lines of neighbouring rows
    // meet. The layout must not cut it to the band.
    line->setGeometry(100, -1, 1, 22);
    FieldText* mark = g.rep.band(BandKind::Detail)->addFieldText(QStringLiteral("Mark"));
    mark->setName(QStringLiteral("mark"));
    mark->setMask(QStringLiteral("0.00"));
    // The height of 0 is only a start, as the field sizes itself to its text. What counts is the
    // right edge, 200 + 50 = 250.
    mark->setGeometry(200, 3, 50, 0);
    mark->setAlignment(Alignment::Right);

    const auto doc = g.run();
    const Page& p = doc->page(1);
    EXPECT_EQ(p.find(QStringLiteral("left"))->rect, QRectF(5, 3, size.width(), size.height()));
    const PlacedElement* c = p.find(QStringLiteral("centred"));
    EXPECT_NEAR(c->rect.center().x(), 240, 1e-9);
    EXPECT_EQ(p.find(QStringLiteral("filled"))->rect, QRectF(0, 0, 480, 30));
    EXPECT_TRUE(p.find(QStringLiteral("filled"))->clip);
    EXPECT_EQ(p.find(QStringLiteral("hidden")), nullptr);
    EXPECT_EQ(p.find(QStringLiteral("empty"))->rect.height(), 0);
    EXPECT_EQ(p.find(QStringLiteral("moved"))->band, BandKind::PageFooter);

    // Detail rows: the header (100) and column header (20) come first, a row is 20 high.
    QList<const PlacedElement*> lines, marks;
    // The pointers refer into the page's own list, so they are good only while doc lives.
    for (const PlacedElement& e : p.elements) {
        if (e.name == QStringLiteral("line"))
            lines << &e;
        if (e.name == QStringLiteral("mark"))
            marks << &e;
    }
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1]->local, QRectF(100, -1, 1, 22));
    // The second row starts at 100 + 20 + 20 = 140, and the line begins one pixel above it. local
    // keeps the position within the band.
    EXPECT_EQ(lines[1]->rect, QRectF(100, 139, 1, 22));
    EXPECT_EQ(lines[1]->row, 1);
    EXPECT_EQ(marks[1]->text, QStringLiteral("2.50"));
    EXPECT_DOUBLE_EQ(marks[1]->rect.right(), 250); // right-aligned auto size keeps its right edge
    EXPECT_NEAR(lines[1]->rectMm().top(), pixelsToMm(139), 1e-9);
    // Row by row, and within a row in the order the elements were added; the line between name and
    // mark has no text and adds no entry.
    EXPECT_EQ(p.texts(BandKind::Detail),
              (QStringList{QStringLiteral("学生1"), QStringLiteral("1.50"), QStringLiteral("学生2"), QStringLiteral("2.50")}));
}

TEST(ReportElements, FontsFallBackToAChineseFamily)
{
    // The default font has no need of conversion: it comes out at 9 points, with the fallback
    // family added for Chinese text.
    const QFont f = resolveFont(defaultReportFont());
    EXPECT_DOUBLE_EQ(f.pointSizeF(), 9);
    EXPECT_TRUE(f.families().contains(QStringLiteral("WenQuanYi Micro Hei")));
    QFont px(QStringLiteral("黑体"));
    px.setPixelSize(16);
    // 16 * 72 / 96 = 12. QFont reports a point size of -1 for a font set in pixels, so code
    // working in points needs the converted one.
    EXPECT_DOUBLE_EQ(resolveFont(px).pointSizeF(), 12); // pixel sizes become points at 96 dpi
}
