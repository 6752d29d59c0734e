/*
 * Tests the statistics centre from its counting functions up to its windows. The fixture builds a
 * small school and puts students through the rules of the change windows, so the journals counted
 * here are written by program code. A statistic first defines the columns of a memory table and
 * then fills one or more rows for each chosen unit; rowsOf() turns a row into text with "|"
 * between the cells. Results are compared with fixed rows and with separate SQL counts. Later
 * tests run the centre itself, with CentreRun answering its two dialogs beforehand.
 */
#include "framework/startup/LDml.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "framework/helpers/ClassTree.h"
#include "student/changes/ClassPlacement.h"
#include "student/changes/DChangeClass.h"
#include "student/changes/DLeaveSch.h"
#include "student/changes/DMissof.h"
#include "student/changes/DOptGrade.h"
#include "student/changes/DOutClass.h"
#include "student/changes/DOutSch.h"
#include "student/changes/DBorrow.h"
#include "student/changes/DJoinSch.h"
#include "student/changes/DRecording.h"
#include "student/changes/DStopClass.h"
#include "student/changes/SchoolMoves.h"
#include "student/changes/Unconvty.h"
#include "student/statistics/LNewTolal.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTStudBase.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/TotalsStats.h"
#include "student/shell/LMain.h"
#include "support/Installation.h"
#include "support/TableRows.h"
#include "support/Seams.h"
#include "support/TotalsSignals.h"
#include "support/Units.h"

#include <QAction>
#include <QProgressBar>
#include <QStackedWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// A school with 一年级 (一(1)班 and the empty 一(2)班) and 二年级 (二(1)班).
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
    // The codes nest by prefix: a class code begins with the code of its grade and that with the
    // school's. "Like code%" therefore selects a unit with everything below it.
    QString grade1 = school + "0", class11 = school + "00", class12 = school + "01";
    QString grade2 = school + "1", class21 = school + "10";
    int id11 = 0, id12 = 0, id21 = 0;

    // Keeps the IDs of the three classes, because student rows refer to ClassID while the
    // statistics are asked for by unit code.
    Fixture()
    {
        EXPECT_TRUE(dml.open());
        unit(grade1, "一年级", school, 2, 0);
        id11 = unit(class11, "一(1)班", grade1, 3, 1);
        id12 = unit(class12, "一(2)班", grade1, 3, 1);
        unit(grade2, "二年级", school, 2, 0);
        id21 = unit(class21, "二(1)班", grade2, 3, 1);
    }
    // Clears the global centre pointer even when a test ended early.
    ~Fixture() { LTotalsF = nullptr; }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind);
    }
    // Students hold their state as an ID from the code table, so the name is looked up within the
    // code type 学生状态.
    int stateId(const char* name)
    {
        return c->scalar(QStringLiteral("Select ID from XCodeData where CodeTypeName='学生状态' and CodeValue=:V"),
                         {{"V", QString::fromUtf8(name)}})
            .toInt();
    }
    // Adds n plain rows without a student number, for counts where the person does not matter. A
    // null sex is stored as NULL, while an empty string stays an empty string; the grouping tests
    // need both.
    void students(int classId, int n, int kind, const char* state, const QString& sex = QStringLiteral("男"))
    {
        for (int i = 0; i < n; ++i)
            c->execute(QStringLiteral("Insert Into XStudents (ClassID, Name, Sex, State, StudentKind) "
                                      "Values (:C, :N, :S, :T, :K)"),
                       {{"C", classId}, {"N", QStringLiteral("学生")}, {"S", sex.isNull() ? QVariant() : sex},
                        {"T", stateId(state)}, {"K", kind}});
    }
    // Writes the rows directly, so a kind can be stored that the windows would not offer, such as
    // an empty one.
    void record(const char* table, int classId, const char* kind, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            c->execute(QStringLiteral("Insert Into %1 (ClassID, Kind) Values (:C, :K)").arg(QString::fromUtf8(table)),
                       {{"C", classId}, {"K", QString::fromUtf8(kind)}});
    }
    void leavers(int classId, int n)
    {
        for (int i = 0; i < n; ++i)
            c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, ChangeKind) Values (:C, 1)"), {{"C", classId}});
    }
    int student(int classId, int kind, const QString& name, const char* state = "在校")
    {
        // The number is the row count plus one, padded to three digits: S001, S002 and so on.
        // Withdrawn students leave this table and lower the count, so create the students before
        // removing one, or a number is given twice.
        const int n = c->scalar(QStringLiteral("Select Count(*) From XStudents")).toInt() + 1;
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, Name, StudentNo, Sex, State, StudentKind) "
                                  "Values (:C, :N, :S, '男', :T, :K)"),
                   {{"C", classId}, {"N", name}, {"S", QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'))},
                    {"T", stateId(state)}, {"K", kind}});
        // The highest ID belongs to the row just inserted, as nothing else writes to the table in
        // between.
        return c->scalar(QStringLiteral("Select Max(ID) From XStudents")).toInt();
    }
    StudentRef ref(int id)
    {
        // The row is dereferenced without a check, so the student must still be in the registry.
        const QVariantMap row = *ReadStudentRow(c, id);
        return {id, row.value("Name").toString(), row.value("StudentNo").toString()};
    }
    // A leaving change through the rules of its window, dated the first of March.
    template <class Window> void leave(int id, const QString& dateColumn)
    {
        // The window is built for its rules and is not shown. The change then goes through the
        // same function with the same rules, just without the input form.
        Window w(nullptr);
        const LeavingRules& r = w.rules();
        CollectedValues v;
        v.names = {dateColumn};
        v.values = {QStringLiteral("2026-3-1")};
        // A window whose rules have no action code gives no new state; -1 says so.
        const int state = r.actionCode.isEmpty() ? -1 : GetStateID(c, r.actionCode);
        ApplyLeavingChange(c, LeavingChangeOf(r, v, state), ref(id), *ReadStudentRow(c, id));
    }
    // The windows differ in the name of their date column, which must match the journal they write
    // to.
    void suspend(int id) { leave<TDStopClassF>(id, QStringLiteral("StopDate")); }
    void dropOut(int id) { leave<TDMissofF>(id, QStringLiteral("LostDate")); }
    void lendOut(int id) { leave<TDOutClassF>(id, QStringLiteral("OutDate")); }
    void withdraw(int id) { leave<TDLeaveSchF>(id, QStringLiteral("LeaveDate")); }
    // A class move through the class-change or demotion rules of its window.
    template <class Window> void move(int id, int classId)
    {
        Window w(nullptr);
        CollectedValues v;
        v.names = {QStringLiteral("ChgDate")};
        v.values = {QStringLiteral("2026-3-1")};
        // The graduation date of the target class is passed along with the move, so overDates()
        // has to run before a test moves students.
        const QDate over = c->scalar(QStringLiteral("Select OverDate From XClassStru Where ID=:I"), {{"I", classId}}).toDate();
        // A refused move would make the expected rows meaningless. The ASSERT leaves just this
        // helper, though, and the calling test continues.
        ASSERT_EQ(MoveStudentToClass(c, w.rules(), ref(id), {classId, ClassNameOf(c, classId), over}, v),
                  MoveOutcome::Moved);
    }
    // Resumption or recovery of the student's open record into a class, as the wizard applies it.
    void comeBack(ReturnKind kind, int classId)
    {
        const ReturnRules& r = ReturnRulesOf(kind);
        ReturnInput in;
        // Takes the latest record of the table and not one of a given student. When two namesakes
        // were suspended one after the other, it is the later one who comes back.
        in.recordId = c->scalar(QStringLiteral("Select Max(ID) From %1").arg(r.recordTable)).toInt();
        in.classId = classId;
        in.className = ClassNameOf(c, classId);
        // The date column depends on the kind of return, while the target class is stored by name
        // under ToClass for both kinds used here.
        in.names = {r.dateColumn, QStringLiteral("ToClass")};
        in.values = {QStringLiteral("2026-4-1"), in.className};
        in.stateId = GetStateID(c, r.actionCode);
        ApplyReturn(c, kind, in);
    }
    void transferOut(int id) { leave<TDOutSchF>(id, QStringLiteral("OutDate")); }
    // A student borrowed (or transferred) in from outside, as the arrival window enters him.
    template <class Window> int arrive(int classId, const QString& name, const QString& date)
    {
        // Enters a student from 外校. He gets no number starting with S, which lets the ratio test
        // count arrivals and enrolled students separately.
        Window w(nullptr);
        ArrivingStudent a;
        a.sex = QStringLiteral("男");
        a.values.names = {"Name", "InDate", "From", "ToClass"};
        a.values.values = {name, date, QStringLiteral("外校"), ClassNameOf(c, classId)};
        a.classId = classId;
        a.className = ClassNameOf(c, classId);
        return EnterArrivingStudent(c, w.rules(), a).studentId;
    }
    // A transfer into a class of a second school of the database, nested under the first.
    void transferToOtherSchool(int id)
    {
        // The code of the second school begins with that of the first, so its classes still count
        // as part of the first school but not of 一年级.
        const QString other = school + "9";
        unit(other, "二校", school, 2, -1);
        const int target = unit(other + "0", "二校一班", other, 3, 1);
        SchoolMoveInput in;
        in.studentId = id;
        in.name = ref(id).name;
        in.studentNo = ref(id).studentNo;
        in.targetClassId = target;
        in.targetClassName = ClassNameOf(c, target);
        in.sourceSchool = ClassNameOf(c, c->scalar(QStringLiteral("Select ID From XClassStru Where UnitCode=:C"),
                                                   {{"C", school}}).toInt());
        in.targetSchool = QStringLiteral("二校");
        in.date = QDate(2026, 3, 1);
        in.stateId = GetStateID(c, QStringLiteral("ZR"));
        ASSERT_TRUE(ApplySchoolMove(c, SchoolMove::Transfer, in).has_value());
    }
    // The return of the latest lending.
    void returnLent()
    {
        ReturnInput in;
        // Picks the latest lending, so a test may have just one that is to be returned, made last.
        in.recordId = c->scalar(QStringLiteral("Select Max(ID) From XOutClassJ")).toInt();
        in.today = QDate(2026, 4, 1);
        in.stateId = GetStateID(c, ReturnRulesOf(ReturnKind::ReturnLent).actionCode);
        ApplyReturn(c, ReturnKind::ReturnLent, in);
    }
    // Graduation dates that allow class changes within a grade and demotions from 二年级 to 一年级.
    void overDates()
    {
        // 一年级 graduates in 2027 and 二年级 in 2026. Two classes of a grade share a date, and a
        // demotion leads to the later one.
        c->execute(QStringLiteral("Update XClassStru Set OverDate=#2027-7-1# Where UnitCode Like :G"), {{"G", grade1 + "%"}});
        c->execute(QStringLiteral("Update XClassStru Set OverDate=#2026-7-1# Where UnitCode Like :G"), {{"G", grade2 + "%"}});
    }
    // The ratio fixture in 一(1)班, made by the status changes: 12 students enrolled from the start of
    // whom 2 withdrew, and 6 who joined later, of whom one is suspended, one dropped out, one lent out.
    void ratioFixture()
    {
        // Kind 0 is a student enrolled from the start, kind 1 one who joined later. Of 18 students
        // 16 stay in the registry after the two withdrawals, and 13 of them are attending: 10 of
        // the first group and 3 of the second.
        QList<int> first, later;
        for (int i = 0; i < 12; ++i)
            first << student(id11, 0, QStringLiteral("甲%1").arg(i));
        for (int i = 0; i < 6; ++i)
            later << student(id11, 1, QStringLiteral("乙%1").arg(i));
        withdraw(first.at(0));
        withdraw(first.at(1));
        suspend(later.at(0));
        dropOut(later.at(1));
        lendOut(later.at(2));
    }
    TotalsUnits units(const QStringList& codes, const QStringList& names) { return {codes, names}; }
};

