/*
 * Converts report settings between a TRepInfo in memory and its binary component stream, and
 * supplies their defaults and fonts. One property list, eachProperty, drives both directions: with
 * a Writer it appends each name and tagged value to a buffer, with a PropertyTable it registers a
 * setter for each name. When reading, Reader turns bytes into a Value, and PropertyTable checks
 * its kind and range before storing it. Faults in the data are raised as RepInfoError. LoadRepInfo
 * and SaveRepInfo wrap this with file access and add the file name to the message.
 */
#include "framework/reports/LRepInfo.h"

#include "platform/text/Gbk.h"
#include "platform/ui/DatasetModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

// ---- fonts

TRepFont TRepFont::windowFont()
{
    // Starts from the member defaults of TRepFont; the character set is the one value that differs
    // from them.
    TRepFont f;
    f.Charset = GB2312_CHARSET;
    return f;
}

double TRepFont::pointSize() const
{
    // A negative height is the character height in pixels; a positive one includes the internal
    // leading, which takes about a sixth of a CJK font's cell.
    const double px = Height < 0 ? -Height : Height * 5.0 / 6.0;
    // At 96 dpi, height -12 is 12 px and gives 9 points; height 16 counts as 13.33 px and gives 10
    // points. A height of 0 says nothing about size, so it falls back to 9 points.
    return px > 0 ? px * 72.0 / 96.0 : 9.0;
}

QFont TRepFont::toQFont() const
{
    QFont f(Name.isEmpty() ? QStringLiteral("宋体") : Name);
    f.setPointSizeF(pointSize());
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    return f;
}

QColor TRepFont::color() const
{
    // System colours are negative as a signed TColor; the cast keeps their bit pattern, so
    // clWindowText arrives as 0x80000008.
    return ui::colorFromWin(quint32(Color));
}

void TRepFont::setFromQFont(const QFont& f)
{
    Name = f.family();
    // pointSizeF() is -1 for a font whose size was set in pixels; its pixel size is converted
    // instead.
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    // Stored as negative, that is as character height, so that pointSize() does not take off the
    // leading. Rounding to whole pixels shifts some sizes: 10 points become -13, which reads back
    // as 9.75.
    Height = -int(std::lround(pt * 96.0 / 72.0));
    Style = (f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0)
        | (f.strikeOut() ? fsStrikeOut : 0);
}

// ---- the component

TRepInfo::TRepInfo(QObject* owner) : QObject(owner)
{
    setObjectName(QString());
}

TRepInfo::~TRepInfo() = default;

void TRepInfo::Assign(const TRepInfo& source)
{
    // Copies just the TRepInfoData part. The QObject part cannot be copied, so the target keeps
    // its owner and object name.
    if (&source != this)
        static_cast<TRepInfoData&>(*this) = static_cast<const TRepInfoData&>(source);
}

void TRepInfo::Assign(const QObject* source)
{
    // The cast gives null both for a null source and for an object of another class, so either
    // ends in the exception below, with "nil" standing for the null source.
    if (auto* r = qobject_cast<const TRepInfo*>(source)) {
        Assign(*r);
        return;
    }
    const QString from = source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("nil");
    throw std::invalid_argument(QStringLiteral("Cannot assign a %1 to a TRepInfo").arg(from).toStdString());
}

