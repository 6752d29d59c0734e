/*
 * Checks where the report generator puts things on the page: column positions, frames, band
 * heights, totals, date and page labels, page breaks and PDF output. The usual path is that a
 * Generator supplies the form g, the test changes its settings, CreateLayout builds the bands from
 * them, and QuickRep1.prepare() turns the bands into pages of placed elements, which are then
 * measured. Settings are changed before CreateLayout, so loops over several cases build a new
 * layout in each round. Expected column positions are worked out from text widths measured at run
 * time rather than from fixed pixel counts.
 */
#include "Fixture.h"

#include "platform/report/Render.h"
#include "platform/text/Dates.h"
#include "platform/ui/Clock.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace reptest;
using report::BandKind;
using report::ElementKind;

namespace {

// Callers take null to mean that the element was not placed on this page, as the date label test
// does for a label that is switched off. The name is read as Latin-1, so this suits ASCII control
// names and not Chinese captions.
const report::PlacedElement* named(const report::Page& p, const char* name)
{
    return p.find(QString::fromLatin1(name));
}

// Keeps the order of its input, so comparing the result with a list of positions also checks that
// the columns follow one another from left to right.
QList<qreal> lefts(const QList<const report::PlacedElement*>& es)
{
    QList<qreal> out;
    for (const auto* e : es)
        out << e->local.left();
    return out;
}

} // namespace

TEST(ReportLayout, OneVisibleColumnHasOneLinePerBandAndFramesEndRightOfIt)
{
    Generator gen;
    // This leaves 成绩 as the single visible column, so the positions below depend on one text
    // width.
    gen.uncheck({"序号", "姓名", "平均分", "出生日期"});
    const int w = gen.width(QStringLiteral("成绩"));
    for (int layout : {0, 1}) {
        gen.g.ReportLayout = layout;
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        const report::Page& p = doc->page(1);
        // Layout 1 has no column header band. Its titles stand in the detail band, so asking for
        // header lines there would find none and stop the test at the ASSERT.
        const QList<BandKind> bands = layout == 0 ? QList<BandKind>{BandKind::ColumnHeader, BandKind::Detail, BandKind::Summary}
                                                  : QList<BandKind>{BandKind::Detail, BandKind::Summary};
        // The text starts at 1, is w wide and has a gap of 1 after it: with w = 50 the line stands
        // at 52. The line is 1 wide, so the frames must end at 53, flush with its right edge.
        const qreal line = 1 + w + 1;
        for (BandKind b : bands) {
            const auto ls = lines(p, b);
            // The record-titles layout rules titles and values with a line each.
            ASSERT_EQ(ls.size(), layout == 1 && b == BandKind::Detail ? 2 : 1) << layout << int(b);
            EXPECT_EQ(ls.first()->local.left(), line);
            EXPECT_EQ(ls.first()->local.width(), 1);
        }
        // spColumn is expected in both layouts, although layout 1 has no column header band: there
        // it frames the titles inside the detail band.
        for (const char* frame : {"spColumn", "spDetail", "spSummary"}) {
            const auto* e = named(p, frame);
            ASSERT_NE(e, nullptr) << frame;
            EXPECT_EQ(e->local.left(), 0) << frame;
            EXPECT_EQ(e->local.right(), line + 1) << frame;
        }
        EXPECT_EQ(p.bandCount(BandKind::ColumnHeader), layout == 0 ? 1 : 0);
    }
}

