#include "student/registry/LStuMang.h"
#include "student/shell/LMain.h"

#include "framework/export/DDataToExcel.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/batch/LMultIpt.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Query.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbook.h"
#include "platform/image/Image.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// A fresh installation with two grades of one class each: 一年级1班 holds 张三, 李四, 王五 (and a
// student not attending, never listed), 二年级1班 holds 赵六 and 钱七.
struct Registry : ::testing::Test {
    // The order of these members matters: dml takes its path from inst, c points into dml, and w
    // comes after them because the window works on that database.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    std::unique_ptr<TLStuMangF> w;
    int classA = 0, classB = 0;

    // Inserts the units before the students, because a student row needs the ID that unit()
    // returns for its class.
    Registry()
    {
        // A gtest ASSERT returns from the function and cannot be used in a constructor, so a
        // failed open is recorded here and the body still runs on.
        EXPECT_TRUE(dml.open());
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind) {
            return testsupport::addUnit(*c, code, name, parent, level, kind);
        };
        // A unit's code extends its parent's: with school code s the grade is s + "0" and its
        // class s + "00". Grades are level 2 and kind 0, classes level 3 and kind 1.
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        unit(s + "1", "二年级", s, 2, 0);
        classB = unit(s + "10", "二年级1班", s + "1", 3, 1);
        // Sex and Folk are the same for each student, so a test can tell a field it changed from
        // one that kept its starting value. The kind defaults to 0, an attending student.
        auto student = [&](int cls, const char* no, const char* name, int kind = 0) {
            c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, Folk, StudentKind) "
                                      "Values (:C, :S, :N, '男', '汉族', :K)"),
                       {{"C", cls}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind}});
        };
        student(classA, "S001", "张三");
        student(classA, "S002", "李四");
        student(classA, "S003", "王五");
        // Kind 2 marks the student as not attending, so classA has four rows in the table but
        // lists three.
        student(classA, "S009", "孙九", 2);
        student(classB, "S101", "赵六");
        student(classB, "S102", "钱七");
    }
    // The window is destroyed while the database it works on is still open. Then the global is
    // cleared, so that the next test does not find a pointer to a deleted window.
    ~Registry() override
    {
        w.reset();
        LStuMangF = nullptr;
    }
    // Builds a new window and makes it the global one. On a second call the new window is
    // constructed before the assignment deletes the old one, and a reference kept from the earlier
    // call is dangling from then on.
    TLStuMangF& open()
    {
        w = std::make_unique<TLStuMangF>();
        LStuMangF = w.get();
        return *w;
    }
    // Reads the stored value, not the one in the window, so an edit that was not saved does not
    // show here. The field name is pasted into the statement because SQL takes no parameter for a
    // column; pass literal names.
    QVariant db(const char* field, const char* no)
    {
        return c->scalar(QStringLiteral("Select %1 from XStudents where StudentNo=:S").arg(QString::fromLatin1(field)),
                         {{"S", QString::fromLatin1(no)}});
    }
    // Goes over the rows by index instead of stepping the dataset, in the order the window lists
    // them.
    QStringList listedNames()
    {
        QStringList out;
        const int f = w->ClientDataSet1.fieldByName("Name").index();
        for (int r = 0; r < w->ClientDataSet1.rowCount(); ++r)
            out << w->ClientDataSet1.valueAt(r, f).toString();
        return out;
    }
    // Finds a node by its exact caption, so the captions a test looks up have to be unique in the
    // tree.
    ui::TreeNode* node(const QString& caption)
    {
        return w->TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == caption; });
    }
    // Makes the student's row current, which setField() and type() rely on. A failed ASSERT leaves
    // this helper but not the calling test, which goes on with whatever row is current.
    void gotoStudent(const char* no)
    {
        ASSERT_TRUE(w->ClientDataSet1.locate("StudentNo", QString::fromLatin1(no)));
    }
    // Changes and posts a row through the dataset without going through the grid's text handling;
    // it can therefore store a null, which type() has no way to pass. The change then waits for a
    // save.
    void setField(const char* no, const char* field, const QVariant& v)
    {
        gotoStudent(no);
        w->ClientDataSet1.edit();
        w->ClientDataSet1.fieldByName(QString::fromLatin1(field)).setValue(v);
        w->ClientDataSet1.post();
    }
    // Types text into a student's cell as the grid does.
    void type(const char* no, const char* field, const QString& text)
    {
        gotoStudent(no);
        // recNo() counts from 1 and the grid model from 0, so the first record is row 0.
        const int row = w->ClientDataSet1.recNo() - 1;
        w->DBGrid1->datasetModel()->setCellText(row, w->DBGrid1->columnOfField(QString::fromLatin1(field)), text);
        // setCellText() can leave the row in edit state, as a cell does while the cursor is still
        // in its row. Posting here stands for leaving the row; without an open edit there is
        // nothing to post.
        if (w->ClientDataSet1.state() != db::Dataset::State::Browse)
            w->ClientDataSet1.post();
    }
};

} // namespace

