/*
 * Converts column values between the form a caller assigns, the QVariant a dataset holds, the form
 * SQLite stores and the text a user sees. A Field keeps no value of its own: it reads from its
 * Dataset by column index, and setValue passes a new value through convert and the dataset's check
 * before it reaches the edit buffer. convert refuses with db::Error what the column type cannot
 * take, while the typed readers also cope with values held in another type, such as numbers kept
 * as text. Null travels as an invalid QVariant, and a true value becomes -1 wherever it turns into
 * a number.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Clock.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace db {

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::WideString || t == FieldType::Memo;
}
bool isIntegerType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word || t == FieldType::LargeInt
        || t == FieldType::AutoInc;
}
// Currency and BCD count as floats because their values are held as doubles; convert rounds a BCD
// value to its decimals.
bool isFloatType(FieldType t) { return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD; }
bool isDateType(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }
bool isBlobType(FieldType t) { return t == FieldType::Blob || t == FieldType::Graphic; }

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return QStringLiteral("Unknown");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::FixedChar: return QStringLiteral("FixedChar");
    case FieldType::WideString: return QStringLiteral("WideString");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Word: return QStringLiteral("Word");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::BCD: return QStringLiteral("BCD");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::Graphic: return QStringLiteral("Graphic");
    }
    return {};
}

// Maps a column's declared type to a field type. `size` may be null; otherwise it gets the width
// for sized text, the decimals for a numeric type and 0 for the rest. "VARCHAR(20)" gives String
// and 20, "NUMERIC(18, 2)" gives BCD and 2, "LONG" gives Integer and 0.
FieldType fieldTypeFromDeclared(const QString& declared, int* size)
{
    // The name is matched lazily so that names of several words work and blanks before the bracket
    // stay out of it; the bracket and its second number are optional.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    if (size)
        *size = 0;
    const auto m = re.match(declared);
    if (!m.hasMatch())
        return FieldType::Unknown;
    // Runs of blanks become one, so "double  precision" meets the "DOUBLE PRECISION" test below.
    const QString name = m.captured(1).toUpper().simplified();
    const bool hasWidth = !m.captured(2).isEmpty();
    const int width = m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    auto sized = [&](FieldType t) {
        if (size)
            *size = width;
        return t;
    };
    // Without a width the text is unbounded, so plain "TEXT" is a Memo and "TEXT(50)" a String of
    // 50.
    if (name == "TEXT" || name == "VARCHAR" || name == "STRING" || name == "CHARACTER VARYING" || name == "ALPHANUMERIC")
        return hasWidth ? sized(FieldType::String) : FieldType::Memo;
    if (name == "CHAR" || name == "CHARACTER")
        return sized(FieldType::FixedChar);
    if (name == "NVARCHAR" || name == "NCHAR" || name == "NATIONAL CHARACTER" || name == "NATIONAL CHAR"
        || name == "NATIONAL VARCHAR")
        return sized(FieldType::WideString);
    if (name == "MEMO" || name == "LONGTEXT" || name == "LONGCHAR" || name == "NOTE" || name == "NTEXT" || name == "CLOB")
        return FieldType::Memo;
    if (name == "INT" || name == "INTEGER" || name == "LONG" || name == "INTEGER4" || name == "INT4" || name == "MEDIUMINT")
        return FieldType::Integer;
    if (name == "SHORT" || name == "SMALLINT" || name == "INTEGER2" || name == "INT2")
        return FieldType::SmallInt;
    if (name == "BYTE" || name == "TINYINT" || name == "INTEGER1")
        return FieldType::Word;
    if (name == "BIGINT" || name == "INT8" || name == "INTEGER8")
        return FieldType::LargeInt;
    if (name == "COUNTER" || name == "AUTOINCREMENT" || name == "IDENTITY" || name == "AUTONUMBER")
        return FieldType::AutoInc;
    if (name == "FLOAT" || name == "DOUBLE" || name == "DOUBLE PRECISION" || name == "FLOAT8" || name == "NUMBER"
        || name == "SINGLE" || name == "REAL" || name == "FLOAT4" || name == "IEEESINGLE" || name == "IEEEDOUBLE")
        return FieldType::Float;
    if (name == "CURRENCY" || name == "MONEY")
        return FieldType::Currency;
    if (name == "NUMERIC" || name == "DECIMAL" || name == "DEC") {
        // Here `size` is the second number, not the width. "DECIMAL(10)" has none, so the scale is
        // 0 and convert rounds to whole numbers.
        if (size)
            *size = scale;
        return FieldType::BCD;
    }
    if (name == "BIT" || name == "YESNO" || name == "LOGICAL" || name == "LOGICAL1" || name == "BOOLEAN" || name == "BOOL")
        return FieldType::Boolean;
    if (name == "DATETIME" || name == "TIMESTAMP")
        return FieldType::DateTime;
    if (name == "DATE")
        return FieldType::Date;
    if (name == "TIME")
        return FieldType::Time;
    if (name == "IMAGE")
        return FieldType::Graphic;
    if (name == "LONGBINARY" || name == "OLEOBJECT" || name == "GENERAL" || name == "BLOB" || name == "BINARY"
        || name == "VARBINARY")
        return FieldType::Blob;
    // SQLite's affinity rules for anything else
    if (name.contains("INT"))
        return FieldType::Integer;
    // The order of these tests is part of the rules. INT comes first, so "FLOATING POINT" is an
    // Integer because of the INT in POINT, just as in SQLite.
    if (name.contains("CHAR") || name.contains("TEXT"))
        return hasWidth ? sized(FieldType::String) : FieldType::Memo;
    if (name.contains("REAL") || name.contains("FLOA") || name.contains("DOUB"))
        return FieldType::Float;
    if (name.contains("BLOB"))
        return FieldType::Blob;
    return FieldType::Unknown;
}

static QString isoTime(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// 'YYYY-MM-DD' written directly: the locale's date formatter costs more than the rest of a post.
static QString isoDate(const QDate& d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // The digits below fit only four-digit years; other dates, and invalid ones, go to the general
    // formatter.
    if (!d.isValid() || y < 1000 || y > 9999)
        return text::isoDate(d);
    // Each element is one digit: 2024 gives 2024 / 1000 = 2, 2024 / 100 % 10 = 0, 2024 / 10 % 10 =
    // 2 and 2024 % 10 = 4.
    const char16_t c[10] = {char16_t(u'0' + y / 1000),       char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                            char16_t(u'0' + y % 10),         u'-',                          char16_t(u'0' + m / 10),
                            char16_t(u'0' + m % 10),         u'-',                          char16_t(u'0' + day / 10),
                            char16_t(u'0' + day % 10)};
    // The constructor copies the ten characters, so the array needs no terminator and may go out
    // of scope.
    return QString(reinterpret_cast<const QChar*>(c), 10);
}

// A typed or stored 'YYYY-MM-DD' read without the general parser; invalid when it is not that form.
static QDate plainIsoDate(const QString& s)
{
    // The length is tested first, which keeps the two index accesses inside the string.
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    // Start and length of year, month and day: "2024-03-05" is read as 2024 from position 0, 3
    // from position 5 and 5 from position 8.
    int v[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            v[k] = v[k] * 10 + (c - u'0');
        }
    // A day that does not exist, such as 2023-02-30, passes the digit tests and comes out as an
    // invalid QDate here.
    return QDate(v[0], v[1], v[2]);
}

// Gives the value as it is bound to a statement. The variant's own type decides; the field type
// matters only for a QDateTime and for an empty string in a blob column. Null becomes an invalid
// variant.
QVariant storageValue(FieldType t, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return isoDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight in a DateTime column is stored as the bare date, the same text a QDate gives,
        // so both compare equal in SQL. A moment at exactly 00:00:00 therefore cannot be told from
        // a date without a time.
        if (t == FieldType::Date || (t == FieldType::DateTime && dt.time() == QTime(0, 0)))
            return isoDate(dt.date());
        if (t == FieldType::Time)
            return isoTime(dt.time());
        return text::isoDateTime(dt);
    }
    case QMetaType::QTime:
        return isoTime(v.toTime());
    case QMetaType::Bool:
        return qlonglong(v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return qlonglong(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        if (v.toByteArray().isEmpty()) // an empty photo is no photo
            return {};
        return v.toByteArray();
    case QMetaType::QString:
        // Only a blob column turns an empty string into NULL; in a text column it stays an empty
        // string.
        if (isBlobType(t) && v.toString().isEmpty())
            return {};
        return v.toString();
    default:
        return v.toString();
    }
}

// ---- old-style date masks ----

QString formatDateMask(const QDateTime& dt, const QString& mask)
{
    // Mask letters are read in runs, without regard to case. On 5 March 2024 at 14:07 the mask
    // "yyyy-mm-dd hh:mm" gives "2024-03-05 14:07": the first "mm" is the month, and the second
    // follows an hour, so it is the minute.
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool lastWasHour = false;
    for (int i = 0; i < mask.size();) {
        // Length of the run of one letter from position i. It is called for the letter found at i,
        // so it is at least 1 and the loop moves on.
        auto run = [&](QChar c) {
            int n = 0;
            while (i + n < mask.size() && mask[i + n].toLower() == c)
                ++n;
            return n;
        };
        const QChar c = mask[i].toLower();
        if (mask[i] == '"' || mask[i] == '\'') {
            const QChar q = mask[i];
            // Quoted text is copied without its quotes and without reading mask letters in it. If
            // the closing quote is absent, the rest of the mask is literal: j becomes the length,
            // and i then lies past the end.
            int j = mask.indexOf(q, i + 1);
            if (j < 0)
                j = mask.size();
            out += mask.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (c == 'y') {
            int n = run('y');
            // One or two letters print the last two digits (2024 as "24", 2005 as "05"); three or
            // more print the whole year.
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, '0') : QString::number(d.year());
            i += n;
            lastWasHour = false;
        } else if (c == 'm') {
            int n = run('m');
            // "m" means minutes only while the last part printed was an hour; "n" means minutes
            // wherever it stands.
            int v = lastWasHour ? t.minute() : d.month();
            out += n >= 2 ? QString::number(v).rightJustified(2, '0') : QString::number(v);
            i += n;
            lastWasHour = false;
        } else if (c == 'd') {
            int n = run('d');
            out += n >= 2 ? QString::number(d.day()).rightJustified(2, '0') : QString::number(d.day());
            i += n;
            lastWasHour = false;
        } else if (c == 'h') {
            int n = run('h');
            out += n >= 2 ? QString::number(t.hour()).rightJustified(2, '0') : QString::number(t.hour());
            i += n;
            lastWasHour = true;
        } else if (c == 'n') {
            int n = run('n');
            out += n >= 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
            i += n;
            lastWasHour = false;
        } else if (c == 's') {
            int n = run('s');
            out += n >= 2 ? QString::number(t.second()).rightJustified(2, '0') : QString::number(t.second());
            i += n;
            lastWasHour = false;
        } else {
            // A space or colon keeps the hour in force, so "h:m" prints minutes; another character
            // ends it, so "h-m" prints the month.
            if (mask[i] != ' ' && mask[i] != ':')
                lastWasHour = lastWasHour && false;
            out += mask[i];
            ++i;
        }
    }
    return out;
}

// ---- Field ----

Field::Field(Dataset& ds, int index, FieldDef def)
    : m_ds(ds), m_index(index), m_def(std::move(def)), m_readOnly(m_def.readOnly), m_required(m_def.required)
{
}

bool Field::isNull() const { return m_ds.currentIsNull(m_index); }
QVariant Field::value() const { return m_ds.currentValue(m_index); }

QVariant Field::oldValue() const
{
    const auto* r = m_ds.currentStored();
    // Without a stored row the old value is an invalid variant, which reads as null.
    return r ? m_ds.cellValue(*r, m_index) : QVariant();
}

static QString floatText(double v)
{
    // Also catches negative zero, which would print as "-0".
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3". Trailing zeros are
    // dropped, and large values turn to exponent form, 1e15 being "1e+15".
    return QString::number(v, 'g', 15);
}

// The text of a value without the field's display format. asString uses it, and displayTextOf
// falls back on it when no format applies.
QString Field::textOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_def.type) {
    case FieldType::Date:
        return text::shortDate(v.toDate());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A midnight time is left out, matching how storageValue writes such a value.
        return dt.time() == QTime(0, 0) ? text::shortDate(dt.date()) : text::shortDateTime(dt);
    }
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return floatText(v.toDouble());
    case FieldType::Blob:
    case FieldType::Graphic:
        return QString::fromUtf8(v.toByteArray());
    default:
        // An SQLite column can hold a value of another type than declared, so an integer or text
        // field may meet a double; it gets the same rounding as a float field.
        if (v.typeId() == QMetaType::Double)
            return floatText(v.toDouble());
        return v.toString();
    }
}

QString Field::asString() const
{
    if (isBlob())
        return QString::fromUtf8(asBytes());
    return textOf(value());
}

// Null reads as 0. Text is tried as an integer, then as a number: " 12 " gives 12 and "12.5" gives
// 13, since llround takes halves away from zero. Other text, the empty string included, throws
// instead of passing for 0.
qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return qint64(std::llround(d));
        throw Error(QStringLiteral("字段 [%1] 的值“%2”不是整数。").arg(displayLabel(), v.toString()));
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v.toLongLong();
}

int Field::asInteger() const { return int(asLargeInt()); }

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // As in asLargeInt, empty or non-numeric text is an error; only null reads as 0.
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("字段 [%1] 的值“%2”不是数值。").arg(displayLabel(), v.toString()));
        return d;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Text outside this list counts as true and does not throw, whereas convert refuses words
        // it does not know.
        return !(s.isEmpty() || s == "0" || s == "false" || s == "否");
    }
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong() != 0;
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // A value held neither as QDate nor as QDateTime is read from its stored text form.
    return text::dateFromStorage(v.toString());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A date without a time reads as midnight, so DateTime columns holding either form can be
    // handled alike.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return text::dateTimeFromStorage(v.toString());
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // Text found in the field is given as UTF-8, the encoding convert uses when a string is
    // assigned to a blob.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QString Field::displayTextOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isBlob())
        return blobDisplayText();
    // A format is used only if it suits the field type and the value can be read as that type;
    // otherwise the plain text of textOf is shown.
    if (!m_format.isEmpty()) {
        if (isFloatType(m_def.type) || isIntegerType(m_def.type)) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                return text::formatFloat(m_format, d);
        } else if (isDateType(m_def.type)) {
            QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            // A time needs some valid date to make a valid QDateTime, or the test below would drop
            // the format. 1899-12-30 is day zero of OLE Automation dates.
            if (m_def.type == FieldType::Time)
                dt = QDateTime(QDate(1899, 12, 30), v.toTime());
            if (dt.isValid())
                return formatDateMask(dt, m_format);
        }
    }
    return textOf(v);
}

QString Field::blobDisplayText() { return QStringLiteral("照片"); }

QString Field::displayText() const
{
    // The null flag alone decides here, so value() is not called for a blob.
    if (isBlob())
        return isNull() ? QString() : blobDisplayText();
    return displayTextOf(value());
}

void Field::setValue(const QVariant& v)
{
    // The order matters: the buffer is written last, so a read-only field or a value that convert
    // refuses leaves it as it was. checkValue sees the converted value, not the one the caller
    // passed.
    m_ds.checkEditing();
    if (m_readOnly)
        throw Error(QStringLiteral("字段 [%1] 是只读的，不能修改。").arg(displayLabel()));
    const QVariant c = convert(v);
    m_ds.checkValue(*this, c);
    m_ds.setBufferValue(m_index, c);
}

// Brings an assigned value to the type the column holds or throws an Error naming the field and
// the value. Null passes for every type, since whether a field is required is not tested here.
// Blank text becomes null in number, boolean and date fields but is kept in text fields.
QVariant Field::convert(const QVariant& v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const int tid = v.typeId();
    const bool isStr = tid == QMetaType::QString;
    const QString s = isStr ? v.toString() : QString();
    // Builds the Error and leaves the throw to the caller, so each refusal visibly ends its
    // branch.
    auto refuse = [&](const QString& why) -> Error {
        QString shown = isStr ? s : v.toString();
        return Error(QStringLiteral("字段 [%1] 不能取值“%2”：%3").arg(displayLabel(), shown, why));
    };
    const FieldType t = m_def.type;
    // A Numeric(p,s) column keeps s decimals, rounded half away from zero as its table's triggers store it.
    auto scaled = [&](double d) { return t == FieldType::BCD ? text::roundHalfAway(d, m_def.size) : d; };
    // Dates, doubles and booleans take the same text textOf gives them, so a value copied from a
    // typed field into a text field reads as it did there.
    if (isTextType(t)) {
        if (tid == QMetaType::QDate)
            return text::shortDate(v.toDate());
        if (tid == QMetaType::QDateTime)
            return text::shortDateTime(v.toDateTime());
        if (tid == QMetaType::Double)
            return floatText(v.toDouble());
        if (tid == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return v.toString();
    }
    if (isIntegerType(t)) {
        qint64 n = 0;
        if (isStr) {
            const QString tr = s.trimmed();
            if (tr.isEmpty())
                return {};
            bool ok = false;
            // Text must be a whole number as written: "3" passes and "3.0" is refused, although
            // the double 3.0 is accepted below.
            n = tr.toLongLong(&ok);
            if (!ok)
                throw refuse(QStringLiteral("需要整数。"));
        } else if (tid == QMetaType::Double || tid == QMetaType::Float) {
            const double d = v.toDouble();
            // The largest qint64 is about 9.223e18, so this bound keeps the rounded result inside
            // the type. NaN and infinity are refused before they reach the rounding.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                throw refuse(QStringLiteral("需要整数。"));
            n = text::roundHalfEven(d);
        } else if (tid == QMetaType::Bool) {
            n = v.toBool() ? -1 : 0;
        } else if (tid == QMetaType::QDate || tid == QMetaType::QDateTime || tid == QMetaType::QByteArray) {
            throw refuse(QStringLiteral("需要整数。"));
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok)
                throw refuse(QStringLiteral("需要整数。"));
        }
        // LargeInt and types not named here keep the full 64-bit range. For a SmallInt 32767
        // passes and 32768 is refused, so nothing is cut silently.
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (t == FieldType::SmallInt) { lo = -32768; hi = 32767; }
        else if (t == FieldType::Word) { lo = 0; hi = 65535; }
        else if (t == FieldType::Integer || t == FieldType::AutoInc) { lo = std::numeric_limits<qint32>::min(); hi = std::numeric_limits<qint32>::max(); }
        if (n < lo || n > hi)
            throw refuse(QStringLiteral("超出范围（%1 至 %2）。").arg(lo).arg(hi));
        return qlonglong(n);
    }
    if (isFloatType(t)) {
        if (isStr) {
            const QString tr = s.trimmed();
            if (tr.isEmpty())
                return {};
            bool ok = false;
            const double d = tr.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw refuse(QStringLiteral("需要数值。"));
            return scaled(d);
        }
        if (tid == QMetaType::Bool)
            return v.toBool() ? -1.0 : 0.0;
        if (tid == QMetaType::QDate || tid == QMetaType::QDateTime || tid == QMetaType::QByteArray)
            throw refuse(QStringLiteral("需要数值。"));
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw refuse(QStringLiteral("需要数值。"));
        // With a size of 2 a BCD field turns 0.125 into 0.13 and -0.125 into -0.13; Float and
        // Currency values pass unchanged.
        return scaled(d);
    }
    if (t == FieldType::Boolean) {
        if (isStr) {
            const QString l = s.trimmed().toLower();
            if (l.isEmpty())
                return {};
            if (l == "true" || l == "-1" || l == "1" || l == "是" || l == "yes")
                return true;
            if (l == "false" || l == "0" || l == "否" || l == "no")
                return false;
            throw refuse(QStringLiteral("需要“是”或“否”。"));
        }
        if (tid == QMetaType::QDate || tid == QMetaType::QDateTime || tid == QMetaType::QByteArray)
            throw refuse(QStringLiteral("需要“是”或“否”。"));
        // Any number other than zero is true, so 1 and -1 mean the same here.
        return v.toDouble() != 0;
    }
    if (isDateType(t)) {
        if (tid == QMetaType::QDate) {
            if (!v.toDate().isValid())
                throw refuse(QStringLiteral("不是有效的日期。"));
            // A date has no time of day, so a Time field gets midnight.
            if (t == FieldType::Time)
                return QTime(0, 0);
            return v.toDate(); // a date in a DateTime field stays a date (stored without a time)
        }
        if (tid == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                throw refuse(QStringLiteral("不是有效的日期。"));
            if (t == FieldType::Date)
                return dt.date();
            if (t == FieldType::Time)
                return dt.time();
            return dt;
        }
        if (tid == QMetaType::QTime) {
            // A time alone names no day, so only a Time field takes it.
            if (t != FieldType::Time)
                throw refuse(QStringLiteral("不是有效的日期。"));
            return v.toTime();
        }
        if (isStr) {
            const QString tr = s.trimmed();
            if (tr.isEmpty())
                return {};
            if (t == FieldType::Time) {
                // Seconds are optional: "8:30" fails the first pattern, matches the second and
                // becomes 08:30:00.
                QTime tm = QTime::fromString(tr, QStringLiteral("H:mm:ss"));
                if (!tm.isValid())
                    tm = QTime::fromString(tr, QStringLiteral("H:mm"));
                if (!tm.isValid())
                    throw refuse(QStringLiteral("不是有效的时间。"));
                return tm;
            }
            // The plain ISO form is tried first because it is cheap. Either date reader returns a
            // QDate even for a DateTime field, which is then stored without a time.
            if (const QDate d = plainIsoDate(tr); d.isValid())
                return d;
            if (auto d = text::parseDate(tr))
                return *d;
            const QDateTime dt = text::dateTimeFromStorage(tr);
            // Reached only by text that neither date reader took. A Date field keeps just the day
            // of what is read.
            if (dt.isValid())
                return t == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
            throw refuse(QStringLiteral("不是有效的日期。"));
        }
        throw refuse(QStringLiteral("不是有效的日期。"));
    }
    if (isBlobType(t)) {
        if (tid == QMetaType::QByteArray)
            return v.toByteArray();
        // The string's UTF-8 bytes are kept, so asString gives the same text back.
        if (isStr)
            return s.toUtf8();
        throw refuse(QStringLiteral("需要二进制数据。"));
    }
    // A column of Unknown type has no rule to apply, so the value is kept as assigned.
    return v;
}

} // namespace db
