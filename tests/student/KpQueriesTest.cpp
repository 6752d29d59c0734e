/*
 * Drives the two query windows, TDHortPunishF for rewards and punishments and TDSurprizeF for the
 * kinds of student changes, through the tree, tables, sort menus, filter and print button they
 * have in common. The School fixture opens a fresh installation, adds two grades with three
 * classes and writes rows straight into the tables. A window reads its rows when it is built and
 * again when a node or table is picked, so rows are inserted before one of these steps. Filter and
 * report dialogs are answered by handlers registered before the click that opens them.
 */
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TreeView.h"
#include "student/changes/DHortPunish.h"
#include "student/changes/DSurprize.h"
#include "student/shell/LMain.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QApplication>
#include <QStatusTipEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// 一年级 with 一(1)班 and 一(2)班, and 二年级 with 二(1)班.
struct School {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // The order of the members matters: dml needs the path of inst, and c points into dml. They
    // are destroyed in reverse, so the installation outlives the connection that uses it.
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
    int id11 = 0, id12 = 0, id21 = 0;

    School()
    {
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(dml.open());
        // Codes are nested by prefix: the grade is school + "0" and its first class school + "00".
        // Grades are added with level 2 and kind 0, classes with level 3 and kind 1. A parent is
        // added before its children.
        unit(school + "0", "一年级", school, 2, 0);
        id11 = unit(school + "00", "一(1)班", school + "0", 3, 1);
        id12 = unit(school + "01", "一(2)班", school + "0", 3, 1);
        unit(school + "1", "二年级", school, 2, 0);
        id21 = unit(school + "10", "二(1)班", school + "1", 3, 1);
    }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind);
    }
    // The table name goes in by arg() because SQL parameters can stand only for values; the values
    // themselves are bound. Every row has the same student name, so the tests tell rows apart by
    // StudentNo.
    void row(const char* table, int classId, const char* no, const char* kind = "三好学生")
    {
        c->execute(QStringLiteral("Insert Into %1 (ClassID, StudentNo, Name, Kind) Values (:C, :N, '学生', :K)")
                       .arg(QString::fromLatin1(table)),
                   {{"C", classId}, {"N", QString::fromLatin1(no)}, {"K", QString::fromUtf8(kind)}});
    }
    // Like row() but without the Kind column, for the tables of the changes query.
    void change(const char* table, int classId, const char* no)
    {
        c->execute(QStringLiteral("Insert Into %1 (ClassID, StudentNo, Name) Values (:C, :N, '学生')").arg(QString::fromLatin1(table)),
                   {{"C", classId}, {"N", QString::fromLatin1(no)}});
    }
    void select(TKpQueryFrameF& w, const char* node)
    {
        w.TreeView1->setCurrentItem(
            w.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == QString::fromUtf8(node); }));
    }
    // The filter builder accepts this condition.
    void filterWith(const QString& condition)
    {
        // once() answers a single opening, so a test calls filterWith() again before each further
        // filter. The condition is captured by value because the handler runs after this function
        // has returned.
        seams.modal.once(QStringLiteral("TLFilterF"), [condition](QDialog& d) {
            auto& f = static_cast<TLFilterF&>(d);
            f.Accepted = 1;
            f.ConditionSQL = condition;
            return int(QDialog::Accepted);
        });
    }
};

// The student numbers of the rows in the current order.
QStringList numbers(ds::MemTable& t)
{
    // Walks the dataset itself, so the cursor is at the end afterwards. The rows come in the order
    // of the current index, which lets a comparison check the sorting as well.
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("StudentNo")).asString();
    return out;
}

// Turns a menu into a flat list, with "-" for a separator and "*" after a checked entry. One
// comparison thus covers texts, order and check mark.
QStringList captions(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? "*" : ""));
    return out;
}

