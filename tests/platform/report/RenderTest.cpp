/*
 * Checks how prepared reports are drawn: to images, to PDF, to a printer and in the preview. Most
 * tests build a small ruled table with known scores and geometry, let the report lay it out as a
 * document, and then compare single pixels or count page objects in the written file. The pixel
 * checks rest on one design unit being one pixel at kDesignDpi. The print dialog and the preview
 * window are replaced by callbacks, which have to be set before the call that would open them. The
 * last test compares directly drawn text with text laid out by QPainter.
 */
#include "Fixture.h"

#include "platform/report/PreviewControl.h"
#include "platform/report/Render.h"
#include "support/Seams.h"

#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

const QColor kGrey = QColor::fromRgb(191, 189, 185);

// A table the way the list layouts print: a grey header row with titles, ruled rows, a summary row
// with a total, and a footer with the page number.
struct Table {
    // The report is given the address of this source, so it is declared before the report and
    // outlives it on destruction.
    VectorDataSource data;
    Report rep;
    // X position of the rightmost vertical line, measured from the left edge of the band; 206 with
    // the two columns below.
    double lastLine = 0;

    // Row i scores 60 + i * 0.25, so totals can be worked out by hand. The constructor also fixes
    // the geometry: heights follow the font's label heights, while x positions are plain numbers
    // the tests can rely on.
    explicit Table(int rows)
    {
        data.setFields({QStringLiteral("Name"), QStringLiteral("Score")}, {FieldType::String, FieldType::Float});
        for (int i = 1; i <= rows; ++i)
            data.addRow({QStringLiteral("学生%1").arg(i), 60 + i * 0.25});
        rep.setDataSource(&data);
        rep.setTitle(QStringLiteral("学生成绩表"));

        Band* header = rep.addBand(BandKind::PageHeader);
        Label* title = header->addLabel(QStringLiteral("学生成绩表"));
        QFont big(QStringLiteral("黑体"));
        big.setPointSizeF(16);
        title->setFont(big);
        title->setAlignment(Alignment::Center);
        title->setAlignToBand(true);
        header->setHeight(title->height() + 4);

        Band* columns = rep.addBand(BandKind::ColumnHeader);
        Band* detail = rep.addBand(BandKind::Detail);
        Band* summary = rep.addBand(BandKind::Summary);
        Shape* spColumn = columns->addShape();
        spColumn->setName(QStringLiteral("spColumn"));
        spColumn->setFillColor(kGrey);
        Shape* spDetail = detail->addShape();
        Shape* spSummary = summary->addShape();
        Label* sum = summary->addLabel(QStringLiteral("汇总"));
        sum->setPosition(2, 3);

        // Each column takes its width plus 4 units, with its line one unit after the text. Name
        // starts at 1 and has its line at 122; Score starts at 125 and has its line at 206.
        double x = 1;
        const struct { const char* title; const char* field; double w; } cols[] = {
            {"姓名", "Name", 120}, {"成绩", "Score", 80}};
        for (const auto& c : cols) {
            Label* l = columns->addLabel(QString::fromUtf8(c.title));
            l->setPosition(x, 3);
            l->setTransparent(true);
            columns->setHeight(l->height() + 3);
            // The shape is 2 units higher than its band, so its lower edge reaches into the next
            // row and neighbouring rows share a rule instead of leaving a gap.
            spColumn->setHeight(columns->height() + 2);
            Shape* v = columns->addShape(ShapeKind::VerticalLine);
            v->setName(QStringLiteral("line"));
            v->setGeometry(x + c.w + 1, 0, 1, spColumn->height());

            FieldText* t = detail->addFieldText(QString::fromUtf8(c.field));
            t->setPosition(x, 3);
            t->setWidth(c.w);
            if (QString::fromUtf8(c.field) == QStringLiteral("Score"))
                t->setMask(QStringLiteral("0.00"));
            detail->setHeight(t->height() + 3);
            spDetail->setHeight(detail->height() + 2);
            // Starting at -1 with the height of the row's shape lets the line overlap the row
            // above, which keeps the vertical rule unbroken down the table.
            detail->addShape(ShapeKind::VerticalLine)->setGeometry(x + c.w + 1, -1, 1, spDetail->height());

            summary->setHeight(detail->height());
            spSummary->setHeight(summary->height() + 2);
            summary->addShape(ShapeKind::VerticalLine)->setGeometry(x + c.w + 1, -1, 1, summary->height() + 2);
            if (QString::fromUtf8(c.field) == QStringLiteral("Score")) {
                Expression* e = summary->addExpression(QStringLiteral("Sum(ClientDataSet1.Score)"));
                e->setName(QStringLiteral("total"));
                e->setPosition(x, 3);
                e->setMask(QStringLiteral("0.00"));
            }
            lastLine = x + c.w + 1;
            x += c.w + 4;
        }
        // Widths can be set only now that the last line's position is known. Width lastLine + 1 =
        // 207 covers columns 0 to 206, so the right edge of the outline falls on the last vertical
        // line.
        for (Shape* s : {spColumn, spDetail, spSummary})
            s->setWidth(lastLine + 1);

        Band* footer = rep.addBand(BandKind::PageFooter);
        Label* page = footer->addLabel(QStringLiteral("页码："));
        page->setPosition(300, 3);
        Expression* no = footer->addExpression(QStringLiteral("PAGENUMBER"));
        no->setName(QStringLiteral("pageNo"));
        no->setPosition(page->left() + page->width() + 2, 3);
        footer->setHeight(page->height() + 2);
    }
};

