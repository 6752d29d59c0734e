/*
 * Runs statements through a Connection, turns the result rows into fields and records, and writes
 * edited records back to their table. Changing the text closes the query and rebuilds its
 * parameters; loading translates the Jet text, derives the fields, decides whether the result can
 * be edited and reads the rows. Loading also leaves behind the table name, key fields and lazy
 * flags on which writing, deleting and blob fetching rely, so those work on a loaded query.
 * Command is the shorter path, for text run without reading records.
 */
#include "platform/db/Query.h"

#include "platform/db/Jet.h"

#include <sqlite3.h>

#include <map>

namespace db {

namespace {
// For statements obtained from prepare, which the caller must finalize; those from cachedStatement
// are reset instead. A null statement is allowed, as sqlite3_finalize ignores it, and loadRows
// relies on that.
struct Finalizer {
    sqlite3_stmt* st;
    ~Finalizer() { sqlite3_finalize(st); }
};

struct AuthInfo {
    bool viaView = false;
};

// SQLite calls this while compiling a statement. The last argument names the innermost view or
// trigger behind an access and is null for a direct one, so a read that has it set goes through a
// view. It just observes: SQLITE_OK lets everything pass.
int authorizer(void* p, int action, const char*, const char*, const char*, const char* view)
{
    if (action == SQLITE_READ && view)
        static_cast<AuthInfo*>(p)->viaView = true;
    return SQLITE_OK;
}

struct ColumnInfo {
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    int pk = 0;
};

// The map is keyed by lower-cased column name, so lookups must lower-case theirs too. pk is the
// column's place in the primary key counted from 1, and 0 outside it: a key on (A, B) gives 1 and
// 2. An unknown table yields an empty map.
std::map<QString, ColumnInfo> tableInfo(Connection& c, const QString& table)
{
    std::map<QString, ColumnInfo> out;
    sqlite3_stmt* st = c.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)"));
    Finalizer f{st};
    const QByteArray b = table.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ColumnInfo ci;
        ci.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        ci.notNull = sqlite3_column_int(st, 2) != 0;
        ci.hasDefault = sqlite3_column_type(st, 3) != SQLITE_NULL;
        ci.pk = sqlite3_column_int(st, 4);
        out[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower()] = ci;
    }
    return out;
}

QVariant columnValue(sqlite3_stmt* st, int i, const Field& f)
{
    QVariant raw;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: raw = qlonglong(sqlite3_column_int64(st, i)); break;
    case SQLITE_FLOAT: raw = sqlite3_column_double(st, i); break;
    case SQLITE_TEXT:
        raw = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        break;
    case SQLITE_BLOB:
        raw = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        break;
    default: return {};
    }
    // Any nonzero integer reads as true in a Boolean field, so 1 and -1 are equal here. A value
    // its field type cannot convert is returned as stored rather than failing the whole row.
    try {
        if (f.dataType() == FieldType::Boolean && raw.typeId() == QMetaType::LongLong)
            return raw.toLongLong() != 0;
        return f.convert(raw);
    } catch (const Error&) {
        return raw;
    }
}
// One write statement with its bindings; the engine's refusal is raised with the statement.
void stepWrite(Connection* conn, const QString& sql, const std::vector<QVariant>& binds)
{
    sqlite3* db = conn->handle();
    sqlite3_stmt* st = conn->cachedStatement(sql);
    for (size_t k = 0; k < binds.size(); ++k)
        bindValue(st, int(k) + 1, binds[k]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        // The message and code are taken before the reset, because they describe the most recent
        // call on the connection. The reset then leaves the cached statement ready for its next
        // use.
        const Error e(QString::fromUtf8(sqlite3_errmsg(db)), sql, sqlite3_extended_errcode(db));
        sqlite3_reset(st);
        throw e;
    }
    sqlite3_reset(st);
    conn->markChanged();
}

} // namespace

// ---- SqlLines ----