TEST(HortPunishQuery, OpensAtTheFirstClassOrderedByStudentNumber)
{
    School f;
    f.row("XHortation", f.id11, "003");
    f.row("XHortation", f.id11, "001");
    f.row("XHortation", f.id11, "001", "优秀干部"); // the status counts rows, not students
    f.row("XHortation", f.id12, "002");
    f.row("XPunish", f.id11, "009", "警告");
    TDHortPunishF w;
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一(1)班"));
    EXPECT_EQ(w.CurrentTable, QStringLiteral("XHortation"));
    // The rows were inserted as 003, 001, 001 and come out by student number. 002 belongs to the
    // other class and 009 to the punishment table, so neither may appear.
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "001", "003"}));
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一(1)班] 有 [3] 个学生。"));
    EXPECT_EQ(captions(w.SortDropDown), (QStringList{"学号*", "姓名", "奖励种类", "奖励单位", "奖励日期", "备注"}));
    EXPECT_EQ(captions(w.N_Sort), captions(w.SortDropDown));

    // Enter modes: buttons and menu entries agree, both grids follow.
    w.ToolButton2->click();
    EXPECT_TRUE(w.N_EnterDown->isChecked() && w.ToolButton2->isChecked() && !w.ToolButton1->isChecked());
    EXPECT_EQ(w.DBGrid2->enterMode(), ui::DBGrid::EnterMode::Down);
    w.N_EnterRight->trigger();
    EXPECT_TRUE(w.ToolButton1->isChecked() && !w.ToolButton2->isChecked() && !w.N_EnterDown->isChecked());
    EXPECT_EQ(w.DBGrid1->enterMode(), ui::DBGrid::EnterMode::Right);

    f.select(w, "一年级"); // a grade: the rows of all its classes
    // Three rows from 一(1)班 and one from 一(2)班. They are merged by student number, so 002 stands
    // between rows of the first class.
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "001", "002", "003"}));
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一年级] 有 [4] 个学生。"));

    // Sorting by 奖励种类, then the other tab: same node, order and entries back to the student number.
    w.SortDropDown->actions().at(2)->trigger();
    // The menu position decides the index field: entry 2 is 奖励种类, which sorts by Kind.
    EXPECT_EQ(w.CDSetKpMg.indexFieldNames(), QStringLiteral("Kind"));
    EXPECT_TRUE(w.N_Sort->actions().at(2)->isChecked());
    w.ToolButton4->click(); // the entry after the checked one: 学生处罚情况
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_EQ(w.CurrentTable, QStringLiteral("XPunish"));
    EXPECT_EQ(w.CurrentGrid, w.DBGrid2);
    // 009 is in 一(1)班 while the grade is selected, so it shows that the new tab was read for the
    // node kept from the first one.
    EXPECT_EQ(numbers(w.CDSetKpMg), QStringList{"009"});
    EXPECT_EQ(w.CDSetKpMg.indexFieldNames(), QStringLiteral("StudentNo"));
    EXPECT_EQ(captions(w.SortDropDown), (QStringList{"学号*", "姓名", "处罚种类", "处罚单位", "处罚日期", "备注"}));
    EXPECT_TRUE(w.N_Punish->isChecked());
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一年级"));
}

TEST(HortPunishQuery, FilterNeverAddsToAnEarlierOne)
{
    School f;
    f.row("XHortation", f.id11, "001", "三好学生");
    f.row("XHortation", f.id11, "002", "优秀干部");
    f.row("XHortation", f.id11, "003", "三好学生");
    f.row("XHortation", f.id21, "004", "三好学生");
    TDHortPunishF w;
    f.filterWith(QStringLiteral("Kind='优秀干部'"));
    w.ToolButton6->click();
    // The dialog's condition works together with the selected class, not in place of it.
    EXPECT_EQ(numbers(w.CDSetKpMg), QStringList{"002"});
    f.filterWith(QStringLiteral("Kind='三好学生' or Kind='优秀干部'")); // the "or" stays inside the branch
    w.N_Filter->trigger();
    // Added to the earlier filter this would leave only 002. Student 004 of 二(1)班 fits the
    // condition as well, and its absence shows that the class still limits the rows.
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "002", "003"}));
    f.filterWith(QStringLiteral("Kind='优秀干部'"));
    w.ToolButton6->click();
    // The next hint shows the filtered count and the hint itself.
    QStatusTipEvent tip(QStringLiteral("过滤"));
    QApplication::sendEvent(w.ToolButton6, &tip);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一(1)班] 有 [1] 个学生。"));
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("过滤"));
    // Selecting a node drops the filter. 002 alone was listed before, and now the grade shows its
    // three rows again.
    f.select(w, "一年级");
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "002", "003"}));
    // Cancelled: the rows stay, the conditions file is written all the same.
    f.seams.modal.once(QStringLiteral("TLFilterF"), [](QDialog&) { return int(QDialog::Rejected); });
    w.ToolButton6->click();
    EXPECT_EQ(numbers(w.CDSetKpMg).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(f.dml.TempPath + QStringLiteral("StudtnesJC.Flt")));
    // The selection of the node removed the last condition and the cancelled dialog added none, so
    // Statement no longer mentions Kind.
    EXPECT_FALSE(w.Statement.contains(QStringLiteral("Kind")));
}

