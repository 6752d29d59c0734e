/*
 * Exercises the life of an exam: creating it from the subject template, editing it through a
 * working copy, saving that copy back, rounding grades, changing subjects and deleting it. Some
 * tests call the exam functions directly, others drive the workbench window and its dialogs with
 * scripted answers. Grades typed in the workbench go to the working copy and set a changed flag; a
 * save moves them to the exam's grade table, so many tests compare the two tables before and
 * after. Handlers and answers must be queued before the call that opens the dialog or question
 * they serve.
 */
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/ExamGrades.h"
#include "grade/exams/LExamMang.h"
#include "grade/exams/LNewExam.h"
#include "grade/exams/LOpenExam.h"
#include "grade/subjects/LSubjSet.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// A school 10 with grade 1001 holding classes 100101 and 100102, a second school 20 with class 2001,
// and a graduated class 100103. Students in states 101 (在校), 102 (借出) and 104 (休学).
struct Fixture {
    // c points into dml, and dml takes its path from inst, so this declaration order is also the
    // order in which they must come to life.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int class1 = 0, class2 = 0, class3 = 0, graduated = 0;

    Fixture()
    {
        EXPECT_TRUE(dml.open());
        // Whatever units and subjects the opened database holds are removed, so the only classes
        // and template subjects are those added here or by a test; the expected row counts rest on
        // this.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 0, QStringLiteral("初一"));
        class1 = unit(QStringLiteral("100101"), QStringLiteral("1001"), 3, 1, QStringLiteral("一班"));
        class2 = unit(QStringLiteral("100102"), QStringLiteral("1001"), 3, 1, QStringLiteral("二班"));
        // The kind argument is 1 for a current class, 2 for the graduated one, 0 for the grade and
        // -1 for a school.
        graduated = unit(QStringLiteral("100103"), QStringLiteral("1001"), 3, 2, QStringLiteral("毕业班"));
        unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
        class3 = unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班"));
        // State and class together decide later expectations: states 101 and 102 under unit 1001
        // select 001 and 003, state 104 keeps 002 out, and 004 belongs to the other school.
        student(class1, QStringLiteral("001"), QStringLiteral("张三"), 101, QStringLiteral("东街1号"));
        student(class1, QStringLiteral("002"), QStringLiteral("李四"), 104, QStringLiteral("西街2号"));
        student(class2, QStringLiteral("003"), QStringLiteral("王五"), 102, QStringLiteral("南街3号"));
        student(class3, QStringLiteral("004"), QStringLiteral("赵六"), 101, QStringLiteral("北街4号"));
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    void student(int classId, const QString& no, const QString& name, int state, const QString& home)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State, HomeAddress) "
                                  "Values (:C, :S, :N, :T, :H)"),
                   {{"C", classId}, {"S", no}, {"N", name}, {"T", state}, {"H", home}});
    }
    // Adds a subject to the template, the rows with ExamID -1 that CreateExam copies. The 'x' in
    // CalculateExpr_c is a marker: finding it in an exam's rows shows that this column was copied
    // too.
    void templateSubject(int index, const QString& name, int kind, int decimals = 1)
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind, CalculateExpr_c) "
                                  "Values (-1, :I, :N, :N, :K, :T, :D, 100, 60, 0, 'x')"),
                   {{"I", index}, {"N", name}, {"K", kind}, {"T", SubjectDataTypeOf(kind)}, {"D", decimals}});
    }
    int count(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p).toInt(); }
    // The request the tests start from: states 101 and 102 in grade 1001, so two students, 001 and
    // 003. Tests that need more change States or UnitCodes.
    NewExamRequest request(bool home = false)
    {
        NewExamRequest r;
        r.ExamName = QStringLiteral("期中考试");
        r.AcademicYear = QStringLiteral("2025-2026");
        r.Term = QStringLiteral("第一学期");
        r.ExamKind = QStringLiteral("期中");
        r.States = {101, 102};
        r.UnitCodes = {QStringLiteral("1001")};
        r.HasHomeAddress = home;
        return r;
    }
    QStringList studentNos(const QString& table)
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select StudentNo From ") + db::quoteName(table) + QStringLiteral(" order by StudentNo"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    TExamInfo exam(int id) { return LoadExamInfo(dml.LQyExams, id); }
    // The parameter takes effect when the query opens, so the query is closed first and reopened
    // with the new exam. SaveExamSubjects is handed this query, and the tests that call it open it
    // for the right exam beforehand.
    void openSubjects(int examId)
    {
        dml.LQySubjects.close();
        dml.LQySubjects.paramByName(QStringLiteral("AExamID")).setValue(examId);
        dml.LQySubjects.open();
    }
};

} // namespace

TEST(ExamCreation, WritesTheExamItsSubjectsTeachersAndGradeTable)
{
    for (bool home : {false, true}) {
        SCOPED_TRACE(home);
        // A fresh installation for each pass, so row counts from the pass without home addresses
        // do not add to the next.
        Fixture f;
        f.templateSubject(0, QStringLiteral("语文"), 0, 1);
        f.templateSubject(1, QStringLiteral("数学"), 0, 2);
        f.templateSubject(2, QStringLiteral("评语"), 1);
        QStringList statuses;
        ExamProgress p;
        p.status = [&](const QString& s) { statuses << s; };
        const int id = CreateExam(*f.c, f.request(home), p);
        const TExamInfo e = f.exam(id);
        EXPECT_EQ(e.ExamName, QStringLiteral("期中考试"));
        EXPECT_EQ(e.GradeTableName, QStringLiteral("CGradeScore") + QString::number(id));
        EXPECT_FALSE(e.ExamOvered);
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam where ID=:I and AcademicYear='2025-2026' and "
                                         "Term='第一学期' and ExamKind='期中'"), {{"I", id}}), 1);
        EXPECT_EQ(statuses.size(), 5);
        // Subjects copied with every column after ID and ExamID.
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=:I and PassPoint=60 and "
                                         "CalculateExpr_c='x'"), {{"I", id}}), 3);
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1")), 3);
        // Three current classes (the graduated one too is not a current class): one head teacher and three
        // subject teachers each.
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where ExamID=:I"), {{"I", id}}), 12);
        // The 12 rows are 3 classes times 4, one head teacher and three subject teachers;
        // SubjectID -1 marks the head teacher, so 3 of them.
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where ExamID=:I and SubjectID=-1"), {{"I", id}}), 3);
        QStringList expected = {"ID", "StudentID", "ClassID", "Name", "StudentNo", "ExamNumber", "State", "语文", "数学", "评语"};
        // Index 5 is the place of ExamNumber, so the optional column is expected between StudentNo
        // and ExamNumber.
        if (home)
            expected.insert(5, QStringLiteral("HomeAddress"));
        EXPECT_EQ(f.c->fieldNames(e.GradeTableName), expected);
        // State 104 and the school 20 take no part.
        EXPECT_EQ(f.studentNos(e.GradeTableName), (QStringList{"001", "003"}));
        if (home) {
            EXPECT_EQ(f.c->scalar(QStringLiteral("Select HomeAddress From ") + e.GradeTableName +
                                  QStringLiteral(" where StudentNo='001'")).toString(),
                      QStringLiteral("东街1号"));
        }
    }
}

