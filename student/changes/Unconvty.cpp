/*
 * Holds the reads and writes that the student changes share: journal rows in XUnconvty, detail
 * rows in a table given by name, and the closing of open records. AppendDetailRow is the single
 * insert underneath; AppendJournalRow and AppendStudentDetail only build column lists for it.
 * ApplyLeavingChange and CancelRegistration combine these steps in a unit of work of their own and
 * commit last. The smaller functions open none, so a caller that needs all or nothing must hold
 * one around them.
 */
#include "student/changes/Unconvty.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Dates.h"
#include "student/structure/UnitCodes.h"

namespace rolvane {

namespace {

bool isDateColumnType(db::FieldType t)
{
    return t == db::FieldType::Date || t == db::FieldType::DateTime;
}

// The condition is never true, so the query brings the table's columns and types without any rows.
// That is enough to append a row or to look up a column's type.
QString emptyStatement(const QString& table)
{
    return QStringLiteral("Select * From ") + db::quoteName(table) + QStringLiteral(" Where 1=0");
}

} // namespace

// Only kind 0 gives 1; kinds 1 and 3, and an empty kind, give 2.
int LeavingChangeKind(const QString& studentKind)
{
    return studentKind.trimmed() == QLatin1String("0") ? 1 : 2;
}

QString ClassNameOf(db::Connection* c, int classId)
{
    return c->scalar(QStringLiteral("Select UnitCode_c From XClassStru Where ID=:ID"), {{"ID", classId}}).toString();
}

// The map is a snapshot, so later updates in the same transaction do not show in it. Its keys are
// case-sensitive and spelled as the table spells them. No value means that the student's row is
// gone.
std::optional<QVariantMap> ReadStudentRow(db::Connection* c, int studentId)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select * From XStudents Where ID=:ID"));
    q.paramByName(QStringLiteral("ID")).setValue(studentId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        if (f.dataType() == db::FieldType::Blob || f.dataType() == db::FieldType::Graphic)
            continue; // the photo is never copied
        row.insert(f.fieldName(), f.value());
    }
    return row;
}

int AppendJournalRow(db::Connection* c, const JournalRow& r)
{
    QList<QPair<QString, QVariant>> v{{QStringLiteral("ClassID"), r.classId},
                                      {QStringLiteral("Name"), r.name},
                                      {QStringLiteral("StudentNo"), r.studentNo},
                                      {QStringLiteral("UnconvKind"), r.unconvKind},
                                      {QStringLiteral("UnconvDate"), r.date},
                                      {QStringLiteral("SrcClass"), r.srcClass},
                                      {QStringLiteral("DstClass"), r.dstClass},
                                      {QStringLiteral("ChangeKind"), r.changeKind}};
    // A null note leaves the column untouched, while an empty but non-null one is written.
    if (!r.note.isNull())
        v.append({QStringLiteral("Note"), r.note});
    return AppendDetailRow(c, QStringLiteral("XUnconvty"), v);
}

// Opens the table without rows, appends one, fills it column by column and posts it. Text meant
// for a date column is parsed first, so callers can pass property values just as the clerk typed
// them.
int AppendDetailRow(db::Connection* c, const QString& table, const QList<QPair<QString, QVariant>>& values)
{
    db::Query q(c);
    q.setSql(emptyStatement(table));
    q.open();
    q.append();
    for (const auto& [column, value] : values) {
        db::Field& f = q.fieldByName(column);
        // A value that is already a QDate skips the parsing and is set as it is.
        if (isDateColumnType(f.dataType()) && value.typeId() == QMetaType::QString) {
            const std::optional<QDate> d = text::parseDate(value.toString());
            if (!d) {
                // The half-filled row is dropped before the error leaves.
                q.cancel();
                throw db::Error(QStringLiteral("“%1”不是有效的日期。").arg(value.toString()));
            }
            f.setValue(*d);
        } else {
            f.setValue(value);
        }
    }
    q.post();
    // The new ID can be read only between post and close, while the row is there and still
    // current.
    const int id = q.fieldByName(QStringLiteral("ID")).value().toInt();
    q.close();
    return id;
}

// An unknown column answers false instead of raising an error.
bool IsDateColumn(db::Connection* c, const QString& table, const QString& column)
{
    db::Query q(c);
    q.setSql(emptyStatement(table));
    q.open();
    const db::Field* f = q.findField(column);
    return f && isDateColumnType(f->dataType());
}

int AppendStudentDetail(db::Connection* c, const QString& table, const StudentRef& s,
                        const QVariant& classId, const QList<QPair<QString, QVariant>>& more,
                        const QStringList& names, const QStringList& values)
{
    QList<QPair<QString, QVariant>> detail{
        {QStringLiteral("Name"), s.name}, {QStringLiteral("StudentNo"), s.studentNo}, {QStringLiteral("ClassID"), classId}};
    detail.append(more);
    // Names and values pair up by position; a name without a value gets an empty string.
    for (int i = 0; i < names.size(); ++i)
        detail.append({names.at(i), values.value(i)});
    return AppendDetailRow(c, table, detail);
}

// The first value must be the date. Text that does not parse gives a null date here, not an error.
// The destination class and the note are left for the caller to fill in.
JournalRow LeavingJournalRow(const StudentRef& s, int classId, const QString& className, const QString& unconvKind,
                             const QStringList& values, const QString& studentKind)
{
    JournalRow j;
    j.classId = classId;
    j.name = s.name;
    j.studentNo = s.studentNo;
    j.unconvKind = unconvKind;
    j.date = text::parseDate(values.value(0)).value_or(QDate());
    j.srcClass = className;
    j.changeKind = LeavingChangeKind(studentKind);
    return j;
}