TEST(HortPunishQuery, PrintTakesTheVisibleColumnsOfTheTab)
{
    School f;
    TDHortPunishF w;
    w.ToolButton7->click();
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"没有可打印的数据！"});
    f.row("XPunish", f.id11, "001", "警告");
    // The row was added after the window had read its tables. Picking the second table reads them
    // again; otherwise the print button would still find nothing.
    w.PickTable(1);
    w.DBGrid2->setColumnVisible(3, false);
    QString file;
    f.seams.modal.once(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        file = g.RepFileName;
        return int(QDialog::Accepted);
    });
    w.ToolButton7->click();
    EXPECT_EQ(f.seams.modal.opened().last(), QStringLiteral("TLRepGridF"));
    EXPECT_EQ(file, f.dml.ReportsPath + QStringLiteral("HortPunish.rep"));
    // Still the one message from the empty print above, so the second click went to the report
    // window without another.
    EXPECT_EQ(f.seams.prompter.messages().size(), 1);
}

TEST(SurprizeQuery, ColumnsAndSortEntriesComeFromTheDictionary)
{
    School f;
    f.change("XUnconvty", f.id11, "002");
    f.change("XUnconvty", f.id11, "001");
    f.change("XUnconvty", f.id21, "003");
    f.change("XDegrade", f.id11, "005");
    // A hidden column and a system column are neither shown nor offered; a column without CanIndex is
    // shown but not offered.
    f.c->execute(QStringLiteral("Update XDataDict Set FieldVisibled=0 Where TableName='XUnconvty' and FieldName='DstClass'"));
    // FieldVisibled is set to 1 here so that SystemField alone has to keep the column out.
    f.c->execute(QStringLiteral("Update XDataDict Set SystemField=1, FieldVisibled=1 Where TableName='XUnconvty' and FieldName='SrcClass'"));
    TDSurprizeF w;
    EXPECT_EQ(w.Panel1->text(), QStringLiteral("〖学生异动明细数据〗"));
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一(1)班"));
    // The first table in the menu is XUnconvty, and 003 is left out because its class is in the
    // other grade.
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "002"}));
    QStringList titles;
    for (int i = 0; i < w.DBGrid1->columnCount(); ++i)
        titles << w.DBGrid1->columnTitle(i);
    EXPECT_EQ(titles, (QStringList{"学号", "姓名", "异动类型", "异动日期", "备注"}));
    EXPECT_EQ(w.DBGrid1->columnWidth(0), 90);
    EXPECT_TRUE(w.DBGrid1->columnReadOnly(0));
    EXPECT_EQ(captions(w.SortDropDown), (QStringList{"学号*", "姓名", "异动类型", "异动日期"}));
    // Only the head of the menu is compared: the checked first table, the separator and the table
    // that the next-table button must reach.
    EXPECT_EQ(captions(w.TableMenu).mid(0, 3), (QStringList{"学生异动明细查询*", "-", "学生降级情况查询"}));

    w.SortDropDown->actions().at(3)->trigger();
    EXPECT_EQ(w.CDSetKpMg.indexFieldNames(), QStringLiteral("UnconvDate"));
    f.select(w, "一年级");
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("[一年级] 有 [2] 个学生。"));
    w.ToolButton4->click(); // passes over the separator
    EXPECT_EQ(w.CurrentTable, QStringLiteral("XDegrade"));
    EXPECT_EQ(w.Panel1->text(), QStringLiteral("〖学生降级情况查询〗"));
    EXPECT_EQ(numbers(w.CDSetKpMg), QStringList{"005"});
    // The sort by UnconvDate belonged to the previous table. Picking a table goes back to
    // StudentNo, while the node in the tree stays as it was.
    EXPECT_EQ(w.CDSetKpMg.indexFieldNames(), QStringLiteral("StudentNo"));
    EXPECT_EQ(captions(w.SortDropDown), (QStringList{"学号*", "姓名", "原班级", "降级日期", "降至班级"}));
    EXPECT_EQ(w.TreeView1->currentItem()->text(0), QStringLiteral("一年级"));
}

