/*
 * Opens a SQLite database and runs Jet-dialect SQL on it, translated first and then prepared,
 * bound and stepped. A password-protected file is unsealed into a private temporary copy; the
 * engine works on that copy, and flush() or close() seals it back when its hash has changed. The
 * engine handle, the statement cache and the list of attached datasets are shared by the methods,
 * so close() takes them down in a fixed order: datasets, cached statements, open transaction,
 * handle, sealed file. Engine errors leave through fail() as Error exceptions.
 */
#include "platform/db/Connection.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Files.h"
#include "platform/db/Jet.h"
#include "platform/db/Protected.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include <stdlib.h>

namespace db {

namespace {

// The engine keeps only the text of its latest failure, so this must be called before another call
// on the same handle replaces it.
QString engineText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Gives an empty array when the file cannot be opened.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// The file itself, or one whose name differs only in letter case, in the same folder.
QString findFile(QString path)
{
    // An exact match wins, so the folder is listed only when the name as given is not there.
    if (QFileInfo::exists(path))
        return path;
    if (path.contains('\\')) {
        const QString slashed = QString(path).replace('\\', '/');
        if (QFileInfo::exists(slashed))
            return slashed;
        path = slashed;
    }
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    for (const QString& n : dir.entryList(QDir::Files | QDir::Hidden))
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    // Nothing matched: the path goes back, with slashes turned if need be, and open() reports it
    // as missing.
    return path;
}

// Whether the file starts as a protected file, read through the engine's own descriptor: opening
// and closing one of ours would drop every lock that other connections of this process hold on the
// file (POSIX locks belong to the process), and another copy of the program could then write into
// a unit of work in progress.
bool sealedOnDisk(const QString& path)
{
    sqlite3* db = nullptr;
    bool sealed = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_file* f = nullptr;
        char head[8] = {};
        // A short read is not SQLITE_OK, so a file of fewer than 8 bytes counts as unprotected.
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods
            && f->pMethods->xRead(f, head, 8, 0) == SQLITE_OK)
            sealed = std::memcmp(head, "HVPROTDB", 8) == 0;
    }
    // A handle may exist even when opening failed, so it is closed in both cases; closing null
    // does nothing.
    sqlite3_close_v2(db);
    return sealed;
}

} // namespace

