/*
 * Runs the batch-entry wizards of the student card forms and checks both what each dialog offers
 * and what ends up in the tables. The fixture opens the program's data module and seeds a grade, a
 * class and two students. A test hands the modal seam a handler under the dialog's name, sets the
 * prompter's answer where a question is expected, and then calls BatchInput. Results are held as
 * pending changes in the form's row set until Save, so the tests look at the change count and
 * modified flag first and query the database afterwards.
 */
#include "student/records/DKpgl.h"
#include "student/records/DKpglPL.h"

#include "framework/startup/LDml.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// 一年级1班: 张三 and 李四.
struct CardWizards : ::testing::Test {
    // Members are constructed in declaration order: dml needs the path from inst, and c points
    // into dml, so this order has to stay.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int classA = 0;

    CardWizards()
    {
        // Fatal assertions cannot be used in a constructor, so a failed open is recorded here and
        // the statements below still run.
        EXPECT_TRUE(dml.open());
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        // Unit codes grow by one character per level: for school code s the grade is s+"0" with
        // parent s, and the class is s+"00" with parent s+"0".
        c->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                  "Values (:C, '一年级', :P, 2, 0)"),
                   {{"C", s + "0"}, {"P", s}});
        c->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                  "Values (:C, '一年级1班', :P, 3, 1)"),
                   {{"C", s + "00"}, {"P", s + "0"}});
        // Student rows refer to their class by ID and not by code, so this must be read back
        // before student() is called.
        classA = c->scalar(QStringLiteral("Select ID From XClassStru Where UnitCode=:C"), {{"C", s + "00"}}).toInt();
        student("S001", "张三");
        student("S002", "李四");
    }
    void student(const char* no, const char* name)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, StudentKind) Values (:C, :S, :N, '男', 0)"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}});
    }
    int sid(const char* no)
    {
        return c->scalar(QStringLiteral("Select ID From XStudents Where StudentNo=:S"), {{"S", QString::fromLatin1(no)}}).toInt();
    }
    // Drives a wizard: moves the entries at the given rows of the first list, sets values by
    // caption, executes and answers the question.
    struct Run {
        // Zero-based positions in the first list, as it stands before anything is moved.
        QList<int> rows;
        std::vector<std::pair<QString, QString>> values;
        // Both lists are appended to and never cleared here, so each dialog gets a new Run.
        QStringList entries, offered;
        bool suspended = false, closed = false;
        std::function<void(TLMultIptF&)> onPageTwo;
        // Runs in place of the user. Tests register it through std::ref, so what it collects stays
        // in the test's own object, which must outlive the BatchInput call.
        int operator()(QDialog& d)
        {
            // The cast is unchecked: a Run may be registered only for dialogs that derive from
            // TLMultIptF.
            auto& m = static_cast<TLMultIptF&>(d);
            for (int i = 0; i < m.ListView1->count(); ++i)
                entries << m.ListView1->item(i).caption;
            suspended = true;
            // All rows are selected before the single click on Button1, so that moving one entry
            // cannot shift the position of the next.
            for (int r : rows)
                m.ListView1->setSelected(r, true);
            m.Button1->click();
            m.Button5->click();
            // The value page is a data set with one record per offered column: F1 holds the
            // caption, F2 the value to enter.
            auto& t = m.ClientDataSet1;
            for (t.first(); !t.eof(); t.next())
                offered << t.fieldByName("F1").asString();
            if (onPageTwo)
                onPageTwo(m);
            for (const auto& [caption, value] : values) {
                EXPECT_TRUE(t.locate("F1", caption)) << caption.toStdString();
                t.edit();
                t.fieldByName("F2").setAsString(value);
                t.post();
            }
            // Button7 executes. A refused run leaves the dialog unaccepted, so closed stays false
            // and Button8 is clicked to leave it.
            m.Button7->click();
            closed = m.result() == QDialog::Accepted;
            if (!closed)
                m.Button8->click();
            return m.result();
        }
    };
};

