/*
 * Drives the preview widget as a user would, with page moves, zooming, key presses and mouse
 * clicks, and reads back its state and signals. The control is given a Document that it doesn't
 * own, either finished beforehand or still to be laid out while events run. Signal spies are
 * attached before the action they watch, and their counts show that a signal is sent for a real
 * change and not for a call without effect.
 */
#include "Fixture.h"

#include "platform/report/PreviewControl.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace report;
using reporttest::GridReport;

namespace {

// 100 rows in pages of 39: three pages.
struct Shown {
    // The order of the members matters: doc is laid out from g, and destruction runs backwards, so
    // the control goes before the document it shows.
    GridReport g{100};
    std::unique_ptr<Document> doc = g.run();
    PreviewControl control;
    int shots = 0;
    Shown()
    {
        control.resize(600, 500);
        control.setDocument(doc.get());
        control.show();
    }
    // Grabbing the control forces it to draw at once, without waiting for a paint event.
    void paint()
    {
        const QPixmap shot = control.grab();
        // If the variable is set, it is a file name pattern whose %1 becomes the number of the
        // shot.
        if (const QByteArray out = qgetenv("HV_PREVIEW_PNG"); !out.isEmpty())
            shot.save(QString::fromLocal8Bit(out).arg(++shots));
    }
};

} // namespace