// Counts the dark pixels, those with a grey value below 128. The kGrey fill is lighter than that
// and does not count as ink. QRect's right and bottom are inclusive, and the rectangle has to lie
// inside the image.
int inkPixels(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// Turns an offset inside an element into an image pixel. This holds at kDesignDpi only; for
// another resolution the caller scales the result, as the double-size check does.
QPoint devicePoint(const PlacedElement& e, double dx, double dy)
{
    return QPoint(qRound(e.rect.x() + dx), qRound(e.rect.y() + dy));
}

} // namespace

TEST(ReportRender, PageImageShowsGridTextsAndFill)
{
    Table t(5);
    const auto doc = t.rep.prepare();
    ASSERT_EQ(doc->pageCount(), 1);
    const QImage img = renderPageImage(*doc, 1, kDesignDpi);
    ASSERT_EQ(img.size(), QSize(794, 1123)); // A4 at 96 dpi

    const Page& p = doc->page(1);
    const PlacedElement* sp = p.find(QStringLiteral("spColumn"));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(img.pixelColor(devicePoint(*sp, 60, 2)), kGrey); // filled; the title printed over it is transparent
    // The vertical line covers exactly its own pixel column.
    const PlacedElement* line = p.find(QStringLiteral("line"));
    // Both column lines are named "line". The grey neighbours on either side fit the first one, at
    // 122; to the right of the last one, at 206, the fill has already ended.
    const QPoint on = devicePoint(*line, 0, 5);
    EXPECT_LT(qGray(img.pixel(on)), 64);
    EXPECT_EQ(img.pixelColor(on + QPoint(1, 0)), kGrey);
    EXPECT_EQ(img.pixelColor(on - QPoint(1, 0)), kGrey);
    // The rectangle's outline ends on the last line's column.
    const QPoint edge = devicePoint(*sp, t.lastLine, 5);
    EXPECT_LT(qGray(img.pixel(edge)), 64);
    EXPECT_EQ(img.pixelColor(edge + QPoint(1, 0)), QColor(Qt::white));

    // Chinese texts have glyphs: the title and a cell carry ink, the empty page below none.
    for (const PlacedElement& e : p.elements) {
        // Shapes carry no text, and an empty text has no glyphs to find, so both are skipped.
        if (e.kind != ElementKind::Shape && !e.text.isEmpty()) {
            EXPECT_GT(inkPixels(img, e.rect.toAlignedRect()), 8) << e.text.toStdString();
        }
    }
    // Pixel rows 600 to 899 lie below the five-row table and above the footer.
    EXPECT_EQ(inkPixels(img, QRect(0, 600, 794, 300)), 0);
    // Five rows give 5 * 60 + 0.25 * (1 + 2 + 3 + 4 + 5) = 303.75, printed with the mask 0.00.
    EXPECT_EQ(p.find(QStringLiteral("total"))->text, QStringLiteral("303.75"));

    // Twice the resolution, twice the size; the same drawing.
    const QImage hi = renderPageImage(*doc, 1, 2 * kDesignDpi);
    EXPECT_EQ(hi.size(), QSize(1588, 2246));
    EXPECT_EQ(hi.pixelColor(devicePoint(*sp, 60, 2) * 2), kGrey);
    // The document has one page, so asking for a second yields a null image.
    EXPECT_TRUE(renderPageImage(*doc, 2).isNull());

    // Setting the variable to a file name keeps a 150 dpi picture for looking at; without it
    // nothing is written.
    if (const QByteArray out = qgetenv("HV_REPORT_PNG"); !out.isEmpty())
        renderPageImage(*doc, 1, 150).save(QString::fromLocal8Bit(out));
}

