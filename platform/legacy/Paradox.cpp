#include "platform/legacy/Readers.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

#include <cmath>
#include <cstring>

namespace legacy {
namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }

bool allZero(const uchar* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Paradox stores numbers big-endian with the sign bit flipped, so that bytes sort like values;
// all zero bytes are an empty value.
qint64 flippedInt(const uchar* p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    v ^= quint64(1) << (8 * n - 1);
    // sign-extend from n bytes
    const int shift = 64 - 8 * n;
    return qint64(v << shift) >> shift;
}

double flippedDouble(const uchar* p)
{
    uchar b[8];
    std::memcpy(b, p, 8);
    if (b[0] & 0x80)
        b[0] ^= 0x80;
    else
        for (uchar& c : b)
            c = uchar(~c);
    quint64 bits = 0;
    for (uchar c : b)
        bits = bits << 8 | c;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Day 1 is 1 January of the year 1.
constexpr qint64 julianOfDayZero = 1721425;

struct PxField {
    Field field;
    uchar type = 1;
    int length = 0;
};

FieldType typeOf(uchar t)
{
    switch (t) {
    case 0x01: return FieldType::String;
    case 0x02: return FieldType::Date;
    case 0x03: case 0x04: return FieldType::Integer;
    case 0x05: return FieldType::Currency;
    case 0x06: case 0x17: return FieldType::Float;
    case 0x09: return FieldType::Boolean;
    case 0x0C: case 0x0E: return FieldType::Memo;
    case 0x0D: case 0x0F: case 0x10: case 0x18: return FieldType::Blob;
    case 0x14: return FieldType::Time;
    case 0x15: return FieldType::DateTime;
    case 0x16: return FieldType::AutoInc;
    default: return FieldType::String;
    }
}

bool knownType(uchar t)
{
    return (t >= 0x01 && t <= 0x06) || t == 0x09 || (t >= 0x0C && t <= 0x10) || (t >= 0x14 && t <= 0x18);
}

} // namespace

void ParadoxTable::load(const QString& path, const QString&)
{
    const QByteArray bytes = readWholeFile(path);
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    const QString name = shownName(path);
    auto foreign = [&] { return Error(QStringLiteral("文件“%1”不是 Paradox 数据表。").arg(name)); };
    auto damaged = [&](const QString& why) {
        return Error(QStringLiteral("Paradox 数据表“%1”已损坏：%2。").arg(name, why));
    };
    if (size < 0x58)
        throw foreign();
    const int recordSize = le16(d + 0x00);
    const int headerSize = le16(d + 0x02);
    const uchar fileType = d[0x04];
    const int blockSize = d[0x05] * 0x400;
    const int firstBlock = le16(d + 0x0E);
    const int numFields = le16(d + 0x21);
    const uchar version = d[0x39];
    if ((fileType != 0 && fileType != 2) || d[0x05] < 1 || d[0x05] > 32 || version < 3 || version > 15 ||
        recordSize == 0 || headerSize < 0x58 || numFields == 0 || numFields > 255)
        throw foreign();
    if (headerSize > size)
        throw damaged(QStringLiteral("文件头不完整"));
    const bool dataHeader = version >= 5;
    quint32 encryption = le32(d + 0x25);
    if (encryption == 0xFF00FF00u)
        encryption = dataHeader && headerSize >= 0x60 ? le32(d + 0x5C) : 0;
    if (encryption)
        throw Error(QStringLiteral("Paradox 数据表“%1”设置了密码，不能读取。").arg(name));
    const int codePage = dataHeader ? le16(d + 0x6A) : 0;

    int at = dataHeader ? 0x78 : 0x58;
    auto need = [&](qint64 n) {
        if (at + n > headerSize)
            throw damaged(QStringLiteral("字段说明不完整"));
    };
    need(2 * numFields);
    QList<PxField> fields;
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        PxField f;
        f.type = d[at + 2 * i];
        f.length = d[at + 2 * i + 1];
        if (f.type == 0x17)
            f.length = 17; // the size byte of a BCD field is its decimals
        if (!knownType(f.type) || f.length == 0)
            throw damaged(QStringLiteral("第 %1 个字段的类型不认识").arg(i + 1));
        f.field.type = typeOf(f.type);
        f.field.size = f.length;
        sum += f.length;
        fields.append(f);
    }
    if (sum != recordSize)
        throw damaged(QStringLiteral("字段宽度与记录长度不符"));
    at += 2 * numFields;
    need(4 + 4 * numFields);
    at += 4 + 4 * numFields;
    const int tableNameLen = version >= 12 ? 261 : 79;
    need(tableNameLen);
    at += tableNameLen;
    for (PxField& f : fields) {
        const int start = at;
        while (at < headerSize && d[at])
            ++at;
        if (at >= headerSize)
            throw damaged(QStringLiteral("字段名不完整"));
        f.field.name = decodeText(QByteArray(reinterpret_cast<const char*>(d + start), at - start), codePage);
        ++at;
    }

    tables_ = QStringList{tableNameOfFile(path)};
    table_ = tables_.first();
    for (const PxField& f : fields)
        fields_.append(f.field);

    QSet<int> seen;
    const qint64 blocksInFile = (size - headerSize) / blockSize + 1;
    for (int block = firstBlock; block != 0;) {
        if (seen.contains(block) || seen.size() > blocksInFile)
            throw damaged(QStringLiteral("数据块链接成环"));
        seen.insert(block);
        const qint64 start = headerSize + qint64(block - 1) * blockSize;
        if (start + 6 > size)
            throw damaged(QStringLiteral("数据块 %1 不在文件中").arg(block));
        const uchar* b = d + start;
        const int nextBlock = le16(b);
        const qint16 addDataSize = qint16(le16(b + 4));
        const int count = addDataSize < 0 ? 0 : addDataSize / recordSize + 1;
        if (6 + qint64(count) * recordSize > blockSize || start + 6 + qint64(count) * recordSize > size)
            throw damaged(QStringLiteral("数据块 %1 不完整").arg(block));
        for (int r = 0; r < count; ++r) {
            const uchar* rec = b + 6 + r * recordSize;
            QVariantList row;
            int off = 0;
            for (const PxField& f : fields) {
                const uchar* v = rec + off;
                off += f.length;
                QVariant value;
                const bool empty = allZero(v, f.length);
                switch (f.type) {
                case 0x01: {
                    int n = 0;
                    while (n < f.length && v[n])
                        ++n;
                    QByteArray raw(reinterpret_cast<const char*>(v), n);
                    while (raw.endsWith(' '))
                        raw.chop(1);
                    if (!raw.isEmpty())
                        value = decodeText(raw, codePage);
                    break;
                }
                case 0x02:
                    if (!empty && f.length == 4) {
                        const QDate date = QDate::fromJulianDay(julianOfDayZero + flippedInt(v, 4));
                        if (date.isValid())
                            value = date;
                    }
                    break;
                case 0x03:
                case 0x04:
                case 0x16:
                    if (!empty && f.length <= 8)
                        value = qlonglong(flippedInt(v, f.length));
                    break;
                case 0x05:
                case 0x06:
                    if (!empty && f.length == 8)
                        value = flippedDouble(v);
                    break;
                case 0x09:
                    if (!empty)
                        value = (v[0] ^ 0x80) != 0;
                    break;
                case 0x14:
                    if (!empty && f.length == 4) {
                        const qint64 ms = flippedInt(v, 4);
                        if (ms >= 0 && ms < 86400000)
                            value = QTime::fromMSecsSinceStartOfDay(int(ms));
                    }
                    break;
                case 0x15:
                    if (!empty && f.length == 8) {
                        const double ms = flippedDouble(v);
                        if (std::isfinite(ms) && ms >= 0 && ms < 1e15) {
                            const qint64 whole = qint64(ms);
                            const QDate date = QDate::fromJulianDay(julianOfDayZero + whole / 86400000);
                            value = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(whole % 86400000)));
                        }
                    }
                    break;
                case 0x18:
                    if (!empty)
                        value = QByteArray(reinterpret_cast<const char*>(v), f.length);
                    break;
                default:
                    // Memos and BLOBs live in the .MB file, BCD numbers are left empty.
                    break;
                }
                row.append(value);
            }
            rows_.append(row);
        }
        block = nextBlock;
    }
}

} // namespace legacy
