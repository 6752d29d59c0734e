/*
 * Exercises enrolment registration books at two levels: the database functions that create, fill
 * and delete a book, and the dialogs and workbench window built on them. Each test starts from a
 * Fixture that opens a database in its own installation, replaces the unit tree and adds four
 * students, so expected rows can be worked out by hand. Results are read back by SQL on the shared
 * connection or from DQySignTable, the query behind the workbench grid. Modal dialogs and message
 * boxes are answered by handlers and replies queued in seams, which must be queued before the call
 * that opens them. Tests that skip the open dialog set CurrentSignID and then call OpenSignBook.
 */
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "grade/books/DNewRecruit.h"
#include "grade/books/DOpenSign.h"
#include "grade/books/DSignMang.h"
#include "grade/books/SignWork.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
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
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// A school 10 with grade 1001 holding classes 100101 and 100102, a second school 20 with class 2001.
// Students in states 101 and 104; kind 0 enrolled from the start, 1 joined later.
struct Fixture {
    // Declaration order matters: members are built from top to bottom and destroyed in reverse.
    // The installation folder therefore exists before dml takes its path, and both it and the
    // seams outlast dml.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    // Database IDs of the three class units, set by the constructor and used as ClassID of the
    // students.
    int class1 = 0, class2 = 0, class3 = 0;

    Fixture()
    {
        // A gtest ASSERT cannot be used in a constructor because it returns from the function, so
        // a failed open is reported here and the setup carries on.
        EXPECT_TRUE(dml.open());
        // Tests address tree nodes by position, such as topLevelItem(0), so the tree may hold just
        // the units added below.
        c->execute(QStringLiteral("Delete From XClassStru"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 0, QStringLiteral("初一"));
        class1 = unit(QStringLiteral("100101"), QStringLiteral("1001"), 3, 1, QStringLiteral("一班"));
        class2 = unit(QStringLiteral("100102"), QStringLiteral("1001"), 3, 1, QStringLiteral("二班"));
        unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
        // This class hangs directly under its school at level 2, without a grade between them,
        // unlike the two classes of school 10.
        class3 = unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班"));
        student(class1, QStringLiteral("001"), QStringLiteral("张三"), 101, 0, QStringLiteral("东街1号"));
        // State 104 is not among the states that request() asks for, so 002 must be missing from
        // the books the tests fill.
        student(class1, QStringLiteral("002"), QStringLiteral("李四"), 104, 0, QStringLiteral("西街2号"));
        // The one student of kind 1: its row shows the other candidate type in a filled book.
        student(class2, QStringLiteral("003"), QStringLiteral("王五"), 101, 1, QStringLiteral("南街3号"));
        student(class3, QStringLiteral("004"), QStringLiteral("赵六"), 101, 0, QStringLiteral("北街4号"));
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // The home address given here is what a filled book later shows as MsgPlace.
    void student(int classId, const QString& no, const QString& name, int state, int kind, const QString& home)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State, StudentKind, HomeAddress) "
                                  "Values (:C, :S, :N, :T, :K, :H)"),
                   {{"C", classId}, {"S", no}, {"N", name}, {"T", state}, {"K", kind}, {"H", home}});
    }
    // A null result converts to 0, so Max(ID) over an empty table can be used as a number.
    int count(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p).toInt(); }
    // StudentNo:StudentType:MsgPlace of a book, by StudentNo.
    QStringList rows(int signId)
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select StudentNo, StudentType, MsgPlace From ZSignTable where SignID=:I "
                                "order by StudentNo"));
        q.paramByName(QStringLiteral("I")).setValue(signId);
        q.open();
        QStringList out;
        // An empty column adds nothing after its colon, so a row without an address ends in ":",
        // as in "009:转复:".
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString() + QLatin1Char(':') + q.field(1).asString() + QLatin1Char(':') +
                       q.field(2).asString();
        return out;
    }
    // The default units overlap: 100101 lies inside 1001. Student 001 is reached through both and
    // must still be entered once, while 003 in class 100102 is reached through the grade alone.
    NewSignRequest request(QStringList units = {QStringLiteral("1001"), QStringLiteral("100101")})
    {
        NewSignRequest r;
        r.SignName = QStringLiteral("2026年招生报名登记册");
        r.UnitCodes = std::move(units);
        r.States = {101};
        return r;
    }
};

