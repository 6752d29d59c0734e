/*
 * Drives the teacher list window and the window that assigns teachers to an exam's classes through
 * their buttons, menus and cells, then compares the database with what was entered. Fixture opens
 * an installation, and CreateExam gives an exam one CTeachers row per class for the head teacher
 * and one for each subject. The teacher list writes at once, while the grid of TLTeachersF holds
 * its changes until Button1. Questions and modal dialogs are answered through f.seams, so an
 * answer or handler has to be set before the action that needs it.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"
#include "grade/shell/LMain.h"
#include "grade/teachers/LTeacherSet.h"
#include "grade/teachers/LTeachers.h"
#include "grade/teachers/TeacherWork.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// School 10 with classes 一班 and 二班; template subjects 语文 and 数学.
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int class1 = 0, class2 = 0;

    // Without a school there are no units, and class1 and class2 stay 0, so neither can serve as a
    // ClassID then.
    explicit Fixture(bool withSchool = true)
    {
        EXPECT_TRUE(dml.open());
        // Clears whatever rows the installation may bring along, so that the counts and captions
        // expected below are exact.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        c->execute(QStringLiteral("Delete From CTeacherCode"));
        if (withSchool) {
            // The classes hang under the school by its code 10, which exam() also passes as its
            // unit and which new teacher codes begin with.
            unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
            class1 = unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 1, QStringLiteral("一班"));
            class2 = unit(QStringLiteral("1002"), QStringLiteral("10"), 2, 1, QStringLiteral("二班"));
        }
        subject(0, QStringLiteral("语文"));
        subject(1, QStringLiteral("数学"));
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // Subjects under ExamID -1 are the template from which a new exam gets its own, so they have
    // to be in place before exam() is called. SubjectName has a fixed form, Subject0 for index 0;
    // the name shown in the grid and looked up by the tests is SubjectName_c.
    void subject(int index, const QString& name, int examId = -1)
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind) "
                                  "Values (:E, :I, :S, :N, 0, :T, 1, 100, 60, 0)"),
                   {{"E", examId}, {"I", index}, {"S", QStringLiteral("Subject") + QString::number(index)}, {"N", name},
                    {"T", SubjectDataTypeOf(0)}});
    }
    // The exam takes in the classes that stand under school 10 at this moment; one added later
    // gets no row in it.
    int exam(const QString& name)
    {
        NewExamRequest r;
        r.ExamName = name;
        r.AcademicYear = QStringLiteral("2025-2026");
        r.Term = QStringLiteral("第一学期");
        r.ExamKind = QStringLiteral("期中");
        r.States = {101};
        r.UnitCodes = {QStringLiteral("10")};
        return CreateExam(*c, r);
    }
    // TeacherName|TeacherCode of a CTeachers row; "班主任" for the head teacher.
    QString assigned(int examId, int classId, const QString& subject)
    {
        // SubjectID -1 stands for the head teacher, who has no row in CSubjects; other names are
        // looked up among the exam's own subjects.
        const QVariant sid = subject == QStringLiteral("班主任")
                                 ? QVariant(-1)
                                 : c->scalar(QStringLiteral("Select ID From CSubjects where ExamID=:E and SubjectName_c=:N"),
                                             {{"E", examId}, {"N", subject}});
        const QVariantMap p{{"E", examId}, {"K", classId}, {"S", sid}};
        const QString where = QStringLiteral(" From CTeachers where ExamID=:E and ClassID=:K and SubjectID=:S");
        // Name and code are joined so that one stored without the other shows up: 张老师| would lack
        // its code, and a lone | is an empty assignment.
        return c->scalar(QStringLiteral("Select TeacherName") + where, p).toString() + QLatin1Char('|') +
               c->scalar(QStringLiteral("Select TeacherCode") + where, p).toString();
    }
    void assign(int examId, int classId, int subjectId, const QString& name, const QString& code)
    {
        // An Update reaches only rows that CreateExam has made; for a class or subject outside the
        // exam it changes nothing.
        c->execute(QStringLiteral("Update CTeachers Set TeacherName=:N, TeacherCode=:C "
                                  "where ExamID=:E and ClassID=:K and SubjectID=:S"),
                   {{"N", name}, {"C", code}, {"E", examId}, {"K", classId}, {"S", subjectId}});
    }
};

QStringList captions(const ui::ListView& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r)
        out << list.item(r).caption;
    return out;
}

// Clears first, so that one row alone is current and selected whatever the earlier steps left
// behind.
void select(ui::ListView& list, int row)
{
    list.clearSelection();
    list.setCurrentRow(row);
    list.setSelected(row, true);
}

// Gives nullptr when no action has this text, so the result has to be tested before it is
// triggered.
QAction* menuItem(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

TEST(TeacherCodes, AddRenameAndDeleteBackToThePlaceholder)
{
    Fixture f;
    // The window is handed no connection, so the fixture has to exist before it.
    TLTeacherSetF w;
    // An empty list still has one row, the placeholder, so the list counts 1 while the status text
    // says 0.
    EXPECT_EQ(captions(*w.ListView1), QStringList{QStringLiteral("没有教师。")});
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("共有 [0] 位教师。"));
    EXPECT_FALSE(w.ListView1Editing(0));

    // Each new teacher comes as 新教师n, in edit at once; the first two get names typed, the third keeps it.
    const QStringList typed{QStringLiteral("张老师"), QStringLiteral("李老师"), QString()};
    // The third edit ends with empty text, which keeps the given name. That name is 新教师1 and not
    // 新教师3, because the first two teachers had been renamed by then and the number was free again.
    for (const QString& name : typed) {
        w.ToolButton1->trigger();
        const int row = w.ListView1->count() - 1;
        EXPECT_EQ(w.ListView1->currentRow(), row);
        EXPECT_TRUE(w.ListView1Editing(row));
        EXPECT_TRUE(w.N2->shortcut().isEmpty()); // Delete edits the text meanwhile
        w.ListView1->finishEdit(row, name);
        EXPECT_EQ(w.N2->shortcut(), QKeySequence(Qt::Key_Delete));
    }
    EXPECT_EQ(captions(*w.ListView1), (QStringList{"张老师", "李老师", "新教师1"}));
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("共有 [3] 位教师。"));
    const QList<TTeacher> stored = ReadTeachers(*f.c);
    ASSERT_EQ(stored.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stored.at(i).TeacherName, captions(*w.ListView1).at(i));
        // A code is the top school's code followed by the teacher's ID: 10 and ID 7 give 107.
        EXPECT_EQ(stored.at(i).CID, QStringLiteral("10") + QString::number(stored.at(i).ID));
    }

    // The first free name: 新教师1 is taken, so the next is 新教师2.
    w.ToolButton1->trigger();
    EXPECT_EQ(w.ListView1->item(3).caption, QStringLiteral("新教师2"));

    // The rest move up after each deletion, so row 0 is the one to delete all four times; the last
    // round brings the placeholder back.
    for (int n = 4; n > 0; --n) {
        select(*w.ListView1, 0);
        f.seams.prompter.yes();
        w.ToolButton3->trigger();
        EXPECT_TRUE(f.seams.prompter.last().startsWith(QStringLiteral("真的要删除教师 [")));
    }
    EXPECT_EQ(captions(*w.ListView1), QStringList{QStringLiteral("没有教师。")});
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From CTeacherCode")).toInt(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), QStringLiteral("共有 [0] 位教师。"));
    // The placeholder can be neither edited nor deleted.
    select(*w.ListView1, 0);
    // Drops the earlier questions, so that an empty list afterwards proves that none was asked.
    f.seams.prompter.clear();
    w.ToolButton3->trigger();
    EXPECT_TRUE(f.seams.prompter.texts().isEmpty());
    EXPECT_FALSE(w.ListView1Editing(0));
}

TEST(TeacherCodes, WithoutTopSchoolCodesAreBareIds)
{
    Fixture f(false);
    const TTeacher t = AddTeacher(*f.c, QStringLiteral("王老师"), ReadTopUnitCode(*f.c));
    EXPECT_EQ(t.CID, QString::number(t.ID));
    EXPECT_EQ(ReadTeachers(*f.c).at(0).CID, t.CID);
}

// Assigned teachers stay until the assignment is cleared and saved; No keeps a free teacher too.
TEST(TeacherCodes, AssignedTeacherCannotBeDeleted)
{
    Fixture f;
    const int examId = f.exam(QStringLiteral("期中考试"));
    const TTeacher t = AddTeacher(*f.c, QStringLiteral("张老师"), QStringLiteral("10"));
    // Written straight into the table as head teacher of 二班, so that the list window opened next
    // finds the teacher in use.
    f.assign(examId, f.class2, -1, t.TeacherName, t.CID);
    {
        TLTeacherSetF w;
        select(*w.ListView1, 0);
        w.ToolButton3->trigger();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("教师 [张老师] 已在考试中使用过，不能删除！"));
        EXPECT_EQ(ReadTeachers(*f.c).size(), 1);
    }
    {
        TLTeachersF w(examId);
        // The row order is not taken for granted: the class is looked up in Pivot.Rows, whose
        // entries run parallel to the grid's rows.
        const int row = f.class2 == w.Pivot.Rows.at(0).ClassID ? 0 : 1;
        w.DBGrid1->item(row, 1)->setText(QString()); // the user clears the cell
        w.Button1Click();
    }
    // Both parts are empty: clearing the name in the grid drops the code as well.
    EXPECT_EQ(f.assigned(examId, f.class2, QStringLiteral("班主任")), QStringLiteral("|"));
    TLTeacherSetF w;
    select(*w.ListView1, 0);
    f.seams.prompter.no();
    w.ToolButton3->trigger();
    EXPECT_EQ(ReadTeachers(*f.c).size(), 1);
    f.seams.prompter.yes();
    w.ToolButton3->trigger();
    EXPECT_TRUE(ReadTeachers(*f.c).isEmpty());
}

TEST(ExamTeachers, PickTypeAndSave)
{
    Fixture f;
    const TTeacher zhang = AddTeacher(*f.c, QStringLiteral("张老师"), QStringLiteral("10"));
    const TTeacher li = AddTeacher(*f.c, QStringLiteral("李老师"), QStringLiteral("10"));
    const int examId = f.exam(QStringLiteral("期中考试"));
    f.unit(QStringLiteral("1003"), QStringLiteral("10"), 2, 1, QStringLiteral("三班")); // after the exam

    TLTeachersF w(examId);
    ASSERT_EQ(w.DBGrid1->rowCount(), 2); // the later class has no row
    QStringList titles;
    for (int col = 0; col < w.DBGrid1->columnCount(); ++col)
        titles << w.DBGrid1->horizontalHeaderItem(col)->text();
    EXPECT_EQ(titles, (QStringList{"班级", "班主任", "语文", "数学"}));
    EXPECT_FALSE(w.DBGrid1->item(0, 0)->flags() & Qt::ItemIsEditable);
    ASSERT_EQ(w.PopupMenu1->actions().size(), 2);
    // The menu shows names only; the code in the tooltip tells namesakes apart.
    EXPECT_EQ(w.PopupMenu1->actions().at(1)->toolTip(), li.CID);
    // No other exam: only the placeholder, which does nothing.
    ASSERT_EQ(w.PopupMenu2->actions().size(), 1);
    EXPECT_EQ(w.PopupMenu2->actions().at(0)->text(), QStringLiteral("没有可用的历史考试！"));
    w.PopupMenu2->actions().at(0)->trigger();
    EXPECT_TRUE(f.seams.prompter.texts().isEmpty());

    // With two classes the other one sits in row 1 - r1.
    const int r1 = w.Pivot.Rows.at(0).ClassID == f.class1 ? 0 : 1;
    // A picked teacher goes into the current cell, so the cell is set before each pick. Column 0
    // is the class, 1 the head teacher and the subjects start at 2, which makes 3 数学.
    w.DBGrid1->setCurrentCell(r1, 1);
    w.PopupMenu1->actions().at(0)->trigger(); // 张老师 heads 一班
    w.DBGrid1->setCurrentCell(r1, 3);
    w.PopupMenu1->actions().at(1)->trigger(); // 李老师 teaches 数学
    w.DBGrid1->item(r1, 3)->setText(QStringLiteral("李四老师")); // typed over a picked teacher: code kept
    w.DBGrid1->item(1 - r1, 2)->setText(QStringLiteral("赵老师")); // typed without a code: stored empty
    EXPECT_EQ(w.DBGrid1->item(r1, 1)->text(), QStringLiteral("张老师"));
    w.Button1Click();

    EXPECT_EQ(f.assigned(examId, f.class1, QStringLiteral("班主任")), QStringLiteral("张老师|") + zhang.CID);
    EXPECT_EQ(f.assigned(examId, f.class1, QStringLiteral("数学")), QStringLiteral("李四老师|") + li.CID);
    // 赵老师 was typed into a cell with no code behind it, so not even the name is stored.
    EXPECT_EQ(f.assigned(examId, f.class2, QStringLiteral("语文")), QStringLiteral("|"));
    // Two classes with a head teacher and two subjects each make 2 * 3 = 6 rows; saving changes
    // these and adds none.
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From CTeachers where ExamID=:E"), {{"E", examId}}).toInt(), 6);

    // Opened again, the grid shows what was stored; cancel writes nothing.
    TLTeachersF again(examId);
    EXPECT_EQ(again.DBGrid1->item(r1, 1)->text(), QStringLiteral("张老师"));
    again.DBGrid1->item(r1, 1)->setText(QString());
    again.Button2->click();
    EXPECT_EQ(f.assigned(examId, f.class1, QStringLiteral("班主任")), QStringLiteral("张老师|") + zhang.CID);
}

// Classes match by ID and subjects by name: 数学I of the earlier exam reaches no column.
TEST(ExamTeachers, CopyFromEarlierExam)
{
    Fixture f;
    const int earlier = f.exam(QStringLiteral("期中考试"));
    const int later = f.exam(QStringLiteral("期末考试"));
    f.c->execute(QStringLiteral("Update CSubjects Set SubjectName_c='数学I' where ExamID=:E and SubjectName_c='数学'"),
                 {{"E", earlier}});
    // Each exam has subject rows of its own, so an ID has to be looked up per exam; an ID from one
    // exam would find nothing in the other, which is why the copy goes by name.
    const auto sid = [&](int examId, const char* name) {
        return f.c->scalar(QStringLiteral("Select ID From CSubjects where ExamID=:E and SubjectName_c=:N"),
                           {{"E", examId}, {"N", QString::fromUtf8(name)}})
            .toInt();
    };
    f.assign(earlier, f.class1, -1, QStringLiteral("张老师"), QStringLiteral("101"));
    f.assign(earlier, f.class1, sid(earlier, "语文"), QStringLiteral("李老师"), QStringLiteral("102"));
    f.assign(earlier, f.class1, sid(earlier, "数学I"), QStringLiteral("王老师"), QStringLiteral("103"));
    // The later exam starts with two entries that fare differently: 赵老师 in 数学 has no counterpart
    // and stays, while 钱老师 gives way to the earlier exam's empty head teacher of 二班.
    f.assign(later, f.class1, sid(later, "数学"), QStringLiteral("赵老师"), QStringLiteral("104"));
    f.assign(later, f.class2, -1, QStringLiteral("钱老师"), QStringLiteral("105"));

    TLTeachersF w(later);
    QAction* item = menuItem(w.PopupMenu2, QStringLiteral("期中考试"));
    ASSERT_NE(item, nullptr);
    // Two exams exist, but the one being edited is not offered as a source for itself.
    EXPECT_EQ(w.PopupMenu2->actions().size(), 1);
    f.seams.prompter.no();
    item->trigger();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要从 [期中考试] 中调入任课教师信息吗？"));
    const int r1 = w.Pivot.Rows.at(0).ClassID == f.class1 ? 0 : 1;
    // After No the cell is as empty as before, so the question comes before any change to the
    // grid.
    EXPECT_EQ(w.DBGrid1->item(r1, 1)->text(), QString());

    f.seams.prompter.yes();
    item->trigger();
    EXPECT_EQ(w.DBGrid1->item(r1, 1)->text(), QStringLiteral("张老师"));
    // Nothing is written before OK.
    EXPECT_EQ(f.assigned(later, f.class1, QStringLiteral("班主任")), QStringLiteral("|"));
    w.Button1Click();

    struct Case { int classId; const char* subject; const char* expected; };
    const Case cases[] = {
        {f.class1, "班主任", "张老师|101"},
        {f.class1, "语文", "李老师|102"},
        {f.class1, "数学", "赵老师|104"},  // 数学I does not match: kept
        {f.class2, "班主任", "|"},        // the earlier exam's empty head teacher comes over too
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subject);
        EXPECT_EQ(f.assigned(later, k.classId, QString::fromUtf8(k.subject)), QString::fromUtf8(k.expected));
    }
}

TEST(ExamTeachers, ExamWithoutClassesHasNoRows)
{
    // The request still names unit 10 although no such unit exists; the exam is created all the
    // same and has no classes.
    Fixture f(false);
    const int examId = f.exam(QStringLiteral("期中考试"));
    TLTeachersF w(examId);
    EXPECT_EQ(w.DBGrid1->rowCount(), 0);
    w.Button1Click();
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From CTeachers")).toInt(), 0);
}

// The main window's command opens the teacher list; the workbench's opens the active exam's teachers.
TEST(ExamTeachers, OpenedFromTheMainWindowAndTheWorkbench)
{
    Fixture f;
    AddTeacher(*f.c, QStringLiteral("张老师"), QStringLiteral("10"));
    const int examId = f.exam(QStringLiteral("期中考试"));
    {
        TLMainF main;
        bool shown = false;
        // The handler is chosen by class name, which is what makes the cast valid. It has to be
        // set before the trigger, and shown stays false if the window never opens.
        f.seams.modal.once(QStringLiteral("TLTeacherSetF"), [&](QDialog& d) {
            shown = static_cast<TLTeacherSetF&>(d).ListView1->count() == 1;
            return 0;
        });
        // Triggering a disabled QAction does nothing, so this is asserted before the trigger.
        ASSERT_TRUE(main.command(QStringLiteral("CustomItem15"))->isEnabled());
        main.command(QStringLiteral("CustomItem15"))->trigger();
        EXPECT_TRUE(shown);
    }
    TLExamMangF w;
    // The global points at a window on the stack, so it has to be cleared before w goes out of
    // scope, as the last line of the test does.
    LExamMangF = &w;
    EXPECT_FALSE(w.command(QStringLiteral("ToolButton7"))->isEnabled());
    w.OpenExam(examId);
    ASSERT_EQ(w.openExamIds(), QList<int>{examId});
    ASSERT_TRUE(w.command(QStringLiteral("ToolButton7"))->isEnabled());
    // A remaining -1 would mean that the handler never ran, as opposed to 0 for a grid without
    // rows.
    int rows = -1;
    f.seams.modal.once(QStringLiteral("TLTeachersF"), [&](QDialog& d) {
        auto& t = static_cast<TLTeachersF&>(d);
        rows = t.DBGrid1->rowCount();
        t.DBGrid1->setCurrentCell(0, 1);
        t.PopupMenu1->actions().at(0)->trigger();
        t.Button1->click();
        return 1;
    });
    w.command(QStringLiteral("ToolButton7"))->trigger();
    EXPECT_EQ(rows, 2);
    // Only one cell was filled, so just one of the exam's rows may bear the name.
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From CTeachers where ExamID=:E and TeacherName='张老师'"),
                          {{"E", examId}}).toInt(), 1);
    w.ToolButton4Click();
    LExamMangF = nullptr;
}

// Offscreen pictures of both windows for a look.
TEST(ExamTeachers, RenderWindows)
{
    Fixture f;
    AddTeacher(*f.c, QStringLiteral("张老师"), QStringLiteral("10"));
    const int examId = f.exam(QStringLiteral("期中考试"));
    // Nothing is compared here: the test passes once both windows can be built and painted with
    // data in them.
    TLTeachersF w(examId);
    w.show();
    w.grab().save(QStringLiteral("/tmp/LTeachersF.png"));
    TLTeacherSetF s;
    s.show();
    s.grab().save(QStringLiteral("/tmp/LTeacherSetF.png"));
}