// No node is chosen here: constructing the window is enough to list the first class of the first
// grade.
TEST_F(Registry, OpensOnTheFirstClassWithDictionaryColumns)
{
    TLStuMangF& r = open();
    EXPECT_EQ(r.StatusBar1->text(), QStringLiteral("[一年级1班] 有 [3] 个学生。"));
    // Shown maximized into the work area, so its status bar stays on screen under a window manager.
    EXPECT_TRUE(r.windowState() & Qt::WindowMaximized);
    // Where the platform has no screen there is no work area to compare with, and the check is
    // left out.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        EXPECT_TRUE(s->availableGeometry().contains(r.geometry()));
    }
    EXPECT_EQ(listedNames(), (QStringList{"张三", "李四", "王五"}));
    const int no = r.DBGrid1->columnOfField("StudentNo"), name = r.DBGrid1->columnOfField("Name");
    ASSERT_GE(no, 0);
    ASSERT_GE(name, 0);
    EXPECT_EQ(r.DBGrid1->columnTitle(no), QStringLiteral("学号"));
    EXPECT_TRUE(r.DBGrid1->columnReadOnly(no));
    // The colour does not follow from being read-only: StudentNo and Name both refuse input, yet
    // Name has no colour of its own.
    EXPECT_EQ(r.DBGrid1->column(no).color, QColor(228, 230, 204));
    EXPECT_TRUE(r.DBGrid1->columnReadOnly(name));
    EXPECT_FALSE(r.DBGrid1->column(name).color.isValid());
    EXPECT_LT(r.DBGrid1->columnOfField("State"), 0); // system column
    // With nothing changed, saving and the undo commands have nothing to work on and stay
    // disabled, on the toolbar and in the menu.
    for (QToolButton* b : {r.ToolButton3, r.ToolButton4, r.ToolButton5})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(r.N_SaveData->isEnabled());
    // One class item per current class in both move menus, and sort items from the dictionary.
    ASSERT_EQ(r.ClassMenu->actions().size(), 2);
    EXPECT_EQ(r.ClassMenu->actions().at(1)->text(), QStringLiteral("二年级1班"));
    EXPECT_EQ(r.ClassMenu->actions().at(1)->statusTip(), QStringLiteral("把选中的学生调到 [二年级1班] 班。"));
    EXPECT_EQ(r.N_ChgClass->actions().size(), 2);
    // Asserted rather than expected, because first() on an empty list in the next check would be
    // undefined.
    ASSERT_FALSE(r.N_Sort->actions().isEmpty());
    EXPECT_TRUE(r.N_Sort->actions().first()->isChecked());
    for (QToolButton* b : {r.ToolButton7, r.ToolButton14, r.ToolButton15})
        EXPECT_TRUE(b->isEnabled()) << b->toolTip().toStdString();
    EXPECT_TRUE(r.ToolButton13->isEnabled()); // printing
}

// Three kinds of input go in: plain text, a valid short date and a date that does not exist. The
// refused one must leave its field null and must not keep the other two from being saved.
TEST_F(Registry, SavesChangedFieldsAndClearsRefusedDates)
{
    TLStuMangF& r = open();
    type("S001", "HomeAddress", QStringLiteral("北京路1号"));
    type("S002", "BornDate", QStringLiteral("2015-3-8"));
    type("S003", "BornDate", QStringLiteral("2015-13-45"));
    // messages() leaves out the yes/no questions, which texts() includes; one entry here means
    // that the valid date of S002 raised no complaint.
    EXPECT_EQ(seams.prompter.messages(), QStringList{"日期格式不对，请重新录入！"});
    gotoStudent("S003");
    EXPECT_TRUE(r.ClientDataSet1.fieldByName("BornDate").isNull());
    setField("S002", "Folk", QVariant()); // an emptied field is written too
    EXPECT_TRUE(r.dataChanged());
    EXPECT_TRUE(r.ToolButton3->isEnabled());
    r.saveData();
    EXPECT_FALSE(r.dataChanged());
    EXPECT_FALSE(r.ToolButton3->isEnabled());
    EXPECT_EQ(db("HomeAddress", "S001").toString(), QStringLiteral("北京路1号"));
    // The date typed as 2015-3-8 reads back in ISO form with leading zeros, so the expected text
    // differs from the typed one.
    EXPECT_EQ(db("BornDate", "S002").toString(), QStringLiteral("2015-03-08"));
    EXPECT_TRUE(db("Folk", "S002").isNull());
    EXPECT_TRUE(db("BornDate", "S003").isNull());
    // S001 was saved for its address, and its other fields must come through that update
    // untouched.
    EXPECT_EQ(db("Folk", "S001").toString(), QStringLiteral("汉族"));
}

