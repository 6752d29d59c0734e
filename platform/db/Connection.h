#pragma once
#include "platform/db/Error.h"
#include "platform/db/Params.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Dataset;

// A database file opened from a connection string ("Provider=...;Data Source=PATH;Jet OLEDB:Database
// Password=PW;...") or a plain path. Opening never creates a file. A protected file (see Protected.h)
// opens only with its password; it is unsealed into a private temporary copy, every statement works
// on that copy, and the copy is sealed back into the file when the connection closes or flush() is
// called (only when something changed). Other copies of the program see a protected file's changes
// only after that; the format serves the transfer files, which one window at a time works on.
class Connection {
public:
    Connection();
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& cs); // closes the connection first
    const QString& connectionString() const { return m_cs; }
    void open();                                   // db::Error when the file is missing, not a database,
    void open(const QString& connectionString);    // damaged, or protected by another password
    void close();                                  // closes every dataset open on it first
    bool connected() const { return m_db != nullptr; }
    void setConnected(bool on) { on ? open() : close(); }
    QString fileName() const { return m_file; }    // the file named by the connection string
    bool isProtected() const { return !m_plainCopy.isEmpty(); }
    void flush();                                  // seals a protected database's changes now

    // A new empty database file for tools and tests; refuses to replace an existing file.
    static void createDatabase(const QString& path);
    // Data Source and password of a connection string (a plain path gives itself).
    static void parseConnectionString(const QString& cs, QString* file, QString* password);

    // Tables and views without the engine's and ours, in name order without regard to case.
    QStringList tableNames() const;
    QStringList fieldNames(const QString& table) const; // in column order; empty when absent
    bool tableExists(const QString& name) const;        // tables and views, without regard to case
    bool fieldExists(const QString& table, const QString& field) const;
    bool isView(const QString& name) const;

    // Runs one Jet statement with named parameter values (keys without the colon); answers the rows
    // affected. SELECT ... INTO and DROP TABLE of a view are completed here.
    int execute(const QString& jetSql, const QVariantMap& params = {});
    int execute(const QString& jetSql, const Parameters& params);
    // The first column of the first row (null when there is none).
    QVariant scalar(const QString& jetSql, const QVariantMap& params = {});

    // A unit of work: every statement until commit() is written at once or not at all.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // How long a statement waits for another copy's lock before it is refused as busy (10 s).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeout; }

    // For the datasets and commands of this layer.
    sqlite3* handle() const;
    sqlite3_stmt* prepare(const QString& sqliteSql) const; // one statement, db::Error otherwise
    sqlite3_stmt* cachedStatement(const QString& sqliteSql); // kept prepared, reset; do not finalize
    [[noreturn]] void fail(const QString& sql) const;   // raises db::Error with the engine's text
    void bindParameters(sqlite3_stmt* st, const std::function<QVariant(const QString&, int)>& value) const;
    void attach(Dataset* ds);
    void detach(Dataset* ds);
    void markChanged() { m_changed = true; }

private:
    void applySettings();
    int runTranslated(const QString& jetSql, const std::function<QVariant(const QString&, int)>& value);
    void dropCache();

    QString m_cs;
    QString m_file;
    QString m_password;
    QString m_plainCopy; // the unsealed copy of a protected file
    QString m_plainDir;
    QByteArray m_sealedHash;
    bool m_changed = false;
    int m_busyTimeout = 10000;
    sqlite3* m_db = nullptr;
    std::vector<Dataset*> m_datasets;
    std::map<QString, sqlite3_stmt*> m_cache;
};

// Binds a value in its storage form (see storageValue): texts, integers, reals, blobs, dates as text.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v);

} // namespace db
