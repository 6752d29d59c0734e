#include "platform/report/Document.h"

#include "platform/text/Dates.h"
#include "platform/text/Numbers.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace report {

// ---- values

namespace {

FieldType typeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// Date patterns are written the old way: m is a month unless it follows an hour, n is a minute.
QString qtDatePattern(const QString& mask)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = mask.indexOf(c, i + 1);
            const QString lit = mask.mid(i + 1, (close < 0 ? mask.size() : close) - i - 1);
            out += QLatin1Char('\'') + QString(lit).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            i = close < 0 ? mask.size() : close + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < mask.size() && mask[i + n].toLower() == c.toLower())
            ++n;
        const QChar l = c.toLower();
        if (l == QLatin1Char('m'))
            out += QString(n, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
        else if (l == QLatin1Char('n'))
            out += QString(n, QLatin1Char('m'));
        else if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('h') || l == QLatin1Char('s'))
            out += QString(n, l);
        else if (c.isLetter())
            out += QLatin1Char('\'') + QString(n, c) + QLatin1Char('\'');
        else
            out += QString(n, c);
        if (l == QLatin1Char('h'))
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += n;
    }
    return out;
}

QString plainNumber(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

} // namespace

QString displayText(const QVariant& value, FieldType type, const QString& mask)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (type == FieldType::Unknown)
        type = typeOfValue(value);
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoIncrement:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        if (!mask.isEmpty())
            return text::formatFloat(mask, d);
        if (type == FieldType::Integer || type == FieldType::AutoIncrement)
            return QString::number(value.toLongLong());
        return plainNumber(d);
    }
    case FieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QString ? text::dateFromStorage(value.toString()) : value.toDate();
        if (!d.isValid())
            return value.toString();
        return mask.isEmpty() ? text::shortDate(d) : d.toString(qtDatePattern(mask));
    }
    case FieldType::DateTime: {
        // A date held as a date prints as itself: turning it into a local date-time first costs a
        // time-zone look-up per cell.
        if (mask.isEmpty() && value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return text::shortDate(value.toDate());
        const QDateTime dt = value.typeId() == QMetaType::QString ? text::dateTimeFromStorage(value.toString())
                                                                  : value.toDateTime();
        if (!dt.isValid())
            return value.toString();
        if (!mask.isEmpty())
            return dt.toString(qtDatePattern(mask));
        // A date kept in a date-time column prints as the date alone, as the grid shows it.
        return dt.time() == QTime(0, 0) ? text::shortDate(dt.date()) : text::shortDateTime(dt);
    }
    case FieldType::Time: {
        const QTime t = value.toTime();
        if (!t.isValid())
            return value.toString();
        return t.toString(mask.isEmpty() ? QStringLiteral("h:mm:ss") : qtDatePattern(mask));
    }
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// ---- inspection

QRectF PlacedElement::rectMm() const
{
    return {pixelsToMm(rect.x()), pixelsToMm(rect.y()), pixelsToMm(rect.width()), pixelsToMm(rect.height())};
}

QRectF PlacedElement::rectPoints() const
{
    const double k = kPointsPerInch / kDesignDpi;
    return {rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k};
}

QList<const PlacedElement*> Page::elementsIn(BandKind band) const
{
    QList<const PlacedElement*> out;
    for (const PlacedElement& e : elements)
        if (e.band == band)
            out << &e;
    return out;
}

const PlacedElement* Page::find(const QString& name) const
{
    for (const PlacedElement& e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

QStringList Page::texts(BandKind band) const
{
    QStringList out;
    for (const PlacedElement& e : elements)
        if (e.band == band && e.kind != ElementKind::Shape && e.kind != ElementKind::Picture)
            out << e.text;
    return out;
}

int Page::bandCount(BandKind band) const
{
    int n = 0;
    for (const PlacedBand& b : bands)
        n += b.kind == band;
    return n;
}

// ---- pagination

namespace {

struct Aggregate {
    double sum = 0;
    qint64 count = 0;
    qint64 rows = 0;
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool integral = true;
    void reset() { *this = Aggregate(); }
};

} // namespace

struct Document::Paginator {
    enum class Stage { Rows, Summary, Done };

    const Report& report;
    const DataSource* data;
    int rows;
    int nextRow = 0;
    int lastRow = -1;
    Stage stage = Stage::Rows;
    std::vector<const Expression*> aggregates;
    QHash<const Expression*, Aggregate> totals;

    Page page;
    qsizetype elementsPerPage = 0; // the most a page held so far: the next one is sized for it at once
    double y = 0;
    double bottom = 0;
    bool bodyPlaced = false;
    bool countsOnly = false; // only where the bands go: page breaks depend on band heights alone

    explicit Paginator(const Report& r)
        : report(r), data(r.dataSource()), rows(data ? data->rowCount() : 0)
    {
        for (Band* b : r.bands())
            for (const auto& e : b->elements())
                if (e->kind() == ElementKind::Expression && static_cast<const Expression*>(e.get())->isAggregate())
                    aggregates.push_back(static_cast<const Expression*>(e.get()));
    }

    const Band* active(BandKind k) const
    {
        const Band* b = report.band(k);
        return b && b->enabled() ? b : nullptr;
    }

    void accumulate(int row)
    {
        for (const Expression* e : aggregates) {
            Aggregate& a = totals[e];
            ++a.rows;
            if (e->argument().isEmpty())
                continue;
            const QVariant v = data->value(row, e->argument());
            if (!v.isValid() || v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                continue;
            const FieldType t = data->fieldType(e->argument());
            const bool integral = t == FieldType::Unknown ? typeOfValue(v) == FieldType::Integer
                                                          : (t == FieldType::Integer || t == FieldType::AutoIncrement);
            a.integral = a.integral && integral;
            a.sum += d;
            ++a.count;
            a.min = std::min(a.min, d);
            a.max = std::max(a.max, d);
        }
    }

    QString evaluate(const Expression& e, int row) const
    {
        using F = Expression::Function;
        const Aggregate a = totals.value(&e);
        auto number = [&](double v, bool integral) {
            if (!e.mask().isEmpty())
                return text::formatFloat(e.mask(), v);
            return integral ? QString::number(qint64(v)) : plainNumber(v);
        };
        switch (e.function()) {
        case F::PageNumber:
            return number(page.number, true);
        case F::Field:
            return !data || row < 0 ? QString() : displayText(data->value(row, e.argument()), data->fieldType(e.argument()), e.mask());
        case F::Sum:
            return number(a.sum, a.integral);
        case F::Average:
            return number(a.count ? a.sum / double(a.count) : 0.0, false);
        case F::Count:
            return number(double(e.argument().isEmpty() ? a.rows : a.count), true);
        case F::Min:
            return a.count ? number(a.min, a.integral) : QString();
        case F::Max:
            return a.count ? number(a.max, a.integral) : QString();
        default:
            return {};
        }
    }

    void place(const Band& band, int row)
    {
        if (countsOnly) {
            y += band.height();
            return;
        }
        const QRectF bandRect(mmToPixels(report.page().leftMargin), y, band.width(), band.height());
        page.bands.append({band.kind(), bandRect, row});
        const int fieldRow = row >= 0 ? row : (lastRow >= 0 ? lastRow : (rows > 0 ? 0 : -1));
        std::vector<const Expression*> printed;
        for (const auto& ptr : band.elements()) {
            const Element& el = *ptr;
            if (!el.enabled())
                continue;
            PlacedElement pe;
            pe.kind = el.kind();
            pe.band = band.kind();
            pe.name = el.name();
            pe.row = row;
            QRectF local = el.geometry();
            if (auto* t = dynamic_cast<const TextElement*>(&el)) {
                switch (el.kind()) {
                case ElementKind::Label:
                    pe.text = static_cast<const Label&>(el).caption();
                    break;
                case ElementKind::FieldText: {
                    const auto& f = static_cast<const FieldText&>(el);
                    if (data && fieldRow >= 0)
                        pe.text = displayText(data->value(fieldRow, f.field()), data->fieldType(f.field()), f.mask());
                    break;
                }
                default: {
                    const auto& x = static_cast<const Expression&>(el);
                    pe.text = evaluate(x, fieldRow);
                    if (x.resetAfterPrint() && x.isAggregate())
                        printed.push_back(&x);
                    break;
                }
                }
                pe.font = t->font();
                pe.textColor = t->textColor();
                pe.alignment = t->alignment();
                pe.transparent = t->transparent();
                pe.background = t->background();
                pe.clip = !t->autoSize();
                if (t->autoSize() && el.kind() != ElementKind::Label) {
                    const qreal w = textSize(pe.text, t->font()).width();
                    if (t->alignment() == Alignment::Right)
                        local.setLeft(local.right() - w);
                    else if (t->alignment() == Alignment::Center)
                        local.setLeft(local.center().x() - w / 2);
                    local.setWidth(w);
                }
                if (t->alignToBand()) {
                    if (!t->autoSize()) {
                        local.setLeft(0);
                        local.setWidth(band.width());
                    } else if (t->alignment() == Alignment::Left) {
                        local.moveLeft(0);
                    } else if (t->alignment() == Alignment::Right) {
                        local.moveLeft(band.width() - local.width());
                    } else {
                        local.moveLeft((band.width() - local.width()) / 2);
                    }
                }
            } else if (el.kind() == ElementKind::Shape) {
                const auto& s = static_cast<const Shape&>(el);
                pe.shape = s.shape();
                pe.penColor = s.penColor();
                pe.penWidth = s.penWidth();
                pe.fillColor = s.fillColor();
            } else {
                const auto& p = static_cast<const Picture&>(el);
                pe.image = p.image();
                pe.stretch = p.stretch();
                pe.center = p.center();
            }
            pe.local = local;
            pe.rect = local.translated(bandRect.topLeft());
            page.elements.append(std::move(pe));
        }
        for (const Expression* e : printed)
            totals[e].reset();
        y += band.height();
    }

    bool fits(const Band& b) const { return !bodyPlaced || y + b.height() <= bottom + 1e-6; }

    void open(int number)
    {
        page = Page();
        page.number = number;
        if (!countsOnly)
            page.elements.reserve(elementsPerPage);
        const QSizeF size = report.page().pageSizePixels();
        y = mmToPixels(report.page().topMargin);
        bottom = size.height() - mmToPixels(report.page().bottomMargin);
        if (const Band* f = active(BandKind::PageFooter))
            bottom -= f->height();
        bodyPlaced = false;
        if (const Band* b = active(BandKind::PageHeader); b && (number > 1 || report.firstPageHeader()))
            place(*b, -1);
        if (const Band* b = active(BandKind::Title); b && number == 1)
            place(*b, -1);
        if (const Band* b = active(BandKind::ColumnHeader); b && (number == 1 || b->repeatOnEveryPage()))
            place(*b, -1);
    }

    void close(bool last)
    {
        if (const Band* f = active(BandKind::PageFooter); f && (!last || report.lastPageFooter())) {
            y = bottom;
            place(*f, -1);
        }
        elementsPerPage = std::max(elementsPerPage, page.elements.size());
    }

    // Lays out one page into `page`; returns whether it is the last.
    bool run(int number)
    {
        open(number);
        const Band* detail = active(BandKind::Detail);
        while (stage == Stage::Rows) {
            if (nextRow >= rows) {
                stage = Stage::Summary;
                break;
            }
            if (detail && !fits(*detail)) {
                close(false);
                return false;
            }
            if (!countsOnly)
                accumulate(nextRow);
            if (detail) {
                place(*detail, nextRow);
                bodyPlaced = true;
            }
            lastRow = nextRow++;
        }
        if (const Band* s = active(BandKind::Summary)) {
            if (!fits(*s)) {
                close(false);
                return false;
            }
            place(*s, -1);
        }
        stage = Stage::Done;
        close(true);
        return true;
    }
};

Document::Document(const Report& r)
    : page_(r.page()), title_(r.title()), paginator_(std::make_unique<Paginator>(r))
{
}

Document::~Document() = default;

const Page& Document::page(int number) const
{
    static const Page none;
    if (number < 1 || number > pageCount())
        return none;
    return pages_[size_t(number - 1)];
}

bool Document::layoutNextPage()
{
    if (complete_ || cancelled_)
        return false;
    if (pages_.empty() && paginator_->rows == 0 && !paginator_->report.printIfEmpty()) {
        complete_ = true;
        paginator_.reset();
        emit completed();
        return false;
    }
    const bool last = paginator_->run(pageCount() + 1);
    pages_.push_back(std::move(paginator_->page));
    if (last) {
        complete_ = true;
        paginator_.reset();
    }
    emit pageAvailable(pageCount());
    if (last)
        emit completed();
    return true;
}

void Document::finish()
{
    while (layoutNextPage()) {
    }
}

void Document::setCountsOnly(bool on)
{
    if (paginator_)
        paginator_->countsOnly = on;
}

void Document::dropPage(int number)
{
    if (number < 1 || number > pageCount())
        return;
    Page empty;
    empty.number = pages_[size_t(number - 1)].number;
    pages_[size_t(number - 1)] = std::move(empty);
}

void Document::cancel()
{
    if (complete_)
        return;
    cancelled_ = true;
    paginator_.reset();
}

} // namespace report
