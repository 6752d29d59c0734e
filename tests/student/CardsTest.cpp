/*
 * Opens the student card windows on a database filled with two classes and checks what they show,
 * what they ask and what reaches the tables. Most tests go the same way: tick students in the
 * list, send them to the grid as new rows, edit the dataset behind the grid, then save or try to
 * leave. After each stage the tests compare the window's own state with a direct SQL count, since
 * rows must stay in memory until a save. Questions and messages go through a scripted prompter, so
 * an answer has to be set before the action that asks. The fixture is built anew for each test,
 * and loops inside a test put the tables back themselves.
 */
#include "student/records/CardFrame.h"
#include "student/records/DKpgl.h"
#include "student/records/DKpglQy.h"

#include "framework/helpers/ClassTree.h"
#include "framework/filter/LFilter.h"
#include "student/shell/LMain.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// 一年级1班: 张三, 李四, 王五 and 孙九 (not attending); 二年级1班: 赵六.
struct Cards : ::testing::Test {
    // Members are built in the order declared, and the order matters: dml takes its path from
    // inst, and c points into dml. The seams come first and so are destroyed last, after the data
    // module has gone.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int classA = 0, classB = 0;

    // Uses EXPECT_TRUE for the opening because a fatal ASSERT returns from the function, which a
    // constructor does not allow.
    Cards()
    {
        EXPECT_TRUE(dml.open());
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind) {
            return testsupport::addUnit(*c, code, name, parent, level, kind);
        };
        // A unit's code is its parent's code plus one character, so a class under the first grade
        // is s + "00". Grades are level 2 and kind 0, classes level 3 and kind 1. The returned
        // class IDs are what XStudents.ClassID refers to.
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        unit(s + "1", "二年级", s, 2, 0);
        classB = unit(s + "10", "二年级1班", s + "1", 3, 1);
        student(classA, "S001", "张三");
        student(classA, "S002", "李四");
        student(classA, "S003", "王五");
        // Kind 2 keeps this student out of the card windows' list, which is why it counts 3 and
        // not 4. The sign-up window still makes a row for him.
        student(classA, "S009", "孙九", 2);
        student(classB, "S101", "赵六");
    }
    // Sex and folk are fixed because no test depends on them. The number and name are bound as
    // parameters, and the name is read as UTF-8.
    void student(int cls, const char* no, const char* name, int kind = 0)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, Folk, StudentKind) "
                                  "Values (:C, :S, :N, '女', '汉族', :K)"),
                   {{"C", cls}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind}});
    }
    // Finds the record ID by student number, which is unique within the fixture. Card rows refer
    // to a student by this ID and not by the number.
    int sid(const char* no)
    {
        return c->scalar(QStringLiteral("Select ID from XStudents where StudentNo=:S"), {{"S", QString::fromLatin1(no)}})
            .toInt();
    }
    int count(const QString& sql) { return c->scalar(sql).toInt(); }
    // Rows are positions in the list as it stands now, so tick after choosing a node, not before.
    // Ticks outlast a Send, so a second Send sends the same students again.
    static void tick(TCardFrameF& w, std::initializer_list<int> rows)
    {
        for (int r : rows)
            w.ListView1->item(r).checked = true;
    }
    // Matches the text of the first column exactly. Unit names differ throughout the fixture, so
    // one name finds one node.
    static ui::TreeNode* nodeNamed(TCardFrameF& w, const QString& text)
    {
        return w.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == text; });
    }
    // Paints the window into an image in the temporary folder for a person to look at. The test
    // fails only if the file can't be written; the picture is compared with nothing.
    static void render(QWidget& w, const char* name)
    {
        w.resize(1100, 600);
        EXPECT_TRUE(w.grab().save(QDir::temp().filePath(QString::fromLatin1(name))));
    }
};

