#pragma once
#include "student/changes/ChangeFrame.h"
#include "student/changes/Unconvty.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db { class Connection; }

namespace rolvane {

// Placing students in a class: the moves between current classes (demotion, grade skipping, class
// change) and the students who arrive from outside the database (borrowing in, transfer in).

// A current class as the value popups offer it.
struct ClassEntry {
    int id = 0;
    QString name;      // UnitCode_c
    QString overDate;  // OverDate in the short date format; empty when the class has none
};
// Every current class of the database (CodeKind 1, any school), in the order the query returns them.
QList<ClassEntry> CurrentClassEntries(db::Connection* c);

// The class a move goes to, as last picked from the popup.
struct TargetClass {
    int id = 0;       // 0: none picked
    QString name;
    QDate overDate;   // null when the class has no graduation date
};

enum class MoveKind { Demotion, SkipGrade, ChangeClass };

enum class MoveOutcome {
    Moved,
    RefusedKind,     // not a current student (kind 2 or 3, or the row is gone)
    RefusedDate,     // the graduation dates do not allow the move
    RefusedSameName, // class change into a class of the student's class name
};

// Whether the move may go from the current class to the target. Names are compared as exact text;
// a class without a graduation date never passes the date check.
MoveOutcome CheckClassMove(MoveKind kind, const QString& currentName, const QDate& currentOver,
                           const QString& targetName, const QDate& targetOver);

struct ClassMoveRules {
    MoveKind kind = MoveKind::Demotion;
    QString detailTable; // XDegrade / XSkipGrade / XChgClass
    QString unconvKind;  // 降级 / 跳级 / 转班
};

// One student's move, all or nothing: the detail row, the leaving and the arriving journal rows,
// and the student's new class (and, but for the class change, a new number from the target's
// rules) with kind 1; the state is kept. values are the collected ChgDate, DstClass and Note.
// Writes nothing when the student is refused. Raises db::Error (after rolling back) on failure.
MoveOutcome MoveStudentToClass(db::Connection* c, const ClassMoveRules& rules, const StudentRef& student,
                               const TargetClass& target, const CollectedValues& values);

struct ArrivalRules {
    QString detailTable; // XInClassJ / XInClassZ
    QString unconvKind;  // 借入 / 转入
    QString actionCode;  // JR / ZR: the state of the new student
};

struct ArrivingStudent {
    QString sex;
    CollectedValues values; // Name, InDate, From, ToClass and the Note when set, in that order
    int classId = 0;
    QString className;
};

struct ArrivalResult {
    int studentId = 0;
    QString studentNo;
};

// One arriving student, all or nothing: the detail row, the new XStudents row (number from the
// class's rules, state of the action code, kind 1) and the arriving journal row. Raises db::Error
// (after rolling back) on failure.
ArrivalResult EnterArrivingStudent(db::Connection* c, const ArrivalRules& rules, const ArrivingStudent& s);

} // namespace rolvane
