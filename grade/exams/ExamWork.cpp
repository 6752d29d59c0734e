/*
 * Creates and deletes exams and moves a grade table to and from the working copy in which it is
 * edited. An exam is spread over CExam, CSubjects, CTeachers and a grade table of its own, so the
 * operations that change several of these run in one unit of work and count only once it commits.
 * Editing goes from BuildWorkingCopy through changes to the copy to SaveWorkingCopy, and
 * DropWorkingCopy clears it away. Unit codes become SQL conditions through GradeUnitBranch, which
 * both the creation of an exam and the row selection of the working copy rely on.
 */
#include "grade/exams/ExamWork.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace markvane {

namespace {

// Select Into brings over columns and rows but no indexes or triggers, so these are made again on
// the target. The target must not exist yet; both callers drop it first, within the unit of work
// they hold.
void copyTable(db::Connection& c, const QString& from, const QString& to)
{
    const QString target = db::quoteName(to);
    c.execute(QStringLiteral("Select * Into ") + target + QStringLiteral(" From ") + db::quoteName(from));
    c.execute(QStringLiteral("CREATE INDEX ID ON ") + target + QStringLiteral("(ID) WITH PRIMARY"));
    for (const QString& sql : GradeTableIndexes(to))
        c.execute(sql);
    // Comes last because it reads the numeric columns from the new table and rounds the copied
    // rows before setting the triggers.
    AddGradeRounding(c, to);
}

// Compares without regard to case and then drops the table under the name the database lists. A
// table that is not there is no error.
void dropIfExists(db::Connection& c, const QString& table)
{
    for (const QString& name : c.tableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0) {
            c.execute(QStringLiteral("Drop Table ") + db::quoteName(name));
            return;
        }
}

// The callbacks are optional, and calling an empty std::function would throw, hence the test.
void say(const ExamProgress& p, const QString& text)
{
    if (p.status)
        p.status(text);
}

} // namespace

QString WorkingCopyName(const TExamInfo& exam) { return exam.GradeTableName + QStringLiteral("Temp"); }

// The code is placed in the statement as text, so the digit test is what keeps quotes and
// wildcards out of the pattern. "10" matches 10 and 1001 but not 2010.
QString GradeUnitBranch(const QString& unitCode)
{
    // An empty code is refused as well, since its pattern would be a bare "%" and match every unit
    // code.
    bool digits = !unitCode.isEmpty();
    // Compared with '0' to '9' directly, because QChar::isDigit also accepts the digits of other
    // scripts.
    for (QChar ch : unitCode)
        digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!digits)
        throw db::Error(QStringLiteral("单位代码“") + unitCode + QStringLiteral("”无效。"));
    return QStringLiteral("UnitCode Like '") + unitCode + QStringLiteral("%'");
}

// States 1 and 3 with units 10 and 2001 give "State in (1,3)" and "UnitCode Like '10%' or UnitCode
// Like '2001%'". Units that overlap do no harm: the class test is an IN, so a student is selected
// once.
TakingPartFilter TakingPartStudents(const QList<int>& states, const QStringList& unitCodes)
{
    if (states.isEmpty() || unitCodes.isEmpty())
        throw db::Error(QStringLiteral("没有选择参考学生的状态或参考班级。"));
    QStringList branches;
    for (const QString& code : unitCodes)
        branches << GradeUnitBranch(code);
    QStringList ids;
    for (int s : states)
        ids << QString::number(s);
    TakingPartFilter out;
    // The alternatives are joined without brackets around them. Here they stand alone after
    // "where"; a caller that adds an "and" has to bracket them.
    out.units = branches.join(QStringLiteral(" or "));
    out.students = QStringLiteral("XStudents.State in (") + ids.join(QLatin1Char(',')) +
                   QStringLiteral(") and XStudents.ClassID in (Select ID From XClassStru where ") + out.units +
                   QStringLiteral(")");
    return out;
}

