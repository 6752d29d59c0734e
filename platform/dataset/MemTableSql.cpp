// A MemTable's provider side: rows from a statement through a connection, and the change log written
// back to a table by key as one unit of work.
#include "platform/dataset/MemTable.h"

#include "platform/db/Connection.h"
#include "platform/db/Filter.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <sqlite3.h>

#include <QSet>

namespace ds {

using db::Error;
using db::FieldType;

// Runs the command text, turns the result into a snapshot and installs it as this table's content.
// The table's own indexes and chosen order survive the reload.
void MemTable::fetchFromConnection()
{
    db::Query q(m_conn);
    q.setSql(m_commandText);
    // Parameters the statement does not name are passed over, so m_params may hold more than it
    // uses.
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (db::Param* p = q.parameters().findParam(it.key()))
            p->setValue(it.value());
    q.open();
    // Blobs the query left unread (photos) stay unread: listing rows never reads them.
    m_blobTable.clear();
    m_blobKeys.clear();
    m_blobColumns.assign(size_t(q.fieldCount()), QString());
    // A blob can be fetched later only if its row can be found again, which takes both a base
    // table and a key. Otherwise snapshotOf is not asked to keep blobs unread, and the empty
    // m_blobTable makes fetchBlob return at once.
    const bool byKey = !q.baseTable().isEmpty() && !q.keyFields().empty();
    if (byKey) {
        m_blobTable = q.baseTable();
        m_blobKeys = q.keyFields();
        for (int i = 0; i < q.fieldCount(); ++i)
            if (db::isBlobType(q.field(i).dataType()))
                m_blobColumns[size_t(i)] = q.field(i).def().baseColumn;
    }
    // Must run before the close, because it reads the rows of the open query.
    Snapshot s = snapshotOf(q, byKey);
    q.close();
    s.indexes = m_indexes;
    s.indexName = m_indexName;
    s.indexFieldNames = m_indexFieldNames;
    // the database numbers its rows; a row added here has no key until it is written
    s.assignAutoInc = false;
    installNow(s);
}

// A null result means no value, or a field not readable by key; a zero-length blob comes back
// empty but not null. unreadValue relies on that difference.
QByteArray MemTable::fetchBlob(Bookmark b, int fieldIndex)
{
    if (!m_conn || !m_conn->connected() || m_blobTable.isEmpty() || size_t(fieldIndex) >= m_blobColumns.size() ||
        m_blobColumns[size_t(fieldIndex)].isEmpty())
        return {};
    // Keys K1 and K2 give " WHERE K1=? AND K2=?" (names quoted), with the values collected in the
    // same order. The base column name is preferred because the statement may have renamed the
    // field.
    QString where;
    std::vector<QVariant> keys;
    for (int k : m_blobKeys) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                 db::quoteName(field(k).def().baseColumn.isEmpty() ? field(k).fieldName() : field(k).def().baseColumn) +
                 QStringLiteral("=?");
        keys.push_back(storedCell(b, k));
    }
    sqlite3_stmt* st = m_conn->cachedStatement(QStringLiteral("SELECT ") + db::quoteName(m_blobColumns[size_t(fieldIndex)]) +
                                               QStringLiteral(" FROM ") + db::quoteName(m_blobTable) + where);
    for (size_t k = 0; k < keys.size(); ++k)
        db::bindValue(st, int(k) + 1, keys[k]);
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        // The bytes are copied here because SQLite's pointer does not outlast the reset. For a
        // zero-length blob SQLite returns a null pointer, which would make the array null, hence
        // the replacement below.
        out = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        if (out.isNull())
            out = QByteArray("");
    }
    // The statement is cached, not finalized here; resetting it ends the read and readies it for
    // the next row.
    sqlite3_reset(st);
    return out;
}

QVariant MemTable::unreadValue(Bookmark b, int fieldIndex)
{
    const QByteArray v = fetchBlob(b, fieldIndex);
    return v.isNull() ? QVariant() : QVariant(v);
}

