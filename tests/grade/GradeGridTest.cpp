/*
 * Checks grade entry for an exam: the rules for bounds, sorting and column moves as plain calls,
 * the computed subjects on database tables, and the exam form's grid through its cell editors.
 * Fixture builds a small school and one exam anew for each test that uses it. Grades go into the
 * exam's working copy, which BuildWorkingCopy or the form's OpenExam must set up first. Prompts
 * and modal dialogs run through the seams, so a test queues its answer before the call that asks
 * and reads the message afterwards.
 */
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LRepInfo.h"
#include "grade/exams/ExamGrades.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// School 10 with classes 100101 (001, 002, 003) and 100102 (004); an exam over both with 语文 and
// 数学 typed (bounds 0 to 100, 数学 from 10), 评语 a text subject, 总分 = 语文+数学 where 语文>=60 and
// 平均 = (语文+数学)/2.
struct Fixture {
    // Members are built from top to bottom: dml needs the path of inst, and c points into dml.
    // Destruction runs the other way, so dml goes before the installation it was opened on.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int examId = 0;
    TExamInfo exam;

    Fixture()
    {
        EXPECT_TRUE(dml.open());
        // Clears units and subjects the installation may already hold, so CreateExam meets only
        // the rows added below.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        const int class1 = unit(QStringLiteral("100101"), QStringLiteral("10"), 2, 1, QStringLiteral("一班"));
        const int class2 = unit(QStringLiteral("100102"), QStringLiteral("10"), 2, 1, QStringLiteral("二班"));
        for (const char* no : {"001", "002", "003"})
            student(class1, QString::fromLatin1(no));
        student(class2, QStringLiteral("004"));
        // These rows carry ExamID -1 and must be in place before CreateExam runs; the tests then
        // find the same five subjects, in index order, in the new exam.
        subject(0, "语文", 0, 0, "", "", 0);
        subject(1, "数学", 0, 0, "", "", 10);
        subject(2, "评语", 1, 0, "", "", 0);
        subject(3, "总分", 0, 1, "语文+数学", "语文>=60", 0);
        subject(4, "平均", 0, 1, "(语文+数学)/2", "", 0);
        // State 101 is the one student() writes, and unit 10 is the parent of both classes, so all
        // four students come into the exam.
        NewExamRequest r;
        r.ExamName = QStringLiteral("期中考试");
        r.States = {101};
        r.UnitCodes = {QStringLiteral("10")};
        examId = CreateExam(*c, r);
        exam = LoadExamInfo(dml.LQyExams, examId);
    }
    // The returned number is the one student() stores as ClassID. addUnit takes the name before
    // the parent, unlike this helper.
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // The number also serves as the name, since :S is bound once and used for both columns.
    void student(int classId, const QString& no)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :S, 101)"),
                   {{"C", classId}, {"S", no}});
    }
    // Every subject gets the maximum 100 and the pass point 60; only the minimum varies. :N fills
    // both name columns, and the data type is derived from the kind, so the two cannot disagree.
    void subject(int index, const char* name, int kind, int input, const char* expr, const char* where, int min)
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, MinValue, PassPoint, InputKind, "
                                  "CalculateExpr_c, CalculateWhere_c) Values (-1, :I, :N, :N, :K, :T, 2, 100, :M, 60, "
                                  ":P, :E, :W)"),
                   {{"I", index}, {"N", QString::fromUtf8(name)}, {"K", kind}, {"T", SubjectDataTypeOf(kind)},
                    {"M", min}, {"P", input}, {"E", QString::fromUtf8(expr)}, {"W", QString::fromUtf8(where)}});
    }
    // Sets grades in the working copy: no -> {语文, 数学, 总分}; an invalid QVariant is null.
    void grade(const QString& table, const QString& no, const QVariant& chinese, const QVariant& maths,
               const QVariant& total = {})
    {
        // All three columns are written on each call, so leaving out the total empties 总分 instead
        // of keeping it. The table name cannot be a bound parameter and is quoted into the text.
        c->execute(QStringLiteral("Update ") + db::quoteName(table) +
                       QStringLiteral(" Set \"语文\"=:A, \"数学\"=:B, \"总分\"=:T where StudentNo=:S"),
                   {{"A", chinese}, {"B", maths}, {"T", total}, {"S", no}});
    }
    // Reads one stored field of one student straight from the table, past any dataset the form
    // holds. Callers must ask isNull() before converting, because an empty grade converts to 0.
    QVariant value(const QString& table, const QString& no, const char* field)
    {
        return c->scalar(QStringLiteral("Select ") + db::quoteName(QString::fromUtf8(field)) + QStringLiteral(" From ") +
                             db::quoteName(table) + QStringLiteral(" where StudentNo=:S"),
                         {{"S", no}});
    }
};

} // namespace

