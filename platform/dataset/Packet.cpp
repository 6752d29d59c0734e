// The binary packet of a MemTable, little-endian:
//   header  "HVMEMTAB" | u16 version | u16 0 | u32 body length | u32 CRC-32 of the body
//   body    fields, indexes, order, auto-increment, rows (natural order, deleted ones without cells),
//           change log (entries refer to rows by position)
// Texts are UTF-8 with a u32 byte length. The reader trusts nothing: every count is bounded by the bytes
// left, every value is checked against its field, and the log must describe the rows it refers to.
#include "platform/dataset/MemTable.h"

#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace ds::detail {

using db::Error;
using db::FieldType;

namespace {

// These eight bytes are compared before anything else is read, so a foreign file gets its own
// message instead of being called damaged.
constexpr char kMagic[8] = {'H', 'V', 'M', 'E', 'M', 'T', 'A', 'B'};
// readPacket accepts versions 1 up to this number, so raising it obliges the body code there to go
// on reading each older layout as well.
constexpr quint16 kVersion = 1;
// Magic 8 + version 2 + zero 2 + body length 4 + CRC 4 = 20 bytes. It must match what sealPacket
// writes.
constexpr int kHeader = 20;
// These numbers are stored in files, so existing tags must keep their order and a new one goes at
// the end. TagUnassigned is kept apart from TagNull so that an image can tell a cell never set
// from one set to null.
enum CellTag : quint8 { TagNull, TagInt, TagReal, TagText, TagBlob, TagUnassigned };
constexpr int kMaxFields = 4096;

// Table-driven, reflected CRC-32: each byte picks one of 256 precomputed remainders. The register
// starts at all ones, so leading zero bytes still alter the result, and it is inverted at the end.
// The text "123456789" gives 0xCBF43926, which is a quick check after any change here.
quint32 crc32(const char* p, qsizetype n)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < n; ++i)
        c = table[(c ^ quint8(p[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends values to one growing buffer without names or padding. The order of calls is therefore
// the format itself, and Reader must be driven through the same calls in the same order.
class Writer {
public:
    QByteArray out;
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v) { raw(&v, 2); }
    void u32(quint32 v) { raw(&v, 4); }
    void i32(qint32 v) { raw(&v, 4); }
    void i64(qint64 v) { raw(&v, 8); }
    void f64(double v) { raw(&v, 8); }
    void bytes(const QByteArray& b)
    {
        u32(quint32(b.size()));
        out.append(b);
    }
    void str(const QString& s) { bytes(s.toUtf8()); }

private:
    void raw(const void* p, int n)
    {
        // the machines we run on are little-endian; the format is too
        out.append(static_cast<const char*>(p), n);
    }
};

// A cursor over memory it does not own, so the buffer must outlive it. Reading goes through raw()
// or bytes(), which both compare with left() before touching memory and throw on a shortfall, so
// callers need no error checks of their own.
class Reader {
public:
    Reader(const char* p, qsizetype n) : m_p(p), m_n(n) {}
    qsizetype left() const { return m_n - m_pos; }
    quint8 u8() { quint8 v; raw(&v, 1); return v; }
    quint16 u16() { quint16 v; raw(&v, 2); return v; }
    quint32 u32() { quint32 v; raw(&v, 4); return v; }
    qint32 i32() { qint32 v; raw(&v, 4); return v; }
    qint64 i64() { qint64 v; raw(&v, 8); return v; }
    double f64() { double v; raw(&v, 8); return v; }
    QByteArray bytes()
    {
        const quint32 n = u32();
        if (qsizetype(n) > left())
            fail(QStringLiteral("数据长度超出文件末尾"));
        // The length has been checked by now, so a false one cannot cause a huge allocation. The
        // bytes are copied, and the result stays valid after the packet is gone.
        QByteArray b(m_p + m_pos, qsizetype(n));
        m_pos += n;
        return b;
    }
    QString str()
    {
        const QByteArray b = bytes();
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // back for a next call. Decoding happens on conversion to QString, so hasError() means
        // something only after the assignment below.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = dec(b);
        if (dec.hasError())
            fail(QStringLiteral("文字不是有效的 UTF-8"));
        return s;
    }
    // A count of items that take at least `each` bytes apiece.
    quint32 count(qsizetype each, quint32 max, const char* what)
    {
        const quint32 n = u32();
        // Dividing what is left avoids a product that could overflow. With 35 bytes left and 10
        // bytes per item, 3 items pass and 4 are refused, before the caller reserves any memory
        // for them.
        if (n > max || (each > 0 && qsizetype(n) > left() / each))
            fail(QStringLiteral("%1的个数（%2）不可能").arg(QString::fromUtf8(what)).arg(n));
        return n;
    }
    // Static, so that code without a reader at hand can use it. Because it never returns, readCell
    // may end in a call to it without a return value.
    [[noreturn]] static void fail(const QString& why) { throw Error(QStringLiteral("数据文件已损坏：%1。").arg(why)); }

private:
    void raw(void* v, int n)
    {
        if (left() < n)
            fail(QStringLiteral("文件在预期之前结束"));
        // Copied rather than read through a cast pointer, because values follow each other
        // unpadded and may lie at any address.
        std::memcpy(v, m_p + m_pos, size_t(n));
        m_pos += n;
    }
    const char* m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
};

// Splits at semicolons and commas alike and drops blank parts: "A; B,,C" gives A, B and C. An
// empty result means that no field was named.
QStringList splitNames(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

// Writes exactly one tagged cell per field, with no count in front; readImage relies on the same
// field list to know where the image ends.
void writeImage(Writer& w, const std::vector<db::FieldDef>& fields, const MemTable::RowImage& img)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (img.isUnassigned(i)) {
            w.u8(TagUnassigned);
            continue;
        }
        // An image shorter than the field list is filled up with nulls, which keeps the cells in
        // step with the fields.
        const QVariant v = i < img.values.size() ? img.values[i] : QVariant();
        if (!v.isValid() || v.isNull()) {
            w.u8(TagNull);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            w.u8(TagInt);
            w.i64(v.toLongLong());
            break;
        case QMetaType::Double:
            w.u8(TagReal);
            w.f64(v.toDouble());
            break;
        case QMetaType::QByteArray:
            w.u8(TagBlob);
            w.bytes(v.toByteArray());
            break;
        // Whatever is not a 64-bit integer, a double or a byte array goes out as text. readCell
        // accepts that tag for text, date and untyped fields only, so a value of another variant
        // type in a numeric field would make the packet unreadable.
        default:
            w.u8(TagText);
            w.str(v.toString());
        }
    }
}

void checkRange(const db::FieldDef& f, qint64 n)
{
    // Types not named below keep the full 64-bit range.
    qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    if (f.type == FieldType::SmallInt) { lo = -32768; hi = 32767; }
    else if (f.type == FieldType::Word) { lo = 0; hi = 65535; }
    else if (f.type == FieldType::Integer || f.type == FieldType::AutoInc) { lo = std::numeric_limits<qint32>::min(); hi = std::numeric_limits<qint32>::max(); }
    if (n < lo || n > hi)
        Reader::fail(QStringLiteral("字段 [%1] 的值 %2 超出范围").arg(f.name, QString::number(n)));
}

// Takes the tag first, checks that it suits the field's type, and only then reads the payload. A
// field of type Unknown accepts every known tag.
QVariant readCell(Reader& r, const db::FieldDef& f, bool* unassigned)
{
    *unassigned = false;
    const quint8 tag = r.u8();
    const FieldType t = f.type;
    const bool any = t == FieldType::Unknown;
    auto wrongKind = [&] { Reader::fail(QStringLiteral("字段 [%1] 的值与字段类型不符").arg(f.name)); };
    switch (tag) {
    // Null and unassigned cells pass for every field, required ones too; only values that are
    // present are checked.
    case TagNull:
        return {};
    case TagUnassigned:
        *unassigned = true;
        return {};
    case TagInt: {
        if (!any && !db::isIntegerType(t) && t != FieldType::Boolean)
            wrongKind();
        const qint64 n = r.i64();
        checkRange(f, n);
        return qlonglong(n);
    }
    case TagReal: {
        if (!any && !db::isFloatType(t))
            wrongKind();
        const double d = r.f64();
        // NaN and infinities are refused, since they would upset later comparisons and sums.
        if (!std::isfinite(d))
            Reader::fail(QStringLiteral("字段 [%1] 的数值无效").arg(f.name));
        return d;
    }
    case TagText: {
        // Dates and times travel as text, so this tag serves them too; the checks below then make
        // sure the text parses as the field's own type.
        if (!any && !db::isTextType(t) && !db::isDateType(t))
            wrongKind();
        const QString s = r.str();
        if (t == FieldType::Date && !text::dateFromStorage(s).isValid())
            Reader::fail(QStringLiteral("字段 [%1] 的日期“%2”无效").arg(f.name, s));
        if (t == FieldType::DateTime && !text::dateTimeFromStorage(s).isValid())
            Reader::fail(QStringLiteral("字段 [%1] 的日期“%2”无效").arg(f.name, s));
        if (t == FieldType::Time && !QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid())
            Reader::fail(QStringLiteral("字段 [%1] 的时间“%2”无效").arg(f.name, s));
        // A size of 0 means no limit, and memos are exempt. The length is counted in GBK bytes or
        // in UTF-16 units, as the field itself says.
        if (db::isTextType(t) && t != FieldType::Memo && f.size > 0) {
            const int len = f.sizeInGbkBytes ? text::gbkLength(s) : int(s.size());
            if (len > f.size)
                Reader::fail(QStringLiteral("字段 [%1] 的值“%2”超出宽度 %3").arg(f.name, s, QString::number(f.size)));
        }
        return s;
    }
    case TagBlob:
        if (!any && !db::isBlobType(t))
            wrongKind();
        return r.bytes();
    default:
        Reader::fail(QStringLiteral("未知的数据标记 %1").arg(tag));
    }
}

MemTable::RowImage readImage(Reader& r, const std::vector<db::FieldDef>& fields)
{
    MemTable::RowImage img;
    img.values.reserve(fields.size());
    for (const auto& f : fields) {
        bool un = false;
        img.values.push_back(readCell(r, f, &un));
        // The flags are allocated at the first unassigned cell, so an image without one keeps an
        // empty vector. The cell has already been pushed, hence the index size() - 1.
        if (un) {
            img.unassigned.resize(fields.size(), false);
            img.unassigned[img.values.size() - 1] = true;
        }
    }
    return img;
}

} // namespace

// The CRC covers the body alone; damage to the header is caught by readPacket's separate checks of
// magic, version and length.
QByteArray sealPacket(const QByteArray& body)
{
    Writer w;
    w.out.append(kMagic, 8);
    w.u16(kVersion);
    w.u16(0);
    w.u32(quint32(body.size()));
    w.u32(crc32(body.constData(), body.size()));
    w.out.append(body);
    return w.out;
}

// Field definitions go first because the cells of rows and log entries can be decoded only with
// them. Any change of order or width here needs the same change in readPacket and a new version
// number.
QByteArray writePacket(const MemTable::Snapshot& s)
{
    Writer w;
    w.u32(quint32(s.fields.size()));
    for (const auto& f : s.fields) {
        w.str(f.name);
        w.u8(quint8(f.type));
        w.i32(f.size);
        // One bit per property: a required key field gives 2 | 8 = 10.
        w.u8(quint8((f.sizeInGbkBytes ? 1 : 0) | (f.required ? 2 : 0) | (f.readOnly ? 4 : 0) | (f.key ? 8 : 0)));
    }
    w.u32(quint32(s.indexes.size()));
    for (const auto& i : s.indexes) {
        w.str(i.name);
        w.str(i.fields);
        w.str(i.descFields);
    }
    w.str(s.indexName);
    w.str(s.indexFieldNames);
    w.u8(s.assignAutoInc ? 1 : 0);
    w.i64(s.autoIncSeed);
    w.u32(quint32(s.rows.size()));
    for (const auto& r : s.rows) {
        // Bit 0 is live and the bits above it hold the recorded status: a live row with status 2
        // gives 1 | (2 << 1) = 5.
        w.u8(quint8((r.live ? 1 : 0) | (int(r.recorded) << 1)));
        if (r.live)
            writeImage(w, s.fields, r.image);
    }
    w.u32(quint32(s.log.size()));
    for (const auto& e : s.log) {
        w.u8(quint8(e.kind));
        w.u32(quint32(e.row));
        // Kind 0 is an insertion and has no earlier state to keep; modifications (1) and deletions
        // (2) carry the row as it was before.
        if (e.kind != 0)
            writeImage(w, s.fields, e.before);
        if (e.kind == 1) {
            // One bit per field, lowest bit first, rounded up to whole bytes: 10 fields take 2
            // bytes, and field 9 is bit 1 of byte 1.
            QByteArray mask((qsizetype(s.fields.size()) + 7) / 8, '\0');
            for (size_t i = 0; i < s.fields.size() && i < e.changed.size(); ++i)
                if (e.changed[i])
                    mask[qsizetype(i / 8)] = char(mask[qsizetype(i / 8)] | (1 << (i % 8)));
            w.out.append(mask);
        }
    }
    return sealPacket(w.out);
}

// Checks run from the outside in: magic, version, length, CRC, then the body piece by piece. A
// snapshot is returned only when all of them pass; otherwise an Error is thrown and the partly
// filled one is dropped.
MemTable::Snapshot readPacket(const QByteArray& bytes)
{
    if (bytes.size() < 8 || std::memcmp(bytes.constData(), kMagic, 8) != 0)
        throw Error(QStringLiteral("不是本系统的数据文件。"));
    if (bytes.size() < kHeader)
        throw Error(QStringLiteral("数据文件不完整。"));
    Reader h(bytes.constData() + 8, kHeader - 8);
    const quint16 version = h.u16();
    h.u16();
    const quint32 length = h.u32();
    const quint32 crc = h.u32();
    if (version == 0 || version > kVersion)
        throw Error(QStringLiteral("数据文件的格式版本 %1 不能识别（本程序读取版本 %2）。").arg(version).arg(kVersion));
    // Too few bytes suggests a file cut short and too many a damaged one, hence two messages. The
    // CRC below may read `length` bytes only because both cases are excluded here.
    if (qint64(length) > bytes.size() - kHeader)
        throw Error(QStringLiteral("数据文件不完整。"));
    if (qint64(length) < bytes.size() - kHeader)
        Reader::fail(QStringLiteral("文件末尾有多余的数据"));
    const char* body = bytes.constData() + kHeader;
    if (crc32(body, length) != crc)
        Reader::fail(QStringLiteral("校验和不符"));

    Reader r(body, length);
    MemTable::Snapshot s;
    // The smallest field takes 4 (name length) + 1 (type) + 4 (size) + 1 (flags) = 10 bytes.
    const quint32 nf = r.count(10, kMaxFields, "字段");
    QSet<QString> names;
    for (quint32 i = 0; i < nf; ++i) {
        db::FieldDef f;
        f.name = r.str();
        const quint8 type = r.u8();
        f.size = r.i32();
        const quint8 flags = r.u8();
        // Names are compared in lower case, because the index lists below are matched against them
        // the same way.
        if (f.name.trimmed().isEmpty() || f.name.size() > 255 || names.contains(f.name.toLower()))
            Reader::fail(QStringLiteral("字段名“%1”为空或重复").arg(f.name));
        names.insert(f.name.toLower());
        // Checked before the cast to FieldType further down, so no value beyond the last accepted
        // type gets in. A type added after Graphic needs this bound moved.
        if (type > quint8(FieldType::Graphic))
            Reader::fail(QStringLiteral("字段 [%1] 的类型 %2 不能识别").arg(f.name, QString::number(type)));
        if (f.size < 0 || f.size > (1 << 20))
            Reader::fail(QStringLiteral("字段 [%1] 的宽度 %2 不可能").arg(f.name, QString::number(f.size)));
        if (flags & ~0x0F)
            Reader::fail(QStringLiteral("字段 [%1] 的属性无效").arg(f.name));
        f.type = FieldType(type);
        f.sizeInGbkBytes = flags & 1;
        f.required = flags & 2;
        f.readOnly = flags & 4;
        f.key = flags & 8;
        s.fields.push_back(f);
    }
    auto checkFieldList = [&](const QString& list, bool allowDesc) {
        for (QString n : splitNames(list)) {
            if (allowDesc) {
                QStringList w = n.split(' ', Qt::SkipEmptyParts);
                // A direction is cut off only when a word stands before it: "Name DESC" becomes
                // "Name", while a field called just "DESC" keeps its name.
                if (w.size() > 1 && (w.last().compare("DESC", Qt::CaseInsensitive) == 0 || w.last().compare("ASC", Qt::CaseInsensitive) == 0))
                    w.removeLast();
                n = w.join(' ');
            }
            if (!names.contains(n.toLower()))
                Reader::fail(QStringLiteral("索引所用的字段 [%1] 不存在").arg(n));
        }
    };
    // Three texts, each with at least its 4-byte length, make 12 bytes.
    const quint32 ni = r.count(12, 256, "索引");
    QSet<QString> indexNames;
    for (quint32 i = 0; i < ni; ++i) {
        IndexDef d;
        d.name = r.str();
        d.fields = r.str();
        d.descFields = r.str();
        if (d.name.trimmed().isEmpty() || indexNames.contains(d.name.toLower()) || splitNames(d.fields).isEmpty())
            Reader::fail(QStringLiteral("索引“%1”无效").arg(d.name));
        indexNames.insert(d.name.toLower());
        checkFieldList(d.fields, false);
        checkFieldList(d.descFields, false);
        s.indexes.push_back(d);
    }
    s.indexName = r.str();
    s.indexFieldNames = r.str();
    if (!s.indexName.isEmpty() && !indexNames.contains(s.indexName.toLower()))
        Reader::fail(QStringLiteral("当前索引“%1”不存在").arg(s.indexName));
    checkFieldList(s.indexFieldNames, true);
    const quint8 tflags = r.u8();
    if (tflags & ~1)
        Reader::fail(QStringLiteral("数据表的属性无效"));
    s.assignAutoInc = tflags & 1;
    s.autoIncSeed = r.i64();
    if (s.autoIncSeed < 0)
        Reader::fail(QStringLiteral("自动编号的起点无效"));

    // A live row needs its flag byte and one tag per field. A deleted row is a single byte here
    // but owes a log entry of at least 5 + nf bytes, still unread at this point, so the bound
    // holds for both. With 3 fields that is 4 bytes a row.
    const quint32 nr = r.count(1 + qsizetype(nf), std::numeric_limits<qint32>::max(), "记录");
    if (nf == 0 && nr > 0)
        Reader::fail(QStringLiteral("没有字段的数据表不能有记录"));
    s.rows.reserve(nr);
    for (quint32 i = 0; i < nr; ++i) {
        MemTable::Snapshot::Row row;
        const quint8 flags = r.u8();
        if (flags & ~0x07)
            Reader::fail(QStringLiteral("记录的标记无效"));
        row.live = flags & 1;
        row.recorded = MemTable::UpdateStatus(flags >> 1);
        if (row.live)
            row.image = readImage(r, s.fields);
        s.rows.push_back(std::move(row));
    }

    const quint32 nl = r.count(5, std::numeric_limits<qint32>::max(), "修改记录");
    // per row: 0 untouched, 1 inserted, 2 modified, 3 deleted (nothing may follow a deletion)
    std::vector<quint8> seen(nr, 0);
    for (quint32 i = 0; i < nl; ++i) {
        MemTable::Snapshot::LogEntry e;
        e.kind = r.u8();
        const quint32 row = r.u32();
        if (e.kind > 2)
            Reader::fail(QStringLiteral("修改记录的种类 %1 不能识别").arg(e.kind));
        if (row >= nr)
            Reader::fail(QStringLiteral("修改记录指向不存在的记录"));
        e.row = int(row);
        const bool live = s.rows[row].live;
        quint8& st = seen[row];
        // An insertion must come first for its row, and the row must still exist; a modification
        // may follow anything but a deletion; a deletion needs a row that is gone and was not
        // inserted within this log.
        const bool ok = (e.kind == 0 && st == 0 && live) || (e.kind == 1 && st != 3) || (e.kind == 2 && st != 3 && st != 1 && !live);
        if (!ok)
            Reader::fail(QStringLiteral("修改记录与数据不符"));
        // A row inserted and then modified stays "inserted", so a later deletion entry for it is
        // refused.
        st = e.kind == 0 ? 1 : e.kind == 1 ? (st == 1 ? 1 : 2) : 3;
        if (e.kind != 0)
            e.before = readImage(r, s.fields);
        if (e.kind == 1) {
            const qsizetype mlen = (qsizetype(nf) + 7) / 8;
            e.changed.assign(nf, false);
            for (qsizetype k = 0; k < mlen; ++k) {
                const quint8 m = r.u8();
                for (int bit = 0; bit < 8; ++bit)
                    if ((m >> bit) & 1) {
                        // The spare bits of the last byte must be zero; with 10 fields, bits 2 to
                        // 7 of byte 1 belong to no field.
                        if (k * 8 + bit >= qsizetype(nf))
                            Reader::fail(QStringLiteral("修改记录的字段标记无效"));
                        e.changed[size_t(k * 8 + bit)] = true;
                    }
            }
        }
        s.log.push_back(std::move(e));
    }
    // A dead row has no cells of its own, so without a deletion entry its contents would be found
    // nowhere.
    for (quint32 i = 0; i < nr; ++i)
        if (!s.rows[i].live && seen[i] != 3)
            Reader::fail(QStringLiteral("已删除的记录没有删除记录"));
    if (r.left() != 0)
        Reader::fail(QStringLiteral("数据之后有多余的内容"));
    return s;
}

} // namespace ds::detail