// Picks the first student state whose code ID is 101 in the new-book dialog, lists the top unit.
void fillNewBook(TDNewRecruitF& n, const QString& name)
{
    n.Edit1->setText(name);
    // AddSelectedUnit works on the tree's current node, so the node is set first. The top node is
    // school 10, which brings in both of its classes.
    n.TreeView1->setCurrentItem(n.TreeView1->topLevelItem(0));
    n.AddSelectedUnit();
    // States are found by the code ID stored with the item, so the helper does not depend on their
    // captions or order.
    for (int i = 0; i < n.ListView1->count(); ++i)
        if (*n.ListView1->item(i).dataAs<int>() == 101)
            n.ListView1->item(i).checked = true;
    // Called directly so that the button matches the name, unit and state just entered before a
    // caller reads or clicks it.
    n.CanCreateSign();
}

} // namespace

// Follows one fill from start to end: who is entered, with which candidate type, which progress
// texts appear, and what deleting the book removes.
TEST(SignBook, FillTakesEachChosenStudentOnceWithItsCandidateType)
{
    Fixture f;
    // A row an interrupted fill left behind joins the next book.
    f.c->execute(QStringLiteral("Insert Into ZSignTable (StudentNo, Name) Values ('009', '孤儿')"));
    QStringList status;
    const int id = CreateSignBook(*f.c, f.request(), [&](const QString& s) { status << s; });
    // 001 has kind 0 and becomes 直升, 003 has kind 1 and becomes 转复. 002 drops out by its state and
    // 004 because school 20 was not requested. The leftover 009 has no student record behind it
    // and comes out as 转复 with no address.
    EXPECT_EQ(f.rows(id), (QStringList{"001:直升:东街1号", "003:转复:南街3号", "009:转复:"}));
    // No row may stay under SignID -1 after a fill; the leftover row now carries the new book's
    // ID.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable where SignID=-1")), 0);
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select SignName From ZSign where ID=:I"), {{"I", id}}).toString(),
              QStringLiteral("2026年招生报名登记册"));
    // The order of the texts shows the order of the work: the book's own row is saved first, then
    // its students.
    EXPECT_EQ(status, (QStringList{"正在保存招生报名登记册信息……", "正在向招生报名登记册中写入学生信息……"}));
    EXPECT_TRUE(SignNameExists(*f.c, QStringLiteral("2026年招生报名登记册")));
    // The name is compared as a whole: one that merely lacks the last character of an existing
    // name does not count as taken.
    EXPECT_FALSE(SignNameExists(*f.c, QStringLiteral("2026年招生报名登记")));

    // Deletion has to take the book's row and its candidates, including the leftover that joined
    // it, so both tables end up empty.
    DeleteSignBook(*f.c, id);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSign")), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable")), 0);
}

// A fill either completes or leaves no trace, whether it is refused before the first statement or
// breaks off in the middle.
TEST(SignBook, AFailedFillLeavesNothing)
{
    Fixture f;
    // A unit code that is not digits never reaches the statement.
    EXPECT_THROW(CreateSignBook(*f.c, f.request({QStringLiteral("10' or '1'='1")})), db::Error);
    // A student whose name the candidate table cannot hold fails the fill half-way.
    f.student(f.class1, QStringLiteral("005"), QStringLiteral("一二三四五六七八九十一二三"), 101, 0, QString());
    // The name has 13 characters. XStudents accepted it above, so the error arises while
    // candidates are being copied, when the book's own row has already been saved.
    EXPECT_THROW(CreateSignBook(*f.c, f.request()), db::Error);
    // The book's row must go as well as the candidates; otherwise an empty book would stay behind
    // and keep its name taken.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSign")), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable")), 0);
}