// Writes cells directly instead of through type(), because type() posts the row and this test is
// about the time before the post.
TEST_F(Registry, SaveAndUndoFollowACellEditAtOnce)
{
    TLStuMangF& r = open();
    gotoStudent("S001");
    ASSERT_FALSE(r.ToolButton3->isEnabled());
    // The row number is taken once and used for both edits; cancelling an edit leaves the record
    // where it is.
    const int row = r.ClientDataSet1.recNo() - 1;
    r.DBGrid1->datasetModel()->setCellText(row, r.DBGrid1->columnOfField("Tel"), QStringLiteral("222"));
    // If the grid posted at once, the checks below would pass without testing an open edit, so the
    // test stops here in that case.
    ASSERT_EQ(r.ClientDataSet1.state(), db::Dataset::State::Edit); // the row is not left yet
    EXPECT_TRUE(r.dataChanged());
    for (QToolButton* b : {r.ToolButton3, r.ToolButton4, r.ToolButton5})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(r.N_SaveData->isEnabled());
    // Escape drops the unposted edit, and with it the only change.
    r.ClientDataSet1.cancel();
    EXPECT_FALSE(r.ToolButton3->isEnabled());
    // Saving straight away writes the edit still open in its row.
    r.DBGrid1->datasetModel()->setCellText(row, r.DBGrid1->columnOfField("Tel"), QStringLiteral("333"));
    // The row is still in edit state at the click, so 333 in the table proves that saving posts
    // the open row first.
    r.ToolButton3->click();
    EXPECT_EQ(db("Tel", "S001").toString(), QStringLiteral("333"));
    EXPECT_FALSE(r.ToolButton3->isEnabled());
}

// Two rows are changed and one of them vanishes from the table before the save, so its update
// finds nothing to write.
TEST_F(Registry, AFailedSaveWritesNothingAndKeepsTheChanges)
{
    TLStuMangF& r = open();
    setField("S001", "Tel", QStringLiteral("111"));
    setField("S002", "Tel", QStringLiteral("222"));
    c->execute(QStringLiteral("Delete from XStudents where StudentNo='S002'")); // gone meanwhile
    r.saveData();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("数据未能成功保存！"));
    EXPECT_TRUE(r.dataChanged());
    // Both changes are still pending, although the row of S001 exists and could have been written
    // by itself.
    EXPECT_EQ(r.ClientDataSet1.changeCount(), 2);
    // The update of S001 must not survive the failure of S002: a save is written as a whole or not
    // at all.
    EXPECT_TRUE(db("Tel", "S001").isNull());
    // The undo commands take the changes back one by one.
    r.undoLast();
    // Two changes were pending, so one undo leaves one and the window still counts as changed; the
    // second undo empties the log.
    EXPECT_TRUE(r.dataChanged());
    r.undoLast();
    EXPECT_FALSE(r.dataChanged());
}

// The answer no means that the edit is thrown away and the move to the other node goes ahead.
TEST_F(Registry, ChangingNodeAsksOnceAndNoDropsTheChanges)
{
    TLStuMangF& r = open();
    setField("S001", "Tel", QStringLiteral("111"));
    seams.prompter.no();
    r.listNode(node("二年级1班"));
    // Comparing the whole list of texts, not just the last one, shows that the question came
    // exactly once.
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据已更改，您要保存数据吗？"});
    EXPECT_EQ(listedNames(), (QStringList{"赵六", "钱七"}));
    EXPECT_FALSE(r.dataChanged());
    EXPECT_TRUE(db("Tel", "S001").isNull());
    // A branch lists every class below it.
    r.listNode(node(r.TreeView1->topLevelItem(0)->text(0)));
    // Three attending students of 一年级1班 and two of 二年级1班; the student of kind 2 is left out at the
    // school's node too.
    EXPECT_EQ(listedNames().size(), 5);
}

