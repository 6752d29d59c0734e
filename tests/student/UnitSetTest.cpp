/*
 * Drives the school structure window, and the code and rule functions behind it, against a real
 * SQLite database in a temporary installation. A window test builds a Fixture, opens the window,
 * queues answers for dialogs and prompts, then acts and compares the listed captions with the rows
 * of XClassStru. Handlers and answers have to be in place before the action that asks for them,
 * because the dialog runs inside that action. Dates and student numbers of new units rest on the
 * clock the fixture sets.
 */
#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "framework/codes/StudentNo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "student/structure/DGrdInfo.h"
#include "student/structure/LClsInfo.h"
#include "student/structure/LRoleInfo.h"
#include "student/structure/LUnitSet.h"
#include "student/structure/UnitCodes.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace rolvane;

namespace {

// A fresh installation (one school, no other units), its data module and the structure window.
struct Fixture {
    // Declaration order matters: dml takes inst's path and c points into dml, so each is built
    // after what it uses and destroyed before it.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
    std::unique_ptr<TLUnitSetF> w;
    // Read when the dialog opens, not when its handler is registered, so a test sets it before
    // newCategory; the value stays in force for later calls until it is changed.
    int classesNext = 0; // the class count the new-category dialog answers with

    Fixture()
    {
        // A fixed day keeps the expected values stable: with March 2026 new classes start on
        // 2026-9-1 and their student numbers carry 26.
        ui::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        EXPECT_TRUE(dml.open());
        seams.modal.on(QStringLiteral("TDSetNewUnitCountF"), [this](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QString::number(classesNext));
            d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            return d.result();
        });
    }
    ~Fixture()
    {
        // The window goes first, while the connection still exists, and the global pointer is
        // cleared so that it does not dangle. Pointer and clock outlive the fixture, so both have
        // to be put back for the next test.
        w.reset();
        LUnitSetF = nullptr;
        ui::Clock::reset();
    }
    TLUnitSetF& open()
    {
        w = std::make_unique<TLUnitSetF>();
        LUnitSetF = w.get();
        return *w;
    }
    QVariant value(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p); }
    int idOf(const QString& code)
    {
        // A code that no row has comes out as 0, which the deletion test uses as proof that a unit
        // is gone.
        return value(QStringLiteral("Select ID from XClassStru where UnitCode=:C"), {{"C", code}}).toInt();
    }
    QString codeOf(const QString& name)
    {
        return value(QStringLiteral("Select UnitCode from XClassStru where UnitCode_c=:N"), {{"N", name}}).toString();
    }
    // "name:len" of a node's rules in order.
    QStringList rules(int unitId)
    {
        // The leading number is the rule's valueIndex, not its place in the list: the three
        // default rules read 1, 2 and 4.
        QStringList out;
        for (const IndexedRule& r : ReadNoRules(c, unitId))
            out << QStringLiteral("%1%2:%3").arg(r.valueIndex).arg(r.rule.name).arg(r.rule.len);
        return out;
    }
    void selectItem(const QString& caption)
    {
        // Takes the first row with the caption. Clearing the old selection leaves this row as the
        // only selected one; a missing caption records a failure, lets the test go on and leaves
        // the selection as it was.
        for (int i = 0; i < w->ListView1->count(); ++i)
            if (w->ListView1->item(i).caption == caption) {
                w->ListView1->clearSelection();
                w->ListView1->setCurrentRow(i);
                w->ListView1->setSelected(i, true);
                return;
            }
        ADD_FAILURE() << "no item " << caption.toStdString();
    }
    // Ends a caption edit (any change in the list does) and selects the parent node.
    void up()
    {
        w->ListView1->clearSelection();
        w->goUp();
    }
    // Lists the children of the listed item (as a double click on a category does).
    void enter(const QString& caption)
    {
        selectItem(caption);
        w->activateItem(w->selectedRow());
    }
    QStringList listed() const
    {
        // A node without children does not give an empty list: the window shows a notice row
        // there, and its text is returned like any other caption.
        QStringList out;
        for (int i = 0; i < w->ListView1->count(); ++i)
            out << w->ListView1->item(i).caption;
        return out;
    }
};

} // namespace

