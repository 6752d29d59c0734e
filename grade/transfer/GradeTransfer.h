#pragma once
#include "platform/db/Error.h"
#include "platform/db/Extract.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Connection; }

// Grade transfer files: one exam's grades for chosen units in a compacted database made of those rows
// of the school database, carried to another installation and merged there into one of its exams.
namespace markvane {

// The tables a grade transfer file keeps besides the exam's grade table.
QStringList GradeTransferTables();

// The units an export keeps: the chosen ones, everything under them (by code prefix) and each chosen
// unit's ancestors up to its level-1 unit. Codes in first-seen order.
QStringList RetainedUnitCodes(db::Connection& file, const QStringList& chosen);

enum class ExportResult { Done, NotCompacted };

// The school database could not be copied to the target; nothing was written.
struct ExportCopyError : db::Error {
    using db::Error::Error;
};

// The shared way of writing a transfer file: refuses a target among the program's own databases
// (db::RefusedTarget) before anything is written, writes a new database of the rows `tables` keep
// (db::extractDatabase) in the program's private folder (ExportCopyError when it cannot), compacts it
// when `compact`, and renames it onto `target` (ExportCopyError when that fails). The target holds
// either its old content or the whole new file; the school database is only read. Answers whether
// the file was compacted.
bool ExportPrunedCopy(db::Connection& shared, const QString& target, const QList<db::KeptRows>& tables,
                      bool compact = true);

// Writes a transfer file `target` through ExportPrunedCopy: XClassStru with the RetainedUnitCodes of
// `unitCodes`, then `tables`, whose conditions may name the kept XClassStru. A target whose extension
// is not ".mdb" is written uncompacted. `compactTemp` names a scratch file of older versions, removed
// when found.
ExportResult ExportTransferFile(db::Connection& shared, const QString& target, const QList<db::KeptRows>& tables,
                                const QStringList& unitCodes, const QString& compactTemp);

// Writes the grade transfer file `target` (replaced when it exists) for the exam `examId` and the
// units `unitCodes`, through ExportTransferFile.
ExportResult ExportGradeData(db::Connection& shared, const QString& target, int examId, const QStringList& unitCodes,
                             const QString& compactTemp);

// Opens `path` as a grade transfer file; a file that is no database or lacks what the import reads, or
// that is damaged (see HoldsFarIntegers), is refused with a db::Error carrying a message for users.
// Answers the source grade table's name.
QString OpenGradeTransferFile(db::Connection& in, const QString& path);

// Whether an integer column of one of the tables (those missing are passed over) holds a number
// beyond the 64-bit range, which no copy of the program writes: the mark of a damaged file.
bool HoldsFarIntegers(db::Connection& in, const QStringList& tables);

// Subject columns of a grade table: the columns of its exam's subjects in subject order (without an
// exam row, every column but the fixed ones, in table order).
QStringList GradeSubjectColumnsOf(db::Connection& connection, const QString& table);

// One row of the subject map: source column -> target column (empty: not imported).
using SubjectMap = QList<QPair<QString, QString>>;
// The default map: each source subject column to its namesake in the target (case ignored), or none.
SubjectMap DefaultSubjectMap(const QStringList& sourceColumns, const QStringList& targetColumns);

// A log line: text and picture (0 heading, 1 success, 2 failure, -1 blank line).
using ImportLog = std::function<void(const QString& text, int image)>;
struct ImportProgress {
    std::function<void(int)> restart; // new maximum, position 0
    std::function<void()> step;
};

struct ImportCounts {
    int studentsMerged = 0, studentsMissing = 0, studentsFailed = 0;
    int gradesLeftOut = 0; // values no grade grid would take (not a number, out of the subject's bounds)
    int teachersMerged = 0, teachersSkipped = 0;
};

// Merges the open transfer file `in` (its grade table `sourceTable`) into the exam `targetExamId` of
// `dst`: grades by student number through `map`, then teachers by unit code and subject name. Each
// student and each teacher row is one unit of work; a failed one is logged and the batch goes on.
ImportCounts ImportGradeData(db::Connection& dst, db::Connection& in, const QString& sourceTable, int targetExamId,
                             const QString& targetExamName, const SubjectMap& map, const ImportLog& log,
                             const ImportProgress& progress = {});

} // namespace markvane