// The filter is combined with the chosen node, and removing it must bring back that node's
// listing, not the whole school.
TEST_F(Registry, FilterNeverLeavesTheBranch)
{
    TLStuMangF& r = open();
    r.listNode(node("一年级"));
    seams.prompter.yes();
    // The handler is found by the dialog's class name and runs in place of its modal loop: it
    // fills in the conditions, presses the button and returns the dialog's own result.
    seams.modal.on("TLFilterF", [](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        // An "or" row must not reach students of the other grade.
        f.ClientDataSet1.appendRecord({QVariant(), "姓名", "等于", "李四", "或者"});
        // In SQL "and" binds tighter than "or", so "branch and 李四 or 赵六" without brackets would
        // let 赵六 of 二年级 through. The two conditions have to be bracketed before the branch is
        // added.
        f.ClientDataSet1.appendRecord({QVariant(), "姓名", "等于", "赵六", "并且"});
        f.Button1->click();
        return f.result();
    });
    r.filterData();
    EXPECT_EQ(listedNames(), QStringList{"李四"});
    // This window counts the filtered rows, 1 of the 3 in the grade.
    EXPECT_EQ(r.StatusBar1->text(), QStringLiteral("[一年级] 有 [1] 个学生。"));
    EXPECT_TRUE(QFileInfo::exists(dml.TempPath + "Studtnes.Flt"));
    r.removeFilter();
    EXPECT_EQ(listedNames().size(), 3);
    // Filtering and removing the filter reload rows but are not edits, so saving stays disabled.
    EXPECT_FALSE(r.ToolButton3->isEnabled());
}

// A class move writes to the table at once, unlike a cell edit, and takes the edits pending in
// other rows with it.
TEST_F(Registry, ClassMoveSavesEarlierEditsAndSkipsTheSameClass)
{
    TLStuMangF& r = open();
    setField("S003", "Tel", QStringLiteral("333"));
    QStringList lines;
    // The handler stays registered for both moves below and refills lines with the log of the
    // latest one.
    seams.modal.on("TLChgClassF", [&](QDialog& d) {
        lines = static_cast<TLChgClassF&>(d).lines();
        return int(QDialog::Accepted);
    });
    gotoStudent("S001");
    // MoveToClass() works on the rows selected in the grid, so making the record current is not
    // enough; the row index is again one less than recNo().
    r.DBGrid1->selectRow(r.ClientDataSet1.recNo() - 1);
    seams.prompter.yes();
    r.MoveToClass(r.ClassMenu->actions().at(1));
    EXPECT_EQ(seams.prompter.texts().first(), QStringLiteral("真的要把选定的学生调到 [二年级1班] 吗?"));
    EXPECT_EQ(lines, (QStringList{"开始对 1 个学生进行调班处理……", " ", "学生 [张三] 已成功从 [一年级1班] 调到 [二年级1班] ！",
                                  " ", "1 个学生调班处理工作结束！"}));
    EXPECT_EQ(db("ClassID", "S001").toInt(), classB);
    // The edit of S003 was made before the move and has nothing to do with it, yet it must be in
    // the table now and no longer pending.
    EXPECT_EQ(db("Tel", "S003").toString(), QStringLiteral("333"));
    EXPECT_FALSE(r.dataChanged());
    // The moved student is gone from the list, which shows that the node was read again after the
    // move.
    EXPECT_EQ(listedNames(), (QStringList{"李四", "王五"}));

    // The second move sends a student to the class he is already in: the log says so in the place
    // of the success line, and his ClassID stays the same.
    gotoStudent("S002");
    r.DBGrid1->selectRow(r.ClientDataSet1.recNo() - 1);
    seams.prompter.yes();
    r.MoveToClass(r.ClassMenu->actions().at(0));
    // The blank before the closing bracket is part of the expected text.
    EXPECT_EQ(lines.at(2), QStringLiteral("学生 [李四 ]已在 [一年级1班] 中，不再进行调班处理！"));
    EXPECT_EQ(db("ClassID", "S002").toInt(), classA);
}