// Needs no database: the rules are free functions that take a subject, a sort text or column
// numbers.
TEST(GradeRules, BoundsSortsAndColumnDrops)
{
    TSubjectInfo s;
    s.MaxValue = 100;
    s.MinValue = 10;
    // Both limits belong to the range, so 100 and 10 are inside while 100.5 and 9.9 are not. 0
    // gets no exemption when the minimum is 10.
    const std::pair<double, GradeBound> bounds[] = {{100, GradeBound::Inside}, {100.5, GradeBound::AboveMax},
                                                    {10, GradeBound::Inside},  {9.9, GradeBound::BelowMin},
                                                    {0, GradeBound::BelowMin}};
    for (const auto& [v, b] : bounds)
        EXPECT_EQ(CheckGradeBound(s, v), b) << v;
    // Kind 1 is a text subject, to which the bounds do not apply: even 1000 passes although
    // MaxValue is still 100.
    s.SubjectKind = 1;
    EXPECT_EQ(CheckGradeBound(s, 1000), GradeBound::Inside);

    // A column newly chosen starts with DESC, and choosing it again flips the direction. A sort on
    // another column is forgotten, so Name DESC followed by StudentNo gives DESC, not ASC.
    EXPECT_EQ(NextGradeSort(QString(), QStringLiteral("StudentNo")), QStringLiteral("StudentNo DESC"));
    EXPECT_EQ(NextGradeSort(QStringLiteral("StudentNo DESC"), QStringLiteral("StudentNo")), QStringLiteral("StudentNo ASC"));
    EXPECT_EQ(NextGradeSort(QStringLiteral("StudentNo ASC"), QStringLiteral("StudentNo")), QStringLiteral("StudentNo DESC"));
    EXPECT_EQ(NextGradeSort(QStringLiteral("Name DESC"), QStringLiteral("StudentNo")), QStringLiteral("StudentNo DESC"));

    // Each entry is from, to and the resulting index. The first three columns are fixed: moving
    // one leaves it in place (1 to 5 stays 1), and a subject dropped among them lands at 3, the
    // first subject position. From 5 to 4 is an ordinary move.
    const std::tuple<int, int, int> drops[] = {{1, 5, 1}, {0, 2, 0}, {5, 1, 3}, {5, 2, 3}, {5, 4, 4}};
    for (const auto& [from, to, at] : drops)
        EXPECT_EQ(GradeColumnDropIndex(from, to), at) << from << "->" << to;

    // Backspace and Enter arrive as characters too, so the filter has to pass them or a cell could
    // be neither corrected nor finished from the keyboard. The minus sign is refused.
    for (QChar ch : QStringLiteral("0123456789.\b\r"))
        EXPECT_TRUE(NumericGradeKey(ch));
    for (QChar ch : QStringLiteral("a-+ 中,"))
        EXPECT_FALSE(NumericGradeKey(ch));
}

TEST(GradeComputation, FillsComputedSubjectsOfTheUnitWhereTheConditionHolds)
{
    Fixture f;
    BuildWorkingCopy(*f.c, f.exam);
    const QString w = WorkingCopyName(f.exam);
    f.grade(w, "001", 70, 81);
    // The 7 is no possible result of the formula for this row. It is there to show whether 总分 is
    // overwritten when its condition fails; the 5 of student 004 does the same for the unit limit.
    f.grade(w, "002", {}, 80, 7);
    f.grade(w, "003", {}, {});
    f.grade(w, "004", 90, 0, 5);
    // Only class 100101 is computed, so 001 to 003 are in scope and 004 of class 100102 is not.
    ComputeExamSubjects(*f.c, f.exam, ReadGradeSubjects(*f.c, f.examId), QStringLiteral("100101"));
    struct Row {
        const char* no;
        QVariant chinese, maths, total, mean;
    };
    const Row rows[] = {
        {"001", 70, 81, 151, 75.5},    // division in floating point
        {"002", {}, 80, 7, 40},        // 语文 counted as 0 and empty again; the condition fails: 总分 kept
        {"003", {}, {}, {}, {}},       // all zero: empty
        {"004", 90, 0, 5, {}},         // another class: untouched
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.no);
        const QString no = QString::fromLatin1(r.no);
        const QVariant got[] = {f.value(w, no, "语文"), f.value(w, no, "数学"), f.value(w, no, "总分"),
                                f.value(w, no, "平均")};
        const QVariant want[] = {r.chinese, r.maths, r.total, r.mean};
        for (int i = 0; i < 4; ++i) {
            // Emptiness is compared first, because an empty value converts to 0.0 and would
            // otherwise pass for a stored zero.
            EXPECT_EQ(got[i].isNull(), want[i].isNull()) << i;
            if (!want[i].isNull()) {
                EXPECT_DOUBLE_EQ(got[i].toDouble(), want[i].toDouble()) << i;
            }
        }
    }
    // The grade table itself changes only on saving.
    EXPECT_TRUE(f.value(f.exam.GradeTableName, "001", "总分").isNull());
}

