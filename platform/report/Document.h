#pragma once
#include "platform/report/Report.h"

#include <QList>
#include <QObject>
#include <deque>
#include <memory>

class QPainter;

namespace report {

// An element as it landed on a page: everything needed to draw it, copied from the report, so a
// finished document no longer needs the report. `rect` is in design pixels from the sheet's top-left
// corner; `local` is the same box relative to the band it was printed in.
struct PlacedElement {
    ElementKind kind = ElementKind::Label;
    BandKind band = BandKind::Detail;
    QString name;
    QRectF rect;
    QRectF local;
    int row = -1; // the data row of a detail band, else -1

    // Texts
    QString text;
    QFont font;
    QColor textColor;
    Alignment alignment = Alignment::Left;
    bool transparent = true;
    QColor background;
    bool clip = false;

    // Shapes
    ShapeKind shape = ShapeKind::Rectangle;
    QColor penColor;
    qreal penWidth = 1;
    QColor fillColor;

    // Pictures
    QImage image;
    bool stretch = false;
    bool center = false;

    QRectF rectMm() const;
    QRectF rectPoints() const;
};

struct PlacedBand {
    BandKind kind = BandKind::Detail;
    QRectF rect; // design pixels from the sheet's top-left corner
    int row = -1;
};

struct Page {
    int number = 0; // from 1
    QList<PlacedBand> bands;
    QList<PlacedElement> elements; // in drawing order

    // Inspection helpers for callers and tests.
    QList<const PlacedElement*> elementsIn(BandKind band) const;
    const PlacedElement* find(const QString& name) const; // first element of that name
    QStringList texts(BandKind band) const;               // texts of the band's text elements, in order
    int bandCount(BandKind band) const;
};

// The printer output of a report: its pages, laid out all at once or one by one as they are asked for.
// Pages are light (lists of placed elements); images are drawn only when a page is rendered, so a long
// report prints or goes to PDF one page at a time.
class Document : public QObject {
    Q_OBJECT
public:
    ~Document() override;

    const PageSetup& pageSetup() const { return page_; }
    QString title() const { return title_; }

    // Pages laid out so far.
    int pageCount() const { return int(pages_.size()); }
    const Page& page(int number) const; // from 1; an empty page (number 0) out of range
    bool isComplete() const { return complete_; }
    bool isCancelled() const { return cancelled_; }

    // Lays out one more page; false when there is none (complete or cancelled).
    bool layoutNextPage();
    // Lays out what is left.
    void finish();
    // Stops laying out and printing; the pages so far stay.
    void cancel();
    // Drops a page's content once it is drawn (its number stays counted), so printing and writing a
    // PDF hold one page at a time. Only for a document that nothing shows.
    void dropPage(int number);
    void setDropsDrawnPages(bool on) { dropsDrawnPages_ = on; }
    // Pages laid out from now on are counted and numbered but hold nothing: for knowing how many there
    // are without placing their elements. Set before the first page.
    void setCountsOnly(bool on);
    bool dropsDrawnPages() const { return dropsDrawnPages_; }

signals:
    void pageAvailable(int number);
    void completed();

private:
    friend class Report;
    struct Paginator;
    Document(const Report& r);
    PageSetup page_;
    QString title_;
    std::deque<Page> pages_;
    std::unique_ptr<Paginator> paginator_;
    bool complete_ = false;
    bool cancelled_ = false;
    bool dropsDrawnPages_ = false;
};

} // namespace report