TEST_F(CardWizards, CardWizardWritesTheChosenRowOnlyAndUndoesRowByRow)
{
    // Two records for one student give two entries with the same caption, which shows that the
    // wizard addresses rows and not students.
    for (const char* rel : {"父亲", "母亲"})
        c->execute(QStringLiteral("Insert Into XFamilial (StudentID, Relation, Age) Values (:S, :R, 40)"),
                   {{"S", sid("S001")}, {"R", QString::fromUtf8(rel)}});
    c->execute(QStringLiteral("Insert Into XFamilial (StudentID, Relation, Age) Values (:S, '父亲', 41)"), {{"S", sid("S002")}});
    TDKpglF w;
    w.selectPage(1);
    ASSERT_EQ(w.tableName(), QStringLiteral("XFamilial"));
    ASSERT_TRUE(w.ToolButton04->isEnabled());
    Run run;
    run.rows = {1, 2}; // the second row of 张三 and 李四's row
    run.values = {{"年龄", "12"}, {"政治面貌", "群众"}};
    bool suspendedInside = false;
    QStringList picks;
    // Called after the captions are collected and before any value is entered.
    run.onPageTwo = [&](TLMultIptF& m) {
        suspendedInside = w.rows().controlsDisabled();
        ASSERT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("家庭成员关系")));
        // recNo counts from one while CodeChoices takes a zero-based position, hence the
        // subtraction.
        picks = m.CodeChoices(m.ClientDataSet1.recNo() - 1);
        ASSERT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("成员姓名")));
        EXPECT_EQ(m.CodeChoices(m.ClientDataSet1.recNo() - 1), QStringList{QStringLiteral("[此列不录入]")});
    };
    seams.modal.on("TDKpglPLF", std::ref(run));
    seams.prompter.yes();
    w.BatchInput();
    // texts() includes the question as well as the closing message; messages(), used in other
    // tests, leaves the question out.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"真的要执行吗？", "批量录入工作执行完成！"}));
    EXPECT_EQ(run.entries, (QStringList{"[S001]张三", "[S001]张三", "[S002]李四"}));
    EXPECT_FALSE(run.offered.contains("学号"));
    EXPECT_TRUE(run.offered.contains("年龄"));
    EXPECT_TRUE(suspendedInside);
    EXPECT_TRUE(picks.contains("父亲"));
    EXPECT_EQ(picks.mid(picks.size() - 2), (QStringList{QString(), "[此列不录入]"}));
    EXPECT_TRUE(run.closed);
    EXPECT_TRUE(w.isModified());
    EXPECT_FALSE(w.rows().filtered());
    EXPECT_FALSE(w.rows().controlsDisabled());
    // Counts rows, not fields: two columns were set in each of two rows, which makes 2 and not 4.
    EXPECT_EQ(w.rows().changeCount(), 2);
    w.UndoLast();
    EXPECT_EQ(w.rows().changeCount(), 1);
    EXPECT_TRUE(w.isModified());
    ASSERT_TRUE(w.Save());
    // The ages were 40, 40 and 41, and the run made them 40, 12 and 12. Undoing the last row
    // brings back 41, so one 12 and one 40 remain. Had the undo hit the other row, two rows would
    // hold 40.
    EXPECT_EQ(c->scalar("Select Count(*) From XFamilial Where Age=12").toInt(), 1);
    EXPECT_EQ(c->scalar("Select Count(*) From XFamilial Where Age=40").toInt(), 1); // the first row untouched
    EXPECT_EQ(c->scalar("Select Count(*) From XFamilial Where PoliticsInfo='群众'").toInt(), 1);
}