TEST_F(Cards, SentRowsStayInTheLogUntilSavedAndAreWrittenOnce)
{
    // The window opens with the first class already selected, as the status text below shows, so
    // no node has to be chosen first.
    TDKpglF w;
    render(w, "cards-kpgl.png");
    ASSERT_EQ(w.ListView1->count(), 3); // 孙九 is not attending
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一年级1班] 有 [3] 个学生。"));
    EXPECT_FALSE(w.ToolButton07->isEnabled());
    // Two ticked students sent twice give 2 x 2 = 4 rows.
    tick(w, {0, 2});
    w.Send();
    w.Send(); // each send adds rows
    EXPECT_EQ(w.rows().recordCount(), 4);
    EXPECT_TRUE(w.isModified());
    EXPECT_EQ(count("Select Count(*) From XResume"), 0);

    // Changes one row that was sent but not yet saved. The save must insert the value as edited
    // later, not as it was when sent.
    w.rows().first();
    w.rows().edit();
    w.rows().fieldByName("InSchool").setAsString(QStringLiteral("实验小学"));
    w.rows().post();
    ASSERT_TRUE(w.Save());
    EXPECT_FALSE(w.isModified());
    EXPECT_EQ(count("Select Count(*) From XResume"), 4);
    EXPECT_EQ(count("Select Count(*) From XResume Where InSchool='实验小学'"), 1);
    // Rows new to the table had no record of their own before the save. Afterwards each must carry
    // its ID, and the second save must not insert them again.
    for (w.rows().first(); !w.rows().eof(); w.rows().next())
        EXPECT_FALSE(w.rows().fieldByName("ID").isNull());
    // a second save has nothing left to write
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(count("Select Count(*) From XResume"), 4);
}

TEST_F(Cards, ASaveWithARowOfNoStudentWritesNothingAndKeepsTheLog)
{
    TDKpglF w;
    tick(w, {0});
    w.Send();
    // Appending straight to the dataset goes round Send, which is what ties a row to a student.
    w.rows().append();
    w.rows().fieldByName("InSchool").setAsString(QStringLiteral("无主"));
    w.rows().post();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("数据未能成功保存！"));
    EXPECT_EQ(count("Select Count(*) From XResume"), 0); // one save, one transaction
    EXPECT_TRUE(w.isModified());
    // Takes back the newest change, the row with no student. The row that was sent is still
    // pending, so the window stays modified and the next save writes exactly that one.
    w.UndoLast();
    EXPECT_TRUE(w.isModified());
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(count("Select Count(*) From XResume"), 1);
}

TEST_F(Cards, AnEditWritesOnlyTheChangedColumnAndDeletesGoAtSave)
{
    // Two stored rows: the first will be edited and the last deleted, so one save has to carry out
    // both an update and a delete.
    c->execute(QStringLiteral("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (:S, '2019-2020', '甲校')"),
               {{"S", sid("S001")}});
    c->execute(QStringLiteral("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (:S, '2018', '乙校')"),
               {{"S", sid("S002")}});
    TDKpglF w;
    ASSERT_EQ(w.rows().recordCount(), 2);
    w.rows().first();
    w.rows().edit();
    w.rows().fieldByName("InSchool").setAsString(QStringLiteral("丙校"));
    w.rows().post();
    // another user changes the other column meanwhile: it is kept
    c->execute(QStringLiteral("Update XResume Set DateFromTo='2019-2021' Where InSchool='甲校'"));
    // The deletion is only noted in memory: the table still holds 2 rows until the save, and 1
    // after it.
    w.rows().last();
    w.DeleteRow();
    EXPECT_EQ(count("Select Count(*) From XResume"), 2);
    ASSERT_TRUE(w.Save());
    // Writing the whole row back would restore '2019-2020', the value read when the window opened.
    // Finding '2019-2021' shows that the update named InSchool alone.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DateFromTo From XResume Where InSchool='丙校'")).toString(),
              QStringLiteral("2019-2021"));
    EXPECT_EQ(count("Select Count(*) From XResume"), 1);
}