TEST(ReportLayout, HiddenColumnsTakeNoSpace)
{
    Generator gen;
    gen.uncheck({"姓名"});
    auto l = gen.g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    const report::Page& p = doc->page(1);
    QList<qreal> x;
    // A column takes its text width plus 4: a gap of 1, the line itself, and 2 before the next
    // text. With widths of 30 and 50 the texts start at 1, 35 and 89. The hidden 姓名 must add
    // nothing, not even the 4.
    qreal at = 1;
    for (const char* t : {"序号", "成绩", "平均分", "出生日期"}) {
        x << at;
        at += gen.width(QString::fromUtf8(t)) + 4;
    }
    EXPECT_EQ(lefts(firstBand(p, BandKind::ColumnHeader, ElementKind::Label)), x);
    EXPECT_EQ(lefts(firstBand(p, BandKind::Detail, ElementKind::FieldText)), x);
    EXPECT_EQ(p.texts(BandKind::ColumnHeader), (QStringList{"序号", "成绩", "平均分", "出生日期"}));
    QList<qreal> xs;
    for (const auto* e : lines(p, BandKind::Detail))
        xs << e->local.left();
    EXPECT_EQ(xs.size(), 4);
    // After the loop, at is where one more column would start. Taking off the 4 gives the right
    // edge of the last text, and the 1 is the gap before its line.
    EXPECT_EQ(xs.last(), at - 4 + 1);
}

TEST(ReportLayout, HeaderTitleAndEmptyHeader)
{
    Generator gen;
    // The empty header is the edge case: its label must shrink to height 0 so that the title moves
    // up. With a header 16 high and a title 24 high, the title starts at 18 and the band is 42
    // high; without the header these become 2 and 26.
    for (const QString& header : {QStringLiteral("报表页眉"), QString()}) {
        gen.g.ReportInfo->PageHeaderText = header;
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        const report::Page& p = doc->page(1);
        const auto* title = named(p, "TitleLbl");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text, QStringLiteral("报表标题"));
        const qreal headerHeight = l->HeaderLbl->height();
        EXPECT_EQ(headerHeight == 0, header.isEmpty());
        EXPECT_EQ(title->local.top(), headerHeight + 2);
        EXPECT_EQ(l->PageHeaderBand1->height(), headerHeight + title->local.height() + 2);
        // Centred across the band.
        EXPECT_NEAR(title->local.center().x(), l->PageHeaderBand1->width() / 2, 1);
    }
}

TEST(ReportLayout, MasksAndTotals)
{
    Generator gen;
    struct Case {
        TTotalKind kind;
        // In the cases below "1" prints a total, "0" keeps the expression but leaves its text
        // empty, and "-1" stands for the text and date columns. FID shows that a "1" alone is not
        // enough to get an expression.
        QStringList checked; // FID, Name, Score, Mark, Born
        QStringList totals;  // summary expressions, left to right
    };
    // The first two cases run over the same four records, so the averages follow from the sums: 10
    // / 4 = 2.50 and 11 / 4 = 2.75.
    const Case cases[] = {
        {tkSum, {"1", "-1", "1", "1", "-1"}, {"10.00", "11.00"}},
        {tkAvrige, {"1", "-1", "1", "1", "-1"}, {"2.50", "2.75"}},
        {tkSum, {"1", "-1", "0", "1", "-1"}, {"", "11.00"}},
    };
    for (const Case& c : cases) {
        gen.g.ReportInfo->TotalKind = c.kind;
        gen.g.ReportInfo->TotalFieldsChecked = c.checked;
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        const report::Page& p = doc->page(1);
        // Cells: the float column with two decimals, the integer one as it is.
        EXPECT_EQ(firstBand(p, BandKind::Detail, ElementKind::FieldText).size(), 5);
        const QStringList row1 = [&] {
            QStringList t;
            for (const auto* e : firstBand(p, BandKind::Detail, ElementKind::FieldText))
                t << e->text;
            return t;
        }();
        EXPECT_EQ(row1, (QStringList{"1", "学生1", "1", "1.25", "2010-1-2"}));
        QStringList totals;
        for (const auto* e : placed(p, BandKind::Summary, ElementKind::Expression))
            totals << e->text;
        // The auto-increment key and the text and date columns get no expression at all.
        EXPECT_EQ(totals, c.totals) << int(c.kind) << c.checked.join(',').toStdString();
        EXPECT_EQ(p.texts(BandKind::Summary).first(), QStringLiteral("汇总"));
    }
    // The auto-increment column is offered for totals all the same.
    EXPECT_EQ(gen.g.ReportInfo->TotalFields.first(), QStringLiteral("FID"));
    // Nothing totalled: no empty "汇总" row under the list.
    gen.g.ReportInfo->TotalFieldsChecked = QStringList{"0", "-1", "0", "0", "-1"};
    auto l = gen.g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    // The summary closes the report, so the last page is the one to look at. A "0" beside a "1"
    // only blanks one total, as in the third case above, but with no "1" left the whole band must
    // go.
    EXPECT_EQ(doc->page(doc->pageCount()).bandCount(BandKind::Summary), 0);
    EXPECT_FALSE(doc->page(doc->pageCount()).texts(BandKind::Summary).contains(QStringLiteral("汇总")));
}