TEST(ExamCreation, SeveralUnitsAndAnEmptyTemplate)
{
    Fixture f;
    NewExamRequest r = f.request();
    // State 104 brings in 002. Student 003 is still missing because class 100102 is not among the
    // units, and 20 adds 004 through its class.
    r.States = {101, 102, 104};
    r.UnitCodes = {QStringLiteral("100101"), QStringLiteral("20")};
    const int id = CreateExam(*f.c, r);
    EXPECT_EQ(f.studentNos(GradeTableNameOf(id)), (QStringList{"001", "002", "004"}));
    // Without subjects only head teacher rows remain. There are three although the request covers
    // two classes: class 100102 gets its row too, so teacher rows follow the current classes and
    // not the chosen units.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where ExamID=:I"), {{"I", id}}), 3);
    EXPECT_EQ(f.c->fieldNames(GradeTableNameOf(id)).size(), 7);
}

// A failing step leaves no half-made exam behind.
TEST(ExamCreation, AFailureWritesNothing)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    f.templateSubject(1, QStringLiteral("Name"), 0); // clashes with a fixed column
    // A subject called Name would give the grade table two columns of that name, which SQL
    // refuses. The exam, subject and teacher rows and the table itself must then be gone together.
    EXPECT_THROW(CreateExam(*f.c, f.request()), db::Error);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID<>-1")), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers")), 0);
    for (const QString& t : f.c->tableNames())
        EXPECT_FALSE(t.startsWith(QStringLiteral("CGradeScore"))) << t.toStdString();
}

TEST(ExamCreation, UnitCodesMustBeDigits)
{
    // The code is pasted as text into a Like pattern, so anything but digits is refused: a quote
    // would end the literal and a percent sign would match more units. The empty code is refused
    // too; its pattern would match every unit code.
    for (const char* code : {"", "10'", "10%", "1 or 1=1"}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(GradeUnitBranch(QString::fromUtf8(code)), db::Error);
    }
    EXPECT_EQ(GradeUnitBranch(QStringLiteral("1001")), QStringLiteral("UnitCode Like '1001%'"));
}

TEST(WorkingCopy, SaveReplacesTheGradeTableAndAFailedSaveKeepsIt)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    const TExamInfo e = f.exam(CreateExam(*f.c, f.request()));
    BuildWorkingCopy(*f.c, e);
    const QString w = WorkingCopyName(e);
    EXPECT_EQ(f.c->fieldNames(w), f.c->fieldNames(e.GradeTableName));
    // Written to the copy only; the count on the grade table stays 0 until the save and is 1 after
    // it.
    f.c->execute(QStringLiteral("Update ") + w + QStringLiteral(" Set \"语文\"=88 where StudentNo='001'"));
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ") + e.GradeTableName + QStringLiteral(" where \"语文\"=88")), 0);
    SaveWorkingCopy(*f.c, e);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ") + e.GradeTableName + QStringLiteral(" where \"语文\"=88")), 1);
    // Made again, an old working copy goes first.
    BuildWorkingCopy(*f.c, e);
    // Two rows, 001 and 003; appending to the old copy instead of replacing it would give four.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ") + w), 2);
    // Without a working copy the save fails and the grade table stays.
    DropWorkingCopy(*f.c, e);
    EXPECT_FALSE(f.c->tableExists(w));
    EXPECT_THROW(SaveWorkingCopy(*f.c, e), db::Error);
    EXPECT_EQ(f.studentNos(e.GradeTableName), (QStringList{"001", "003"}));
    // Field names are matched without regard to case. Below, an empty table name gives false
    // rather than an error.
    EXPECT_TRUE(TableHasField(f.c, e.GradeTableName, QStringLiteral("examnumber")));
    EXPECT_FALSE(TableHasField(f.c, e.GradeTableName, QStringLiteral("HomeAddress")));
    EXPECT_FALSE(TableHasField(f.c, QString(), QStringLiteral("ID")));
}

TEST(ExamDeletion, RemovesOnlyThatExam)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    const int a = CreateExam(*f.c, f.request());
    NewExamRequest r = f.request();
    r.ExamName = QStringLiteral("期末考试");
    const int b = CreateExam(*f.c, r);
    // Deleting works by exam ID: the other exam's table, its CExam row and the one template
    // subject under -1 have to stay.
    DeleteExam(*f.c, a);
    EXPECT_FALSE(f.c->tableExists(GradeTableNameOf(a)));
    EXPECT_TRUE(f.c->tableExists(GradeTableNameOf(b)));
    for (const char* t : {"CSubjects", "CTeachers"})
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From %1 where ExamID=%2").arg(QLatin1String(t)).arg(a)), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 1);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1")), 1);
    // An exam whose grade table is already gone is deleted all the same.
    f.c->execute(QStringLiteral("Drop Table ") + GradeTableNameOf(b));
    DeleteExam(*f.c, b);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 0);
}