void TRepInfo::setDefaults(const TRepFont& windowFont)
{
    // Every member of TRepInfoData is assigned or cleared here, so nothing of earlier settings
    // survives. A member added to the struct needs its line here too.
    PaperSize = 9;
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    CustomLength = 350;
    CustomWidth = 250;
    Orientation = 0;
    PageHeaderText = QStringLiteral("报表页眉");
    PageHeaderFont = windowFont;
    PageHeaderLocation = 0;
    TitleText = QStringLiteral("报表标题");
    TitleFont = windowFont;
    GridColor = clBlack;
    ColumnFont = windowFont;
    GridFont = windowFont;
    TotalKind = tkSum;
    TotalFields.clear();
    TotalValueReset = false;
    TotalFieldsChecked.clear();
    PageFooterText = QStringLiteral("报表页脚");
    PageFooterFont = windowFont;
    // Right, while the date below stands left and the page number centred, so the three texts
    // sharing the footer start in different places.
    PageFooterLocation = 1;
    DateLblBand = dbFooter;
    DateLblLocation = 0;
    DateLblFont = windowFont;
    PrintDateLbl = true;
    PageNoBand = dbFooter;
    PageNoLocation = 2;
    PageNoFont = windowFont;
    PrintPageNo = true;
    Columns.clear();
    ColumnWidths.clear();
}

// ---- the component stream

namespace {

// Value tags of the stream.
enum ValueType : quint8 {
    // These numbers are the bytes found in the files and must not be renumbered. Reader::value has
    // cases for only some of them and refuses the others.
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6, vaIdent = 7,
    vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13, vaCollection = 14,
    vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19, vaUTF8String = 20, vaDouble = 21,
};

// Used as a zero-terminated string, so four bytes are written and compared, without the
// terminator.
const char kSignature[] = "TPF0";
const char kClassName[] = "TRepInfo";

// Pairs a name in the stream with its number. The value is 64 bits wide and signed so that a
// system colour can be listed as the negative number a TColor holds: -0x80000000 + 8 equals
// clWindowText.
struct NamedValue {
    const char* name;
    qint64 value;
};

// Colour names the stream uses for the standard and system colours.
const NamedValue kColors[] = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},        {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},          {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},          {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},          {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},       {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},       {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},    {"clScrollBar", -0x80000000LL + 0}, {"clBackground", -0x80000000LL + 1},
    {"clActiveCaption", -0x80000000LL + 2}, {"clInactiveCaption", -0x80000000LL + 3},
    {"clMenu", -0x80000000LL + 4}, {"clWindow", -0x80000000LL + 5}, {"clWindowFrame", -0x80000000LL + 6},
    {"clMenuText", -0x80000000LL + 7}, {"clWindowText", -0x80000000LL + 8}, {"clCaptionText", -0x80000000LL + 9},
    {"clActiveBorder", -0x80000000LL + 10}, {"clInactiveBorder", -0x80000000LL + 11},
    {"clAppWorkSpace", -0x80000000LL + 12}, {"clHighlight", -0x80000000LL + 13},
    {"clHighlightText", -0x80000000LL + 14}, {"clBtnFace", -0x80000000LL + 15},
    {"clBtnShadow", -0x80000000LL + 16}, {"clGrayText", -0x80000000LL + 17}, {"clBtnText", -0x80000000LL + 18},
    {"clInactiveCaptionText", -0x80000000LL + 19}, {"clBtnHighlight", -0x80000000LL + 20},
    {"cl3DDkShadow", -0x80000000LL + 21}, {"cl3DLight", -0x80000000LL + 22}, {"clInfoText", -0x80000000LL + 23},
    {"clInfoBk", -0x80000000LL + 24},
};

// A character set that is not listed here is still storable: it is written as a plain number, and
// the reader accepts numbers from 0 to 255.
const NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

// The values are single bits: the writer tests each one against the style, and the reader ORs them
// together again.
const NamedValue kStyles[] = {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline},
                              {"fsStrikeOut", fsStrikeOut}};
// The spelling of these names is part of the file format; changing one makes existing files that
// hold it unreadable.
const NamedValue kTotalKinds[] = {{"tkSum", tkSum}, {"tkAvrige", tkAvrige}};
const NamedValue kDateBands[] = {{"dbTitle", dbTitle}, {"dbFooter", dbFooter}};

// Finds the first entry with this value. Null means the value has no name, and the writer then
// falls back to a number.
template <size_t N>
const char* nameOf(const NamedValue (&table)[N], qint64 v)
{
    for (const NamedValue& n : table)
        if (n.value == v)
            return n.name;
    return nullptr;
}

