#include "platform/legacy/Readers.h"
#include "platform/text/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace legacy {
namespace {

quint32 le32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const uchar* p) { return quint16(p[0] | p[1] << 8); }
quint32 be32(const uchar* p) { return quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24; }
quint16 be16(const uchar* p) { return quint16(p[1] | p[0] << 8); }

bool knownVersion(uchar v)
{
    switch (v) {
    case 0x02: case 0x03: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63: case 0x83:
    case 0x8B: case 0x8E: case 0xCB: case 0xE5: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// A file beside `path` with another extension, found also when its letters' case differs.
QString sibling(const QString& path, const QStringList& extensions)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    QDir dir = info.absoluteDir();
    for (const QString& ext : extensions) {
        const QString exact = dir.filePath(base + u'.' + ext);
        if (QFileInfo::exists(exact))
            return exact;
    }
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& ext : extensions)
        for (const QString& name : all)
            if (name.compare(base + u'.' + ext, Qt::CaseInsensitive) == 0)
                return dir.filePath(name);
    return {};
}

struct DbfField {
    Field field;
    char type = 'C';
    int offset = 0;
    int length = 0;
    bool binary = false; // VFP's binary flag: bytes, not text
    int nullBit = -1;
    int varBit = -1;
};

class Memo {
public:
    Memo(const QString& dbfPath, uchar version, int codePage, bool wanted) : codePage_(codePage)
    {
        if (!wanted)
            return;
        const bool fox = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
        path_ = sibling(dbfPath, fox ? QStringList{"fpt", "FPT", "dbt", "DBT"} : QStringList{"dbt", "DBT", "fpt", "FPT"});
        if (path_.isEmpty())
            return;
        bytes_ = readWholeFile(path_);
        fpt_ = path_.endsWith(QLatin1String("fpt"), Qt::CaseInsensitive);
        const auto* d = data();
        if (fpt_) {
            if (bytes_.size() < 512)
                damaged();
            blockSize_ = be16(d + 6);
            if (blockSize_ == 0)
                blockSize_ = 1; // FoxPro allows byte-sized blocks
        } else {
            blockSize_ = 512;
            if (bytes_.size() >= 22 && version == 0x8B && le16(d + 20) >= 64)
                blockSize_ = le16(d + 20);
        }
    }

    // The memo at `block`; text as QString unless binary, null for block 0 or without memo file.
    QVariant value(qint64 block, bool binary) const
    {
        if (block <= 0 || bytes_.isEmpty())
            return {};
        const qint64 at = block * blockSize_;
        const qint64 size = bytes_.size();
        if (at >= size)
            damaged();
        const auto* d = data() + at;
        QByteArray raw;
        if (fpt_) {
            if (at + 8 > size)
                damaged();
            const quint32 type = be32(d);
            const qint64 len = be32(d + 4);
            if (at + 8 + len > size)
                damaged();
            raw = bytes_.mid(at + 8, len);
            binary = binary || type != 1;
        } else if (at + 8 <= size && d[0] == 0xFF && d[1] == 0xFF && d[2] == 0x08 && d[3] == 0x00) {
            const qint64 len = qint64(le32(d + 4)) - 8;
            if (len < 0 || at + 8 + len > size)
                damaged();
            raw = bytes_.mid(at + 8, len);
        } else {
            // dBase III: text up to the end-of-memo mark.
            qint64 end = bytes_.indexOf('\x1A', at);
            if (end < 0)
                end = size;
            raw = bytes_.mid(at, end - at);
        }
        if (binary)
            return raw;
        while (raw.endsWith('\0'))
            raw.chop(1);
        return decodeText(raw, codePage_);
    }

private:
    const uchar* data() const { return reinterpret_cast<const uchar*>(bytes_.constData()); }
    [[noreturn]] void damaged() const
    {
        throw Error(QStringLiteral("备注文件“%1”已损坏，不能读取。").arg(shownName(path_)));
    }