TEST(NewExamWizard, ListsNameAndEnabling)
{
    Fixture f;
    // The wizard reads the clock when it is constructed, so the time is fixed just around that
    // line. March 2005 falls in the academic year 2004-2005, and the list runs from three years
    // before it to four after: 2001-2002 to 2008-2009, eight entries.
    ui::Clock::set(QDateTime(QDate(2005, 3, 1), QTime(9, 0)));
    TLNewExamF w;
    ui::Clock::reset();
    EXPECT_EQ(w.ComboBox1->count(), 8);
    EXPECT_EQ(w.ComboBox1->itemText(0), QStringLiteral("2001-2002"));
    EXPECT_EQ(w.ComboBox1->itemText(7), QStringLiteral("2008-2009"));
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("2004-2005"));
    EXPECT_EQ(w.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("新考试"));
    // The '#Keep Kind#' row of the code table is not offered as a state, so it is left out of the
    // expected count.
    EXPECT_EQ(w.ListView1->count(), f.count(QStringLiteral("Select Count(*) From XCodeData where CodeTypeName='学生状态' "
                                                           "and CodeValue<>'#Keep Kind#'")));
    // Once term and kind are chosen, the name is put together from year, term and kind, replacing
    // the default.
    w.ComboBox2->setCurrentIndex(0);
    w.ComboBox3->setCurrentIndex(1);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("2004-2005第一学期期末考试"));
    EXPECT_FALSE(w.Button1->isEnabled());
    // The first current class: 一中 / 初一 / 一班.
    QTreeWidgetItem* cls = w.TreeView1->topLevelItem(0)->child(0)->child(0);
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->child(0)->childCount(), 2); // the graduated class is not offered
    w.TreeView1->setCurrentItem(cls);
    w.AddSelectedUnit();
    EXPECT_FALSE(w.Button1->isEnabled());
    w.AddSelectedUnit();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("不能加入已在列表中的班级单位！"));
    EXPECT_EQ(w.ListView2->count(), 1);
    // Setting checked on the item does not go through a click, so UpdateOK is called by hand to
    // look at the conditions again. The button needs a unit, a state and a name that is not blank.
    w.ListView1->item(0).checked = true;
    w.UpdateOK();
    EXPECT_TRUE(w.Button1->isEnabled());
    w.Edit1->setText(QStringLiteral("  "));
    EXPECT_FALSE(w.Button1->isEnabled());
    w.Edit1->setText(QStringLiteral("一班考试"));
    w.Button1->click();
    EXPECT_GT(w.NewExamID, 0);
    // Class 一班 has 001 in state 101 and 002 in state 104; only the first state in the list is
    // ticked, which leaves 001.
    EXPECT_EQ(f.studentNos(GradeTableNameOf(w.NewExamID)), QStringList{"001"});
    // The same name again is refused and writes nothing.
    TLNewExamF again;
    again.ComboBox2->setCurrentIndex(0);
    again.ComboBox3->setCurrentIndex(0);
    again.TreeView1->setCurrentItem(again.TreeView1->topLevelItem(0));
    again.AddSelectedUnit();
    again.ListView1->item(0).checked = true;
    // Typed after the combo boxes are set, because choosing term and kind rewrites the name.
    again.Edit1->setText(QStringLiteral("一班考试"));
    again.UpdateOK();
    again.Button1->click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("[一班考试] 已存在,不能创建！"));
    // NewExamID keeps the value -2 when nothing was created, so a refused name can be told from a
    // created exam, whose ID is above 0.
    EXPECT_EQ(again.NewExamID, -2);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 1);
}

TEST(OpenExamDialog, ListsChoosesAndDeletes)
{
    Fixture f;
    {
        TLOpenExamF w;
        ASSERT_EQ(w.ListView1->count(), 1);
        EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("新建考试…"));
        EXPECT_FALSE(w.Button1->isEnabled());
        w.ListView1->setSelected(0, true);
        w.DeleteClick(); // does nothing on the first line
        w.Button1->click();
        // -1 stands for the line that asks for a new exam.
        EXPECT_EQ(w.SelectedExamID, -1);
    }
    const int id = CreateExam(*f.c, f.request());
    // The exam was written on the connection, past this query, so it is read again before a dialog
    // lists it.
    f.dml.LQyExams.requery();
    {
        // The list in the second argument holds the exams already open; deleting one of them is
        // refused.
        TLOpenExamF w(nullptr, {id});
        ASSERT_EQ(w.ListView1->count(), 2);
        EXPECT_EQ(w.ListView1->item(1).subItems, (QStringList{"2025-2026", "第一学期", "期中"}));
        w.ListView1->setSelected(1, true);
        w.DeleteClick();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此考试已打开，不能删除！"));
    }
    {
        TLOpenExamF w;
        w.ListView1->setSelected(1, true);
        // Answers are queued before the click that asks. No leaves the row in CExam; Yes removes
        // it and the line in the list.
        f.seams.prompter.no();
        w.DeleteClick();
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 1);
        f.seams.prompter.yes();
        w.DeleteClick();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要删除所选定的考试吗？"));
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CExam")), 0);
        EXPECT_EQ(w.ListView1->count(), 1);
    }
}