// Ignores case, and leaves *v untouched when the name is not in the table.
template <size_t N>
bool valueOf(const NamedValue (&table)[N], const QString& name, qint64* v)
{
    for (const NamedValue& n : table)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            *v = n.value;
            return true;
        }
    return false;
}

// Builds the stream by appending to `out`. Its xxxProp methods carry the same names as those of
// PropertyTable, because eachProperty calls either class through one template.
class Writer {
public:
    QByteArray out;

    void raw(const QByteArray& b) { out += b; }
    void byte(quint8 b) { out.append(char(b)); }
    // Least significant byte first; the unsigned cast gives negative numbers their two's
    // complement form. 350 in two bytes is 5E 01, and -12 in one byte is F4.
    void le(qint64 v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            byte(quint8((quint64(v) >> (8 * i)) & 0xFF));
    }
    // The length takes a single byte, so the text may have at most 255 bytes; string() checks this
    // before it calls.
    void shortString(const QByteArray& s)
    {
        byte(quint8(s.size()));
        raw(s);
    }
    void name(const char* n) { shortString(QByteArray(n)); }

    // Takes the narrowest of three widths: 10 becomes 02 0A, and 350 becomes 03 5E 01. There is no
    // 64-bit branch, so values must fit into 32 bits, as the settings' fields do.
    void integer(qint64 v)
    {
        if (v >= -128 && v <= 127) {
            byte(vaInt8);
            le(v, 1);
        } else if (v >= -32768 && v <= 32767) {
            byte(vaInt16);
            le(v, 2);
        } else {
            byte(vaInt32);
            le(v, 4);
        }
    }
    void ident(const char* id)
    {
        byte(vaIdent);
        name(id);
    }
    // The tag itself is the value; no further bytes follow.
    void boolean(bool b) { byte(b ? vaTrue : vaFalse); }
    // Texts in plain ASCII are written as the old short strings, everything else as UTF-8, which
    // readers of the format take as Unicode.
    void string(const QString& s)
    {
        bool ascii = true;
        for (QChar c : s)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            const QByteArray b = s.toLatin1();
            // A longer text does not fit the one-byte length and gets the kind with a four-byte
            // length.
            if (b.size() <= 255) {
                byte(vaString);
                shortString(b);
            } else {
                byte(vaLString);
                le(b.size(), 4);
                raw(b);
            }
            return;
        }
        const QByteArray b = s.toUtf8();
        byte(vaUTF8String);
        // The length counts bytes of UTF-8, not characters: "页眉" counts as 6.
        le(b.size(), 4);
        raw(b);
    }

    // `value` must write exactly one tagged value, since the reader takes one value after each
    // name.
    void property(const QString& prop, const std::function<void()>& value)
    {
        shortString(prop.toLatin1());
        value();
    }
    void intProp(const QString& prop, qint64 v) { property(prop, [&] { integer(v); }); }
    // An empty text is left out, and the reader's fresh settings supply the empty value. An
    // omitted font name comes back as "宋体", the name toQFont() uses for an empty one anyway.
    void textProp(const QString& prop, const QString& v)
    {
        if (!v.isEmpty())
            property(prop, [&] { string(v); });
    }
    void boolProp(const QString& prop, bool v) { property(prop, [&] { boolean(v); }); }
    void colorProp(const QString& prop, TColor v) { namedProp(prop, kColors, v); }
    template <size_t N>
    void namedProp(const QString& prop, const NamedValue (&table)[N], qint64 v)
    {
        property(prop, [&] {
            if (const char* n = nameOf(table, v))
                ident(n);
            else
                integer(v);
        });
    }
    // A font is spread over five properties with dotted names such as "TitleFont.Height".
    // PropertyTable::fontProp has to register the same five suffixes.
    void fontProp(const QString& prop, const TRepFont& f)
    {
        namedProp(prop + QStringLiteral(".Charset"), kCharsets, f.Charset);
        colorProp(prop + QStringLiteral(".Color"), f.Color);
        intProp(prop + QStringLiteral(".Height"), f.Height);
        textProp(prop + QStringLiteral(".Name"), f.Name);
        property(prop + QStringLiteral(".Style"), [&] {
            // A set is its tag, the names of the bits that are set, and a zero byte, which reads
            // as an empty name and ends it. Bold and underlined gives "fsBold", "fsUnderline", 0.
            byte(vaSet);
            for (const NamedValue& s : kStyles)
                if (f.Style & s.value)
                    name(s.name);
            byte(0);
        });
    }
    void listProp(const QString& prop, const QStringList& lines)
    {
        // An empty list is left out as well and comes back empty from the reader's fresh settings.
        if (lines.isEmpty())
            return;
        property(prop + QStringLiteral(".Strings"), [&] {
            byte(vaList);
            // Empty lines are written too, as a string tag with length 0, which differs from the
            // end marker. Lists like TotalFields go by grid column, so dropping a line would shift
            // the rest.
            for (const QString& l : lines)
                string(l);
            byte(vaNull);
        });
    }
};