TEST(PreviewControl, PageMovesStayWithinThePages)
{
    Shown s;
    ASSERT_EQ(s.control.pageCount(), 3);
    EXPECT_EQ(s.control.pageNumber(), 1);
    QSignalSpy changed(&s.control, &PreviewControl::pageChanged);
    // std::function lets the table mix member functions and lambdas.
    struct Step { const char* what; std::function<void(PreviewControl&)> move; int page; };
    const Step steps[] = {
        {"next", &PreviewControl::next, 2},
        {"next", &PreviewControl::next, 3},
        {"next at the end", &PreviewControl::next, 3},
        {"prior", &PreviewControl::prior, 2},
        {"first", &PreviewControl::first, 1},
        {"prior at the start", &PreviewControl::prior, 1},
        {"last", &PreviewControl::last, 3},
        {"below 1", [](PreviewControl& c) { c.setPageNumber(0); }, 1},
        {"beyond the end", [](PreviewControl& c) { c.setPageNumber(99); }, 3},
    };
    int expectedSignals = 0;
    int page = 1;
    for (const Step& st : steps) {
        st.move(s.control);
        EXPECT_EQ(s.control.pageNumber(), st.page) << st.what;
        // A step that stays on its page, such as next at the end, must send no signal. Of the nine
        // steps, seven change the page.
        expectedSignals += st.page != page;
        page = st.page;
    }
    EXPECT_EQ(changed.count(), expectedSignals);

    QTest::keyClick(&s.control, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(s.control.pageNumber(), 1);
    QTest::keyClick(&s.control, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(s.control.pageNumber(), 2);
}

TEST(PreviewControl, ZoomInPercentToFitAndToWidth)
{
    Shown s;
    QSignalSpy zoomed(&s.control, &PreviewControl::zoomChanged);
    s.control.setZoom(150);
    EXPECT_EQ(s.control.zoom(), 150);
    s.control.setZoom(150);
    EXPECT_EQ(zoomed.count(), 1); // no change, no signal
    // Out-of-range values are brought to the nearest limit, not refused.
    s.control.setZoom(0);
    EXPECT_EQ(s.control.zoom(), PreviewControl::kMinZoom);
    s.control.setZoom(5000);
    EXPECT_EQ(s.control.zoom(), PreviewControl::kMaxZoom);

    const QSizeF sheet = s.doc->pageSetup().pageSizePixels(); // 480 x 960
    const QSize area = s.control.viewport()->size();
    s.control.zoomToFit();
    const int fit = s.control.zoom();
    EXPECT_EQ(s.control.zoomMode(), PreviewControl::ZoomMode::FitPage);
    EXPECT_LE(sheet.height() * fit / 100, area.height());
    // Two percent more is about 19 pixels on a sheet 960 high, so this bounds how much room the
    // fit may leave unused.
    EXPECT_GT(sheet.height() * (fit + 2) / 100, area.height() - 30); // as large as fits
    s.control.zoomToWidth();
    const int width = s.control.zoom();
    // The sheet is twice as high as it is wide, so in this window its height is the tighter limit.
    EXPECT_GT(width, fit);
    EXPECT_LE(sheet.width() * width / 100, area.width());
    // Fitting follows the control's size; a zoom in percent does not.
    s.control.resize(900, 500);
    // Lets the resize reach the control before the zoom is read.
    QCoreApplication::processEvents();
    EXPECT_GT(s.control.zoom(), width);
    s.control.setZoom(80);
    s.control.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.control.zoom(), 80);
}

// renderCount() tells whether the page was drawn anew or its kept image reused; a new page or a
// new zoom needs a new image.
TEST(PreviewControl, DrawsOnlyThePageShown)
{
    Shown s;
    s.paint();
    EXPECT_EQ(s.control.renderCount(), 1);
    s.paint();
    EXPECT_EQ(s.control.renderCount(), 1); // kept while the zoom stays
    s.control.next();
    s.paint();
    EXPECT_EQ(s.control.renderCount(), 2);
    s.control.setZoom(50);
    s.paint();
    EXPECT_EQ(s.control.renderCount(), 3);
    const QImage img = s.control.pageImage(2);
    // At 50 percent the 480-pixel sheet is 240 wide, times the screen's pixel ratio.
    EXPECT_EQ(img.width(), qRound(std::ceil(480 * 0.5 * img.devicePixelRatio())));

    // A document freed under the control leaves it empty, not dangling.
    s.doc.reset();
    s.paint();
    EXPECT_EQ(s.control.pageCount(), 0);
    EXPECT_TRUE(s.control.pageImage(1).isNull());
}

TEST(PreviewControl, LaysOutInTheBackgroundAndAnnouncesPages)
{
    GridReport g(100);
    auto doc = g.rep.start();
    PreviewControl control;
    QSignalSpy available(&control, &PreviewControl::pageAvailable);
    control.setDocument(doc.get());
    QElapsedTimer t;
    t.start();
    // Nothing here calls for a page: the layout moves on as events are processed. The time limit
    // keeps a stalled layout from hanging the test.
    while (!doc->isComplete() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(doc->isComplete());
    ASSERT_EQ(available.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(available[i][0].toInt(), i + 1);
    // Pages arriving later don't move the view off page 1.
    EXPECT_EQ(control.pageNumber(), 1);
    EXPECT_EQ(control.pageCount(), 3);
}

TEST(PreviewControl, ClickGivesThePointOnTheSheetAndTheCursorIsSettable)
{
    Shown s;
    QSignalSpy clicks(&s.control, &PreviewControl::clicked);
    s.control.setZoom(200);
    // The sheet starts 12 pixels in from the widget's corner. At 200 percent, 192 pixels are 96
    // design pixels or 25.4 mm, and 96 are 12.7 mm.
    QTest::mouseClick(s.control.widget(), Qt::LeftButton, {}, QPoint(12 + 192, 12 + 96));
    ASSERT_EQ(clicks.count(), 1);
    const QPointF mm = clicks[0][0].toPointF();
    EXPECT_NEAR(mm.x(), 25.4, 0.2);
    EXPECT_NEAR(mm.y(), 12.7, 0.2);
    EXPECT_EQ(clicks[0][1].value<Qt::MouseButton>(), Qt::LeftButton);

    QTemporaryDir dir;
    const QString ico = dir.filePath(QStringLiteral("ZoomIn.ico"));
    QImage pic(32, 32, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(ico, "ICO"));
    s.control.setPageCursor(cursorFromFile(ico));
    EXPECT_EQ(s.control.pageCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(s.control.pageCursor().pixmap().size(), QSize(32, 32));
    // This file was never written, so the fallback shape is used.
    s.control.setPageCursor(cursorFromFile(dir.filePath(QStringLiteral("ZoomOut.Ico")), Qt::CrossCursor));
    EXPECT_EQ(s.control.pageCursor().shape(), Qt::CrossCursor);
}
