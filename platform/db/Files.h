#pragma once
#include <QString>

namespace db {

class Connection;

// Compaction, backups and replacing database files. None of them ever leaves a half-written file in
// place of a database: results are written beside the target and moved over it in one step.

// Compacts `file` (which must not be open) by VACUUM INTO `tempFile` (a private one when empty), then
// replaces `file` by the result. A temporary file that exists before is removed first, and the
// temporary file is removed in every case. False on any failure, `file` unchanged.
bool CompactDatabase(const QString& file, const QString& tempFile);
// The same, opening `file` with `currentPassword` (ignored when the file has none) and protecting the
// result with `newPassword` (a plain database when it is empty).
bool CompactDatabaseWithPassword(const QString& file, const QString& currentPassword, const QString& newPassword);

// An online backup of a database (which may be in use by other connections) into `target`, replacing
// it when it exists. db::Error on failure; `target` is then as it was.
void backupDatabase(const QString& source, const QString& target);
void backupDatabase(Connection& source, const QString& target);

// Replaces the content of the database `target` by that of the database `source`, in one transaction
// of the target (other connections wait, then see the new content). Refuses to replace a file by
// itself and a source that is not a database. db::Error on failure; `target` is then as it was.
void replaceDatabase(const QString& source, const QString& target);

// A new file name in the system's temporary folder, of no existing file, with the given prefix.
QString makeTempFileName(const QString& prefix = QStringLiteral("~SM"));

} // namespace db
