/*
 * Renders a SQLite file as text whose order depends on its content, so a plain string comparison
 * finds differences. dumpDatabase emits its sections in a fixed sequence and hands each query to
 * rows, which appends one line per result row built from the type-tagged cells of cell.
 */
#include "support/DbDump.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace testsupport {

namespace {

QString cell(sqlite3_stmt* st, int c)
{
    // The tag keeps values of different storage types apart: the integer 1 gives int:1, the text 1
    // gives text:1.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return QStringLiteral("int:") + QString::number(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        // 17 significant digits tell any two different doubles apart; 0.1 comes out as
        // 0.10000000000000001.
        return QStringLiteral("real:") + QString::number(sqlite3_column_double(st, c), 'g', 17);
    case SQLITE_BLOB:
        return QStringLiteral("blob:") +
               QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)).toHex());
    default:
        return QStringLiteral("text:") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    }
}

bool rows(sqlite3* db, const QString& sql, QString& out)
{
    sqlite3_stmt* st = nullptr;
    // A query that cannot be prepared returns false with out untouched, so the caller can try
    // another one.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList r;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            r << cell(st, c);
        out += r.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    sqlite3_finalize(st);
    return true;
}

} // namespace

QString dumpDatabase(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return {};
    }
    QString out;
    rows(db, QStringLiteral("PRAGMA user_version"), out);
    out += QStringLiteral("-- schema\n");
    rows(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite^_%' ESCAPE '^' "
                            "ORDER BY type, name"), out);
    out += QStringLiteral("-- counters\n");
    // sqlite_sequence exists only once a table uses AUTOINCREMENT; otherwise this adds nothing.
    rows(db, QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"), out);
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        // Quotes inside a name are doubled, so a"b becomes "a""b".
        const QString q = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out += QStringLiteral("-- ") + t + QLatin1Char('\n');
        if (!rows(db, QStringLiteral("SELECT rowid, * FROM ") + q + QStringLiteral(" ORDER BY rowid"), out))
            rows(db, QStringLiteral("SELECT * FROM ") + q, out); // without row ids
    }
    sqlite3_close(db);
    return out;
}

} // namespace testsupport
