#pragma once
#include "platform/report/DataSource.h"
#include "platform/report/Page.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The band report engine. A layout is built in code, laid out into pages (Document) and drawn
// (Render.h, PreviewControl.h):
//
//     report::Report rep;
//     rep.setDataSource(&rows);                      // any report::DataSource
//     rep.page().paper = report::kPaperA4;           // millimetres
//     auto* detail = rep.addBand(report::BandKind::Detail);
//     auto* cell = detail->addFieldText("Score");    // design pixels, relative to the band
//     cell->setPosition(1, 3);
//     cell->setMask("0.00");
//     detail->setHeight(cell->height() + 3);
//     rep.addBand(report::BandKind::Summary)->addExpression("Sum(Score)");
//     auto doc = rep.prepare();                      // doc->page(1).elements: what landed where
//     report::writePdf(*doc, path);

namespace report {

class Band;
class Document;
class Report;

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };
QString bandKindName(BandKind k);

enum class ElementKind { Label, FieldText, Expression, Shape, Picture };
enum class Alignment { Left = 0, Right = 1, Center = 2 };
enum class ShapeKind { Rectangle, VerticalLine, HorizontalLine, Ellipse };

// The font reports print with when none is set: "宋体" 9 points.
QFont defaultReportFont();
// The font as it is drawn: sizes in points, and a CJK family behind any family this machine lacks, so
// Chinese text always has glyphs and its metrics do not depend on the machine's default font.
QFont resolveFont(const QFont& f);
// Width and height of a line of text in design pixels, rounded up to whole pixels.
QSizeF textSize(const QString& text, const QFont& font);

// Something printed in a band. Position and size are design pixels relative to the band's top-left
// corner; a negative top reaches into the band above (grid lines closing on the previous row do so).
class Element {
public:
    virtual ~Element() = default;
    virtual ElementKind kind() const = 0;

    Band* band() const { return band_; }
    // Moves the element into another band of the same report, at the end of its drawing order;
    // false (and nothing moves) for a band of another report.
    bool setBand(Band* target);
    QString name() const { return name_; }
    void setName(const QString& n) { name_ = n; }

    qreal left() const { return left_; }
    qreal top() const { return top_; }
    virtual qreal width() const { return width_; }
    virtual qreal height() const { return height_; }
    void setLeft(qreal v) { left_ = v; }
    void setTop(qreal v) { top_ = v; }
    virtual void setWidth(qreal v) { width_ = v; }
    virtual void setHeight(qreal v) { height_ = v; }
    void setPosition(qreal left, qreal top) { left_ = left; top_ = top; }
    void setGeometry(qreal left, qreal top, qreal width, qreal height);
    QRectF geometry() const { return {left(), top(), width(), height()}; }

    // Whether it prints; an element that does not print takes no part in the layout.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

protected:
    Element() = default;
    qreal left_ = 0, top_ = 0, width_ = 65, height_ = 17;

private:
    friend class Band;
    Band* band_ = nullptr;
    QString name_;
    bool enabled_ = true;
};

// The common part of labels, field texts and expressions. With auto size the element takes the height
// of a line of its font whenever the font changes (a height set afterwards holds) and, when printed,
// the width of its text; otherwise the text is drawn inside the element's box and clipped to it.
class TextElement : public Element {
public:
    QFont font() const { return font_; }
    void setFont(const QFont& f);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& c) { textColor_ = c; }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }
    // Placed by its alignment across the whole band width instead of at its own left.
    bool alignToBand() const { return alignToBand_; }
    void setAlignToBand(bool on) { alignToBand_ = on; }
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on) { transparent_ = on; }
    QColor background() const { return background_; }
    void setBackground(const QColor& c) { background_ = c; }

protected:
    TextElement();
    virtual void textChanged();

private:
    QFont font_;
    QColor textColor_ = Qt::black;
    QColor background_ = Qt::white;
    Alignment alignment_ = Alignment::Left;
    bool alignToBand_ = false;
    bool autoSize_ = true;
    bool transparent_ = false;
};