// The wish columns take their choices from the codes of the candidate's category, while other
// columns offer their own fixed pick list or nothing.
TEST(SignBook, PickValuesByColumnAndCategory)
{
    Fixture f;
    // Both categories are emptied so that the lists can be compared exactly; 职高 is left without
    // values on purpose.
    f.c->execute(QStringLiteral("Delete From XCodeData where CodeTypeName in ('普高', '职高')"));
    // Starts well above the highest existing ID so that the two inserted codes cannot collide with
    // codes already there.
    const int type = f.count(QStringLiteral("Select Max(ID) From XCodeData")) + 1000;
    f.c->execute(QStringLiteral("Insert Into XCodeData (ID, CodeTypeName, CodeValue) Values (:I, '普高', '一中')"),
                 {{"I", type}});
    // The ampersand must come back unchanged, although Qt reads it as a shortcut mark in button
    // and menu texts.
    f.c->execute(QStringLiteral("Insert Into XCodeData (ID, CodeTypeName, CodeValue) Values (:I, '普高', 'A&B')"),
                 {{"I", type + 1}});
    // The category is trimmed before the lookup, so " 普高 " finds both codes. A blank category, or
    // one without codes, gives an empty list. Sex returns the pick list handed in and ignores the
    // category, and MsgPlace has no choices at all.
    struct Case {
        const char* field;
        const char* signType;
        QStringList pick;
        QStringList expected;
    } cases[] = {
        {"Wish1", " 普高 ", {}, {"一中", "A&B"}},
        {"LWish3", "普高", {}, {"一中", "A&B"}},
        {"Wish2", "  ", {}, {}},
        {"Wish2", "职高", {}, {}},
        {"Sex", "普高", {"男", "女"}, {"男", "女"}},
        {"MsgPlace", "普高", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Field names are plain ASCII and fit QLatin1String; the categories are Chinese and have
        // to be decoded as UTF-8.
        EXPECT_EQ(SignPickValues(f.dml.ADOQyCodes, QLatin1String(c.field), QString::fromUtf8(c.signType), c.pick),
                  c.expected);
    }
}

TEST(NewRecruitDialog, NameUnitsAndStatesDecideTheButton)
{
    Fixture f;
    // Fixes the year before the dialog is used, because the suggested name is built from it: 2024
    // gives 2024年招生报名登记册.
    ui::Clock::set(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    TDNewRecruitF n;
    EXPECT_EQ(n.windowTitle(), QStringLiteral("新增招生报名登记册"));
    EXPECT_EQ(n.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(n.Button1->isEnabled());
    // The suggestion appears when the empty name field is entered, not when the dialog is built.
    n.Edit1Enter();
    EXPECT_EQ(n.Edit1->text(), QStringLiteral("2024年招生报名登记册"));
    fillNewBook(n, n.Edit1->text());
    EXPECT_TRUE(n.Button1->isEnabled());
    // The same unit again is refused.
    n.AddSelectedUnit();
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"不能加入已在列表中的班级单位！"});
    // The refused unit must not have been added: the list still holds the one from fillNewBook.
    EXPECT_EQ(n.ListView2->count(), 1);
    // A name of spaces counts as no name, so the button goes off although the unit and the state
    // are still chosen.
    n.Edit1->setText(QStringLiteral("   "));
    n.CanCreateSign();
    EXPECT_FALSE(n.Button1->isEnabled());
    n.Edit1->setText(QStringLiteral("x"));
    n.A1Click();
    EXPECT_FALSE(n.Button1->isEnabled());
    // The clock is shared by the whole process, so later tests would still see 2024 without this.
    // The checks above are EXPECTs, which do not leave the test, so the line is reached after a
    // failed one too.
    ui::Clock::reset();
}

// The name is trimmed both for the duplicate check and for storing, and a refusal leaves the
// dialog usable for a second try.
TEST(NewRecruitDialog, TrimmedNameAndDuplicateRefusal)
{
    Fixture f;
    f.c->execute(QStringLiteral("Insert Into ZSign (SignName) Values ('甲册')"));
    TDNewRecruitF n;
    // The spaces must not get the name past the duplicate check: " 甲册 " is compared as 甲册.
    fillNewBook(n, QStringLiteral(" 甲册 "));
    n.Button1->click();
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"[ 甲册 ] 已存在,不能创建！"});
    // -2 stands for "no book created", so a caller can tell a refusal from a real ID, which is
    // above 0.
    EXPECT_EQ(n.NewSignID, -2);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSign")), 1);
    n.Edit1->setText(QStringLiteral("  乙册  "));
    n.Button1->click();
    // The checks below look rows up by this ID, so there is no point in going on without one.
    ASSERT_GT(n.NewSignID, 0);
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select SignName From ZSign where ID=:I"), {{"I", n.NewSignID}}).toString(),
              QStringLiteral("乙册"));
    // The top unit is school 10, so the book holds the same two students as the default request:
    // 002 is out by state and 004 belongs to school 20.
    EXPECT_EQ(f.rows(n.NewSignID), (QStringList{"001:直升:东街1号", "003:转复:南街3号"}));
}