TEST_F(Cards, AttendanceRowsCarryTheClassNameAndSendToWantsAClass)
{
    TDKpglF w;
    w.selectPage(3);
    EXPECT_EQ(w.tableName(), QStringLiteral("XKaoQing"));
    // One ticked student sent to one class makes one row. GradeClass is filled in by the send,
    // from the class node that is selected.
    tick(w, {1});
    w.SendTo(4);
    ASSERT_EQ(w.rows().recordCount(), 1);
    EXPECT_EQ(w.rows().fieldByName("GradeClass").asString(), QStringLiteral("一年级1班"));
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(count("Select Count(*) From XKaoQing Where GradeClass='一年级1班'"), 1);

    seams.prompter.clear();
    // A grade is not a class, so there is no class name to put in the row and the send must be
    // refused. The tick comes after the selection because the list now belongs to another node.
    w.selectNode(nodeNamed(w, QStringLiteral("一年级")));
    tick(w, {0});
    w.SendTo(4);
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("你选择的不是班级结点，只有选择班级结点才能发送数据！"));
    // The one row is the attendance record saved above, which also belongs to the grade. The
    // refused send added nothing to it.
    EXPECT_EQ(w.rows().recordCount(), 1);
}

TEST_F(Cards, LeavingWithUnsavedRowsAsksAndFollowsTheAnswer)
{
    // One case for each answer to the question. shownNode is the node selected afterwards, and
    // written is how many rows the table then holds: Cancel stays put with 0, No moves on with 0,
    // Yes moves on with 1.
    struct Case {
        const char* name;
        ui::Answer answer;
        const char* shownNode;
        int written;
    } cases[] = {
        {"cancel stays", ui::Answer::Cancel, "一年级1班", 0},
        {"no drops", ui::Answer::No, "二年级1班", 0},
        {"yes saves", ui::Answer::Yes, "二年级1班", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each turn starts with an empty table, so the expected count depends on that turn's
        // answer alone.
        c->execute(QStringLiteral("Delete From XRemark"));
        TDKpglF w;
        w.selectPage(2);
        tick(w, {0});
        w.Send();
        // Clearing first means the list of texts below holds just what the change of node asked.
        // The answer is set afterwards and before selectNode, which asks at once.
        seams.prompter.clear();
        k.answer == ui::Answer::Yes ? seams.prompter.yes() : k.answer == ui::Answer::No ? seams.prompter.no()
                                                                                          : seams.prompter.cancel();
        w.selectNode(nodeNamed(w, QStringLiteral("二年级1班")));
        EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("【学年评语】表数据已更改，您要保存当前数据吗？")});
        EXPECT_EQ(w.TreeView1->currentItem()->text(0), QString::fromUtf8(k.shownNode));
        EXPECT_EQ(count("Select Count(*) From XRemark"), k.written);
        EXPECT_EQ(w.isModified(), k.answer == ui::Answer::Cancel);
        // Only Cancel leaves pending rows. Closing the window then asks a more general question,
        // which does not name the table as the one for a change of node does.
        if (w.isModified()) {
            seams.prompter.clear();
            seams.prompter.no();
            w.reject();
            EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("数据已更改，您要保存数据吗？")});
        }
    }
}

// "Save" answered on leaving, and the save fails: the node, the page and the window stay, with the edits.
TEST_F(Cards, AFailedSaveOnLeavingKeepsTheEdits)
{
    // The three ways of leaving. Each one asks first, and each must give up when the save fails.
    enum Leave { OtherNode, OtherPage, CloseWindow };
    for (Leave how : {OtherNode, OtherPage, CloseWindow}) {
        SCOPED_TRACE(int(how));
        TDKpglF w;
        bool closed = false;
        // The finished signal is sent when the dialog really closes, so the flag tells a refused
        // close from a completed one.
        QObject::connect(&w, &QDialog::finished, [&] { closed = true; });
        tick(w, {0});
        w.Send();
        w.rows().append(); // a row of no student: the save fails
        w.rows().fieldByName("InSchool").setAsString(QStringLiteral("无主"));
        w.rows().post();
        seams.prompter.clear();
        seams.prompter.yes();
        if (how == OtherNode)
            w.selectNode(nodeNamed(w, QStringLiteral("二年级1班")));
        else if (how == OtherPage)
            w.selectPage(1);
        else
            w.reject();
        // The question came first and was answered with Yes; the last prompt is therefore the
        // report of the failure.
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("数据未能成功保存！"));
        EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一年级1班"));
        EXPECT_EQ(w.Page->currentIndex(), 0);
        EXPECT_FALSE(closed);
        // Both rows are still there, the valid one and the one without a student. The table stays
        // empty because the failed save wrote neither.
        EXPECT_EQ(w.rows().recordCount(), 2);
        EXPECT_TRUE(w.isModified());
        EXPECT_EQ(count("Select Count(*) From XResume"), 0);
        // With No as the answer nothing is saved, so the same rows no longer hold the window open.
        seams.prompter.clear();
        seams.prompter.no();
        w.reject();
        EXPECT_TRUE(closed);
    }
}