TEST(StudentTotals, RatiosOfAUnitAndOfAnEmptyOne)
{
    // For 一年级 10 of 12 enrolled students remain, 83.33%. The second half adds the 3 later ones
    // still attending: 13 of 15, 86.67%, which leaves a loss of 13.33%. In the empty class the
    // rates are a plain 0.00, without a division by zero or a percent sign.
    Fixture f;
    f.ratioFixture();
    ds::MemTable t;
    DefineRatioColumns(t);
    db::Query q(f.c);
    int steps = 0;
    FillRatioRows(q, t, f.units({f.grade1, f.class12}, {"一年级", "一(2)班"}), [&] { ++steps; });
    EXPECT_EQ(t.fieldNames(),
              (QStringList{"统计单位名称", "招生人数", "直升人数", "直升率", "进编总人数", "毕业学生人数", "巩固率", "流失率"}));
    EXPECT_EQ(rowsOf(t), (QStringList{"一年级|12|10|83.33%|15|13|86.67%|13.33%", "一(2)班|0|0|0.00|0|0|0.00|0.00"}));
    EXPECT_EQ(steps, 4);
}

// Three students enrolled from the start in 一(1)班 and three in 二(1)班; one change each. A move
// between classes of a unit, or a return into one of them, is neither a loss nor an entrant there.
TEST(StudentTotals, RatiosCountOnlyLeavingTheUnit)
{
    // The cells after the name are 招生人数, 直升人数, 直升率, 进编总人数, 毕业学生人数, 巩固率 and 流失率. After a class
    // change 一(1)班 keeps 2 of 3, 66.67%, and loses 33.33%, while 一年级 still has 3 of 3 because both
    // classes belong to it.
    struct Case {
        const char* what;
        std::function<void(Fixture&, int one, int two)> change; // one: a student of 一(1)班, two: of 二(1)班
        QStringList rows; // school, 一年级, 一(1)班, 二年级
    } cases[] = {
        {"class change",
         [](Fixture& f, int one, int) { f.move<TDChangeClassF>(one, f.id12); },
         {"学校|6|6|100.00%|6|6|100.00%|0.00%", "一年级|3|3|100.00%|3|3|100.00%|0.00%",
          "一(1)班|3|2|66.67%|3|2|66.67%|33.33%", "二年级|3|3|100.00%|3|3|100.00%|0.00%"}},
        {"demotion into the other grade",
         [](Fixture& f, int, int two) { f.move<TDOptGradeF>(two, f.id11); },
         {"学校|6|6|100.00%|6|6|100.00%|0.00%", "一年级|3|3|100.00%|4|4|100.00%|0.00%",
          "一(1)班|3|3|100.00%|4|4|100.00%|0.00%", "二年级|3|2|66.67%|3|2|66.67%|33.33%"}},
        {"suspension, still open",
         [](Fixture& f, int one, int) { f.suspend(one); },
         {"学校|6|5|83.33%|6|5|83.33%|16.67%", "一年级|3|2|66.67%|3|2|66.67%|33.33%",
          "一(1)班|3|2|66.67%|3|2|66.67%|33.33%", "二年级|3|3|100.00%|3|3|100.00%|0.00%"}},
        {"suspension and resumption into the other class of the grade",
         [](Fixture& f, int one, int) {
             // The student is back in the grade but in its other class, so the loss remains for
             // 一(1)班 and disappears for 一年级 and the school.
             f.suspend(one);
             f.comeBack(ReturnKind::Resume, f.id12);
         },
         {"学校|6|6|100.00%|6|6|100.00%|0.00%", "一年级|3|3|100.00%|3|3|100.00%|0.00%",
          "一(1)班|3|2|66.67%|3|2|66.67%|33.33%", "二年级|3|3|100.00%|3|3|100.00%|0.00%"}},
        {"drop-out recovered into the other grade",
         [](Fixture& f, int one, int) {
             // For 二年级 the returning student is an entrant: its 3 enrolled students stay 3, and
             // the total rises to 4 of 4. 一年级 has lost him, and the school has not.
             f.dropOut(one);
             f.comeBack(ReturnKind::Recover, f.id21);
         },
         {"学校|6|6|100.00%|6|6|100.00%|0.00%", "一年级|3|2|66.67%|3|2|66.67%|33.33%",
          "一(1)班|3|2|66.67%|3|2|66.67%|33.33%", "二年级|3|3|100.00%|4|4|100.00%|0.00%"}},
        {"class change, then withdrawal",
         [](Fixture& f, int one, int) {
             // He withdraws from 一(2)班, having left 一(1)班 before. That class must count him as
             // lost once, 2 of 3, although two journal rows concern him.
             f.move<TDChangeClassF>(one, f.id12);
             f.withdraw(one);
         },
         {"学校|6|5|83.33%|6|5|83.33%|16.67%", "一年级|3|2|66.67%|3|2|66.67%|33.33%",
          "一(1)班|3|2|66.67%|3|2|66.67%|33.33%", "二年级|3|3|100.00%|3|3|100.00%|0.00%"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f;
        // Needed before k.change(), because the moves depend on the graduation dates.
        f.overDates();
        int one = 0, two = 0;
        // one and two end up as the last student created in each class, the ones the change is
        // applied to.
        for (int i = 0; i < 3; ++i) {
            one = f.student(f.id11, 0, QStringLiteral("甲%1").arg(i));
            two = f.student(f.id21, 0, QStringLiteral("乙%1").arg(i));
        }
        k.change(f, one, two);
        ds::MemTable t;
        DefineRatioColumns(t);
        db::Query q(f.c);
        FillRatioRows(q, t, f.units({f.school, f.grade1, f.class11, f.grade2}, {"学校", "一年级", "一(1)班", "二年级"}));
        EXPECT_EQ(rowsOf(t), k.rows);
        // 毕业学生人数 against a count of the students attending now.
        const int attending = f.c->scalar(QStringLiteral("Select Count(*) From XStudents Where StudentKind in (0, 1)")).toInt();
        // Counting from 0, cell 5 is 毕业学生人数, as cell 0 is the unit's name. The school comes first
        // in the list, and its count covers the attending students of the whole table.
        EXPECT_EQ(rowsOf(t).value(0).section('|', 5, 5), QString::number(attending));
    }
}

// Each leaving row is tied to its own student: a namesake's arrival or return does not make a
// student who left the unit one who stayed in it. Rows: 学校, 一年级, 一(1)班, 一(2)班, 二年级.
TEST(StudentTotals, RatiosTieEachLeavingToItsOwnStudent)
{
    // These rows start at 招生人数, as the unit's name is cut off below. In lost, 1 student enrolled
    // and 0 remained, and with the namesake 2 came in and 1 is there: 50% kept and 50% lost.
    const QString lost = QStringLiteral("1|0|0.00%|2|1|50.00%|50.00%"); // one left, a namesake joined
    const QString kept = QStringLiteral("1|1|100.00%|1|1|100.00%|0.00%");
    // A unit without students has no percentages, just 0.00.
    const QString none = QStringLiteral("0|0|0.00|0|0|0.00|0.00");
    const QString name = QStringLiteral("朱涛");
    struct Case {
        const char* what;
        std::function<void(Fixture&)> changes;
        QStringList rows;
    } cases[] = {
        {"a class change, then a transfer out; a namesake borrowed in",
         [&](Fixture& f) {
             // He leaves the school from 一(2)班, the class he had changed to. Matching by name
             // would take the borrowed namesake for him and report no loss. 一(2)班, where he
             // neither started nor stayed, shows nothing.
             const int id = f.student(f.id11, 0, name);
             f.move<TDChangeClassF>(id, f.id12);
             f.transferOut(id);
             f.arrive<TDBorrowF>(f.id11, name, QStringLiteral("2026-3-1"));
         },
         {lost, lost, lost, none, none}},
        {"namesakes of one class suspended, only the later one resumed into the other class",
         [&](Fixture& f) {
             // comeBack() takes the latest suspension, so later returns and first stays away.
             // 一(1)班 counts 1 enrolled and 0 present, since later now belongs to 一(2)班, which
             // shows him as 1 of 1.
             const int first = f.student(f.id11, 0, name);
             const int later = f.arrive<TDJoinSchF>(f.id11, name, QStringLiteral("2025-9-1"));
             f.suspend(first);
             f.suspend(later);
             f.comeBack(ReturnKind::Resume, f.id12);
         },
         {lost, lost, "1|0|0.00%|1|0|0.00%|100.00%", "0|0|0.00|1|1|100.00%|0.00%", none}},
        {"namesakes of one class suspended, only the later one resumed into the same class",
         [&](Fixture& f) {
             // The same two students, but later returns to 一(1)班: 2 came in there and 1 is
             // present, so the class has the same row as the grade and the school.
             const int first = f.student(f.id11, 0, name);
             const int later = f.arrive<TDJoinSchF>(f.id11, name, QStringLiteral("2025-9-1"));
             f.suspend(first);
             f.suspend(later);
             f.comeBack(ReturnKind::Resume, f.id11);
         },
         {lost, lost, lost, none, none}},
        {"a class change, then a suspension and a resumption back into the first class",
         [&](Fixture& f) {
             // He ends where he began, so no unit has lost him, and 一(2)班, which he only passed
             // through, counts neither an entrant nor a loss.
             const int id = f.student(f.id11, 0, name);
             f.move<TDChangeClassF>(id, f.id12);
             f.suspend(id);
             f.comeBack(ReturnKind::Resume, f.id11);
         },
         {kept, kept, kept, none, none}},
        {"a lending returned; a namesake borrowed into the other class",
         [&](Fixture& f) {
             // The namesake arrives while the student is still there, and in the other class. The
             // return must cancel the lending of the student himself: 一(1)班 has 1 of 1, and the
             // grade has 2 of 2 with the borrowed one.
             const int id = f.student(f.id11, 0, name);
             f.arrive<TDBorrowF>(f.id12, name, QStringLiteral("2026-3-1"));
             f.lendOut(id);
             f.returnLent();
         },
         {"1|1|100.00%|2|2|100.00%|0.00%", "1|1|100.00%|2|2|100.00%|0.00%", kept, "0|0|0.00|1|1|100.00%|0.00%", none}},
        {"a lending not returned; a namesake borrowed in next",
         [&](Fixture& f) {
             // The counterpart of the case before: the lending stays open, and the arrival of a
             // namesake in the same class must not be taken for the return.
             f.lendOut(f.student(f.id11, 0, name));
             f.arrive<TDBorrowF>(f.id11, name, QStringLiteral("2026-3-1"));
         },
         {lost, lost, lost, none, none}},
        {"two moves of one student: a demotion into 一年级, then a class change there",
         [&](Fixture& f) {
             // 一(1)班 is a stop between two moves and shows nothing. For 一年级 and 一(2)班 he is an
             // entrant, 1 of 1, and 二年级 has lost its one student.
             const int id = f.student(f.id21, 0, name);
             f.move<TDOptGradeF>(id, f.id11);
             f.move<TDChangeClassF>(id, f.id12);
         },
         {kept, "0|0|0.00|1|1|100.00%|0.00%", none, "0|0|0.00|1|1|100.00%|0.00%", "1|0|0.00%|1|0|0.00%|100.00%"}},
        {"a transfer to another school of the database; a namesake transferred out of it that day",
         [&](Fixture& f) {
             // Both leave 一年级, so the grade has 0 of 2. The school has 1 of 2, because the class
             // he is transferred to lies in a school nested under it, while the namesake is really
             // gone.
             const int id = f.student(f.id11, 0, name);
             f.transferOut(f.student(f.id12, 0, name));
             f.transferToOtherSchool(id);
         },
         {"2|1|50.00%|2|1|50.00%|50.00%", "2|0|0.00%|2|0|0.00%|100.00%", "1|0|0.00%|1|0|0.00%|100.00%",
          "1|0|0.00%|1|0|0.00%|100.00%", none}},
        {"two class changes of one student, and a namesake who left",
         [&](Fixture& f) {
             // The student goes to 一(2)班 and back, so 一(1)班 kept him. The namesake withdrew from
             // 一(2)班, which therefore shows 0 of 1, and the grade shows 1 of 2.
             const int id = f.student(f.id11, 0, name);
             f.withdraw(f.student(f.id12, 0, name));
             f.move<TDChangeClassF>(id, f.id12);
             f.move<TDChangeClassF>(id, f.id11);
         },
         {"2|1|50.00%|2|1|50.00%|50.00%", "2|1|50.00%|2|1|50.00%|50.00%", kept, "1|0|0.00%|1|0|0.00%|100.00%", none}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f;
        f.overDates();
        k.changes(f);
        ds::MemTable t;
        DefineRatioColumns(t);
        db::Query q(f.c);
        FillRatioRows(q, t,
                      f.units({f.school, f.grade1, f.class11, f.class12, f.grade2}, {"学校", "一年级", "一(1)班", "一(2)班", "二年级"}));
        QStringList got = rowsOf(t);
        // Cuts off the unit's name. The cells then count from 0 at 招生人数, with 进编总人数 at 3 and
        // 毕业学生人数 at 4, one less than in the test above.
        for (QString& row : got)
            row = row.section('|', 1);
        // Compared as one std::string, so a failure prints readable text for all the units
        // together.
        EXPECT_EQ(got.join(" ; ").toStdString(), k.rows.join(" ; ").toStdString());
        // 招生人数 and 进编总人数 of the school by hand: the persons enrolled from the start (their
        // numbers, kept in the registry or the journal) and those who came from outside.
        const int fromStart = f.c->scalar(QStringLiteral("Select Count(*) From (Select StudentNo From XStudents Where "
                                                         "StudentNo Like 'S%' Union Select StudentNo From XUnconvty "
                                                         "Where StudentNo Like 'S%')"))
                                  .toInt();
        // arrive() gives 外校 as the origin, which marks the journal rows of those who came from
        // outside.
        const int fromOutside = f.c->scalar(QStringLiteral("Select Count(*) From XUnconvty Where SrcClass='外校'")).toInt();
        EXPECT_EQ(got.value(0).section('|', 0, 0), QString::number(fromStart));
        EXPECT_EQ(got.value(0).section('|', 3, 3), QString::number(fromStart + fromOutside));
        // 毕业学生人数 of every unit against a count of its attending students.
        const QStringList codes{f.school, f.grade1, f.class11, f.class12, f.grade2};
        // The school's totals were checked above; here the number present is checked for each of
        // the five units, in the order in which they were passed to FillRatioRows().
        for (int i = 0; i < codes.size(); ++i)
            EXPECT_EQ(got.value(i).section('|', 4, 4),
                      f.c->scalar(QStringLiteral("Select Count(*) From XStudents Where StudentKind not in (2, 3) and "
                                                 "ClassID in (Select ID From XClassStru Where UnitCode Like :U)"),
                                  {{"U", codes.at(i) + "%"}})
                          .toString())
                << codes.at(i).toStdString();
    }
}

TEST(StudentTotals, LongNamesAndValuesFitTheirColumns)
{
    Fixture f;
    const QString longName = QString(40, QChar(0x73ed)); // an edited unit name of 40 characters
    const QString address = QString(60, QChar(0x8def));
    f.c->execute(QStringLiteral("Insert Into XStudents (ClassID, HomeAddress, StudentKind) Values (:C, :A, 0)"),
                 {{"C", f.id11}, {"A", address}});
    ds::MemTable ratios;
    // The width of the unit column is worked out from the names to be shown, so a long edited name
    // is not cut off.
    DefineRatioColumns(ratios, UnitColumnWidth({longName}));
    db::Query q(f.c);
    FillRatioRows(q, ratios, f.units({f.class11}, {longName}));
    EXPECT_EQ(ratios.field(0).asString(), longName);

    std::vector<BasicColumn> columns{{QStringLiteral("HomeAddress"), QStringLiteral("家庭地址")}};
    // Must come before DefineBasicColumns(), which lays out the table from what is set in the
    // columns here. The address of 60 characters comes back whole only if its column is wide
    // enough.
    SizeBasicColumns(q, columns);
    ds::MemTable basic;
    DefineBasicColumns(basic, columns, UnitColumnWidth({longName}));
    FillBasicRows(q, basic, columns, f.units({f.class11}, {longName}));
    EXPECT_EQ(rowsOf(basic), QStringList{longName + "|" + address + "|1"});

    // Dates are written in the short date form.
    f.c->execute(QStringLiteral("Update XStudents Set BornDate=#2010-03-05#"));
    // The class has a single student, the one inserted above, so one group with a count of 1 is
    // expected.
    std::vector<BasicColumn> born{{QStringLiteral("BornDate"), QStringLiteral("出生日期")}};
    SizeBasicColumns(q, born);
    ds::MemTable dates;
    DefineBasicColumns(dates, born);
    FillBasicRows(q, dates, born, f.units({f.class11}, {"一(1)班"}));
    // The stored 2010-03-05 is shown as 2010-3-5, without leading zeros.
    EXPECT_EQ(rowsOf(dates), QStringList{"一(1)班|2010-3-5|1"});
}

TEST(StudentTotals, RatesRoundHalfAwayFromZero)
{
    // Going by the cases, the counts are those kept from the start, those lost from the start,
    // those who came later and those present now. {1, 7, 0, 1} gives 1 + 7 = 8 enrolled, 1 kept or
    // 12.50%, 8 + 0 = 8 in all, 1 present and a loss of 87.50%. With nobody enrolled the first
    // rate is 0.00 without a percent sign.
    struct Case {
        RatioCounts r;
        QStringList values;
    } cases[] = {
        // 1/8 = 12.5%: exactly two decimals; 1/3 rounds down; 2/3 up.
        {{1, 7, 0, 1}, {"8", "1", "12.50%", "8", "1", "12.50%", "87.50%"}},
        {{1, 2, 0, 2}, {"3", "1", "33.33%", "3", "2", "66.67%", "33.33%"}},
        // 1/1600 = 0.0625%: half of the last digit goes up.
        {{1, 1599, 0, 1599}, {"1600", "1", "0.06%", "1600", "1599", "99.94%", "0.06%"}},
        {{0, 0, 4, 4}, {"0", "0", "0.00", "4", "4", "100.00%", "0.00%"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RatioValues(c.r), c.values) << c.values.join(',').toStdString();
}

TEST(StudentTotals, StatesCountNestedUnitsAndZeroCells)
{
    Fixture f;
    f.ratioFixture();
    ds::MemTable t;
    // The column names come from the code table, so a state that no student holds has a column
    // too.
    const QStringList states = StateColumnNames(f.dml.ADOQyCodes);
    // The query is shared with the rest of the data module, so it must be closed again after the
    // names are read.
    EXPECT_FALSE(f.dml.ADOQyCodes.active());
    ASSERT_TRUE(states.contains(QStringLiteral("在校")));
    // The code table also has an entry that is not a state for display, and it must not become a
    // column.
    EXPECT_FALSE(states.contains(QStringLiteral("#Keep Kind#")));
    DefineCountColumns(t, states, QStringLiteral("合计人数"));
    db::Query q(f.c);
    int steps = 0;
    FillCountRows(f.c, q, t, QStringLiteral("VStateTotal"), QStringLiteral("CodeValue"),
                  f.units({f.grade1, f.class11, f.class12}, {"一年级", "一(1)班", "一(2)班"}), [&] { ++steps; });
    // Progress advances by one for each cell, the name cell included, so three units make three
    // times the number of columns.
    EXPECT_EQ(steps, 3 * t.fieldCount());
    ASSERT_EQ(t.recordCount(), 3);
    const int onRoll = f.c->scalar(QStringLiteral("Select Count(*) From XStudents Where ClassID=:C"), {{"C", f.id11}}).toInt();
    // 18 students were created and 2 withdrew. The checks below are measured against this number,
    // so the test stops if it is off.
    ASSERT_EQ(onRoll, 16);
    // Record numbers count from 1. The states add up to the total: 13 + 1 + 1 + 1 = 16.
    for (int row : {1, 2}) { // the grade and its class count the same students
        t.setRecNo(row);
        // Suspended, dropped-out and lent-out students count in the state they hold.
        EXPECT_EQ(t.fieldByName(QStringLiteral("在校")).asString(), QStringLiteral("13"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("休学")).asString(), QStringLiteral("1"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("流失")).asString(), QStringLiteral("1"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("借出")).asString(), QStringLiteral("1"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("转出")).asString(), QStringLiteral("0"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("合计人数")).asString(), QString::number(onRoll));
    }
    t.setRecNo(3);
    // Starts after the name column. A class without students gets zeros, not empty cells.
    for (int i = 1; i < t.fieldCount(); ++i)
        EXPECT_EQ(t.field(i).asString(), QStringLiteral("0"));
}

TEST(StudentTotals, RewardAndPunishmentKindsAreTheSchoolsKinds)
{
    Fixture f;
    // 县级表彰 was given in 二年级 alone, a unit that is not counted here. Its column still appears, with
    // 0, because the kinds are collected from the whole table.
    f.record("XHortation", f.id11, "三好学生", 2);
    f.record("XHortation", f.id11, "优秀干部");
    f.record("XHortation", f.id21, "县级表彰");
    f.record("XPunish", f.id21, "警告");
    // Rows without a kind, as an editor leaves them (empty or null), count under "(未填)".
    f.record("XPunish", f.id11, "");
    f.c->execute(QStringLiteral("Insert Into XPunish (ClassID) Values (:C)"), {{"C", f.id11}});
    struct Case {
        const char* table;
        const char* total;
        QStringList rows;
    } cases[] = {
        {"XHortation", "合计获奖次数", {"一年级|2|1|0|3", "一(2)班|0|0|0|0"}},
        {"XPunish", "合计处罚次数", {"一年级|0|2|2", "一(2)班|0|0|0"}},
    };
    for (const Case& c : cases) {
        ds::MemTable t;
        const QString table = QString::fromUtf8(c.table);
        DefineCountColumns(t, DistinctKinds(f.c, table), QString::fromUtf8(c.total));
        db::Query q(f.c);
        FillCountRows(f.c, q, t, table, QStringLiteral("Kind"), f.units({f.grade1, f.class12}, {"一年级", "一(2)班"}));
        EXPECT_EQ(t.fieldNames().last(), QString::fromUtf8(c.total));
        // A row with four separators has five cells, so the number of columns is one more than the
        // number of "|" in the expected row.
        EXPECT_EQ(t.fieldCount(), c.rows.first().count('|') + 1) << c.table;
        // Columns in the order returned: compare by name so the test does not fix that order.
        QStringList got = rowsOf(t);
        if (table == QStringLiteral("XHortation")) {
            // Goes to the row of 一年级: 2 + 1 + 0 = 3 rewards. The row of 一(2)班 is all zeros and can
            // be compared as text in whatever order the columns come.
            t.first();
            EXPECT_EQ(t.fieldByName(QStringLiteral("三好学生")).asString(), QStringLiteral("2"));
            EXPECT_EQ(t.fieldByName(QStringLiteral("优秀干部")).asString(), QStringLiteral("1"));
            EXPECT_EQ(t.fieldByName(QStringLiteral("县级表彰")).asString(), QStringLiteral("0"));
            EXPECT_EQ(t.fieldByName(QStringLiteral("合计获奖次数")).asString(), QStringLiteral("3"));
            EXPECT_EQ(got.value(1), c.rows.value(1));
        } else {
            // The empty and the null kind share one column. 一年级 has one of each and no 警告, so its
            // row is 0, 2 and 2.
            EXPECT_EQ(t.fieldNames(), (QStringList{"统计单位名称", "警告", "(未填)", "合计处罚次数"}));
            EXPECT_EQ(got, c.rows);
            // The total of 一年级 against a count by hand.
            EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From XPunish Where ClassID in (:A, :B)"),
                                  {{"A", f.id11}, {"B", f.id12}}).toString(),
                      got.first().section('|', -1));
        }
    }
}

// Kinds the engine takes for one (letter case) count in one column, and so does a kind typed as
// "(未填)" beside rewards recorded without a kind.
TEST(StudentTotals, RewardKindsCountAsTheEngineGroupsThem)
{
    Fixture f;
    const int one = f.student(f.id11, 0, QStringLiteral("甲")), two = f.student(f.id12, 0, QStringLiteral("乙"));
    const int three = f.student(f.id21, 0, QStringLiteral("丙"));
    // A null kind leaves the column out of the record, so it stays NULL; an empty string is passed
    // on and stored as empty. Both ways of having no kind are needed below.
    auto reward = [&](int id, const QString& kind) {
        QStringList names{QStringLiteral("HortationDate")}, values{QStringLiteral("2026-3-1")};
        if (!kind.isNull()) {
            names << QStringLiteral("Kind");
            values << kind;
        }
        RecordStudent(f.c, QStringLiteral("XHortation"), f.ref(id), names, values);
    };
    reward(one, QStringLiteral("NOIP一等奖"));
    reward(two, QStringLiteral("noip一等奖"));
    reward(two, QStringLiteral("Noip一等奖"));
    reward(three, QStringLiteral("(未填)"));
    reward(three, QString());
    reward(three, QStringLiteral(""));
    ds::MemTable t;
    const QStringList kinds = DistinctKinds(f.c, QStringLiteral("XHortation"));
    // Six rewards make two columns: the three spellings that differ in letter case form one, and
    // the typed "(未填)", the null and the empty kind form the other.
    EXPECT_EQ(kinds.size(), 2) << kinds.join(',').toStdString();
    DefineCountColumns(t, kinds, QStringLiteral("合计获奖次数"));
    db::Query q(f.c);
    FillCountRows(f.c, q, t, QStringLiteral("XHortation"), QStringLiteral("Kind"),
                  f.units({f.class11, f.class12, f.grade2, f.school}, {"一(1)班", "一(2)班", "二年级", "学校"}));
    // The engine names the group by one of its spellings.
    const int noipColumn = t.fieldNames().indexOf(kinds.value(kinds.value(0) == QStringLiteral("(未填)") ? 1 : 0));
    // Column 0 is the unit's name and -1 means that nothing was found, so a kind must lie above 0.
    ASSERT_GT(noipColumn, 0);
    QStringList got;
    for (t.first(); !t.eof(); t.next())
        got << t.field(noipColumn).asString() + "|" + t.fieldByName(QStringLiteral("(未填)")).asString() + "|" +
                   t.fieldByName(QStringLiteral("合计获奖次数")).asString();
    // 一(1)班 has one reward of the first kind and 一(2)班 two, spelled differently; 二年级 has three
    // without a kind. The school adds up to 3 + 3 = 6, so no spelling is dropped or counted twice.
    EXPECT_EQ(got, (QStringList{"1|0|1", "2|0|2", "0|3|3", "3|3|6"}));
    // The totals against a count by hand.
    for (const auto& [unit, total] : {std::pair{f.class12, 2}, std::pair{f.school, 6}})
        EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From XHortation Where ClassID in (Select ID From XClassStru "
                                             "Where UnitCode Like :U)"),
                              {{"U", unit + "%"}})
                      .toInt(),
                  total);
}

// Drives the centre: the type dialog picks `kind`, the chooser lists the named units.
struct CentreRun {
    Fixture& f;
    TLTotalsF w;
    // The centre reaches for its global while it runs, so the pointer is set here and cleared when
    // the run ends, before the window is destroyed.
    explicit CentreRun(Fixture& fx) : f(fx) { LTotalsF = &w; }
    ~CentreRun() { LTotalsF = nullptr; }
    // Prepares the two dialogs of one statistic and must be called again before the next one,
    // since once() handlers serve a single dialog. The arguments are captured by value because the
    // handlers run after this call has returned.
    void next(int kind, QStringList units, QStringList renames = {})
    {
        f.seams.modal.once(QStringLiteral("TLNewTolalF"), [kind](QDialog& d) {
            auto& n = static_cast<TLNewTolalF&>(d);
            n.ListView1->setSelected(kind, true);
            n.Button1->click();
            return d.result();
        });
        f.seams.modal.once(QStringLiteral("TLSeleTtlClassF"), [units, renames](QDialog& d) {
            auto& s = static_cast<TLSeleTtlClassF&>(d);
            for (const QString& u : units) {
                ui::TreeNode* node = s.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == u; });
                // The add button takes the current tree node, so the node has to be made current
                // before the click.
                s.TreeView1->setCurrentItem(node);
                s.SpeedButton1->click();
            }
            // Renames go by position from the first entry; with fewer names than units the
            // remaining ones keep theirs.
            for (int i = 0; i < renames.size(); ++i)
                s.ListView1->finishEdit(i, renames.at(i));
            s.Button1->click();
            return d.result();
        });
    }
};