TEST(SignWorkbench, CancelledOpenDialogLeavesTheWindowEmpty)
{
    Fixture f;
    TDSignMangF w;
    // The handler stands in for the user: returning 0 is the cancelled dialog.
    f.seams.modal.once(QStringLiteral("TDOpenSignF"), [](QDialog&) { return 0; });
    w.ToolButton2Click();
    EXPECT_EQ(w.CurrentSignID, -2);
    // The window itself is not shown, so isVisible() would be false in either case. isVisibleTo()
    // tells whether the splitter would appear along with its window.
    EXPECT_FALSE(w.Splitter1->isVisibleTo(&w));
    // These commands work on an open book and must stay disabled; ToolButton1, checked after the
    // loop, does not depend on one.
    for (const char* n : {"ToolButton3", "ToolButton8", "ToolButton6", "ToolButton15", "ToolButton16",
                          "ToolButton21", "ToolButton24", "ToolButton10", "ToolButton9"})
        EXPECT_FALSE(w.command(QLatin1String(n))->isEnabled()) << n;
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton1"))->isEnabled());
}

// One long user session: create a book, browse it, edit cells, move with Enter, delete a candidate
// and close with an edit pending. The steps build on one another, so their order cannot be changed
// freely.
TEST(SignWorkbench, NewBookFromTheOpenDialogListsItsFirstClass)
{
    Fixture f;
    TDSignMangF w;
    // Both handlers are queued before ToolButton2Click because that one call leads through both
    // dialogs. Each handler is matched by the dialog's class name.
    f.seams.modal.once(QStringLiteral("TDOpenSignF"), [](QDialog& d) {
        auto& o = static_cast<TDOpenSignF&>(d);
        // The first item is not a book but the entry that starts a new one, so books begin at
        // index 1.
        EXPECT_EQ(o.ListView1->item(0).caption, QStringLiteral("新建招生报名登记…"));
        o.ListView1->setSelected(0, true);
        o.Button1->click();
        return 1;
    });
    f.seams.modal.once(QStringLiteral("TDNewRecruitF"), [](QDialog& d) {
        auto& n = static_cast<TDNewRecruitF&>(d);
        fillNewBook(n, QStringLiteral("丙册"));
        n.Button1->click();
        return 1;
    });
    w.ToolButton2Click();
    ASSERT_GT(w.CurrentSignID, 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("招生报名管理--[丙册]"));
    // The selection lands on the first class, not on the school or grade above it.
    EXPECT_EQ(w.ActiveTreeView->currentNode()->text(0), QStringLiteral("一班"));
    // Class 一班 has two students, but 002 is in state 104, so the book lists one.
    EXPECT_EQ(w.statusText(), QStringLiteral("[一班] 有 [1] 个学生。"));
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton21"))->isEnabled());
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton3"))->isEnabled());
    // A book opens read-only; ToolButton6 switches editing on further down.
    EXPECT_TRUE(w.DBGrid1->isReadOnly());

    // The school lists every candidate of its classes, by student number.
    w.ActiveTreeView->setCurrentItem(w.ActiveTreeView->topLevelItem(0));
    // The school adds 003 of class 二班 to 001 of class 一班.
    EXPECT_EQ(w.statusText(), QStringLiteral("[一中] 有 [2] 个学生。"));
    // The grid shows this same shared query, so moving or editing in one is visible in the other.
    db::Query& q = f.dml.DQySignTable;
    // Puts the cursor on 001, the row the edits below are meant for.
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("StudentNo")).asString(), QStringLiteral("001"));

    // Editing on: picked values and typed texts go to the table at once; wrong texts change nothing.
    w.command(QStringLiteral("ToolButton6"))->trigger();
    EXPECT_FALSE(w.DBGrid1->isReadOnly());
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton9"))->isEnabled());
    EXPECT_TRUE(w.command(QStringLiteral("ToolButton10"))->isEnabled());
    // The choices belong to the selected column, so the column is set before they are read.
    w.DBGrid1->setSelectedIndex(w.DBGrid1->columnOfField(QStringLiteral("Sex")));
    EXPECT_EQ(w.pickValues(), (QStringList{"男", "女"}));
    w.PickSignValue(QStringLiteral("女"));
    // Read by a separate statement on the connection, which shows that the value has reached the
    // table and not just the grid.
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Sex From ZSignTable where StudentNo='001'")).toString(),
              QStringLiteral("女"));
    // The cases run in order on one row and each relies on the one before. "abc" is dropped
    // silently and leaves the 12, and an empty text clears it. Month 13 leaves the earlier date in
    // place and, unlike the bad number, brings up a message.
    struct Typed {
        const char* field;
        const char* text;
        const char* stored; // nullptr: empty
        bool message;
    } typed[] = {
        {"GradNumber", "12", "12", false},
        {"GradNumber", "abc", "12", false},
        {"GradNumber", "", nullptr, false},
        {"BornDate", "2010-03-04", "2010-03-04", false},
        {"BornDate", "2010-13-40", "2010-03-04", true},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.field) + " " + t.text);
        // Messages pile up across cases, so they are cleared to see what this one alone produces.
        f.seams.prompter.clear();
        const int col = w.DBGrid1->columnOfField(QLatin1String(t.field));
        const QModelIndex index = w.DBGrid1->model()->index(0, col);
        // Goes through the model's edit role, the way a cell editor hands over its text.
        w.DBGrid1->model()->setData(index, QString::fromUtf8(t.text), Qt::EditRole);
        const QVariant v = f.c->scalar(QStringLiteral("Select ") + QLatin1String(t.field) +
                                       QStringLiteral(" From ZSignTable where StudentNo='001'"));
        // Ten characters are the date part in yyyy-MM-dd form; any time after it is ignored.
        if (t.stored)
            EXPECT_EQ(v.toString().left(10), QLatin1String(t.stored));
        else
            EXPECT_TRUE(v.isNull() || v.toString().isEmpty());
        EXPECT_EQ(f.seams.prompter.messages(),
                  t.message ? QStringList{"日期格式不对，请重新录入！"} : QStringList{});
    }

    // Enter in the last column goes to the third column of the next row, from the last row to the first.
    const int last = w.DBGrid1->columnCount() - 1;
    // There are two rows. The first Enter goes from row 0 to row 1, the second wraps from row 1
    // back to row 0.
    for (int expectedRow : {1, 0}) {
        // Enter has moved the selection to index 2, so it is put back on the last column for each
        // round.
        w.DBGrid1->setSelectedIndex(last);
        w.DBGrid1->pressEnter();
        EXPECT_EQ(w.DBGrid1->selectedIndex(), 2);
        EXPECT_EQ(q.currentRow(), expectedRow);
    }

    // Deleting a candidate asks first.
    f.seams.prompter.clear();
    f.seams.prompter.yes();
    w.ToolButton9Click();
    // The wrap above left the cursor on row 0, which is why the question names 张三.
    EXPECT_EQ(f.seams.prompter.texts(), QStringList{"你真的要删除招考学生[张三]吗？"});
    // The candidate is gone from the table, and the status line checked next has been counted
    // again.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable where SignID=:I"), {{"I", w.CurrentSignID}}), 1);
    EXPECT_EQ(w.statusText(), QStringLiteral("[一中] 有 [1] 个学生。"));

    w.resize(1000, 600);
    // Pictures go to the folder in HV_SHOTS, or to the temp folder if it is unset. Whether saving
    // works is not checked, so a folder that cannot be written does not fail the test.
    const QString dir = qEnvironmentVariable("HV_SHOTS", QDir::tempPath());
    w.grab().save(dir + QStringLiteral("/SignMang.png"));
    TDNewRecruitF n;
    n.grab().save(dir + QStringLiteral("/NewRecruit.png"));
    TDOpenSignF o;
    o.grab().save(dir + QStringLiteral("/OpenSign.png"));

    // A text still in its cell editor when the window closes is written, not dropped.
    w.show();
    // 003 is now the single candidate left, so row 0 is that student.
    q.first();
    const QModelIndex grad = w.DBGrid1->model()->index(0, w.DBGrid1->columnOfField(QStringLiteral("GradNumber")));
    w.DBGrid1->setCurrentIndex(grad);
    w.DBGrid1->edit(grad);
    auto* ed = w.DBGrid1->viewport()->findChild<QLineEdit*>();
    // The pointer is used on the next line, so the test stops if no editor was opened.
    ASSERT_NE(ed, nullptr);
    // The text sits in the editor alone at this point; nothing has passed it to the model yet.
    ed->setText(QStringLiteral("34"));
    w.reject();
    // With one row left in the book the lookup needs no student number.
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select GradNumber From ZSignTable where SignID=:I"), {{"I", w.CurrentSignID}})
                  .toInt(),
              34);
}