void SqlLines::changed() { m_q.sqlChanged(); }
// Every edit goes through changed(), which closes the query and rereads the parameter names. After
// clear() no name is left, so parameter values are lost and have to be set again once the new text
// is in.
void SqlLines::clear() { m_lines.clear(); changed(); }
void SqlLines::add(const QString& line) { m_lines << line; changed(); }
void SqlLines::setText(const QString& text)
{
    // Empty text gives no lines, where split would give one empty line. Text with Windows line
    // ends, "a\r\nb", splits into "a\r" and "b", and the loop drops the carriage return.
    m_lines = text.isEmpty() ? QStringList() : text.split('\n');
    for (auto& l : m_lines)
        if (l.endsWith('\r'))
            l.chop(1);
    changed();
}

// ---- Query ----

Query::Query(Connection* connection) { setConnection(connection); }

Query::~Query()
{
    if (m_conn)
        m_conn->detach(this);
}

void Query::setConnection(Connection* c)
{
    // Setting the same connection again keeps an open result; a different one closes it first, as
    // its rows came from the old connection.
    if (c == m_conn)
        return;
    close();
    if (m_conn)
        m_conn->detach(this);
    m_conn = c;
    if (m_conn)
        m_conn->attach(this);
}

void Query::sqlChanged()
{
    // The rows belong to the old text, so they go first. Values of parameters whose names occur in
    // the new text as well survive the rebuild.
    close();
    m_params.rebuild(jetParameterNames(m_sql.text()));
}

void Query::requery()
{
    close();
    open();
}

int Query::execSQL()
{
    if (!m_conn)
        throw Error(QStringLiteral("查询没有指定数据库连接。"));
    close();
    if (!m_conn->connected())
        m_conn->open();
    // The Jet text goes to the connection untranslated. SELECT ... INTO and DROP TABLE, which
    // loadRows refuses, are run this way.
    m_rowsAffected = m_conn->execute(m_sql.text(), m_params);
    return m_rowsAffected;
}