// Formulas are text that ends up in a statement, so anything but the small arithmetic grammar has
// to raise db::Error before a row is touched.
TEST(GradeComputation, AFormulaOutsideTheGrammarChangesNothing)
{
    Fixture f;
    BuildWorkingCopy(*f.c, f.exam);
    const QString w = WorkingCopyName(f.exam);
    f.grade(w, "001", {}, 50);
    QList<TSubjectInfo> subjects = ReadGradeSubjects(*f.c, f.examId);
    // Index 3 is 总分. The text begins as a valid formula, so a check of its start alone would let
    // the second statement through.
    subjects[3].CalculateExpr_c = QStringLiteral("语文; Drop Table CExam");
    EXPECT_THROW(ComputeExamSubjects(*f.c, f.exam, subjects, QStringLiteral("10")), db::Error);
    // The expression is made valid again, so the second error can only come from the condition
    // with its quoted text.
    subjects[3].CalculateExpr_c = QStringLiteral("语文+数学");
    subjects[3].CalculateWhere_c = QStringLiteral("语文>'1'");
    EXPECT_THROW(ComputeExamSubjects(*f.c, f.exam, subjects, QStringLiteral("10")), db::Error);
    // An empty grade counts as 0 during a computation. A 0 found here would mean that a refused
    // run had got as far as that step and left it behind.
    EXPECT_TRUE(f.value(w, "001", "语文").isNull());
    EXPECT_TRUE(f.c->tableExists(QStringLiteral("CExam")));
}

// Drives the real cell editor, since the refusal and the cursor position depend on how the editor
// closes.
TEST(GradeGrid, ARefusedGradeKeepsTheCursorInItsColumn)
{
    Fixture f;
    TLExamMangF w;
    // The global must name the form while it is in use, and is reset at the end of the test
    // because w is a local object.
    LExamMangF = &w;
    w.OpenExam(f.examId);
    ui::DBGrid* g = w.CurGrid;
    ASSERT_NE(g, nullptr);
    const int maths = g->columnOfField(QStringLiteral("数学"));
    const int next = maths + 1;
    // Puts text into the editor of the current cell, opening one only if none is there: after a
    // refusal the editor may still be open. setText sends no key events, so only the Return below
    // passes through the key handling. Without enter the text stays pending in the editor.
    auto type = [&](const QString& text, bool enter) {
        QWidget* editor = g->indexWidget(g->currentIndex());
        if (!editor) {
            g->edit(g->currentIndex());
            editor = g->indexWidget(g->currentIndex());
        }
        auto* line = qobject_cast<QLineEdit*>(editor);
        EXPECT_NE(line, nullptr);
        if (!line)
            return;
        line->setText(text);
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(line, &press);
        }
    };
    for (const auto mode : {ui::DBGrid::EnterMode::Right, ui::DBGrid::EnterMode::Down}) {
        SCOPED_TRACE(mode == ui::DBGrid::EnterMode::Right ? "right" : "down");
        g->setEnterMode(mode);
        g->setCurrentIndex(g->model()->index(0, maths));
        // Forgets the messages of the previous mode, so last() can only return the one raised by
        // this entry.
        f.seams.prompter.clear();
        type(QStringLiteral("101"), true);
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("录入的成绩分数大于科目满分！"));
        EXPECT_EQ(g->currentIndex().row(), 0);
        EXPECT_EQ(g->currentIndex().column(), maths);
        // The correction goes into the refused cell, then Enter moves on as usual.
        type(QStringLiteral("95"), true);
        // 95 replaces the refused 101 in row 0. Enter then moves from (0, 数学) to the next column
        // in Right mode and to row 1 of the same column in Down mode.
        EXPECT_EQ(w.CurDataSet->valueAt(0, w.CurDataSet->fieldByName(QStringLiteral("数学")).index()).toInt(), 95);
        EXPECT_EQ(g->currentIndex().row(), mode == ui::DBGrid::EnterMode::Right ? 0 : 1);
        EXPECT_EQ(g->currentIndex().column(), mode == ui::DBGrid::EnterMode::Right ? next : maths);
    }
    // Leaving the cell another way brings the cursor back as well.
    g->setCurrentIndex(g->model()->index(0, maths));
    // 5 lies below the minimum of 10 and is left without Enter, so moving the current index is
    // what makes the grid take the value.
    type(QStringLiteral("5"), false);
    g->setCurrentIndex(g->model()->index(1, next));
    // Lets queued events run before the position is read, in case the cursor is put back only
    // after the move has finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("录入的成绩分数小于科目最低分！"));
    EXPECT_EQ(g->currentIndex().row(), 0);
    EXPECT_EQ(g->currentIndex().column(), maths);
    w.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_grid_refused.png"));
    // The accepted 95 was a change to the exam; the mark is taken off before the form is
    // destroyed.
    w.setChanged(f.examId, 0);
    LExamMangF = nullptr;
}