TEST(ReportRender, PdfHoldsEveryPage)
{
    Table t(120);
    // The document comes from start(), not prepare(), so writePdf itself has to drive the layout
    // to its end; isComplete() is checked afterwards for that reason.
    auto doc = t.rep.start(); // laid out while it is written
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("成绩.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(*doc, path, &error)) << error.toStdString();
    EXPECT_TRUE(doc->isComplete());
    EXPECT_GT(doc->pageCount(), 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).pattern().toLatin1()), 0); // sanity of the pattern
    const QString text = QString::fromLatin1(pdf);
    // The [^s] keeps the page tree's /Pages node out of the count. Latin-1 maps every byte to one
    // character, so the binary parts of the file cannot upset the search.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), doc->pageCount());
    if (const QByteArray out = qgetenv("HV_REPORT_PDF"); !out.isEmpty())
        QFile::copy(path, QString::fromLocal8Bit(out));

    // The parent folders do not exist, so the file cannot be created; the call has to fail with a
    // message and leave nothing behind.
    const QString bad = dir.filePath(QStringLiteral("missing/folder/x.pdf"));
    EXPECT_FALSE(writePdf(*doc, bad, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入文件")));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST(ReportRender, PagesDroppedOnceDrawnGiveTheSamePdf)
{
    // Written page by page and dropped: every page reaches the file, none stays held afterwards.
    Table t(120);
    QTemporaryDir dir;
    // Counts the page objects in a PDF. A file that cannot be opened reads as empty and counts 0,
    // which fails the comparisons below.
    auto pageObjects = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    };
    // Two documents are started from the same report, so the one that keeps its pages serves as
    // the reference for the other.
    auto kept = t.rep.start();
    ASSERT_TRUE(writePdf(*kept, dir.filePath(QStringLiteral("kept.pdf"))));
    auto dropped = t.rep.start();
    // Has to be set before writing, since pages are let go while writePdf draws them.
    dropped->setDropsDrawnPages(true);
    ASSERT_TRUE(writePdf(*dropped, dir.filePath(QStringLiteral("dropped.pdf"))));
    ASSERT_GT(kept->pageCount(), 2);
    EXPECT_EQ(dropped->pageCount(), kept->pageCount());
    EXPECT_EQ(pageObjects(dir.filePath(QStringLiteral("dropped.pdf"))), kept->pageCount());
    // A dropped page loses its elements but keeps its place and number, so pageCount() and page(n)
    // go on working.
    for (int n = 1; n <= dropped->pageCount(); ++n) {
        EXPECT_TRUE(dropped->page(n).elements.isEmpty()) << n;
        EXPECT_EQ(dropped->page(n).number, kept->page(n).number);
        EXPECT_FALSE(kept->page(n).elements.isEmpty()) << n;
    }

    // Printing counts the pages for the dialog's range and prints them all.
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    // Stands in for the dialog: it turns the printer to a PDF file and returns true, as if the
    // user had confirmed.
    setPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    EXPECT_TRUE(t.rep.print());
    // The runner outlives the test and its lambda refers to local variables, so it has to be taken
    // out before they go away.
    setPrintDialogRunner({});
    EXPECT_EQ(pageObjects(out), kept->pageCount());
}

TEST(ReportRender, PrintingGoesThroughTheDialogSeam)
{
    Table t(60);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    int asked = 0;
    QPageLayout seen;
    // The layout is recorded on each call, so after two print() calls it holds that of the second,
    // which is the landscape one.
    setPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        ++asked;
        seen = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return asked == 2; // cancel the first time
    });
    // Cancelled: the output file name was already set on the printer, yet nothing may be written
    // to it.
    EXPECT_FALSE(t.rep.print());
    EXPECT_FALSE(QFile::exists(out));
    t.rep.page().orientation = Orientation::Landscape;
    EXPECT_TRUE(t.rep.print());
    setPrintDialogRunner({});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(seen.orientation(), QPageLayout::Landscape);
    // A4 lying on its side is 297 mm wide; the tolerance absorbs rounding of the page size.
    EXPECT_NEAR(seen.fullRect(QPageLayout::Millimeter).width(), 297, 0.5);
    EXPECT_GT(QFile(out).size(), 1000);
}

TEST(ReportRender, PreviewRunsTheHandlerOrAPlainDialog)
{
    Table t(3);
    // Starts at -1 so that a handler that never ran cannot be mistaken for an empty document.
    int pages = -1;
    t.rep.setPreviewHandler([&](Document& doc) {
        // The handler may receive a document still being laid out; finish() completes it so that
        // the page count is final.
        doc.finish();
        pages = doc.pageCount();
    });
    t.rep.preview();
    EXPECT_EQ(pages, 1);

    // With the handler removed, preview() falls back to a QDialog holding a PreviewControl. The
    // modal seam answers that dialog, so the test does not wait for a user.
    t.rep.setPreviewHandler({});
    testsupport::Seams seams;
    int shown = 0;
    seams.modal.on(QStringLiteral("QDialog"), [&](QDialog& d) {
        auto* control = d.findChild<PreviewControl*>();
        EXPECT_NE(control, nullptr);
        if (control) {
            control->document()->finish();
            shown = control->pageNumber();
        }
        return int(QDialog::Accepted);
    });
    t.rep.preview();
    EXPECT_EQ(shown, 1);
}

