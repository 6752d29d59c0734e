/*
 * Writes the rows that move a student between two schools of one database, and the rows that bring
 * back a student whose suspension, loss or lending record is still open. ApplySchoolMove and
 * ApplyReturn each handle one student inside a db::UnitOfWork and commit as their last step, so
 * leaving early or raising an error writes nothing. A lending puts its leaving and arriving
 * journal rows side by side, and EndLendingCopy later relies on that to find the copy in the
 * borrowing school. ReturnRulesOf supplies the table and column names that let one routine serve
 * the three kinds of return.
 */
#include "student/changes/SchoolMoves.h"

#include "framework/helpers/ClassTree.h"
#include "framework/codes/StudentNo.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Dates.h"
#include "platform/ui/TreeView.h"
#include "student/changes/Unconvty.h"

#include <QTreeWidgetItem>

namespace rolvane {

namespace {

// The columns a lending copy takes over from the student's row as they are.
bool takenOver(const QString& column)
{
    // ApplySchoolMove gives the copy its own values for six of these. ID must stay out because it
    // belongs to the student's original row, and Photo is not carried over. The comparison ignores
    // case because the keys are spelled as the table spells its columns.
    static const QStringList own{"ID", "Name", "ClassID", "StudentNo", "InSchoolDate", "State", "StudentKind", "Photo"};
    for (const QString& c : own)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// A lending inside the database entered a copy of the student in the borrowing school, with the
// arriving journal row written right after the lending's leaving row. The return ends that copy
// with a leaving row of its class, and closes the copy's own open records.
void EndLendingCopy(db::Connection* c, int studentId, int homeClass, const QString& homeNo, const QString& name,
                    const QString& homeClassName, const QDate& today)
{
    // The pairing rests on consecutive journal IDs: leaving row 40 belongs with arriving row 41.
    // If the student was lent more than once, the descending order puts the latest lending first,
    // and only that row is read.
    db::Query arr(c);
    arr.setSql(QStringLiteral("Select A.StudentNo From XUnconvty as L inner join XUnconvty as A on A.ID=L.ID+1 "
                              "Where L.UnconvKind='借出' and L.ClassID=:C and L.StudentNo=:N and L.Name=:M and "
                              "A.UnconvKind='借入' and A.ChangeKind=0 and A.Name=:M Order By L.ID Desc"));
    arr.paramByName(QStringLiteral("C")).setValue(homeClass);
    arr.paramByName(QStringLiteral("N")).setValue(homeNo);
    arr.paramByName(QStringLiteral("M")).setValue(name);
    arr.open();
    if (arr.isEmpty())
        return; // lent to a school outside the database
    const QString copyNo = arr.fieldByName(QStringLiteral("StudentNo")).asString();
    arr.close();
    // The copy goes by the number it got on arrival, not by the home number. Excluding studentId
    // keeps the student's own row from being taken for the copy, and so from being deleted below.
    db::Query copy(c);
    copy.setSql(QStringLiteral("Select ID, ClassID, StudentKind From XStudents Where StudentNo=:N and Name=:M and "
                               "ID<>:ID"));
    copy.paramByName(QStringLiteral("N")).setValue(copyNo);
    copy.paramByName(QStringLiteral("M")).setValue(name);
    copy.paramByName(QStringLiteral("ID")).setValue(studentId);
    copy.open();
    // Several matches also end the work here, since nothing tells which of them is the copy.
    if (copy.recordCount() != 1)
        return; // the copy left the borrowing school already
    const int copyId = copy.fieldByName(QStringLiteral("ID")).value().toInt();
    const int copyClass = copy.fieldByName(QStringLiteral("ClassID")).value().toInt();
    const QString copyKind = copy.fieldByName(QStringLiteral("StudentKind")).asString();
    copy.close();
    // The class and the kind are those the copy has now, read before its row is deleted, so the
    // journal is right even if the copy changed class after the lending.
    JournalRow j;
    j.classId = copyClass;
    j.name = name;
    j.studentNo = copyNo;
    j.unconvKind = QStringLiteral("借出返校");
    j.date = today;
    j.srcClass = ClassNameOf(c, copyClass);
    j.dstClass = homeClassName;
    j.changeKind = LeavingChangeKind(copyKind);
    AppendJournalRow(c, j);
    // This has to come before the delete: CloseOpenRecords counts the students with this number
    // and name, and the copy must still be among them.
    CloseOpenRecords(c, copyNo, name);
    c->execute(QStringLiteral("Delete From XStudents Where ID=:ID"), {{"ID", copyId}});
}

} // namespace

// The search starts at the node itself, so a school node answers itself. A node without class data
// is passed over and the climb goes on to its parent.
QTreeWidgetItem* SchoolNodeOf(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        const auto* info = ui::TreeView::nodeData<TClassTreeNodeInfo>(n);
        if (info && info->CodeKind == -1)
            return n;
    }
    return nullptr;
}

std::optional<QString> ApplySchoolMove(db::Connection* c, SchoolMove kind, const SchoolMoveInput& in)
{
    const bool lending = kind == SchoolMove::Lending;
    // The unit of work opens before the row is read, so the check of the student's kind and the
    // writes that depend on it belong to one transaction.
    db::UnitOfWork work(c);
    const std::optional<QVariantMap> row = ReadStudentRow(c, in.studentId);
    if (!row)
        return std::nullopt;
    // Kind 2 refuses both moves. Kind 3 is what a lending sets below, so it refuses only a second
    // lending; a student who is lent out can still be transferred, which closes the lending record
    // and sets the kind back to 1.
    const QString studentKind = row->value(QStringLiteral("StudentKind")).toString().trimmed();
    if (studentKind == QLatin1String("2") || (lending && studentKind == QLatin1String("3")))
        return std::nullopt;
    const int classId = row->value(QStringLiteral("ClassID")).toInt();
    const QString className = ClassNameOf(c, classId);

    // Leaving record.
    AppendDetailRow(c, lending ? QStringLiteral("XOutClassJ") : QStringLiteral("XOutClassZ"),
                    {{QStringLiteral("Name"), in.name},
                     {QStringLiteral("StudentNo"), in.studentNo},
                     {QStringLiteral("ClassID"), classId},
                     {QStringLiteral("SrcClass"), className},
                     {QStringLiteral("OutDate"), in.date},
                     {QStringLiteral("To"), in.targetSchool},
                     {QStringLiteral("Note"), in.note}});
    // A lent student keeps class and number at home; only state and kind change. For a transfer
    // the row is updated further down, once the new number is known.
    if (lending)
        c->execute(QStringLiteral("Update XStudents Set State=:S, StudentKind=3 Where ID=:ID"),
                   {{"S", in.stateId}, {"ID", in.studentId}});

    JournalRow out;
    out.classId = classId;
    out.name = in.name;
    out.studentNo = in.studentNo;
    out.unconvKind = lending ? QStringLiteral("借出") : QStringLiteral("转出");
    out.date = in.date;
    out.srcClass = className;
    out.dstClass = in.targetSchool;
    out.note = in.note;
    // The kind is the one read at the start. A student of kind 0 who is being lent out gets change
    // kind 1 here, although the row already says 3.
    out.changeKind = LeavingChangeKind(studentKind);
    AppendJournalRow(c, out);

    // The number is made just before the arriving record, so one run numbers a class in sequence.
    const QString number = GenerateStudentNo(c, in.targetClassId, row->value(QStringLiteral("Sex")).toString());
    AppendDetailRow(c, lending ? QStringLiteral("XInClassJ") : QStringLiteral("XInClassZ"),
                    {{QStringLiteral("Name"), in.name},
                     {QStringLiteral("StudentNo"), number},
                     {QStringLiteral("ClassID"), in.targetClassId},
                     {QStringLiteral("InDate"), in.date},
                     {QStringLiteral("From"), in.sourceSchool},
                     {QStringLiteral("ToClass"), in.targetClassName},
                     {QStringLiteral("Note"), in.note}});

    if (lending) {
        // The copy starts as an ordinary student of kind 1 in the target class, with the new
        // number and its own arriving state. The loop then adds the remaining columns of the
        // student's row, leaving out the null ones.
        QList<QPair<QString, QVariant>> copy{{QStringLiteral("Name"), in.name},
                                             {QStringLiteral("ClassID"), in.targetClassId},
                                             {QStringLiteral("StudentNo"), number},
                                             {QStringLiteral("InSchoolDate"), in.date},
                                             {QStringLiteral("State"), in.arrivingStateId},
                                             {QStringLiteral("StudentKind"), 1}};
        for (auto it = row->cbegin(); it != row->cend(); ++it)
            if (takenOver(it.key()) && !it.value().isNull())
                copy.append({it.key(), it.value()});
        AppendDetailRow(c, QStringLiteral("XStudents"), copy);
    } else {
        // Under its new number no return finds the student: its open records end with the transfer.
        CloseOpenRecords(c, row->value(QStringLiteral("StudentNo")).toString(), row->value(QStringLiteral("Name")).toString());
        // The row changes only after its records are closed, because CloseOpenRecords looks the
        // student up by the old number and name.
        c->execute(QStringLiteral("Update XStudents Set ClassID=:C, StudentNo=:N, InSchoolDate=:D, State=:S, "
                                  "StudentKind=1 Where ID=:ID"),
                   {{"C", in.targetClassId}, {"N", number}, {"D", in.date}, {"S", in.stateId}, {"ID", in.studentId}});
    }

    // For a lending, no other journal row may be written between the leaving row and this one, and
    // the change kind must be 0: EndLendingCopy asks for exactly that when the student returns.
    JournalRow arr;
    arr.classId = in.targetClassId;
    arr.name = in.name;
    arr.studentNo = number;
    arr.unconvKind = lending ? QStringLiteral("借入") : QStringLiteral("转入");
    arr.date = in.date;
    arr.srcClass = in.sourceSchool;
    arr.dstClass = in.targetClassName;
    arr.note = in.note;
    arr.changeKind = 0;
    AppendJournalRow(c, arr);
    work.commit();
    // For a lending this is the copy's number; the student's own row keeps the old one.
    return number;
}

// The rules are static, so the reference stays valid and callers may hold on to it. The lending
// rules leave the detail table and date column empty because that return writes no detail row.
const ReturnRules& ReturnRulesOf(ReturnKind kind)
{
    static const ReturnRules resume{"XStopClass", "IsResume", "EndDate", "XResumeClass", "ResumeDate", "FX", "复学"};
    static const ReturnRules recover{"XLost", "IsUnLost", "LostDate", "XUnLost", "UnLostDate", "HS", "流失回收"};
    static const ReturnRules lent{"XOutClassJ", "IsReSchool", "To", "", "", "JF", "借出返校"};
    switch (kind) {
    case ReturnKind::Resume: return resume;
    case ReturnKind::Recover: return recover;
    case ReturnKind::ReturnLent: break;
    }
    return lent;
}

// Resume, for example, selects from XStopClass the rows whose IsResume is not 1. The names can be
// joined into the text because they come only from ReturnRulesOf.
QString OpenRecordsSql(ReturnKind kind)
{
    const ReturnRules& r = ReturnRulesOf(kind);
    // A record whose student is gone cannot be closed by a return, so it is not offered.
    return QStringLiteral("Select * From ") + r.recordTable + QStringLiteral(" as R Where ") + r.flagColumn
        + QStringLiteral(" <> 1 and exists (Select S.ID From XStudents as S Where S.StudentNo=R.StudentNo and "
                         "S.Name=R.Name)");
}

ReturnResult ApplyReturn(db::Connection* c, ReturnKind kind, const ReturnInput& in)
{
    const ReturnRules& rules = ReturnRulesOf(kind);
    db::UnitOfWork work(c);
    db::Query rec(c);
    rec.setSql(QStringLiteral("Select * From ") + db::quoteName(rules.recordTable) + QStringLiteral(" Where ID=:ID"));
    rec.paramByName(QStringLiteral("ID")).setValue(in.recordId);
    rec.open();
    // The flag is checked again inside the transaction, since the record may have been closed
    // after the clerk's list was read. Without this the same record could be returned twice.
    if (rec.isEmpty() || rec.fieldByName(rules.flagColumn).value().toInt() == 1)
        throw db::Error(QStringLiteral("该记录已不存在或已处理过。"));
    ReturnResult out;
    out.name = rec.fieldByName(QStringLiteral("Name")).asString();
    const QString recordNo = rec.fieldByName(QStringLiteral("StudentNo")).asString();
    const QString srcClass = rec.fieldByName(QStringLiteral("SrcClass")).asString();
    const int recordClass = rec.fieldByName(QStringLiteral("ClassID")).value().toInt();
    const QString to = kind == ReturnKind::ReturnLent ? rec.fieldByName(QStringLiteral("To")).asString() : QString();
    rec.close();

    // The student is the one row with the record's number and name.
    db::Query st(c);
    st.setSql(QStringLiteral("Select ID, Sex From XStudents Where StudentNo=:N and Name=:M"));
    st.paramByName(QStringLiteral("N")).setValue(recordNo);
    st.paramByName(QStringLiteral("M")).setValue(out.name);
    st.open();
    // The ID and sex left after the loop are those of the last row read, which is why any count
    // other than one is refused before they are used.
    int found = 0, studentId = 0;
    QString sex;
    for (st.first(); !st.eof(); st.next()) {
        ++found;
        studentId = st.fieldByName(QStringLiteral("ID")).value().toInt();
        sex = st.fieldByName(QStringLiteral("Sex")).asString();
    }
    st.close();
    if (found == 0)
        throw db::Error(QStringLiteral("找不到学号为 [%1] 的学生 [%2]。").arg(recordNo, out.name));
    if (found > 1)
        throw db::Error(QStringLiteral("学号为 [%1] 的学生 [%2] 不止一个。").arg(recordNo, out.name));

    JournalRow j;
    j.name = out.name;
    j.unconvKind = rules.unconvKind;
    j.changeKind = 0;
    if (kind == ReturnKind::ReturnLent) {
        c->execute(QStringLiteral("Update XStudents Set State=:S, StudentKind=1 Where ID=:ID"),
                   {{"S", in.stateId}, {"ID", studentId}});
        // The copy's leaving row is journalled here, ahead of the student's own return row, and
        // both carry today's date.
        EndLendingCopy(c, studentId, recordClass, recordNo, out.name, srcClass, in.today);
        out.studentNo = recordNo;
        j.classId = recordClass;
        j.studentNo = recordNo;
        j.date = in.today;
        // The direction is reversed against the lending: the borrowing school is now the source
        // and the home class the destination.
        j.srcClass = to;
        j.dstClass = srcClass;
    } else {
        // Only a resumption into the class of the same name keeps the old number. Someone who left
        // class A and resumes in A keeps it, but resuming in B, or any recovery, generates a new
        // one.
        out.studentNo = kind == ReturnKind::Resume && in.className == srcClass
            ? recordNo
            : GenerateStudentNo(c, in.classId, sex);
        AppendStudentDetail(c, rules.detailTable, {studentId, out.name, out.studentNo}, in.classId, {}, in.names,
                            in.values);
        // The first collected value must be the date. If it does not parse, the error also undoes
        // the detail row just appended.
        const std::optional<QDate> date = text::parseDate(in.values.value(0));
        if (!date)
            throw db::Error(QStringLiteral("“%1”不是有效的日期。").arg(in.values.value(0)));
        // A recovery counts as a new entry into the school and resets InSchoolDate; a resumption
        // leaves the earlier date alone.
        if (kind == ReturnKind::Recover)
            c->execute(QStringLiteral("Update XStudents Set ClassID=:C, StudentNo=:N, State=:S, StudentKind=1, "
                                      "InSchoolDate=:D Where ID=:ID"),
                       {{"C", in.classId}, {"N", out.studentNo}, {"S", in.stateId}, {"D", *date}, {"ID", studentId}});
        else
            c->execute(QStringLiteral("Update XStudents Set ClassID=:C, StudentNo=:N, State=:S, StudentKind=1 "
                                      "Where ID=:ID"),
                       {{"C", in.classId}, {"N", out.studentNo}, {"S", in.stateId}, {"ID", studentId}});
        j.classId = in.classId;
        j.studentNo = out.studentNo;
        j.date = *date;
        j.srcClass = srcClass;
        j.dstClass = in.className;
        // The note reaches the journal only as the last collected column: with three names, index
        // 2 passes and -1 does not. Otherwise it stays null and AppendJournalRow leaves the column
        // out.
        if (in.noteIndex >= 0 && in.noteIndex == in.names.size() - 1)
            j.note = in.values.value(in.noteIndex);
    }
    AppendJournalRow(c, j);
    // Closing the record in the same commit as the return keeps OpenRecordsSql from offering it
    // again.
    c->execute(QStringLiteral("Update ") + db::quoteName(rules.recordTable) + QStringLiteral(" Set ")
                   + db::quoteName(rules.flagColumn) + QStringLiteral("=1 Where ID=:ID"),
               {{"ID", in.recordId}});
    work.commit();
    return out;
}

} // namespace rolvane