TEST(ExamWorkbench, OpenEditSaveAndClose)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    NewExamRequest r = f.request();
    r.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
    const int a = CreateExam(*f.c, r);
    r.ExamName = QStringLiteral("期末考试");
    const int b = CreateExam(*f.c, r);
    // ExamOvered is what makes the second exam open read-only further down.
    f.c->execute(QStringLiteral("Update CExam Set ExamOvered=1 where ID=:I"), {{"I", b}});
    const TExamInfo ea = f.exam(a);

    TLExamMangF w;
    // The global pointer is set for the life of this window and cleared at the end, so that it
    // does not outlast w.
    LExamMangF = &w;
    EXPECT_FALSE(w.command(QStringLiteral("ToolButton13"))->isEnabled());
    EXPECT_FALSE(w.PageControl1->isVisibleTo(&w));
    w.OpenExam(12345); // not an exam: nothing
    EXPECT_EQ(w.PageControl1->count(), 0);
    f.seams.modal.once(QStringLiteral("TLOpenExamF"), [&](QDialog& d) {
        auto& o = static_cast<TLOpenExamF&>(d);
        o.ListView1->setSelected(1, true);
        o.Button1->click();
        return 1;
    });
    w.ToolButton2Click();
    ASSERT_EQ(w.openExamIds(), QList<int>{a});
    EXPECT_TRUE(f.c->tableExists(WorkingCopyName(ea)));
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton13"))->isEnabled());
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton10"))->isEnabled());
    // The first leaf: 一中 / 初一 / 一班 with 张三.
    EXPECT_EQ(w.CurTreeView->currentItem()->text(0), QStringLiteral("一班"));
    // Only 001 is shown: 002 of the same class is in state 104 and was not taken into the exam.
    EXPECT_EQ(w.CurDataSet->recordCount(), 1);
    EXPECT_EQ(w.statusText(), QStringLiteral("[一班] 有 [1] 个学生。"));
    EXPECT_EQ(f.dml.LQySubjects.recordCount(), 1);
    // A school counts the students of all its classes.
    w.CurTreeView->setCurrentItem(w.CurTreeView->topLevelItem(0));
    EXPECT_EQ(w.statusText(), QStringLiteral("[一中] 有 [2] 个学生。"));
    w.ToolButton13Click();
    EXPECT_EQ(w.statusText(), QStringLiteral("数据没有更改，不用保存。"));

    // The post writes to the working copy and sets the changed flag. The grade table has no 91
    // until ToolButton13Click saves, which also clears the flag.
    w.CurDataSet->first();
    w.CurDataSet->edit();
    w.CurDataSet->fieldByName(QStringLiteral("语文")).setValue(91);
    w.CurDataSet->post();
    EXPECT_EQ(w.changedFlag(a), 1);
    const QString graded = QStringLiteral("Select Count(*) From ") + ea.GradeTableName + QStringLiteral(" where \"语文\"=91");
    EXPECT_EQ(f.count(graded), 0);
    w.ToolButton13Click();
    EXPECT_EQ(f.count(graded), 1);
    EXPECT_EQ(w.changedFlag(a), 0);

    // The second exam is read-only; opening the first again makes no second tab.
    w.OpenExam(b);
    EXPECT_TRUE(w.CurGrid->isReadOnly());
    w.OpenExam(a);
    EXPECT_EQ(w.PageControl1->count(), 2);
    EXPECT_EQ(w.activeExamId(), a);
    EXPECT_EQ(w.CurExam.ID, a);

    // Closing a changed exam with No keeps the grade table as saved.
    w.CurDataSet->first();
    w.CurDataSet->edit();
    w.CurDataSet->fieldByName(QStringLiteral("语文")).setValue(50);
    w.CurDataSet->post();
    // No discards the 50: the working copy is dropped and the grade table still has the saved 91.
    // The tab of the other exam becomes the current one.
    f.seams.prompter.no();
    w.ToolButton3Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("[期中考试] 数据已更改，要保存吗？"));
    EXPECT_FALSE(f.c->tableExists(WorkingCopyName(ea)));
    EXPECT_EQ(f.count(graded), 1);
    EXPECT_EQ(w.openExamIds(), QList<int>{b});
    EXPECT_EQ(w.CurExam.ID, b);

    // Esc neither closes the workbench nor drops typed grades: it has no cancel button. Cancel
    // (which Esc answers in the question) keeps the exam and its grades.
    w.OpenExam(a);
    // The flag is set directly, without an edit, because only the question on closing matters
    // here.
    w.setChanged(a, 1);
    w.show();
    QTest::keyClick(w.CurGrid, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.changedFlag(a), 1);
    f.seams.prompter.clear();
    f.seams.prompter.cancel();
    // done goes through the same question as closing. After Cancel the window, both tabs, the flag
    // and the working copy have to remain.
    w.done(0);
    EXPECT_EQ(f.seams.prompter.texts(), QStringList{"[期中考试] 数据已更改，要保存吗？"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PageControl1->count(), 2);
    EXPECT_EQ(w.changedFlag(a), 1);
    EXPECT_TRUE(f.c->tableExists(WorkingCopyName(ea)));

    // Closing the window asks once for each changed exam and drops every working copy.
    for (int id : {a, b})
        w.setChanged(id, 1);
    f.seams.prompter.clear();
    // One answer for each of the two changed exams, in the order they are asked. The loop below
    // then looks for leftover tables ending in Temp, the working copies.
    f.seams.prompter.no().yes();
    w.done(0);
    EXPECT_EQ(f.seams.prompter.texts().size(), 2);
    EXPECT_EQ(w.PageControl1->count(), 0);
    EXPECT_FALSE(w.command(QStringLiteral("ToolButton3"))->isEnabled());
    for (const QString& t : f.c->tableNames())
        EXPECT_FALSE(t.endsWith(QStringLiteral("Temp"))) << t.toStdString();
    LExamMangF = nullptr;
}

TEST(ExamWorkbench, NewExamFromTheOpenDialogAndRender)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    TLExamMangF w;
    f.seams.modal.once(QStringLiteral("TLOpenExamF"), [](QDialog& d) {
        auto& o = static_cast<TLOpenExamF&>(d);
        o.ListView1->setSelected(0, true);
        o.Button1->click();
        return 1;
    });
    // Both handlers are registered before the click, since choosing the new exam line opens the
    // creation wizard inside the same call.
    f.seams.modal.once(QStringLiteral("TLNewExamF"), [](QDialog& d) {
        auto& n = static_cast<TLNewExamF&>(d);
        n.ComboBox2->setCurrentIndex(0);
        n.ComboBox3->setCurrentIndex(0);
        n.TreeView1->setCurrentItem(n.TreeView1->topLevelItem(0));
        n.AddSelectedUnit();
        n.ListView1->item(0).checked = true;
        n.UpdateOK();
        n.Button1->click();
        return 1;
    });
    w.ToolButton2Click();
    ASSERT_EQ(w.PageControl1->count(), 1);
    EXPECT_EQ(w.CurDataSet->recordCount(), 1);
    // Cancelling the dialog changes nothing.
    f.seams.modal.once(QStringLiteral("TLOpenExamF"), [](QDialog&) { return 0; });
    w.ToolButton2Click();
    EXPECT_EQ(w.PageControl1->count(), 1);
    w.resize(1000, 600);
    const QString dir = qEnvironmentVariable("HV_SHOTS", QDir::tempPath());
    w.grab().save(dir + QStringLiteral("/ExamMang.png"));
    TLNewExamF n;
    n.PageControl1->setCurrentIndex(1);
    n.grab().save(dir + QStringLiteral("/NewExam.png"));
    TLOpenExamF o;
    o.grab().save(dir + QStringLiteral("/OpenExam.png"));
    w.done(0);
}