// A value typed in the grid and not yet posted (Enter moves right, the row stays in edit) or still
// in its cell editor is a change: 保存 follows it, and 退出, another node or page ask first.
TEST_F(Cards, AnUnpostedEditCountsAsAChange)
{
    // One stored row in each table gives the grid a cell to edit, and makes the unfiltered query
    // below return that row's value.
    c->execute(QStringLiteral("Insert Into XHealth (StudentID, SG_Stature) Values (:S, 158)"), {{"S", sid("S001")}});
    c->execute(QStringLiteral("Insert Into XResume (StudentID, InSchool) Values (:S, '甲校')"), {{"S", sid("S001")}});
    enum Leave { Close, OtherNode, OtherPage };
    // health picks the window and with it the field, table and typed value. stored is what the
    // table must hold after the answer: the typed value for Yes, the old one for No and Cancel.
    struct Case {
        const char* name;
        bool health;
        bool pressEnter; // false: the editor is still open
        Leave how;
        ui::Answer answer;
        const char* question;
        const char* stored;
    } cases[] = {
        {"health, posted by Enter, yes", true, true, Close, ui::Answer::Yes, "学生健康卡数据已更改，您要保存数据吗？", "165"},
        {"health, editor open, yes", true, false, Close, ui::Answer::Yes, "学生健康卡数据已更改，您要保存数据吗？", "165"},
        {"health, other node, no", true, true, OtherNode, ui::Answer::No, "学生健康表数据已更改，您要保存当前数据吗？", "158"},
        {"card, editor open, other page, yes", false, false, OtherPage, ui::Answer::Yes,
         "【个人简历】表数据已更改，您要保存当前数据吗？", "乙校"},
        {"card, other node, cancel", false, true, OtherNode, ui::Answer::Cancel,
         "【个人简历】表数据已更改，您要保存当前数据吗？", "甲校"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both windows are handled through their common base class, so the steps below are written
        // once.
        std::unique_ptr<TCardFrameF> w;
        if (k.health)
            w = std::make_unique<TDStu_HealthF>();
        else
            w = std::make_unique<TDKpglF>();
        const QString field = k.health ? QStringLiteral("SG_Stature") : QStringLiteral("InSchool");
        const QString typed = k.health ? QStringLiteral("165") : QStringLiteral("乙校");
        const QString table = k.health ? QStringLiteral("XHealth") : QStringLiteral("XResume");
        bool closed = false;
        QObject::connect(w.get(), &QDialog::finished, [&] { closed = true; });
        w->show();
        ui::DBGrid* g = w->activeGrid();
        const QModelIndex cell = g->model()->index(0, g->columnOfField(field));
        // Opens the real cell editor instead of setting the field, because the test is about text
        // that has not yet reached the dataset.
        g->setCurrentIndex(cell);
        g->edit(cell);
        // An item view makes its editor a child of its viewport. If none has opened, the test
        // stops here and does not use a null pointer.
        auto* ed = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        // Selecting everything makes the insertion replace the old text: 158 becomes 165, not
        // 158165.
        ed->selectAll();
        ed->insert(typed);
        // Enter hands the value to the field but does not post the row, so the dataset is still in
        // the Edit state and the buttons must already be enabled. Without Enter the value exists
        // only in the editor.
        if (k.pressEnter) {
            QTest::keyClick(ed, Qt::Key_Return);
            EXPECT_EQ(w->rows().state(), db::Dataset::State::Edit);
            EXPECT_TRUE(w->ToolButton07->isEnabled());
            EXPECT_TRUE(w->ToolButton05->isEnabled());
        }
        seams.prompter.clear();
        k.answer == ui::Answer::Yes ? seams.prompter.yes() : k.answer == ui::Answer::No ? seams.prompter.no()
                                                                                          : seams.prompter.cancel();
        if (k.how == Close)
            w->ToolButton12->trigger();
        else if (k.how == OtherNode)
            w->selectNode(nodeNamed(*w, QStringLiteral("二年级1班")));
        else
            w->selectPage(1);
        // Comparing the whole list proves that the question was asked once and that no other
        // message came with it.
        EXPECT_EQ(seams.prompter.texts(), QStringList{QString::fromUtf8(k.question)});
        EXPECT_EQ(c->scalar(QStringLiteral("Select ") + field + QStringLiteral(" From ") + table).toString(),
                  QString::fromUtf8(k.stored));
        // Closing happens only where closing was tried and not cancelled. Likewise only Cancel
        // leaves changes pending: Yes has stored them and No has dropped them.
        EXPECT_EQ(closed, k.how == Close && k.answer != ui::Answer::Cancel);
        EXPECT_EQ(w->isModified(), k.answer == ui::Answer::Cancel);
        // A case answered with Yes has changed its table. The next case expects 158 and 甲校 at its
        // start.
        c->execute(QStringLiteral("Update XHealth Set SG_Stature=158"));
        c->execute(QStringLiteral("Update XResume Set InSchool='甲校'"));
    }
}

// Esc in the cell takes back an edit not yet saved: nothing is left to save.
TEST_F(Cards, ACancelledEditLeavesNothingToSave)
{
    c->execute(QStringLiteral("Insert Into XHealth (StudentID, SG_Stature) Values (:S, 158)"), {{"S", sid("S001")}});
    TDStu_HealthF w;
    w.show();
    // Works on the dataset directly, without a cell editor. The save button must react as soon as
    // the field is set, before any post, and go back when the edit is cancelled.
    w.rows().first();
    w.rows().edit();
    w.rows().fieldByName("SG_Stature").setAsString(QStringLiteral("165"));
    EXPECT_TRUE(w.ToolButton07->isEnabled());
    w.rows().cancel();
    EXPECT_FALSE(w.ToolButton07->isEnabled());
    EXPECT_FALSE(w.isModified());
}

// A student number of the full width is shown whole in every card grid, the query's included.
TEST_F(Cards, StudentNumbersAreShownWhole)
{
    TDKpglF w;
    TDKpglQyF q;
    // This is a copy of the window's list, so adding the query window's four grids does not change
    // the window.
    std::vector<ui::DBGrid*> grids = w.grids_;
    for (ui::DBGrid* g : {q.DBGrid1, q.DBGrid2, q.DBGrid3, q.DBGrid4})
        grids.push_back(g);
    for (ui::DBGrid* g : grids) {
        // A grid without the column gives no valid index, so the test stops before asking for a
        // width.
        const int col = g->columnOfField(QStringLiteral("StudentNo"));
        ASSERT_GE(col, 0) << g->objectName().toStdString();
        // The sample number has 17 digits. Its width is measured in the grid's own font, with 6
        // pixels added for the space around the text, so the check holds whatever font is in use.
        EXPECT_GE(g->columnPixelWidth(col), g->canvasFontMetrics().horizontalAdvance(QStringLiteral("03501102026010199")) + 6)
            << g->objectName().toStdString();
    }
}

TEST_F(Cards, BatchInputGuard)
{
    TDKpglF w;
    // Two refusals are checked in turn. The grid is empty at first; after one Send it has a row,
    // but an unsaved one, and the message changes accordingly.
    w.BatchInput();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有学生，不能进行批量录入！"));
    tick(w, {0});
    w.Send();
    w.BatchInput();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("有新增学生，必须先保存才能进行批量录入！"));
}