// The class is emptied in the table first and listed afterwards, because the window keeps the rows
// it has read. Both commands must refuse before a dialog opens, and no handler is registered for
// one.
TEST_F(Registry, EmptyBranchRefusesBatchInputAndExport)
{
    TLStuMangF& r = open();
    c->execute(QStringLiteral("Delete from XStudents where ClassID=:C"), {{"C", classB}});
    r.listNode(node("二年级1班"));
    EXPECT_EQ(r.StatusBar1->text(), QStringLiteral("[二年级1班] 有 [0] 个学生。"));
    r.batchInput();
    r.exportToExcel();
    EXPECT_EQ(seams.prompter.messages(), (QStringList{"没有学生，不能进行批量录入！", "没有可导出的数据！"}));
}

// Starts in the last cell of the last row. Enter goes round to record 1 but to column index 1,
// passing over column 0.
TEST_F(Registry, EnterWrapsToTheSecondColumn)
{
    TLStuMangF& r = open();
    const int last = r.DBGrid1->columnCount() - 1;
    r.ClientDataSet1.last();
    r.DBGrid1->setSelectedIndex(last);
    r.DBGrid1->pressEnter();
    EXPECT_EQ(r.ClientDataSet1.recNo(), 1);
    EXPECT_EQ(r.DBGrid1->selectedIndex(), 1);
    // In mode 1 Enter goes down instead: from record 1 to record 2 with the column index still 1.
    r.setEnterMode(1);
    EXPECT_TRUE(r.N_EnterDown->isChecked());
    r.DBGrid1->pressEnter();
    EXPECT_EQ(r.ClientDataSet1.recNo(), 2);
    EXPECT_EQ(r.DBGrid1->selectedIndex(), 1);
}

// A column has choices when the dictionary gives it a code list; for a free text column such as
// the address the list is empty.
TEST_F(Registry, CodePickListsComeFromTheDictionary)
{
    TLStuMangF& r = open();
    EXPECT_TRUE(r.codeChoices(r.DBGrid1->columnOfField("Sex")).contains(QStringLiteral("女")));
    EXPECT_TRUE(r.codeChoices(r.DBGrid1->columnOfField("HomeAddress")).isEmpty());
    gotoStudent("S002");
    // pickCode() has no row or column argument, so the current record and the selected column
    // decide which cell gets the code.
    r.DBGrid1->setSelectedIndex(r.DBGrid1->columnOfField("Sex"));
    r.pickCode(QStringLiteral("女"));
    r.saveData();
    EXPECT_EQ(db("Sex", "S002").toString(), QStringLiteral("女"));
}

// ---- The batch input wizard over the registry ----

namespace {

// Drives the wizard: chooses students by number, sets values by column caption, executes.
struct WizardRun {
    QStringList choose;                         // student numbers to move right
    std::vector<std::pair<QString, QString>> values; // caption -> value
    // The starting values are the opposite of what a successful run must report, so a handler that
    // was not called makes the test fail.
    bool nextEnabledBefore = true, nextEnabledAfter = false;
    QStringList offered;
    bool closed = false;

    // Walks through both pages in the order a user would. It returns early when no student was
    // moved, because the second page cannot be reached then, and it records what it sees for the
    // test to check afterwards.
    int operator()(QDialog& d)
    {
        auto& m = static_cast<TLMultIptF&>(d);
        nextEnabledBefore = m.Button5->isEnabled();
        // The number is compared together with its brackets, so "S00" would not match "[S001]张三".
        for (int i = 0; i < m.ListView1->count(); ++i)
            for (const QString& no : choose)
                if (m.ListView1->item(i).caption.startsWith("[" + no + "]"))
                    m.ListView1->setSelected(i, true);
        m.Button1->click();
        nextEnabledAfter = m.Button5->isEnabled();
        if (!nextEnabledAfter)
            return QDialog::Rejected;
        m.Button5->click();
        auto& t = m.ClientDataSet1;
        // Column F1 of this table holds the caption of a grid column and F2 the value to write
        // into it.
        for (t.first(); !t.eof(); t.next())
            offered << t.fieldByName("F1").asString();
        // The function returns int, so a fatal ASSERT cannot be used; a caption that is not found
        // is reported and the loop continues.
        for (const auto& [caption, value] : values) {
            EXPECT_TRUE(t.locate("F1", caption)) << caption.toStdString();
            t.edit();
            t.fieldByName("F2").setAsString(value);
            t.post();
        }
        // This button runs the input. The dialog is accepted if the run went through and stays
        // open if a value was refused, which is what closed records.
        m.Button7->click();
        closed = m.result() == QDialog::Accepted;
        return m.result();
    }
};

} // namespace