TEST(StudentTotals, CentreRunsAStatisticIntoANumberedTab)
{
    Fixture f;
    f.ratioFixture();
    CentreRun run(f);
    run.next(4, {"一年级", "一(2)班"}, {"初一"});
    // Must be attached before the statistic starts, or the insertions would not be counted.
    testsupport::TotalsSignals told(run.w);
    // The first activation starts a statistic by itself, which is why next() was called before it
    // and NewStatistic() is not.
    run.w.FormActivate();
    // the grid learns of the rows at once, not of each appended row
    EXPECT_EQ(told.inserted, 1);
    ASSERT_EQ(run.w.pageCount(), 1);
    EXPECT_EQ(run.w.activeCaption(), QStringLiteral("学生异动比率统计表1"));
    EXPECT_FALSE(run.w.CurrentGrid->isHidden());
    EXPECT_FALSE(run.w.ProgressBar1->isVisibleTo(&run.w));
    // The rename changes the label alone: 初一 has the same figures as 一年级 in the ratio test, so
    // units are counted by code and not by name.
    EXPECT_EQ(rowsOf(*run.w.CurrentDataSet),
              (QStringList{"初一|12|10|83.33%|15|13|86.67%|13.33%", "一(2)班|0|0|0.00|0|0|0.00|0.00"}));

    run.next(1, {"一(1)班"});
    run.w.NewStatistic();
    // Captions are numbered within each kind of statistic: this is the second tab but the first
    // table of states. The next one becomes number 2.
    EXPECT_EQ(run.w.activeCaption(), QStringLiteral("学生学籍状态统计表1"));
    run.w.CurrentDataSet->first();
    EXPECT_EQ(run.w.CurrentDataSet->fieldByName(QStringLiteral("合计人数")).asString(), QStringLiteral("16"));
    run.next(1, {"一(1)班"});
    run.w.NewStatistic();
    EXPECT_EQ(run.w.activeCaption(), QStringLiteral("学生学籍状态统计表2"));
    EXPECT_EQ(run.w.CurrentGrid->objectName(), QStringLiteral("TotalDBGrid2"));
}