// Writes one statement at most per touched row, not one per log entry: pendingRows folds several
// changes of a row into one final state.
void MemTable::applyUpdates(db::Connection& conn, const QString& table, const QStringList& keyFields,
                            const QStringList& skipFields)
{
    if (!active())
        throw Error(QStringLiteral("数据集没有打开。"));
    // An edit with changes is posted so that it enters the log; one without is dropped, so an
    // untouched new row is not inserted.
    if (state() == State::Edit || state() == State::Insert)
        modified() ? post() : cancel();
    if (m_log.empty())
        return;
    const QStringList columns = conn.fieldNames(table);
    if (columns.isEmpty())
        throw Error(QStringLiteral("数据表 [%1] 不存在。").arg(table));
    QSet<QString> inTable, skip;
    for (const auto& c : columns)
        inTable.insert(c.toLower());
    for (const auto& c : skipFields)
        skip.insert(c.toLower());
    std::vector<int> keys;
    for (const auto& k : keyFields) {
        db::Field& f = fieldByName(k);
        if (!inTable.contains(f.fieldName().toLower()))
            throw Error(QStringLiteral("数据表 [%1] 没有关键字段 [%2]。").arg(table, k));
        keys.push_back(f.index());
    }
    if (keys.empty())
        throw Error(QStringLiteral("没有指定数据表 [%1] 的关键字段。").arg(table));
    // Key fields are writable too unless skipped. Changing key 5 to 8 sets 8 where the key is
    // still 5.
    std::vector<int> writable;
    for (int i = 0; i < fieldCount(); ++i) {
        const QString n = field(i).fieldName().toLower();
        if (inTable.contains(n) && !skip.contains(n))
            writable.push_back(i);
    }
    const QString qt = db::quoteName(table);

    // Finds the row by its key as loaded, not as edited. A null key is refused because "= NULL"
    // matches no row in SQL.
    auto whereKey = [&](const RowImage& original, QVariantMap& params) {
        QStringList parts;
        for (int k : keys) {
            const QVariant v = size_t(k) < original.values.size() ? original.values[size_t(k)] : QVariant();
            if (!v.isValid() || v.isNull() || original.isUnassigned(size_t(k)))
                throw Error(QStringLiteral("记录的关键字段 [%1] 没有值，不能保存。").arg(field(k).fieldName()));
            // The prefix k keeps these parameters apart from the v ones, since a key field may
            // appear in both Set and Where.
            const QString p = QStringLiteral("k%1").arg(k);
            parts << db::quoteName(field(k).fieldName()) + QStringLiteral(" = :") + p;
            params.insert(p, v);
        }
        return parts.join(QStringLiteral(" and "));
    };

    // new keys of inserted rows, by slot, put into the rows once everything is written
    std::unordered_map<Bookmark, RowImage> withKeys;
    conn.beginTransaction();
    try {
        for (const Pending& pr : pendingRows()) {
            const Slot& sl = m_slots[size_t(pr.slot)];
            const UpdateStatus st = pr.status;
            // The row's first entry holds the values as loaded. After edits 1 to 2 to 3, it has 1,
            // while the second entry has 2.
            const RowImage* loaded = st == UpdateStatus::Inserted ? nullptr : &m_log[size_t(pr.first)].before;
            QVariantMap params;
            if (st == UpdateStatus::Inserted) {
                RowImage now = imageOf(sl.b);
                QStringList cols, values;
                int autoKey = -1;
                for (int i : writable) {
                    const QVariant& v = now.values[size_t(i)];
                    if (!v.isValid() || v.isNull() || now.isUnassigned(size_t(i))) {
                        // An auto-increment field without a value is left out so that the database
                        // numbers it; one that has a value is written like the rest.
                        if (field(i).dataType() == FieldType::AutoInc)
                            autoKey = i;
                        continue;
                    }
                    const QString p = QStringLiteral("v%1").arg(i);
                    cols << db::quoteName(field(i).fieldName());
                    values << QStringLiteral(":") + p;
                    params.insert(p, v);
                }
                // SQL allows no empty column list, so a row without values needs this form.
                const QString sql = cols.isEmpty()
                    ? QStringLiteral("Insert Into %1 Default Values").arg(qt)
                    : QStringLiteral("Insert Into %1 (%2) Values (%3)").arg(qt, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
                conn.execute(sql, params);
                if (autoKey >= 0) {
                    // Read right after the insert, before another one replaces it. The key waits
                    // in withKeys, so a rollback leaves the rows here untouched.
                    now.values[size_t(autoKey)] = qlonglong(sqlite3_last_insert_rowid(conn.handle()));
                    withKeys[sl.b] = std::move(now);
                }
            } else if (st == UpdateStatus::Deleted) {
                const QString where = whereKey(*loaded, params);
                // Zero rows means the key is gone, several mean it is not unique; either way the
                // exception undoes the whole batch.
                if (conn.execute(QStringLiteral("Delete From %1 Where %2").arg(qt, where), params) != 1)
                    throw Error(QStringLiteral("要删除的记录已被其他用户修改或删除。"));
            } else if (st == UpdateStatus::Modified) {
                const RowImage& original = *loaded;
                const RowImage now = imageOf(sl.b);
                QStringList sets;
                for (int i : writable) {
                    const QVariant a = original.values[size_t(i)], b = now.values[size_t(i)];
                    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
                    // Compares loaded and final values, so 5 changed to 7 and back to 5 is not
                    // written. Two nulls are equal, but null and 0 differ.
                    if (aNull == bNull && (aNull || db::detail::compareValues(a, b, false) == 0))
                        continue;
                    const QString p = QStringLiteral("v%1").arg(i);
                    sets << db::quoteName(field(i).fieldName()) + QStringLiteral(" = :") + p;
                    params.insert(p, b);
                }
                if (sets.isEmpty())
                    continue;
                const QString where = whereKey(original, params);
                if (conn.execute(QStringLiteral("Update %1 Set %2 Where %3").arg(qt, sets.join(QStringLiteral(", ")), where), params) != 1)
                    throw Error(QStringLiteral("要保存的记录已被其他用户修改或删除。"));
            }
        }
        conn.commit();
    } catch (...) {
        // SQLite ends the transaction itself on some errors, and a rollback would then fail and
        // hide the original exception.
        if (conn.inTransaction())
            conn.rollback();
        throw;
    }
    // Reached only after the commit, so a failed run keeps its log and can be repeated.
    mergeChangeLog();
    if (!withKeys.empty()) {
        std::unordered_map<int, RowImage> replaced;
        for (auto& [b, img] : withKeys)
            replaced[m_slotOf.at(b)] = std::move(img);
        rebuild(replaced, -1);
    }
}

} // namespace ds
