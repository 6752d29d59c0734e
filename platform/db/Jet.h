#pragma once
#include <QString>
#include <QStringList>

struct sqlite3;

namespace db {

// A Jet statement as SQLite runs it. Two forms need the database's schema, so the connection
// completes them: SELECT ... INTO (the new table takes the source columns' declared types) and
// DROP TABLE (which may name a view).
struct JetStatement {
    enum class Kind { Plain, SelectInto, DropTable };
    Kind kind = Kind::Plain;
    QString sql;   // SQLite text; for SelectInto the SELECT without its INTO clause
    QString table; // SelectInto: the new table; DropTable: the dropped name (unquoted)
};

JetStatement translateJet(const QString& jet);

// The SQLite text of a Jet statement (SELECT ... INTO shown as CREATE TABLE "T" AS SELECT ...).
QString jetToSqlite(const QString& jet);

// Quotes an identifier for SQLite: "name" with inner quotes doubled.
QString quoteName(const QString& name);

// Registers the Jet functions (Mid, Left, Right, Len, Trim, IIf, Int, Val, CStr, Nz, Year, DateDiff,
// Format, ...) on a connection. Left and Right are reached as jet_left/jet_right, as the translator
// renames them (LEFT and RIGHT are join words to SQLite).
void registerJetFunctions(sqlite3* db);

} // namespace db

namespace db {
// Names of the named parameters (":Name") of a statement, in order of first use, each once
// (compared without regard to case); never from inside a quoted text or a comment.
QStringList jetParameterNames(const QString& sql);
// Whether a SELECT reads several tables at its top level (a join or a list of tables).
bool selectJoinsTables(const QString& sql);
} // namespace db
