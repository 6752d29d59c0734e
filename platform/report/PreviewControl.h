#pragma once
#include "platform/report/Document.h"

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QScrollArea>

class QTimer;

namespace report {

class PreviewPage;

// Shows one page of a document at a time, drawn when it is shown and only then, at a zoom in percent
// (100 = the sheet's real size on a 96-dpi screen). A document that is not complete yet is laid out
// page by page in the background; each new page is announced by pageAvailable.
class PreviewControl : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 1000;
    enum class ZoomMode { Percent, FitPage, FitWidth };

    explicit PreviewControl(QWidget* parent = nullptr);
    ~PreviewControl() override;

    // Not owned; null shows nothing. Shows page 1 as soon as it exists.
    void setDocument(Document* doc);
    Document* document() const { return doc_; }

    int zoom() const { return zoom_; }
    ZoomMode zoomMode() const { return mode_; }
    // Clamped to kMinZoom..kMaxZoom.
    void setZoom(int percent);
    // The whole page, or the page's width, in the visible area; kept so while the control is resized.
    void zoomToFit();
    void zoomToWidth();

    // From 1; 0 while the document has no page.
    int pageNumber() const { return page_; }
    int pageCount() const;
    // Clamped to the pages laid out so far.
    void setPageNumber(int number);
    void first();
    void prior();
    void next();
    void last();

    // The cursor over the page (zoom-in and zoom-out cursors of a preview window).
    void setPageCursor(const QCursor& c);
    QCursor pageCursor() const;

    // The page as shown at the current zoom, drawn on first ask and kept while the zoom stays.
    QImage pageImage(int number);
    // Pages drawn since the document was set; a page drawn again after a zoom counts again.
    int renderCount() const { return renders_; }

signals:
    void pageAvailable(int number);
    void pageChanged(int number);
    void zoomChanged(int percent);
    // A click on the page, at a point of the sheet in millimetres.
    void clicked(QPointF positionMm, Qt::MouseButton button);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // Page Up / Page Down / Home / End (with Ctrl when the page scrolls) move between pages.
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class PreviewPage;
    void onPageAvailable(int number);
    void layoutMore();
    void applyZoom(int percent, ZoomMode mode);
    int fittedZoom(ZoomMode mode) const;
    void updatePageSize();

    QPointer<Document> doc_;
    PreviewPage* pageWidget_;
    QTimer* layoutTimer_;
    int zoom_ = 100;
    ZoomMode mode_ = ZoomMode::Percent;
    int page_ = 0;
    int renders_ = 0;
    int cachedPage_ = 0;
    int cachedZoom_ = 0;
    QImage cached_;
};

// Loads a cursor picture (.ico, .cur as an image, .png), hot spot in its middle; `fallback` when the
// file is missing or unreadable.
QCursor cursorFromFile(const QString& path, const QCursor& fallback = QCursor(Qt::ArrowCursor));

} // namespace report