// A value as read from the stream, before it meets its property.
struct Value {
    // The type tells which of the members below counts; the others keep their empty defaults. True
    // and false have no member, since the type alone says it.
    quint8 type = vaNull;
    qint64 integer = 0;
    QString text;       // strings and identifiers
    QStringList names;  // sets
    QList<Value> items; // lists
};

// Walks forward through the bytes and decodes them. All reads go through byte(), peek() or
// bytes(), which check the remaining length, so a truncated file ends in RepInfoError. It holds a
// reference to the data, which must outlive the reader.
class Reader {
public:
    explicit Reader(const QByteArray& b) : data_(b) {}

    [[noreturn]] void damaged(const QString& why) const { throw RepInfoError(why); }

    bool atEnd() const { return pos_ >= data_.size(); }
    quint8 byte()
    {
        if (pos_ >= data_.size())
            damaged(QStringLiteral("文件在中途结束"));
        return quint8(data_[pos_++]);
    }
    // Looks at the next byte without consuming it, so that an end marker can be told from the
    // start of another name or value.
    quint8 peek() const
    {
        if (pos_ >= data_.size())
            damaged(QStringLiteral("文件在中途结束"));
        return quint8(data_[pos_]);
    }
    QByteArray bytes(qint64 n)
    {
        // Compares n with what is left instead of adding it to the position, so a huge length from
        // the file cannot overflow the sum.
        if (n < 0 || n > data_.size() - pos_)
            damaged(QStringLiteral("文件在中途结束"));
        const QByteArray b = data_.mid(pos_, n);
        pos_ += n;
        return b;
    }
    qint64 le(int n, bool isSigned)
    {
        const QByteArray b = bytes(n);
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(quint8(b[i])) << (8 * i);
        // Extends the sign when the top bit of the last byte is set: F4 becomes -12. Eight bytes
        // already fill the result, and a shift by 64 would be undefined.
        if (isSigned && n < 8 && (v >> (8 * n - 1)) & 1)
            v |= ~quint64(0) << (8 * n);
        return qint64(v);
    }
    // Names (classes, properties, identifiers) are ASCII.
    QString shortString()
    {
        // A length of 0 gives an empty string; sets use that as their end.
        const QByteArray b = bytes(byte());
        for (char c : b)
            if (quint8(c) < 0x20 || quint8(c) >= 0x80)
                damaged(QStringLiteral("名称中有无效的字符"));
        return QString::fromLatin1(b);
    }
    // An old single-byte string is in the old programs' code page, GBK, even where its bytes happen
    // to be valid UTF-8 ("页眉" is): the stream has a kind of its own for UTF-8 text.
    static QString ansi(const QByteArray& b) { return text::fromGbk(b); }

