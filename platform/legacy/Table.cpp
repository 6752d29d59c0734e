#include "platform/legacy/Readers.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QFileInfo>

#include <iconv.h>
#include <cerrno>
#include <vector>

namespace legacy {

void Table::open(const QString& path, const QString& table)
{
    close();
    try {
        load(path, table);
    } catch (...) {
        close();
        throw;
    }
    open_ = true;
}

void Table::close()
{
    open_ = false;
    pos_ = 0;
    tables_.clear();
    table_.clear();
    fields_.clear();
    rows_.clear();
}

QStringList Table::fieldNames() const
{
    QStringList names;
    for (const Field& f : fields_)
        names << f.name;
    return names;
}

bool Table::next(QVariantList& row)
{
    if (!open_ || pos_ >= rows_.size())
        return false;
    row = rows_[pos_++];
    return true;
}

std::unique_ptr<Table> makeTable(Kind kind)
{
    switch (kind) {
    case Kind::Access:
        return std::make_unique<AccessTable>();
    case Kind::Paradox:
        return std::make_unique<ParadoxTable>();
    case Kind::FoxPro:
        return std::make_unique<DbfTable>();
    }
    return {};
}

std::unique_ptr<Table> makeTable(int kind)
{
    if (kind < 1 || kind > 3)
        return {};
    return makeTable(Kind(kind));
}

QString tableNameOfFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const auto dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString shownName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QByteArray readWholeFile(const QString& path)
{
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw Error(QStringLiteral("文件“%1”不存在。").arg(path));
    if (info.isDir())
        throw Error(QStringLiteral("“%1”是文件夹，不是数据表文件。").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件“%1”不能打开，可能正被其他程序使用或没有读取权限（%2）。")
                        .arg(shownName(path), f.errorString()));
    if (f.size() > qint64(1) << 30)
        throw Error(QStringLiteral("文件“%1”太大，不能作为导入数据源。").arg(shownName(path)));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("文件“%1”读取出错（%2）。").arg(shownName(path), f.errorString()));
    return bytes;
}

// The Windows code page a dBase language driver byte names.
int codePageOfDbfDriver(int driver)
{
    switch (driver) {
    case 0x02: return 850;
    case 0x03: return 1252;
    case 0x04: return 10000;
    case 0x57: return 1252;
    case 0x58: return 1252;
    case 0x59: return 1252;
    case 0x64: return 852;
    case 0x65: return 866;
    case 0x66: return 865;
    case 0x67: return 861;
    case 0x6A: return 737;
    case 0x6B: return 857;
    case 0x78: return 950;
    case 0x79: return 949;
    case 0x7A: return 936;
    case 0x7B: return 932;
    case 0x7C: return 874;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0x4D: return 936;
    case 0x4E: return 949;
    case 0x4F: return 950;
    case 0x50: return 874;
    default: return 0; // 0x00 none, 0x01 DOS USA: Chinese DOS programs wrote GBK under these
    }
}

namespace {

QString viaIconv(const QByteArray& in, const char* from)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text::fromGbk(in);
    QByteArray out;
    std::vector<char> buf(size_t(in.size()) * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size());
    while (left > 0) {
        char* dst = buf.data();
        size_t room = buf.size();
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), int(dst - buf.data()));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            out.append("\xEF\xBF\xBD");
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

} // namespace

QString decodeText(const QByteArray& bytes, int codePage)
{
    bool ascii = true;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    if (codePage == 0 || codePage == 936 || codePage == 437)
        return text::fromGbk(bytes);
    if (codePage == 10000)
        return viaIconv(bytes, "MACINTOSH");
    return viaIconv(bytes, QByteArray("CP" + QByteArray::number(codePage)).constData());
}

} // namespace legacy
