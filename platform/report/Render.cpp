#include "platform/report/Render.h"

#include "platform/ui/Modal.h"

#include <QDir>
#include <QFontDatabase>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace report {

namespace {

PrintDialogRunner& dialogRunner()
{
    static PrintDialogRunner runner;
    return runner;
}

// A font as the painter draws it, with what the single-line shortcut needs to know about it.
struct PaintFont {
    QFont source;   // the element's font
    QFont resolved; // as handed to the painter
    qreal ascent = 0;
    bool plain = false;           // no decorations: a line is its glyphs and nothing else
    std::array<bool, 95> ascii{}; // printable ASCII the font's first face has glyphs for
    // Chinese runs are drawn with the font's face for Chinese; usable when its ascent is the same.
    bool han = false;
    QRawFont hanFace;
    std::array<bool, 95> hanAscii{}; // printable ASCII that face has glyphs for (inside Chinese runs)
};

// Pens and fonts are set only when they change: each change is a state change in the printer's or
// PDF's page stream, and rows of cells repeat the same few over and over.
class PaintState {
public:
    explicit PaintState(QPainter& p) : p_(p) {}

    const PaintFont& font(const QFont& f)
    {
        if (current_ && current_->source == f)
            return *current_;
        PaintFont* found = nullptr;
        for (auto& pf : fonts_)
            if (pf->source == f) {
                found = pf.get();
                break;
            }
        if (!found) {
            auto pf = std::make_unique<PaintFont>();
            pf->source = f;
            pf->resolved = resolveFont(f);
            p_.setFont(pf->resolved);
            const QFont& drawn = p_.font();
            pf->ascent = QFontMetricsF(drawn).ascent();
            pf->plain = !drawn.underline() && !drawn.overline() && !drawn.strikeOut();
            const QRawFont raw = QRawFont::fromFont(drawn);
            for (int c = 0; c < int(pf->ascii.size()); ++c)
                pf->ascii[size_t(c)] = raw.isValid() && raw.supportsCharacter(char32_t(0x20 + c));
            pf->hanFace = QRawFont::fromFont(drawn, QFontDatabase::SimplifiedChinese);
            if (pf->hanFace.isValid() && pf->hanFace.supportsCharacter(char32_t(0x4e2d))) {
                // A laid-out Chinese line must sit at the same ascent as a Latin one.
                QTextLayout probe(QStringLiteral("中"), drawn, p_.device());
                probe.beginLayout();
                const QTextLine line = probe.createLine();
                probe.endLayout();
                pf->han = line.isValid() && line.ascent() == pf->ascent;
                for (int c = 0; c < int(pf->hanAscii.size()); ++c)
                    pf->hanAscii[size_t(c)] = pf->han && pf->hanFace.supportsCharacter(char32_t(0x20 + c));
            }
            found = pf.get();
            fonts_.push_back(std::move(pf));
        } else {
            p_.setFont(found->resolved);
        }
        current_ = found;
        return *found;
    }

    void textPen(const QColor& c)
    {
        if (pen_ != Pen::Text || textColor_ != c) {
            p_.setPen(c);
            pen_ = Pen::Text;
            textColor_ = c;
        }
    }