// Opens the query if needed and leaves it open, with the cursor on the exam's row when one is
// found. Callers recognise a missing exam by the ID of -2 in the untouched record.
TExamInfo LoadExamInfo(db::Query& exams, int examId)
{
    TExamInfo out;
    if (!exams.active())
        exams.open();
    exams.first();
    if (!exams.locate(QStringLiteral("ID"), examId))
        return out;
    out.ID = exams.fieldByName(QStringLiteral("ID")).asInteger();
    out.ExamName = exams.fieldByName(QStringLiteral("ExamName")).asString();
    out.GradeTableName = exams.fieldByName(QStringLiteral("GradeTableName")).asString();
    // Finished means exactly 1; a null converts to 0 and so reads as not finished.
    out.ExamOvered = exams.fieldByName(QStringLiteral("ExamOvered")).value().toInt() == 1;
    return out;
}

bool TableHasField(db::Connection* connection, const QString& table, const QString& field)
{
    if (!connection || !connection->connected() || table.isEmpty() || field.isEmpty())
        return false;
    for (const QString& name : connection->fieldNames(table))
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Pairs a column name with the record member it fills, so that code can loop over the numbers
// instead of naming them one by one. The array size is repeated in the header's declaration and
// must change with it.
const SubjectNumberColumn SubjectNumberColumns[7] = {{"MaxValue", &TSubjectInfo::MaxValue},
                                                     {"ExcellencePoint", &TSubjectInfo::ExcellencePoint},
                                                     {"GoodPoint", &TSubjectInfo::GoodPoint},
                                                     {"MiddlingPoint", &TSubjectInfo::MiddlingPoint},
                                                     {"PassPoint", &TSubjectInfo::PassPoint},
                                                     {"FailPoint", &TSubjectInfo::FailPoint},
                                                     {"MinValue", &TSubjectInfo::MinValue}};
const SubjectTextColumn SubjectTextColumns[4] = {{"CalculateExpr", &TSubjectInfo::CalculateExpr},
                                                 {"CalculateExpr_c", &TSubjectInfo::CalculateExpr_c},
                                                 {"CalculateWhere", &TSubjectInfo::CalculateWhere},
                                                 {"CalculateWhere_c", &TSubjectInfo::CalculateWhere_c}};

// The row must carry the columns asked for by parts. With parts 0 the bounds, level points and
// formulas are not read, so MaxValue stays 100 and MinValue 0 whatever the database holds.
TSubjectInfo SubjectOfRow(const db::Dataset& row, int parts)
{
    auto i = [&](const char* n) { return row.fieldByName(QLatin1String(n)).asInteger(); };
    auto t = [&](const char* n) { return row.fieldByName(QLatin1String(n)).asString(); };
    TSubjectInfo s;
    s.ID = i("ID");
    s.SubjectName = t("SubjectName");
    s.SubjectName_c = t("SubjectName_c");
    s.SubjectKind = i("SubjectKind");
    s.DecimalDigits = qint16(i("DecimalDigits"));
    s.InputKind = qint16(i("InputKind"));
    for (const SubjectNumberColumn& n : SubjectNumberColumns) {
        // The maximum and minimum belong to SubjectBounds, the five points between them to
        // SubjectLevels. The flags can be combined: 3 reads both groups.
        const bool bound = n.member == &TSubjectInfo::MaxValue || n.member == &TSubjectInfo::MinValue;
        if (parts & (bound ? SubjectBounds : SubjectLevels))
            s.*n.member = i(n.column);
    }
    if (parts & SubjectBounds)
        for (const SubjectTextColumn& text : SubjectTextColumns)
            s.*text.member = t(text.column);
    return s;
}

// The SubjectIndex order carries over into the grade table, whose subject columns CreateExam makes
// in the order of this list. An exam without subjects gives an empty list.
QList<TSubjectInfo> ReadExamSubjects(db::Connection& connection, int examId, int parts)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select * From CSubjects where ExamID=:AExamID order by SubjectIndex"));
    q.paramByName(QStringLiteral("AExamID")).setValue(examId);
    q.open();
    QList<TSubjectInfo> out;
    for (q.first(); !q.eof(); q.next())
        out << SubjectOfRow(q, parts);
    return out;
}

