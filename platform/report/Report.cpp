/*
 * Builds and edits a report layout in memory and hands it over to be laid out, previewed or
 * printed. The report owns its bands and a band owns its elements, so the raw pointers returned by
 * the add and find methods are good until that band or element is removed. Text elements take
 * their size from textSize(), which measures with the resolved font at design resolution and keeps
 * its results in a process-wide cache under a mutex. Expression texts are parsed when they are
 * set, so a bad one shows in error() before layout. prepare(), preview() and print() obtain their
 * documents through start().
 */
#include "platform/report/Report.h"

#include "platform/report/Document.h"
#include "platform/report/PreviewControl.h"
#include "platform/report/Render.h"
#include "platform/ui/Modal.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace report {

QString bandKindName(BandKind k)
{
    // No default case, so a compiler can warn when a kind is added without a name; a value outside
    // the enum ends in the empty string below.
    switch (k) {
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::Title: return QStringLiteral("Title");
    case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
    case BandKind::Detail: return QStringLiteral("Detail");
    case BandKind::Summary: return QStringLiteral("Summary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    }
    return {};
}

// ---- fonts

QFont defaultReportFont()
{
    // The family need not be installed: resolveFont() puts the CJK families it finds behind it or
    // in its place.
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(9);
    return f;
}

namespace {

// The fonts are probed once, on the first call, so a QGuiApplication must exist by then and a font
// added later is not picked up. The order of the list is the order of preference.
const QStringList& cjkFamilies()
{
    static const QStringList families = [] {
        QStringList wanted = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                              QStringLiteral("AR PL UMing CN"), QStringLiteral("Droid Sans Fallback")};
        QStringList present;
        for (const QString& f : wanted)
            if (QFontDatabase::hasFamily(f))
                present << f;
        return present;
    }();
    return families;
}

// Remembers negative answers too: a family missing at the first ask stays missing for the life of
// the process.
bool familyPresent(const QString& family)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    QMutexLocker lock(&mutex);
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QFontDatabase::hasFamily(family));
    return *it;
}

// A one-pixel image that serves only to give QFontMetricsF a device with the design resolution. At
// 96 dpi, 96 / 0.0254 = 3779.5 rounds to 3780 dots per metre.
const QImage& designDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        const int dpm = qRound(kDesignDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

} // namespace

QFont resolveFont(const QFont& in)
{
    QFont f(in);
    // A font sized in points reports a pixel size of -1 and keeps its points. One sized in pixels
    // is converted: 12 px * 72 / 96 = 9 points, so it scales with the device it is drawn on.
    if (in.pixelSize() > 0)
        f.setPointSizeF(in.pixelSize() * kPointsPerInch / kDesignDpi);
    QStringList families;
    const QString family = in.family();
    if (!family.isEmpty() && familyPresent(family))
        families << family;
    families << cjkFamilies();
    // With neither the asked family nor a CJK one present, the font keeps its own family and Qt
    // chooses the substitute.
    if (!families.isEmpty())
        f.setFamilies(families);
    // Metrics measured at 96 dpi must hold at a printer's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

// Metrics of one font, with the widths of the texts measured in it: a long report repeats its cell
// texts (names, classes, dates, scores), and shaping a text costs far more than finding it again.
struct FontMeasure {
    QFont font; // as asked for, to recognise it again without building its key
    QFontMetricsF metrics;
    // The small amount taken off before rounding up absorbs floating-point noise: 17.0000001 stays
    // 17 instead of becoming 18.
    qreal height;
    QHash<QString, qreal> widths;
    explicit FontMeasure(const QFont& f)
        : font(f), metrics(resolveFont(f), const_cast<QImage*>(&designDevice())),
          height(std::ceil(metrics.height() - 1e-6))
    {
    }
};

constexpr qsizetype kMaxCachedWidths = 50000; // per font; then the cache starts over

} // namespace

// Looks in the recent fonts, then in the map by key, and only then builds new metrics. The lock is
// held to the end because even a hit reorders the recent list and a miss changes the hashes.
QSizeF textSize(const QString& text, const QFont& font)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<FontMeasure>> byKey;
    // The few fonts measured last, looked at first: building a font's key costs as much as measuring.
    static std::array<std::shared_ptr<FontMeasure>, 4> recent;
    QMutexLocker lock(&mutex);
    std::shared_ptr<FontMeasure> m;
    // Slots fill from the front, so the first empty one ends the search.
    for (size_t i = 0; i < recent.size() && recent[i]; ++i) {
        if (recent[i]->font == font) {
            m = recent[i];
            // Moves the hit to the front and shifts those before it: a hit on C in A B C D gives C
            // A B D.
            std::rotate(recent.begin(), recent.begin() + qsizetype(i), recent.begin() + qsizetype(i) + 1);
            break;
        }
    }
    if (!m) {
        auto& slot = byKey[font.key()];
        if (!slot)
            slot = std::make_shared<FontMeasure>(font);
        m = slot;
        // Turns A B C D into D A B C, then the new font overwrites D. The dropped font is still
        // held by byKey, so its widths are not lost.
        std::rotate(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = m;
    }
    // Callers pass an empty text to learn the line height alone.
    if (text.isEmpty())
        return {0.0, m->height};
    // Whole pixels, as layouts do their arithmetic in pixels ("W - w - 2", "x + w + 1").
    auto it = m->widths.constFind(text);
    if (it == m->widths.cend()) {
        if (m->widths.size() >= kMaxCachedWidths)
            m->widths.clear();
        it = m->widths.insert(text, std::ceil(m->metrics.horizontalAdvance(text) - 1e-6));
    }
    return {*it, m->height};
}