TEST(UnitCodes, ChildCodesAndWidening)
{
    struct Case {
        const char* last;
        bool exhausted;
        const char* next;
    };
    // What follows the parent "10" is the child's own segment. "109" has segment 9, and 10 no
    // longer fits in one digit, so it is exhausted; "1009" has segment 09 and moves to 10 at the
    // same width. "1099" and "10099" both lead to "10100", but only the first needs a wider
    // segment, which is why the flag is checked beside the code.
    const Case cases[] = {{"", false, "100"},      {"103", false, "104"},   {"109", true, "1010"},
                          {"1009", false, "1010"}, {"1019", false, "1020"}, {"1099", true, "10100"},
                          {"10099", false, "10100"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.last);
        EXPECT_EQ(SegmentExhausted(QStringLiteral("10"), QString::fromLatin1(k.last)), k.exhausted);
        EXPECT_EQ(NextChildCode(QStringLiteral("10"), QString::fromLatin1(k.last)), QString::fromLatin1(k.next));
    }
    // The pattern matches the unit itself as well as everything below it.
    EXPECT_EQ(UnitBranchCondition(QStringLiteral("1035")), QStringLiteral("UnitCode Like '1035%'"));
    // The code becomes part of the SQL text, so quotes and the Like wildcards % and _ must be
    // refused. An empty code would turn into '%' and match every unit.
    for (const char* bad : {"", "10' or '1'='1", "10%", "1_"})
        EXPECT_THROW(UnitBranchCondition(QString::fromLatin1(bad)), db::Error) << bad;
}

TEST(UnitSet, NewNodesTakeCodesDatesAndDefaultRules)
{
    Fixture f;
    TLUnitSetF& w = f.open();
    EXPECT_EQ(f.listed(), QStringList{"没有分类或班级！"});

    // A class straight under the school: parent's dates, default rules.
    w.newClass();
    // Segments count from 0, so the first child of the school gets the school's code followed by
    // "0".
    const QString first = f.school + QStringLiteral("0");
    const QString schoolName = w.TreeView1->topLevelItem(0)->text(0);
    EXPECT_EQ(f.listed(), QStringList{schoolName + QStringLiteral("1班")});
    EXPECT_EQ(f.codeOf(schoolName + QStringLiteral("1班")), first);
    EXPECT_EQ(f.rules(f.idOf(first)), (QStringList{"1学校代码:3", "2开班时间:2", "4顺序号:4"}));
    f.seams.prompter.yes();
    w.deleteSelected();

    // A category with three classes: four rows, consecutive codes, the category's dates and rules.
    f.classesNext = 3;
    w.newCategory();
    const QString grade = f.codeOf(QStringLiteral("新班级分类1"));
    EXPECT_EQ(grade, first); // the deleted class's code is free again
    EXPECT_EQ(f.listed(), (QStringList{"新班级分类11班", "新班级分类12班", "新班级分类13班"}));
    // Codes count from 0 and names from 1: i = 0 is code grade + "0" with the name 新班级分类11班, whose
    // first 1 belongs to the category's name and whose second is the class number.
    for (int i = 0; i < 3; ++i) {
        const QString code = grade + QString::number(i);
        EXPECT_EQ(f.value(QStringLiteral("Select UnitCode_c from XClassStru where UnitCode=:C"), {{"C", code}}).toString(),
                  QStringLiteral("新班级分类1%1班").arg(i + 1));
        EXPECT_EQ(f.rules(f.idOf(code)), (QStringList{"1学校代码:3", "2开班时间:2", "4顺序号:4"}));
        // The start of 2026-9-1 plus three years gives 2029. The month stays September here,
        // whereas dates saved through the attribute dialogs end on 1 July.
        EXPECT_EQ(f.value(QStringLiteral("Select OverDate from XClassStru where UnitCode=:C"), {{"C", code}}).toString(),
                  QStringLiteral("2029-09-01"));
    }
    EXPECT_EQ(f.rules(f.idOf(grade)).size(), 3);
    // The three rules give 3 + 2 + 4 characters: the school part, 26 for the year and 0001 as the
    // first number. The school part drops the code's first character, keeps the last three of the
    // rest and pads with zeros, so a code 1035 would give 035260001.
    EXPECT_EQ(GenerateStudentNo(f.c, f.idOf(grade + QStringLiteral("0")), QStringLiteral("男")),
              f.school.mid(1).right(3).rightJustified(3, QLatin1Char('0')) + QStringLiteral("260001"));

    // Refusals: a category among classes, a class under a class.
    w.newCategory();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("所选的分类下已有班级，不能新建分类！"));
    // Going up makes the school the current node. It now holds a category, so the next refusal
    // concerns mixing classes with categories.
    f.up();
    w.newClass();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("所选的分类下已有子分类，不能新建班级！"));

    // A category made without classes has no rules, so its grade attributes are refused.
    f.classesNext = 0;
    w.newCategory();
    const int empty = f.idOf(f.codeOf(QStringLiteral("新班级分类2")));
    EXPECT_TRUE(f.rules(empty).isEmpty());
    // No up() is needed: after a category without classes the list still shows the school's
    // children.
    f.selectItem(QStringLiteral("新班级分类2"));
    w.gradeAttributes();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您所选择的结点没有设置属性且没有下属班级！请先新建下属班级再设置。"));
    // The filter matches part of a name, so it would catch TDGrdInfoF; an empty result shows that
    // the refusal came before the dialog was opened.
    EXPECT_TRUE(f.seams.modal.opened().filter(QStringLiteral("DGrdInfoF")).isEmpty());

    // Renaming refuses a sibling's name and writes an accepted one.
    const int row = w.selectedRow();
    QString text = QStringLiteral("新班级分类1");
    // The refused name goes straight to finishRename, the accepted one through the list's
    // finishEdit, so the second also checks that the list passes its edits on to the window. The
    // row is read back by ID because the name is what changes.
    EXPECT_FALSE(w.finishRename(row, text));
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此班级分类已经存在！"));
    text = QStringLiteral("2026级");
    EXPECT_TRUE(w.ListView1->finishEdit(row, text));
    EXPECT_EQ(f.value(QStringLiteral("Select UnitCode_c from XClassStru where ID=:I"), {{"I", empty}}).toString(),
              QStringLiteral("2026级"));
}