// Cancels once in each of the two dialogs, first the choice of type and then the choice of units.
TEST(StudentTotals, CancelledChoicesMakeNoTab)
{
    Fixture f;
    CentreRun run(f);
    f.seams.modal.once(QStringLiteral("TLNewTolalF"), [](QDialog& d) {
        d.reject();
        return 0;
    });
    run.w.NewStatistic();
    f.seams.modal.once(QStringLiteral("TLNewTolalF"), [](QDialog& d) {
        auto& n = static_cast<TLNewTolalF&>(d);
        // The type has to be confirmed here, or the second dialog would not come up to be
        // cancelled.
        n.ListView1->setSelected(5, true);
        n.Button1->click();
        return d.result();
    });
    f.seams.modal.once(QStringLiteral("TLSeleTtlClassF"), [](QDialog& d) {
        d.reject();
        return 0;
    });
    run.w.NewStatistic();
    // A tab is made after both choices are confirmed, so neither attempt may leave an empty one
    // behind.
    EXPECT_EQ(run.w.pageCount(), 0);
}

TEST(StudentTotals, TypeDialogChoosesOnlyBuiltKinds)
{
    TLNewTolalF d;
    for (int k = 0; k < 7; ++k)
        d.setKindAvailable(k, TLTotalsF::KindAvailable(k));
    // Nothing is selected yet, so there is no kind that the button could confirm.
    EXPECT_FALSE(d.Button1->isEnabled());
    struct Case {
        int row;
        bool enabled;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}};
    for (const Case& c : cases) {
        // Cleared first so that the state of the button comes from this row and not from the one
        // before.
        d.ListView1->clearSelection();
        d.ListView1->setSelected(c.row, true);
        EXPECT_EQ(d.Button1->isEnabled(), c.enabled) << c.row;
    }
    d.ListView1->clearSelection();
    d.ListView1->setSelected(6, true);
    d.Button1->click();
    // The kind is the row's index in the list, the same number that the centre uses to run it.
    EXPECT_EQ(d.SelectedKind, 6);
}