// A fixed caption. With auto size its width follows the caption and the font at once, so a layout can
// place other elements by it; a right-aligned label keeps its right edge, a centred one its centre.
class Label : public TextElement {
public:
    ElementKind kind() const override { return ElementKind::Label; }
    QString caption() const { return caption_; }
    void setCaption(const QString& c);
    qreal width() const override;
    void setWidth(qreal v) override; // ignored with auto size

protected:
    void textChanged() override;

private:
    QString caption_;
};

// How a value prints: through the mask when there is one (numbers by text::formatFloat, dates and times
// by a date pattern such as "yyyy-mm-dd", in which m is the month and n the minute), else numbers as
// they are (up to 15 significant digits), dates in the short date format, nulls as nothing. A date
// field may hold its storage text ('YYYY-MM-DD'). Masks do not apply to texts.
QString displayText(const QVariant& value, FieldType type = FieldType::Unknown, const QString& mask = {});

// A field of the report's data source, of the row being printed, shown through a display mask:
// numbers by text::formatFloat ("0.00"), dates by the date pattern of the mask ("yyyy-mm-dd" style,
// m month, n minute); without a mask dates print in the short date format and numbers as they are.
class FieldText : public TextElement {
public:
    ElementKind kind() const override { return ElementKind::FieldText; }
    QString field() const { return field_; }
    void setField(const QString& f) { field_ = f; }
    QString mask() const { return mask_; }
    void setMask(const QString& m) { mask_ = m; }

private:
    QString field_;
    QString mask_;
};

// An expression evaluated at print time: "PAGENUMBER", a field name, or an aggregate over the detail
// rows printed so far, "Sum(field)", "Average(field)", "Count", "Min(field)", "Max(field)"; a field may
// be written with its dataset's name ("Sum(ClientDataSet1.Score)"), names are matched without regard to
// case. Null values take no part in an aggregate. With reset after print, the aggregate starts again
// after each time the element prints (a total per page when it sits in the page footer). An empty
// expression prints nothing; one that cannot be read prints nothing and tells why in error().
class Expression : public TextElement {
public:
    enum class Function { None, PageNumber, Field, Sum, Average, Count, Min, Max, Invalid };

    ElementKind kind() const override { return ElementKind::Expression; }
    QString expression() const { return expression_; }
    void setExpression(const QString& e);
    QString mask() const { return mask_; }
    void setMask(const QString& m) { mask_ = m; }
    bool resetAfterPrint() const { return resetAfterPrint_; }
    void setResetAfterPrint(bool on) { resetAfterPrint_ = on; }

    Function function() const { return function_; }
    QString argument() const { return argument_; } // the field, without a dataset prefix
    bool isAggregate() const;
    QString error() const { return error_; }

private:
    QString expression_;
    QString mask_;
    QString argument_;
    QString error_;
    Function function_ = Function::None;
    bool resetAfterPrint_ = false;
};

// A rectangle, ellipse, or a vertical or horizontal line through the middle of its box.
class Shape : public Element {
public:
    ElementKind kind() const override { return ElementKind::Shape; }
    ShapeKind shape() const { return shape_; }
    void setShape(ShapeKind s) { shape_ = s; }
    QColor penColor() const { return penColor_; }
    void setPenColor(const QColor& c) { penColor_ = c; }
    qreal penWidth() const { return penWidth_; }
    void setPenWidth(qreal w) { penWidth_ = w; }
    // Fill of rectangles and ellipses; an invalid colour leaves them unfilled.
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& c) { fillColor_ = c; }

private:
    ShapeKind shape_ = ShapeKind::Rectangle;
    QColor penColor_ = Qt::black;
    qreal penWidth_ = 1;
    QColor fillColor_ = Qt::white;
};

// An image in the element's box: stretched to it, or at its own size (one image pixel a design pixel),
// centred or at the top-left, clipped to the box.
class Picture : public Element {
public:
    ElementKind kind() const override { return ElementKind::Picture; }
    QImage image() const { return image_; }
    void setImage(const QImage& i) { image_ = i; }
    bool stretch() const { return stretch_; }
    void setStretch(bool on) { stretch_ = on; }
    bool center() const { return center_; }
    void setCenter(bool on) { center_ = on; }

private:
    QImage image_;
    bool stretch_ = false;
    bool center_ = false;
};