// Class, kind, number and name come from the row the caller read beforehand, so it must be the
// current row of the student in s. The detail row is written first, then the journal row, and the
// student's own row is changed or deleted last.
void ApplyLeavingChange(db::Connection* c, const LeavingChange& ch, const StudentRef& s, const QVariantMap& row)
{
    const int classId = row.value(QStringLiteral("ClassID")).toInt();
    const QString kind = row.value(QStringLiteral("StudentKind")).toString();
    db::UnitOfWork work(c);
    const QString className = ClassNameOf(c, classId);

    QList<QPair<QString, QVariant>> more;
    // Each pair names the detail column first and the student's column second.
    for (const auto& [to, from] : ch.copied)
        more.append({to, row.value(from)});
    more.append(ch.fixed);
    more.append({QStringLiteral("SrcClass"), className});
    AppendStudentDetail(c, ch.detailTable, s, classId, more, ch.names, ch.values);

    JournalRow j = LeavingJournalRow(s, classId, className, ch.unconvKind, ch.values, kind);
    // A negative index means that the window collects no such column.
    j.dstClass = ch.dstClassIndex >= 0 ? ch.values.value(ch.dstClassIndex) : QString();
    if (ch.noteIndex >= 0)
        j.note = ch.values.value(ch.noteIndex);
    AppendJournalRow(c, j);

    if (ch.deleteStudent) {
        CloseOpenRecords(c, row.value(QStringLiteral("StudentNo")).toString(), row.value(QStringLiteral("Name")).toString());
        c->execute(QStringLiteral("Delete From XStudents Where ID=:ID"), {{"ID", s.id}});
    }
    else
        c->execute(QStringLiteral("Update XStudents Set State=:S, StudentKind=:K Where ID=:ID"),
                   {{"S", ch.stateId}, {"K", ch.newKind}, {"ID", s.id}});
    work.commit();
}

// Call this while the student's row still exists under the number and name given. A count of 1 is
// then the student alone, and 2 means a namesake with the same number, whose records must stay
// open. After a delete, that namesake would count as 1 and lose its records.
void CloseOpenRecords(db::Connection* c, const QString& studentNo, const QString& name)
{
    // Another row of the same number and name still answers to the records.
    if (c->scalar(QStringLiteral("Select Count(ID) From XStudents Where StudentNo=:N and Name=:M"),
                  {{"N", studentNo}, {"M", name}})
            .toInt()
        > 1)
        return;
    // These are the same table and flag pairs as in ReturnRulesOf; a new kind of record has to be
    // added in both places.
    static const char* const records[][2] = {{"XStopClass", "IsResume"}, {"XLost", "IsUnLost"}, {"XOutClassJ", "IsReSchool"}};
    for (const auto& r : records)
        c->execute(QStringLiteral("Update %1 Set %2=1 Where %2<>1 and StudentNo=:N and Name=:M")
                       .arg(QString::fromLatin1(r[0]), QString::fromLatin1(r[1])),
                   {{"N", studentNo}, {"M", name}});
}

// Runs one statement per student, so a failure partway leaves the earlier ones changed unless the
// caller holds a unit of work.
void SetStudentsState(db::Connection* c, const QList<int>& studentIds, int stateId)
{
    for (int id : studentIds)
        c->execute(QStringLiteral("Update XStudents Set State=:S Where ID=:ID"), {{"S", stateId}, {"ID", id}});
}

// Answers -1 when there is no such state. The '#Keep Kind#' row never counts as a state, even when
// asked for by that text.
int StateIdByName(db::Connection* c, const QString& stateName)
{
    const QVariant v = c->scalar(QStringLiteral("Select ID From XCodeData Where CodeTypeName='学生状态' and "
                                                "CodeValue=:V and CodeValue<>'#Keep Kind#'"),
                                 {{"V", stateName}});
    return v.isNull() ? -1 : v.toInt();
}

// Answers false, with nothing written, when the student's row is already gone. The journal takes
// number and name from s, while the open records are matched by those in the row itself.
bool CancelRegistration(db::Connection* c, const StudentRef& s, const QDate& today)
{
    db::UnitOfWork work(c);
    const std::optional<QVariantMap> row = ReadStudentRow(c, s.id);
    if (!row)
        return false;
    JournalRow j;
    j.classId = row->value(QStringLiteral("ClassID")).toInt();
    j.name = s.name;
    j.studentNo = s.studentNo;
    j.unconvKind = QStringLiteral("学籍注销");
    j.date = today;
    j.srcClass = ClassNameOf(c, j.classId);
    j.changeKind = LeavingChangeKind(row->value(QStringLiteral("StudentKind")).toString());
    AppendJournalRow(c, j);
    // This runs before the delete because the count in CloseOpenRecords must still include this
    // student.
    CloseOpenRecords(c, row->value(QStringLiteral("StudentNo")).toString(), row->value(QStringLiteral("Name")).toString());
    c->execute(QStringLiteral("Delete From XStudents Where ID=:ID"), {{"ID", s.id}});
    work.commit();
    return true;
}

// The branch condition stands inside the inner select, so it applies to the columns of XClassStru.
// The inner join leaves out students whose state has no row in XCodeData.
QString BranchStudentsSql(const QString& unitCode)
{
    return QStringLiteral("Select S.*,C.CodeValue As CodeValue From XStudents as S INNER JOIN XCodeData As C On "
                          "S.State=C.ID Where ClassID IN (Select ID From XClassStru Where ")
        + UnitBranchCondition(unitCode) + QStringLiteral(")");
}

} // namespace rolvane