void Query::loadRows()
{
    if (!m_conn)
        throw Error(QStringLiteral("查询没有指定数据库连接。"));
    if (!m_conn->connected())
        m_conn->open(); // as the old data components did: a query opens its connection
    const QString text = m_sql.text();
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("查询没有语句。"));
    // The kind has to be checked before the text is prepared: a SELECT ... INTO comes back without
    // its INTO clause and would otherwise run as an ordinary SELECT.
    const JetStatement js = translateJet(text);
    if (js.kind != JetStatement::Kind::Plain)
        throw Error(QStringLiteral("这条语句不返回记录，请用执行（execSQL）运行。"), text);
    sqlite3* db = m_conn->handle();
    // A placeholder without a name is matched by position: SQLite counts from 1 and m_params from
    // 0, so index 2 takes m_params[1]. Positions past the list and unknown names bind null.
    const auto bindFn = [this](const QString& name, int index) {
        if (name.isEmpty())
            return index - 1 < m_params.count() ? m_params[index - 1].value() : QVariant();
        return m_params.valueOf(name);
    };

    AuthInfo auth;
    // Reads are reported during compilation, so the hook is needed just around prepare. It holds a
    // pointer to the local auth and is therefore removed on both the normal and the throwing path.
    sqlite3_set_authorizer(db, authorizer, &auth);
    sqlite3_stmt* st = nullptr;
    try {
        st = m_conn->prepare(js.sql);
    } catch (...) {
        sqlite3_set_authorizer(db, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    Finalizer fin{st};
    // Both tests are needed: an INSERT ... RETURNING has columns but writes, while a plain BEGIN
    // counts as read-only but has no columns. Nothing has been stepped yet, so a refused statement
    // has changed nothing.
    if (sqlite3_stmt_readonly(st) == 0 || sqlite3_column_count(st) == 0)
        throw Error(QStringLiteral("这条语句不返回记录，请用执行（execSQL）运行。"), text);

    // fields from the columns
    const int n = sqlite3_column_count(st);
    std::vector<FieldDef> defs;
    QStringList tables;
    std::map<QString, std::map<QString, ColumnInfo>> infos;
    std::vector<bool> fromExpr(size_t(n), false);
    m_nullUnlessGiven.assign(size_t(n), false);
    // Makes tableHasTriggers look again, since the new statement may read another table.
    m_triggerSchema = -1;
    for (int i = 0; i < n; ++i) {
        FieldDef d;
        d.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* decl = sqlite3_column_decltype(st, i);
        // The table and origin names are those behind an alias: for SELECT A AS B the field is
        // called B, but writes must use A. Both are null for an expression.
        const char* tbl = sqlite3_column_table_name(st, i);
        const char* org = sqlite3_column_origin_name(st, i);
        if (tbl && org) {
            d.baseTable = QString::fromUtf8(tbl);
            d.baseColumn = QString::fromUtf8(org);
            if (!tables.contains(d.baseTable, Qt::CaseInsensitive))
                tables << d.baseTable;
            auto& info = infos[d.baseTable.toLower()];
            if (info.empty())
                info = tableInfo(*m_conn, d.baseTable);
            const auto it = info.find(d.baseColumn.toLower());
            if (it != info.end()) {
                // Without a default, a column left out of an INSERT can only become null, unless a
                // trigger steps in; writeRow uses this to avoid reading the row back.
                m_nullUnlessGiven[size_t(i)] = !it->second.hasDefault;
                d.key = it->second.pk > 0;
                int pkCount = 0;
                for (const auto& [k, v] : info)
                    pkCount += v.pk > 0;
                d.required = it->second.notNull && !it->second.hasDefault;
                // SQLite numbers such a column itself when no value is given, so the field is not
                // required although it is the key. A key declared INT, or one spread over two
                // columns, takes the ordinary path below.
                if (d.key && pkCount == 1 && it->second.type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0) {
                    d.type = FieldType::AutoInc;
                    d.required = false;
                    defs.push_back(d);
                    continue;
                }
            }
        }
        // Without a declared type, as with expressions, the type stays open and is settled from
        // the values once the rows are read.
        if (decl) {
            int size = 0;
            d.type = fieldTypeFromDeclared(QString::fromUtf8(decl), &size);
            d.size = size;
            if (d.type == FieldType::Unknown)
                d.type = FieldType::String;
        } else {
            fromExpr[size_t(i)] = true;
            d.type = FieldType::Unknown;
        }
        defs.push_back(d);
    }
    // duplicate names (a join's columns) are told apart by their table
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (defs[size_t(i)].name.compare(defs[size_t(j)].name, Qt::CaseInsensitive) == 0 && !defs[size_t(j)].baseTable.isEmpty())
                defs[size_t(j)].name = defs[size_t(j)].baseTable + '.' + defs[size_t(j)].baseColumn;

    // editable: one base table, no view, no join, and its primary key among the columns
    QString reason;
    // These belong to the previous result. The cached INSERT texts are keyed by field position,
    // and the same position may now mean another column.
    m_table.clear();
    m_keyFields.clear();
    m_readBackSql.clear();
    m_insertSql.clear();
    // The list of tables holds just those whose columns are shown, so a self join, or a join
    // showing one side, also counts one table. selectJoinsTables finds these from the text.
    if (auth.viaView)
        reason = QStringLiteral("这个查询读自视图，是只读的，不能修改。");
    else if (tables.size() != 1 || selectJoinsTables(js.sql))
        reason = tables.isEmpty() ? QStringLiteral("这个查询的结果不来自数据表，是只读的，不能修改。")
                                  : QStringLiteral("这个查询连接了多个表，是只读的，不能修改。");
    else {
        m_table = tables[0];
        const auto& info = infos[m_table.toLower()];
        int pkCount = 0;
        for (const auto& [k, v] : info)
            pkCount += v.pk > 0;
        for (int i = 0; i < n; ++i)
            if (defs[size_t(i)].key)
                m_keyFields.push_back(i);
        // Part of a key does not identify a row: with a key on (A, B) and only A selected, the
        // list is emptied. The result stays editable, and whereKey then compares the old values
        // instead.
        if (pkCount == 0 || int(m_keyFields.size()) != pkCount)
            m_keyFields.clear();
    }
    // In an editable result a computed column has no base column to write to, so it is locked by
    // itself.
    for (auto& d : defs)
        if (d.baseTable.isEmpty() && reason.isEmpty())
            d.readOnly = true;
    setFieldDefs(defs);
    setReadOnly(!reason.isEmpty(), reason);

    // blobs of an editable query with its key stay in the file until asked
    m_lazy.assign(size_t(n), false);
    bool anyLazy = false;
    // The key is a condition because fetchBlob uses it to find the row again when the content is
    // asked for.
    if (reason.isEmpty() && !m_keyFields.empty()) {
        bool unique = true;
        for (int i = 0; i < n && unique; ++i)
            for (int j = i + 1; j < n && unique; ++j)
                unique = defs[size_t(i)].name.compare(defs[size_t(j)].name, Qt::CaseInsensitive) != 0;
        for (int i = 0; i < n && unique; ++i)
            if (isBlobType(defs[size_t(i)].type) && !defs[size_t(i)].baseColumn.isEmpty())
                anyLazy = m_lazy[size_t(i)] = true;
    }
    sqlite3_stmt* run = st;
    sqlite3_stmt* wrapped = nullptr;
    // With Photo as a blob, SELECT ID, Photo FROM T is run as SELECT "ID",length("Photo") FROM
    // (SELECT ID, Photo FROM T). The rows then carry the size in place of the content. The
    // original statement stays alive, since its column names are used here.
    if (anyLazy) {
        QStringList cols;
        for (int i = 0; i < n; ++i) {
            const QString q = quoteName(QString::fromUtf8(sqlite3_column_name(st, i)));
            cols << (m_lazy[size_t(i)] ? QStringLiteral("length(%1)").arg(q) : q);
        }
        wrapped = m_conn->prepare(QStringLiteral("SELECT ") + cols.join(',') + QStringLiteral(" FROM (") + js.sql + ')');
        run = wrapped;
    }
    Finalizer fin2{wrapped};
    // Bound after the choice above, as the parameters belong to whichever statement is run; the
    // wrapped one contains the same text and so the same parameters.
    m_conn->bindParameters(run, bindFn);

    // rows
    std::vector<int> kinds(size_t(n), 0); // bit 1 integer, 2 real, 4 text, 8 blob
    std::vector<int> widths(size_t(n), 0);
    bool inferring = false;
    for (bool e : fromExpr)
        inferring = inferring || e;
    RowBuilder& b = rowBuilder();
    int rc;
    while ((rc = sqlite3_step(run)) == SQLITE_ROW) {
        b.begin(n);
        for (int i = 0; i < n; ++i) {
            const int t = sqlite3_column_type(run, i);
            // For a lazy column the integer read here is the length. Null is kept apart, so a
            // missing blob does not look like an empty one.
            if (m_lazy[size_t(i)]) {
                if (t == SQLITE_NULL)
                    b.addNull();
                else
                    b.addLazyBlob(sqlite3_column_int64(run, i));
                continue;
            }
            switch (t) {
            case SQLITE_INTEGER: b.addInteger(sqlite3_column_int64(run, i)); break;
            case SQLITE_FLOAT: b.addReal(sqlite3_column_double(run, i)); break;
            case SQLITE_TEXT: {
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(run, i));
                const int len = sqlite3_column_bytes(run, i);
                b.addText(p, len);
                // The width counts UTF-16 units, not bytes: three Chinese characters take 9 bytes
                // in UTF-8 but give a width of 3.
                if (inferring && fromExpr[size_t(i)])
                    widths[size_t(i)] = std::max(widths[size_t(i)], int(QString::fromUtf8(p, len).size()));
                break;
            }
            case SQLITE_BLOB: b.addBlob(sqlite3_column_blob(run, i), sqlite3_column_bytes(run, i)); break;
            default: b.addNull(); break;
            }
            if (inferring && fromExpr[size_t(i)])
                kinds[size_t(i)] |= t == SQLITE_INTEGER ? 1 : t == SQLITE_FLOAT ? 2 : t == SQLITE_TEXT ? 4 : t == SQLITE_BLOB ? 8 : 0;
        }
        addBuiltRow();
    }
    if (rc != SQLITE_DONE)
        m_conn->fail(js.sql);
    if (inferring) {
        for (int i = 0; i < n; ++i) {
            if (!fromExpr[size_t(i)])
                continue;
            // The widest kind seen wins: blob, then text, real and integer. A column holding 1 and
            // 2.5 has bits 1 and 2, so k is 3 and the field becomes Float. Nulls set no bit, so a
            // column of nulls, or a result without rows, gives a String of size 255.
            const int k = kinds[size_t(i)];
            FieldType t = FieldType::String;
            if (k & 8) t = FieldType::Blob;
            else if (k & 4) t = FieldType::String;
            else if (k & 2) t = FieldType::Float;
            else if (k & 1) t = FieldType::Integer;
            changeFieldType(i, t, t == FieldType::String ? std::max(widths[size_t(i)], 255) : 0);
        }
    }
}

