#pragma once
#include "platform/db/Error.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

class Connection;

// Compaction, backups and replacing database files. None of them ever leaves a half-written file in
// place of a database: results are built in a private place and moved over the target in one step.

// Compacts `file` in place with VACUUM: the engine holds the file's exclusive lock throughout, so a
// write of another copy of the program lands before or waits and lands after. A leftover `tempFile`
// (a scratch file of older versions) is removed. False on any failure, `file` unchanged; `why` then
// receives a message for users. `waitMs` is how long another copy's lock is waited for.
bool CompactDatabase(const QString& file, const QString& tempFile);
bool CompactDatabase(const QString& file, const QString& tempFile, QString* why, int waitMs = 10000);
// Called about ten times a second while a compaction waits for another copy's lock and while it
// works, on the thread that compacts: a wait window keeps itself painted through it. Empty: none.
void setCompactionTicker(std::function<void()> tick);
// Compacts a file that no other copy works on (a transfer file being made), opening it with
// `currentPassword` (ignored when the file has none) and protecting the result with `newPassword`
// (a plain database when it is empty).
bool CompactDatabaseWithPassword(const QString& file, const QString& currentPassword, const QString& newPassword);

// An online backup of a database (which may be in use by other connections) into `target`, replacing
// it when it exists (or, with `replace` false, refusing then). The copy is made in the program's
// private folder and installed with installFile. db::Error on failure; `target` is then as it was.
// A reserved target is refused.
void backupDatabase(const QString& source, const QString& target, bool replace = true);
void backupDatabase(Connection& source, const QString& target, bool replace = true);

// Replaces the content of the database `target` by that of the database `source`, in one transaction
// of the target (other connections wait, then see the new content). Refuses to replace a file by
// itself and a source that is not a database. db::Error on failure; `target` is then as it was.
void replaceDatabase(const QString& source, const QString& target);

// A new file name in the system's temporary folder, of no existing file, with the given prefix.
QString makeTempFileName(const QString& prefix = QStringLiteral("~SM"));

// Private temporary files. Each running program has one folder (0700, files 0600) under the root set
// at start-up (the installation's Temp; the system's temporary folder until then), held by a lock
// for the program's lifetime, so a folder whose program died is recognised and removed.
void setTempRoot(const QString& folder);
QString privateTempFolder();                                  // created on first use; db::Error
QString privateTempFile(const QString& prefix = QStringLiteral("tmp")); // a free name in it
void removeStaleTempFolders();                                // folders of programs no longer running

// Places the program's own databases live in; no file is written there on a user's choice.
void setReservedFolders(const QStringList& folders);
// A target that is, or resolves to (through links, letter case or a second name of the same
// file), a file in a reserved folder.
struct RefusedTarget : Error {
    using Error::Error;
};
void checkTarget(const QString& target); // RefusedTarget with a message for users

// Moves the finished file `built` onto `target` in one rename (through a private file beside the
// target when they lie on different file systems): the target is either as it was or the whole new
// file. `built` is gone afterwards. With `replace` false an existing target (a dangling link too)
// stays and the install fails. Refuses a reserved target; db::Error on failure. Stale files of ours
// beside the target go first (removeStaleFiles).
void installFile(const QString& built, const QString& target, bool replace = true);

// Removes what killed backups and transfers of ours left in `folder`: "~hvbak-*" copies and
// ".~*.part" files that no running program holds. Called at start-up for the installation's own
// folders and before every install into a folder.
void removeStaleFiles(const QString& folder);
// The mode of a file the user saves: 0666 less the process's umask. Files built privately (0600)
// take it when they are installed for him.
int userFileMode();

} // namespace db