    Value value(int depth = 0)
    {
        // Nested lists recurse, so the depth is capped to keep a malformed file from exhausting
        // the stack. A list of strings, as the writer makes it, needs only depth 1.
        if (depth > 8)
            damaged(QStringLiteral("列表嵌套过深"));
        Value v;
        v.type = byte();
        switch (v.type) {
        case vaInt8: v.integer = le(1, true); break;
        case vaInt16: v.integer = le(2, true); break;
        case vaInt32: v.integer = le(4, true); break;
        case vaInt64: v.integer = le(8, true); break;
        case vaIdent: v.text = shortString(); break;
        case vaString: v.text = ansi(bytes(byte())); break;
        case vaLString: v.text = ansi(bytes(le(4, false))); break;
        case vaUTF8String: v.text = QString::fromUtf8(bytes(le(4, false))); break;
        case vaWString: {
            // The count is in two-byte units, so it is compared with half of the remaining bytes
            // and doubled for the read.
            const qint64 n = le(4, false);
            if (n > (data_.size() - pos_) / 2)
                damaged(QStringLiteral("文件在中途结束"));
            const QByteArray b = bytes(n * 2);
            v.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), n);
            break;
        }
        // These kinds have no payload; the tag already read is all there is.
        case vaFalse: case vaTrue: case vaNil: case vaNull: break;
        case vaSet:
            for (;;) {
                const QString n = shortString();
                if (n.isEmpty())
                    break;
                v.names << n;
            }
            break;
        case vaList:
            // The tag is only peeked at because value() has to read it itself; the end marker is
            // consumed after the loop.
            while (peek() != vaNull)
                v.items << value(depth + 1);
            byte();
            break;
        default:
            // The length of such a value is not known here, so it cannot be skipped to reach the
            // next property.
            damaged(QStringLiteral("不支持的数据类型 %1").arg(v.type));
        }
        return v;
    }

private:
    const QByteArray& data_;
    qint64 pos_ = 0;
};

// Covers all four widths, because the width in the stream depends on the size of the number and
// not on the property.
bool isInteger(const Value& v)
{
    return v.type == vaInt8 || v.type == vaInt16 || v.type == vaInt32 || v.type == vaInt64;
}

bool isString(const Value& v)
{
    return v.type == vaString || v.type == vaLString || v.type == vaWString || v.type == vaUTF8String;
}

// A page header's or footer's text, its font and where it stands.
template <class V>
void textBandProps(V& v, const QString& band, auto& text, auto& font, auto& location)
{
    // The band name is the prefix: "PageHeader" yields PageHeaderText, PageHeaderFont.Charset and
    // the other font parts, and PageHeaderLocation.
    v.textProp(band + QStringLiteral("Text"), text);
    v.fontProp(band + QStringLiteral("Font"), font);
    v.intProp(band + QStringLiteral("Location"), location);
}

// The date and the page number: where, in which font, and whether they print.
template <class V>
void stampProps(V& v, const QString& stamp, auto& band, auto& location, auto& font, auto& print)
{
    v.namedProp(stamp + QStringLiteral("Band"), kDateBands, band);
    v.intProp(stamp + QStringLiteral("Location"), location);
    v.fontProp(stamp + QStringLiteral("Font"), font);
    // Here "Print" goes in front of the name, as in PrintDateLbl, unlike the three suffixes above.
    v.boolProp(QStringLiteral("Print") + stamp, print);
}