TEST(ReportLayout, DateAndPageNumberLabels)
{
    // The date label prints the current day, so the clock is fixed before a layout is built. The
    // checks in this test are EXPECTs, which do not leave the function, so the reset at the end
    // still runs after a failed comparison. An ASSERT in between could skip it and leave the fixed
    // date to later tests.
    ui::Clock::set(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    Generator gen;
    TRepInfo& info = *gen.g.ReportInfo;
    struct Case {
        bool date, pageNo;
        TDateBand dateBand, pageBand;
        int dateLoc, pageLoc;
    };
    const Case cases[] = {
        {true, true, dbFooter, dbFooter, 0, 2},
        {true, true, dbTitle, dbTitle, 1, 0},
        {false, true, dbFooter, dbFooter, 2, 1},
        {true, false, dbFooter, dbFooter, 1, 1},
    };
    for (const Case& c : cases) {
        info.PrintDateLbl = c.date;
        info.PrintPageNo = c.pageNo;
        info.DateLblBand = c.dateBand;
        info.PageNoBand = c.pageBand;
        info.DateLblLocation = quint16(c.dateLoc);
        info.PageNoLocation = quint16(c.pageLoc);
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        const report::Page& p = doc->page(1);
        const int W = int(l->PageFooterBand1->width());
        // Location 0 is the left edge, 1 the right edge less 2, and 2 the centre, with halves cut
        // off by integer division. For W = 700 and w = 101 that gives 0, 597 and 299. W comes from
        // the footer band but also serves labels in the page header, so both bands have to be
        // equally wide.
        auto expectLeft = [&](const report::PlacedElement* e, int loc) {
            const int w = int(e->local.width());
            const int left = loc == 0 ? 0 : loc == 1 ? W - w - 2 : (W - w) / 2;
            EXPECT_EQ(e->local.left(), left);
        };
        const auto* date = named(p, "LblDate");
        EXPECT_EQ(date != nullptr, c.date);
        if (date) {
            EXPECT_EQ(date->text, QStringLiteral("打印日期：2026-3-5"));
            EXPECT_EQ(date->band, c.dateBand == dbTitle ? BandKind::PageHeader : BandKind::PageFooter);
            // The distance from the top is the same in either band; moving the label to the page
            // header does not push it below the title.
            EXPECT_EQ(date->local.top(), 3);
            expectLeft(date, c.dateLoc);
        }
        const auto* label = named(p, "LblPageNo");
        const auto* number = named(p, "QRExpr1");
        EXPECT_EQ(label != nullptr, c.pageNo);
        EXPECT_EQ(number != nullptr, c.pageNo);
        if (label && number) {
            EXPECT_EQ(label->text, QStringLiteral("页码："));
            EXPECT_EQ(number->text, QStringLiteral("1"));
            EXPECT_EQ(number->band, label->band);
            EXPECT_EQ(label->band, c.pageBand == dbTitle ? BandKind::PageHeader : BandKind::PageFooter);
            expectLeft(label, c.pageLoc);
            // The location setting places the caption alone. The number hangs on to it, 2 after
            // its right edge, so whatever moves the caption moves the number too.
            EXPECT_EQ(number->local.left(), label->local.left() + label->local.width() + 2);
        }
    }
    ui::Clock::reset();
}

TEST(ReportLayout, ThreePagesAreNumberedAndTheSummaryEndsTheLast)
{
    int perPage = 0;
    {
        // How many records fit on a page depends on measured heights, so a trial run finds out.
        // More than one page proves that page 1 is full; otherwise its count would just be the
        // number of records and say nothing about capacity.
        Generator probe(100);
        auto l = probe.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        ASSERT_GT(doc->pageCount(), 1);
        perPage = doc->page(1).bandCount(BandKind::Detail);
    }
    // This is the smallest number of records that needs three pages for the details. With 20 to a
    // page it makes 41, split as 20, 20 and 1.
    Generator gen(2 * perPage + 1);
    auto l = gen.g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    ASSERT_EQ(doc->pageCount(), 3);
    int next = 0;
    for (int n = 1; n <= 3; ++n) {
        const report::Page& p = doc->page(n);
        EXPECT_EQ(p.bandCount(BandKind::Detail), n < 3 ? perPage : 1);
        EXPECT_EQ(p.bandCount(BandKind::PageHeader), 1);
        EXPECT_EQ(p.bandCount(BandKind::ColumnHeader), 1);
        EXPECT_EQ(p.bandCount(BandKind::PageFooter), 1);
        EXPECT_EQ(p.bandCount(BandKind::Summary), n == 3 ? 1 : 0);
        ASSERT_NE(p.find(QStringLiteral("QRExpr1")), nullptr);
        EXPECT_EQ(p.find(QStringLiteral("QRExpr1"))->text, QString::number(n));
        for (const report::PlacedBand& b : p.bands) {
            if (b.kind == BandKind::Detail) {
                // Row numbers run on across pages, so next is not reset per page. With 20 to a
                // page, page 2 starts at row 20; a record lost or repeated at the page break would
                // show up here.
                EXPECT_EQ(b.row, next++);
            }
        }
    }
    EXPECT_EQ(next, 2 * perPage + 1);
}

TEST(ReportLayout, EachTotalFitsItsColumn)
{
    Generator gen(60); // totals of 1830.00 and 1845.00 under cells of at most two digits
    for (int kind : {int(tkSum), int(tkAvrige)}) {
        gen.g.ReportInfo->TotalKind = TTotalKind(kind);
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        const report::Page& p = doc->page(doc->pageCount());
        const auto totals = placed(p, BandKind::Summary, ElementKind::Expression);
        const auto rules = lines(p, BandKind::Summary);
        ASSERT_EQ(totals.size(), 2);
        // There is one line per visible column but an expression for just two of them, so the
        // indexes differ: totals[0] belongs to rules[2] and totals[1] to rules[3].
        ASSERT_EQ(rules.size(), 5);
        // 成绩 and 平均分 are the third and fourth columns: each total ends before the column's rule.
        EXPECT_LE(totals[0]->local.right(), rules[2]->local.left()) << totals[0]->text.toStdString();
        EXPECT_LE(totals[1]->local.right(), rules[3]->local.left()) << totals[1]->text.toStdString();
    }
}

TEST(ReportLayout, ADateInADateTimeColumnPrintsAsTheShortDate)
{
    ds::MemTable t; // as the registry lists birthdays: a date-time column holding dates
    t.addFieldDef("Name", db::FieldType::String, 20);
    t.addFieldDef("BornDate", db::FieldType::DateTime);
    t.createDataset();
    t.appendRecord({QStringLiteral("张三"), QDateTime(QDate(2011, 3, 15), QTime(0, 0))});
    t.appendRecord({QStringLiteral("李四"), QDateTime(QDate(2011, 3, 16), QTime(8, 30))});
    TLRepGridF g;
    // No Generator is used here, so the pointer is set by hand. It outlives g, a local, and has to
    // be cleared before the test returns or it would dangle.
    LRepGridF = &g;
    g.PrepareReport(QStringLiteral("报表管理器 -- 测试"), 0, &t, {"Name", "BornDate"}, {"姓名", "出生日期"});
    auto l = g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    QStringList dates;
    // Cells of the first column start at 1, so this test on the left edge skips the names and
    // keeps the dates.
    for (const auto* e : placed(doc->page(1), BandKind::Detail, ElementKind::FieldText))
        if (e->local.left() > 1)
            dates << e->text;
    // A time of midnight is dropped from the text, while 8:30 is printed in full with its seconds.
    EXPECT_EQ(dates, (QStringList{"2011-3-15", "2011-3-16 8:30:00"}));
    LRepGridF = nullptr;
}

TEST(ReportLayout, RecordTitlesLayoutGeometry)
{
    Generator gen;
    gen.g.ReportLayout = 1;
    auto l = gen.g.CreateLayout();
    ASSERT_EQ(l->ColumnHeaderBand1, nullptr);
    auto doc = l->QuickRep1.prepare();
    const report::Page& p = doc->page(1);
    const auto labels = firstBand(p, BandKind::Detail, ElementKind::Label);
    const auto cells = firstBand(p, BandKind::Detail, ElementKind::FieldText);
    ASSERT_EQ(labels.size(), 5);
    ASSERT_EQ(cells.size(), 5);
    const qreal L = labels.first()->local.height();
    const qreal T = cells.first()->local.height();
    const auto* col = named(p, "spColumn");
    const auto* det = named(p, "spDetail");
    // With L = T = 16 the title frame reaches from -2 to 19 and the value frame from 18 to 39, so
    // the two overlap by 1. The texts start at 3 and 21, inside their frames.
    EXPECT_EQ(col->local.top(), -2);
    EXPECT_EQ(col->local.height(), L + 5);
    EXPECT_EQ(det->local.top(), L + 2);
    EXPECT_EQ(det->local.height(), T + 5);
    EXPECT_EQ(labels.first()->local.topLeft(), QPointF(1, 3));
    EXPECT_EQ(cells.first()->local.topLeft(), QPointF(1, L + 5));
    // For L = T = 16 this is 21 + 21 + 15 = 57. The value frame ends at 39, which leaves 18 before
    // the next record's band.
    EXPECT_EQ(l->DetailBand1->height(), (L + 5) + (T + 5) + 15);
    EXPECT_EQ(l->SummaryBand1->height(), l->DetailBand1->height());
    // Each record carries its own titles.
    EXPECT_EQ(placed(p, BandKind::Detail, ElementKind::Label).size(), 5 * p.bandCount(BandKind::Detail));
}

TEST(ReportLayout, PageSetupFollowsTheSettings)
{
    Generator gen;
    TRepInfo& info = *gen.g.ReportInfo;
    info.PaperSize = 27;
    // With these settings CustomLength becomes the page's width and CustomWidth its height. The
    // page setup can be read as soon as the layout exists, without prepare().
    info.CustomLength = 300;
    info.CustomWidth = 200;
    info.Orientation = 1;
    info.LeftMargin = 15;
    auto l = gen.g.CreateLayout();
    EXPECT_EQ(l->QuickRep1.page().pageSizeMm(), QSizeF(300, 200));
    EXPECT_EQ(l->QuickRep1.page().leftMargin, 15);
    gen.g.ReportLayout = 2; // any other layout prints nothing
    EXPECT_EQ(gen.g.CreateLayout(), nullptr);
}

// Each band draws its column lines after all of its texts, so the printer changes pen once per band;
// drawn with each line right after its column's text instead, the pages come out the same.
TEST(ReportLayout, ColumnLinesAfterTheTextsPrintTheSamePage)
{
    Generator gen(30);
    gen.g.ReportInfo->TotalFields = QStringList{"Score", "Mark"};
    gen.g.ReportInfo->TotalFieldsChecked = QStringList{"1", "1"};
    for (int layout : {0, 1}) {
        gen.g.ReportLayout = layout;
        auto l = gen.g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        for (int n = 1; n <= doc->pageCount(); ++n) {
            const report::Page& page = doc->page(n);
            // The old order: within a band, the k-th of its trailing column lines right after the
            // k-th of the texts before them.
            report::Page interleaved = page;
            // The copy keeps everything else the page holds; just the element list is rebuilt in
            // the other order.
            interleaved.elements.clear();
            int lineCount = 0;
            for (qsizetype i = 0; i < page.elements.size();) {
                // Elements of one band and record stand next to each other, so a group ends where
                // the band or the row changes.
                qsizetype end = i;
                while (end < page.elements.size() && page.elements[end].band == page.elements[i].band
                       && page.elements[end].row == page.elements[i].row)
                    ++end;
                qsizetype firstLine = end;
                while (firstLine > i && page.elements[firstLine - 1].kind == ElementKind::Shape
                       && page.elements[firstLine - 1].shape == report::ShapeKind::VerticalLine)
                    --firstLine;
                const auto band = page.elements[i].band;
                // The summary keeps its order, since not every column there has a text to pair
                // with a line. The local name hides the function lines() used in the tests above.
                const qsizetype lines = band == BandKind::Summary ? 0 : end - firstLine;
                const qsizetype splitAt = end - lines;
                QList<qsizetype> texts;
                for (qsizetype k = i; k < splitAt; ++k)
                    if (page.elements[k].kind != ElementKind::Shape)
                        texts << k;
                ASSERT_GE(texts.size(), lines);
                qsizetype next = splitAt;
                for (qsizetype k = i; k < splitAt; ++k) {
                    interleaved.elements.append(page.elements[k]);
                    // The last texts of the group get one line each, and earlier ones get none.
                    // For a frame at 0, texts at 1 to 3 and lines at 4 to 6, the new order is 0,
                    // 1, 4, 2, 5, 3, 6. The contains() test keeps shapes out, for which indexOf
                    // gives -1.
                    if (texts.size() - texts.indexOf(k) <= lines && texts.contains(k)) {
                        interleaved.elements.append(page.elements[next++]);
                        ++lineCount;
                    }
                }
                i = end;
            }
            // Equal sizes show that the regrouping lost and doubled nothing, and a positive
            // lineCount that lines really moved. Without that, two identical lists would pass the
            // picture comparison.
            ASSERT_EQ(interleaved.elements.size(), page.elements.size());
            EXPECT_GT(lineCount, 0);
            // Page sizes are in pixels at 96 per inch, so they are scaled to 300 and rounded up to
            // leave no cut edge: 794 becomes 2481.25 and then 2482. The painter is ended before
            // the image is handed back, as Qt requires painting to be finished first.
            auto draw = [&](const report::Page& p) {
                const QSizeF px = doc->pageSetup().pageSizePixels();
                constexpr double dpi = 300;
                QImage img(QSize(int(std::ceil(px.width() * dpi / 96)), int(std::ceil(px.height() * dpi / 96))),
                           QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter painter(&img);
                report::renderPage(painter, p, dpi);
                painter.end();
                return img;
            };
            EXPECT_TRUE(draw(page) == draw(interleaved)) << "layout " << layout << ", page " << n;
        }
    }
}

// Writes the PDFs the layouts produce; HV_REPORT_PDF=/path/report%1.pdf keeps them (%1 the layout).
TEST(ReportLayout, RendersToPdf)
{
    Generator gen(60);
    gen.g.ReportInfo->PageHeaderText = QStringLiteral("某某市第一中学");
    gen.g.ReportInfo->TitleText = QStringLiteral("学生成绩一览表");
    gen.g.ReportInfo->TitleFont.Height = -20;
    gen.g.ReportInfo->TitleFont.Style = fsBold;
    QTemporaryDir dir;
    for (int layout : {0, 1}) {
        gen.g.ReportLayout = layout;
        auto l = gen.g.CreateLayout();
        QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(layout));
        // Files in the temporary folder vanish with dir at the end of the test. A kept path needs
        // its %1, or the second layout would write over the first.
        if (const QByteArray keep = qgetenv("HV_REPORT_PDF"); !keep.isEmpty())
            path = QString::fromLocal8Bit(keep).arg(layout);
        QString error;
        ASSERT_TRUE(l->SavePdf(path, &error)) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    }
}