// Sorts the storage form of the value into the engine's own types; anything that is not null, an
// integer, a double or a byte array is bound as UTF-8 text. Indexes start at 1.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    const QVariant s = storageValue(FieldType::DateTime, v);
    if (!s.isValid() || s.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (s.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(st, index, s.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(st, index, s.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = s.toByteArray();
        // SQLITE_TRANSIENT makes the engine take its own copy, which it needs because the local
        // buffer is gone before the statement is stepped.
        sqlite3_bind_blob64(st, index, b.constData(), quint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray b = s.toString().toUtf8();
        sqlite3_bind_text64(st, index, b.constData(), quint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

Connection::Connection() = default;

Connection::Connection(const QString& connectionString) : m_cs(connectionString) {}

Connection::~Connection()
{
    // A destructor must not throw, so a failure to write a protected file back is swallowed here.
    // Callers that need to know of it call close() themselves first.
    try {
        close();
    } catch (...) {
    }
    // queries outliving their connection forget it
    for (Dataset* d : std::vector<Dataset*>(m_datasets))
        if (auto* q = dynamic_cast<Query*>(d))
            q->setConnection(nullptr);
}

void Connection::setConnectionString(const QString& cs)
{
    // Closes before the new string is stored; if that throws, the old string stays in place.
    close();
    m_cs = cs;
}

// Text without "=" is taken whole as the file path. Otherwise keys match in any letter case, one
// pair of quotes around a value is removed, and a repeated key's last value wins. "Data
// Source='a.db';Pwd=x=y" gives the file a.db and the password x=y, since only the first "=" of a
// part divides it.
void Connection::parseConnectionString(const QString& cs, QString* file, QString* password)
{
    file->clear();
    password->clear();
    if (!cs.contains('=')) {
        *file = cs.trimmed();
        return;
    }
    for (const QString& part : cs.split(';', Qt::SkipEmptyParts)) {
        const int eq = int(part.indexOf('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        QString value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (key == "data source")
            *file = value;
        else if (key == "jet oledb:database password" || key == "password" || key == "pwd")
            *password = value;
    }
}

void Connection::open(const QString& connectionString)
{
    setConnectionString(connectionString);
    open();
}

// Does nothing when already open. Every failure after the temporary copy has been made must end in
// refuse(), or the unprotected copy would stay on disk.
void Connection::open()
{
    if (m_db)
        return;
    QString file, password;
    parseConnectionString(m_cs, &file, &password);
    if (file.isEmpty())
        throw Error(QStringLiteral("连接串中没有指定数据库文件。"));
    file = findFile(file);
    m_file = file;
    m_password = password;
    const QFileInfo fi(file);
    if (!fi.exists() || !fi.isFile())
        throw Error(QStringLiteral("数据库文件“%1”不存在。").arg(QDir::toNativeSeparators(file)));
    // 512 bytes is the smallest page SQLite uses, so no real database is shorter.
    if (fi.size() < 512) // the engine would take an empty file for an empty database
        throw Error(QStringLiteral("文件“%1”不是数据库，或者已经损坏。").arg(QDir::toNativeSeparators(file)));
    QString target = file;
    if (sealedOnDisk(file)) {
        if (password.isEmpty())
            throw Error(QStringLiteral("数据库“%1”设有密码，需要密码才能打开。").arg(fi.fileName()));
        // In the program's private folder, which start-up clears should the program die meanwhile.
        QByteArray templ = QFile::encodeName(privateTempFolder() + QStringLiteral("/db-XXXXXX"));
        // mkdtemp overwrites the X's in place and creates the folder for this user alone, so the
        // array holds the real path from here on.
        if (!::mkdtemp(templ.data()))
            throw Error(QStringLiteral("不能建立临时文件夹。"));
        const QString dir = QFile::decodeName(templ);
        const QString plain = dir + QStringLiteral("/db");
        try {
            unsealFile(file, plain, password); // throws on a wrong password or a damaged file
        } catch (...) {
            QDir(dir).removeRecursively();
            throw;
        }
        // The members are set only once unsealing has succeeded; until then the catch above does
        // the clean-up, afterwards refuse() and close() do.
        m_plainDir = dir;
        m_plainCopy = plain;
        // Taken before the engine touches the copy, as the mark against which flush() and close()
        // recognise changes.
        m_sealedHash = fileHash(plain);
        m_changed = false;
        target = plain;
    }
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(target);
    // Without the CREATE flag a vanished file is an error, not a new empty database. NOMUTEX
    // leaves locking to the caller: two threads must not use this connection at the same time.
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto refuse = [&](const QString& msg) {
        if (db)
            sqlite3_close_v2(db);
        if (!m_plainDir.isEmpty())
            QDir(m_plainDir).removeRecursively();
        m_plainDir.clear();
        m_plainCopy.clear();
        throw Error(msg);
    };
    // The message is built before refuse() runs, so the engine's text is fetched while the handle
    // is still open.
    if (rc != SQLITE_OK)
        refuse(QStringLiteral("不能打开数据库“%1”：%2").arg(QDir::toNativeSeparators(file), db ? engineText(db) : QString()));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, m_busyTimeout);
    int off = 0;
    // Turns off SQLite's habit of reading an unknown double-quoted name as a string, so a misspelt
    // field name fails instead of silently comparing with text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, &off);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, &off);
    // reading the schema tells a database from any other file, and a damaged first page
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Extended codes are on, so the low byte gives the basic one: SQLITE_CORRUPT_SEQUENCE,
        // 523, & 0xff = 11, which is SQLITE_CORRUPT.
        const int code = rc & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            refuse(QStringLiteral("文件“%1”不是数据库，或者已经损坏。").arg(QDir::toNativeSeparators(file)));
        refuse(QStringLiteral("不能打开数据库“%1”：%2").arg(QDir::toNativeSeparators(file), engineText(db)));
    }
    // Set before applySettings(), because that method and fail() work through m_db. It is reset if
    // they throw, so a failed open leaves the connection closed.
    m_db = db;
    try {
        applySettings();
    } catch (...) {
        m_db = nullptr;
        refuse(QStringLiteral("不能打开数据库“%1”：%2").arg(QDir::toNativeSeparators(file), engineText(db)));
    }
    registerJetFunctions(db);
}

void Connection::applySettings()
{
    // The rollback journal is removed at each commit, FULL synchronises to disk before a commit
    // returns, and a negative cache size counts KiB, here 16000.
    for (const char* s : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-16000"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, s, -1, &st, nullptr) != SQLITE_OK)
            fail(QString::fromLatin1(s));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(QString::fromLatin1(s));
    }
}

// Pointers handed out by cachedStatement() are invalid after this call.
void Connection::dropCache()
{
    for (auto& [sql, st] : m_cache)
        sqlite3_finalize(st);
    m_cache.clear();
}

void Connection::close()
{
    if (!m_db)
        return;
    // Walks a copy of the list, so a dataset that detaches itself meanwhile does not upset the
    // loop.
    for (Dataset* d : std::vector<Dataset*>(m_datasets))
        d->close();
    // Unfinalized statements would keep the handle alive inside sqlite3_close_v2, and with it the
    // plain copy that is hashed below.
    dropCache();
    // Autocommit is off inside a transaction, so unfinished work is undone here and never reaches
    // the protected file.
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // A plain copy is left out: new statistics would change its hash and force a sealing with no
    // change of data behind it.
    if (m_changed && m_plainCopy.isEmpty()) {
        // Keep the planner's statistics current after changes (without them a count per unit may scan
        // every student); a file that other copies keep busy is left for a later close.
        sqlite3_busy_timeout(m_db, 100);
        sqlite3_exec(m_db, "PRAGMA optimize", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (!m_plainCopy.isEmpty()) {
        // The error is held back until the folder is removed and the members are cleared, so the
        // connection counts as closed even when this method throws.
        QString error;
        try {
            if (fileHash(m_plainCopy) != m_sealedHash)
                sealFile(m_plainCopy, m_file, m_password);
        } catch (const Error& e) {
            error = e.userMessage();
        }
        QDir(m_plainDir).removeRecursively();
        m_plainDir.clear();
        m_plainCopy.clear();
        m_password.clear();
        if (!error.isEmpty())
            throw Error(QStringLiteral("数据库的修改没能写回文件“%1”：%2").arg(m_file, error));
    }
    m_password.clear();
}

// Writes the changes of a protected database back while it stays open; for an ordinary file there
// is nothing to do. It refuses inside a transaction, since the copy could then hold half-finished
// work.
void Connection::flush()
{
    if (!m_db || m_plainCopy.isEmpty())
        return;
    if (sqlite3_get_autocommit(m_db) == 0)
        throw Error(QStringLiteral("事务尚未结束，不能写回数据库文件。"));
    const QByteArray h = fileHash(m_plainCopy);
    if (h == m_sealedHash)
        return;
    sealFile(m_plainCopy, m_file, m_password);
    // Updated only after sealing succeeded, so after a failure the next flush() or close() tries
    // again.
    m_sealedHash = h;
}

void Connection::createDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("文件“%1”已经存在。").arg(QDir::toNativeSeparators(path)));
    sqlite3* db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Setting user_version makes the engine really write the first page; otherwise the file would
    // stay empty and open() would refuse it as too short.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=1", nullptr, nullptr, nullptr);
    // Fetched before the handle is closed, as the text belongs to it.
    const QString msg = db ? engineText(db) : QString();
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("不能建立数据库“%1”：%2").arg(QDir::toNativeSeparators(path), msg));
}

sqlite3* Connection::handle() const
{
    if (!m_db)
        throw Error(QStringLiteral("数据库连接没有打开。"));
    return m_db;
}

// Call it straight after the failing engine call, while the handle still holds that error. It does
// not return.
void Connection::fail(const QString& sql) const
{
    const QString text = engineText(m_db);
    const int code = sqlite3_extended_errcode(m_db);
    logFailure(text, sql, code);
    throw Error(text, sql, code);
}

// The caller owns the statement and must finalize it, unless cachedStatement() has put it in the
// cache.
sqlite3_stmt* Connection::prepare(const QString& sqliteSql) const
{
    sqlite3* db = handle();
    const QByteArray utf8 = sqliteSql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK)
        fail(sqliteSql);
    // Blank text or a lone comment prepares without error but yields no statement.
    if (!st)
        throw Error(QStringLiteral("没有可执行的语句。"), sqliteSql);
    // one statement per prepare: anything but blanks or comments after it is refused
    QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    // Strips comments and semicolons from the front until nothing is left: "SELECT 1; -- x"
    // passes, "SELECT 1; SELECT 2" is refused. An unclosed comment counts as running to the end.
    while (!rest.isEmpty()) {
        if (rest.startsWith(QStringLiteral("--"))) {
            const int nl = int(rest.indexOf('\n'));
            rest = nl < 0 ? QString() : rest.mid(nl + 1).trimmed();
        } else if (rest.startsWith(QStringLiteral("/*"))) {
            const int e = int(rest.indexOf(QStringLiteral("*/")));
            rest = e < 0 ? QString() : rest.mid(e + 2).trimmed();
        } else if (rest.startsWith(';')) {
            rest = rest.mid(1).trimmed();
        } else {
            sqlite3_finalize(st);
            throw Error(QStringLiteral("一次只能执行一条语句。"), sqliteSql);
        }
    }
    return st;
}

// The cache keeps ownership, so callers must not finalize the result. The same SQL gives the same
// statement, so a second request rewinds it under a first user who is still reading rows.
sqlite3_stmt* Connection::cachedStatement(const QString& sqliteSql)
{
    auto it = m_cache.find(sqliteSql);
    if (it != m_cache.end()) {
        sqlite3_reset(it->second);
        // A reset keeps old bindings, so they are cleared lest a parameter left unbound take its
        // value from the previous use.
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = prepare(sqliteSql);
    m_cache[sqliteSql] = st;
    return st;
}

void Connection::bindParameters(sqlite3_stmt* st, const std::function<QVariant(const QString&, int)>& value) const
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* nm = sqlite3_bind_parameter_name(st, i);
        QString name = nm ? QString::fromUtf8(nm) : QString();
        // ":id" is passed on as "id"; a plain "?" or a numbered "?1" gets an empty name, so the
        // callback has to go by the index.
        if (!name.isEmpty() && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
            name = name.mid(1);
        else
            name.clear();
        bindValue(st, i, value(name, i));
    }
}

// The list does not own its datasets, and attaching one twice has no effect.
void Connection::attach(Dataset* ds)
{
    if (std::find(m_datasets.begin(), m_datasets.end(), ds) == m_datasets.end())
        m_datasets.push_back(ds);
}

void Connection::detach(Dataset* ds)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), ds), m_datasets.end());
}