TEST(StudentTotals, ChooserRefusesAListedUnitButTakesItsParentAndChild)
{
    Fixture f;
    TLSeleTtlClassF s;
    // Chooses a tree node by caption and presses the add button, as a user would.
    auto add = [&](const char* caption) {
        s.TreeView1->setCurrentItem(
            s.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == QString::fromUtf8(caption); }));
        s.SpeedButton1->click();
    };
    EXPECT_FALSE(s.Button1->isEnabled());
    add("一年级");
    add("一(1)班");
    add("一年级");
    // Three additions give one message: the class is accepted although its grade is already
    // listed, and just the repeated grade is refused.
    EXPECT_EQ(f.seams.prompter.messages(), (QStringList{"不能加入已在列表中的班级单位！"}));
    EXPECT_EQ(s.ListView1->count(), 2);
    EXPECT_TRUE(s.Button1->isEnabled());
    // Row 0 is the grade, which was added first; removing it leaves the class for the results
    // below.
    s.ListView1->setSelected(0, true);
    s.D1->trigger();
    EXPECT_EQ(s.ListView1->count(), 1);
    s.Button1->click();
    EXPECT_TRUE(s.Confirmed);
    // Codes and names are parallel lists: the entry at an index in one belongs to the same index
    // in the other.
    EXPECT_EQ(s.UnitCodes, QStringList{f.class11});
    EXPECT_EQ(s.UnitNames, QStringList{"一(1)班"});
    // Clearing the list disables the confirm button again, since a statistic needs at least one
    // unit.
    s.A1->trigger();
    EXPECT_FALSE(s.Button1->isEnabled());
}

