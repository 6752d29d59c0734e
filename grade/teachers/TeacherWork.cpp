/*
 * Reads and writes the teacher list and an exam's teacher assignments over a database connection.
 * LoadTeacherPivot turns assignment rows into a grid of classes by subjects, CopyExamTeachers lays
 * another exam's rows over that grid in memory, and SaveTeacherPivot puts the grid back by
 * updates. Nothing is kept here between calls: the pivot held by the caller carries the state. It
 * has to be loaded before copying or saving, because loading gives it its columns and classes.
 */
#include "grade/teachers/TeacherWork.h"
#include "grade/exams/ExamWork.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace markvane {

namespace {

QString str(const db::Query& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asString();
}

} // namespace

// A result of -1 means no such column, while a tag of -1 asks for the head teacher and gives
// column 0 on a loaded pivot; the two must not be mixed up.
int TTeacherPivot::columnOfTag(int tag) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Tag == tag)
            return i;
    return -1;
}

int TTeacherPivot::columnOfName(const QString& name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Name == name)
            return i;
    return -1;
}

QString ReadTopUnitCode(db::Connection& connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select UnitCode from XClassStru where ParentCode='0' and CodeLevel=1 and CodeKind=-1"));
    q.open();
    q.first();
    return q.eof() ? QString() : str(q, "UnitCode");
}

QList<TTeacher> ReadTeachers(db::Connection& connection)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select * from CTeacherCode"));
    q.open();
    QList<TTeacher> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("ID")).value().toInt(), str(q, "TeacherName"), str(q, "CID")});
    return out;
}

TTeacher AddTeacher(db::Connection& connection, const QString& name, const QString& topUnitCode)
{
    db::UnitOfWork t(&connection);
    connection.execute(QStringLiteral("Insert Into CTeacherCode (TeacherName) Values (:N)"), {{"N", name}});
    TTeacher teacher;
    // The code needs the row's ID, so the row goes in first and is then found as the highest ID.
    // With top code "01" and ID 37 the teacher gets the code "0137".
    teacher.ID = connection.scalar(QStringLiteral("Select Max(ID) From CTeacherCode")).toInt();
    teacher.TeacherName = name;
    teacher.CID = topUnitCode + QString::number(teacher.ID);
    connection.execute(QStringLiteral("Update CTeacherCode Set CID=:C where ID=:I"), {{"C", teacher.CID}, {"I", teacher.ID}});
    t.commit();
    return teacher;
}

// Changes the list row only; CTeachers rows hold a name of their own, which SaveTeacherPivot
// writes.
void RenameTeacher(db::Connection& connection, const QString& code, const QString& name)
{
    connection.execute(QStringLiteral("Update CTeacherCode Set TeacherName=:N where CID=:C"), {{"N", name}, {"C", code}});
}

int TeacherUseCount(db::Connection& connection, const QString& code)
{
    return connection.scalar(QStringLiteral("Select Count(*) From CTeachers where TeacherCode=:Code"), {{"Code", code}})
        .toInt();
}

// Does not look at assignments; TeacherUseCount tells beforehand whether CTeachers rows still
// carry the code.
void DeleteTeacher(db::Connection& connection, const QString& code)
{
    connection.execute(QStringLiteral("Delete From CTeacherCode where CID=:C"), {{"C", code}});
}