// A numeric subject keeps its number of decimals however a grade is written, half away from zero as
// the decimal the teacher typed (1.005 is stored just below its half); a change of decimals rounds
// what is stored in the same rebuild, the same way.
TEST(ExamWorkbench, GradesKeepTheirSubjectsDecimals)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0, 0);
    f.templateSubject(1, QStringLiteral("数学"), 0, 1);
    f.templateSubject(2, QStringLiteral("英语"), 0, 2);
    const int id = CreateExam(*f.c, f.request());
    const TExamInfo e = f.exam(id);
    f.openSubjects(id);
    const QString t = db::quoteName(e.GradeTableName);
    auto stored = [&](const char* subject) {
        return f.c->scalar(QStringLiteral("Select %1 From %2 Where StudentNo='001'").arg(db::quoteName(QString::fromUtf8(subject)), t));
    };
    // The three subjects have 0, 1 and 2 decimals. 84.5 becomes 85 and not 84, which separates
    // this rounding from half to even; 1.005 becomes 1.01 although its binary value lies just
    // below the half; 1.0049 goes down to 1.
    struct Case {
        const char* subject;
        QVariant written;
        double expected;
    } cases[] = {
        {"语文", 85.5, 86}, {"语文", 84.5, 85}, {"语文", QStringLiteral("84.5"), 85}, {"语文", 0.5, 1},
        {"语文", 99.5, 100}, {"语文", 84.49, 84}, {"语文", QStringLiteral("90.4"), 90},
        {"数学", 54.4233333333333, 54.4}, {"数学", 0.25, 0.3}, {"数学", 60.25, 60.3}, {"数学", 60.35, 60.4},
        {"数学", 0.15, 0.2}, {"数学", 2.45, 2.5}, {"数学", 60.24, 60.2},
        {"英语", 1.015, 1.02}, {"英语", 2.675, 2.68}, {"英语", 1.005, 1.01}, {"英语", 8.345, 8.35},
        {"英语", 0.125, 0.13}, {"英语", QStringLiteral("0.125"), 0.13}, {"英语", 1.0049, 1},
    };
    // Written by a statement (batch input, imports, transfers) and typed into a dataset of the table.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.subject) + " " + k.written.toString().toStdString());
        const QString col = db::quoteName(QString::fromUtf8(k.subject));
        f.c->execute(QStringLiteral("Update %1 Set %2=:V Where StudentNo='001'").arg(t, col), {{"V", k.written}});
        EXPECT_DOUBLE_EQ(stored(k.subject).toDouble(), k.expected);
        // The second way in is a dataset edit. The rounded value must already show before the
        // post, so that what the user sees in the row is what will be stored.
        db::Query q(f.c);
        q.setSql(QStringLiteral("Select * From %1 Where StudentNo='001'").arg(t));
        q.open();
        q.edit();
        q.fieldByName(QString::fromUtf8(k.subject)).setValue(k.written);
        EXPECT_DOUBLE_EQ(q.fieldByName(QString::fromUtf8(k.subject)).asFloat(), k.expected); // shown as stored
        q.post();
        EXPECT_DOUBLE_EQ(stored(k.subject).toDouble(), k.expected);
    }
    // A computed subject: (语文+数学)/3 over 86 and 77.3 is 54.4333...
    f.c->execute(QStringLiteral("Update %1 Set 语文=86, 数学=77.3").arg(t));
    f.c->execute(QStringLiteral("Update %1 Set 英语=(语文+数学)/3").arg(t));
    EXPECT_DOUBLE_EQ(stored("英语").toDouble(), 54.43);
    f.c->execute(QStringLiteral("Update %1 Set 语文=1").arg(t));
    // 1 times 0.125 lands exactly on the half, and the computed value is rounded up to 0.13 like a
    // typed one.
    f.c->execute(QStringLiteral("Update %1 Set 英语=语文*0.125").arg(t));
    EXPECT_DOUBLE_EQ(stored("英语").toDouble(), 0.13);
    // The working copy keeps the rule, and so does the table saved back from it. A table of an older
    // installation, without the rule, gets it with its first working copy, its grades rounded.
    for (const char* trigger : {"_RoundInsert", "_RoundUpdate"})
        f.c->execute(QStringLiteral("Drop Trigger ") + db::quoteName(e.GradeTableName + QLatin1String(trigger)));
    // With both triggers gone, 12.34 stays as written in a subject of one decimal, as in a table
    // made before the rule.
    f.c->execute(QStringLiteral("Update %1 Set 数学=12.34").arg(t));
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 12.34);
    BuildWorkingCopy(*f.c, e);
    EXPECT_DOUBLE_EQ(f.c->scalar(QStringLiteral("Select 数学 From %1 Where StudentNo='001'")
                                     .arg(db::quoteName(WorkingCopyName(e)))).toDouble(), 12.3);
    // 66.65 becomes 66.7 first in the copy and then, after the save, in the grade table on a
    // direct update: the table saved back must carry the triggers as well, since the save replaces
    // the grade table.
    f.c->execute(QStringLiteral("Update %1 Set 数学=66.65").arg(db::quoteName(WorkingCopyName(e))));
    SaveWorkingCopy(*f.c, e);
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 66.7);
    f.c->execute(QStringLiteral("Update %1 Set 数学=66.65").arg(t));
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 66.7);
    // A table that carries the half-to-even rule of an older installation gets the new one where the
    // imports write to it.
    for (const char* trigger : {"_RoundInsert", "_RoundUpdate"})
        f.c->execute(QStringLiteral("Drop Trigger ") + db::quoteName(e.GradeTableName + QLatin1String(trigger)));
    // An old rule under the current trigger name: here Round turns 0.25 into 0.2.
    // EnsureGradeRounding therefore cannot stop at finding the name; it has to replace the
    // trigger, after which the same update gives 0.3.
    f.c->execute(QStringLiteral("Create Trigger %1 After Update Of 数学 On %2 Begin Update %2 Set 数学=Round(数学,1) "
                                "Where ID=NEW.ID; End")
                     .arg(db::quoteName(e.GradeTableName + QStringLiteral("_RoundInsert")), t));
    f.c->execute(QStringLiteral("Update %1 Set 数学=0.25").arg(t));
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 0.2);
    EnsureGradeRounding(*f.c, e.GradeTableName);
    f.c->execute(QStringLiteral("Update %1 Set 数学=0.25").arg(t));
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 0.3);
    f.c->execute(QStringLiteral("Update %1 Set 数学=66.65").arg(t));

    // Fewer decimals: the stored grades are rounded by the rebuild, half away from zero.
    f.c->execute(QStringLiteral("Update %1 Set 英语=54.45").arg(t));
    QList<TSubjectInfo> list = ReadExamSubjects(*f.c, id);
    // 66.65 was stored as 66.7 and becomes 67 with no decimals; 54.45 at two decimals becomes 54.5
    // at one. Half to even would give 54.4.
    list[1].DecimalDigits = 0;
    list[2].DecimalDigits = 1;
    SaveExamSubjects(f.dml.LQySubjects, *f.c, e, list);
    EXPECT_DOUBLE_EQ(stored("数学").toDouble(), 67);
    EXPECT_DOUBLE_EQ(stored("英语").toDouble(), 54.5);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From %1 Where 数学<>Round(数学, 0)").arg(t)), 0);
}