TEST(StudentTotals, BasicStatisticGroupsByTheCheckedColumns)
{
    Fixture f;
    f.students(f.id11, 3, 0, "在校", QStringLiteral("男"));
    f.students(f.id11, 2, 0, "在校", QStringLiteral("女"));
    // A null sex forms a group of its own and is shown as an empty cell.
    f.students(f.id11, 1, 0, "在校", QString());
    // Pictures, notes and the row's ID are of no use for grouping and must not be offered.
    std::vector<BasicColumn> offered = BasicStatisticColumns(f.dml.LQyDataDict_TblInfo);
    for (const BasicColumn& c : offered) {
        EXPECT_NE(c.fieldName, QStringLiteral("Photo"));
        EXPECT_NE(c.fieldName, QStringLiteral("NoteText"));
        EXPECT_NE(c.fieldName, QStringLiteral("ID"));
    }
    CentreRun run(f);
    bool refused = false;
    f.seams.modal.once(QStringLiteral("TLTStudBaseF"), [&](QDialog& d) {
        auto& w = static_cast<TLTStudBaseF&>(d);
        for (const char* u : {"一(1)班", "一(2)班"}) {
            w.TreeView1->setCurrentItem(
                w.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == QString::fromUtf8(u); }));
            w.SpeedButton1->click();
        }
        w.Button1->click();
        // Presses the button before a column is checked. It must show the message and stay on the
        // second page; the handler notes this while the dialog is still open.
        w.Button4->click(); // nothing checked yet
        refused = f.seams.prompter.saw(QStringLiteral("您至少要选择一个数据列！")) &&
                  w.Notebook1->currentWidget() == w.Step2 && w.result() == QDialog::Rejected;
        // The entries carry their field name as data, so the column is found by that and not by
        // its caption, which comes from the dictionary.
        for (int i = 0; i < w.ListView2->count(); ++i)
            if (*w.ListView2->item(i).dataAs<QString>() == QStringLiteral("Sex"))
                w.ListView2->item(i).checked = true;
        w.Button4->click();
        return d.result();
    });
    testsupport::TotalsSignals told(run.w);
    // Starts kind 0 directly, so no type dialog has to be answered. This kind has a dialog of its
    // own that chooses units and columns together.
    run.w.RunStatistic(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(told.inserted, 1);
    ASSERT_EQ(run.w.pageCount(), 1);
    EXPECT_EQ(run.w.activeCaption(), QStringLiteral("学生基本情况统计表1"));
    ds::MemTable& t = *run.w.CurrentDataSet;
    // One column for the unit, one for the checked field and one for the number of students.
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.field(2).fieldName(), QStringLiteral("人数"));
    QStringList rows = rowsOf(t);
    // Three groups for 一(1)班 and one row for the empty class.
    ASSERT_EQ(rows.size(), 4);
    QStringList first3 = rows.mid(0, 3);
    // Sorted because the order of the groups is not what is tested here; another test compares the
    // order.
    first3.sort();
    EXPECT_EQ(first3, (QStringList{"一(1)班||1", "一(1)班|女|2", "一(1)班|男|3"}));
    // A unit without students keeps a row that says so instead of vanishing from the table.
    EXPECT_EQ(rows.last(), QStringLiteral("一(2)班|没有数据|没有数据"));
}