TEST_F(CardWizards, RefusalsAndAFailedRunLeaveTheRowsAsTheyWere)
{
    c->execute(QStringLiteral("Insert Into XKaoQing (StudentID, CutSchool, SickLeave) Values (:S, 1, 1)"), {{"S", sid("S001")}});
    c->execute(QStringLiteral("Insert Into XKaoQing (StudentID, CutSchool, SickLeave) Values (:S, 1, 1)"), {{"S", sid("S002")}});
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> values;
        const char* message;
    };
    // Each case must be refused with its own message. 1.5 is turned down for 事假(天), although the
    // health wizard takes 151.5 for a height. 3000000000 exceeds the 32-bit maximum of 2147483647.
    // The fourth case puts a valid value before the bad one, to show that nothing is written
    // halfway. The last has 22 characters for a width of 20.
    const Case cases[] = {
        {"nothing set", {}, "不能执行！您至少要设置一列的值。"},
        {"a decimal for a float column", {{"事假(天)", "1.5"}}, "你录入的数值数据有误，请重新录入！"},
        {"beyond 32 bits", {{"旷课(次)", "3000000000"}}, "你录入的数值数据有误，请重新录入！"},
        {"a bad value after a good one", {{"学年", "2020-2021"}, {"迟到(次)", "x"}}, "你录入的数值数据有误，请重新录入！"},
        {"a term wider than its column", {{"学期", "一二三四五六七八九十一二三四五六七八九十一二"}},
         "【学期】最多只能录入20个字符，你录入的值有22个字符，请重新录入！"},
    };
    TDKpglF w;
    w.selectPage(3);
    // One form serves all cases, so a change or filter left behind by one refusal would also show
    // up in the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Run run;
        run.rows = {0, 1};
        run.values = k.values;
        seams.prompter.clear();
        if (!k.message)
            seams.prompter.yes();
        // Registered anew in each pass because the Run lives only for that pass.
        seams.modal.on("TDKpglPLF", std::ref(run));
        w.BatchInput();
        EXPECT_FALSE(run.closed);
        if (k.message)
            EXPECT_EQ(seams.prompter.messages(), QStringList{QString::fromUtf8(k.message)});
        else
            EXPECT_EQ(seams.prompter.messages().size(), 1) << seams.prompter.texts().join('|').toStdString();
        // A refusal must leave no trace: no pending change, no modified flag, no filter, and both
        // rows still visible.
        EXPECT_EQ(w.rows().changeCount(), 0);
        EXPECT_FALSE(w.isModified());
        EXPECT_FALSE(w.rows().filtered());
        EXPECT_EQ(w.rows().recordCount(), 2);
    }
}

// A value as long as its column is taken whole, a longer one is refused by the column's name and
// width; the value page has the header band and the shaded caption column.
TEST_F(CardWizards, AValueFitsItsColumnWholeOrIsRefusedByName)
{
    TDStu_SignF g;
    // The fixture adds nothing to XSign_Up, yet the form lists a row for each of the two students.
    ASSERT_EQ(g.rows().recordCount(), 2);
    // Width is counted in characters, so this value fills the column exactly despite its byte
    // length.
    const QString fifty = QString(50, QChar(0x4E00)); // 50 characters, 100 bytes
    struct Case {
        QString value;
        const char* message;
    } cases[] = {
        {QString(62, QLatin1Char('a')), "【第一学年上期】最多只能录入50个字符，你录入的值有62个字符，请重新录入！"},
        {fifty, "批量录入工作执行完成！"},
    };
    for (const Case& k : cases) {
        Run run;
        run.rows = {0};
        run.values = {{"第一学年上期", k.value}};
        bool band = false;
        QColor shade;
        bool captionsInView = false;
        run.onPageTwo = [&](TLMultIptF& m) {
            band = m.Step2->findChild<QWidget*>("HeaderBand") != nullptr;
            shade = m.DBGrid1->column(0).color;
            // Enter on the last value wraps to the first without scrolling the captions away
            m.show();
            // Hides the form of the same name inside this lambda; here g is the dialog's grid.
            ui::DBGrid* g = m.DBGrid1;
            // Column 1 holds the values, so this puts the cursor on the last value cell before
            // Enter is pressed.
            g->setCurrentIndex(g->model()->index(g->model()->rowCount() - 1, 1));
            g->pressEnter();
            // A left edge at or above zero means the captions are not scrolled off; the value
            // column must also end inside the viewport, with one pixel of tolerance.
            captionsInView = g->columnViewportPosition(0) >= 0
                && g->columnViewportPosition(1) + g->columnWidth(1) <= g->viewport()->width() + 1;
        };
        seams.modal.on("TDBMDJPLF", std::ref(run));
        seams.prompter.clear();
        // The overlong value is refused before the question is asked, so an answer is needed only
        // for the value that fits.
        if (k.value == fifty)
            seams.prompter.yes();
        g.BatchInput();
        EXPECT_EQ(seams.prompter.messages(), QStringList{QString::fromUtf8(k.message)});
        EXPECT_TRUE(band);
        EXPECT_EQ(shade, CardReadOnlyColor());
        EXPECT_TRUE(captionsInView);
    }
    ASSERT_TRUE(g.Save());
    // Comparing the whole string proves that the value was not cut on its way to the table.
    EXPECT_EQ(c->scalar("Select Year1_UpTerm From XSign_Up Where StudentID=:S", {{"S", sid("S001")}}).toString(), fifty);
}

