#include "platform/excel/Package.h"

#include "platform/excel/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <zip.h>

namespace excel {

namespace {

// A sheet of ten million cells is some 400 megabytes of XML; anything beyond these is a zip bomb
// and is refused before it is unpacked.
constexpr zip_uint64_t MaxPartSize = 512ull * 1024 * 1024;
constexpr zip_uint64_t MaxTotalSize = 1024ull * 1024 * 1024;

QString damaged(const QString& shownName)
{
    return QStringLiteral("无法打开Excel文件“%1”：文件已损坏或不是Excel工作簿。").arg(shownName);
}

bool alreadyCompressed(const QString& name)
{
    const QString n = name.toLower();
    return n.endsWith(".png") || n.endsWith(".jpeg") || n.endsWith(".jpg") || n.endsWith(".gif");
}

} // namespace

Package Package::read(const QString& path, const QString& shownName)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        throw Error(damaged(shownName));
    Package p;
    zip_uint64_t total = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    try {
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
                throw Error(damaged(shownName));
            QString name = QString::fromUtf8(st.name);
            if (name.endsWith('/'))
                continue; // a folder entry
            total += st.size;
            if (st.size > MaxPartSize || total > MaxTotalSize)
                throw Error(damaged(shownName));
            QByteArray bytes;
            bytes.resize(qsizetype(st.size));
            zip_file_t* f = zip_fopen_index(za, i, 0);
            if (!f)
                throw Error(damaged(shownName));
            zip_int64_t got = st.size ? zip_fread(f, bytes.data(), st.size) : 0;
            zip_fclose(f);
            if (got < 0 || zip_uint64_t(got) != st.size)
                throw Error(damaged(shownName));
            p.setPart(name, bytes);
        }
    } catch (...) {
        zip_discard(za);
        throw;
    }
    zip_discard(za);
    return p;
}

QByteArray Package::part(const QString& name) const
{
    auto it = index_.constFind(name);
    return it == index_.cend() ? QByteArray() : parts_[*it].second;
}

void Package::setPart(const QString& name, const QByteArray& bytes)
{
    auto it = index_.constFind(name);
    if (it != index_.cend()) {
        parts_[*it].second = bytes;
        return;
    }
    index_.insert(name, parts_.size());
    parts_.emplace_back(name, bytes);
}

void Package::removePart(const QString& name)
{
    auto it = index_.constFind(name);
    if (it == index_.cend())
        return;
    parts_.erase(parts_.begin() + qsizetype(*it));
    index_.clear();
    for (size_t i = 0; i < parts_.size(); ++i)
        index_.insert(parts_[i].first, i);
}

QStringList Package::names() const
{
    QStringList l;
    for (const auto& p : parts_)
        l << p.first;
    return l;
}

void Package::write(const QString& path, const QString& shownName) const
{
    const QString failed = QStringLiteral("无法保存Excel文件“%1”，请检查文件夹是否存在、文件是否正被其他程序使用。").arg(shownName);
    QFileInfo target(path);
    QTemporaryFile tmp(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw Error(failed);
    const QString tmpPath = tmp.fileName();
    tmp.close();
    auto fail = [&] {
        QFile::remove(tmpPath);
        throw Error(failed);
    };
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(tmpPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        fail();
    for (const auto& [name, bytes] : parts_) {
        zip_source_t* src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_int64_t idx = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            fail();
        }
        // Big parts get the fast level: a large export is written in a fraction of the time.
        if (alreadyCompressed(name))
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, bytes.size() > (1 << 20) ? 1 : 6);
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        fail();
    }
    QFile::setPermissions(tmpPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0)
        fail();
}

QString Package::relsName(const QString& part)
{
    const int slash = part.lastIndexOf('/');
    return part.left(slash + 1) + "_rels/" + part.mid(slash + 1) + ".rels";
}

QString Package::resolve(const QString& fromPart, const QString& target)
{
    if (target.startsWith('/'))
        return QDir::cleanPath(target.mid(1));
    const int slash = fromPart.lastIndexOf('/');
    QString joined = fromPart.left(slash + 1) + target;
    QString clean = QDir::cleanPath(joined);
    while (clean.startsWith("../"))
        clean = clean.mid(3);
    return clean;
}

QString Package::relativeTarget(const QString& fromPart, const QString& toPart)
{
    const QString fromDir = fromPart.left(fromPart.lastIndexOf('/') + 1);
    QStringList from = fromDir.split('/', Qt::SkipEmptyParts);
    QStringList to = toPart.split('/', Qt::SkipEmptyParts);
    int common = 0;
    while (common < from.size() && common < to.size() - 1 && from[common] == to[common])
        ++common;
    QStringList out;
    for (int i = common; i < from.size(); ++i)
        out << "..";
    for (int i = common; i < to.size(); ++i)
        out << to[i];
    return out.join('/');
}

} // namespace excel
