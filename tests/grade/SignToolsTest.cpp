/*
 * Checks two tools of the enrolment workbench: the dialog that links a book to an exam and takes
 * over its exam numbers, and the wizard that writes the same values to several candidates. The
 * Fixture sets up a book and an exam over the same four students and opens the book in a real
 * workbench window. The tests press the window's buttons, play the dialogs through handlers queued
 * in seams beforehand, and then read the candidate table by SQL. Both tools act on the open book,
 * so the window is built after the data exists.
 */
#include "framework/startup/LDml.h"
#include "grade/books/DSetExamNum.h"
#include "grade/books/DSignMang.h"
#include "grade/books/DSignPL.h"
#include "grade/exams/ExamTables.h"
#include "grade/exams/ExamWork.h"
#include "grade/books/SignWork.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// School 10 with classes 100101 (001, 002) and 100102 (003), school 20 with class 2001 (004); one
// book of all four, opened in the workbench on its first class; one exam of all four.
struct Fixture {
    // The seams come first and the window last, so on teardown the window goes before the data
    // module and its connection.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int signId = 0, examId = 0;
    // Held by pointer because the window cannot be built with the other members: the book and the
    // exam have to exist first.
    std::unique_ptr<TDSignMangF> w;

    Fixture()
    {
        EXPECT_TRUE(dml.open());
        c->execute(QStringLiteral("Delete From XClassStru"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        // The classes sit directly below their school here, at level 2.
        const int a = unit(QStringLiteral("100101"), QStringLiteral("10"), 2, 1, QStringLiteral("一班"));
        const int b = unit(QStringLiteral("100102"), QStringLiteral("10"), 2, 1, QStringLiteral("二班"));
        unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
        const int d = unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班"));
        const std::pair<int, const char*> students[] = {{a, "001"}, {a, "002"}, {b, "003"}, {d, "004"}};
        for (const auto& [cls, no] : students)
            c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :N, 101)"),
                       {{"C", cls}, {"S", QString::fromLatin1(no)}, {"N", QStringLiteral("学生") + QLatin1String(no)}});
        c->execute(QStringLiteral("Delete From XCodeData where CodeTypeName='普高'"));
        // The first value is a marker stored among the real codes; the wizard must not offer it as
        // a choice, which the batch test checks.
        for (const char* v : {"#Keep Kind#", "县一中", "市二中"})
            c->execute(QStringLiteral("Insert Into XCodeData (CodeTypeName, CodeValue, CodeKind) Values ('普高', :V, 1)"),
                       {{"V", QString::fromUtf8(v)}});
        NewSignRequest r;
        r.SignName = QStringLiteral("中考报名");
        r.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
        r.States = {101};
        signId = CreateSignBook(*c, r);
        NewExamRequest e;
        e.ExamName = QStringLiteral("中考");
        e.States = {101};
        e.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
        examId = CreateExam(*c, e);
        // Closed so that the exam just created is read when the query is opened again.
        dml.LQyExams.close();
        w = std::make_unique<TDSignMangF>();
        // The ID is set first, then the book is opened, which selects the first class.
        w->CurrentSignID = signId;
        w->OpenSignBook(signId);
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // Every exam has its own grade table, named from the exam's ID, so the name is built and
    // quoted here for use in SQL.
    QString grades() const { return db::quoteName(GradeTableNameOf(examId)); }
    // One column of the book's rows in StudentNo order; empty values show as "-".
    QStringList column(const QString& name)
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select ") + db::quoteName(name) + QStringLiteral(" From ZSignTable order by StudentNo"));
        q.open();
        QStringList out;
        // Null and empty text both become "-", so the expected lists do not depend on how a
        // cleared value is stored.
        for (q.first(); !q.eof(); q.next())
            out << (q.field(0).isNull() || q.field(0).asString().isEmpty() ? QStringLiteral("-") : q.field(0).asString());
        return out;
    }
    QString linked() { return c->scalar(QStringLiteral("Select ExamName From ZSign where ID=:I"), {{"I", signId}}).toString(); }
    // Runs the link dialog choosing the item `choice`.
    void link(const QString& choice, int initial)
    {
        // choice and initial are copied into the handler, which sits in a queue. With references
        // they would dangle if the dialog did not open before link() returns.
        seams.modal.once(QStringLiteral("TDSetExamNumF"), [&, choice, initial](QDialog& d) {
            auto& s = static_cast<TDSetExamNumF&>(d);
            EXPECT_EQ(s.ComboBox1->itemText(0), QStringLiteral(" "));
            // The index preselected when the dialog opens: 0 is the blank item for an unlinked
            // book, 1 the only exam.
            EXPECT_EQ(s.InitialExamIndex, initial);
            s.ComboBox1->setCurrentIndex(s.ComboBox1->findText(choice));
            s.Button1->click();
            return d.result();
        });
        // Opens the dialog, which runs the handler queued above.
        w->ToolButton3Click();
    }
};

