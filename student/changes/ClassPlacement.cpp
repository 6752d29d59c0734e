/*
 * Carries out two kinds of placement: a move between current classes and the entry of a student
 * from outside. A move reads the student and the present class, has CheckClassMove compare names
 * and graduation dates, and writes only once that answers Moved. An arrival has no present class
 * to check, so it goes straight to the number, the detail row, the student row and one journal
 * row. Both open a UnitOfWork before their first database call and commit it just before returning
 * success, so a refusal or an exception leaves without a commit.
 */
#include "student/changes/ClassPlacement.h"

#include "framework/helpers/ClassTree.h"
#include "framework/codes/StudentNo.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Dates.h"

namespace rolvane {

namespace {

// A negative noteIndex means that no note was collected; the journal then gets a null variant, not
// an empty text.
QVariant noteOf(const CollectedValues& v)
{
    return v.noteIndex >= 0 ? QVariant(v.values.value(v.noteIndex)) : QVariant();
}

// The column may arrive as text or as a date type. Null and unreadable text both become an invalid
// QDate, so callers need only test isValid().
QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QString)
        return text::parseDate(v.toString()).value_or(QDate());
    return v.toDate();
}

} // namespace

QList<ClassEntry> CurrentClassEntries(db::Connection* c)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select ID, UnitCode_c, OverDate From XClassStru where CodeKind=1"));
    q.open();
    QList<ClassEntry> out;
    for (q.first(); !q.eof(); q.next()) {
        ClassEntry e;
        e.id = q.fieldByName(QStringLiteral("ID")).value().toInt();
        e.name = q.fieldByName(QStringLiteral("UnitCode_c")).asString();
        const QDate over = dateOf(q.fieldByName(QStringLiteral("OverDate")).value());
        e.overDate = over.isValid() ? text::shortDate(over) : QString();
        out << e;
    }
    return out;
}

// The name test comes first, so a class change into the same name is reported as that even when a
// graduation date is missing.
MoveOutcome CheckClassMove(MoveKind kind, const QString& currentName, const QDate& currentOver,
                           const QString& targetName, const QDate& targetOver)
{
    if (kind == MoveKind::ChangeClass && targetName == currentName)
        return MoveOutcome::RefusedSameName;
    if (!currentOver.isValid() || !targetOver.isValid())
        return MoveOutcome::RefusedDate;
    // With a current class ending 2025-07-01, a target ending 2026-07-01 suits a demotion and one
    // ending 2024-07-01 a skipped grade; a class change needs exactly 2025-07-01.
    switch (kind) {
    case MoveKind::Demotion:
        return currentOver < targetOver ? MoveOutcome::Moved : MoveOutcome::RefusedDate;
    case MoveKind::SkipGrade:
        return currentOver > targetOver ? MoveOutcome::Moved : MoveOutcome::RefusedDate;
    case MoveKind::ChangeClass:
        return currentOver == targetOver ? MoveOutcome::Moved : MoveOutcome::RefusedDate;
    }
    return MoveOutcome::RefusedDate;
}