// A horizontal strip of the page. Bands are as wide as the page inside its margins.
class Band {
public:
    BandKind kind() const { return kind_; }
    Report* report() const { return report_; }
    qreal height() const { return height_; }
    void setHeight(qreal h) { height_ = h; }
    qreal width() const; // the printable width of the report's page, design pixels
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Column header only: print it again at the top of every page, not only on the first.
    bool repeatOnEveryPage() const { return repeat_; }
    void setRepeatOnEveryPage(bool on) { repeat_ = on; }

    Label* addLabel(const QString& caption = {});
    FieldText* addFieldText(const QString& field = {});
    Expression* addExpression(const QString& expression = {});
    Shape* addShape(ShapeKind shape = ShapeKind::Rectangle);
    Picture* addPicture(const QImage& image = {});
    // Removes and frees the element; false when it is not one of this band's.
    bool removeElement(Element* e);
    void clear();

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    // The first element of that name, or null.
    Element* element(const QString& name) const;

private:
    friend class Report;
    friend class Element;
    Band(Report* r, BandKind k) : report_(r), kind_(k) {}
    template<class T> T* add();
    Report* report_;
    BandKind kind_;
    qreal height_ = 40;
    bool enabled_ = true;
    bool repeat_ = true;
    std::vector<std::unique_ptr<Element>> elements_;
};

// A band report: the page, the bands and the data. Pages are the page header (on the first page only
// with firstPageHeader), the title (first page only), the column header (first page, and every page
// when it repeats), one detail band a data row, the summary after the last row, and the page footer at
// the bottom of each page (on the last page only with lastPageFooter). A page breaks between two detail
// bands, never inside one; a band that does not fit an otherwise empty page is printed anyway.
class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup& page() { return page_; }
    const PageSetup& page() const { return page_; }
    void setPage(const PageSetup& p) { page_ = p; }

    // Not owned; must outlive every layout of this report.
    const DataSource* dataSource() const { return data_; }
    void setDataSource(const DataSource* d) { data_ = d; }

    QString title() const { return title_; } // the print job's and the PDF's title
    void setTitle(const QString& t) { title_ = t; }

    bool firstPageHeader() const { return firstPageHeader_; }
    void setFirstPageHeader(bool on) { firstPageHeader_ = on; }
    bool lastPageFooter() const { return lastPageFooter_; }
    void setLastPageFooter(bool on) { lastPageFooter_ = on; }
    // Without rows: one page of the other bands when true, no page at all when false.
    bool printIfEmpty() const { return printIfEmpty_; }
    void setPrintIfEmpty(bool on) { printIfEmpty_ = on; }

    // The band of that kind, created on first ask.
    Band* addBand(BandKind k);
    // The band of that kind, or null.
    Band* band(BandKind k) const;
    void removeBand(BandKind k);
    // Bands in print order.
    std::vector<Band*> bands() const;
    // The first element of that name in any band, or null.
    Element* element(const QString& name) const;

    // Lays out every page at once.
    std::unique_ptr<Document> prepare() const;
    // A document whose pages are laid out as they are asked for (Document::layoutNextPage, or a
    // PreviewControl showing it); the report must stay alive until the document is complete.
    std::unique_ptr<Document> start() const;

    // Preview: the handler gets a document laid out on demand and returns when its window closes.
    // Without one, a plain preview dialog runs modally.
    using PreviewHandler = std::function<void(Document&)>;
    void setPreviewHandler(PreviewHandler h) { previewHandler_ = std::move(h); }
    void preview() const;
    // The print dialog, and on OK the pages to the chosen printer; false when cancelled.
    bool print(QWidget* parent = nullptr) const;

private:
    PageSetup page_;
    const DataSource* data_ = nullptr;
    QString title_;
    bool firstPageHeader_ = true;
    bool lastPageFooter_ = true;
    bool printIfEmpty_ = true;
    std::vector<std::unique_ptr<Band>> bands_;
    PreviewHandler previewHandler_;
};

} // namespace report