// Whatever an earlier working copy held is lost, including changes that were never saved.
void BuildWorkingCopy(db::Connection& connection, const TExamInfo& exam)
{
    db::UnitOfWork unit(&connection);
    dropIfExists(connection, WorkingCopyName(exam));
    copyTable(connection, exam.GradeTableName, WorkingCopyName(exam));
    unit.commit();
}

// The drop and the copy must stay in one unit, since between them the grade table does not exist.
// The working copy is only read, so it remains for further editing until DropWorkingCopy is
// called.
void SaveWorkingCopy(db::Connection& connection, const TExamInfo& exam)
{
    db::UnitOfWork unit(&connection);
    connection.execute(QStringLiteral("Drop Table ") + db::quoteName(exam.GradeTableName));
    copyTable(connection, WorkingCopyName(exam), exam.GradeTableName);
    unit.commit();
}

void DropWorkingCopy(db::Connection& connection, const TExamInfo& exam)
{
    dropIfExists(connection, WorkingCopyName(exam));
}

// Returns the statement without running it. A code that is not all digits raises db::Error here,
// before any query is made, and the working copy has to exist when the statement is opened.
QString UnitRowsStatement(const TExamInfo& exam, const QString& unitCode)
{
    return QStringLiteral("Select * From ") + db::quoteName(WorkingCopyName(exam)) +
           QStringLiteral(" Where ClassID in (Select ID from XClassStru where ") + GradeUnitBranch(unitCode) +
           QStringLiteral(")");
}

// The name is bound as a parameter, so quotes in it need no care.
bool ExamNameExists(db::Connection& connection, const QString& name)
{
    return connection.scalar(QStringLiteral("Select Count(*) From CExam where ExamName=:N"), {{"N", name}}).toInt() > 0;
}