// Two of three students and two columns are set, so there are both rows and columns that must stay
// as they were.
TEST_F(Registry, WizardWritesOnlyChosenStudentsAndSetColumns)
{
    TLStuMangF& r = open();
    WizardRun run;
    run.choose = {"S001", "S003"};
    run.values = {{"家庭地址", "新村5号"}, {"出生日期", "2014-9-1"}};
    // Without std::ref the handler would keep a copy of run, and the results read below would
    // still be the starting values.
    seams.modal.on("TLMultIptF", std::ref(run));
    seams.prompter.yes();
    r.batchInput();
    EXPECT_FALSE(run.nextEnabledBefore);
    EXPECT_TRUE(run.closed);
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"真的要执行吗？", "批量录入工作执行完成！"}));
    // Read-only, hidden and picture columns are not offered.
    EXPECT_FALSE(run.offered.contains("学号"));
    EXPECT_FALSE(run.offered.contains("姓名"));
    EXPECT_FALSE(run.offered.contains("照片"));
    EXPECT_FALSE(run.offered.contains("学生状态"));
    EXPECT_TRUE(run.offered.contains("民族"));
    // The wizard changes the client dataset, not the table; its input is saved or undone like
    // typed edits.
    EXPECT_TRUE(r.dataChanged());
    // The listing must be whole again after the run, with no filter left on the dataset and its
    // controls following it.
    EXPECT_FALSE(r.ClientDataSet1.filtered());
    EXPECT_FALSE(r.ClientDataSet1.controlsDisabled());
    r.saveData();
    EXPECT_EQ(db("HomeAddress", "S001").toString(), QStringLiteral("新村5号"));
    EXPECT_EQ(db("BornDate", "S003").toString(), QStringLiteral("2014-09-01"));
    EXPECT_TRUE(db("HomeAddress", "S002").isNull());
    EXPECT_EQ(db("Folk", "S001").toString(), QStringLiteral("汉族")); // left at [此列不录入]
}

TEST_F(Registry, WizardRefusesBeforeWritingAnything)
{
    // A null message stands for a failure whose wording is not compared; there the number of
    // message boxes is checked.
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> values;
        const char* message;
    };
    // Where a case has a bad value, it also sets the address to a good one. If that were written
    // before the refusal, it would show up in changeCount(). February 30 has the form of a date
    // but does not exist.
    const Case cases[] = {
        {"nothing set", {}, "不能执行！您至少要设置一列的值。"},
        {"bad date", {{"家庭地址", "x"}, {"出生日期", "2014-2-30"}}, "你录入的日期型数据有误，请重新录入！"},
        {"3.5 in an integer column", {{"家庭地址", "x"}, {"班级", "3.5"}}, "你录入的数值数据有误，请重新录入！"},
        {"wider than the column", {{"家庭地址", "x"}, {"性别", "男男男男男"}}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // An integer column in the grid for the numeric test.
        c->execute(QStringLiteral("Update XDataDict set SystemField=0, FieldVisibled=1, FieldName_c='班级' "
                                  "where TableName='XStudents' and FieldName='ClassID'"));
        // The window is opened after the dictionary was changed, because that is when it builds
        // its columns; ClassID then appears as 班级.
        TLStuMangF& r = open();
        WizardRun run;
        run.choose = {"S001"};
        run.values = k.values;
        // The prompter outlives the window, so the messages of the previous case have to go before
        // this one is counted.
        seams.prompter.clear();
        // The value that is too wide passes the checks on type, so this case gets as far as the
        // question and fails after the yes.
        if (!k.message)
            seams.prompter.yes();
        seams.modal.on("TLMultIptF", [&](QDialog& d) {
            run(d);
            EXPECT_FALSE(run.closed);
            // A refusal leaves the wizard open for correction, so the test closes it by its cancel
            // button.
            d.findChild<QPushButton*>("Button8")->click();
            return d.result();
        });
        r.batchInput();
        if (k.message)
            EXPECT_EQ(seams.prompter.messages(), QStringList{QString::fromUtf8(k.message)});
        else
            EXPECT_EQ(seams.prompter.messages().size(), 1) << seams.prompter.texts().join('|').toStdString();
        EXPECT_FALSE(r.ClientDataSet1.filtered());
        EXPECT_FALSE(r.dataChanged());
        EXPECT_EQ(r.ClientDataSet1.changeCount(), 0);
        w.reset();
    }
}

