/*
 * Builds a new database file from chosen rows of another, with SQL run on the new file's
 * connection while the source is attached to it as `src`. The schema is read first, inside the
 * transaction, and its stored CREATE texts are replayed in main: tables with their rows, then
 * indexes, views and triggers. AUTOINCREMENT counters and the version numbers follow before the
 * commit. Each query runs through a Statement, so binding, stepping and finalizing happen in one
 * place.
 */
#include "platform/db/Extract.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace db {

namespace {

// One prepared statement, finalized at the end of its scope. Keep the scopes tight: a read of src
// left unfinished would make the DETACH fail.
struct Statement {
    Connection& c;
    QString sql;
    sqlite3_stmt* st = nullptr;
    Statement(Connection& conn, const QString& text, const QVariantMap& params = {}) : c(conn), sql(text)
    {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(c.handle(), u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
            c.fail(sql);
        for (auto it = params.begin(); it != params.end(); ++it) {
            // Keys come without the colon, so "F" is looked up as ":F". A parameter the SQL does
            // not name has index 0 and is skipped.
            const int i = sqlite3_bind_parameter_index(st, (QLatin1Char(':') + it.key()).toUtf8().constData());
            if (i > 0)
                bindValue(st, i, it.value());
        }
    }
    ~Statement() { sqlite3_finalize(st); }
    bool step()
    {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            c.fail(sql);
        return false;
    }
    QString text(int col) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col))); }
};

void run(Connection& c, const QString& sql, const QVariantMap& params = {})
{
    Statement s(c, sql, params);
    while (s.step()) {
    }
}

// The source's schema rows of one kind, of the given tables (by tbl_name), in the source's order.
struct SchemaRow {
    QString type, name, table, sql;
};