QString Query::whereKey(const std::vector<QVariant>& oldValues, std::vector<QVariant>& binds) const
{
    QStringList terms;
    // The values are appended to binds in the order of the question marks, so a caller with
    // earlier placeholders must have added theirs already. Old key values are used, which lets an
    // UPDATE change the key itself.
    if (!m_keyFields.empty()) {
        for (int k : m_keyFields) {
            terms << quoteName(field(k).def().baseColumn) + QStringLiteral("=?");
            binds.push_back(oldValues[size_t(k)]);
        }
        return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
    // no primary key: the first row holding every old value
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = field(i);
        if (f.def().baseColumn.isEmpty() || f.isBlob())
            continue;
        // IS instead of = because an old null has to match a null, and in SQL null = null is not
        // true. When several rows are identical, LIMIT 1 confines the write to one of them.
        terms << quoteName(f.def().baseColumn) + QStringLiteral(" IS ?");
        binds.push_back(oldValues[size_t(i)]);
    }
    return QStringLiteral(" WHERE rowid=(SELECT rowid FROM ") + quoteName(m_table) + QStringLiteral(" WHERE ")
        + terms.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1)");
}

void Query::readBack(qint64 rowid, RowWrite& row)
{
    std::vector<int> idx;
    for (int i = 0; i < fieldCount(); ++i)
        if (!field(i).def().baseColumn.isEmpty())
            idx.push_back(i);
    // The text is built once per load, while idx is built on every call. Both follow field order,
    // so result column k belongs to field idx[k].
    if (m_readBackSql.isEmpty()) {
        QStringList cols;
        for (int i : idx) {
            const QString q = quoteName(field(i).def().baseColumn);
            cols << (m_lazy[size_t(i)] ? QStringLiteral("length(%1)").arg(q) : q);
        }
        m_readBackSql = QStringLiteral("SELECT ") + cols.join(',') + QStringLiteral(" FROM ") + quoteName(m_table)
            + QStringLiteral(" WHERE rowid=?");
    }
    sqlite3_stmt* st = m_conn->cachedStatement(m_readBackSql);
    sqlite3_bind_int64(st, 1, rowid);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        for (size_t k = 0; k < idx.size(); ++k) {
            const int i = idx[k];
            if (m_lazy[size_t(i)]) {
                if (sqlite3_column_type(st, int(k)) == SQLITE_NULL) {
                    row.newValues[size_t(i)] = QVariant();
                } else {
                    row.lazyLength[size_t(i)] = sqlite3_column_int64(st, int(k));
                }
                continue;
            }
            row.newValues[size_t(i)] = columnValue(st, int(k), field(i));
        }
    }
    // The statement stopped on a row and not at its end, so it would keep its read transaction
    // open until reset.
    sqlite3_reset(st);
}

