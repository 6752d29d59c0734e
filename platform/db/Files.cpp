#include "platform/db/Files.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Protected.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QMutex>
#include <cerrno>

#include <cstdio>

namespace db {

namespace {

QString native(const QString& p) { return QDir::toNativeSeparators(p); }

// Copies `src` over `dst` through a temporary file beside `dst` and a rename.
void atomicCopy(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能读取文件“%1”。").arg(native(src)));
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(dst)));
    while (!in.atEnd()) {
        const QByteArray b = in.read(1 << 20);
        if (b.isEmpty() || out.write(b) != b.size()) {
            out.cancelWriting();
            throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(dst)));
        }
    }
    if (!out.commit())
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(dst)));
}

void checkIsDatabase(sqlite3* db, const QString& path)
{
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("文件“%1”不是数据库，或者已经损坏。").arg(native(path)));
}

struct Db {
    sqlite3* h = nullptr;
    ~Db() { sqlite3_close_v2(h); }
};

void openRaw(Db& db, const QString& path, int flags)
{
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &db.h, flags, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("不能打开数据库“%1”：%2").arg(native(path), QString::fromUtf8(sqlite3_errmsg(db.h))));
    sqlite3_busy_timeout(db.h, 10000);
}

// Copies every page of `from` into `to`, waiting while another connection holds a lock.
void copyPages(sqlite3* from, sqlite3* to, const QString& what)
{
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        throw Error(QStringLiteral("不能复制数据库“%1”：%2").arg(what, QString::fromUtf8(sqlite3_errmsg(to))));
    int rc;
    int waited = 0;
    while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (waited > 10000)
            break;
        QThread::msleep(50);
        waited += 50;
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw Error(QStringLiteral("不能复制数据库“%1”：%2").arg(what, QString::fromUtf8(sqlite3_errstr(rc))));
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const QString kBusy = QStringLiteral("数据库正在被其他用户使用，暂时不能压缩。请在其他用户退出后再试。");

std::function<void()>& compactionTicker()
{
    static std::function<void()> f;
    return f;
}

// The waits and the work of one compaction, with the ticker called about ten times a second.
struct Ticking {
    int waitMs;
    QElapsedTimer waited, sinceTick;
    void tick()
    {
        if (compactionTicker() && sinceTick.elapsed() >= 100) {
            compactionTicker()();
            sinceTick.restart();
        }
    }
    static int busy(void* self, int tries)
    {
        auto* t = static_cast<Ticking*>(self);
        if (tries == 0)
            t->waited.restart();
        if (t->waited.elapsed() >= t->waitMs)
            return 0;
        QThread::msleep(20);
        t->tick();
        return 1;
    }
    static int progress(void* self)
    {
        static_cast<Ticking*>(self)->tick();
        return 0;
    }
};

// VACUUM on the file itself: the engine takes the exclusive lock (waiting up to `waitMs` for other
// copies), rebuilds the file under the rollback journal and commits in one step.
void vacuumInPlace(const QString& file, int waitMs)
{
    // Users see what went wrong in words; the engine's own text goes to the log.
    auto refuse = [&](sqlite3* h, int rc) {
        qWarning("compaction of %s: %s", qPrintable(file), h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        const int code = rc & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw Error(kBusy);
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            throw Error(QStringLiteral("文件“%1”不是数据库，或者已经损坏。").arg(native(file)));
        throw Error(QStringLiteral("数据库“%1”不能压缩。").arg(native(file)));
    };
    Db d;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &d.h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        refuse(d.h, rc);
    sqlite3_extended_result_codes(d.h, 1);
    Ticking ticking{waitMs, {}, {}};
    ticking.waited.start();
    ticking.sinceTick.start();
    sqlite3_busy_handler(d.h, &Ticking::busy, &ticking);
    sqlite3_progress_handler(d.h, 10000, &Ticking::progress, &ticking);
    for (const char* sql : {"SELECT count(*) FROM sqlite_master", "VACUUM"}) {
        const int r = sqlite3_exec(d.h, sql, nullptr, nullptr, nullptr);
        if (r != SQLITE_OK)
            refuse(d.h, r);
    }
}

} // namespace

void setCompactionTicker(std::function<void()> tick) { compactionTicker() = std::move(tick); }

QString makeTempFileName(const QString& prefix)
{
    QTemporaryFile f(QDir::tempPath() + '/' + prefix + QStringLiteral("XXXXXX"));
    f.setAutoRemove(true);
    if (!f.open())
        return QDir::tempPath() + '/' + prefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString name = f.fileName();
    f.close();
    f.remove();
    return name;
}

bool CompactDatabase(const QString& file, const QString& tempFile) { return CompactDatabase(file, tempFile, nullptr); }

bool CompactDatabase(const QString& file, const QString& tempFile, QString* why, int waitMs)
{
    if (!tempFile.isEmpty() && QFileInfo(tempFile).isFile())
        QFile::remove(tempFile);
    try {
        // A sealed file is no database to the engine and is refused by it. (No descriptor of ours is
        // opened on the file: closing it would drop this process's other locks on it.)
        vacuumInPlace(file, waitMs);
        return true;
    } catch (const Error& e) {
        if (why)
            *why = e.message();
        return false;
    }
}

bool CompactDatabaseWithPassword(const QString& file, const QString& currentPassword, const QString& newPassword)
{
    QString plain;
    try {
        if (isProtectedFile(file)) {
            plain = privateTempFile(QStringLiteral("compact"));
            unsealFile(file, plain, currentPassword);
            vacuumInPlace(plain, 10000);
            if (!newPassword.isEmpty()) {
                sealFile(plain, file, newPassword);
                QFile::remove(plain);
            } else {
                installFile(plain, file);
            }
            return true;
        }
        vacuumInPlace(file, 10000);
        if (!newPassword.isEmpty())
            sealFile(file, file, newPassword);
        return true;
    } catch (const std::exception&) {
        if (!plain.isEmpty())
            QFile::remove(plain);
        return false;
    }
}

namespace {

// A private scratch file and its journal, removed unless handed on.
struct Scratch {
    QString file;
    explicit Scratch(const QString& prefix) : file(privateTempFile(prefix)) {}
    ~Scratch()
    {
        if (!file.isEmpty()) {
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-journal"));
        }
    }
};

// The copy is built in the program's private folder, which the next start clears should the program
// die meanwhile; the target's folder only ever sees the finished file arrive in one rename.
void backupInto(sqlite3* from, const QString& what, const QString& target, bool replace)
{
    Scratch tmp(QStringLiteral("bak"));
    {
        Db to;
        openRaw(to, tmp.file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyPages(from, to.h, what);
        if (sqlite3_exec(to.h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(to.h)));
    }
    QFile::setPermissions(tmp.file, QFile::ReadOwner | QFile::WriteOwner); // as private as before
    installFile(tmp.file, target, replace);
    tmp.file.clear();
}

// Sealed bytes are their own backup: copied as they are, the same way.
void copyInto(const QString& source, const QString& target, bool replace)
{
    Scratch tmp(QStringLiteral("bak"));
    QFile::remove(tmp.file);
    if (!QFile::copy(source, tmp.file))
        throw Error(QStringLiteral("不能读取文件“%1”。").arg(native(source)));
    QFile::setPermissions(tmp.file, QFile::ReadOwner | QFile::WriteOwner);
    installFile(tmp.file, target, replace);
    tmp.file.clear();
}

} // namespace

void backupDatabase(const QString& source, const QString& target, bool replace)
{
    checkTarget(target);
    if (sameFile(source, target))
        throw Error(QStringLiteral("备份文件不能是数据库文件本身。"));
    if (isProtectedFile(source)) {
        copyInto(source, target, replace);
        return;
    }
    Db from;
    openRaw(from, source, SQLITE_OPEN_READONLY);
    checkIsDatabase(from.h, source);
    backupInto(from.h, native(source), target, replace);
}

void backupDatabase(Connection& source, const QString& target, bool replace)
{
    checkTarget(target);
    if (sameFile(source.fileName(), target))
        throw Error(QStringLiteral("备份文件不能是数据库文件本身。"));
    if (source.isProtected()) { // the backup stays sealed
        source.flush();
        copyInto(source.fileName(), target, replace);
        return;
    }
    backupInto(source.handle(), native(source.fileName()), target, replace);
}

void replaceDatabase(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        throw Error(QStringLiteral("数据库文件“%1”不存在。").arg(native(source)));
    if (QFileInfo::exists(target) && sameFile(source, target))
        throw Error(QStringLiteral("不能用数据库文件自身来替换它。"));
    if (isProtectedFile(source))
        throw Error(QStringLiteral("文件“%1”设有密码，不能用来恢复。").arg(native(source)));
    Db from;
    openRaw(from, source, SQLITE_OPEN_READONLY);
    checkIsDatabase(from.h, source);
    bool targetIsDb = false;
    if (QFileInfo::exists(target) && !isProtectedFile(target)) {
        Db probe;
        try {
            openRaw(probe, target, SQLITE_OPEN_READWRITE);
            checkIsDatabase(probe.h, target);
            targetIsDb = true;
        } catch (const Error&) {
        }
    }
    if (!targetIsDb) {
        atomicCopy(source, target);
        return;
    }
    Db to;
    openRaw(to, target, SQLITE_OPEN_READWRITE);
    sqlite3_exec(to.h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    copyPages(from.h, to.h, native(source));
}

// ---- private temporary files

namespace {

const QString kFolderPrefix = QStringLiteral("hvtmp-");
const QString kNewPrefix = QStringLiteral(".hvnew-");
const char kLockName[] = "lock";
const QString kPlacesName = QStringLiteral("places"); // folders where files of ours were being made

struct TempState {
    QMutex mutex;
    QString root;
    QString folder;
    pid_t pid = 0;
    QList<int> lockFds; // kept open (and locked) for the program's lifetime
};

TempState& tempState()
{
    static TempState s;
    return s;
}

QString rootOf(const TempState& s)
{
    // Only the last level is made: the root of an installation that is gone stays gone.
    if (!s.root.isEmpty() && (QFileInfo(s.root).isDir() || QDir().mkdir(s.root)))
        return QDir(s.root).absolutePath();
    return QDir::tempPath();
}

QString makeFolder(const QString& root)
{
    QByteArray templ = QFile::encodeName(root + '/' + kNewPrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(templ.data())) // 0700
        return {};
    const QString fresh = QFile::decodeName(templ);
    const QByteArray lock = QFile::encodeName(fresh + '/' + QLatin1String(kLockName));
    const int fd = ::open(lock.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        QDir(fresh).removeRecursively();
        return {};
    }
    // Renamed only once locked: a cleaner never sees an unlocked folder of a running program.
    const QString name = root + '/' + kFolderPrefix + QFileInfo(fresh).fileName().mid(kNewPrefix.size());
    if (std::rename(templ.constData(), QFile::encodeName(name).constData()) != 0) {
        ::close(fd);
        QDir(fresh).removeRecursively();
        return {};
    }
    tempState().lockFds << fd;
    return name;
}

bool isStale(const QString& folder)
{
    const QByteArray lock = QFile::encodeName(folder + '/' + QLatin1String(kLockName));
    const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

void setTempRoot(const QString& folder)
{
    TempState& s = tempState();
    QMutexLocker lock(&s.mutex);
    const QString abs = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    if (abs == s.root)
        return;
    s.root = abs;
    s.folder.clear(); // the old folder stays locked while files of it may be in use
}

QString privateTempFolder()
{
    TempState& s = tempState();
    QMutexLocker lock(&s.mutex);
    if (s.pid != ::getpid()) { // a forked child makes its own
        s.pid = ::getpid();
        s.folder.clear();
    }
    if (!s.folder.isEmpty() && QFileInfo(s.folder).isDir())
        return s.folder;
    QString made = makeFolder(rootOf(s));
    if (made.isEmpty() && rootOf(s) != QDir::tempPath())
        made = makeFolder(QDir::tempPath());
    if (made.isEmpty())
        throw Error(QStringLiteral("不能建立临时文件夹。"));
    s.folder = made;
    return made;
}

QString privateTempFile(const QString& prefix)
{
    const QString dir = privateTempFolder();
    QTemporaryFile f(dir + '/' + prefix + QStringLiteral("-XXXXXX"));
    f.setAutoRemove(true);
    if (!f.open())
        throw Error(QStringLiteral("不能建立临时文件。"));
    const QString name = f.fileName();
    f.close();
    f.remove();
    return name;
}

void removeStaleTempFolders()
{
    QString own, root;
    {
        TempState& s = tempState();
        QMutexLocker lock(&s.mutex);
        own = s.pid == ::getpid() ? s.folder : QString();
        root = rootOf(s);
    }
    auto sweep = [&](const QString& dir) {
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString n = fi.fileName();
            if (fi.isSymLink() || fi.absoluteFilePath() == own)
                continue;
            if (n.startsWith(kFolderPrefix) ? isStale(fi.absoluteFilePath())
                                            : n.startsWith(kNewPrefix) && fi.lastModified() < hourAgo) {
                // Files it was making beside their targets go with it.
                QFile places(fi.absoluteFilePath() + '/' + kPlacesName);
                if (places.open(QIODevice::ReadOnly))
                    for (const QString& place : QString::fromUtf8(places.readAll()).split('\n', Qt::SkipEmptyParts))
                        removeStaleFiles(place);
                QDir(fi.absoluteFilePath()).removeRecursively();
            }
        }
    };
    sweep(root);
    if (root != QDir::tempPath())
        sweep(QDir::tempPath());
    // Unsealed and compaction copies of older versions, which lay in the system's temporary folder
    // with nothing to tell whether their program still runs: removed once they are an hour old.
    const uint me = ::getuid();
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& fi : QDir(QDir::tempPath()).entryInfoList({QStringLiteral("hvdb-*"), QStringLiteral("~SM*")},
                                                                     QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isSymLink() || fi.ownerId() != me || fi.lastModified() >= hourAgo)
            continue;
        if (fi.isDir())
            QDir(fi.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(fi.absoluteFilePath());
    }
}

// ---- reserved places

namespace {

QStringList& reservedFolders()
{
    static QStringList f;
    return f;
}

// The path with every link of its existing part resolved.
QString resolved(const QString& path, int depth = 0)
{
    QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    // A dangling link: a file written through it lands where it points.
    if (fi.isSymLink() && depth < 40)
        return resolved(QFileInfo(fi.absolutePath(), fi.symLinkTarget()).absoluteFilePath(), depth + 1);
    QString tail = fi.fileName();
    QFileInfo dir(fi.absolutePath());
    while (!dir.exists() && !dir.isRoot()) {
        if (dir.isSymLink() && depth < 40)
            return resolved(QFileInfo(dir.absolutePath(), dir.symLinkTarget()).absoluteFilePath() + '/' + tail, depth + 1);
        tail = dir.fileName() + '/' + tail;
        dir = QFileInfo(dir.absolutePath());
    }
    return (dir.exists() ? dir.canonicalFilePath() : dir.absoluteFilePath()) + '/' + tail;
}

bool sameNode(const QString& a, const struct stat& b)
{
    struct stat sa {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && sa.st_dev == b.st_dev && sa.st_ino == b.st_ino;
}

} // namespace

void setReservedFolders(const QStringList& folders)
{
    QStringList& r = reservedFolders();
    r.clear();
    for (const QString& f : folders)
        if (!f.isEmpty())
            r << QDir(f).absolutePath();
}

void checkTarget(const QString& target)
{
    const RefusedTarget refused(QStringLiteral("不能把文件存放到“%1”：系统自己的数据库文件夹（Datas、System）不能用来存放转出或备份文件，请另选位置。")
                                    .arg(native(target)));
    const QString path = resolved(target);
    for (const QString& folder : reservedFolders()) {
        const QString real = resolved(folder);
        for (const QString& f : {folder, real})
            if (path.startsWith(f + '/', Qt::CaseInsensitive) || path.compare(f, Qt::CaseInsensitive) == 0)
                throw refused;
        struct stat rs {};
        if (::stat(QFile::encodeName(real).constData(), &rs) != 0)
            continue;
        // The same folder under another name (a case-blind file system, a bind mount).
        for (QFileInfo up(path); !up.isRoot(); up = QFileInfo(up.absolutePath()))
            if (sameNode(up.absoluteFilePath(), rs))
                throw refused;
        // A second name of one of its files.
        if (QFileInfo(path).isFile())
            for (const QFileInfo& f : QDir(real).entryInfoList(QDir::Files | QDir::Hidden)) {
                struct stat fs {};
                if (::stat(QFile::encodeName(f.absoluteFilePath()).constData(), &fs) == 0 && sameNode(path, fs))
                    throw refused;
            }
    }
}

namespace {

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

namespace {

QString partPattern() { return QStringLiteral(".~*.part"); }

// Remembers, in the program's private folder, a folder where a file of ours is being made, so that
// the start after a crash clears it there too.
void notePlace(const QString& folder)
{
    static QMutex m;
    QMutexLocker lock(&m);
    QString own;
    try {
        own = privateTempFolder();
    } catch (const Error&) {
        return;
    }
    QFile f(own + '/' + kPlacesName);
    if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).split('\n').contains(folder))
        return;
    f.close();
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(folder.toUtf8() + '\n');
}

// A scratch file beside a target, locked while it is in the making so that a cleaner of another
// copy of the program leaves it alone.
bool lockOwn(QTemporaryFile& f)
{
    if (::flock(f.handle(), LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat a {}, b {};
    // A cleaner may have taken the name between its creation and the lock.
    return ::fstat(f.handle(), &a) == 0 && ::lstat(QFile::encodeName(f.fileName()).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last step of an install: a rename, or, where an existing target must stay, a move that
// fails when the name is taken (by any file, a dangling link included).
bool moveOnto(const QString& from, const QString& target, bool replace)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(target);
    if (replace)
        return std::rename(f.constData(), t.constData()) == 0;
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second name that cannot replace anything, then the first goes.
    if (::link(f.constData(), t.constData()) != 0)
        return false;
    ::unlink(f.constData());
    return true;
}

} // namespace

void removeStaleFiles(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const uint me = ::getuid();
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral("~hvbak-*"), partPattern()},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : found) {
        if (fi.isSymLink() || fi.ownerId() != me)
            continue;
        const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat a {}, b {};
        // Free of every lock: its program is gone (or was an older version, which took none).
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &a) == 0 && S_ISREG(a.st_mode)
            && ::lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

int userFileMode()
{
    // read without changing it where the system tells it
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return int(0666 & ~mask);
            }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return int(0666 & ~mask);
}

void installFile(const QString& built, const QString& target, bool replace)
{
    checkTarget(target);
    const QFileInfo ti(target);
    if (ti.isDir())
        throw Error(QStringLiteral("不能写入文件“%1”：这是一个文件夹。").arg(native(target)));
    if (!replace && (ti.exists() || ti.isSymLink()))
        throw Error(QStringLiteral("文件“%1”已经存在。").arg(native(target)));
    // What a killed run of ours left beside the target goes before the new file arrives.
    removeStaleFiles(ti.absolutePath());
    ::chmod(QFile::encodeName(built).constData(), mode_t(userFileMode()));
    syncFile(built);
    if (moveOnto(built, target, replace))
        return;
    if (errno == EEXIST)
        throw Error(QStringLiteral("文件“%1”已经存在。").arg(native(target)));
    if (errno != EXDEV)
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    // Another file system: copied to a private name beside the target, then renamed.
    notePlace(ti.absolutePath());
    QFile in(built);
    QTemporaryFile out(ti.absolutePath() + QStringLiteral("/.~") + ti.fileName() + QStringLiteral("-XXXXXX.part"));
    if (!in.open(QIODevice::ReadOnly) || !out.open() || !lockOwn(out))
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    while (!in.atEnd()) {
        const QByteArray b = in.read(1 << 20);
        if (b.isEmpty() || out.write(b) != b.size())
            throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    }
    if (!out.flush() || ::fchmod(out.handle(), mode_t(userFileMode())) != 0 || ::fsync(out.handle()) != 0)
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    if (!moveOnto(out.fileName(), target, replace))
        throw Error(errno == EEXIST ? QStringLiteral("文件“%1”已经存在。").arg(native(target))
                                    : QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    out.setAutoRemove(false);
    out.close();
    in.close();
    QFile::remove(built);
}

} // namespace db
