/*
 * Checks the graduation of classes at three levels: DueClasses and GraduateClass called directly,
 * the class window TLClsOverF that runs them for the chosen classes, and TLOverStuDF that lists,
 * filters and prints the graduates. The tests share the school fixture's database connection, and
 * results are mostly read back by SQL rather than taken from return values. Questions and modal
 * dialogs are answered by scripted seams, so an answer has to be queued before the click that asks
 * for it. The graduate listing has rows only after a class has graduated, hence graduateA() comes
 * before the window is built.
 */
#include "student/graduation/LClsOver.h"
#include "student/graduation/LOverStuD.h"
#include "student/changes/DOutClass.h"
#include "student/changes/DStopClass.h"
#include "student/changes/Unconvty.h"
#include "framework/helpers/ClassTree.h"

#include "SchoolFixture.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace rolvane;

namespace {

struct Graduation : testsupport::School {
    QStringList overNames(int cls)
    {
        QStringList out;
        db::Query q(c);
        // The order by is needed because callers compare the result with a literal list; without
        // it the row order would be up to the database.
        q.setSql(QStringLiteral("Select Name from XOverStudents where ClassID=:C order by StudentNo"));
        q.paramByName(QStringLiteral("C")).setValue(cls);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    int kindOf(int cls) { return count(QStringLiteral("Select CodeKind from XClassStru where ID=:C"), {{"C", cls}}); }
    // Graduates through the window rather than by GraduateClass. Moving everything to the right
    // picks classA alone, because it is the only class due today. The "yes" is queued first, since
    // the click on BtnOk does not return until the question is answered.
    void graduateA()
    {
        TLClsOverF w;
        w.BtnAllRight->click();
        seams.prompter.yes();
        w.BtnOk->click();
    }
};

} // namespace

TEST_F(Graduation, OnlyClassesDueTodayOrEarlierAreOffered)
{
    // The three dates pin the limit as inclusive. Yesterday gives no class, today gives classA and
    // tomorrow gives two, so classA is due exactly today and the second class exactly tomorrow.
    const QList<TOverClass> due = DueClasses(*c, QDate::currentDate());
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due.first().ID, classA);
    EXPECT_EQ(due.first().name, QStringLiteral("一年级1班"));
    EXPECT_EQ(DueClasses(*c, QDate::currentDate().addDays(1)).size(), 2);
    EXPECT_TRUE(DueClasses(*c, QDate::currentDate().addDays(-1)).isEmpty());
}

TEST_F(Graduation, AClassGraduatesWithAllItsRowsAndKeepsThoseNotAttending)
{
    // The return value is the number of graduate rows written, here 4. It counts the student who
    // also stays in the registry, so it is not the number of rows deleted there.
    EXPECT_EQ(GraduateClass(*c, classA, QDate::currentDate()), 4);
    EXPECT_EQ(overNames(classA), (QStringList{"张三", "李四", "周八", "孙九"}));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XOverStudents where OverDate=:D"), {{"D", QDate::currentDate()}}), 4);
    // Only the student not attending stays in the registry; the lent-out one has left.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where ClassID=:C"), {{"C", classA}}), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='S009'")), 1);
    // CodeKind marks the class itself: 1 while it is current, 2 once it has graduated. classB is
    // checked too, so that an update without its class condition would be noticed.
    EXPECT_EQ(kindOf(classA), 2);
    EXPECT_EQ(kindOf(classB), 1);
    // The former registry ID goes with the graduate.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XOverStudents o, XStudents s where o.ID=s.ID")), 1);
}