TEST_F(Registry, WizardNextFollowsTheChosenList)
{
    TLStuMangF& r = open();
    seams.modal.on("TLMultIptF", [](QDialog& d) {
        auto& m = static_cast<TLMultIptF&>(d);
        // The left list holds the listed students who are not chosen yet, the right one those who
        // are. Button2 moves all three over and Button4 moves them back, and the next button is
        // enabled while the right list has entries.
        EXPECT_EQ(m.ListView1->count(), 3);
        EXPECT_EQ(m.ListView1->item(0).caption, QStringLiteral("[S001]张三"));
        m.Button2->click();
        EXPECT_TRUE(m.Button5->isEnabled());
        EXPECT_EQ(m.ListView2->count(), 3);
        m.Button4->click();
        EXPECT_FALSE(m.Button5->isEnabled());
        EXPECT_EQ(m.ListView1->count(), 3);
        // Code pick lists of page two: the column's codes, a separator, the placeholder.
        m.Button2->click();
        m.Button5->click();
        EXPECT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("性别")));
        const QStringList sex = m.CodeChoices(m.ClientDataSet1.recNo() - 1);
        EXPECT_TRUE(sex.contains(QStringLiteral("女")));
        EXPECT_EQ(sex.mid(sex.size() - 2), (QStringList{QString(), QStringLiteral("[此列不录入]")}));
        EXPECT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("家庭地址")));
        // A column without codes gets an empty list, not one with just the separator and the
        // placeholder.
        EXPECT_TRUE(m.CodeChoices(m.ClientDataSet1.recNo() - 1).isEmpty());
        m.Button8->click();
        return m.result();
    });
    r.batchInput();
    // Leaving by cancel from the second page must undo the preparations too: nothing changed and
    // the controls enabled again.
    EXPECT_FALSE(r.dataChanged());
    EXPECT_FALSE(r.ClientDataSet1.controlsDisabled());
}

TEST_F(Registry, ClosingWithChangesOffersSaveNoOrCancel)
{
    TLStuMangF& r = open();
    // The window must be shown first, because visibility is how the test tells a refused close
    // from a completed one.
    r.show();
    setField("S001", "Tel", QStringLiteral("111"));
    seams.prompter.cancel();
    r.close();
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(r.dataChanged());
    seams.prompter.yes();
    r.close();
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(db("Tel", "S001").toString(), QStringLiteral("111"));

    // This destroys the first window, so r may not be used from here on.
    TLStuMangF& again = open();
    again.show();
    setField("S002", "Tel", QStringLiteral("222"));
    seams.prompter.no();
    again.close();
    EXPECT_FALSE(again.isVisible());
    EXPECT_TRUE(db("Tel", "S002").isNull());
    // Cancel, yes and no were each answered once; the prompter belongs to the fixture, so the
    // count spans both windows.
    EXPECT_EQ(seams.prompter.texts().count("数据已更改，您要保存数据吗？"), 3);
}

// Qt routes Escape to reject() and not to close(), so the question about changes has to be asked
// on this path as well.
TEST_F(Registry, EscapeAsksLikeClosingAndWritesTheLayoutBack)
{
    TLStuMangF& r = open();
    r.show();
    r.DBGrid1->setColumnWidth(r.DBGrid1->columnOfField("Tel"), 123);
    setField("S001", "Tel", QStringLiteral("111"));
    seams.prompter.no();
    r.reject();
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据已更改，您要保存数据吗？"});
    EXPECT_TRUE(db("Tel", "S001").isNull());
    // The column width is a setting of the window and not student data, so it is stored although
    // the changes were answered with no.
    EXPECT_EQ(c->scalar("Select FieldColWidth from XDataDict where TableName='XStudents' and FieldName='Tel'").toInt(), 123);
}

// The yes leads to a save that fails because the row is gone. The move to the other node must then
// be given up, or the unsaved edits would be lost with the old listing.
TEST_F(Registry, AFailedSaveBeforeAReloadKeepsTheListing)
{
    TLStuMangF& r = open();
    setField("S002", "Tel", QStringLiteral("222"));
    c->execute(QStringLiteral("Delete from XStudents where StudentNo='S002'"));
    seams.prompter.yes();
    r.listNode(node("二年级1班"));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("数据未能成功保存！"));
    // The tree goes back to the old node as well, so that tree and list show the same class.
    EXPECT_EQ(r.TreeView1->currentItem()->text(0), QStringLiteral("一年级1班"));
    EXPECT_EQ(listedNames(), (QStringList{"张三", "李四", "王五"}));
    EXPECT_TRUE(r.dataChanged());
    // Removing a filter asks too rather than dropping the changes.
    seams.prompter.no();
    r.removeFilter();
    EXPECT_FALSE(r.dataChanged());
}

