/*
 * Shows one page of a document in a scroll area, drawing it on demand and laying out further pages
 * while the event loop is idle. A zero-interval timer asks the document for pages, and its
 * pageAvailable signal leads back here, where the first one puts page 1 on screen. Zoom changes go
 * through applyZoom, which resizes the page widget; its paint event then fetches the image from a
 * one-page cache. The document is held by a QPointer, so it may be destroyed before the control.
 */
#include "platform/report/PreviewControl.h"

#include "platform/report/Render.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace report {

namespace {
constexpr int kGap = 12; // grey border around the sheet
}

// Keeps no page or zoom of its own: each paint and click reads them from the owner, so the owner
// must call update() when either changes.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(PreviewControl* owner) : QWidget(nullptr), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int n = owner_->pageNumber();
        if (n < 1)
            return;
        const QImage img = owner_->pageImage(n);
        // The image is in device pixels but the widget paints in logical ones: 1588 pixels at a
        // ratio of 2 make a sheet 794 wide.
        const QRect sheet(kGap, kGap, qRound(img.width() / img.devicePixelRatio()),
                          qRound(img.height() / img.devicePixelRatio()));
        p.fillRect(sheet.translated(3, 3), QColor(96, 96, 96));
        p.drawImage(sheet, img);
        p.setPen(QColor(64, 64, 64));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay on the sheet.
        p.drawRect(sheet.adjusted(0, 0, -1, -1));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const double scale = owner_->zoom() / 100.0;
        // Undoes the border and the zoom: at 200 percent, x = 204 gives (204 - 12) / 2 = 96 design
        // pixels, or 25.4 mm. A click on the border is reported too, with a position off the
        // sheet.
        const QPointF px = (e->position() - QPointF(kGap, kGap)) / scale;
        emit owner_->clicked(QPointF(pixelsToMm(px.x()), pixelsToMm(px.y())), e->button());
    }

    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    PreviewControl* owner_;
};

PreviewControl::PreviewControl(QWidget* parent)
    : QScrollArea(parent), pageWidget_(new PreviewPage(this)), layoutTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PreviewControl"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidget(pageWidget_);
    // The page widget's size follows the zoom, set in updatePageSize, and not the viewport.
    setWidgetResizable(false);
    layoutTimer_->setInterval(0);
    connect(layoutTimer_, &QTimer::timeout, this, &PreviewControl::layoutMore);
    updatePageSize();
}

PreviewControl::~PreviewControl()
{
    // A document freed after this control (one of its children, say) must not run our handler.
    if (doc_)
        disconnect(doc_, nullptr, this, nullptr);
}

void PreviewControl::setDocument(Document* doc)
{
    // Without this the old document would go on announcing its pages here, and setting the same
    // one again would connect it twice.
    if (doc_)
        disconnect(doc_, nullptr, this, nullptr);
    doc_ = doc;
    // Zero marks that no page is shown yet; onPageAvailable relies on it to recognise the first
    // page.
    page_ = 0;
    renders_ = 0;
    // The cache is keyed by page and zoom, not by document, so an old image could otherwise pass
    // for the new document's page.
    cached_ = QImage();
    cachedPage_ = 0;
    layoutTimer_->stop();
    if (doc) {
        connect(doc, &Document::pageAvailable, this, &PreviewControl::onPageAvailable);
        // QPointers are cleared before destroyed is emitted, so doc_ is already null here and
        // updatePageSize uses a default page setup.
        connect(doc, &QObject::destroyed, this, [this] {
            layoutTimer_->stop();
            page_ = 0;
            cached_ = QImage();
            updatePageSize();
        });
        // Pages laid out earlier are replayed as if they had just arrived, so listeners hear of
        // each one.
        for (int n = 1; n <= doc->pageCount(); ++n)
            onPageAvailable(n);
        if (!doc->isComplete() && !doc->isCancelled())
            layoutTimer_->start();
    }
    updatePageSize();
    pageWidget_->update();
}

void PreviewControl::layoutMore()
{
    if (!doc_) {
        layoutTimer_->stop();
        return;
    }
    // A slice of work per turn of the event loop keeps the window responsive on long reports.
    QElapsedTimer t;
    t.start();
    // The time is checked between pages only, so a slow page can overrun the 20 ms.
    while (t.elapsed() < 20)
        if (!doc_->layoutNextPage()) {
            layoutTimer_->stop();
            break;
        }
}

void PreviewControl::onPageAvailable(int number)
{
    if (page_ == 0) {
        page_ = 1;
        // The fit is worked out again because this document's sheet may differ in size from the
        // last one.
        if (mode_ != ZoomMode::Percent)
            applyZoom(fittedZoom(mode_), mode_);
        // Needed even after applyZoom, which returns early when the percentage is unchanged
        // although the sheet size may not be.
        updatePageSize();
        pageWidget_->update();
        emit pageChanged(page_);
    }
    emit pageAvailable(number);
}

int PreviewControl::pageCount() const
{
    return doc_ ? doc_->pageCount() : 0;
}

void PreviewControl::setPageNumber(int number)
{
    const int count = pageCount();
    // Must come before the clamp, whose upper bound may not be below its lower bound of 1.
    if (count == 0)
        return;
    number = std::clamp(number, 1, count);
    // Also ends prior() on page 1 and next() on the last page: the clamped number is the current
    // one, so no signal goes out.
    if (number == page_)
        return;
    page_ = number;
    verticalScrollBar()->setValue(0);
    pageWidget_->update();
    emit pageChanged(page_);
}