TEST(ReportRender, PicturesStretchOrKeepTheirSize)
{
    Report rep;
    // Without margins the band starts at the page corner, so the positions set below are also the
    // pixel positions in the image.
    rep.page().leftMargin = rep.page().topMargin = 0;
    Band* title = rep.addBand(BandKind::Title);
    title->setHeight(200);
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::red);
    Picture* stretched = title->addPicture(photo);
    stretched->setGeometry(10, 10, 40, 40);
    stretched->setStretch(true);
    Picture* own = title->addPicture(photo);
    own->setGeometry(100, 10, 40, 40);
    // The 4 x 4 picture is centred in a 40 x 40 box: (40 - 4) / 2 = 18, so it covers x 118 to 121
    // and y 28 to 31. That is why (119, 29) is red and (102, 12) stays white.
    own->setCenter(true);
    Shape* rule = title->addShape(ShapeKind::HorizontalLine);
    rule->setGeometry(10, 100, 50, 1);
    rule->setPenColor(Qt::blue);
    rule->setPenWidth(2);
    const auto doc = rep.prepare();
    const QImage img = renderPageImage(*doc, 1);
    EXPECT_EQ(img.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(48, 48), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(102, 12), QColor(Qt::white)); // kept at 4 x 4 in the middle of its box
    EXPECT_EQ(img.pixelColor(119, 29), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(30, 100), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(30, 101), QColor(Qt::blue)); // two pixels wide
    EXPECT_EQ(img.pixelColor(30, 102), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(61, 100), QColor(Qt::white));
}

// Plain left-aligned cells are drawn straight at their baseline; they must land on the very pixels a
// laid-out line puts them on, at any resolution and at positions off the pixel grid.
TEST(ReportRender, PlainCellsMatchLaidOutText)
{
    QFont bold = defaultReportFont();
    bold.setBold(true);
    QFont big(QStringLiteral("黑体"));
    big.setPointSizeF(16);
    QFont underlined = defaultReportFont();
    underlined.setUnderline(true);
    const struct { QString text; QFont font; } cells[] = {
        {QStringLiteral("2026000017"), defaultReportFont()},
        {QStringLiteral("60.25 AVG"), defaultReportFont()},
        {QStringLiteral("张伟3"), defaultReportFont()},
        {QStringLiteral("初一(10)班 x"), bold},
        {QStringLiteral("学生成绩表"), big},
        {QStringLiteral("总分：99½"), defaultReportFont()}, // characters the shortcut leaves alone
        {QStringLiteral("下划线 Under"), underlined},
    };
    Page page;
    double y = 3.3719; // off the 1/64 pixel grid at both resolutions
    for (const auto& c : cells) {
        PlacedElement e;
        e.kind = ElementKind::FieldText;
        e.text = c.text;
        e.font = c.font;
        e.textColor = Qt::black;
        e.rect = QRectF(5.6137, y, textSize(c.text, c.font).width(), textSize(c.text, c.font).height());
        page.elements << e;
        // The odd step gives each cell a different fraction of a pixel to start from.
        y += e.rect.height() + 0.7313;
    }
    for (const double dpi : {kDesignDpi, 600.0}) {
        const double s = dpi / kDesignDpi;
        auto blank = [&] {
            // After the loop above, y is the bottom of the last cell, so the image is as high as
            // all cells together, plus 4 spare rows.
            QImage img(QSize(int(220 * s), int(y * s) + 4), QImage::Format_RGB32);
            // Fonts sized in points take their pixel size from the device resolution, so the image
            // has to state the dpi being tested: 96 / 0.0254 gives 3780 dots per metre.
            const int dpm = qRound(dpi / 0.0254);
            img.setDotsPerMeterX(dpm);
            img.setDotsPerMeterY(dpm);
            img.fill(Qt::white);
            return img;
        };
        // Drawn twice each: a glyph's first drawing at a size may differ slightly from later ones.
        QImage ours, laidOut;
        for (int pass = 0; pass < 2; ++pass) {
            ours = blank();
            QPainter p(&ours);
            renderPage(p, page, dpi);
        }
        for (int pass = 0; pass < 2; ++pass) {
            laidOut = blank();
            QPainter p(&laidOut);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            for (const PlacedElement& e : page.elements) {
                p.setFont(resolveFont(e.font));
                const QRectF r(e.rect.x() * s, e.rect.y() * s, e.rect.width() * s, e.rect.height() * s);
                // The rectangle is exactly as large as the measured text, so clipping is turned
                // off to keep glyph parts that reach beyond it.
                p.drawText(r, Qt::AlignTop | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, e.text);
            }
        }
        EXPECT_TRUE(ours == laidOut) << "at " << dpi << " dpi";
    }
}