// With home addresses, Enter after the last subject goes on to the next student's exam number; the
// read-only address is never entered.
TEST(GradeGrid, EnterSkipsTheHomeAddress)
{
    Fixture f;
    NewExamRequest r;
    r.ExamName = QStringLiteral("带地址考试");
    r.States = {101};
    r.UnitCodes = {QStringLiteral("10")};
    r.HasHomeAddress = true;
    const int id = CreateExam(*f.c, r);
    // The fixture has already used this query to load its own exam. If it is still open, its rows
    // were read before the second exam existed, so it is run again.
    if (f.dml.LQyExams.active())
        f.dml.LQyExams.requery();
    TLExamMangF w;
    LExamMangF = &w;
    w.OpenExam(id);
    ui::DBGrid* g = w.CurGrid;
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(w.HasHomeAddress);
    const int address = g->columnOfField(QStringLiteral("HomeAddress"));
    // The address must be the last column, because the loop below takes address - 1 as the last
    // cell that can be entered.
    ASSERT_EQ(address, g->columnCount() - 1);
    const int exam = g->columnOfField(QStringLiteral("ExamNumber"));
    for (const auto mode : {ui::DBGrid::EnterMode::Right, ui::DBGrid::EnterMode::Down}) {
        SCOPED_TRACE(mode == ui::DBGrid::EnterMode::Right ? "right" : "down");
        g->setEnterMode(mode);
        // Right starts in row 0 and must reach 考号 of row 1, or of row 0 again if there is just one
        // row. Down starts in the last row, where the next step would enter the address column,
        // and must wrap to 考号 in row 0. With three rows that is 0 to 1 and 2 to 0.
        const int lastRow = g->model()->rowCount() - 1;
        const int row = mode == ui::DBGrid::EnterMode::Right ? 0 : lastRow;
        g->setCurrentIndex(g->model()->index(row, address - 1));
        g->pressEnter();
        EXPECT_EQ(g->selectedIndex(), exam);
        EXPECT_EQ(g->currentIndex().row(), mode == ui::DBGrid::EnterMode::Right ? (lastRow > 0 ? 1 : 0) : 0);
    }
    LExamMangF = nullptr;
}