// Finds the wizard's table row whose F1 holds the given column title; -1 if there is none.
int rowOf(ds::MemTable& t, const QString& f1)
{
    const int i = t.fieldByName(QStringLiteral("F1")).index();
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, i).toString() == f1)
            return r;
    return -1;
}

} // namespace

// Takes one book through linking, linking again, unlinking and a failed link, each step starting
// from the state the last one left.
TEST(SignExamLink, ExamNumbersComeFromTheLinkedExamAndGoWithTheLink)
{
    Fixture f;
    // Gives each candidate an old number first, so the check after linking shows which ones were
    // replaced.
    f.c->execute(QStringLiteral("Update ZSignTable set ExamNumber='OLD'||StudentNo"));
    // 002 gets no number in the exam, to see what happens to a candidate whose exam row is blank.
    f.c->execute(QStringLiteral("Update ") + f.grades() + QStringLiteral(" set ExamNumber='Z'||StudentNo where StudentNo<>'002'"));
    // A second row of 003: the first by ID counts.
    f.c->execute(QStringLiteral("Insert Into ") + f.grades() +
                 QStringLiteral(" (StudentID, ClassID, StudentNo, Name, ExamNumber) Values (99, 1, '003', 'x', 'LATER')"));
    f.link(QStringLiteral("中考"), 0);
    // 001 and 004 take the exam's number. 002 keeps OLD002 because the exam has none to give. 003
    // gets Z003 from the first row and not LATER from the second.
    EXPECT_EQ(f.column(QStringLiteral("ExamNumber")), (QStringList{"Z001", "OLD002", "Z003", "Z004"}));
    EXPECT_EQ(f.linked(), QStringLiteral("中考"));
    EXPECT_EQ(f.w->statusText(), QStringLiteral("学生考号生成完毕。"));
    // The workbench's own query has been read again, so the grid shows the new number without
    // reopening the book.
    EXPECT_EQ(f.dml.DQySignTable.fieldByName(QStringLiteral("ExamNumber")).asString(), QStringLiteral("Z001"));

    // The exam already linked: nothing is read again.
    f.c->execute(QStringLiteral("Update ") + f.grades() + QStringLiteral(" set ExamNumber='NEW'"));
    // All exam rows hold NEW by now, so a second reading would show up as NEW in the book.
    f.link(QStringLiteral("中考"), 1);
    EXPECT_EQ(f.column(QStringLiteral("ExamNumber")).first(), QStringLiteral("Z001"));

    // The blank item: no link, no numbers, in every unit of the book.
    f.link(QStringLiteral(" "), 1);
    // Unlinking clears all four, including OLD002, which had not come from the exam, and 004,
    // which belongs to a class not on screen.
    EXPECT_EQ(f.column(QStringLiteral("ExamNumber")), (QStringList{"-", "-", "-", "-"}));
    // The stored link is the blank item's text, a single space, not null or an empty text.
    EXPECT_EQ(f.linked(), QStringLiteral(" "));

    // A grade table that is gone: a clear message, and nothing written.
    f.c->execute(QStringLiteral("Drop Table ") + f.grades());
    f.seams.prompter.clear();
    f.link(QStringLiteral("中考"), 0);
    // first() must not be called on an empty list, so the test stops if no message came.
    ASSERT_EQ(f.seams.prompter.messages().size(), 1);
    EXPECT_EQ(f.seams.prompter.messages().first(), QStringLiteral("考试[中考]的成绩表已不存在，不能读取学生考号！"));
    // The failed attempt leaves the link as it was before.
    EXPECT_EQ(f.linked(), QStringLiteral(" "));
}