// Subject names are the user's text: "%1", "%2", quotes and brackets stand in every statement that
// names them, from the exam's creation over its grades, rounding and computation to a change of decimals.
TEST(ExamWorkbench, SubjectNamesHoldingPercentSignsQuotesAndBrackets)
{
    Fixture f;
    const QString math = QStringLiteral("数学%1"), english = QStringLiteral("英%2语"), physics = QStringLiteral("物\"理"),
                  chemistry = QStringLiteral("[化学]"), total = QStringLiteral("总分%1]"), note = QStringLiteral("评语%2");
    f.templateSubject(0, math, 0, 1);
    f.templateSubject(1, english, 0, 0);
    f.templateSubject(2, physics, 0, 2);
    f.templateSubject(3, chemistry, 0, 1);
    f.templateSubject(4, total, 0, 1);
    f.templateSubject(5, note, 1);
    const int id = CreateExam(*f.c, f.request());
    const TExamInfo e = f.exam(id);
    // The first seven columns are the fixed ones, so mid(7) leaves the subjects in template order.
    EXPECT_EQ(f.c->fieldNames(e.GradeTableName).mid(7),
              (QStringList{math, english, physics, chemistry, total, note}));
    // InputKind 1 with an expression makes this subject a computed one. The names stand in the
    // expression as they are, without quoting, so the evaluation has to recognise them with their
    // percent and quote signs.
    f.c->execute(QStringLiteral("Update CSubjects Set InputKind=1, CalculateExpr_c=:F Where ExamID=:E and SubjectName_c=:N"),
                 {{"F", math + QStringLiteral("+") + english + QStringLiteral("+") + physics}, {"E", id}, {"N", total}});

    BuildWorkingCopy(*f.c, e);
    const QString w = db::quoteName(WorkingCopyName(e));
    auto q = [](const QString& n) { return db::quoteName(n); };
    // The statement is joined with plus signs. QString::arg would take a %1 or %2 inside a subject
    // name for one of its own places and put the next value there.
    f.c->execute(QStringLiteral("Update ") + w + QStringLiteral(" Set ") + q(math) + QStringLiteral("=:A, ") + q(english) +
                     QStringLiteral("=:B, ") + q(physics) + QStringLiteral("=:C, ") + q(chemistry) + QStringLiteral("=:D, ") +
                     q(note) + QStringLiteral("=:N Where StudentNo='001'"),
                 {{"A", 60.25}, {"B", 84.5}, {"C", 1.005}, {"D", 0.25}, {"N", QStringLiteral("%1好")}});
    // Computed on the working copy, so this has to run before the save that carries the total into
    // the grade table.
    ComputeExamSubjects(*f.c, e, ReadGradeSubjects(*f.c, id), QStringLiteral("10"));
    SaveWorkingCopy(*f.c, e);
    auto stored = [&](const QString& subject) {
        return f.c->scalar(QStringLiteral("Select ") + q(subject) + QStringLiteral(" From ") + q(e.GradeTableName) +
                           QStringLiteral(" Where StudentNo='001'"));
    };
    EXPECT_DOUBLE_EQ(stored(math).toDouble(), 60.3);
    EXPECT_DOUBLE_EQ(stored(english).toDouble(), 85);
    EXPECT_DOUBLE_EQ(stored(physics).toDouble(), 1.01);
    EXPECT_DOUBLE_EQ(stored(chemistry).toDouble(), 0.3);
    // The total is built from the rounded grades, which add up to 146.31, and is then rounded
    // itself to its one decimal. From the typed 60.25, 84.5 and 1.005 it would come to 145.755 and
    // so to 145.8.
    EXPECT_DOUBLE_EQ(stored(total).toDouble(), 146.3); // 60.3 + 85 + 1.01
    EXPECT_EQ(stored(note).toString(), QStringLiteral("%1好"));

    QList<TSubjectInfo> list = ReadExamSubjects(*f.c, id);
    list[0].DecimalDigits = 0;
    f.openSubjects(id);
    SaveExamSubjects(f.dml.LQySubjects, *f.c, e, list);
    // 60.3 goes to 60 in the rebuild, and the later 70.5 goes to 71: the rule on the rebuilt table
    // uses the new number of decimals.
    EXPECT_DOUBLE_EQ(stored(math).toDouble(), 60);
    EXPECT_DOUBLE_EQ(stored(chemistry).toDouble(), 0.3);
    f.c->execute(QStringLiteral("Update ") + q(e.GradeTableName) + QStringLiteral(" Set ") + q(math) +
                 QStringLiteral("=70.5 Where StudentNo='001'"));
    EXPECT_DOUBLE_EQ(stored(math).toDouble(), 71);
}

// A text subject changed to a numeric one takes over the grades that are numbers; while one is not,
// the change is refused and nothing is written.
TEST(ExamWorkbench, TextSubjectBecomesNumericOnlyWhenItsGradesAreNumbers)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("等级"), 1);
    // A second student is needed so that one grade is a word and the other a number: the refusal
    // must hold for the whole subject, not row by row.
    f.student(f.class1, QStringLiteral("005"), QStringLiteral("孙七"), 101, QString());
    const int id = CreateExam(*f.c, f.request());
    const TExamInfo e = f.exam(id);
    f.openSubjects(id);
    const QString t = db::quoteName(e.GradeTableName);
    auto set = [&](const char* no, const QVariant& v) {
        f.c->execute(QStringLiteral("Update %1 Set 等级=:V Where StudentNo=:N").arg(t), {{"V", v}, {"N", QString::fromLatin1(no)}});
    };
    set("001", QStringLiteral("优"));
    set("005", QStringLiteral(" 90.25 "));
    QList<TSubjectInfo> list = ReadExamSubjects(*f.c, id);
    list[0].SubjectKind = 0;
    list[0].DecimalDigits = 1;
    try {
        SaveExamSubjects(f.dml.LQySubjects, *f.c, e, list);
        ADD_FAILURE() << "a word became a number";
    } catch (const db::Error& err) {
        EXPECT_EQ(QString::fromUtf8(err.what()), QStringLiteral("科目 [等级] 中已有成绩“优”不是数值，不能改为考试科目。请先改正或清除这些成绩。"));
    }
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select 等级 From %1 Where StudentNo='001'").arg(t)).toString(), QStringLiteral("优"));
    // The kind in CSubjects is still 1, so a refused change leaves the subject's definition as it
    // was along with the grades.
    EXPECT_EQ(f.count(QStringLiteral("Select SubjectKind From CSubjects Where ExamID=:I"), {{"I", id}}), 1);

    set("001", QStringLiteral(""));
    // An empty text counts as no grade and becomes null. The text 90.25 with spaces around it is
    // read as a number and rounded to 90.3.
    SaveExamSubjects(f.dml.LQySubjects, *f.c, e, list);
    EXPECT_TRUE(f.c->scalar(QStringLiteral("Select 等级 From %1 Where StudentNo='001'").arg(t)).isNull());
    const QVariant v = f.c->scalar(QStringLiteral("Select 等级 From %1 Where StudentNo='005'").arg(t));
    EXPECT_EQ(v.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(v.toDouble(), 90.3); // 四舍五入 at one decimal
}