// The open dialog offers deletion, but the book that the workbench has open must survive it, along
// with its candidates.
TEST(SignWorkbench, OpenDialogDeletesOnlyABookThatIsNotOpen)
{
    Fixture f;
    const int open = CreateSignBook(*f.c, f.request());
    NewSignRequest other = f.request();
    other.SignName = QStringLiteral("旧册");
    const int old = CreateSignBook(*f.c, other);
    // The second argument tells the dialog which book is already open, here the first of the two.
    TDOpenSignF o(nullptr, open);
    // The entry for a new book plus two books. The test stops on another count because the items
    // are addressed by index below.
    ASSERT_EQ(o.ListView1->count(), 3);
    EXPECT_FALSE(o.Button1->isEnabled());
    o.ListView1->setSelected(0, true);
    o.Label1Click(); // the first item: nothing
    // Each selection is undone before the next, so that one item at a time is selected when
    // Label1Click runs.
    o.ListView1->setSelected(0, false);
    o.ListView1->setSelected(1, true);
    o.Label1Click();
    // A single message in the list also proves that the click on the first item said nothing.
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"此招生报名登记册已打开，不能删除！"});
    o.ListView1->setSelected(1, false);
    o.ListView1->setSelected(2, true);
    f.seams.prompter.yes();
    o.Label1Click();
    EXPECT_EQ(o.ListView1->count(), 2);
    // Both the book's row and its candidates must be gone, while the open book keeps its two, 001
    // and 003.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSign where ID=:I"), {{"I", old}}), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable where SignID=:I"), {{"I", old}}), 0);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From ZSignTable where SignID=:I"), {{"I", open}}), 2);
}