int CreateExam(db::Connection& c, const NewExamRequest& r, const ExamProgress& progress)
{
    // Built before the unit of work begins, so a bad choice of states or units is refused with
    // nothing written.
    const TakingPartFilter taking = TakingPartStudents(r.States, r.UnitCodes);

    db::UnitOfWork unit(&c);
    say(progress, QStringLiteral("正在保存考试信息……"));
    c.execute(QStringLiteral("Insert Into CExam (ExamName, AcademicYear, Term, ExamKind, ExamOvered) "
                             "Values (:N, :Y, :T, :K, 0)"),
              {{"N", r.ExamName}, {"Y", r.AcademicYear}, {"T", r.Term}, {"K", r.ExamKind}});
    // The table name contains the new ID, so the row goes in first and its name is added
    // afterwards. Taking the highest ID relies on the row just inserted having it; for ID 12 the
    // table becomes CGradeScore12.
    const int id = c.scalar(QStringLiteral("Select Max(ID) From CExam")).toInt();
    const QString table = GradeTableNameOf(id);
    c.execute(QStringLiteral("Update CExam Set GradeTableName=:G where ID=:I"), {{"G", table}, {"I", id}});

    say(progress, QStringLiteral("正在从科目模板中导入考试科目信息……"));
    {
        // Every column after ID and ExamID is copied as it stands.
        QStringList columns = c.fieldNames(QStringLiteral("CSubjects")).mid(2);
        // The same quoted list names both the target and the source columns, so the two sides of
        // the insert cannot get out of step.
        QStringList quoted;
        for (const QString& col : columns)
            quoted << db::quoteName(col);
        db::Query tpl(&c);
        tpl.setSql(QStringLiteral("Select ID From CSubjects where ExamID=-1 order by ID"));
        tpl.open();
        if (progress.restart)
            progress.restart(tpl.recordCount());
        for (tpl.first(); !tpl.eof(); tpl.next()) {
            // The rows are copied inside the database, so the formulas and points never pass
            // through TSubjectInfo. ExamID is the one value replaced; ID is left out for the
            // database to assign.
            c.execute(QStringLiteral("Insert Into CSubjects (ExamID, ") + quoted.join(QStringLiteral(", ")) +
                          QStringLiteral(") Select :E, ") + quoted.join(QStringLiteral(", ")) +
                          QStringLiteral(" From CSubjects where ID=:S"),
                      {{"E", id}, {"S", tpl.fieldByName(QStringLiteral("ID")).asInteger()}});
            if (progress.step)
                progress.step(1);
        }
    }
    // Read back because the teacher rows need the IDs just assigned to the copies, not those of
    // the template. No parts are asked for: the name, kind and decimals that the table definition
    // uses are always read.
    const QList<TSubjectInfo> subjects = ReadExamSubjects(c, id);

    say(progress, QStringLiteral("正在初始化任课教师信息……"));
    {
        db::Query classes(&c);
        classes.setSql(QStringLiteral("Select ID From XClassStru where CodeKind=1 order by ID"));
        classes.open();
        // Counts subject rows only. With 30 classes and 9 subjects the maximum is 270, though 300
        // rows are written, because the head-teacher rows report no step.
        if (progress.restart)
            progress.restart(classes.recordCount() * int(subjects.size()));
        const QString insert =
            QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID) Values (:E, :C, :S)");
        for (classes.first(); !classes.eof(); classes.next()) {
            const int classId = classes.fieldByName(QStringLiteral("ID")).asInteger();
            // SubjectID -1 marks the head-teacher row, which belongs to no subject. It is written
            // even when the exam has no subjects.
            c.execute(insert, {{"E", id}, {"C", classId}, {"S", -1}});
            for (const TSubjectInfo& s : subjects) {
                c.execute(insert, {{"E", id}, {"C", classId}, {"S", s.ID}});
                if (progress.step)
                    progress.step(1);
            }
        }
    }

    say(progress, QStringLiteral("正在建立成绩表格……"));
    c.execute(GradeTableDefinition(table, r.HasHomeAddress, subjects));
    for (const QString& sql : GradeTableIndexes(table))
        c.execute(sql);
    // Must follow the table's creation, since the triggers are derived from its numeric columns.
    // At this point there are no rows to round.
    AddGradeRounding(c, table);

    say(progress, QStringLiteral("正在向成绩表中写入学生信息……"));
    const QString columns = r.HasHomeAddress ? QStringLiteral("StudentID, ClassID, Name, StudentNo, HomeAddress, State")
                                             : QStringLiteral("StudentID, ClassID, Name, StudentNo, State");
    // Matched by position with the list above: the student's ID goes into StudentID, while the
    // grade table numbers its own ID. The two lists must be changed together.
    const QString source = r.HasHomeAddress ? QStringLiteral("ID, ClassID, Name, StudentNo, HomeAddress, State")
                                            : QStringLiteral("ID, ClassID, Name, StudentNo, State");
    // Exam numbers and grades are not filled in here; those columns start out empty.
    c.execute(QStringLiteral("Insert Into ") + db::quoteName(table) + QStringLiteral(" (") + columns +
              QStringLiteral(") Select ") + source + QStringLiteral(" From XStudents where ") + taking.students);
    unit.commit();
    return id;
}

// An ID without a CExam row gives an empty table name, so no table is dropped and the deletions
// find nothing there.
void DeleteExam(db::Connection& c, int examId)
{
    // Read before the CExam row is deleted, since that row is where the table's name is kept.
    const QString table =
        c.scalar(QStringLiteral("Select GradeTableName From CExam where ID=:I"), {{"I", examId}}).toString();
    db::UnitOfWork unit(&c);
    // Only a grade table is ever dropped here, whatever the row names.
    if (table.startsWith(QStringLiteral("CG"), Qt::CaseInsensitive))
        dropIfExists(c, table);
    c.execute(QStringLiteral("Delete From CSubjects where ExamID=:I"), {{"I", examId}});
    c.execute(QStringLiteral("Delete From CTeachers where ExamID=:I"), {{"I", examId}});
    c.execute(QStringLiteral("Delete From CExam where ID=:I"), {{"I", examId}});
    unit.commit();
}

} // namespace markvane
