/*
 * Checks batch grade entry and the pass and fail lists of the exam workbench against the database
 * of a test installation. Fixture builds units, students and subjects, creates an exam from them
 * and opens the workbench on it; the tests then set grades, click through the windows and read the
 * results back. A modal window is driven by a function queued in seams.modal before the click that
 * opens it, and questions are answered through seams.prompter. Expectations inside such a function
 * run only if the window opens, so the tests carry a flag or the results out of it.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/DSetIfNoPassExam.h"
#include "grade/exams/DSetIfPassExam.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"
#include "grade/exams/LMultIpt.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// One class 100101 with three students; subjects 语文 and 数学 (numeric, pass point 60), 品德 (text)
// and 总分 (computed). The workbench has the exam open on that class.
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Takes its path from inst, so inst has to stay declared above it. The pointer c below leads
    // into dml and is good only as long as dml lives.
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int examId = 0;
    TExamInfo exam;
    // Declared last and therefore destroyed first, while dml and its connection still exist.
    std::unique_ptr<TLExamMangF> w;

    // passPoint applies to 语文 alone; the other subjects keep 60. It is text so that a test can
    // also store a pass point that is no whole number, such as 6x.
    explicit Fixture(const QString& passPoint = QStringLiteral("60"))
    {
        EXPECT_TRUE(dml.open());
        // Units and subjects already in the tables go first, so that those added below are the
        // only ones and exact counts, such as 3 value rows or 6 grid columns, hold.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        const int cls = unit(QStringLiteral("100101"), QStringLiteral("10"), 2, 1, QStringLiteral("一班"));
        for (const auto& [no, name] : {std::pair{"001", "张三"}, std::pair{"002", "李四"}, std::pair{"003", "王五"}})
            c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :N, 101)"),
                       {{"C", cls}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}});
        // The subjects have to be there before CreateExam, because the tests look for grade
        // columns of these names in the exam's working copy. The two numbers are the kind (0
        // numeric, 1 text) and the input (0 typed, 1 computed).
        subject(0, QStringLiteral("语文"), 0, 0, passPoint);
        subject(1, QStringLiteral("数学"), 0, 0, QStringLiteral("60"));
        subject(2, QStringLiteral("品德"), 1, 0, QStringLiteral("60"));
        subject(3, QStringLiteral("总分"), 0, 1, QStringLiteral("60"));
        NewExamRequest r;
        r.ExamName = QStringLiteral("期中考试");
        r.AcademicYear = QStringLiteral("2025-2026");
        r.Term = QStringLiteral("第一学期");
        r.ExamKind = QStringLiteral("期中");
        // 101 is the State the students were inserted with, and unit 10 is the parent of class
        // 100101, so all three students come into the exam.
        r.States = {101};
        r.UnitCodes = {QStringLiteral("10")};
        examId = CreateExam(*c, r);
        exam = LoadExamInfo(dml.LQyExams, examId);
        w = std::make_unique<TLExamMangF>();
        LExamMangF = w.get();
        w->OpenExam(examId);
    }
    // A destructor's body runs before the members are destroyed, so the global is cleared while
    // the window still exists and does not dangle into the next fixture.
    ~Fixture() { LExamMangF = nullptr; }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // One parameter, :N, fills both SubjectName and SubjectName_c. The maximum is 100 for every
    // subject, which the batch test exceeds on purpose with 105.
    void subject(int index, const QString& name, int kind, int input, const QString& passPoint)
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind, CalculateExpr_c) "
                                  "Values (-1, :I, :N, :N, :K, :T, 1, 100, :P, :In, 'x')"),
                   {{"I", index}, {"N", name}, {"K", kind}, {"T", SubjectDataTypeOf(kind)}, {"P", passPoint},
                    {"In", input}});
    }
    // Grades straight into the working copy, then the workbench's rows read again.
    void grade(const QString& no, const QString& column, const QVariant& value)
    {
        c->execute(QStringLiteral("Update ") + db::quoteName(WorkingCopyName(exam)) + QStringLiteral(" Set ") +
                       db::quoteName(column) + QStringLiteral("=:V where StudentNo=:S"),
                   {{"V", value}, {"S", no}});
        // CurDataSet still holds the rows read at its last opening. The lists are filled from it,
        // so without the reopening they would work on the grades from before the update.
        w->CurDataSet->close();
        w->CurDataSet->open();
    }
    // Asks the database and not CurDataSet, so it shows what was really written. An empty grade
    // comes back as an invalid QVariant, which the tests check with isValid().
    QVariant stored(const QString& no, const QString& column)
    {
        return c->scalar(QStringLiteral("Select ") + db::quoteName(column) + QStringLiteral(" From ") +
                             db::quoteName(WorkingCopyName(exam)) + QStringLiteral(" where StudentNo=:S"),
                         {{"S", no}});
    }
};

// Finds the value row whose F1, the subject name, equals f1 exactly. The result -1 means no such
// row and must not be used as a row index.
int rowOf(ds::MemTable& t, const QString& f1)
{
    const int i = t.fieldByName(QStringLiteral("F1")).index();
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, i).toString() == f1)
            return r;
    return -1;
}

} // namespace

TEST(BatchGradeInput, PickedStudentsGetTheValuesInTheWorkingCopy)
{
    Fixture f;
    ASSERT_EQ(f.w->CurDataSet->recordCount(), 3);
    EXPECT_TRUE(f.w->command(QStringLiteral("ToolButton10"))->isEnabled());
    // Set only at the end of the window function. If the window does not open or the function
    // leaves early, it stays false and the test stops at ASSERT_TRUE(ran).
    bool ran = false;
    f.seams.modal.once(QStringLiteral("TLMultIptF"), [&](QDialog& d) {
        auto& m = static_cast<markvane::TLMultIptF&>(d);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("批量录入向导"));
        EXPECT_EQ(m.ListView1->count(), 3);
        // The ASSERT macros return void and cannot stand in a lambda that returns int, so a plain
        // return keeps the item accesses below within the list.
        if (m.ListView1->count() != 3)
            return 0;
        EXPECT_EQ(m.ListView1->item(0).caption, QStringLiteral("[001]张三"));
        EXPECT_FALSE(m.Button2->isEnabled());
        // 张三 and 王五 go right; 李四 stays behind.
        m.ListView1->setSelected(0, true);
        m.ListView1->setSelected(2, true);
        // SpeedButton1 moves the selected students to the right and SpeedButton2 all of them;
        // SpeedButton3 moves the selected ones back and SpeedButton4 all of them. Button2 is
        // enabled only while somebody stands on the right.
        m.SpeedButton1->click();
        EXPECT_TRUE(m.Button2->isEnabled());
        EXPECT_EQ(m.ListView1->count(), 1);
        m.SpeedButton4->click();
        EXPECT_FALSE(m.Button2->isEnabled());
        m.SpeedButton2->click(); // 李四, 张三, 王五: the moved ones went to the end
        EXPECT_EQ(m.ListView2->item(0).caption, QStringLiteral("[002]李四"));
        m.ListView2->setSelected(0, true);
        m.SpeedButton3->click();
        // 李四 has gone back to the left, so the IDs of 张三 and 王五 remain, and only their rows may
        // change below.
        EXPECT_EQ(m.chosenIds().size(), 2);
        m.Button2->click();
        EXPECT_EQ(m.Notebook1->currentWidget(), m.Step2);
        // Typed subjects only, in subject order; the computed one has no row.
        ds::MemTable& t = m.ClientDataSet1;
        EXPECT_EQ(t.recordCount(), 3);
        if (t.recordCount() != 3)
            return 0;
        EXPECT_EQ(rowOf(t, QStringLiteral("总分")), -1);
        const int chinese = rowOf(t, QStringLiteral("语文")), moral = rowOf(t, QStringLiteral("品德"));
        EXPECT_EQ(chinese, 0);
        EXPECT_EQ(t.valueAt(moral, t.fieldByName(QStringLiteral("F3")).index()).toString(), QStringLiteral("1"));

        // Nothing set; then a decimal grade; then No.
        f.seams.prompter.clear();
        m.Button6->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("不能执行！您至少要设置一列的值。"));
        // A typed numeric grade must be a whole number here, so 85.5 is refused before the
        // confirming question is asked.
        m.PickValue(chinese, QStringLiteral("85.5"));
        m.Button6->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你录入的成绩数据有误，请重新录入！"));
        // 105 gets as far as the question although the maximum is 100. The answer No then has to
        // leave the working copy untouched, which the check on 001 shows.
        m.PickValue(chinese, QStringLiteral("105"));
        f.seams.prompter.no();
        m.Button6->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("真的要执行吗？"));
        EXPECT_EQ(t.recordCount(), 3); // every value row shown again
        EXPECT_FALSE(f.stored(QStringLiteral("001"), QStringLiteral("语文")).isValid());

        // The text subject's menu: the standard codes, then the marker.
        m.BuildValueMenu(moral);
        const QList<QAction*> items = m.PopupMenu1->actions();
        EXPECT_GE(items.size(), 2);
        if (items.size() < 2)
            return 0;
        EXPECT_TRUE(items[items.size() - 2]->isSeparator());
        EXPECT_EQ(items.last()->text(), markvane::TLMultIptF::SkipValue());
        // A numeric subject has no standard codes, which leaves two entries. The exact count also
        // shows that the menu is built afresh: added to the entries of 品德 it would have at least
        // four.
        m.BuildValueMenu(chinese);
        EXPECT_EQ(m.PopupMenu1->actions().size(), 2);
        // The quote would end a text literal if the value were pasted into the SQL. It has to come
        // back from the working copy character for character.
        m.PickValue(moral, QStringLiteral("优秀'; drop"));
        f.seams.prompter.yes();
        m.Button6->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("批量录入工作执行完成！"));
        ran = true;
        // After a finished run the window's own result goes back to its opener, while the early
        // exits above return 0.
        return d.result();
    });
    // The function queued above runs inside this call, so the grades are already written when it
    // returns.
    f.w->ToolButton10Click();
    ASSERT_TRUE(ran);
    // Above the maximum is no obstacle here; 李四 keeps his empty grades.
    EXPECT_EQ(f.stored(QStringLiteral("001"), QStringLiteral("语文")).toInt(), 105);
    EXPECT_EQ(f.stored(QStringLiteral("002"), QStringLiteral("语文")).isValid(), false);
    EXPECT_EQ(f.stored(QStringLiteral("003"), QStringLiteral("品德")).toString(), QStringLiteral("优秀'; drop"));
    // 数学 was given no value in the window, and a subject left so is not written even for the
    // chosen students.
    EXPECT_FALSE(f.stored(QStringLiteral("001"), QStringLiteral("数学")).isValid());
    EXPECT_EQ(f.w->changedFlag(f.examId), 1);
    // After the run the dataset is open again on its first row, and StudentNo is still read-only,
    // so the key cannot be edited in the grid.
    EXPECT_TRUE(f.w->CurDataSet->active());
    EXPECT_EQ(f.w->CurDataSet->recNo(), 1);
    EXPECT_TRUE(f.w->CurDataSet->fieldByName(QStringLiteral("StudentNo")).readOnly());
    // The grade table itself waits for the save.
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From ") + db::quoteName(f.exam.GradeTableName) +
                          QStringLiteral(" where \"语文\"=105")).toInt(), 0);
}

TEST(BatchGradeInput, AFailingColumnWritesNothing)
{
    Fixture f;
    db::Query temp(f.c);
    const QList<qlonglong> ids{1, 2, 3};
    const qlonglong first = f.c->scalar(QStringLiteral("Select ID From ") + db::quoteName(WorkingCopyName(f.exam)) +
                                        QStringLiteral(" where StudentNo='001'")).toLongLong();
    // Each pair is a column and its value, written to the rows whose IDs are listed. Only 001 is
    // listed, so 002 stays empty.
    WriteBatchGrades(temp, WorkingCopyName(f.exam), {{QStringLiteral("语文"), 70}, {QStringLiteral("品德"), QStringLiteral("良")}}, {first});
    EXPECT_EQ(f.stored(QStringLiteral("001"), QStringLiteral("语文")).toInt(), 70);
    EXPECT_EQ(f.stored(QStringLiteral("001"), QStringLiteral("品德")).toString(), QStringLiteral("良"));
    EXPECT_FALSE(f.stored(QStringLiteral("002"), QStringLiteral("语文")).isValid());
    // The valid column comes first, so a write of column after column could have stored 71 before
    // the unknown one failed. That 001 still has 70 shows that the call takes effect as a whole or
    // not at all.
    EXPECT_THROW(WriteBatchGrades(temp, WorkingCopyName(f.exam),
                                  {{QStringLiteral("语文"), 71}, {QStringLiteral("不存在"), 1}}, ids),
                 db::Error);
    EXPECT_EQ(f.stored(QStringLiteral("001"), QStringLiteral("语文")).toInt(), 70);
    EXPECT_FALSE(f.stored(QStringLiteral("002"), QStringLiteral("语文")).isValid());
    // A whole grade is an optional sign followed by digits only. A decimal point, a blank, a
    // letter or an empty text makes it invalid; the range is not looked at, as -3 shows.
    for (const auto& [text, whole] : {std::pair{"85", true}, std::pair{"-3", true}, std::pair{"+7", true},
                                      std::pair{"85.5", false}, std::pair{"", false}, std::pair{" 85", false},
                                      std::pair{"8a", false}})
        EXPECT_EQ(IsWholeGrade(QString::fromLatin1(text)), whole) << text;
}

namespace {

// Gives one field of all rows as text in row order, so that a whole list can be compared in one
// expectation.
QStringList column(ds::MemTable& t, const QString& field)
{
    QStringList out;
    const int i = t.fieldByName(field).index();
    for (int r = 0; r < t.recordCount(); ++r)
        out << t.valueAt(r, i).toString();
    return out;
}

} // namespace

TEST(PassFailLists, ListTheStudentsByTheirTypedNumericGrades)
{
    Fixture f;
    // 张三 passes (59.5 reads 60), 李四 fails 语文 (59.4) and has no 数学, 王五 reads 58.5 as 58.
    f.grade(QStringLiteral("001"), QStringLiteral("语文"), 59.5);
    f.grade(QStringLiteral("001"), QStringLiteral("数学"), 90);
    f.grade(QStringLiteral("002"), QStringLiteral("语文"), 59.4);
    f.grade(QStringLiteral("003"), QStringLiteral("语文"), 58.5);
    f.grade(QStringLiteral("003"), QStringLiteral("数学"), 60);
    // 总分 is computed and does not count for passing, yet it is shown in the list, where 150 must
    // arrive unchanged.
    f.grade(QStringLiteral("001"), QStringLiteral("总分"), 150);

    bool shown = false;
    f.seams.modal.once(QStringLiteral("TDSetIfPassExamF"), [&](QDialog& d) {
        auto& l = static_cast<TDSetIfPassExamF&>(d);
        EXPECT_EQ(l.windowTitle(), QStringLiteral("一班各科目均及格学生名单"));
        EXPECT_EQ(column(l.ClientDataSet1, QStringLiteral("StudentNo")), QStringList{QStringLiteral("001")});
        EXPECT_DOUBLE_EQ(l.ClientDataSet1.fieldByName(QStringLiteral("总分")).asFloat(), 150);
        EXPECT_EQ(l.DBGrid1->columnTitle(0), QStringLiteral("学号"));
        EXPECT_EQ(l.DBGrid1->columnCount(), 6); // 3 keys + 语文, 数学, 总分
        EXPECT_EQ(l.StatusPanel0->text(), QStringLiteral("[当前单位] 有 [3] 个学生参加考试。"));
        EXPECT_EQ(l.StatusPanel1->text(), QStringLiteral("[1] 个学生所有科目均及格。"));
        shown = true;
        return 0;
    });
    f.w->ToolButton26Click();
    EXPECT_TRUE(shown);

    shown = false;
    f.seams.modal.once(QStringLiteral("TDSetIfNoPassExamF"), [&](QDialog& d) {
        auto& l = static_cast<TDSetIfNoPassExamF&>(d);
        EXPECT_EQ(l.windowTitle(), QStringLiteral("一班未及格学生名单"));
        EXPECT_EQ(column(l.ClientDataSet1, QStringLiteral("StudentNo")),
                  (QStringList{QStringLiteral("002"), QStringLiteral("003")}));
        // 李四 has two failed subjects because his empty 数学 counts as 0; 王五 has one, since 60 meets
        // the pass point. The detail shows 59.4 and 58.5 as stored, not the rounded numbers that
        // were compared.
        EXPECT_EQ(column(l.ClientDataSet1, QStringLiteral("未及格科目数")), (QStringList{"2", "1"}));
        EXPECT_EQ(column(l.ClientDataSet1, QStringLiteral("未及格科目明细")),
                  (QStringList{QStringLiteral("语文:59.4;数学: 0"), QStringLiteral("语文:58.5")}));
        EXPECT_EQ(l.StatusPanel1->text(), QStringLiteral("[2] 个学生有未及格科目。"));
        // Export asks first; No leaves it there.
        f.seams.prompter.no();
        l.ToolButton2->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"));
        shown = true;
        return 0;
    });
    f.w->ToolButton28Click();
    EXPECT_TRUE(shown);
}

// The subjects of the failing detail come in the exam's subject order, whatever their IDs.
TEST(PassFailLists, FailingDetailFollowsTheSubjectOrder)
{
    Fixture f;
    // 语文 moves from index 0 to 10 and so behind 数学 with 1. The statement names no ExamID, so it
    // reaches the exam's own subjects too.
    f.c->execute(QStringLiteral("Update CSubjects Set SubjectIndex=SubjectIndex+10 where SubjectName_c='语文'"));
    f.grade(QStringLiteral("002"), QStringLiteral("语文"), 59.4);
    QStringList detail, numbers;
    f.seams.modal.once(QStringLiteral("TDSetIfNoPassExamF"), [&](QDialog& d) {
        auto& l = static_cast<TDSetIfNoPassExamF&>(d);
        detail = column(l.ClientDataSet1, QStringLiteral("未及格科目明细"));
        numbers = column(l.ClientDataSet1, QStringLiteral("StudentNo"));
        return 0;
    });
    f.w->ToolButton28Click();
    // 001 and 003 have no grades and are listed as well, so the row is looked up by student
    // number. If 002 were absent, indexOf would give -1 and value() an empty text, a failed
    // comparison and not a crash.
    EXPECT_EQ(detail.value(int(numbers.indexOf(QStringLiteral("002")))), QStringLiteral("数学: 0;语文:59.4"));
}

TEST(PassFailLists, EdgeCases)
{
    // Pass point 0: an empty grade passes and fails at once.
    {
        Fixture f(QStringLiteral("0"));
        // Takes 数学 out of the count. Its empty grades would read as 0 against a pass point of 60,
        // and nobody could be in the pass list.
        f.c->execute(QStringLiteral("Update CSubjects Set InputKind=1 where SubjectName_c='数学'"));
        TDSetIfPassExamF pass;
        pass.ListStudents(*f.w->CurDataSet, f.examId);
        EXPECT_EQ(pass.ClientDataSet1.recordCount(), 3);
        TDSetIfNoPassExamF fail;
        fail.ListStudents(*f.w->CurDataSet, f.examId);
        EXPECT_EQ(fail.ClientDataSet1.recordCount(), 3);
        EXPECT_EQ(column(fail.ClientDataSet1, QStringLiteral("未及格科目明细")).value(0), QStringLiteral("语文: 0"));
        // Empty lists refuse to print and export.
        TDSetIfNoPassExamF empty;
        // ListStudents was not called on this window, so its table has no rows and both buttons
        // stop at their message.
        f.seams.prompter.clear();
        empty.ToolButton1->click();
        empty.ToolButton2->click();
        EXPECT_EQ(f.seams.prompter.texts(),
                  (QStringList{QStringLiteral("没有可打印的数据！"), QStringLiteral("没有可导出的数据！")}));
    }
    // No counted subjects: everybody passes, nobody fails.
    {
        Fixture f;
        // SubjectKind 0 covers 语文, 数学 and 总分. What remains typed is 品德, which is text and does not
        // count for passing either.
        f.c->execute(QStringLiteral("Update CSubjects Set InputKind=1 where SubjectKind=0"));
        TDSetIfPassExamF pass;
        pass.ListStudents(*f.w->CurDataSet, f.examId);
        EXPECT_EQ(pass.ClientDataSet1.recordCount(), 3);
        TDSetIfNoPassExamF fail;
        fail.ListStudents(*f.w->CurDataSet, f.examId);
        EXPECT_EQ(fail.ClientDataSet1.recordCount(), 0);
    }
    // A pass point that is not a whole number stops before the window shows.
    {
        Fixture f(QStringLiteral("6x"));
        f.seams.prompter.clear();
        // Goes through the command as a user would. One message and no opened window show that the
        // bad pass point is met while the list is prepared.
        f.w->command(QStringLiteral("ToolButton28"))->trigger();
        EXPECT_EQ(f.seams.modal.opened().size(), 0);
        EXPECT_EQ(f.seams.prompter.texts().size(), 1);
    }
    // A unit without students.
    {
        Fixture f;
        // Empties only the working copy; the reopening then brings CurDataSet to zero rows, which
        // is what the button checks.
        f.c->execute(QStringLiteral("Delete From ") + db::quoteName(WorkingCopyName(f.exam)));
        f.w->CurDataSet->close();
        f.w->CurDataSet->open();
        f.w->ToolButton26Click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("当前单位没有学生考试数据，请重新选择！"));
    }
}
