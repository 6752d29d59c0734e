#pragma once
#include "grade/exams/ExamTables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Connection; class Dataset; class Query; }

// Exams as plain work over the school database: creating and deleting them, and the working copy
// of a grade table that the exam workbench edits (T + "Temp") until the exam is saved.
namespace markvane {

// The working copy's name: the grade table's followed by "Temp".
QString WorkingCopyName(const TExamInfo& exam);

// "UnitCode Like '10%'": the classes in or under a unit. The code comes from the database and must be
// digits; anything else raises db::Error, so no typed text reaches the pattern.
QString GradeUnitBranch(const QString& unitCode);

// The students of the chosen states in or under the chosen units, for a new exam or registration book:
// `units` the classes' condition on XClassStru, `students` the condition on XStudents. No state or no
// unit raises db::Error before anything is written.
struct TakingPartFilter {
    QString units;
    QString students;
};
TakingPartFilter TakingPartStudents(const QList<int>& states, const QStringList& unitCodes);

// The exam's CExam row (cursor moved to it); ID -2 and empty fields when there is none.
TExamInfo LoadExamInfo(db::Query& exams, int examId);

// The table has that column (without regard to case); false on a closed connection or an empty name.
bool TableHasField(db::Connection* connection, const QString& table, const QString& field);

// What a reader takes of a CSubjects row beyond the ID, names, kind, decimals and input kind: the
// bounds with the formulas, the level points. Each reader takes only the columns it uses, since one it
// does not use may hold text that is no number; the others keep the record's defaults.
enum SubjectParts { SubjectBounds = 1, SubjectLevels = 2 };
// The CSubjects columns of a subject's whole numbers after the decimals, in the settings panel's order
// (满分, the five level points, 最低), and of its formula texts.
struct SubjectNumberColumn {
    const char* column;
    int32_t TSubjectInfo::*member;
};
struct SubjectTextColumn {
    const char* column;
    QString TSubjectInfo::*member;
};
extern const SubjectNumberColumn SubjectNumberColumns[7];
extern const SubjectTextColumn SubjectTextColumns[4];
TSubjectInfo SubjectOfRow(const db::Dataset& row, int parts);
// The exam's subjects in SubjectIndex order, with the SubjectParts in `parts`.
QList<TSubjectInfo> ReadExamSubjects(db::Connection& connection, int examId, int parts = 0);

// Makes the working copy afresh from the grade table (dropping an old one), with its primary index ID
// and the indexes StudentID, ClassID, StudentNo and State. One unit of work.
void BuildWorkingCopy(db::Connection& connection, const TExamInfo& exam);
// Replaces the grade table by the working copy. One unit of work: a failure leaves the grade table as it was.
void SaveWorkingCopy(db::Connection& connection, const TExamInfo& exam);
// Drops the working copy when it exists.
void DropWorkingCopy(db::Connection& connection, const TExamInfo& exam);
// The rows of the working copy whose class lies in or under the unit.
QString UnitRowsStatement(const TExamInfo& exam, const QString& unitCode);

// What the new-exam wizard hands over.
struct NewExamRequest {
    QString ExamName; // trimmed
    QString AcademicYear;
    QString Term;
    QString ExamKind;
    QList<int> States;      // XCodeData IDs of the student states taking part
    QStringList UnitCodes;  // the chosen units, in list order
    bool HasHomeAddress = false;
};

// Progress of a creation: a status text, a new maximum (position back to 0) and one step.
struct ExamProgress {
    std::function<void(const QString&)> status;
    std::function<void(int)> restart;
    std::function<void(int)> step;
};

// An exam of that name exists already (compared exactly).
bool ExamNameExists(db::Connection& connection, const QString& name);

// Creates the exam: its CExam row, its subjects copied from the template, one head-teacher row and one
// row per subject for every current class, and its grade table filled with the students of the chosen
// states in or under the chosen units. One unit of work: all of it, or nothing and a raised db::Error.
// Answers the new exam's ID.
int CreateExam(db::Connection& connection, const NewExamRequest& request, const ExamProgress& progress = {});

// Deletes the exam with its grade table, subjects and teacher rows; a grade table already gone is no
// obstacle. One unit of work.
void DeleteExam(db::Connection& connection, int examId);

} // namespace markvane