// A book without any unit to show still opens, but it leaves the query closed, and printing and
// export have to cope with that.
TEST(SignWorkbench, EmptyListRefusesPrintAndExport)
{
    Fixture f;
    // A book over an empty school tree: the caption changes, nothing is listed.
    f.c->execute(QStringLiteral("Insert Into ZSign (SignName) Values ('空册')"));
    // The units go before the window is built, so that its tree starts out empty.
    f.c->execute(QStringLiteral("Delete From XClassStru"));
    TDSignMangF w;
    // The row was inserted directly, without CreateSignBook to return its ID, so the newest ID is
    // looked up.
    w.CurrentSignID = f.count(QStringLiteral("Select Max(ID) From ZSign"));
    w.OpenSignBook(w.CurrentSignID);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("招生报名管理--[空册]"));
    EXPECT_EQ(w.ActiveTreeView->topLevelItemCount(), 0);
    // With no node to select, the candidate query was not opened at all.
    EXPECT_FALSE(f.dml.DQySignTable.active());
    w.ToolButton21Click();
    w.ToolButton24Click();
    EXPECT_EQ(f.seams.prompter.messages(), (QStringList{"没有可打印的数据！", "没有可导出的数据！"}));
}

// The filter joins the book's and the unit's own statement in brackets: an "或者" row lists neither
// another book's candidates nor those of another unit.
TEST(SignWorkbench, AFilterStaysInsideTheBookAndTheUnit)
{
    Fixture f;
    // Both books cover both schools, so 001 and 004 exist twice. A filter that escapes the book or
    // the unit would therefore show extra rows.
    const int book = CreateSignBook(*f.c, f.request({QStringLiteral("10"), QStringLiteral("20")}));
    NewSignRequest other = f.request({QStringLiteral("10"), QStringLiteral("20")});
    other.SignName = QStringLiteral("旧册");
    CreateSignBook(*f.c, other);
    TDSignMangF w;
    w.CurrentSignID = book;
    w.OpenSignBook(book);
    ASSERT_EQ(w.ActiveTreeView->currentNode()->text(0), QStringLiteral("一班"));
    f.seams.modal.once(QStringLiteral("TLFilterF"), [](QDialog& d) {
        auto& flt = static_cast<TLFilterF&>(d);
        // A row holds the field, the comparison, the value and the word joining it to the next
        // row. The two rows ask for number 001 or 004. SQL binds "and" tighter than "or", so
        // without brackets the 004 part would stand on its own and match in both books.
        flt.ClientDataSet1.appendRecord({QVariant(), QStringLiteral("学号"), QStringLiteral("等于"), QStringLiteral("001"),
                                         QStringLiteral("或者")});
        flt.ClientDataSet1.appendRecord({QVariant(), QStringLiteral("学号"), QStringLiteral("等于"), QStringLiteral("004"),
                                         QStringLiteral("并且")});
        flt.Button1->click();
        // Passes on the result that the button click has just set, as the real modal call would.
        return flt.result();
    });
    f.seams.prompter.yes();
    w.ToolButton15Click();
    db::Query& q = f.dml.DQySignTable;
    ASSERT_TRUE(q.active());
    EXPECT_EQ(q.recordCount(), 1); // 张三 of this book's 一班 only
    q.first();
    // 001 is in the other book as well, so the number alone would not prove that the right row is
    // listed.
    EXPECT_EQ(q.fieldByName(QStringLiteral("SignID")).asInteger(), book);
    EXPECT_EQ(q.fieldByName(QStringLiteral("StudentNo")).asString(), QStringLiteral("001"));
    EXPECT_EQ(w.statusText(), QStringLiteral("[一班] 有 [1] 个学生。"));
}

// A book opens on its first candidate by number, whatever order the candidates were written in.
TEST(SignWorkbench, ABookOpensOnItsFirstCandidate)
{
    Fixture f;
    // Adds the students from the highest number down, so writing order and number order differ.
    for (const char* no : {"009", "008", "007", "006", "005"})
        f.student(f.class1, QString::fromLatin1(no), QStringLiteral("学生") + QString::fromLatin1(no), 101, 0, QString());
    const int book = CreateSignBook(*f.c, f.request());
    TDSignMangF w;
    w.CurrentSignID = book;
    w.OpenSignBook(book);
    ASSERT_EQ(w.ActiveTreeView->currentNode()->text(0), QStringLiteral("一班"));
    db::Query& q = f.dml.DQySignTable;
    // 001 from the fixture and the five added here; 002 is left out by its state.
    ASSERT_EQ(q.recordCount(), 6);
    // recNo counts from 1 and the grid's rows from 0, so both checks mean the first row. The
    // query's cursor and the grid's current cell have to agree on it.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("StudentNo")).asString(), QStringLiteral("001"));
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 0);
}