TEST_F(Cards, HealthRowsAreWrittenToTheirTable)
{
    TDStu_HealthF w;
    render(w, "cards-health.png");
    EXPECT_TRUE(w.ToolButton03->isEnabled()); // enabled at opening whatever the row count
    // One student sent twice gives two health rows for the same student. Only the first is given a
    // stature, so Max below finds 151.5 whichever row holds it.
    tick(w, {0});
    w.Send();
    w.Send();
    w.rows().first();
    w.rows().edit();
    w.rows().fieldByName("SG_Stature").setAsString(QStringLiteral("151.5"));
    w.rows().post();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(count("Select Count(*) From XHealth"), 2);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Max(SG_Stature) From XHealth")).toString(), QStringLiteral("151.5"));
    // A send after a successful save makes the window modified again, so closing has to ask. The
    // prompter was never cleared here, so the single text also shows that the earlier steps asked
    // nothing.
    tick(w, {1});
    w.Send();
    seams.prompter.no();
    w.reject();
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("学生健康卡数据已更改，您要保存数据吗？")});
}

TEST_F(Cards, SignUpRowsAreMadeOnceOnTheFirstVisitOfAClass)
{
    // One of the class's four students already has a row. Opening the window must add only the
    // other three, making 4 and not 5.
    c->execute(QStringLiteral("Insert Into XSign_Up (StudentID, Year1_UpTerm) Values (:S, '已报')"), {{"S", sid("S002")}});
    {
        // The inner block destroys this window before the next one opens, because which classes
        // count as visited depends on the window.
        TDStu_SignF w;
        render(w, "cards-sign.png");
        EXPECT_EQ(count("Select Count(*) From XSign_Up"), 4); // 孙九 too
        EXPECT_EQ(w.rows().recordCount(), 4);
        // The added rows were written on opening and are not pending changes, so they already have
        // IDs and nothing is left to save.
        EXPECT_FALSE(w.isModified());
        for (w.rows().first(); !w.rows().eof(); w.rows().next())
            EXPECT_FALSE(w.rows().fieldByName("ID").isNull());

        // one term cell changed: only it is written
        ASSERT_TRUE(w.rows().locate("StudentNo", QStringLiteral("S002")));
        w.rows().edit();
        w.rows().fieldByName("Year1_DownTerm").setAsString(QStringLiteral("续报"));
        w.rows().post();
        // Plays another user changing a different term of the same row. The value must survive the
        // save, which may write only Year1_DownTerm.
        c->execute(QStringLiteral("Update XSign_Up Set Year2_UpTerm='他人' Where StudentID=:S"), {{"S", sid("S002")}});
        ASSERT_TRUE(w.Save());
        EXPECT_EQ(c->scalar(QStringLiteral("Select Year2_UpTerm From XSign_Up Where StudentID=:S"), {{"S", sid("S002")}})
                      .toString(),
                  QStringLiteral("他人"));

        // a second visit makes no row, even for a newcomer
        student(classA, "S004", "周四");
        // The second class has one student without a row, which makes 4 + 1 = 5. Coming back to
        // the first class adds none for the newcomer S004.
        w.selectNode(nodeNamed(w, QStringLiteral("二年级1班")));
        EXPECT_EQ(count("Select Count(*) From XSign_Up"), 5);
        w.selectNode(nodeNamed(w, QStringLiteral("一年级1班")));
        EXPECT_EQ(count("Select Count(*) From XSign_Up"), 5);
        // Selecting the grade makes no rows either: it shows the 4 of its class, and S004 is still
        // without one.
        w.selectNode(nodeNamed(w, QStringLiteral("一年级")));
        EXPECT_EQ(w.rows().recordCount(), 4);
    }
    // A new window treats the class as not yet visited, so S004 gets a row now: 5 + 1 = 6.
    TDStu_SignF again;
    EXPECT_EQ(count("Select Count(*) From XSign_Up"), 6);
}