// A second copy of the program holding the school database's write lock.
struct WriteLock {
    db::Connection other;
    // Opens a second connection to the same file and leaves a transaction open on it; until
    // release, a save from the first connection meets the lock.
    explicit WriteLock(const QString& file) : other(file)
    {
        other.open();
        other.beginTransaction();
    }
    ~WriteLock() { release(); }
    void release()
    {
        // The destructor calls release as well, so a test may have ended the transaction already;
        // the check keeps the rollback from running twice.
        if (other.inTransaction())
            other.rollback();
    }
};

// Saving the subjects rebuilds the grade table: typed grades are saved first, dropped, or the
// subjects are not saved, as the user answers.
TEST(ExamWorkbench, ChangedSubjectsAskAboutUnsavedGradesFirst)
{
    const struct Case {
        const char* what;
        ui::Answer answer;
        bool subjectsSaved; // the new subject column is there
        bool gradeKept;     // the typed 77 is in the grid and the grade table
        int changed;        // the flag afterwards
    } cases[] = {
        {"yes saves the grades, then rebuilds", ui::Answer::Yes, true, true, 0},
        {"no drops them", ui::Answer::No, true, false, 1},
        {"cancel changes nothing", ui::Answer::Cancel, false, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fixture f;
        f.templateSubject(0, QStringLiteral("语文"), 0);
        const int id = CreateExam(*f.c, f.request());
        TLExamMangF w;
        w.OpenExam(id);
        w.CurDataSet->first();
        w.CurDataSet->edit();
        w.CurDataSet->fieldByName(QStringLiteral("语文")).setValue(77);
        w.CurDataSet->post();
        // Notes whether the dialog refused to close after its OK button. Only the Cancel case
        // leads there, and the handler then presses Button2 to end the dialog without saving the
        // subjects.
        bool stayedOpen = false;
        f.seams.modal.once(QStringLiteral("TLSubjSetF"), [&](QDialog& d) {
            auto& s = static_cast<TLSubjSetF&>(d);
            s.AddSubjectClick();
            s.Button1->click();
            stayedOpen = s.isVisible() && s.result() == 0;
            if (stayedOpen)
                s.Button2->click();
            return s.result();
        });
        k.answer == ui::Answer::Yes ? f.seams.prompter.yes()
        : k.answer == ui::Answer::No ? f.seams.prompter.no()
                                     : f.seams.prompter.cancel();
        w.ToolButton6Click();
        EXPECT_EQ(f.seams.prompter.texts(),
                  QStringList{QStringLiteral("[期中考试] 有尚未保存的成绩，修改考试科目后将重新读取成绩表。\r\r"
                                             "要先保存这些成绩吗？（选“否”放弃这些成绩）")});
        EXPECT_EQ(stayedOpen, !k.subjectsSaved);
        EXPECT_EQ(w.CurDataSet->findField(QStringLiteral("新考试科目1")) != nullptr, k.subjectsSaved);
        EXPECT_EQ(f.c->fieldExists(w.CurExam.GradeTableName, QStringLiteral("新考试科目1")), k.subjectsSaved);
        w.CurDataSet->first();
        // gradeKept is compared with the value in the grid; the grade table has 77 only after Yes.
        // After Cancel it is still in the working copy alone, with the flag at 1.
        EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("语文")).asInteger() == 77, k.gradeKept);
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ") + db::quoteName(w.CurExam.GradeTableName) +
                          QStringLiteral(" where \"语文\"=77")),
                  k.answer == ui::Answer::Yes ? 1 : 0);
        EXPECT_EQ(w.changedFlag(id), k.changed);
        EXPECT_EQ(f.dml.LQySubjects.recordCount(), k.subjectsSaved ? 2 : 1);
        f.seams.prompter.clear();
        // With the flag still 1, closing asks again, and the queued No ends the pass without a
        // save.
        if (k.changed)
            f.seams.prompter.no();
        w.done(0);
    }
    // Nothing unsaved: no question.
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    const int id = CreateExam(*f.c, f.request());
    TLExamMangF w;
    w.OpenExam(id);
    f.seams.modal.once(QStringLiteral("TLSubjSetF"), [&](QDialog& d) {
        auto& s = static_cast<TLSubjSetF&>(d);
        s.AddSubjectClick();
        s.Button1->click();
        return s.result();
    });
    w.ToolButton6Click();
    EXPECT_TRUE(f.seams.prompter.texts().isEmpty());
    EXPECT_NE(w.CurDataSet->findField(QStringLiteral("新考试科目1")), nullptr);
    w.done(0);
}