TEST_F(CardWizards, HealthAndSignUpWizardsOfferCodesByCaption)
{
    {
        TDStu_HealthF h;
        EXPECT_TRUE(h.ToolButton04->isEnabled()); // at opening, whatever the rows
        // Ticking every entry and sending them gives the form its health rows; the wizard then
        // lists both students.
        for (int i = 0; i < h.ListView1->count(); ++i)
            h.ListView1->item(i).checked = true;
        h.Send();
        ASSERT_TRUE(h.Save());
        Run run;
        run.rows = {0};
        run.values = {{"学年", "2021-2022"}, {"身高(cm)", "151.5"}};
        QStringList picks;
        run.onPageTwo = [&](TLMultIptF& m) {
            ASSERT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("学期")));
            picks = m.CodeChoices(m.ClientDataSet1.recNo() - 1);
            ASSERT_TRUE(m.ClientDataSet1.locate("F1", QStringLiteral("胸围")));
            EXPECT_EQ(m.CodeChoices(m.ClientDataSet1.recNo() - 1), (QStringList{QString(), "[此列不录入]"}));
        };
        seams.modal.on("TDJKGLPLF", std::ref(run));
        seams.prompter.yes();
        h.BatchInput();
        EXPECT_TRUE(run.closed);
        EXPECT_EQ(run.entries, (QStringList{"[S001]张三", "[S002]李四"}));
        EXPECT_TRUE(picks.contains("第二学期"));
        EXPECT_TRUE(h.isModified());
        ASSERT_TRUE(h.Save());
        EXPECT_EQ(c->scalar("Select SG_Stature From XHealth Where StudentID=:S", {{"S", sid("S001")}}).toString(), "151.5");
        // The second student was not picked, so the height must still be null and not zero or
        // empty.
        EXPECT_TRUE(c->scalar("Select SG_Stature From XHealth Where StudentID=:S", {{"S", sid("S002")}}).isNull());
    }
    {
        TDStu_SignF g;
        g.selectNode(g.TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("一年级1班"); }));
        ASSERT_EQ(g.rows().recordCount(), 2);
        Run run;
        // Picks the second student alone, which is why exactly one saved row carries the value
        // below.
        run.rows = {1};
        run.values = {{"第一学年上期", "已报"}};
        seams.modal.on("TDBMDJPLF", std::ref(run));
        seams.prompter.clear();
        seams.prompter.yes();
        g.BatchInput();
        EXPECT_TRUE(run.closed);
        EXPECT_FALSE(run.offered.contains("姓名"));
        ASSERT_TRUE(g.Save());
        EXPECT_EQ(c->scalar("Select Count(*) From XSign_Up Where Year1_UpTerm='已报'").toInt(), 1);
        // cancelling writes nothing
        seams.modal.on("TDBMDJPLF", [](QDialog& d) {
            d.findChild<QPushButton*>("Button6")->click();
            return d.result();
        });
        g.BatchInput();
        // The Save above cleared the modified flag, so a true value here could come only from the
        // cancelled run.
        EXPECT_FALSE(g.isModified());
    }
}

} // namespace