// Every property of the settings in the order of the stream. The writer and the reader walk this one
// list: V's xxxProp(name, value) writes a value or learns where to set it.
template <class V, class D>
void eachProperty(V& v, D& d)
{
    // D is const when writing and mutable when reading. A property added here takes part in both
    // directions; one renamed or removed makes older files that hold it fail, because
    // PropertyTable::set refuses unknown names.
    v.intProp(QStringLiteral("PaperSize"), d.PaperSize);
    v.intProp(QStringLiteral("LeftMargin"), d.LeftMargin);
    v.intProp(QStringLiteral("RightMargin"), d.RightMargin);
    v.intProp(QStringLiteral("TopMargin"), d.TopMargin);
    v.intProp(QStringLiteral("BottomMargin"), d.BottomMargin);
    v.intProp(QStringLiteral("CustomLength"), d.CustomLength);
    v.intProp(QStringLiteral("CustomWidth"), d.CustomWidth);
    v.intProp(QStringLiteral("Orientation"), d.Orientation);
    textBandProps(v, QStringLiteral("PageHeader"), d.PageHeaderText, d.PageHeaderFont, d.PageHeaderLocation);
    v.textProp(QStringLiteral("TitleText"), d.TitleText);
    v.fontProp(QStringLiteral("TitleFont"), d.TitleFont);
    v.colorProp(QStringLiteral("GridColor"), d.GridColor);
    v.fontProp(QStringLiteral("ColumnFont"), d.ColumnFont);
    v.fontProp(QStringLiteral("GridFont"), d.GridFont);
    v.namedProp(QStringLiteral("TotalKind"), kTotalKinds, d.TotalKind);
    v.listProp(QStringLiteral("TotalFields"), d.TotalFields);
    v.boolProp(QStringLiteral("TotalValueReset"), d.TotalValueReset);
    v.listProp(QStringLiteral("TotalFieldsChecked"), d.TotalFieldsChecked);
    textBandProps(v, QStringLiteral("PageFooter"), d.PageFooterText, d.PageFooterFont, d.PageFooterLocation);
    stampProps(v, QStringLiteral("DateLbl"), d.DateLblBand, d.DateLblLocation, d.DateLblFont, d.PrintDateLbl);
    stampProps(v, QStringLiteral("PageNo"), d.PageNoBand, d.PageNoLocation, d.PageNoFont, d.PrintPageNo);
    v.listProp(QStringLiteral("Columns"), d.Columns);
    v.listProp(QStringLiteral("ColumnWidths"), d.ColumnWidths);
}

// The setters of the properties by stream name; each refuses a value of the wrong kind.
class PropertyTable {
public:
    using Setter = std::function<void(const Value&)>;

    // The setters keep pointers to the members of d, so d must stay at its address for as long as
    // the table is used.
    explicit PropertyTable(TRepInfoData& d) { eachProperty(*this, d); }

    // Looks the name up without regard to case or order in the stream. If a property occurs twice,
    // the later value replaces the earlier one.
    void set(const QString& prop, const Value& v) const
    {
        auto it = setters_.find(prop.toLower());
        if (it == setters_.end())
            throw RepInfoError(QStringLiteral("报表属性中没有 %1 这一项").arg(prop));
        it->second(v);
    }