// The rows of every unit read at once are those of the unit's own statement, order and spelling
// alike: values the engine takes for one within a class or across classes, null and empty values,
// a class in two chosen branches, a unit without classes.
TEST(StudentTotals, BasicRowsOfAllUnitsAtOnceAreThoseOfEachUnit)
{
    Fixture f;
    // A grade without classes, for the unit that must come back with no rows.
    f.unit(f.school + "2", "三年级", f.school, 2, 0);
    f.students(f.id11, 2, 0, "在校", QStringLiteral("男"));
    // The engine may group x with X, and which spelling it reports depends on the rows it reads.
    // Here the pair lies within one class; Y and y below are in different grades and meet only at
    // the school's level.
    f.students(f.id11, 1, 0, "在校", QStringLiteral("x"));
    f.students(f.id11, 1, 0, "在校", QStringLiteral("X"));
    // Null and empty are stored one after the other so that the two groups can be told apart in
    // the results.
    f.students(f.id11, 1, 0, "在校", QString());
    f.students(f.id11, 1, 0, "在校", QStringLiteral(""));
    f.students(f.id12, 1, 0, "在校", QStringLiteral("Y"));
    f.students(f.id21, 1, 0, "在校", QStringLiteral("y"));
    f.students(f.id21, 2, 0, "在校", QStringLiteral("女"));
    const QStringList fields{QStringLiteral("Sex"), QStringLiteral("State")};
    // The units overlap on purpose: the class is in its grade and in the school, and 一年级 is listed
    // twice. The rows read once have to be counted again for each unit that contains them.
    const QStringList codes{f.school, f.grade1, f.class11, f.class12, f.grade2, f.school + "2", f.class21, f.grade1};
    db::Query q(f.c);
    const std::vector<std::vector<QStringList>> all = BasicRowsOfUnits(q, fields, codes);
    ASSERT_EQ(all.size(), size_t(codes.size()));
    // The measure is the plain grouped statement of each unit; the combined reading must give the
    // same rows in the same order and spelling.
    for (int u = 0; u < codes.size(); ++u) {
        q.setSql(QStringLiteral("Select Sex, State, Count(ID) From XStudents Where %1 Group by Sex, State")
                     .arg(UnitClassesCondition(codes.at(u))));
        q.open();
        std::vector<QStringList> own;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.field(i).isNull() ? QString() : q.field(i).asString());
            own.push_back(cells);
        }
        q.close();
        // Stops on a different number of rows, because the loop below indexes both lists together.
        ASSERT_EQ(all[size_t(u)].size(), own.size()) << codes.at(u).toStdString();
        for (size_t r = 0; r < own.size(); ++r) {
            EXPECT_EQ(all[size_t(u)][r], own[r]) << codes.at(u).toStdString();
            // QString treats a null and an empty string as equal, so the comparison above cannot
            // tell them apart and the null flag is checked separately.
            for (int i = 0; i < own[r].size(); ++i)
                EXPECT_EQ(all[size_t(u)][r].at(i).isNull(), own[r].at(i).isNull()) << codes.at(u).toStdString();
        }
    }
    // Entry 5 is 三年级, the grade without classes.
    EXPECT_TRUE(all[5].empty());
}