// ---- elements

void Element::setGeometry(qreal left, qreal top, qreal width, qreal height)
{
    setLeft(left);
    setTop(top);
    setWidth(width);
    setHeight(height);
}

// An element that is not in a band yet cannot be moved, since there is no report to compare.
bool Element::setBand(Band* target)
{
    if (!target || !band_ || target->report() != band_->report())
        return false;
    if (target == band_)
        return true;
    auto& from = band_->elements_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() != this)
            continue;
        // Ownership is taken out before the erase; erasing the slot while it still held the
        // pointer would destroy this object in the middle of its own method.
        std::unique_ptr<Element> self = std::move(*it);
        from.erase(it);
        band_ = target;
        target->elements_.push_back(std::move(self));
        return true;
    }
    return false;
}

TextElement::TextElement() : font_(defaultReportFont())
{
    // Set directly because a virtual textChanged() called from a constructor would not reach an
    // override in a derived class.
    height_ = textSize(QString(), font_).height();
}

// Labels also come here when their caption changes, so with auto size a height set by hand lasts
// until the next change of caption, font or auto size.
void TextElement::textChanged()
{
    if (autoSize_)
        height_ = textSize(QString(), font_).height();
}

void TextElement::setFont(const QFont& f)
{
    font_ = f;
    textChanged();
}

// Switching on resizes at once; switching off keeps the size reached so far.
void TextElement::setAutoSize(bool on)
{
    autoSize_ = on;
    textChanged();
}

void Label::setCaption(const QString& c)
{
    caption_ = c;
    textChanged();
}

qreal Label::width() const
{
    return width_;
}

void Label::setWidth(qreal v)
{
    if (!autoSize())
        width_ = v;
}

void Label::textChanged()
{
    TextElement::textChanged();
    if (!autoSize())
        return;
    // The left edge must move before width_ is overwritten, as the shift needs the old width. From
    // left 100 and width 65, a 40 wide text moves a right-aligned label to 125 (right edge still
    // 165) and a centred one to 112.5. Setting the alignment moves nothing by itself, so it has to
    // be set before the caption for the edge to hold.
    const qreal w = textSize(caption_, font()).width();
    if (alignment() == Alignment::Right)
        left_ += width_ - w;
    else if (alignment() == Alignment::Center)
        left_ += (width_ - w) / 2;
    width_ = w;
}