void PreviewControl::first() { setPageNumber(1); }
void PreviewControl::prior() { setPageNumber(page_ - 1); }
void PreviewControl::next() { setPageNumber(page_ + 1); }
void PreviewControl::last() { setPageNumber(pageCount()); }

void PreviewControl::setZoom(int percent)
{
    applyZoom(percent, ZoomMode::Percent);
}

void PreviewControl::zoomToFit()
{
    applyZoom(fittedZoom(ZoomMode::FitPage), ZoomMode::FitPage);
}

void PreviewControl::zoomToWidth()
{
    applyZoom(fittedZoom(ZoomMode::FitWidth), ZoomMode::FitWidth);
}

int PreviewControl::fittedZoom(ZoomMode mode) const
{
    const QSizeF sheet = doc_ ? doc_->pageSetup().pageSizePixels() : PageSetup().pageSizePixels();
    // The maximum viewport size ignores scroll bars now showing, so the result does not flip as
    // they come and go. The 4 covers the 3 extra pixels of updatePageSize and leaves one spare.
    const QSize area = maximumViewportSize() - QSize(2 * kGap + 4, 2 * kGap + 4);
    double z = area.width() / sheet.width();
    // For a 794 x 1123 sheet in an 800 x 600 area, the width allows 1.00 and the height 0.53, so
    // the page is shown at 53 percent.
    if (mode == ZoomMode::FitPage)
        z = std::min(z, area.height() / sheet.height());
    else if (sheet.height() * z > area.height()) // a vertical scroll bar will take its width
        z = (area.width() - verticalScrollBar()->sizeHint().width()) / sheet.width();
    // Rounded down, since rounding up could push the sheet past the area and bring up scroll bars.
    return int(std::floor(z * 100));
}

void PreviewControl::applyZoom(int percent, ZoomMode mode)
{
    // Stored before the early return: setZoom(53) on a page already fitted at 53 must still stop
    // it from following resizes.
    mode_ = mode;
    // A very small window can give a fitted zoom of zero or less, which becomes kMinZoom.
    percent = std::clamp(percent, kMinZoom, kMaxZoom);
    if (percent == zoom_)
        return;
    zoom_ = percent;
    updatePageSize();
    pageWidget_->update();
    emit zoomChanged(zoom_);
}

void PreviewControl::updatePageSize()
{
    const QSizeF sheet = doc_ ? doc_->pageSetup().pageSizePixels() : PageSetup().pageSizePixels();
    const double s = zoom_ / 100.0;
    // Room for the border on both sides plus the 3-pixel shadow; A4 at 100 percent gives 794 + 24
    // + 3 = 821 wide.
    pageWidget_->resize(int(std::ceil(sheet.width() * s)) + 2 * kGap + 3,
                        int(std::ceil(sheet.height() * s)) + 2 * kGap + 3);
}

void PreviewControl::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    if (mode_ != ZoomMode::Percent)
        applyZoom(fittedZoom(mode_), mode_);
}

void PreviewControl::keyPressEvent(QKeyEvent* e)
{
    const bool scrolls = verticalScrollBar()->maximum() > 0;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_PageDown:
        // A page taller than the view is scrolled to its end first; only then, or with Ctrl, does
        // the key turn the page.
        if (!scrolls || ctrl || verticalScrollBar()->value() == verticalScrollBar()->maximum()) {
            next();
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (!scrolls || ctrl || verticalScrollBar()->value() == 0) {
            prior();
            return;
        }
        break;
    case Qt::Key_Home:
        if (!scrolls || ctrl) {
            first();
            return;
        }
        break;
    case Qt::Key_End:
        if (!scrolls || ctrl) {
            last();
            return;
        }
        break;
    default:
        break;
    }
    // Keys that did not turn a page go to the scroll area, which does the scrolling.
    QScrollArea::keyPressEvent(e);
}

void PreviewControl::setPageCursor(const QCursor& c)
{
    pageWidget_->setCursor(c);
}

QCursor PreviewControl::pageCursor() const
{
    return pageWidget_->cursor();
}

QImage PreviewControl::pageImage(int number)
{
    if (!doc_ || number < 1 || number > doc_->pageCount())
        return {};
    // Only the last drawn page is kept, so going back to an earlier one draws it again.
    if (cachedPage_ == number && cachedZoom_ == zoom_ && !cached_.isNull())
        return cached_;
    const double dpr = devicePixelRatioF();
    // Drawn at the screen's real resolution to stay sharp: 150 percent at a pixel ratio of 2 gives
    // 96 * 1.5 * 2 = 288 dpi.
    QImage img = renderPageImage(*doc_, number, kDesignDpi * zoom_ / 100.0 * dpr);
    img.setDevicePixelRatio(dpr);
    ++renders_;
    cached_ = img;
    cachedPage_ = number;
    cachedZoom_ = zoom_;
    return img;
}

QCursor cursorFromFile(const QString& path, const QCursor& fallback)
{
    QPixmap pm;
    if (path.isEmpty() || !pm.load(path))
        return fallback;
    // With no hot spot given, Qt uses the centre of the pixmap.
    return QCursor(pm);
}

} // namespace report
