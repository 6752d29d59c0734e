/*
 * Holds a workbook's zip container as a list of named parts that can be read, replaced, removed
 * and written out as a new zip. read checks the entries, loads small ones into memory and leaves
 * the others in the archive, which source_ keeps open; readPart, part and write return to it for
 * entries whose index is not negative. index_ maps a name to its position in parts_, so both must
 * change together. The path functions at the end work on text alone and touch no archive.
 */
#include "platform/excel/Package.h"

#include "platform/excel/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <zip.h>

namespace excel {

namespace {

// A part that unpacks to more than this many times its packed size is no real workbook (a zip bomb);
// small parts may do so, a part of repeated empty cells compresses well.
constexpr zip_uint64_t MaxRatio = 100;
constexpr zip_uint64_t RatioFloor = 1 << 20;
// Parts up to this size are read at once, up to the total; larger ones when asked for.
constexpr zip_uint64_t EagerPartSize = 1 << 20;
constexpr zip_uint64_t EagerTotal = 16 << 20;
// A part read whole (styles, drawings, relationships); sheets and shared strings are read in pieces.
constexpr zip_uint64_t MaxWholePart = 16 << 20;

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
    // From here on the deleter closes the archive, also when a check below throws.
    p.source_.reset(za, [](zip_t* z) { zip_discard(z); });
    p.shown_ = shownName;
    zip_uint64_t eager = 0;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_COMP_SIZE))
            throw Error(damaged(shownName));
        QString name = QString::fromUtf8(st.name);
        if (name.endsWith('/'))
            continue; // a folder entry
        // A packed size of 0 counts as 1 to avoid dividing by zero. For example, 2 MiB unpacked
        // from 20 KiB gives 102 and is refused, while from 21 KiB it gives 97 and passes.
        if (st.size > RatioFloor && st.size / std::max<zip_uint64_t>(st.comp_size, 1) > MaxRatio)
            throw Error(QStringLiteral("无法打开Excel文件“%1”：文件中的内容解压后大得不成比例，文件已损坏或不是Excel工作簿。").arg(shownName));
        Entry e;
        e.size = st.size;
        e.index = i;
        // A part that doesn't fit the budget keeps its archive index and is read later; a smaller
        // one after it may still be loaded.
        if (st.size <= EagerPartSize && eager + st.size <= EagerTotal) {
            eager += st.size;
            e.bytes.resize(qsizetype(st.size));
            zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
            if (!f)
                throw Error(damaged(shownName));
            const zip_int64_t got = st.size ? zip_fread(f, e.bytes.data(), st.size) : 0;
            zip_fclose(f);
            // A short read means that the size in the zip directory doesn't match the data.
            if (got < 0 || zip_uint64_t(got) != st.size)
                throw Error(damaged(shownName));
            e.index = -1;
        }
        // The later entry takes over the position of the first, so names() lists the name once.
        if (auto at = p.index_.constFind(name); at != p.index_.cend()) { // a repeated name: the last holds
            p.parts_[*at].second = std::move(e);
            continue;
        }
        p.index_.insert(name, p.parts_.size());
        p.parts_.emplace_back(name, std::move(e));
    }
    return p;
}

// Feeds a part to sink in pieces of up to 1 MiB, or in one call when it is in memory. A missing
// part and an empty one look the same: sink isn't called.
void Package::readPart(const QString& name, const std::function<void(const char*, size_t)>& sink) const
{
    auto it = index_.constFind(name);
    if (it == index_.cend())
        return;
    const Entry& e = parts_[*it].second;
    if (e.index < 0) {
        if (!e.bytes.isEmpty())
            sink(e.bytes.constData(), size_t(e.bytes.size()));
        return;
    }
    zip_file_t* f = zip_fopen_index(source_.get(), zip_uint64_t(e.index), 0);
    if (!f)
        throw Error(damaged(shown_));
    // sink may throw, so the handle is closed by a destructor on every way out.
    struct Close {
        zip_file_t* f;
        ~Close() { zip_fclose(f); }
    } close{f};
    std::vector<char> buf(1 << 20);
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf.data(), buf.size());
        if (got < 0)
            throw Error(damaged(shown_));
        if (got == 0)
            break;
        total += zip_uint64_t(got);
        sink(buf.data(), size_t(got));
    }
    // The total is known only at the end: when this throws, sink has already received all the
    // pieces, and the caller must discard what it made of them.
    if (total != e.size)
        throw Error(damaged(shown_));
}