// A lent-out student leaves with the class: no return can close the lending later. A suspended one
// stays in the registry and keeps the record a resumption needs.
TEST_F(Graduation, StudentsWhoLeaveWithTheClassHaveTheirRecordsClosed)
{
    // Adds a student and applies a leaving change with the rules of the given window, without
    // showing it. The lambda takes ownership of the window and deletes it last, because r refers
    // to what rules() returned.
    auto leave = [&](auto* window, const char* no, const char* name, const char* dateColumn) {
        student(classA, no, name, 0);
        const int id = count(QStringLiteral("Select ID From XStudents Where StudentNo=:N"), {{"N", QString::fromLatin1(no)}});
        const LeavingRules& r = window->rules();
        CollectedValues v;
        v.names = {QString::fromLatin1(dateColumn)};
        v.values = {QStringLiteral("2026-3-1")};
        // A rule without an action code has no state to look up, and -1 is passed on in its place.
        const int state = r.actionCode.isEmpty() ? -1 : GetStateID(c, r.actionCode);
        ApplyLeavingChange(c, LeavingChangeOf(r, v, state), {id, QString::fromUtf8(name), QString::fromLatin1(no)},
                           *ReadStudentRow(c, id));
        delete window;
    };
    leave(new TDOutClassF(nullptr), "S010", "王十", "OutDate");
    leave(new TDStopClassF(nullptr), "S011", "冯十一", "StopDate");
    // Secures the starting point: the lending is still open here, so the IsReSchool=1 found
    // further down can only come from GraduateClass.
    ASSERT_EQ(count(QStringLiteral("Select Count(*) From XOutClassJ Where StudentNo='S010' and IsReSchool=0")), 1);
    GraduateClass(*c, classA, QDate::currentDate());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where StudentNo='S010'")), 0);
    EXPECT_EQ(count(QStringLiteral("Select IsReSchool From XOutClassJ Where StudentNo='S010'")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where StudentNo='S011'")), 1);
    EXPECT_EQ(count(QStringLiteral("Select IsResume From XStopClass Where StudentNo='S011'")), 0);
}

TEST_F(Graduation, AFailedClassLosesNothingAndTheOthersGoOn)
{
    // A registry column the graduate table lacks makes the copy fail.
    c->execute(QStringLiteral("Alter Table XStudents Add Column Extra Text(10)"));
    EXPECT_ANY_THROW(GraduateClass(*c, classA, QDate::currentDate()));
    // Copying the rows, deleting them from the registry and changing CodeKind succeed or fail as
    // one. After the failure there are 0 graduates, the 4 students are still there, the class is
    // still kind 1 and no transaction is left open for the next class.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XOverStudents")), 0);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where ClassID=:C"), {{"C", classA}}), 4);
    EXPECT_EQ(kindOf(classA), 1);
    EXPECT_FALSE(c->inTransaction());

    // In the window the failure is one line of the run; the box still closes it.
    TLClsOverF w;
    w.BtnAllRight->click();
    seams.prompter.yes();
    w.BtnOk->click();
    EXPECT_TRUE(w.Memo1->toPlainText().contains(QStringLiteral("失败！")));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("班级毕业处理完成！"));
    EXPECT_TRUE(w.BtnClose->isEnabled());
}

TEST_F(Graduation, AnEmptyClassStillGraduates)
{
    c->execute(QStringLiteral("Delete from XStudents where ClassID=:C"), {{"C", classA}});
    EXPECT_EQ(GraduateClass(*c, classA, QDate::currentDate()), 0);
    EXPECT_EQ(kindOf(classA), 2);
}

TEST_F(Graduation, TheWindowMovesClassesAndGraduatesTheChosenOnes)
{
    TLClsOverF w;
    ASSERT_EQ(w.ListView1->count(), 1);
    // BtnOk follows the right-hand list: disabled while it is empty, enabled with one class in it,
    // and disabled again once BtnAllLeft has emptied it.
    EXPECT_FALSE(w.BtnOk->isEnabled());
    w.ListView1->setSelected(0, true);
    w.BtnRight->click();
    EXPECT_EQ(w.ListView2->count(), 1);
    EXPECT_TRUE(w.BtnOk->isEnabled());
    w.BtnAllLeft->click();
    EXPECT_EQ(w.ListView1->count(), 1);
    EXPECT_FALSE(w.BtnOk->isEnabled());
    w.BtnAllRight->click();
    // "No" changes nothing.
    seams.prompter.no();
    w.BtnOk->click();
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("真的要将班级\r\n\n[一年级1班]\r\n\n毕业吗？"));
    EXPECT_EQ(kindOf(classA), 1);
    // After the "no" the class is still in the right-hand list, so the same window can ask again
    // without a new selection.
    seams.prompter.yes();
    w.BtnOk->click();
    EXPECT_EQ(kindOf(classA), 2);
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("正在对班级 [一年级1班] 进行毕业处理……………完成！\n----"));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("班级毕业处理完成！"));
    EXPECT_TRUE(w.BtnClose->isEnabled());
    w.resize(620, 420);
    w.grab().save(QStringLiteral("/tmp/LClsOverF.png"));
}