TTeacherPivot LoadTeacherPivot(db::Connection& connection, int examId)
{
    TTeacherPivot p;
    // Has to be appended first: CopyExamTeachers takes column 0 as the head teacher's.
    p.Columns.append({-1, QStringLiteral("班主任")});
    for (const TSubjectInfo& s : ReadExamSubjects(connection, examId))
        p.Columns.append({s.ID, s.SubjectName_c});

    db::Query classes(&connection);
    classes.sql().add(QStringLiteral("SELECT Distinct C.ClassID, X.UnitCode_c"));
    classes.sql().add(QStringLiteral("FROM CTeachers C"));
    // The left join keeps a class that has no XClassStru row, so its assignments still get a row
    // in the grid.
    classes.sql().add(QStringLiteral("Left Join XClassStru X on C.ClassID = X.ID"));
    classes.sql().add(QStringLiteral("Where ExamID =  :AExamID"));
    classes.paramByName(QStringLiteral("AExamID")).setValue(examId);
    classes.open();
    for (classes.first(); !classes.eof(); classes.next()) {
        TTeacherPivot::Row r;
        r.ClassID = classes.fieldByName(QStringLiteral("ClassID")).value().toInt();
        r.UnitCode_c = str(classes, "UnitCode_c");
        // One empty slot per column lets the second pass assign by index; without it Names[col]
        // would be out of range.
        for (int i = 0; i < p.Columns.size(); ++i) {
            r.Names << QString();
            r.Codes << QString();
        }
        p.Rows.append(r);
    }

    db::Query rows(&connection);
    rows.sql().add(QStringLiteral("Select * From CTeachers"));
    rows.sql().add(QStringLiteral("where ExamID = :AExamID "));
    rows.paramByName(QStringLiteral("AExamID")).setValue(examId);
    rows.open();
    for (rows.first(); !rows.eof(); rows.next()) {
        const int classId = rows.fieldByName(QStringLiteral("ClassID")).value().toInt();
        const int col = p.columnOfTag(rows.fieldByName(QStringLiteral("SubjectID")).value().toInt());
        if (col < 0)
            continue;
        // Should two rows name the same class and subject, the one read last fills the cell.
        for (TTeacherPivot::Row& r : p.Rows)
            if (r.ClassID == classId) {
                r.Names[col] = str(rows, "TeacherName");
                r.Codes[col] = str(rows, "TeacherCode");
            }
    }
    return p;
}

void CopyExamTeachers(db::Connection& connection, TTeacherPivot& pivot, int fromExamId)
{
    db::Query q(&connection);
    q.sql().add(QStringLiteral("Select CT.*, CS.SubjectName_c From CTeachers CT"));
    q.sql().add(QStringLiteral("Left Join CSubjects CS on CT.SubjectID = CS.ID"));
    q.sql().add(QStringLiteral("where CT.ExamID = :AExamID"));
    q.paramByName(QStringLiteral("AExamID")).setValue(fromExamId);
    q.open();
    // Worked on a copy so that a failure midway leaves the pivot as it was.
    TTeacherPivot result = pivot;
    for (q.first(); !q.eof(); q.next()) {
        const int classId = q.fieldByName(QStringLiteral("ClassID")).value().toInt();
        const int subjectId = q.fieldByName(QStringLiteral("SubjectID")).value().toInt();
        // Only the head teacher is matched by tag. If a subject has ID 5 in the earlier exam and 9
        // in this one, the shared name still finds the column.
        const int col = subjectId == -1 ? 0 : result.columnOfName(str(q, "SubjectName_c"));
        // The second test keeps a real subject that happens to be called 班主任 from overwriting the
        // head teacher's cell.
        if (col < 0 || (subjectId != -1 && col == 0))
            continue;
        for (TTeacherPivot::Row& r : result.Rows)
            if (r.ClassID == classId) {
                r.Names[col] = str(q, "TeacherName");
                r.Codes[col] = str(q, "TeacherCode");
            }
    }
    pivot = result;
}

void SaveTeacherPivot(db::Connection& connection, const TTeacherPivot& pivot, int examId)
{
    db::UnitOfWork t(&connection);
    for (const TTeacherPivot::Row& r : pivot.Rows)
        for (int col = 0; col < pivot.Columns.size(); ++col) {
            // value() gives an empty string past the end of a list, so a row with too few names or
            // codes is stored as empty cells.
            const QString name = r.Names.value(col);
            const QString code = r.Codes.value(col);
            const bool both = !name.isEmpty() && !code.isEmpty();
            // An update only: a cell with no CTeachers row behind it changes nothing and adds no
            // row.
            connection.execute(QStringLiteral("Update CTeachers Set TeacherName=:N, TeacherCode=:C "
                                              "where ExamID=:E and ClassID=:K and SubjectID=:S"),
                               {{"N", both ? name : QStringLiteral("")},
                                {"C", both ? code : QStringLiteral("")},
                                {"E", examId},
                                {"K", r.ClassID},
                                {"S", pivot.Columns.at(col).Tag}});
        }
    t.commit();
}

} // namespace markvane