bool Query::tableHasTriggers()
{
    // Read again whenever the schema changed (another copy may have added one since the open).
    sqlite3_stmt* v = m_conn->cachedStatement(QStringLiteral("PRAGMA schema_version"));
    const int version = sqlite3_step(v) == SQLITE_ROW ? sqlite3_column_int(v, 0) : -1;
    sqlite3_reset(v);
    // SQLite raises schema_version with every schema change, whichever connection makes it, so an
    // equal number means the remembered answer still holds. If the version cannot be read, the
    // triggers are looked up on each call.
    if (version < 0 || version != m_triggerSchema) {
        sqlite3_stmt* st = m_conn->cachedStatement(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='trigger' AND tbl_name=?1 COLLATE NOCASE"));
        const QByteArray t = m_table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        // An error counts as having triggers, which costs an extra read but does not leave stale
        // values in the record.
        m_triggers = rc != SQLITE_DONE; // found one, or could not tell
        sqlite3_reset(st);
        m_triggerSchema = version;
    }
    return m_triggers;
}

void Query::writeRow(RowWrite& row)
{
    if (!canModify())
        throw Error(readOnlyReason());
    sqlite3* db = m_conn->handle();
    // -1 stands for no length; the branches below fill in lengths for lazy blobs.
    row.lazyLength.assign(size_t(fieldCount()), -1);
    if (row.inserting) {
        std::vector<bool> given(size_t(fieldCount()), false);
        std::vector<QVariant> binds;
        binds.reserve(size_t(fieldCount()));
        for (int i = 0; i < fieldCount(); ++i) {
            const Field& f = field(i);
            if (f.def().baseColumn.isEmpty() || !row.changed[size_t(i)])
                continue;
            // A key left null is omitted from the INSERT, so that the table assigns the number.
            if (f.dataType() == FieldType::AutoInc && row.newValues[size_t(i)].isNull())
                continue;
            given[size_t(i)] = true;
            binds.push_back(storageValue(f.dataType(), row.newValues[size_t(i)]));
        }
        // One text is kept for each combination of given columns. With ID, Name and Age and only
        // Name filled in, the key is (false, true, false) and the text INSERT INTO "T" ("Name")
        // VALUES (?). The first use of a combination finds an empty string and builds it.
        QString& sql = m_insertSql[given];
        if (sql.isEmpty()) {
            QStringList cols, marks;
            for (int i = 0; i < fieldCount(); ++i)
                if (given[size_t(i)]) {
                    cols << quoteName(field(i).def().baseColumn);
                    marks << QStringLiteral("?");
                }
            // SQLite does not accept empty column and value lists, so a record with nothing given
            // needs the DEFAULT VALUES form.
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO ") + quoteName(m_table) + QStringLiteral(" DEFAULT VALUES")
                                 : QStringLiteral("INSERT INTO ") + quoteName(m_table) + QStringLiteral(" (") + cols.join(',')
                    + QStringLiteral(") VALUES (") + marks.join(',') + ')';
        }
        sqlite3_stmt* st = m_conn->cachedStatement(sql);
        // Texts are bound in place (no copy by the engine): their bytes live until the bindings are
        // cleared after the step.
        std::vector<QByteArray> texts;
        texts.reserve(binds.size());
        for (size_t k = 0; k < binds.size(); ++k) {
            if (binds[k].typeId() == QMetaType::QString) {
                texts.push_back(binds[k].toString().toUtf8());
                sqlite3_bind_text64(st, int(k) + 1, texts.back().constData(), quint64(texts.back().size()),
                                    SQLITE_STATIC, SQLITE_UTF8);
            } else {
                bindValue(st, int(k) + 1, binds[k]);
            }
        }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            const Error e(QString::fromUtf8(sqlite3_errmsg(db)), sql, sqlite3_extended_errcode(db));
            // The cached statement outlives the local texts, so their pointers are cleared on the
            // failing path too.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            throw e;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        m_conn->markChanged();
        // What the table filled in itself (the key, defaults, a trigger's changes) is read back unless
        // there is no trigger and every column was given or those left out can only be null.
        bool allGiven = true, onlyNullsLeft = true;
        int autoKey = -1;
        for (int i = 0; i < fieldCount(); ++i) {
            const Field& f = field(i);
            if (f.def().baseColumn.isEmpty())
                continue;
            if (f.dataType() == FieldType::AutoInc && row.newValues[size_t(i)].isNull()) {
                autoKey = i;
            } else if (!row.changed[size_t(i)] || m_lazy[size_t(i)]) {
                allGiven = false;
                // If Note has no default and is left out, it is surely null and nothing needs
                // reading. If Age has a default and is left out, the flag falls and readBack
                // fetches the value. A lazy blob that was given also lowers it, because readBack
                // supplies its length.
                if (row.changed[size_t(i)] || !m_nullUnlessGiven[size_t(i)])
                    onlyNullsLeft = false;
            }
        }
        const qint64 rowid = sqlite3_last_insert_rowid(db);
        if ((allGiven || onlyNullsLeft) && !tableHasTriggers()) {
            // An INTEGER primary key is the rowid under another name, so the number is known
            // without a query.
            if (autoKey >= 0)
                row.newValues[size_t(autoKey)] = int(rowid);
        } else {
            readBack(rowid, row);
        }
        return;
    }
    QStringList sets;
    std::vector<QVariant> binds;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = field(i);
        if (f.def().baseColumn.isEmpty() || !row.changed[size_t(i)])
            continue;
        const QVariant nv = storageValue(f.dataType(), row.newValues[size_t(i)]);
        if (!m_lazy[size_t(i)]) {
            const QVariant ov = storageValue(f.dataType(), row.oldValues[size_t(i)]);
            // Both sides are compared in storage form, and a field that ends up equal is left out
            // of the SET list. Nullness is compared separately, to keep null apart from an empty
            // text.
            if (ov.isNull() == nv.isNull() && ov == nv)
                continue;
        } else {
            // The old content of a lazy blob is not in memory, so there is nothing to compare: a
            // changed one is written as it is and its new length noted.
            row.lazyLength[size_t(i)] = nv.isNull() ? -1 : nv.toByteArray().size();
        }
        sets << quoteName(f.def().baseColumn) + QStringLiteral("=?");
        binds.push_back(nv);
    }
    // Nothing differs from the stored values, so no statement runs and the connection is not
    // marked as changed.
    if (sets.isEmpty())
        return;
    // The SET values are already in binds and whereKey appends the old key, as in UPDATE "T" SET
    // "Name"=? WHERE "ID"=?.
    const QString sql = QStringLiteral("UPDATE ") + quoteName(m_table) + QStringLiteral(" SET ") + sets.join(',')
        + whereKey(row.oldValues, binds);
    stepWrite(m_conn, sql, binds);
    // SQLite counts matched rows even when their values stay the same, so zero means that the
    // WHERE clause found no row.
    if (sqlite3_changes(db) == 0)
        throw Error(QStringLiteral("要修改的记录已不存在（可能已被其他用户删除或修改）。"), sql);
}

