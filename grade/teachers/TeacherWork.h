#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace db { class Connection; }

// The teacher list (CTeacherCode) and the teachers of an exam (CTeachers) as plain work.
namespace markvane {

struct TTeacher {
    int ID = 0;
    QString TeacherName;
    QString CID;
};

// The UnitCode of the top-level school; empty when there is none.
QString ReadTopUnitCode(db::Connection& connection);
// Every teacher in the table's order.
QList<TTeacher> ReadTeachers(db::Connection& connection);
// A new teacher row with its code: the top-level code followed by the row's ID. One unit of work.
TTeacher AddTeacher(db::Connection& connection, const QString& name, const QString& topUnitCode);
void RenameTeacher(db::Connection& connection, const QString& code, const QString& name);
// The CTeachers rows that carry the teacher.
int TeacherUseCount(db::Connection& connection, const QString& code);
void DeleteTeacher(db::Connection& connection, const QString& code);

// An exam's teachers, one row per class and one column per subject after the head teacher's.
// Names and codes are held whole, whatever their length.
struct TTeacherPivot {
    struct Column {
        int Tag = -1;     // the subject's ID; -1 for the head teacher
        QString Name;     // "班主任" or the subject's SubjectName_c
    };
    struct Row {
        int ClassID = 0;
        QString UnitCode_c;
        QStringList Names; // one per column
        QStringList Codes;
    };
    QList<Column> Columns;
    QList<Row> Rows;

    int columnOfTag(int tag) const;
    int columnOfName(const QString& name) const;
};

// The exam's classes (those with CTeachers rows) and assignments; subjects in SubjectIndex order.
TTeacherPivot LoadTeacherPivot(db::Connection& connection, int examId);
// The assignments of an earlier exam over the pivot: classes matched by ID, subjects by their name;
// cells without a match keep their values. Nothing is written.
void CopyExamTeachers(db::Connection& connection, TTeacherPivot& pivot, int fromExamId);
// Writes the pivot back to the exam's CTeachers rows: a cell with both a name and a code is stored,
// any other is stored empty; rows whose subject has no column are left alone. One unit of work.
void SaveTeacherPivot(db::Connection& connection, const TTeacherPivot& pivot, int examId);

} // namespace markvane
