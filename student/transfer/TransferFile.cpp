/*
 * Carries table rows between databases as name/value records and supplies the password of transfer
 * files. ReadRows turns a statement's result into TRow records, and AppendRow or UpdateRow writes
 * such a record to a table. Both writers pass through columnsFor, which keeps just the fields the
 * destination table has, so databases with differing columns can exchange rows. The column lists
 * come from a cache held per thread and checked against the schema version. No function here
 * begins a transaction, so grouping several writes is the caller's business.
 */
#include "student/transfer/TransferFile.h"

#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <sqlite3.h>

namespace rolvane {

QString TransferPassword(const QString& systemIni)
{
    // Trimming makes a value of nothing but blanks count as missing, like an absent key.
    const QString pw = text::IniFile(systemIni).readString(QStringLiteral("Transfer"), QStringLiteral("Password")).trimmed();
    if (pw.isEmpty())
        throw db::Error(QStringLiteral("系统设置文件“%1”中没有数据转出文件的密码（[Transfer] 节的 Password）。"
                                       "请与系统管理员联系。")
                            .arg(QDir::toNativeSeparators(systemIni)));
    return pw;
}

QString TransferPassword()
{
    // The folder and the name are joined as they are, so SystemPath has to end with a separator.
    // Without a data module the bare name remains, which is relative to the working directory.
    return TransferPassword((LDmlF ? LDmlF->SystemPath : QString()) + QStringLiteral("System.Ini"));
}

bool ShownTransferPassword(QString& password)
{
    try {
        // The assignment happens after the call has returned, so a raised error leaves the
        // caller's `password` unchanged.
        password = TransferPassword();
        return true;
    } catch (const db::Error& e) {
        ui::error(QString::fromUtf8(e.what()), QStringLiteral("提示"));
        return false;
    }
}

QList<TRow> ReadRows(db::Connection& c, const QString& sql, const QVariantMap& params)
{
    db::Query q(&c);
    q.setSql(sql);
    // Values are bound after the statement text is set and before the query opens, because the
    // parameters belong to that text.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    QList<TRow> rows;
    // Read once for all rows: QVariantMap sorts by key, so the column order survives only in this
    // list. If two columns share a name, the later value replaces the earlier one in the map.
    const QStringList names = q.fieldNames();
    for (q.first(); !q.eof(); q.next()) {
        TRow r;
        r.names = names;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.values.insert(names.at(i), q.field(i).value());
        rows << r;
    }
    q.close();
    return rows;
}

namespace {

// A table's columns, read again only when the schema changed (by any copy of the program) or the
// connection is another: a merge appends thousands of rows to the same few tables.
QStringList tableColumns(db::Connection& c, const QString& table)
{
    struct Entry {
        QString file;
        qint64 version = -1;
        QStringList columns;
    };
    // One cache per thread, so no lock is needed. A handle's address can be used again after a
    // connection closes, which is why each entry also holds the file name and a hit requires it to
    // match.
    static thread_local QHash<QPair<quintptr, QString>, Entry> cache;
    sqlite3* h = c.handle();
    sqlite3_stmt* st = c.cachedStatement(QStringLiteral("PRAGMA schema_version"));
    // A failed read gives -1, which the test below never accepts as a hit, so the columns are then
    // read afresh.
    const qint64 version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st); // no read lock stays behind
    const QPair<quintptr, QString> key{quintptr(h), table.toLower()};
    const auto it = cache.constFind(key);
    if (version >= 0 && it != cache.constEnd() && it->version == version && it->file == c.fileName())
        return it->columns;
    const QStringList columns = c.fieldNames(table);
    cache.insert(key, {c.fileName(), version, columns});
    return columns;
}

// The row's fields that the local table has (compared without regard to case), but ID and `skip`.
QList<QPair<QString, QVariant>> columnsFor(db::Connection& c, const QString& table, const TRow& row,
                                           const QVariantMap& overrides, const QStringList& skip)
{
    QList<QPair<QString, QVariant>> out;
    const QStringList local = tableColumns(c, table);
    // The table's columns lead, not the row's: a field unknown to the table is dropped, and a
    // column found in neither the row nor `overrides` is left out, so an insert gives it its
    // default and an update keeps its value.
    for (const QString& name : local) {
        // This comes before the overrides are looked at, so ID and skipped columns stay out even
        // when `overrides` names them.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 || skip.contains(name, Qt::CaseInsensitive))
            continue;
        bool found = false;
        // An override wins over the row's value and also applies when the row lacks the field, as
        // long as the table has the column.
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                out.append({name, it.value()});
                found = true;
                break;
            }
        if (found)
            continue;
        for (const QString& rn : row.names)
            if (rn.compare(name, Qt::CaseInsensitive) == 0) {
                out.append({name, row.values.value(rn)});
                break;
            }
    }
    return out;
}

} // namespace

int AppendRow(db::Connection& c, const QString& table, const TRow& row, const QVariantMap& overrides,
              const QStringList& skip)
{
    const auto cols = columnsFor(c, table, row, overrides, skip);
    QStringList names, marks;
    QVariantMap params;
    // Parameters are numbered instead of named after columns, since a column name may hold
    // characters that a parameter name cannot. Columns Name and Sex give the marks :P0,:P1, with
    // their values under P0 and P1.
    for (int i = 0; i < cols.size(); ++i) {
        names << db::quoteName(cols.at(i).first);
        marks << QStringLiteral(":P%1").arg(i);
        params.insert(QStringLiteral("P%1").arg(i), cols.at(i).second);
    }
    c.execute(QStringLiteral("Insert Into %1 (%2) Values (%3)")
                  .arg(db::quoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
              params);
    // SQLite keeps this number per connection, so it must be read before another insert on the
    // same connection. It is the row's ID where ID is the table's integer primary key.
    return int(sqlite3_last_insert_rowid(c.handle()));
}

void UpdateRow(db::Connection& c, const QString& table, int id, const TRow& row, const QVariantMap& overrides,
               const QStringList& skip)
{
    const auto cols = columnsFor(c, table, row, overrides, skip);
    // With nothing to set, the statement would have an empty Set list, which is not valid SQL.
    if (cols.isEmpty())
        return;
    QStringList sets;
    // RowID cannot collide with the numbered parameters P0, P1 and so on.
    QVariantMap params{{QStringLiteral("RowID"), id}};
    for (int i = 0; i < cols.size(); ++i) {
        sets << db::quoteName(cols.at(i).first) + QStringLiteral("=:P%1").arg(i);
        params.insert(QStringLiteral("P%1").arg(i), cols.at(i).second);
    }
    c.execute(QStringLiteral("Update %1 Set %2 Where ID=:RowID").arg(db::quoteName(table), sets.join(QLatin1Char(','))),
              params);
}

} // namespace rolvane