    void intProp(const QString& prop, qint32& p)
    {
        add(prop, [prop, p = &p](const Value& v) {
            // A 64-bit integer from the stream may exceed the field; it is refused rather than cut
            // off.
            if (!isInteger(v) || v.integer < INT32_MIN || v.integer > INT32_MAX)
                bad(prop);
            *p = qint32(v.integer);
        });
    }
    // The overload for the 16-bit fields, chosen by the field's type. Without the range check
    // 65536 would be stored as 0.
    void intProp(const QString& prop, quint16& p)
    {
        add(prop, [prop, p = &p](const Value& v) {
            if (!isInteger(v) || v.integer < 0 || v.integer > 0xFFFF)
                bad(prop);
            *p = quint16(v.integer);
        });
    }
    void textProp(const QString& prop, QString& p)
    {
        add(prop, [prop, p = &p](const Value& v) {
            if (!isString(v))
                bad(prop);
            *p = v.text;
        });
    }
    void boolProp(const QString& prop, bool& p)
    {
        add(prop, [prop, p = &p](const Value& v) {
            if (v.type != vaTrue && v.type != vaFalse)
                bad(prop);
            *p = v.type == vaTrue;
        });
    }
    // An enumeration is written by name only.
    template <class T, size_t N>
    void namedProp(const QString& prop, const NamedValue (&table)[N], T& p)
    {
        // With `false` a plain number is refused, so the cast to T only ever sees values from the
        // table.
        named(prop, table, [p = &p](qint64 x) { *p = T(x); }, false);
    }
    void colorProp(const QString& prop, TColor& p)
    {
        named(prop, kColors, [prop, p = &p](qint64 x) {
            if (x < INT32_MIN || x > INT32_MAX)
                bad(prop);
            *p = TColor(x);
        }, true);
    }
    void fontProp(const QString& prop, TRepFont& font)
    {
        // The setters run long after this call returns, so they capture a pointer to the font
        // inside the settings.
        TRepFont* f = &font;
        named(prop + QStringLiteral(".Charset"), kCharsets, [prop, f](qint64 x) {
            if (x < 0 || x > 255)
                bad(prop);
            f->Charset = int(x);
        }, true);
        colorProp(prop + QStringLiteral(".Color"), f->Color);
        add(prop + QStringLiteral(".Height"), [prop, f](const Value& v) {
            if (!isInteger(v) || v.integer < -32768 || v.integer > 32767)
                bad(prop);
            f->Height = int(v.integer);
        });
        textProp(prop + QStringLiteral(".Name"), f->Name);
        add(prop + QStringLiteral(".Style"), [prop, f](const Value& v) {
            if (v.type != vaSet)
                bad(prop);
            // Starts from no style, so the set replaces earlier bits and an empty set clears them
            // all. "fsBold" with "fsUnderline" gives 1 | 4 = 5.
            int style = 0;
            for (const QString& s : v.names) {
                qint64 bit = 0;
                if (!valueOf(kStyles, s, &bit))
                    bad(prop);
                style |= int(bit);
            }
            f->Style = style;
        });
    }
    void listProp(const QString& name, QStringList& p)
    {
        const QString prop = name + QStringLiteral(".Strings");
        add(prop, [prop, p = &p](const Value& v) {
            if (v.type != vaList)
                bad(prop);
            // Lines are gathered apart and assigned at the end: a bad item leaves the field as it
            // was, and a good list replaces the old one instead of extending it.
            QStringList lines;
            for (const Value& item : v.items) {
                if (!isString(item))
                    bad(prop);
                lines << item.text;
            }
            *p = lines;
        });
    }

private:
    // Static, so that the setters can call it without capturing the table object.
    [[noreturn]] static void bad(const QString& prop)
    {
        throw RepInfoError(QStringLiteral("属性 %1 的值无效").arg(prop));
    }
    // A name from the table, or (where integers) a plain number.
    template <size_t N>
    void named(const QString& prop, const NamedValue (&table)[N], std::function<void(qint64)> setter, bool integers)
    {
        // The table is captured by reference, which holds because the tables passed in are
        // constants of this file and live as long as the program.
        add(prop, [prop, &table, setter = std::move(setter), integers](const Value& v) {
            qint64 x = 0;
            if (v.type == vaIdent) {
                if (!valueOf(table, v.text, &x))
                    bad(prop);
            } else if (integers && isInteger(v)) {
                x = v.integer;
            } else {
                bad(prop);
            }
            setter(x);
        });
    }
    // Keys are stored in lower case to match the lookup in set().
    void add(const QString& prop, Setter s) { setters_[prop.toLower()] = std::move(s); }
    std::map<QString, Setter> setters_;
};

} // namespace

// Writes signature, class name, an empty component name, the properties and two end markers;
// readRepInfoStream expects them in just this order.
QByteArray writeRepInfoStream(const TRepInfoData& d)
{
    Writer w;
    w.raw(QByteArray(kSignature));
    w.name(kClassName);
    w.name("");
    eachProperty(w, d);
    w.byte(vaNull); // end of the properties
    w.byte(vaNull); // end of the (no) child components
    return w.out;
}

