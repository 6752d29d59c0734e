#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace db {

class Connection;

// One table (or view) of a database built from some rows of another.
struct KeptRows {
    QString table;       // its name in the source, without regard to case
    QString where;       // SQLite condition on the source's rows; empty: every row. Unqualified names
                         // of tables already written (earlier in the list) are those of the new file.
    QVariantMap params;  // values of the condition's ":Name" parameters
    QMap<QString, QString> values; // column -> SQLite expression written in place of its value
};

// Writes the new database `file` (no file may be there) from `source`: the listed tables in list
// order with their definitions, the rows each condition keeps (keys and row ids as they are), then
// the indexes and triggers of those tables, the listed views and the tables' AUTOINCREMENT counters
// and user version. Tables absent from the source are left out. Everything is read in one read
// transaction of the source, so the file is one consistent state of it, and the source is never
// written. db::Error on failure; `file` may then hold a part of the copy and is the caller's to remove.
void extractDatabase(Connection& source, const QString& file, const QList<KeptRows>& tables);

// "column In (Select ID From table) ...": the rows that "Delete ... where Not (column In (Select ID
// From table))" leaves, NULL included, in a form the column's index answers.
QString keptByKey(const QString& column, const QString& table);

} // namespace db
