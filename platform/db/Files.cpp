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
#include <sys/stat.h>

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

bool compact(const QString& file, QString temp, const QString* currentPassword, const QString* newPassword)
{
    bool ownTemp = temp.isEmpty();
    if (ownTemp)
        temp = makeTempFileName();
    QString sealed;
    try {
        if (QFileInfo::exists(temp) && !QFile::remove(temp))
            return false;
        {
            Connection c;
            QString cs = QStringLiteral("Data Source=") + file;
            if (currentPassword && !currentPassword->isEmpty())
                cs += QStringLiteral(";Jet OLEDB:Database Password=") + *currentPassword;
            c.open(cs);
            sqlite3_stmt* st = c.prepare(QStringLiteral("VACUUM INTO ?1"));
            const QByteArray t = temp.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                c.fail(QStringLiteral("VACUUM INTO"));
            c.close();
        }
        {
            Db check;
            openRaw(check, temp, SQLITE_OPEN_READONLY);
            checkIsDatabase(check.h, temp);
        }
        if (newPassword && !newPassword->isEmpty()) {
            sealFile(temp, file, *newPassword);
        } else if (isProtectedFile(file)) {
            atomicCopy(temp, file);
        } else {
            // written back page by page in one transaction of the original: a connection left open
            // elsewhere sees the compacted file instead of writing on into a replaced one
            Db from, to;
            openRaw(from, temp, SQLITE_OPEN_READONLY);
            openRaw(to, file, SQLITE_OPEN_READWRITE);
            copyPages(from.h, to.h, native(file));
        }
        QFile::remove(temp);
        return true;
    } catch (const std::exception&) {
        QFile::remove(temp);
        return false;
    }
}

} // namespace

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

bool CompactDatabase(const QString& file, const QString& tempFile) { return compact(file, tempFile, nullptr, nullptr); }

bool CompactDatabaseWithPassword(const QString& file, const QString& currentPassword, const QString& newPassword)
{
    return compact(file, QString(), &currentPassword, &newPassword);
}

static void backupInto(sqlite3* from, const QString& what, const QString& target)
{
    const QFileInfo ti(target);
    QTemporaryFile tmp(ti.absolutePath() + QStringLiteral("/~hvbak-XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw Error(QStringLiteral("不能写入文件夹“%1”。").arg(native(ti.absolutePath())));
    const QString tmpName = tmp.fileName();
    {
        Db to;
        openRaw(to, tmpName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyPages(from, to.h, what);
        if (sqlite3_exec(to.h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(to.h)));
    }
    if (std::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("不能写入文件“%1”。").arg(native(target)));
    tmp.setAutoRemove(false);
}

void backupDatabase(const QString& source, const QString& target)
{
    if (sameFile(source, target))
        throw Error(QStringLiteral("备份文件不能是数据库文件本身。"));
    if (isProtectedFile(source)) { // sealed bytes are their own backup
        atomicCopy(source, target);
        return;
    }
    Db from;
    openRaw(from, source, SQLITE_OPEN_READONLY);
    checkIsDatabase(from.h, source);
    backupInto(from.h, native(source), target);
}

void backupDatabase(Connection& source, const QString& target)
{
    if (sameFile(source.fileName(), target))
        throw Error(QStringLiteral("备份文件不能是数据库文件本身。"));
    if (source.isProtected()) { // the backup stays sealed
        source.flush();
        atomicCopy(source.fileName(), target);
        return;
    }
    backupInto(source.handle(), native(source.fileName()), target);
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

} // namespace db