TEST(StudentTotals, DatabaseErrorIsReportedAndTheTabKeepsItsRows)
{
    Fixture f;
    f.ratioFixture();
    CentreRun run(f);
    // The counting query fails: the view went away after the units were chosen.
    f.seams.modal.once(QStringLiteral("TLNewTolalF"), [](QDialog& d) {
        auto& n = static_cast<TLNewTolalF&>(d);
        n.ListView1->setSelected(1, true);
        n.Button1->click();
        return d.result();
    });
    f.seams.modal.once(QStringLiteral("TLSeleTtlClassF"), [&](QDialog& d) {
        auto& s = static_cast<TLSeleTtlClassF&>(d);
        for (const char* u : {"一(1)班", "一(2)班"}) {
            s.TreeView1->setCurrentItem(
                s.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == QString::fromUtf8(u); }));
            s.SpeedButton1->click();
        }
        s.Button1->click();
        // Dropped at the last moment, when the units are chosen and the counting has not begun.
        // The state names come from the code table, so the columns can still be laid out before
        // the count fails.
        f.c->execute(QStringLiteral("Drop View VStateTotal"));
        return d.result();
    });
    run.w.NewStatistic();
    // Asserted because the next line reads the first entry.
    ASSERT_EQ(f.seams.prompter.shown().size(), 1u);
    EXPECT_EQ(f.seams.prompter.shown()[0].icon, ui::Icon::Error);
    // The tab was made before the count started and stays, with its columns defined up to the
    // total.
    EXPECT_EQ(run.w.pageCount(), 1);
    EXPECT_EQ(run.w.CurrentDataSet->fieldNames().last(), QStringLiteral("合计人数"));
    // The progress bar must be put away and the grid shown after a failure as well, or the window
    // would look as if it were still working.
    EXPECT_FALSE(run.w.ProgressBar1->isVisibleTo(&run.w));
    EXPECT_FALSE(run.w.CurrentGrid->isHidden());
}

TEST(StudentTotals, MainWindowOpensTheCentre)
{
    Fixture f;
    TLMainF main;
    QAction* command = main.command(QStringLiteral("N_Totals"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    bool variableSet = false;
    f.seams.modal.once(QStringLiteral("TLTotalsF"), [&](QDialog& d) {
        // The global is set while the centre is open and null again after the command, as checked
        // at the end.
        variableSet = LTotalsF == &d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("数据统计中心"));
        d.reject();
        return 0;
    });
    command->trigger();
    EXPECT_TRUE(variableSet);
    EXPECT_EQ(LTotalsF, nullptr);
}

TEST(StudentTotals, DialogsRender)
{
    Fixture f;
    // Without the environment variable the path is empty: the windows are still rendered and
    // checked, but no picture is stored.
    const QString out = QString::fromLocal8Bit(qgetenv("HV_SCREENSHOTS"));
    TLNewTolalF n;
    TLSeleTtlClassF s;
    // Expands the tree so that the picture shows the classes and not just the top node.
    s.TreeView1->expandAll();
    TLTStudBaseF b;
    // Each window is sized to its contents before the grab and saved under its object name.
    for (QWidget* w : std::initializer_list<QWidget*>{&n, &s, &b}) {
        w->adjustSize();
        QImage shot = w->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (!out.isEmpty())
            shot.save(out + QLatin1Char('/') + w->objectName() + QStringLiteral(".png"));
    }
    // The second page of this wizard is hidden behind the first, so it has to be switched to for a
    // picture of its own.
    b.Notebook1->setCurrentWidget(b.Step2);
    if (!out.isEmpty())
        b.grab().save(out + QStringLiteral("/LTStudBaseF2.png"));
}

TEST(StudentTotals, CentreRendersWithAResult)
{
    Fixture f;
    f.ratioFixture();
    CentreRun run(f);
    // Runs two kinds of statistic so that the picture shows the centre with two tabs and real rows
    // in the active grid.
    run.next(1, {"一年级", "一(1)班", "一(2)班"});
    run.w.NewStatistic();
    run.next(4, {"一年级"});
    run.w.NewStatistic();
    run.w.resize(1000, 500);
    const QString out = QString::fromLocal8Bit(qgetenv("HV_SCREENSHOTS"));
    QImage shot = run.w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (!out.isEmpty())
        shot.save(out + QStringLiteral("/totals.png"));
}

} // namespace