namespace {

// "ClientDataSet1.Score" -> "Score"; empty when it is not a plain name.
QString fieldName(const QString& ref)
{
    // Without a dot lastIndexOf() gives -1, so the text is taken from position 0, whole.
    const QString name = ref.mid(ref.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s()+\-*/,'"]+$)"));
    return plain.match(name).hasMatch() ? name : QString();
}

} // namespace

// Results of the previous text are cleared first, so an old error or field cannot survive a new
// expression. Each failure leaves the function Invalid with a message and no argument.
void Expression::setExpression(const QString& e)
{
    expression_ = e;
    argument_.clear();
    error_.clear();
    function_ = Function::None;
    const QString t = e.trimmed();
    if (t.isEmpty())
        return;
    const qsizetype open = t.indexOf(QLatin1Char('('));
    const QString name = (open < 0 ? t : t.left(open)).trimmed();
    QString arg;
    if (open >= 0) {
        if (!t.endsWith(QLatin1Char(')'))) {
            function_ = Function::Invalid;
            error_ = QStringLiteral("表达式缺少右括号：%1").arg(t);
            return;
        }
        // For "Sum(ClientDataSet1.Score)" the bracket is at 3 and the size is 25, so 20 characters
        // from position 4 are the argument, which fieldName() cuts to "Score". Empty brackets
        // count as no argument: "Count()" equals "Count".
        arg = t.mid(open + 1, t.size() - open - 2).trimmed();
        if (!arg.isEmpty()) {
            const QString f = fieldName(arg);
            if (f.isEmpty()) {
                function_ = Function::Invalid;
                error_ = QStringLiteral("无法识别的字段：%1").arg(arg);
                return;
            }
            arg = f;
        }
    }
    struct Known { const char* name; Function f; bool needsField; };
    static const Known known[] = {{"SUM", Function::Sum, true},      {"AVERAGE", Function::Average, true},
                                  {"MIN", Function::Min, true},      {"MAX", Function::Max, true},
                                  {"COUNT", Function::Count, false}, {"PAGENUMBER", Function::PageNumber, false}};
    // Function names are tried before fields, so a bare "Count" is the function even if the data
    // has such a field. "ClientDataSet1.Count" matches no function and is read as the field.
    const QString upper = name.toUpper();
    for (const Known& k : known) {
        if (upper != QLatin1String(k.name))
            continue;
        if (k.needsField && arg.isEmpty()) {
            function_ = Function::Invalid;
            error_ = QStringLiteral("%1 缺少字段").arg(name);
            return;
        }
        function_ = k.f;
        argument_ = arg;
        return;
    }
    // Only a name without brackets may be a field; an unknown name with brackets is reported as an
    // unknown function.
    const QString field = open < 0 ? fieldName(name) : QString();
    if (field.isEmpty()) {
        function_ = Function::Invalid;
        error_ = open < 0 ? QStringLiteral("无法识别的表达式：%1").arg(t) : QStringLiteral("未知的函数：%1").arg(name);
        return;
    }
    function_ = Function::Field;
    argument_ = field;
}

bool Expression::isAggregate() const
{
    return function_ == Function::Sum || function_ == Function::Average || function_ == Function::Count
        || function_ == Function::Min || function_ == Function::Max;
}

// ---- bands

qreal Band::width() const
{
    // Read from the page at each call, so a change of paper or margins reaches bands that already
    // exist.
    return report_->page().printableWidthPixels();
}

// The vector holds pointers, so the returned element keeps its address when more are added.
template<class T> T* Band::add()
{
    auto e = std::make_unique<T>();
    T* raw = e.get();
    raw->band_ = this;
    elements_.push_back(std::move(e));
    return raw;
}

Label* Band::addLabel(const QString& caption)
{
    auto* l = add<Label>();
    // Goes through the setter so the width follows the caption; an empty caption gives width 0,
    // not the default 65.
    l->setCaption(caption);
    return l;
}

FieldText* Band::addFieldText(const QString& field)
{
    auto* t = add<FieldText>();
    t->setField(field);
    return t;
}

Expression* Band::addExpression(const QString& expression)
{
    auto* e = add<Expression>();
    e->setExpression(expression);
    return e;
}

Shape* Band::addShape(ShapeKind shape)
{
    auto* s = add<Shape>();
    s->setShape(shape);
    return s;
}

Picture* Band::addPicture(const QImage& image)
{
    auto* p = add<Picture>();
    p->setImage(image);
    return p;
}

// Compares addresses only, so null is simply not found. After true the caller's pointer is
// dangling.
bool Band::removeElement(Element* e)
{
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        if (it->get() == e) {
            elements_.erase(it);
            return true;
        }
    }
    return false;
}

void Band::clear()
{
    elements_.clear();
}

Element* Band::element(const QString& name) const
{
    for (const auto& e : elements_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

// ---- report

Report::Report() = default;
Report::~Report() = default;

Band* Report::addBand(BandKind k)
{
    // There is one band per kind: asking again returns the existing one with its elements and
    // settings.
    if (Band* b = band(k))
        return b;
    // Plain new because the constructor is private to Band and its friends, which std::make_unique
    // is not.
    bands_.push_back(std::unique_ptr<Band>(new Band(this, k)));
    return bands_.back().get();
}

Band* Report::band(BandKind k) const
{
    for (const auto& b : bands_)
        if (b->kind() == k)
            return b.get();
    return nullptr;
}

void Report::removeBand(BandKind k)
{
    std::erase_if(bands_, [k](const auto& b) { return b->kind() == k; });
}

std::vector<Band*> Report::bands() const
{
    std::vector<Band*> out;
    // The fixed list gives print order whatever order the bands were added in; disabled bands are
    // included.
    for (BandKind k : {BandKind::PageHeader, BandKind::Title, BandKind::ColumnHeader, BandKind::Detail,
                       BandKind::Summary, BandKind::PageFooter})
        if (Band* b = band(k))
            out.push_back(b);
    return out;
}

Element* Report::element(const QString& name) const
{
    // Searches in the order the bands were added, not in print order, which decides between
    // elements of the same name.
    for (const auto& b : bands_)
        if (Element* e = b->element(name))
            return e;
    return nullptr;
}

std::unique_ptr<Document> Report::prepare() const
{
    auto d = start();
    d->finish();
    return d;
}

std::unique_ptr<Document> Report::start() const
{
    return std::unique_ptr<Document>(new Document(*this));
}

void Report::preview() const
{
    auto doc = start();
    if (previewHandler_) {
        // The document is destroyed when preview() returns, so the handler must not keep the
        // reference.
        previewHandler_(*doc);
        doc->cancel();
        return;
    }
    // Declared after doc and therefore destroyed before it, together with the control it owns as
    // parent.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("打印预览..."));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new PreviewControl(&dialog);
    layout->addWidget(control);
    control->setDocument(doc.get());
    dialog.resize(900, 700);
    ui::showModal(dialog);
    // The control lives on until the dialog is destroyed, so it lets go of the document before
    // layout is cancelled.
    control->setDocument(nullptr);
    doc->cancel();
}

bool Report::print(QWidget* parent) const
{
    // Passes a way to make documents instead of a finished one, so the pages need not all be held
    // in memory.
    return printWithDialog([this] { return start(); }, parent);
}

} // namespace report
