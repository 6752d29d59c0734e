#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QTreeWidgetItem;
namespace db { class Connection; }

namespace rolvane {

// Moves between schools of one database and the returns of students whose earlier change is still
// open. Each student's change is written in one transaction: all its rows or none.

// A node's school: the node itself or its nearest ancestor whose CodeKind is -1; null when none.
QTreeWidgetItem* SchoolNodeOf(QTreeWidgetItem* node);

enum class SchoolMove { Transfer, Lending };

struct SchoolMoveInput {
    int studentId = 0;
    QString name;        // as listed
    QString studentNo;   // as listed
    int targetClassId = 0;
    QString targetClassName;
    QString sourceSchool; // name
    QString targetSchool; // name
    QDate date;
    QString note;         // written also when empty
    int stateId = -1;     // transfer: state of "ZR"; lending: state of "JC" for the student's row
    int arrivingStateId = -1; // lending: state of "JR" for the copy
};

// One student's transfer or lending: leaving record, journal rows, arriving record and the student
// row (moved, or marked lent out with a copy in the target class). Answers the new number; none
// (nothing written) when the student's kind refuses the move or the row is gone. Raises db::Error
// after rolling back.
std::optional<QString> ApplySchoolMove(db::Connection* c, SchoolMove kind, const SchoolMoveInput& in);

enum class ReturnKind { Resume, Recover, ReturnLent };

struct ReturnRules {
    QString recordTable;  // XStopClass, XLost, XOutClassJ
    QString flagColumn;   // IsResume, IsUnLost, IsReSchool
    QString secondColumn; // EndDate, LostDate, To
    QString detailTable;  // XResumeClass, XUnLost; empty for the return
    QString dateColumn;   // ResumeDate, UnLostDate; empty for the return
    QString actionCode;   // FX, HS, JF
    QString unconvKind;   // 复学, 流失回收, 借出返校
};
const ReturnRules& ReturnRulesOf(ReturnKind kind);

// "Select * From <records> Where <flag> <> 1"
QString OpenRecordsSql(ReturnKind kind);

struct ReturnInput {
    int recordId = 0;
    int classId = 0;        // the picked class (resumption, recovery)
    QString className;      // its UnitCode_c
    QStringList names;      // the collected property columns, in row order; the first is the date
    QStringList values;
    int noteIndex = -1;     // -1: no note
    QDate today;            // the return's journal date
    int stateId = -1;
};

struct ReturnResult {
    QString name;
    QString studentNo;      // the number the student has afterwards
};

// One record closed and its student returned, all or nothing. Raises db::Error (nothing written)
// when the record is gone or already closed, or when not exactly one student has the record's
// number and name.
ReturnResult ApplyReturn(db::Connection* c, ReturnKind kind, const ReturnInput& in);

} // namespace rolvane