TEST(GradeGrid, RefusesOutOfBoundGradesComputesSortsAndPrints)
{
    Fixture f;
    TLExamMangF w;
    LExamMangF = &w;
    w.OpenExam(f.examId);
    ui::DBGrid* g = w.CurGrid;
    ASSERT_NE(g, nullptr);
    // On opening, the first class is selected and not the school above it.
    EXPECT_EQ(w.CurTreeView->currentItem()->text(0), QStringLiteral("一班"));
    QStringList titles;
    for (int i = 0; i < g->columnCount(); ++i)
        titles << g->columnTitle(i);
    EXPECT_EQ(titles, (QStringList{"学号", "姓名", "考号", "语文", "数学", "评语", "总分", "平均"}));
    EXPECT_TRUE(g->columnReadOnly(0));
    // 考号 can be typed while 学号 cannot. Column 5 is 评语, the text subject, which offers the form's
    // grade words as its pick list.
    EXPECT_FALSE(g->columnReadOnly(2));
    EXPECT_EQ(g->column(5).pickList, w.GradeStandards);

    // Typed grades: at the bounds accepted, beyond them refused with the old value kept.
    const int maths = g->columnOfField(QStringLiteral("数学"));
    ui::DatasetModel* m = g->datasetModel();
    struct Typed {
        const char* text;
        const char* message; // nullptr: accepted
        QVariant stored;
    };
    // The order matters, since each entry starts from the value the one before it left: 101 is
    // refused after 100 and 9 after 10, so stored repeats the earlier number. An empty text is
    // accepted and clears the grade.
    const Typed typed[] = {
        {"100", nullptr, 100},
        {"101", "录入的成绩分数大于科目满分！", 100},
        {"10", nullptr, 10},
        {"9", "录入的成绩分数小于科目最低分！", 10},
        {"", nullptr, {}},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        f.seams.prompter.clear();
        EXPECT_EQ(m->setCellText(0, maths, QString::fromLatin1(t.text)), t.message == nullptr);
        if (t.message) {
            EXPECT_EQ(f.seams.prompter.last(), QString::fromUtf8(t.message));
            EXPECT_EQ(f.seams.prompter.shown().back().icon, ui::Icon::Information);
        }
        // Ends the edit of the record, so the field read below holds what was kept and not a
        // pending value.
        w.CurDataSet->post();
        EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("数学")).value().isNull(), t.stored.isNull());
        if (!t.stored.isNull()) {
            EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("数学")).value().toInt(), t.stored.toInt());
        }
    }
    EXPECT_EQ(w.changedFlag(f.examId), 1);
    // Cleared so that the flag seen after the computation can only come from the computation.
    w.setChanged(f.examId, 0);

    // Computation: No changes nothing; Yes fills the unit's rows and marks the exam changed.
    const QString wc = WorkingCopyName(f.exam);
    // Leaves 总分 empty, so its value alone tells whether a computation ran. With 80 and 60 the
    // condition 语文>=60 holds and the total is 140.
    f.grade(wc, "001", 80, 60);
    f.seams.prompter.no();
    w.ToolButton11Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要对当前考试成绩进行计算吗？"));
    EXPECT_TRUE(f.value(wc, "001", "总分").isNull());
    EXPECT_EQ(w.changedFlag(f.examId), 0);
    f.seams.prompter.yes();
    w.ToolButton11Click();
    EXPECT_EQ(f.value(wc, "001", "总分").toInt(), 140);
    EXPECT_EQ(w.changedFlag(f.examId), 1);
    // Makes 001 the current record again before its field is read. The 140 here shows that the
    // open dataset took up the values written to the table.
    w.CurDataSet->locate(QStringLiteral("StudentNo"), QStringLiteral("001"));
    EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("总分")).value().toInt(), 140);

    // Sorting by 学号 twice reverses it; a change of unit keeps it.
    w.SortByColumn(0);
    EXPECT_EQ(w.CurDataSet->sort(), QStringLiteral("StudentNo DESC"));
    w.SortByColumn(0);
    EXPECT_EQ(w.CurDataSet->sort(), QStringLiteral("StudentNo ASC"));
    // A third call brings the order back to DESC. The top item is the school, so its list holds
    // the four students of both classes.
    w.SortByColumn(0);
    w.CurTreeView->setCurrentItem(w.CurTreeView->topLevelItem(0));
    EXPECT_EQ(w.CurDataSet->sort(), QStringLiteral("StudentNo DESC"));
    EXPECT_EQ(w.CurDataSet->recordCount(), 4);

    // Hiding every subject prints only 学号, 姓名 and 考号.
    w.H1Click(1);
    for (int i = 3; i < g->columnCount(); ++i)
        EXPECT_FALSE(g->columnVisible(i));
    w.RebuildColumnMenus();
    // Hidden subjects drop out of the sort menu, which keeps the three fixed columns, but stay in
    // the view menu, from which they can be shown again: five subjects and three further entries.
    EXPECT_EQ(w.SortMenu->actions().size(), 3);
    EXPECT_EQ(w.SubjectViewMenu->actions().size(), 3 + 5);
    bool printed = false;
    // The handler stands in for running the dialog, and the cast relies on the name it is
    // registered under. The printed flag is needed because the checks inside would go unnoticed if
    // the dialog never came up.
    f.seams.modal.once(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& r = static_cast<TLRepGridF&>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("报表管理器 -- 期中考试"));
        EXPECT_EQ(r.ReportInfo->TitleText, QStringLiteral("期中考试"));
        printed = true;
        return 0;
    });
    w.ToolButton21Click();
    EXPECT_TRUE(printed);
    w.H1Click(0);
    EXPECT_TRUE(g->columnVisible(4));

    // Export: No opens nothing (a modal would fail the script).
    f.seams.prompter.no();
    w.ToolButton24Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"));

    w.resize(1000, 600);
    w.grab().save(qEnvironmentVariable("HV_SHOTS", QDir::tempPath()) + QStringLiteral("/ExamGradeGrid.png"));
    // The computation left the exam marked as changed, so an answer is queued before done() closes
    // the form. Closing must also drop the working copy.
    f.seams.prompter.no();
    w.done(0);
    EXPECT_FALSE(f.c->tableExists(wc));
    LExamMangF = nullptr;
}
