#pragma once
#include "grade/exams/ExamTables.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

// The grade grid's rules and the computation of computed subjects, as plain work over the working copy.
namespace markvane {

// How a typed grade stands against its subject's bounds: inside (equal counts as inside), above
// the maximum or below the minimum. Text subjects are never out of bounds.
enum class GradeBound { Inside, AboveMax, BelowMin };
GradeBound CheckGradeBound(const TSubjectInfo& subject, double value);

// The refusal of a typed grade, for a bound fault; empty for Inside.
QString GradeBoundMessage(GradeBound bound);

// The characters a numeric grade (or an exam number) may be typed with: digits, the full stop and
// backspace. Text subjects take every character.
bool NumericGradeKey(QChar ch);

// The next sort text of the grid after a click on the column of field: descending first, then each
// further click reverses it.
QString NextGradeSort(const QString& current, const QString& field);

// Where a dragged column ends up: the fixed head (indexes 0 to 2) never changes.
// Answers the index to put the moved column at, or from when it goes back.
int GradeColumnDropIndex(int from, int to);

// The exam's subjects in SubjectIndex order with their bounds, formulas and conditions (the level
// points are left at 0).
QList<TSubjectInfo> ReadGradeSubjects(db::Connection& connection, int examId);

// The update statements of a computation over the working copy for the rows of the unit: empty typed
// grades become 0, the computed subjects get their translated formulas (where their translated
// condition holds), and every numeric 0 becomes empty again. Subjects in SubjectIndex order. A
// formula or condition outside the key pad's grammar raises db::Error naming the subject.
QStringList ComputeStatements(const TExamInfo& exam, const QList<TSubjectInfo>& subjects, const QString& unitCode);

// Runs them as one unit of work: a statement the engine rejects leaves the working copy as it was.
void ComputeExamSubjects(db::Connection& connection, const TExamInfo& exam, const QList<TSubjectInfo>& subjects,
                         const QString& unitCode);

} // namespace markvane