quint64 Package::partSize(const QString& name) const
{
    auto it = index_.constFind(name);
    return it == index_.cend() ? 0 : parts_[*it].second.size;
}

QByteArray Package::part(const QString& name) const
{
    auto it = index_.constFind(name);
    if (it == index_.cend())
        return QByteArray();
    const Entry& e = parts_[*it].second;
    if (e.index < 0)
        return e.bytes;
    // The limit is tested on the recorded size, before memory is reserved. Parts already in memory
    // were returned above, whatever their size.
    if (e.size > MaxWholePart)
        throw Error(QStringLiteral("无法打开Excel文件“%1”：文件中的内容太多，不能读取。").arg(shown_));
    QByteArray out;
    out.reserve(qsizetype(e.size));
    readPart(name, [&](const char* d, size_t n) { out.append(d, qsizetype(n)); });
    return out;
}

void Package::setPart(const QString& name, const QByteArray& bytes)
{
    Entry e;
    e.bytes = bytes;
    e.size = quint64(bytes.size());
    auto it = index_.constFind(name);
    if (it != index_.cend()) {
        parts_[*it].second = e;
        return;
    }
    // The position is taken before the append, while size() still equals the slot the new part
    // will get.
    index_.insert(name, parts_.size());
    parts_.emplace_back(name, e);
}

void Package::removePart(const QString& name)
{
    auto it = index_.constFind(name);
    if (it == index_.cend())
        return;
    parts_.erase(parts_.begin() + qsizetype(*it));
    // Every part behind the erased one moves down by one, so the stored positions are rebuilt.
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
    // The new zip is built beside the target, so the rename stays within one folder and replaces
    // the old file in one step. A failure before that leaves the old file untouched, and unread
    // parts can still be copied from it when a package is saved over its own source.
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
    for (const auto& [name, e] : parts_) {
        // This must stay a reference: libzip doesn't copy the buffer and reads it only in
        // zip_close, so the bytes have to live until then.
        const QByteArray& bytes = e.bytes;
        // A part not read is copied from the file it came from as it is stored there.
        zip_source_t* src = e.index >= 0 ? zip_source_zip(za, source_.get(), zip_uint64_t(e.index), 0, 0, -1)
                                         : zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_int64_t idx = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (idx < 0) {
            // The archive takes over the source only when the add succeeds; after a failure it
            // must be freed here.
            if (src)
                zip_source_free(src);
            zip_discard(za);
            fail();
        }
        if (e.index >= 0)
            continue;
        // Big parts get the fast level: a large export is written in a fraction of the time.
        if (alreadyCompressed(name))
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, bytes.size() > (1 << 20) ? 1 : 6);
    }
    // The parts are packed and written here, so most disk errors show up at this point. A failed
    // close leaves the archive open, hence the discard.
    if (zip_close(za) != 0) {
        zip_discard(za);
        fail();
    }
    // A temporary file is created for its owner alone, and the rename would carry that over to the
    // finished workbook.
    QFile::setPermissions(tmpPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) != 0)
        fail();
}

QString Package::relsName(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
    // the folder part is empty; an empty name gives "_rels/.rels".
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
    // Steps that climb above the package root are dropped, so "../../../a.xml" from
    // "xl/workbook.xml" gives "a.xml".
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
    // The last element of the target is its file name and is left out of the comparison. From
    // "xl/worksheets/sheet1.xml" to "xl/drawings/drawing1.xml" one folder is shared, which gives
    // "../drawings/drawing1.xml".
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