MoveOutcome MoveStudentToClass(db::Connection* c, const ClassMoveRules& rules, const StudentRef& s,
                               const TargetClass& target, const CollectedValues& values)
{
    db::UnitOfWork work(c);
    const std::optional<QVariantMap> row = ReadStudentRow(c, s.id);
    if (!row)
        return MoveOutcome::RefusedKind;
    const QString kind = row->value(QStringLiteral("StudentKind")).toString().trimmed();
    // Kinds 2 and 3 are refused here; any other value, an empty one included, goes on to the class
    // check.
    if (kind == QLatin1String("2") || kind == QLatin1String("3"))
        return MoveOutcome::RefusedKind;

    const int classId = row->value(QStringLiteral("ClassID")).toInt();
    db::Query cls(c);
    cls.setSql(QStringLiteral("Select UnitCode_c, OverDate From XClassStru Where ID=:ID"));
    cls.paramByName(QStringLiteral("ID")).setValue(classId);
    cls.open();
    const QString currentName = cls.isEmpty() ? QString() : cls.fieldByName(QStringLiteral("UnitCode_c")).asString();
    // Without a class row the date stays invalid, so CheckClassMove cannot answer Moved for such a
    // student.
    const QDate currentOver = cls.isEmpty() ? QDate() : dateOf(cls.fieldByName(QStringLiteral("OverDate")).value());
    cls.close();

    const MoveOutcome check = CheckClassMove(rules.kind, currentName, currentOver, target.name, target.overDate);
    if (check != MoveOutcome::Moved)
        return check;

    // The number comes before the rows, so the next student into the same class counts it as taken.
    const QString newNo = rules.kind == MoveKind::ChangeClass
        ? s.studentNo
        : GenerateStudentNo(c, target.id, row->value(QStringLiteral("Sex")).toString());

    AppendStudentDetail(c, rules.detailTable, s, classId, {{QStringLiteral("SrcClass"), currentName}}, values.names,
                        values.values);

    JournalRow leaving = LeavingJournalRow(s, classId, currentName, rules.unconvKind, values.values, kind);
    leaving.dstClass = target.name;
    leaving.note = noteOf(values);
    AppendJournalRow(c, leaving);

    // The copy is taken after dstClass and note are set, so both rows carry them; the arriving row
    // then differs in class, number and changeKind.
    JournalRow arriving = leaving;
    arriving.classId = target.id;
    arriving.studentNo = newNo;
    arriving.changeKind = 0;
    AppendJournalRow(c, arriving);

    // For a class change newNo is the number handed in with s, so the student keeps it.
    c->execute(QStringLiteral("Update XStudents Set ClassID=:C, StudentNo=:N, StudentKind=1 Where ID=:ID"),
               {{"C", target.id}, {"N", newNo}, {"ID", s.id}});
    work.commit();
    return MoveOutcome::Moved;
}

ArrivalResult EnterArrivingStudent(db::Connection* c, const ArrivalRules& rules, const ArrivingStudent& s)
{
    const CollectedValues& v = s.values;
    // value() gives an empty string for an index outside the list, so a column that was not
    // collected leaves its text empty instead of failing.
    const QString name = v.values.value(v.indexOf(QStringLiteral("Name")));
    const QString date = v.values.value(v.indexOf(QStringLiteral("InDate")));
    const QString from = v.values.value(v.indexOf(QStringLiteral("From")));

    db::UnitOfWork work(c);
    ArrivalResult out;
    const int state = GetStateID(c, rules.actionCode);
    out.studentNo = GenerateStudentNo(c, s.classId, s.sex);

    QList<QPair<QString, QVariant>> detail;
    for (int i = 0; i < v.names.size(); ++i)
        detail.append({v.names.at(i), v.values.value(i)});
    detail.append({QStringLiteral("StudentNo"), out.studentNo});
    detail.append({QStringLiteral("ClassID"), s.classId});
    AppendDetailRow(c, rules.detailTable, detail);

    // The answer of this insert becomes the new student's id. InSchoolDate takes the date text as
    // collected, while the journal row below gets it parsed.
    out.studentId = AppendDetailRow(c, QStringLiteral("XStudents"),
                                    {{QStringLiteral("Name"), name},
                                     {QStringLiteral("Sex"), s.sex},
                                     {QStringLiteral("ClassID"), s.classId},
                                     {QStringLiteral("StudentNo"), out.studentNo},
                                     {QStringLiteral("InSchoolDate"), date},
                                     {QStringLiteral("State"), state},
                                     {QStringLiteral("StudentKind"), 1}});

    JournalRow j;
    j.classId = s.classId;
    j.name = name;
    j.studentNo = out.studentNo;
    j.unconvKind = rules.unconvKind;
    j.date = text::parseDate(date).value_or(QDate());
    // There is no source class for an arrival, so the text entered under From takes its place.
    j.srcClass = from;
    j.dstClass = s.className;
    j.changeKind = 0;
    j.note = noteOf(v);
    AppendJournalRow(c, j);
    work.commit();
    return out;
}

} // namespace rolvane