// A save that fails while another copy holds the write lock keeps the window, the working copy and
// its changed mark, and says why in Chinese; once the lock is gone the same grades are saved.
TEST(ExamWorkbench, AFailedSaveKeepsTheWindowAndTheGrades)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    const int id = CreateExam(*f.c, f.request());
    TLExamMangF w;
    w.OpenExam(id);
    w.CurDataSet->first();
    w.CurDataSet->edit();
    w.CurDataSet->fieldByName(QStringLiteral("语文")).setValue(66);
    w.CurDataSet->post();
    const QString saved = QStringLiteral("Select Count(*) From ") + db::quoteName(w.CurExam.GradeTableName) +
                          QStringLiteral(" where \"语文\"=66");
    // A short timeout makes the blocked save give up quickly. The lock is taken only after the
    // grade is posted, so the save is the step that meets it.
    f.c->setBusyTimeout(50);
    WriteLock lock(f.c->fileName());

    const QString busy = QStringLiteral("[期中考试] 的成绩数据没有保存。\r\r") + db::busyMessage();
    w.ToolButton13Click();
    EXPECT_EQ(f.seams.prompter.last(), busy);
    EXPECT_EQ(w.changedFlag(id), 1);

    // Closing the window: "save" fails, so the window stays with the exam open.
    bool finished = false;
    // The signal tells whether done really closed the dialog; it must not fire while the save is
    // refused and must fire once the lock is gone.
    QObject::connect(&w, &QDialog::finished, [&] { finished = true; });
    f.seams.prompter.clear();
    f.seams.prompter.yes();
    w.done(0);
    EXPECT_FALSE(finished);
    EXPECT_EQ(f.seams.prompter.texts(), (QStringList{"[期中考试] 数据已更改，要保存吗？", busy}));
    for (const QString& t : f.seams.prompter.texts()) {
        // The user is to read the Chinese message, so neither SQLite's word "locked" nor the
        // statement that failed may appear in it.
        EXPECT_FALSE(t.contains(QStringLiteral("locked"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("BEGIN"), Qt::CaseInsensitive)) << t.toStdString();
    }
    EXPECT_EQ(w.openExamIds(), QList<int>{id});
    EXPECT_EQ(w.changedFlag(id), 1);
    EXPECT_TRUE(f.c->tableExists(WorkingCopyName(w.CurExam)));
    w.CurDataSet->first();
    EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("语文")).asInteger(), 66);

    lock.release();
    // Nothing of the refused save reached the grade table; the 66 was kept in the working copy,
    // and the next close with Yes writes it.
    EXPECT_EQ(f.count(saved), 0);
    f.seams.prompter.clear();
    f.seams.prompter.yes();
    w.done(0);
    EXPECT_TRUE(finished);
    EXPECT_EQ(f.count(saved), 1);
    EXPECT_EQ(w.PageControl1->count(), 0);
}

// A grade typed but not yet in the working copy (its cell editor open, or its row not posted since
// Enter only moved right) is saved by 保存 and makes closing ask; it is never dropped silently.
TEST(ExamWorkbench, AGradeStillInItsRowIsSavedAndCountsAsAChange)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    f.templateSubject(1, QStringLiteral("数学"), 0);
    const int id = CreateExam(*f.c, f.request());
    TLExamMangF w;
    w.show();
    w.OpenExam(id);
    const QString table = db::quoteName(w.CurExam.GradeTableName);
    // Reads the first row the query returns, without an order, and relies on this being the
    // student in the grid's first row, 001.
    auto grade = [&](const char* subject) {
        db::Query q(f.c);
        q.setSql(QStringLiteral("Select \"") + QString::fromUtf8(subject) + QStringLiteral("\" From ") + table);
        q.open();
        return q.field(0).asString();
    };
    auto typeInto = [&](const char* subject, const char* keys, bool enter) {
        // Qt deletes a closed cell editor later, through a posted event. Handling these events
        // first makes sure that findChild below returns the new editor and not the previous one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last editor is gone
        ui::DBGrid* g = w.CurGrid;
        const QModelIndex cell = g->model()->index(0, g->columnOfField(QString::fromUtf8(subject)));
        g->setCurrentIndex(cell);
        g->edit(cell);
        auto* ed = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        ed->selectAll();
        QTest::keyClicks(ed, QString::fromLatin1(keys));
        if (enter)
            QTest::keyClick(ed, Qt::Key_Return);
    };

    // The editor is still open when the save is clicked, so the save has to take the text over and
    // post the row itself; afterwards the flag is 0 because nothing is left unsaved.
    typeInto("语文", "77", false); // still in its editor
    w.ToolButton13Click();
    EXPECT_EQ(grade("语文"), QStringLiteral("77"));
    EXPECT_EQ(w.changedFlag(id), 0);

    typeInto("数学", "88", true); // Enter moved right; the row is not posted yet
    f.seams.prompter.clear();
    f.seams.prompter.yes();
    // The row with 88 is not posted yet, so the close has to count a row in edit state as a change
    // before it decides whether to ask.
    w.ToolButton3Click();
    EXPECT_EQ(f.seams.prompter.texts(), QStringList{"[期中考试] 数据已更改，要保存吗？"});
    EXPECT_EQ(grade("数学"), QStringLiteral("88"));
    EXPECT_EQ(w.PageControl1->count(), 0);
}

// The filter of the unit stays inside the unit: an "或者" row lists no student of another unit.
TEST(ExamWorkbench, AFilterStaysInsideTheSelectedUnit)
{
    Fixture f;
    f.templateSubject(0, QStringLiteral("语文"), 0);
    NewExamRequest r = f.request();
    r.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
    const int id = CreateExam(*f.c, r);
    TLExamMangF w;
    w.OpenExam(id);
    ASSERT_EQ(w.CurTreeView->currentItem()->text(0), QStringLiteral("一班"));
    f.seams.modal.once(QStringLiteral("TLFilterF"), [](QDialog& d) {
        auto& flt = static_cast<TLFilterF&>(d);
        // Joined to the unit condition without brackets, "unit and 001 or 004" would let 004 in,
        // because And binds tighter than Or in SQL. The user's rows have to act as one bracketed
        // group.
        flt.ClientDataSet1.appendRecord({QVariant(), QStringLiteral("学号"), QStringLiteral("等于"), QStringLiteral("001"),
                                         QStringLiteral("或者")});
        flt.ClientDataSet1.appendRecord({QVariant(), QStringLiteral("学号"), QStringLiteral("等于"), QStringLiteral("004"),
                                         QStringLiteral("并且")});
        flt.Button1->click();
        return flt.result();
    });
    f.seams.prompter.yes();
    w.ToolButton15Click();
    EXPECT_EQ(w.CurDataSet->recordCount(), 1); // 张三 of 一班, not 赵六 of 二中
    w.CurDataSet->first();
    EXPECT_EQ(w.CurDataSet->fieldByName(QStringLiteral("StudentNo")).asString(), QStringLiteral("001"));
    w.done(0);
}