TEST_F(Cards, CardQueryShowsEachViewOfTheUnit)
{
    // A single family record, so the page opened first is empty and the next one has exactly one
    // row.
    c->execute(QStringLiteral("Insert Into XFamilial (StudentID, Relation, Name) Values (:S, '父亲', '张大')"),
               {{"S", sid("S001")}});
    TDKpglQyF w;
    render(w, "cards-query.png");
    // The number in the status line follows the rows of the current view, not the students of the
    // class: 0 here and 1 on the next page.
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一年级1班] 有 [0] 个学生。"));
    w.Print();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有可打印的数据！"));
    w.PageChange(1);
    EXPECT_EQ(w.view(), QStringLiteral("VFamilial"));
    EXPECT_EQ(w.rows().recordCount(), 1);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一年级1班] 有 [1] 个学生。"));
    // Column 3 of this view is Name. Changing the page must put the order back to StudentNo.
    w.SortBy(3);
    EXPECT_EQ(w.rows().indexFieldNames(), QStringLiteral("Name"));
    w.PageChange(0);
    EXPECT_EQ(w.rows().indexFieldNames(), QStringLiteral("StudentNo"));
    EXPECT_EQ(w.rows().recordCount(), 0);

    // Begins at the first page, so four clicks run through the other three views and come back to
    // VResume.
    const char* cycle[] = {"VFamilial", "VRemark", "VKaoQing", "VResume"};
    for (const char* v : cycle) {
        w.ToolButton17->click();
        EXPECT_EQ(w.view(), QString::fromLatin1(v));
    }
    // Hiding the tree and showing it again must not lose the selected node.
    w.ShowTree(false);
    w.ShowTree(true);
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一年级1班"));
}