void Query::deleteRow(const std::vector<QVariant>& oldValues, Bookmark)
{
    if (!canModify())
        throw Error(readOnlyReason());
    std::vector<QVariant> binds;
    // whereKey compares with what the table holds, so the values are first put into storage form.
    // Unlike writeRow, a delete that matches no row raises no error.
    std::vector<QVariant> stored;
    for (int i = 0; i < fieldCount(); ++i)
        stored.push_back(storageValue(field(i).dataType(), oldValues[size_t(i)]));
    const QString sql = QStringLiteral("DELETE FROM ") + quoteName(m_table) + whereKey(stored, binds);
    stepWrite(m_conn, sql, binds);
}

QByteArray Query::fetchBlob(Bookmark b, int fieldIndex)
{
    if (!m_conn || !m_conn->connected() || m_keyFields.empty())
        return {};
    // Just the key slots are filled. That is enough, because the check above has made sure that
    // whereKey takes its primary key branch and reads no others.
    std::vector<QVariant> keys(static_cast<size_t>(fieldCount()));
    for (int k : m_keyFields)
        keys[size_t(k)] = storedCell(b, k);
    std::vector<QVariant> binds;
    const QString sql = QStringLiteral("SELECT ") + quoteName(field(fieldIndex).def().baseColumn) + QStringLiteral(" FROM ")
        + quoteName(m_table) + whereKey(keys, binds);
    sqlite3_stmt* st = m_conn->cachedStatement(sql);
    for (size_t k = 0; k < binds.size(); ++k)
        bindValue(st, int(k) + 1, binds[k]);
    QByteArray out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_TEXT)
            out = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        else if (sqlite3_column_type(st, 0) != SQLITE_NULL)
            out = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        // SQLite returns a null pointer for a blob of length zero, which makes a null QByteArray.
        // It is replaced by an empty one, so that a null result is left for a null value, a
        // missing row or a query without key or connection.
        if (out.isNull() && sqlite3_column_type(st, 0) != SQLITE_NULL)
            out = QByteArray("");
    }
    sqlite3_reset(st);
    return out;
}

// ---- Command ----

void Command::setCommandText(const QString& text)
{
    m_text = text;
    // As with a query's text, values are kept for parameter names that also occur in the new text.
    m_params.rebuild(jetParameterNames(text));
}

int Command::execute()
{
    if (!m_conn)
        throw Error(QStringLiteral("命令没有指定数据库连接。"));
    // The connection is opened on demand, as in execSQL, and stays open afterwards.
    if (!m_conn->connected())
        m_conn->open();
    return m_conn->execute(m_text, m_params);
}

} // namespace db