TEST(UnitSet, EnterEndsTheRenameAndUpIsNeverLost)
{
    Fixture f;
    int attributes = 0;
    // Counts how often the class dialog opens; returning Rejected leaves the class unchanged.
    f.seams.modal.on(QStringLiteral("TLClsInfoF"), [&](QDialog&) {
        ++attributes;
        return int(QDialog::Rejected);
    });
    TLUnitSetF& w = f.open();
    w.show();
    // The caption editor is found through the application's focus widget, which needs a shown and
    // active window.
    QApplication::setActiveWindow(&w);
    f.classesNext = 2;
    w.newCategory();
    ASSERT_EQ(f.listed(), (QStringList{"新班级分类11班", "新班级分类12班"}));
    // The last class is left in caption editing: Enter takes the typed name.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("二班"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its text over once the key is done
    EXPECT_EQ(f.listed(), (QStringList{"新班级分类11班", "二班"}));
    EXPECT_FALSE(f.codeOf(QStringLiteral("二班")).isEmpty());
    // The Return that ended the edit must not reach the list as well, where it would open the
    // attributes.
    EXPECT_EQ(attributes, 0);
    // Enter on the list itself still opens the selected class's attributes.
    f.selectItem(QStringLiteral("二班"));
    QTest::keyClick(w.ListView1->view(), Qt::Key_Return);
    EXPECT_EQ(attributes, 1);

    // A new class waits in caption editing; the first click on "上一级" goes up.
    w.newClass();
    ASSERT_EQ(f.listed().size(), 3);
    // Kept as text because the current item is about to change. A single trigger has to both end
    // the pending edit and move up; if the edit swallowed it, the grade would still be current.
    const QString grade = w.TreeView1->currentItem()->text(0);
    w.ToolButton7->trigger();
    EXPECT_NE(w.TreeView1->currentItem()->text(0), grade);
    EXPECT_EQ(w.TreeView1->currentItem(), w.TreeView1->topLevelItem(0));
}

