#pragma once
#include "grade/transfer/GradeTransfer.h"
#include "platform/db/Connection.h"
#include "platform/db/Files.h"
#include "platform/db/Query.h"
#include "support/DbDump.h"

#include <QStringList>
#include <QVariantMap>

namespace testsupport {

inline QList<QPair<QVariant, QString>> units(db::Connection& c)
{
    QList<QPair<QVariant, QString>> out;
    db::Query q(&c);
    q.setSql(QStringLiteral("Select ID, UnitCode From XClassStru order by ID"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.append({q.field(0).value(), q.field(1).asString()});
    return out;
}

// A grade or registration transfer file as pruning a whole copy of the school database makes it: the
// reference that the file built from the kept rows must equal, table by table. `keepTables` in upper
// case; `deletes` run in order with :N bound to `id`.
inline QString PrunedWholeCopy(db::Connection& shared, const QString& copy, const QStringList& keepTables,
                               const QStringList& unitCodes, const QStringList& deletes, int id)
{
    db::backupDatabase(shared, copy);
    db::Connection k;
    k.open(copy);
    for (const QString& name : k.tableNames())
        if (!keepTables.contains(name.toUpper()))
            k.execute(QStringLiteral("Drop Table ") + name);
    const QStringList kept = markvane::RetainedUnitCodes(k, unitCodes);
    QVariantList gone;
    for (const auto& [id, code] : units(k))
        if (!kept.contains(code))
            gone << id;
    for (const QVariant& id : gone)
        k.execute(QStringLiteral("Delete From XClassStru where ID=:I"), {{"I", id}});
    for (const QString& d : deletes)
        k.execute(d, d.contains(QLatin1String(":N")) ? QVariantMap{{"N", id}} : QVariantMap{});
    k.close();
    db::CompactDatabase(copy, QString());
    return dumpDatabase(copy);
}

} // namespace testsupport