namespace {
// Finalizes the statement on every way out, including exceptions thrown by fail() or by a value
// callback.
struct Finalizer {
    sqlite3_stmt* st;
    ~Finalizer() { sqlite3_finalize(st); }
};
} // namespace

// Runs one statement and returns the number of rows it changed. Most go straight to runOne;
// dropping a view and SELECT ... INTO need the separate paths below.
int Connection::runTranslated(const QString& jetSql, const std::function<QVariant(const QString&, int)>& value)
{
    sqlite3* db = handle();
    const JetStatement js = translateJet(jetSql);
    auto runOne = [&](const QString& sql) {
        sqlite3_stmt* st = prepare(sql);
        Finalizer f{st};
        bindParameters(st, value);
        int rc;
        // Rows are stepped over and discarded; the loop matters because a statement takes full
        // effect only when stepped to its end.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(sql);
        // Tells close() that refreshing the planner's statistics is worthwhile.
        m_changed = true;
        return sqlite3_changes(db);
    };
    // SQLite refuses DROP TABLE on a view, so the statement is replaced by DROP VIEW.
    if (js.kind == JetStatement::Kind::DropTable && isView(js.table)) {
        dropCache();
        return runOne(QStringLiteral("DROP VIEW ") + quoteName(js.table));
    }
    if (js.kind != JetStatement::Kind::SelectInto) {
        const bool ddl = js.sql.startsWith(QStringLiteral("CREATE"), Qt::CaseInsensitive)
            || js.sql.startsWith(QStringLiteral("DROP"), Qt::CaseInsensitive)
            || js.sql.startsWith(QStringLiteral("ALTER"), Qt::CaseInsensitive);
        if (ddl)
            dropCache(); // statements made for the old schema must not outlive it
        return runOne(js.sql);
    }
    // SELECT ... INTO: a table with the source columns' declared types, then the rows
    QString create;
    {
        // Prepared only to ask for the result columns; it is never stepped and is finalized at the
        // end of this block.
        sqlite3_stmt* st = prepare(js.sql);
        Finalizer f{st};
        const int n = sqlite3_column_count(st);
        QStringList cols;
        bool havePk = false;
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
            const char* decl = sqlite3_column_decltype(st, i);
            const char* tbl = sqlite3_column_table_name(st, i);
            const char* org = sqlite3_column_origin_name(st, i);
            QString type = decl ? QString::fromUtf8(decl) : QString();
            QString def = quoteName(name);
            // Both names are present only for a column taken directly from a table. A computed one
            // falls through to the end of the loop and gets a type only if the engine reports one.
            if (tbl && org) {
                int notNull = 0, pk = 0, autoinc = 0;
                const char* dt = nullptr;
                const char* coll = nullptr;
                if (sqlite3_table_column_metadata(db, nullptr, tbl, org, &dt, &coll, &notNull, &pk, &autoinc) == SQLITE_OK) {
                    // An auto-increment key stays one in the new table, but only the first, since
                    // a table can have a single primary key. Selecting id and name gives "id
                    // INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT". Other keys and NOT NULL are
                    // not carried over.
                    if (pk && autoinc && !havePk) {
                        def += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
                        havePk = true;
                        cols << def;
                        continue;
                    }
                    if (!type.isEmpty())
                        def += ' ' + type;
                    if (coll && QString::fromLatin1(coll).compare(QStringLiteral("BINARY"), Qt::CaseInsensitive) != 0)
                        def += QStringLiteral(" COLLATE ") + QString::fromLatin1(coll);
                    cols << def;
                    continue;
                }
            }
            if (!type.isEmpty())
                def += ' ' + type;
            cols << def;
        }
        create = QStringLiteral("CREATE TABLE ") + quoteName(js.table) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + ')';
    }
    const bool own = sqlite3_get_autocommit(db) != 0;
    const QString sp = QStringLiteral("SAVEPOINT hv_select_into");
    // Unlike BEGIN, a savepoint works inside a transaction as well as outside one, so creating the
    // table and filling it succeed or fail together in both cases.
    if (sqlite3_exec(db, "SAVEPOINT hv_select_into", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sp);
    try {
        dropCache();
        runOne(create);
        // The prefix contains no parameters, so positions and names in the SELECT still match the
        // caller's values.
        const int rows = runOne(QStringLiteral("INSERT INTO ") + quoteName(js.table) + ' ' + js.sql);
        if (sqlite3_exec(db, "RELEASE hv_select_into", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QStringLiteral("RELEASE"));
        return rows;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO hv_select_into", nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the work but leaves the savepoint in place; without the release a
        // transaction begun by it would stay open.
        sqlite3_exec(db, "RELEASE hv_select_into", nullptr, nullptr, nullptr);
        (void)own;
        throw;
    }
}

// Names match in any letter case, and a parameter missing from the map is bound as null without an
// error.
int Connection::execute(const QString& jetSql, const QVariantMap& params)
{
    return runTranslated(jetSql, [&](const QString& name, int) {
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    });
}

int Connection::execute(const QString& jetSql, const Parameters& params)
{
    return runTranslated(jetSql, [&](const QString& name, int index) {
        // The position counts all parameters, named ones included: in "a = :x AND b = ?" the "?"
        // has index 2 and takes params[1].
        if (name.isEmpty())
            return index - 1 < params.count() ? params[index - 1].value() : QVariant();
        return params.valueOf(name);
    });
}

// Returns the first column of the first row. No row and a null value both give an invalid
// QVariant, so a caller cannot tell them apart.
QVariant Connection::scalar(const QString& jetSql, const QVariantMap& params)
{
    const JetStatement js = translateJet(jetSql);
    sqlite3_stmt* st = prepare(js.sql);
    Finalizer f{st};
    bindParameters(st, [&](const QString& name, int) {
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    });
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        fail(js.sql);
    switch (sqlite3_column_type(st, 0)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(st, 0));
    case SQLITE_FLOAT: return sqlite3_column_double(st, 0);
    // Text and blobs are copied, because the engine's buffers die with the statement when this
    // method returns.
    case SQLITE_TEXT: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    default: return {};
    }
}