TEST(UnitSet, WideningCarriesThroughTheBranchAndSkipsNoCodeInUse)
{
    Fixture f;
    TLUnitSetF& w = f.open();
    // Ten grades; the last one with two classes and a graduated class.
    for (int i = 0; i < 10; ++i) {
        f.classesNext = i == 9 ? 2 : 0;
        w.newCategory();
        f.up();
    }
    const QString p = f.school;
    const QString last = p + QStringLiteral("9");
    ASSERT_EQ(f.codeOf(QStringLiteral("新班级分类10")), last);
    const int lastId = f.idOf(last);
    // Written straight to the table, past the window. The two classes hold segments 0 and 1 and
    // this row takes 2.
    f.c->execute(QStringLiteral("Insert into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                "values (:C, '已毕业班', :P, 3, 2)"),
                 {{"C", last + QStringLiteral("2")}, {"P", last}});
    ASSERT_EQ(f.listed().size(), 10);

    f.classesNext = 0;
    w.newCategory(); // the eleventh child: every segment gets one digit more
    EXPECT_EQ(f.codeOf(QStringLiteral("新班级分类11")), p + QStringLiteral("10"));
    EXPECT_EQ(f.value(QStringLiteral("Select UnitCode from XClassStru where ID=:I"), {{"I", lastId}}).toString(),
              p + QStringLiteral("09"));
    // Only the grade's own segment grew, from 9 to 09; its parent is still the school, whose code
    // did not change.
    EXPECT_EQ(f.value(QStringLiteral("Select ParentCode from XClassStru where ID=:I"), {{"I", lastId}}).toString(), p);
    EXPECT_EQ(f.codeOf(QStringLiteral("新班级分类1")), p + QStringLiteral("00"));
    // Rows below the grade take over its new prefix in both columns: a code ending in 90 becomes
    // 090, and the ParentCode ending in 9 becomes 09. Without the second change they would hang
    // under a code that no longer exists.
    for (const char* name : {"新班级分类101班", "新班级分类102班", "已毕业班"}) {
        const QString code = f.codeOf(QString::fromUtf8(name));
        EXPECT_TRUE(code.startsWith(p + QStringLiteral("09"))) << name << " " << code.toStdString();
        EXPECT_EQ(f.value(QStringLiteral("Select ParentCode from XClassStru where UnitCode=:C"), {{"C", code}}).toString(),
                  p + QStringLiteral("09"));
    }
    // The window's own records follow.
    ui::TreeNode* node = w.TreeView1->findNode([&](ui::TreeNode* n) {
        const auto* info = n->dataAs<TClassTreeNodeInfo>();
        return info && info->ID == lastId;
    });
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->dataAs<TClassTreeNodeInfo>()->UnitCode, p + QStringLiteral("09"));

    // A new class under the grade skips the graduated class's code.
    f.enter(QStringLiteral("新班级分类10"));
    w.newClass();
    // Segments 0, 1 and 2 below 09 are taken, the last by the graduated class, so the new class
    // gets 3 and the code ends in 093.
    EXPECT_EQ(f.codeOf(QStringLiteral("新班级分类103班")), p + QStringLiteral("093"));
}

TEST(UnitSet, DeletingRemovesRulesAndRefusesWhatStillHolds)
{
    Fixture f;
    TLUnitSetF& w = f.open();
    f.classesNext = 2;
    w.newCategory();
    const QString grade = f.codeOf(QStringLiteral("新班级分类1"));
    const int gradeId = f.idOf(grade);
    // The IDs are fetched now because the rules are checked after the units are deleted, when idOf
    // would return 0.
    const int c1 = f.idOf(grade + QStringLiteral("0")), c2 = f.idOf(grade + QStringLiteral("1"));

    f.up();
    f.selectItem(QStringLiteral("新班级分类1"));
    w.deleteSelected();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("要删除此分类，请先删除此分类下的子分类或班级！"));

    f.enter(QStringLiteral("新班级分类1"));
    // One row in XOverStudents is enough to hold a class. It is removed again below so that the
    // next attempt gets as far as the question.
    f.c->execute(QStringLiteral("Insert into XOverStudents (ID, ClassID, StudentNo) values (1, :C, '1')"), {{"C", c2}});
    f.selectItem(QStringLiteral("新班级分类12班"));
    w.deleteSelected();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此班级下已有学生存在，不能删除！"));
    f.c->execute(QStringLiteral("Delete from XOverStudents"));

    f.seams.prompter.no();
    w.deleteSelected();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("真的要删除所选的班级吗？"));
    EXPECT_EQ(f.idOf(grade + QStringLiteral("1")), c2);

    // Two answers for the two deletions that follow.
    f.seams.prompter.yes().yes();
    w.deleteSelected();
    EXPECT_EQ(f.idOf(grade + QStringLiteral("1")), 0);
    EXPECT_TRUE(f.rules(c2).isEmpty());
    EXPECT_EQ(f.rules(gradeId).size(), 3); // the grade keeps its rules while it has a class
    EXPECT_EQ(f.listed(), QStringList{"新班级分类11班"});
    // Nothing is selected by hand here, so this also relies on the first deletion leaving the
    // remaining class selected.
    w.deleteSelected(); // the last class takes the grade's rules with it
    EXPECT_TRUE(f.rules(c1).isEmpty());
    EXPECT_TRUE(f.rules(gradeId).isEmpty());
    EXPECT_EQ(f.listed(), QStringList{"没有分类或班级！"});
    EXPECT_TRUE(w.TreeView1->currentNode()->childCount() == 0);
}