TEST_F(Graduation, WithNoClassDueOnlyThePlaceholderShowsAndNeverMoves)
{
    // There is no where clause on purpose: every class moves five days ahead and none is left that
    // is due.
    c->execute(QStringLiteral("Update XClassStru set OverDate=:D"), {{"D", QDate::currentDate().addDays(5)}});
    TLClsOverF w;
    ASSERT_EQ(w.ListView1->count(), 1);
    EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("当前没有可毕业的班级！"));
    // The placeholder is a real item, which is why the count is 1 with no class due. If it could
    // be moved, BtnOk would be enabled with nothing to graduate.
    w.BtnAllRight->click();
    EXPECT_EQ(w.ListView1->count(), 1);
    EXPECT_EQ(w.ListView2->count(), 0);
    EXPECT_FALSE(w.BtnOk->isEnabled());
}

TEST_F(Graduation, GraduateRecordsListFilterAndPrint)
{
    graduateA();
    TLOverStuDF w;
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"张三", "李四", "周八", "孙九"}));
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("[一年级1班] 有 [4] 个学生。"));
    EXPECT_TRUE(w.DBGrid1->isReadOnly());
    EXPECT_EQ(node(w.TreeView1, QStringLiteral("二年级1班")), nullptr); // a current class
    // Two filters narrow the listing in turn; selecting the node again drops them.
    int run = 0;
    // The handler serves both openings of the filter window, and run tells them apart. It empties
    // the conditions first, so the second pass holds only its own: 4 rows become 3 without S001,
    // then 2 without S002.
    seams.modal.on("TLFilterF", [&](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        f.ClientDataSet1.emptyDataset();
        if (run++ == 0)
            f.ClientDataSet1.appendRecord({QVariant(), "学号", "不等于", "S001", "并且"});
        else
            f.ClientDataSet1.appendRecord({QVariant(), "学号", "不等于", "S002", "并且"});
        f.Button1->click();
        return f.result();
    });
    seams.prompter.yes(); // 您确定要执行此查询吗？
    w.filterData();
    EXPECT_EQ(w.ClientDataSet1.recordCount(), 3);
    seams.prompter.yes();
    w.filterData();
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"周八", "孙九"}));
    // The status text still counts the 4 students of the node although the filters leave 2 rows.
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("[一年级1班] 有 [4] 个学生。"));
    EXPECT_TRUE(QFileInfo::exists(dml.TempPath + "OverStudtnes.Flt"));
    w.listNode(node(w.TreeView1, QStringLiteral("一年级1班")));
    EXPECT_EQ(w.ClientDataSet1.recordCount(), 4);

    int printed = -1;
    seams.modal.on("TLRepGridF", [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        // 4 rows reach the report window because listNode() has dropped both filters just before.
        printed = g.ClientDataSet1.recordCount();
        EXPECT_EQ(g.windowTitle(), QStringLiteral("报表管理器 -- 毕业学生学籍报表"));
        g.reject();
        return d.result();
    });
    w.ToolButton7->click();
    EXPECT_EQ(printed, 4);
    EXPECT_TRUE(QFile::exists(inst.file(QStringLiteral("Reports/OverStudentsMang.rep"))));

    int panels = -1;
    seams.modal.on("TLPhotoViewF", [&](QDialog& d) {
        // One panel for each student listed. The window is not run; returning 0 closes it as
        // rejected.
        panels = static_cast<TLPhotoViewF&>(d).panelCount();
        return 0;
    });
    w.ToolButton3->click();
    EXPECT_EQ(panels, 4);
    w.resize(1000, 600);
    w.grab().save(QStringLiteral("/tmp/LOverStuDF.png"));
}

TEST_F(Graduation, PrintingNoGraduatesSaysSo)
{
    TLOverStuDF w; // nothing graduated yet
    w.ToolButton7->click();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有可打印的数据！"));
}
