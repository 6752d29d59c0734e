#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace db { class Connection; }

namespace rolvane {

// The journal XUnconvty and the detail tables of the status changes, as plain functions over the
// school database. One student's change is written by ApplyStudentChange in one transaction.

// ChangeKind of a leaving journal row: 1 for a student enrolled from the start (kind "0"), else 2.
int LeavingChangeKind(const QString& studentKind);

// UnitCode_c of the class; empty when there is none.
QString ClassNameOf(db::Connection* c, int classId);

// A student's row of XStudents by ID (every column by name); none when the row is gone.
std::optional<QVariantMap> ReadStudentRow(db::Connection* c, int studentId);

struct JournalRow {
    int classId = 0;
    QString studentNo;
    QString name;
    QString srcClass;
    QString dstClass;
    QString unconvKind;
    QDate date;
    int changeKind = 0;
    QVariant note; // null: no note
};
// Appends a row to XUnconvty; answers its ID.
int AppendJournalRow(db::Connection* c, const JournalRow& row);

// Appends a row to a detail table: each column receives its value; a value for a date column is
// text in the short date format (or a QDate) and is stored as a date. Columns are quoted, values
// are parameters. Answers the new ID.
int AppendDetailRow(db::Connection* c, const QString& table, const QList<QPair<QString, QVariant>>& values);

// True when the column of the table holds dates (Date or DateTime); false for other or unknown columns.
bool IsDateColumn(db::Connection* c, const QString& table, const QString& column);

// What a leaving change does to one student: its detail row, its journal row and the student row.
struct LeavingChange {
    QString detailTable;
    QString unconvKind;
    // The collected property columns and their values, in row order; the first is the change's date.
    QStringList names;
    QStringList values;
    int noteIndex = -1;      // index in names/values of the note, -1 when the note was not set
    int dstClassIndex = -1;  // index of the value that goes to the journal's DstClass, -1 for empty
    // Detail columns copied from the student row (detail column, student column).
    QList<QPair<QString, QString>> copied;
    // Fixed detail values (column, value).
    QList<QPair<QString, QVariant>> fixed;
    bool deleteStudent = false;
    int stateId = -1;   // the new State when the student stays
    int newKind = 0;    // the new StudentKind when the student stays
};

struct StudentRef {
    int id = 0;
    QString name;      // as listed
    QString studentNo; // as listed
};

// A student's detail row: Name, StudentNo and ClassID, then `more`, then the collected columns with
// their values (AppendDetailRow). Answers the new ID.
int AppendStudentDetail(db::Connection* c, const QString& table, const StudentRef& student,
                        const QVariant& classId, const QList<QPair<QString, QVariant>>& more,
                        const QStringList& names, const QStringList& values);

// The journal row of a student leaving its class (ID and name) by a change whose first collected
// value is its date; ChangeKind by the student's kind. DstClass and the note are the caller's.
JournalRow LeavingJournalRow(const StudentRef& student, int classId, const QString& className,
                             const QString& unconvKind, const QStringList& values, const QString& studentKind);

// Detail row, journal row and student row (edit or delete) of one student, all or nothing. The
// student row is the one ReadStudentRow gave. Raises db::Error (after rolling back) on failure.
void ApplyLeavingChange(db::Connection* c, const LeavingChange& change, const StudentRef& student,
                        const QVariantMap& studentRow);

// Closes the open suspension, drop-out and lending records of a student who is about to be removed
// or renumbered away (the student's row still present), so no return offers them for ever.
void CloseOpenRecords(db::Connection* c, const QString& studentNo, const QString& name);

// Sets State of the students; nothing else changes (no journal row).
void SetStudentsState(db::Connection* c, const QList<int>& studentIds, int stateId);
// The ID of the "学生状态" code with that name; -1 when none.
int StateIdByName(db::Connection* c, const QString& stateName);

// The status cancel of one student, all or nothing: a journal row "学籍注销" dated today (class
// name, ChangeKind by the student's kind, no DstClass, no note) and the deletion of the student's
// row. False (nothing written) when the student's row is gone.
bool CancelRegistration(db::Connection* c, const StudentRef& student, const QDate& today);

// The listing of a branch: students whose State is a code, with the state's name as CodeValue.
// unitCode comes from the class tree (digits only).
QString BranchStudentsSql(const QString& unitCode);

} // namespace rolvane