TEST_F(Registry, TheMainWindowOpensTheRegistry)
{
    TLMainF main;
    bool seen = false;
    seams.modal.on("TLStuMangF", [&](QDialog& d) {
        // The global must already point to the dialog while it runs and be null again once the
        // command has returned.
        seen = LStuMangF == &d;
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(main.command("N_StuMang")->isEnabled());
    main.command("N_StuMang")->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(LStuMangF, nullptr);
}

TEST_F(Registry, PrintingHandsTheVisibleColumnsToTheReportGenerator)
{
    TLStuMangF& r = open();
    QStringList captions;
    int rows = -1;
    seams.modal.on(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        rows = g.ClientDataSet1.recordCount();
        EXPECT_EQ(g.windowTitle(), QStringLiteral("报表管理器 -- 学生学籍报表"));
        EXPECT_EQ(LRepGridF, &g);
        // The generator is closed without saving, and the report file checked below exists all the
        // same.
        g.reject();
        return d.result();
    });
    r.ToolButton13->click();
    EXPECT_EQ(rows, 3); // the listed class's attending students
    EXPECT_EQ(LRepGridF, nullptr);
    EXPECT_TRUE(QFile::exists(inst.file(QStringLiteral("Reports/StudentsMang.rep"))));
}

TEST_F(Registry, ExportWithAPhotoWritesTheWorkbookAndTheGridShowsAWord)
{
    // 200 x 250 makes 50,000 pixels, so even one byte for each would exceed the limit tested
    // below.
    QImage img(200, 250, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    const QByteArray bmp = image::toBmpBytes(img);
    ASSERT_GT(bmp.size(), 32767); // longer than a cell may hold as text
    c->execute(QStringLiteral("Update XStudents set Photo=:P where StudentNo='S002'"), {{"P", bmp}});
    // The photo is stored before the window opens, so it is part of the rows the window reads.
    TLStuMangF& r = open();
    const int photo = r.DBGrid1->columnOfField("Photo");
    ASSERT_GE(photo, 0);
    auto* model = r.DBGrid1->datasetModel();
    // The header translates the position on screen into the logical section that the model is
    // addressed by; the two differ once columns have been moved.
    const int logical = r.DBGrid1->horizontalHeader()->logicalIndex(photo);
    gotoStudent("S002");
    const int row = r.ClientDataSet1.recNo() - 1;
    EXPECT_EQ(model->index(row, logical).data().toString(), QStringLiteral("照片"));
    // Checks some other row, whichever is at hand: a student without a photo gets an empty cell
    // and not the word.
    EXPECT_EQ(model->index(row == 0 ? 1 : 0, logical).data().toString(), QString());

    QTemporaryDir dir;
    excel::Application::setTempFolder(dir.path());
    QString shown;
    // Catches the path of the finished workbook instead of starting a program for it; returning
    // true reports that it was opened.
    excel::Application::setOpener([&](const QString& p) { shown = p; return true; });
    seams.modal.on(QStringLiteral("TDDataToExcelF"), [](QDialog& d) {
        // The handler replaces the showing of the dialog, so the activation that starts the export
        // is called by hand.
        static_cast<TDDataToExcelF&>(d).FormActivate();
        return d.result();
    });
    seams.prompter.yes();
    r.exportToExcel();
    // The opener is static and refers to the local variable shown, so it must be removed before
    // this test returns.
    excel::Application::setOpener({});
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"));
    EXPECT_TRUE(seams.prompter.messages().isEmpty()); // no failure box
    ASSERT_FALSE(shown.isEmpty());
    auto book = excel::Workbook::open(shown);
    excel::Worksheet* s = book->sheet(1);
    // Sheet columns count from 1 and grid columns from 0. Row 1 holds the captions, so the three
    // students are in rows 2 to 4.
    const int no = r.DBGrid1->columnOfField("StudentNo") + 1;
    EXPECT_EQ(s->value(1, photo + 1).toString(), QStringLiteral("照片"));
    QStringList numbers;
    for (int i = 2; i <= 4; ++i) {
        numbers << s->value(i, no).toString();
        // The picture is left out of the sheet: the cell has no value at all, not even the word
        // the grid shows.
        EXPECT_FALSE(s->value(i, photo + 1).isValid()) << i;
    }
    // Sorted so that the test does not depend on the order of the exported rows.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"S001", "S002", "S003"}));
}