QList<SchemaRow> schemaRows(Connection& c)
{
    QList<SchemaRow> out;
    // Rows without sql are the automatic indexes of UNIQUE and PRIMARY KEY constraints; creating
    // their table makes them again.
    Statement s(c, QStringLiteral("SELECT type, name, tbl_name, sql FROM src.sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
    while (s.step())
        out.append({s.text(0), s.text(1), s.text(2), s.text(3)});
    return out;
}

bool withoutRowid(const QString& definition)
{
    static const QRegularExpression re(QStringLiteral("WITHOUT\\s+ROWID\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(definition.trimmed()).hasMatch();
}

// Whether the table's row id is one of its columns (INTEGER PRIMARY KEY), so a copy of the columns
// carries it.
bool hasRowidAlias(Connection& c, const QString& table)
{
    Statement s(c, QStringLiteral("SELECT type, pk FROM pragma_table_info(?1, 'src') WHERE pk > 0"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(s.st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    int keys = 0;
    bool integer = false;
    while (s.step()) {
        ++keys;
        // With a composite key this holds only the last key column's type, hence the count as
        // well. The type must be exactly INTEGER: an INT PRIMARY KEY does not stand in for the row
        // id.
        integer = s.text(0).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    return keys == 1 && integer;
}

QStringList columnsOf(Connection& c, const QString& table)
{
    Statement s(c, QStringLiteral("SELECT name FROM pragma_table_info(?1, 'src') ORDER BY cid"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(s.st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    QStringList out;
    while (s.step())
        out << s.text(0);
    return out;
}

} // namespace

// Both names go into the text unquoted, so they must already be valid SQL.
QString keptByKey(const QString& column, const QString& table)
{
    // A NULL key survives such a delete unless the table is empty ("x In ()" is false, not NULL).
    return QStringLiteral("(%1 In (Select ID From %2) Or (%1 Is Null And Exists (Select 1 From %2)))").arg(column, table);
}

void extractDatabase(Connection& source, const QString& file, const QList<KeptRows>& tables)
{
    const char* from = sqlite3_db_filename(source.handle(), "main"); // a protected file's working copy
    // An in-memory or temporary database has an empty file name, and there would be nothing to
    // attach.
    if (!from || !*from)
        throw Error(QStringLiteral("数据库没有文件，不能复制。"));
    Connection::createDatabase(file);
    Connection out;
    out.open(file);
    // A private scratch file: a crash leaves it to the start-up's cleaning, so it needs no journal.
    run(out, QStringLiteral("PRAGMA main.synchronous=OFF"));
    // Without a journal a rollback cannot restore the file, so a failure leaves a partial copy.
    run(out, QStringLiteral("PRAGMA main.journal_mode=OFF"));
    run(out, QStringLiteral("ATTACH :F AS src"), {{"F", QString::fromUtf8(from)}});
    // Declared after `out`, so it runs before the connection is destroyed. When an exception
    // unwinds, it ends the open transaction first, because an attached database in use cannot be
    // detached.
    struct Detach { // the source's lock ends with the connection's read transaction
        Connection& c;
        ~Detach()
        {
            if (!c.connected())
                return;
            if (sqlite3_get_autocommit(c.handle()) == 0)
                sqlite3_exec(c.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(c.handle(), "DETACH src", nullptr, nullptr, nullptr);
        }
    } detach{out};
    // Deferred: the source is only read (a shared lock until the commit), the new file written.
    run(out, QStringLiteral("BEGIN"));
    // This first read after BEGIN takes the shared lock, so schema and rows belong to the same
    // state. The list stays unchanged from here on, as `find` and `views` keep pointers into it.
    const QList<SchemaRow> schema = schemaRows(out);
    auto find = [&](const QString& name) -> const SchemaRow* {
        for (const SchemaRow& r : schema)
            if ((r.type == QLatin1String("table") || r.type == QLatin1String("view")) &&
                r.name.compare(name, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    };
    QStringList written; // source names of the tables written
    QList<const SchemaRow*> views;
    for (const KeptRows& k : tables) {
        const SchemaRow* def = find(k.table);
        // For a table listed twice the first entry wins.
        if (!def || written.contains(def->name))
            continue;
        if (def->type == QLatin1String("view")) {
            views << def;
            continue;
        }
        // SQLite reserves these names and refuses to create them by hand.
        if (def->name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        run(out, def->sql);
        QStringList columns = columnsOf(out, def->name), values;
        for (const QString& col : columns) {
            // A column is copied under its own name unless `values` gives an expression: with
            // Photo -> NULL the select list holds NULL in that place.
            QString v = db::quoteName(col);
            for (auto it = k.values.begin(); it != k.values.end(); ++it)
                if (it.key().compare(col, Qt::CaseInsensitive) == 0)
                    v = it.value();
            values << v;
        }
        QStringList targets;
        for (const QString& col : columns)
            targets << db::quoteName(col);
        // A WITHOUT ROWID table has no rowid to select or to sort by.
        const bool rowid = !withoutRowid(def->sql);
        if (rowid && !hasRowidAlias(out, def->name)) { // row ids kept, as a copy of the pages keeps them
            targets.prepend(QStringLiteral("rowid"));
            values.prepend(QStringLiteral("rowid"));
        }
        const QString name = db::quoteName(def->name);
        // For a table T with columns A and B and the condition "A < :N" this runs INSERT INTO
        // main.T (rowid,A,B) SELECT rowid,A,B FROM src.T WHERE A < :N ORDER BY rowid, names
        // quoted. A single arg call fills all five places, so a "%1" inside a condition is not
        // taken for a placeholder.
        run(out, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM src.%1%4%5")
                     .arg(name, targets.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
                          k.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + k.where,
                          rowid ? QStringLiteral(" ORDER BY rowid") : QString()),
            k.params);
        written << def->name;
    }
    // Indexes after the rows (built once), then the views, then the triggers (a copy fires none).
    for (const SchemaRow& r : schema)
        if (r.type == QLatin1String("index") && written.contains(r.table, Qt::CaseInsensitive))
            run(out, r.sql);
    for (const SchemaRow* v : views) {
        run(out, v->sql);
        // Listed as written so that the view's INSTEAD OF triggers are copied below.
        written << v->name;
    }
    for (const SchemaRow& r : schema)
        if (r.type == QLatin1String("trigger") && written.contains(r.table, Qt::CaseInsensitive))
            run(out, r.sql);
    // The lookup only tests whether both files have sqlite_sequence, which exists once an
    // AUTOINCREMENT table was created. The inserts above set counters from the kept rows; the
    // source's replace them, so with a counter of 50 and 30 as the highest kept id the next id is
    // 51, not 31.
    if (sqlite3_table_column_metadata(out.handle(), "main", "sqlite_sequence", "seq", nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
        sqlite3_table_column_metadata(out.handle(), "src", "sqlite_sequence", "seq", nullptr, nullptr, nullptr, nullptr,
                                      nullptr) == SQLITE_OK) {
        run(out, QStringLiteral("DELETE FROM main.sqlite_sequence"));
        run(out, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT name, seq FROM src.sqlite_sequence "
                                "WHERE name IN (SELECT name FROM main.sqlite_master WHERE type = 'table')"));
    }
    for (const char* pragma : {"user_version", "application_id"}) {
        Statement s(out, QStringLiteral("PRAGMA src.%1").arg(QLatin1String(pragma)));
        const qint64 v = s.step() ? sqlite3_column_int64(s.st, 0) : 0;
        run(out, QStringLiteral("PRAGMA main.%1=%2").arg(QLatin1String(pragma)).arg(v));
    }
    run(out, QStringLiteral("COMMIT"));
    run(out, QStringLiteral("DETACH src"));
    out.close();
}

} // namespace db