// Walks through the batch wizard: choosing candidates, offering values, refusing wrong input, and
// writing to the chosen rows alone.
TEST(SignBatchInput, PickedCandidatesGetTheCheckedValues)
{
    Fixture f;
    // Known starting values make it visible which rows and columns the wizard touches.
    f.c->execute(QStringLiteral("Update ZSignTable set GradNumber=7, SignType='职高'"));
    f.w->ActiveTreeView->setCurrentItem(f.w->ActiveTreeView->topLevelItem(0)); // 一中: 001, 002, 003
    // The wizard's button is enabled once editing is switched on.
    f.w->command(QStringLiteral("ToolButton6"))->trigger();
    ASSERT_TRUE(f.w->command(QStringLiteral("ToolButton10"))->isEnabled());
    // The handler can leave early, so this flag proves that its checks ran to the end.
    bool ran = false;
    f.seams.modal.once(QStringLiteral("TDSignPLF"), [&](QDialog& d) {
        auto& m = static_cast<TDSignPLF&>(d);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("批量录入向导"));
        ui::ListView* source = m.findChild<ui::ListView*>(QStringLiteral("SourceView"));
        ui::ListView* chosen = m.findChild<ui::ListView*>(QStringLiteral("DesView"));
        EXPECT_TRUE(source && chosen);
        // An ASSERT cannot be used in a lambda that returns a value, so the handler leaves by hand
        // before a missing list could be used.
        if (!source || !chosen || source->count() != 3)
            return 0;
        EXPECT_EQ(source->item(0).caption, QStringLiteral("[001]学生001"));
        // Nothing selected: nothing moves. Then two clicks on ">" move 001 and 002 in turn.
        m.Button1->click();
        EXPECT_EQ(chosen->count(), 0);
        // One selection is enough for two moves: after 001 has moved, the next click takes 002, so
        // 003 is left at the top.
        source->setSelected(0, true);
        m.Button1->click();
        m.Button1->click();
        EXPECT_EQ(chosen->count(), 2);
        EXPECT_EQ(source->item(0).caption, QStringLiteral("[003]学生003"));
        m.Button5->click();
        ds::MemTable& t = m.ClientDataSet1;
        // The editable columns of the workbench's grid, in its order.
        EXPECT_EQ(t.recordCount(), 14);
        EXPECT_EQ(rowOf(t, QStringLiteral("性别")), 0);
        EXPECT_EQ(rowOf(t, QStringLiteral("第四志愿")), 13);
        // The exam number is not offered, as it comes from the linked exam.
        EXPECT_EQ(rowOf(t, QStringLiteral("考号")), -1);
        const int sex = rowOf(t, QStringLiteral("性别")), wish = rowOf(t, QStringLiteral("第一志愿")),
                  type = rowOf(t, QStringLiteral("报考类别")), grad = rowOf(t, QStringLiteral("毕业班次")),
                  born = rowOf(t, QStringLiteral("出生年月")), place = rowOf(t, QStringLiteral("通讯地址"));
        // The choices are the column's values, then an empty one that clears the field, then the
        // one that leaves it unchanged. A free text column such as the address offers just the
        // last.
        EXPECT_EQ(m.CodeChoices(sex), (QStringList{"男", "女", "", TDSignPLF::SkipValue()}));
        EXPECT_EQ(m.CodeChoices(place), QStringList{TDSignPLF::SkipValue()});
        // The wishes follow the category set here, not the candidates' stored ones.
        EXPECT_EQ(m.CodeChoices(wish), QStringList{});
        m.PickValue(type, QStringLiteral("普高"));
        EXPECT_EQ(m.SignTypeValue(), QStringLiteral("普高"));
        // The wishes appear once a category is picked, without the marker stored among the codes.
        EXPECT_EQ(m.CodeChoices(wish), (QStringList{"县一中", "市二中", "", TDSignPLF::SkipValue()}));
        m.PickValue(wish, QStringLiteral("县一中"));

        // 3.5 is not whole, and 3000000000 is above the 32-bit limit of 2147483647. 06/05/2010 is
        // not in the accepted date form, and 男或女 has three characters for a column of two.
        struct Refused {
            int row;
            const char* value;
            const char* message;
        } refused[] = {{grad, "3.5", "你录入的数值数据有误，请重新录入！"},
                       {grad, "3000000000", "你录入的数值数据有误，请重新录入！"},
                       {born, "06/05/2010", "你录入的日期型数据有误，请重新录入！"},
                       {sex, "男或女", "【性别】最多只能录入2个字符，你录入的值有3个字符，请重新录入！"}};
        for (const Refused& r : refused) {
            f.seams.prompter.clear();
            m.PickValue(r.row, QString::fromUtf8(r.value));
            m.Button7->click();
            EXPECT_EQ(f.seams.prompter.messages(), QStringList{QString::fromUtf8(r.message)});
            // Set back to "leave unchanged" so that the next round has one wrong value and not
            // two.
            m.PickValue(r.row, TDSignPLF::SkipValue());
        }
        // The category had been picked through all four refusals and is still not written: one
        // wrong value holds back the whole run.
        EXPECT_EQ(f.column(QStringLiteral("SignType")).first(), QStringLiteral("职高"));
        // Spaces count as empty and clear the column, which shows as "-" for 001 and 002 below.
        m.PickValue(grad, QStringLiteral("   "));
        // Month and day may be typed without leading zeros; the date is stored as 2010-05-06.
        m.PickValue(born, QStringLiteral("2010-5-6"));
        // The quote and the SQL words have to arrive as plain text, trimmed at both ends.
        m.PickValue(place, QStringLiteral(" 北街'; drop table XStudents -- "));
        m.grab().save(qEnvironmentVariable("HV_SHOTS", QDir::tempPath()) + QStringLiteral("/DSignPL.png"));
        f.seams.prompter.clear();
        f.seams.prompter.yes();
        m.Button7->click();
        // The question comes before the writing and the second message after it.
        EXPECT_EQ(f.seams.prompter.texts(), (QStringList{"真的要执行吗？", "批量录入工作执行完成！"}));
        ran = true;
        return d.result();
    });
    f.w->ToolButton10Click();
    ASSERT_TRUE(ran);
    // 001 and 002 were chosen. 003 was in the list but stayed behind, and 004 belongs to the other
    // school, so both keep their old values.
    EXPECT_EQ(f.column(QStringLiteral("SignType")), (QStringList{"普高", "普高", "职高", "职高"}));
    EXPECT_EQ(f.column(QStringLiteral("Wish1")), (QStringList{"县一中", "县一中", "-", "-"}));
    EXPECT_EQ(f.column(QStringLiteral("GradNumber")), (QStringList{"-", "-", "7", "7"}));
    EXPECT_EQ(f.column(QStringLiteral("MsgPlace")).first(), QStringLiteral("北街'; drop table XStudents --"));
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select BornDate From ZSignTable where StudentNo='002'")).toString().left(10),
              QStringLiteral("2010-05-06"));
    EXPECT_TRUE(f.c->tableExists(QStringLiteral("XStudents")));
    // The workbench shows the new values.
    EXPECT_EQ(f.dml.DQySignTable.recordCount(), 3);
    f.dml.DQySignTable.first();
    EXPECT_EQ(f.dml.DQySignTable.fieldByName(QStringLiteral("SignType")).asString(), QStringLiteral("普高"));

    // A unit without candidates refuses the wizard.
    f.c->execute(QStringLiteral("Delete From ZSignTable"));
    // The rows were deleted behind the window's back, so it has to read the list again before the
    // button is tried.
    f.w->ReloadSignList();
    f.seams.prompter.clear();
    f.w->ToolButton10Click();
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"没有学生，不能进行批量录入！"});
}