void Connection::beginTransaction()
{
    // IMMEDIATE takes the write lock at once, so a busy database shows up here, after the busy
    // timeout, and not at the first change. Transactions do not nest; a second BEGIN fails.
    if (sqlite3_exec(handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("BEGIN IMMEDIATE"));
}

// If the engine reports the database busy, the transaction stays open and can be committed again
// or rolled back. With a protected database this reaches only the plain copy; flush() or close()
// updates the real file.
void Connection::commit()
{
    if (sqlite3_exec(handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // Does nothing without a transaction: after some errors, such as a full disk, the engine has
    // already rolled back by itself, and another ROLLBACK would fail.
    if (m_db && sqlite3_get_autocommit(m_db) == 0 && sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("ROLLBACK"));
}

void Connection::setBusyTimeout(int ms)
{
    // Remembered as well as applied, so it may be set before open() and survives reopening.
    m_busyTimeout = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

// Also true inside a savepoint, which turns autocommit off in the same way.
bool Connection::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

QStringList Connection::tableNames() const
{
    // The underscore is a LIKE wildcard, so it is escaped; otherwise 'hv_%' would also hide a
    // table called "hvac". Names beginning with hv_ or sqlite_ are left out.
    sqlite3_stmt* st = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'hv\\_%' ESCAPE '\\'"));
    Finalizer f{st};
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names differing only in case are ordered by exact comparison, so the result does not
        // depend on the catalogue's order.
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

// An unknown table gives an empty list, not an error.
QStringList Connection::fieldNames(const QString& table) const
{
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    Finalizer f{st};
    // the catalogue is searched without regard to case
    QString actual = table;
    for (const QString& t : tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            actual = t;
    const QByteArray b = actual.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    return out;
}

// Built on tableNames(), so views count as tables, and names with the hidden prefixes are reported
// as absent.
bool Connection::tableExists(const QString& name) const
{
    for (const QString& t : tableNames())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Connection::fieldExists(const QString& table, const QString& field) const
{
    for (const QString& f : fieldNames(table))
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Connection::isView(const QString& name) const
{
    // NOCASE folds ASCII letters only; other letters must match exactly.
    sqlite3_stmt* st = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='view' AND name=?1 COLLATE NOCASE"));
    Finalizer f{st};
    const QByteArray b = name.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st) == SQLITE_ROW;
}

} // namespace db