TEST(UnitSet, AttributeDialogsCheckTheirInputAndReplaceTheRules)
{
    Fixture f;
    TLUnitSetF& w = f.open();
    f.classesNext = 2;
    w.newCategory();
    const QString grade = f.codeOf(QStringLiteral("新班级分类1"));
    const int c1 = f.idOf(grade + QStringLiteral("0"));
    f.c->execute(QStringLiteral("Insert into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                "values (:C, '已毕业班', :P, 3, 2)"),
                 {{"C", grade + QStringLiteral("2")}, {"P", grade}});
    const int graduated = f.idOf(grade + QStringLiteral("2"));

    // The class dialog: each refusal keeps it open; an empty list saved after "No" leaves no rules.
    QStringList seen;
    // The handler runs inside classAttributes. It gathers captions and messages in seen, in order,
    // so that one comparison afterwards covers the whole dialogue.
    f.seams.modal.once(QStringLiteral("TLClsInfoF"), [&](QDialog& d) {
        auto& dlg = static_cast<TLClsInfoF&>(d);
        seen << dlg.windowTitle() << dlg.Edit1->text() << dlg.Edit2->text();
        dlg.Edit1->setText(QStringLiteral("2025-13-01"));
        dlg.Button1->click();
        seen << f.seams.prompter.last();
        dlg.Edit1->setText(QStringLiteral("2025-9-1"));
        dlg.Edit2->setText(QStringLiteral("0"));
        dlg.addFixedRule(QStringLiteral("顺序号"));
        seen << f.seams.prompter.last();
        // Lands after 顺序号, which is then no longer the last rule, so saving is refused.
        dlg.addFixedRule(QStringLiteral("性别代码"));
        dlg.Button1->click();
        seen << f.seams.prompter.last();
        while (!dlg.ListView1->isEmpty())
            dlg.ListView1->removeItem(0);
        f.seams.prompter.yes().no();
        dlg.Button1->click(); // Yes: back to the dialog
        // Rejected is also the result of a dialog that has not been closed yet, so this shows that
        // the click did not accept it.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        dlg.Button1->click(); // No: saved without rules
        return dlg.result();
    });
    f.selectItem(QStringLiteral("新班级分类11班")); // the new grade is the selected node
    w.classAttributes();
    EXPECT_EQ(seen, (QStringList{"班级属性 -- 新班级分类11班", "2026-9-1", "3", "录入的日期有错，请重新录入！",
                                 "规则已经存在，不能再增加此规则！",
                                 "您定义的学生学号编码规则，有误，[顺序号]必须是编码规则的最后一项！"}));
    EXPECT_TRUE(f.rules(c1).isEmpty());
    // Without rules no number can be formed, and the generator answers "-1".
    EXPECT_EQ(GenerateStudentNo(f.c, c1, QStringLiteral("男")), QStringLiteral("-1"));
    // Length 0 added to 2025 stays in 2025, and the end falls on 1 July even though that lies
    // before the start on 1 September.
    EXPECT_EQ(f.value(QStringLiteral("Select OverDate from XClassStru where ID=:I"), {{"I", c1}}).toString(),
              QStringLiteral("2025-07-01"));

    // The grade dialog gives the grade and every class below it, graduated ones included, the list.
    f.seams.modal.once(QStringLiteral("TDGrdInfoF"), [&](QDialog& d) {
        auto& dlg = static_cast<TDGrdInfoF&>(d);
        EXPECT_EQ(dlg.ListView1->count(), 3); // the grade's own rules
        dlg.Edit1->setText(QStringLiteral("2005-09-01"));
        dlg.Edit2->setText(QStringLiteral("3"));
        dlg.ListView1->removeItem(0);
        // Registered from within the outer handler, since addCustomRule opens this second dialog
        // while the first is still running.
        f.seams.modal.once(QStringLiteral("TLRoleInfoF"), [](QDialog& r) {
            auto& role = static_cast<TLRoleInfoF&>(r);
            EXPECT_EQ(role.windowTitle(), QStringLiteral("定义新规则"));
            EXPECT_FALSE(role.Button1->isEnabled());
            role.Edit1->setText(QStringLiteral("校区"));
            role.Edit2->setText(QStringLiteral("2"));
            role.Edit3->setText(QStringLiteral("7"));
            role.Button1->click();
            return role.result();
        });
        dlg.addCustomRule();
        // Removing the school code left two rules in rows 0 and 1, so the custom one was appended
        // as row 2. Moving it to the front also leaves 顺序号 last, as saving demands.
        dlg.ListView1->setSelected(2, true);
        dlg.ListView1->moveRows({2}, 0); // the custom rule first
        dlg.Button1->click();
        return dlg.result();
    });
    f.up();
    f.selectItem(QStringLiteral("新班级分类1"));
    w.gradeAttributes();
    const QStringList expected{"1校区:2", "2开班时间:2", "3顺序号:4"};
    // c1 had lost its rules and the graduated class never had any; both must end up with the same
    // list as the others.
    for (int id : {f.idOf(grade), c1, f.idOf(grade + QStringLiteral("1")), graduated}) {
        EXPECT_EQ(f.rules(id), expected) << id;
        EXPECT_EQ(f.value(QStringLiteral("Select OverDate from XClassStru where ID=:I"), {{"I", id}}).toString(),
                  QStringLiteral("2008-07-01"));
    }
    // Value 7 padded to length 2 gives 07, the start year 2005 gives 05 and the first number is
    // 0001.
    EXPECT_EQ(GenerateStudentNo(f.c, c1, QStringLiteral("女")), QStringLiteral("07050001"));
}

TEST(UnitCodes, AFailingBranchWriteLeavesNothingHalfWritten)
{
    Fixture f;
    const QString p = f.school;
    const int top = f.idOf(p);
    auto add = [&](const QString& code, const QString& parent) {
        f.c->execute(QStringLiteral("Insert into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                    "values (:C, :C, :P, 2, 1)"),
                     {{"C", code}, {"P", parent}});
        return f.idOf(code);
    };
    // Segments 8 and 9 both have to be rewritten when widening, so a is a row that could be left
    // changed when b is refused.
    const int a = add(p + QStringLiteral("8"), p), b = add(p + QStringLiteral("9"), p);
    // The engine refuses any write that touches b.
    const char* triggers = "CREATE TRIGGER no_rules BEFORE INSERT ON XStudentNoRole WHEN NEW.UnitID = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TRIGGER no_codes BEFORE UPDATE ON XClassStru WHEN OLD.ID = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    ASSERT_EQ(sqlite3_exec(f.c->handle(), QString::fromLatin1(triggers).arg(b).toUtf8().constData(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_THROW(WidenChildCodes(f.c, p), db::Error);
    EXPECT_EQ(f.value(QStringLiteral("Select UnitCode from XClassStru where ID=:I"), {{"I", a}}).toString(),
              p + QStringLiteral("8"));
    // b comes last in the list, after top and a. The null OverDate checked below is the state
    // add() left, so any other value would be a leftover of the failed save.
    EXPECT_THROW(SaveUnitAttributes(f.c, {top, a, b}, QDate(2005, 9, 1), 3, {{QStringLiteral("顺序号"), 0, 4, QStringLiteral("自动")}}),
                 db::Error);
    EXPECT_TRUE(f.rules(a).isEmpty());
    EXPECT_TRUE(f.value(QStringLiteral("Select OverDate from XClassStru where ID=:I"), {{"I", a}}).isNull());
    // A transaction left open after the exception would swallow later writes on this shared
    // connection.
    EXPECT_FALSE(f.c->inTransaction());
}