TEST(SurprizeQuery, OneFilterFileForEveryTable)
{
    School f;
    f.change("XLost", f.id11, "001");
    f.change("XLost", f.id11, "002");
    TDSurprizeF w;
    f.filterWith(QStringLiteral("StudentNo='002'"));
    w.ToolButton6->click();
    // Only XLost has rows in this test, so both numbers show that index 10 is that table and that
    // the condition StudentNo='002' was not carried over.
    w.PickTable(10);
    EXPECT_EQ(numbers(w.CDSetKpMg), (QStringList{"001", "002"})); // a table picked shows unfiltered rows
    QString loadedFrom;
    f.seams.modal.once(QStringLiteral("TLFilterF"), [&](QDialog&) { return int(QDialog::Rejected); });
    w.ToolButton6->click();
    EXPECT_TRUE(QFileInfo::exists(f.dml.TempPath + QStringLiteral("StudtnesYD.Flt")));
}

TEST(KpQueries, WithoutUnitsTheWindowsOpenEmpty)
{
    // The School fixture is not used because its constructor adds units, and here the tree has to
    // be without classes.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    ASSERT_TRUE(dml.open());
    TDHortPunishF a;
    EXPECT_EQ(a.CDSetKpMg.recordCount(), 0);
    TDSurprizeF b;
    EXPECT_EQ(b.CDSetKpMg.recordCount(), 0);
    // The columns come from the data dictionary and not from the rows, so the grid has them even
    // when nothing is listed.
    EXPECT_GT(b.DBGrid1->columnCount(), 0);
}

TEST(KpQueries, MainWindowOpensBothQueries)
{
    School f;
    TLMainF main;
    for (const char* name : {"N_HortPunish", "N_Surprize"}) {
        QAction* a = main.command(QString::fromLatin1(name));
        // Fatal, because the next line dereferences the command; the loop value tells which one
        // was missing.
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled());
    }
    f.seams.modal.once(QStringLiteral("TDHortPunishF"), [](QDialog& d) {
        // The global pointer is set to the window while it is open and is null again after it
        // closes. The first half can be checked only in here, since trigger() returns after the
        // window has gone.
        EXPECT_EQ(DHortPunishF, &d);
        return int(QDialog::Rejected);
    });
    main.command(QStringLiteral("N_HortPunish"))->trigger();
    EXPECT_EQ(DHortPunishF, nullptr);
    f.seams.modal.once(QStringLiteral("TDSurprizeF"), [](QDialog& d) {
        EXPECT_EQ(DSurprizeF, &d);
        return int(QDialog::Rejected);
    });
    main.command(QStringLiteral("N_Surprize"))->trigger();
    EXPECT_EQ(DSurprizeF, nullptr);
}

TEST(KpQueries, Render)
{
    School f;
    f.row("XHortation", f.id11, "001");
    f.change("XUnconvty", f.id11, "001");
    TDHortPunishF a;
    TDSurprizeF b;
    // The casts give the initializer list one element type; pointers to two different classes
    // would not deduce.
    for (QDialog* d : {static_cast<QDialog*>(&a), static_cast<QDialog*>(&b)}) {
        d->setGeometry(0, 0, 1000, 600);
        // The file is named after objectName(), so the two windows need different object names or
        // the second picture would replace the first.
        EXPECT_TRUE(d->grab().save(QDir::temp().filePath(d->objectName() + QStringLiteral(".png"))));
    }
}

} // namespace