TRepInfoData readRepInfoStream(const QByteArray& bytes)
{
    if (!bytes.startsWith(kSignature))
        throw RepInfoError(QStringLiteral("这不是报表属性文件"));
    // Declared before the table, whose setters write straight into it. If anything throws, the
    // half-filled settings are dropped with the exception.
    TRepInfoData d;
    PropertyTable props(d);
    Reader r(bytes);
    r.bytes(4);
    // Flags of an inherited or inline component come before the class name.
    if ((r.peek() & 0xF0) == 0xF0) {
        // Such a byte cannot be mistaken for the length of the expected class name, which is 8.
        const quint8 flags = r.byte();
        if (flags & 0x02) // a child position follows
            r.value();
    }
    const QString cls = r.shortString();
    if (cls.compare(QLatin1String(kClassName), Qt::CaseInsensitive) != 0)
        throw RepInfoError(QStringLiteral("文件中保存的是 %1，不是报表属性").arg(cls.isEmpty() ? QStringLiteral("空的组件") : cls));
    // Its value is not used, but it must be read to bring the reader to the first property.
    r.shortString(); // the component's name
    for (;;) {
        // A zero byte ends the properties. It cannot be the start of a name, because a property
        // name has a length of at least 1.
        if (r.peek() == vaNull) {
            r.byte();
            break;
        }
        const QString prop = r.shortString();
        if (prop.isEmpty())
            throw RepInfoError(QStringLiteral("属性名为空"));
        props.set(prop, r.value());
    }
    // The second zero byte says that no child components follow; bytes after it are not looked at.
    if (r.byte() != vaNull)
        throw RepInfoError(QStringLiteral("报表属性中不应有子组件"));
    return d;
}

// Parses into a local copy and assigns it as the last step, so any exception on the way leaves the
// caller's settings as they were.
void LoadRepInfo(const QString& fileName, TRepInfo* settings)
{
    if (!settings)
        return;
    const QString shown = QDir::toNativeSeparators(fileName);
    QFile f(fileName);
    // isFile() also turns away directories and names that do not exist.
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        throw RepInfoError(QStringLiteral("无法打开报表属性文件“%1”。").arg(shown));
    // Settings files are a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxSize = 4 << 20;
    // The limit is 4,194,304 bytes, checked before reading so that a huge file is never loaded
    // into memory.
    if (f.size() > kMaxSize)
        throw RepInfoError(QStringLiteral("“%1”不是报表属性文件。").arg(shown));
    const QByteArray bytes = f.readAll();
    // readAll() has no failure result of its own and may return just a part, so the error state
    // has to be asked for.
    if (f.error() != QFile::NoError)
        throw RepInfoError(QStringLiteral("无法读取报表属性文件“%1”：%2").arg(shown, f.errorString()));
    TRepInfoData d;
    try {
        d = readRepInfoStream(bytes);
    } catch (const RepInfoError& e) {
        throw RepInfoError(QStringLiteral("“%1”不是有效的报表属性文件：%2。").arg(shown, e.message()));
    }
    static_cast<TRepInfoData&>(*settings) = d;
}

void SaveRepInfo(const QString& fileName, const TRepInfo* settings)
{
    if (!settings)
        return;
    const QString shown = QDir::toNativeSeparators(fileName);
    // QSaveFile collects the data in a temporary file and puts it in place of the old one on
    // commit(). Leaving without a commit discards it.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw RepInfoError(QStringLiteral("无法写入报表属性文件“%1”：%2").arg(shown, f.errorString()));
    // The result needs no check here: after a failed write, commit() fails too.
    f.write(writeRepInfoStream(*settings));
    if (!f.commit())
        throw RepInfoError(QStringLiteral("无法写入报表属性文件“%1”：%2").arg(shown, f.errorString()));
}