TEST_F(Cards, TheMainWindowOpensTheFourWindows)
{
    TLMainF main;
    // variable is a function and not a stored pointer, because the global is set only while the
    // window is open and has to be read at that moment.
    struct Case {
        const char* command;
        const char* window;
        std::function<QDialog*()> variable;
    } cases[] = {
        {"N_Kpgl", "TDKpglF", [] { return static_cast<QDialog*>(DKpglF); }},
        {"N_KpglQy", "TDKpglQyF", [] { return static_cast<QDialog*>(DKpglQyF); }},
        {"N_Health", "TDStu_HealthF", [] { return static_cast<QDialog*>(DStu_HealthF); }},
        {"N_Sign", "TDStu_SignF", [] { return static_cast<QDialog*>(DStu_SignF); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        bool seen = false;
        // The handler is called in place of the modal loop. While it runs, the global must point
        // to this very dialog; after the command returns, it must be null.
        seams.modal.once(QString::fromLatin1(k.window), [&](QDialog& d) {
            seen = k.variable() == &d;
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(main.command(k.command)->isEnabled());
        main.command(k.command)->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(k.variable(), nullptr);
    }
}

TEST_F(Cards, AFilterAppliesToTheUnitUntilTheNextNode)
{
    // Both students with a resume belong to the first class, so the unfiltered grid shows 2 rows.
    for (const char* no : {"S001", "S002"})
        c->execute(QStringLiteral("Insert Into XResume (StudentID, InSchool) Values (:S, '甲校')"), {{"S", sid(no)}});
    TDKpglF w;
    ASSERT_EQ(w.rows().recordCount(), 2);
    // Fills in the filter window as a user would and clicks its button. The result is then read
    // from the window, so the caller sees the outcome that the click produced.
    seams.modal.on("TLFilterF", [](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        f.ClientDataSet1.appendRecord({QVariant(), "学号", "等于", "S002", "或者"});
        f.ClientDataSet1.appendRecord({QVariant(), "学号", "等于", "S101", "并且"});
        f.Button1->click();
        return f.result();
    });
    seams.prompter.yes();
    w.Filter();
    // S002 meets the first condition and S001 meets neither, so 2 rows become 1.
    EXPECT_EQ(w.rows().recordCount(), 1); // the "or" stays inside the unit
    // Going to another node and back loads the unit without the filter, so both rows return.
    w.selectNode(nodeNamed(w, QStringLiteral("二年级1班")));
    w.selectNode(nodeNamed(w, QStringLiteral("一年级1班")));
    EXPECT_EQ(w.rows().recordCount(), 2);
}

} // namespace