    QString path_;
    QByteArray bytes_;
    bool fpt_ = false;
    qint64 blockSize_ = 512;
    int codePage_ = 0;
};

QVariant number(const QByteArray& raw, bool whole)
{
    const QByteArray t = raw.trimmed();
    if (t.isEmpty() || t.contains('*'))
        return {};
    bool ok = false;
    if (whole) {
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return v;
    }
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

QDate ymd(const QByteArray& raw)
{
    if (raw.size() < 8)
        return {};
    bool a, b, c;
    const int y = raw.mid(0, 4).toInt(&a), m = raw.mid(4, 2).toInt(&b), d = raw.mid(6, 2).toInt(&c);
    return a && b && c ? QDate(y, m, d) : QDate();
}

} // namespace

void DbfTable::load(const QString& path, const QString&)
{
    const QByteArray bytes = readWholeFile(path);
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    const QString name = shownName(path);
    auto foreign = [&] { return Error(QStringLiteral("文件“%1”不是 dBase/FoxPro 数据表。").arg(name)); };
    auto damaged = [&](const QString& why) {
        return Error(QStringLiteral("dBase/FoxPro 数据表“%1”已损坏：%2。").arg(name, why));
    };
    if (size < 32 || !knownVersion(d[0]))
        throw foreign();
    const uchar version = d[0];
    const quint32 count = le32(d + 4);
    const int headerLen = le16(d + 8);
    const int recordLen = le16(d + 10);
    if (headerLen < 33 || recordLen < 1)
        throw foreign();
    if (headerLen > size)
        throw damaged(QStringLiteral("文件头不完整"));
    const int codePage = codePageOfDbfDriver(d[29]);

    QList<DbfField> fields;
    int offset = 1, bit = 0;
    int at = 32;
    for (; at + 32 <= headerLen && d[at] != 0x0D; at += 32) {
        const uchar* f = d + at;
        DbfField df;
        QByteArray rawName(reinterpret_cast<const char*>(f), 11);
        if (const auto nul = rawName.indexOf('\0'); nul >= 0)
            rawName.truncate(nul);
        df.field.name = decodeText(rawName, codePage).trimmed();
        df.type = char(f[11]);
        df.length = f[16];
        df.field.decimals = f[17];
        if (df.type == 'C' && version != 0x30 && version != 0x31 && version != 0x32) {
            // Clipper keeps the high byte of a long text's width in the decimals byte.
            df.length += f[17] * 256;
            df.field.decimals = 0;
        }
        df.offset = offset;
        offset += df.length;
        const uchar flags = (version == 0x30 || version == 0x31 || version == 0x32) ? f[18] : 0;
        df.binary = flags & 0x04;
        if (df.type == 'V' || df.type == 'Q')
            df.varBit = bit++;
        if (flags & 0x02)
            df.nullBit = bit++;
        if (df.type == '0' || (flags & 0x01)) {
            // VFP's hidden _NullFlags field
            if (df.type == '0')
                df.field.name = QStringLiteral("_NullFlags");
            df.field.size = -1;
        }
        switch (df.type) {
        case 'C': case 'V': df.field.type = FieldType::String; break;
        case 'N': case 'F': df.field.type = df.field.decimals == 0 && df.type == 'N' ? FieldType::Integer : FieldType::Float; break;
        case 'D': df.field.type = FieldType::Date; break;
        case 'L': df.field.type = FieldType::Boolean; break;
        case 'M': df.field.type = df.binary ? FieldType::Blob : FieldType::Memo; break;
        case 'G': case 'P': case 'W': case 'Q': df.field.type = FieldType::Blob; break;
        case 'I': df.field.type = (flags & 0x0C) == 0x0C ? FieldType::AutoInc : FieldType::Integer; break;
        case 'B': df.field.type = df.length == 8 ? FieldType::Float : FieldType::Blob; break;
        case 'Y': df.field.type = FieldType::Currency; break;
        case 'T': df.field.type = FieldType::DateTime; break;
        case '0': break;
        default: throw damaged(QStringLiteral("字段“%1”的类型“%2”不认识").arg(df.field.name, QChar(df.type)));
        }
        if (df.field.size != -1)
            df.field.size = df.length;
        fields.append(df);
    }
    if (at >= headerLen || d[at] != 0x0D || fields.isEmpty())
        throw damaged(QStringLiteral("字段说明不完整"));
    if (offset > recordLen)
        throw damaged(QStringLiteral("字段宽度与记录长度不符"));
    if (headerLen + qint64(count) * recordLen > size)
        throw damaged(QStringLiteral("记录不完整（应有 %1 条记录）").arg(count));

    const int nullField = [&] {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].type == '0')
                return i;
        return -1;
    }();
    bool memoFields = false;
    for (const DbfField& f : fields)
        memoFields = memoFields || f.field.type == FieldType::Memo ||
                     (f.field.type == FieldType::Blob && f.type != 'Q');
    const Memo memo(path, version, codePage, memoFields);

    tables_ = QStringList{tableNameOfFile(path)};
    table_ = tables_.first();
    for (const DbfField& f : fields)
        if (f.field.size != -1)
            fields_.append(f.field);

    for (quint32 r = 0; r < count; ++r) {
        const uchar* rec = d + headerLen + qint64(r) * recordLen;
        if (rec[0] == '*')
            continue;
        auto isSet = [&](int b) {
            if (b < 0 || nullField < 0 || b >= fields[nullField].length * 8)
                return false;
            return (rec[fields[nullField].offset + b / 8] >> (b % 8) & 1) != 0;
        };
        QVariantList row;
        for (const DbfField& f : fields) {
            if (f.field.size == -1)
                continue;
            const uchar* v = rec + f.offset;
            QByteArray raw(reinterpret_cast<const char*>(v), f.length);
            if (isSet(f.nullBit)) {
                row.append(QVariant());
                continue;
            }
            QVariant value;
            switch (f.type) {
            case 'C':
            case 'V': {
                if (f.type == 'V' && isSet(f.varBit))
                    raw.truncate(uchar(raw.back()));
                while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
                    raw.chop(1);
                if (!raw.isEmpty())
                    value = f.binary ? QVariant(raw) : QVariant(decodeText(raw, codePage));
                break;
            }
            case 'N':
            case 'F':
                value = number(raw, f.field.type == FieldType::Integer);
                break;
            case 'D':
                if (const QDate date = ymd(raw); date.isValid())
                    value = date;
                break;
            case 'L':
                if (!raw.isEmpty()) {
                    const char c = raw[0];
                    if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                        value = true;
                    else if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                        value = false;
                }
                break;
            case 'I':
                if (f.length == 4)
                    value = qlonglong(qint32(le32(v)));
                break;
            case 'B':
                if (f.length == 8) {
                    double x;
                    std::memcpy(&x, v, 8); // little-endian like the file
                    value = x;
                    break;
                }
                [[fallthrough]];
            case 'M':
            case 'G':
            case 'P':
            case 'W':
            case 'Q': {
                if (f.type == 'Q') {
                    value = raw;
                    break;
                }
                qint64 block = 0;
                if (f.length == 4) {
                    block = le32(v);
                } else {
                    bool ok = false;
                    block = raw.trimmed().toLongLong(&ok);
                    if (!ok)
                        block = 0;
                }
                value = memo.value(block, f.field.type == FieldType::Blob);
                break;
            }
            case 'Y':
                if (f.length == 8) {
                    qint64 x;
                    std::memcpy(&x, v, 8);
                    value = double(x) / 10000.0;
                }
                break;
            case 'T':
                if (f.length == 8) {
                    const qint32 day = qint32(le32(v));
                    const qint32 ms = qint32(le32(v + 4));
                    if (day > 0)
                        value = QDateTime(QDate::fromJulianDay(day), QTime(0, 0).addMSecs(ms));
                }
                break;
            }
            row.append(value);
        }
        rows_.append(row);
    }
}

} // namespace legacy