    void shapePen(const QColor& c, double width)
    {
        if (width <= 0) {
            if (pen_ != Pen::None) {
                p_.setPen(Qt::NoPen);
                pen_ = Pen::None;
            }
            return;
        }
        if (pen_ == Pen::Shape && shapeColor_ == c && shapeWidth_ == width)
            return;
        QPen pen(c);
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p_.setPen(pen);
        pen_ = Pen::Shape;
        shapeColor_ = c;
        shapeWidth_ = width;
    }

private:
    enum class Pen { Unknown, Text, Shape, None };
    QPainter& p_;
    std::vector<std::unique_ptr<PaintFont>> fonts_;
    PaintFont* current_ = nullptr;
    Pen pen_ = Pen::Unknown;
    QColor textColor_;
    QColor shapeColor_;
    double shapeWidth_ = 0;
};

// A position as text layouts keep it: 1/64 of a pixel, cut towards zero.
double toFixedGrid(double v)
{
    return std::trunc(v * 64) / 64;
}

// Left-aligned single-line text that is not clipped and whose characters all come from the first
// face of their run (Latin and Chinese runs, faces of one ascent) lands exactly where a laid-out line
// would put it: at the box's top plus that ascent. Drawing it at that baseline skips the line layout.
bool drawsAsLine(const PaintFont& f, const PlacedElement& e)
{
    if (e.clip || e.alignment != Alignment::Left || !f.plain)
        return false;
    bool chinese = false;
    for (const QChar c : e.text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) {
            if (!f.ascii[u - 0x20])
                return false;
        } else if (u >= 0x4e00 && u <= 0x9fff) {
            if (!f.han || !f.hanFace.supportsCharacter(char32_t(u)))
                return false;
            chinese = true;
        } else {
            return false;
        }
    }
    if (chinese) // Latin characters next to Chinese ones are drawn in the Chinese run
        for (const QChar c : e.text) {
            const char16_t u = c.unicode();
            if (u <= 0x7e && !f.hanAscii[u - 0x20])
                return false;
        }
    return true;
}

int textFlags(const PlacedElement& e)
{
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    switch (e.alignment) {
    case Alignment::Left: flags |= Qt::AlignLeft; break;
    case Alignment::Right: flags |= Qt::AlignRight; break;
    case Alignment::Center: flags |= Qt::AlignHCenter; break;
    }
    if (!e.clip)
        flags |= Qt::TextDontClip;
    return flags;
}

// Shapes are snapped to whole device pixels, so lines of equal width print equally wide wherever the
// margins put them.
QRectF snapped(const QRectF& design, double s)
{
    return QRectF(QPointF(std::round(design.left() * s), std::round(design.top() * s)),
                  QPointF(std::round(design.right() * s), std::round(design.bottom() * s)));
}

void drawShape(QPainter& p, PaintState& state, const PlacedElement& e, double s)
{
    const QRectF r = snapped(e.rect, s);
    const double pw = e.penWidth > 0 ? std::max(1.0, std::round(e.penWidth * s)) : 0;
    state.shapePen(e.penColor, pw);
    // Outlines lie inside the box, as on screen, so a rectangle W pixels wide covers exactly W pixels.
    const double inset = pw / 2;
    switch (e.shape) {
    case ShapeKind::Rectangle:
    case ShapeKind::Ellipse: {
        p.setBrush(e.fillColor.isValid() ? QBrush(e.fillColor) : QBrush(Qt::NoBrush));
        const QRectF rr = r.adjusted(inset, inset, -inset, -inset);
        if (e.shape == ShapeKind::Rectangle) {
            p.drawRect(rr);
        } else {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawEllipse(rr);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        break;
    }
    case ShapeKind::VerticalLine: {
        const double x = std::round((e.rect.x() + std::floor(e.rect.width() / 2)) * s) + inset;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        break;
    }
    case ShapeKind::HorizontalLine: {
        const double y = std::round((e.rect.y() + std::floor(e.rect.height() / 2)) * s) + inset;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        break;
    }
    }
}

void drawPicture(QPainter& p, const PlacedElement& e, const QRectF& r, double s)
{
    if (e.image.isNull())
        return;
    if (e.stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(r, e.image);
        return;
    }
    const QSizeF size(e.image.width() * s, e.image.height() * s);
    QPointF at = r.topLeft();
    if (e.center)
        at = r.center() - QPointF(size.width() / 2, size.height() / 2);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawImage(QRectF(at, size), e.image);
    p.restore();
}

} // namespace

void renderPage(QPainter& p, const Page& page, double dpi)
{
    const double s = dpi / kDesignDpi;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    PaintState state(p);
    // Painters lay text out left to right unless told otherwise (their direction is "auto").
    const bool leftToRight = p.layoutDirection() != Qt::RightToLeft;
    for (const PlacedElement& e : page.elements) {
        const QRectF r(e.rect.x() * s, e.rect.y() * s, e.rect.width() * s, e.rect.height() * s);
        switch (e.kind) {
        case ElementKind::Shape:
            drawShape(p, state, e, s);
            break;
        case ElementKind::Picture:
            drawPicture(p, e, r, s);
            break;
        default: {
            if (!e.transparent && e.background.isValid())
                p.fillRect(r, e.background);
            if (e.text.isEmpty())
                break;
            const PaintFont& font = state.font(e.font);
            state.textPen(e.textColor);
            if (leftToRight && drawsAsLine(font, e)) {
                p.drawText(QPointF(r.x(), toFixedGrid(r.y()) + font.ascent), e.text);
            } else if (e.clip) {
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
                p.drawText(r, textFlags(e), e.text);
                p.restore();
            } else {
                p.drawText(r, textFlags(e), e.text);
            }
            break;
        }
        }
    }
    p.restore();
}

QImage renderPageImage(const Document& doc, int number, double dpi)
{
    if (number < 1 || number > doc.pageCount())
        return {};
    const QSizeF px = doc.pageSetup().pageSizePixels();
    const double s = dpi / kDesignDpi;
    QImage img(QSize(int(std::ceil(px.width() * s)), int(std::ceil(px.height() * s))), QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, doc.page(number), dpi);
    return img;
}

bool writePdf(Document& doc, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        constexpr int dpi = 600;
        writer.setResolution(dpi);
        writer.setPageLayout(doc.pageSetup().pageLayout());
        writer.setTitle(doc.title());
        writer.setCreator(QStringLiteral("Halvern"));
        QPainter p;
        if (!p.begin(&writer))
            return fail(QStringLiteral("无法生成PDF文件“%1”。").arg(QDir::toNativeSeparators(path)));
        for (int n = 1;; ++n) {
            while (doc.pageCount() < n && doc.layoutNextPage()) {
            }
            if (n > doc.pageCount())
                break;
            if (n > 1)
                writer.newPage();
            renderPage(p, doc.page(n), dpi);
            if (doc.dropsDrawnPages())
                doc.dropPage(n);
        }
        p.end();
    }
    if (doc.isCancelled()) {
        file.cancelWriting();
        return fail(QStringLiteral("已取消。"));
    }
    if (!file.commit())
        return fail(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

void setUpPrinter(const Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(doc.pageSetup().pageLayout());
    printer.setDocName(doc.title());
}

bool printDocument(Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : std::numeric_limits<int>::max();
    const double dpi = printer.resolution();
    bool first = true;
    for (int n = from; n <= to; ++n) {
        while (doc.pageCount() < n && doc.layoutNextPage()) {
        }
        if (n > doc.pageCount() || doc.isCancelled())
            break;
        if (!first)
            printer.newPage();
        first = false;
        renderPage(p, doc.page(n), dpi);
        if (doc.dropsDrawnPages())
            doc.dropPage(n);
    }
    if (doc.isCancelled())
        printer.abort();
    p.end();
    return !doc.isCancelled();
}

void setPrintDialogRunner(PrintDialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

bool runPrintDialog(QPrinter& printer, QWidget* parent, int pageCount)
{
    if (dialogRunner())
        return dialogRunner()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (pageCount > 0) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, pageCount);
    }
    return ui::showModal(dialog) == QDialog::Accepted;
}

bool printWithDialog(Document& doc, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(doc, printer);
    // Pages are light until drawn, so the whole document is laid out to offer its page range.
    doc.finish();
    if (!runPrintDialog(printer, parent, doc.pageCount()))
        return false;
    return printDocument(doc, printer);
}

bool printWithDialog(const std::function<std::unique_ptr<Document>()>& start, QWidget* parent)
{
    // The page range needs the page count: a first pass lays out and drops each page, the printing
    // pass lays them out again and drops each once drawn, so no pass holds the whole document.
    auto counting = start();
    counting->setCountsOnly(true);
    while (counting->layoutNextPage())
        counting->dropPage(counting->pageCount());
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(*counting, printer);
    const int pages = counting->pageCount();
    counting.reset();
    if (!runPrintDialog(printer, parent, pages))
        return false;
    auto doc = start();
    doc->setDropsDrawnPages(true);
    return printDocument(*doc, printer);
}

} // namespace report
