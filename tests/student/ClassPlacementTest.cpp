/*
 * Runs the dialogs that move listed students to another class (demotion, grade skip, class change)
 * and those that enter a new student (borrowing in, transfer in) against a seeded database. A test
 * fills a dialog by column name, picks the class from its popup, queues the answer to the
 * confirmation and clicks Button1. The click does the whole run before it returns, so the answer
 * must be queued first. What the run reported reaches the test through a modal handler that copies
 * the result window's lines and icons into the fixture; what it wrote is read back with SQL.
 */
#include "student/changes/ClassPlacement.h"
#include "student/changes/DBorrow.h"
#include "student/changes/DChangeClass.h"
#include "student/changes/DJoinSch.h"
#include "student/changes/DOptGrade.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/DSkipGrade.h"

#include "framework/startup/LDml.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// One school: 一年级1班 and 一年级2班 graduate 2029-7-1; 二年级1班 earlier (2028-7-1), 预科1班 later
// (2030-7-1); another school holds a 一年级1班 of its own that graduates 2029-7-1. 一年级1班 holds
// 张三 (kind 0), 李四 (kind 1) and 周八 (kind 3, lent out). 预科1班 and 二年级1班 number "30nn" and
// "20nn"; 一年级2班 has no number rules.
struct Placement : ::testing::Test {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // The member order matters: dml is built from inst.path(), and c points into dml, so inst must
    // come before dml and dml before c.
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    ui::ListView list;
    int classA = 0, classA2 = 0, classEarly = 0, classLate = 0, classOther = 0;
    // Lines and icons of the last result window, matched index by index. They change only when
    // such a window opens, so a test with several runs has to clear the lines itself to avoid
    // reading those of an earlier run.
    QStringList resultLines;
    QList<int> resultImages;

    Placement()
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // open is recorded here and the seeding still goes on.
        EXPECT_TRUE(dml.open());
        // The fixed date is what the date popup offers as today, and it lies one day after the
        // 2026-3-1 that the moves are dated.
        ui::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // Codes grow by one character per level. With a school code of 1, the grade is 10 and its
        // classes are 100 to 103.
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        unit(s + "0", "一年级", s, 2, 0, QDate());
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1, QDate(2029, 7, 1));
        classA2 = unit(s + "01", "一年级2班", s + "0", 3, 1, QDate(2029, 7, 1));
        classEarly = unit(s + "02", "二年级1班", s + "0", 3, 1, QDate(2028, 7, 1));
        classLate = unit(s + "03", "预科1班", s + "0", 3, 1, QDate(2030, 7, 1));
        // The second school's class has the same name and graduation date as classA but another
        // code and ID, so only a comparison of names can refuse a change into it.
        unit("9", "外校", "", 1, 0, QDate());
        unit("90", "外校一年级", "9", 2, 0, QDate());
        classOther = unit("900", "一年级1班", "90", 3, 1, QDate(2029, 7, 1));
        rules(classLate, "30");
        rules(classEarly, "20");
        student("S001", "张三", 0);
        student("S002", "李四", 1);
        student("S008", "周八", 3);
        // The moves work on a batch, so select() must be able to mark several rows at once.
        list.setMultiSelect(true);
        // Stands in for the result window: the lines and icons are copied while the dialog still
        // exists, then it is accepted at once. The cast relies on the registered name matching the
        // dialog's class.
        seams.modal.on("TDProcessInfoF", [this](QDialog& d) {
            auto& p = static_cast<TDProcessInfoF&>(d);
            resultLines = p.lines();
            resultImages = p.imageIndexes();
            return int(QDialog::Accepted);
        });
    }
    // The clock is static state, so the fixed time has to be taken back or it would carry over
    // into later tests.
    ~Placement() override { ui::Clock::set(QDateTime()); }

    // Returns the new unit's ID. Classes are added with kind 1 and a graduation date; schools and
    // grades get kind 0 and a null date.
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind, const QDate& over)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind, over);
    }
    // Gives the class a two-part number: a fixed two-character mark, then a two-digit sequence
    // that is filled in automatically. The mark 30 thus yields 3001 for the first student and 3002
    // for the next.
    void rules(int cls, const char* mark)
    {
        c->execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, "
                                  "RoleValue) values (:U, 1, '班号', 0, 2, :V)"),
                   {{"U", cls}, {"V", QString::fromUtf8(mark)}});
        c->execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, "
                                  "RoleValue) values (:U, 2, '顺序号', 0, 2, '自动')"),
                   {{"U", cls}});
    }
    // Adds the student to 一年级1班 and to the list, as the hub lists it.
    void student(const char* no, const char* name, int kind)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, StudentKind, State) "
                                  "Values (:C, :S, :N, '男', :K, 101)"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind}});
        // The list row mirrors the database row: the name is the caption, the student number is
        // the first sub-item, and the data pointer carries the row ID.
        ui::ListItem it;
        it.caption = QString::fromUtf8(name);
        it.subItems = {QString::fromUtf8(no), QStringLiteral("男"), QString(), QString(), QStringLiteral("在校")};
        // The ID of the row just inserted is read back as the largest one, which holds as long as
        // IDs grow and nothing else inserts between the two statements.
        it.data = std::make_shared<int>(c->scalar(QStringLiteral("Select Max(ID) From XStudents")).toInt());
        list.addItem(it);
    }
    // Replaces the previous selection. Rows are matched by caption, so the order of the names
    // given has no effect, and a name that is not in the list is passed over silently.
    void select(const QStringList& names)
    {
        list.clearSelection();
        for (int i = 0; i < list.count(); ++i)
            if (names.contains(list.item(i).caption))
                list.setSelected(i, true);
    }
    int count(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p).toInt(); }
    QVariant value(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p); }
    // Triggers the nth entry with this caption, counting from 0. The count drops only on a
    // matching caption: with nth 1, the first match sees 1 and lowers it to 0, and the second
    // match is triggered. It is static so that fillArrival, outside the fixture, can use it too. A
    // failure ends only this function, and the calling test carries on.
    static void pick(QMenu* menu, const QString& caption, int nth = 0)
    {
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->text() == caption && nth-- == 0) {
                a->trigger();
                return;
            }
        FAIL() << "no entry " << caption.toStdString();
    }
    // Sets the date and the note, picks the class from the popup (the nth entry of that name) and runs.
    template <class W>
    void runMove(W& f, const QString& className, const QString& note = {}, int nth = 0)
    {
        // The date goes in as text without padding and is expected in the tables as 2026-03-01.
        // The class has to come from the popup, because typing its name does not set the target.
        // An empty note leaves the cell at its placeholder, which is stored as Null.
        f.SetPropertyValue(QStringLiteral("ChgDate"), QStringLiteral("2026-3-1"));
        pick(f.PopupFor(QStringLiteral("DstClass")), className, nth);
        if (!note.isEmpty())
            f.SetPropertyValue(QStringLiteral("Note"), note);
        seams.prompter.yes();
        f.Button1->click();
    }
};

// Checks the rule on its own, without dialogs or a database. The source is class A, graduating in
// 2029: a demotion needs a later target date, a skip an earlier one, and a class change the same
// date under a different name.
TEST(ClassMoveCheck, GraduationDatesAndNamesDecide)
{
    const QDate early(2028, 7, 1), mid(2029, 7, 1), late(2030, 7, 1);
    // In the skip case with no target date, a bare comparison would not do: Qt orders an invalid
    // QDate before valid ones, so it would pass as earlier. The case expects a refusal. The
    // same-name case uses equal dates, so the name alone decides it.
    struct Case {
        MoveKind kind;
        QString target;
        QDate targetOver;
        MoveOutcome expected;
    } cases[] = {
        {MoveKind::Demotion, "B", late, MoveOutcome::Moved},
        {MoveKind::Demotion, "B", mid, MoveOutcome::RefusedDate},
        {MoveKind::Demotion, "B", early, MoveOutcome::RefusedDate},
        {MoveKind::SkipGrade, "B", early, MoveOutcome::Moved},
        {MoveKind::SkipGrade, "B", mid, MoveOutcome::RefusedDate},
        {MoveKind::SkipGrade, "B", QDate(), MoveOutcome::RefusedDate},
        {MoveKind::ChangeClass, "B", mid, MoveOutcome::Moved},
        {MoveKind::ChangeClass, "A", mid, MoveOutcome::RefusedSameName},
        {MoveKind::ChangeClass, "B", late, MoveOutcome::RefusedDate},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CheckClassMove(k.kind, "A", mid, k.target, k.targetOver), k.expected)
            << k.target.toStdString() << " " << k.targetOver.toString().toStdString();
}

// Follows one batch of three through every table it touches: the student rows, the XDegrade detail
// rows and the XUnconvty journal. One student is refused, and the other two must still be moved.
TEST_F(Placement, DemotionMovesEachStudentWithNewNumbersAndRefusesTheLentOne)
{
    select({"张三", "李四", "周八"});
    TDOptGradeF f(&list);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("学生降级管理理"));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("张三,李四,周八"));
    runMove(f, QStringLiteral("预科1班"), QStringLiteral("成绩"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"真的要对所选学生进行降级处理吗？"});
    // The opening and closing lines count all three selected students, the refused one included.
    // Students are handled from the bottom of the selection up, so 周八 is reported first.
    EXPECT_EQ(resultLines, (QStringList{"开始对 3 个学生进行降级处理……", " ",
                                        "学生 [周八] 不为当前就读学生，不能进行降级处理！",
                                        "学生 [李四] 已成功进行降级处理！", "学生 [张三] 已成功进行降级处理！", " ",
                                        "3 个学生降级处理结束！"}));
    // The icons run parallel to the lines: 0 for the opening and closing lines, -1 for blank ones,
    // 2 for the refusal and 1 for each success.
    EXPECT_EQ(resultImages, (QList<int>{0, -1, 2, 1, 1, -1, 0}));
    // From the last selected to the first: 李四 gets the first number.
    EXPECT_EQ(value("Select StudentNo From XStudents Where Name='李四'").toString(), QStringLiteral("3001"));
    EXPECT_EQ(value("Select StudentNo From XStudents Where Name='张三'").toString(), QStringLiteral("3002"));
    // 张三 began with kind 0 and 李四 with kind 1, so finding both with kind 1 shows that the move
    // sets the kind and does not just carry it over.
    EXPECT_EQ(count("Select Count(*) From XStudents Where ClassID=:C and StudentKind=1 and State=101",
                    {{"C", classLate}}),
              2);
    EXPECT_EQ(value("Select ClassID From XStudents Where Name='周八'").toInt(), classA);
    // The detail row is filed under the class the student left, not under the target.
    EXPECT_EQ(count("Select Count(*) From XDegrade Where ClassID=:C and SrcClass='一年级1班' and "
                    "DstClass='预科1班' and ChgDate='2026-03-01' and Note='成绩'",
                    {{"C", classA}}),
              2);
    // The detail row keeps the number from before the move, although the student row already has
    // 3002.
    EXPECT_EQ(value("Select StudentNo From XDegrade Where Name='张三'").toString(), QStringLiteral("S001"));
    // Each moved student gets a pair of journal rows: one under the old class with the old number,
    // one under the new class with the new number and ChangeKind 0. On the old-class row
    // ChangeKind follows the kind held before the move: kind 0 gives 1 for 张三, kind 1 gives 2 for
    // 李四.
    struct Row {
        const char* name;
        int classId;
        const char* no;
        int changeKind;
    } rows[] = {{"张三", classA, "S001", 1}, {"张三", classLate, "3002", 0},
                {"李四", classA, "S002", 2}, {"李四", classLate, "3001", 0}};
    for (const Row& r : rows)
        EXPECT_EQ(count("Select Count(*) From XUnconvty Where Name=:N and ClassID=:C and StudentNo=:S and "
                        "ChangeKind=:K and UnconvKind='降级' and UnconvDate='2026-03-01' and SrcClass='一年级1班' "
                        "and DstClass='预科1班' and Note='成绩'",
                        {{"N", QString::fromUtf8(r.name)}, {"C", r.classId}, {"S", QString::fromUtf8(r.no)},
                         {"K", r.changeKind}}),
                  1)
            << r.name << " " << r.classId;
    // Two moved students with two rows each make 4, so the refused student left nothing and no row
    // was written twice.
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 4);
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
}

// Sends one student through each dialog with a target its rule must refuse. The cases share one
// database, so the counts after the loop show that none of the four runs wrote anything.
TEST_F(Placement, MovesRefusedByGraduationDateOrNameWriteNothing)
{
    struct Case {
        // The key chooses the dialog. In the third case nth is 1, which picks the other school's
        // 一年级1班: a different unit, yet still refused because its name equals that of the student's
        // class.
        const char* key;
        const char* target;
        int nth;
        QString line;
    } cases[] = {
        {"降级", "一年级2班", 0, "所选降级后班级毕业时间早于学生 [张三 ]所在班级毕业时间，不进行降级处理！"},
        {"跳级", "一年级2班", 0, "所选跳级后班级毕业时间迟于学生 [张三 ]所在班级毕业时间，不进行跳级处理！"},
        {"转班", "一年级1班", 1, "所选目标班级不能与学生 [张三 ]所在班级相同，不进行转班处理！"},
        {"转班", "预科1班", 0, "所选目标班级毕业时间不等于学生 [张三 ]所在班级毕业时间，不进行转班处理！"},
    };
    select({"张三"});
    for (const Case& k : cases) {
        // Without this, a run that opened no result window would be judged by the lines of the
        // case before it.
        resultLines.clear();
        std::unique_ptr<TDClassMoveF> f;
        if (QString::fromUtf8(k.key) == "降级")
            f = std::make_unique<TDOptGradeF>(&list);
        else if (QString::fromUtf8(k.key) == "跳级")
            f = std::make_unique<TDSkipGradeF>(&list);
        else
            f = std::make_unique<TDChangeClassF>(&list);
        runMove(*f, QString::fromUtf8(k.target), {}, k.nth);
        // One student gives five lines: opening, blank, report, blank, closing. The size is
        // asserted first because at(2) on a shorter list would abort the program.
        ASSERT_EQ(resultLines.size(), 5) << k.key;
        EXPECT_EQ(resultLines.at(2), k.line);
        EXPECT_EQ(resultImages.at(2), 2);
    }
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
    EXPECT_EQ(count("Select Count(*) From XDegrade") + count("Select Count(*) From XSkipGrade")
                  + count("Select Count(*) From XChgClass"),
              0);
    EXPECT_EQ(value("Select ClassID From XStudents Where Name='张三'").toInt(), classA);
}

// The class is picked first and its cell overtyped afterwards. The pick still decides where the
// student goes, while the typed text appears in XChgClass alone.
TEST_F(Placement, ClassChangeKeepsTheNumberAndTheTypedClassGoesOnlyToTheDetailRow)
{
    select({"张三"});
    TDChangeClassF f(&list);
    f.SetPropertyValue(QStringLiteral("ChgDate"), QStringLiteral("2026-3-1"));
    pick(f.PopupFor(QStringLiteral("DstClass")), QStringLiteral("一年级2班"));
    f.SetPropertyValue(QStringLiteral("DstClass"), QStringLiteral("二班"));
    seams.prompter.yes();
    f.Button1->click();
    EXPECT_EQ(resultLines.value(2), QStringLiteral("学生 [张三] 已成功进行转班处理！"));
    EXPECT_EQ(value("Select ClassID From XStudents Where Name='张三'").toInt(), classA2);
    // The target class has no number rules, yet the number stays S001, so a class change does not
    // ask for a new one as a demotion does.
    EXPECT_EQ(value("Select StudentNo From XStudents Where Name='张三'").toString(), QStringLiteral("S001"));
    EXPECT_EQ(value("Select DstClass From XChgClass").toString(), QStringLiteral("二班"));
    // The note stayed at its placeholder: no row has one.
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where StudentNo='S001' and DstClass='一年级2班' and "
                    "UnconvKind='转班' and Note Is Null"),
              2);
    EXPECT_EQ(count("Select Count(*) From XChgClass Where Note Is Null"), 1);
}

// A missing rule does not stop the move: the student changes class, the detail row is written, and
// the generator's answer is stored as the student number.
TEST_F(Placement, GradeSkipIntoAClassWithoutRulesWritesTheGeneratorsAnswer)
{
    // 二年级1班 has rules; remove them to get the generator's "-1".
    c->execute(QStringLiteral("Delete From XStudentNoRole Where UnitID=:U"), {{"U", classEarly}});
    select({"李四"});
    TDSkipGradeF f(&list);
    runMove(f, QStringLiteral("二年级1班"));
    EXPECT_EQ(value("Select StudentNo From XStudents Where Name='李四'").toString(), QStringLiteral("-1"));
    EXPECT_EQ(value("Select ClassID From XStudents Where Name='李四'").toInt(), classEarly);
    EXPECT_EQ(count("Select Count(*) From XSkipGrade Where SrcClass='一年级1班'"), 1);
}

// Covers two ways a move can fail: before it starts, when no target was picked, and in the middle
// of a student's writes, when a table is missing.
TEST_F(Placement, MoveWithoutAPickedClassStopsAndAFailedStudentLeavesNoRow)
{
    select({"张三", "李四"});
    {
        TDSkipGradeF f(&list);
        f.SetPropertyValue(QStringLiteral("ChgDate"), QStringLiteral("2026-3-1"));
        // The typed text is the exact name of an existing class, which shows that the name alone
        // is not looked up. The target is set only by picking it in the popup.
        f.SetPropertyValue(QStringLiteral("DstClass"), QStringLiteral("二年级1班"));
        f.Button1->click();
        // Told before being asked to confirm: the only text shown is the message.
        EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("请从弹出列表中选择跳至班级！")});
        EXPECT_NE(f.result(), int(QDialog::Accepted));
    }
    // The journal refuses its rows: the detail row written before goes too, and the batch goes on.
    c->execute(QStringLiteral("Drop Table XUnconvty"));
    // This run goes through the popup, so it passes the check that stopped the first dialog and
    // gets as far as the writes.
    TDOptGradeF f(&list);
    runMove(f, QStringLiteral("预科1班"));
    // Opening, blank, two failures, blank and closing make six lines. The second failure shows
    // that the first did not end the batch, and 李四 comes first because the selection is worked
    // from its end.
    ASSERT_EQ(resultLines.size(), 6);
    EXPECT_TRUE(resultLines.at(2).startsWith(QStringLiteral("学生 [李四] 处理失败：")));
    EXPECT_TRUE(resultLines.at(3).startsWith(QStringLiteral("学生 [张三] 处理失败：")));
    EXPECT_EQ(count("Select Count(*) From XDegrade"), 0);
    // All three are still in the source class: the two whose moves failed, and 周八, who was not
    // selected.
    EXPECT_EQ(count("Select Count(*) From XStudents Where ClassID=:C", {{"C", classA}}), 3);
}

// Both schools' classes are offered, so 一年级1班 appears twice, and even the student's own class is
// in the list. Choices that do not fit are refused when the move runs, not hidden here.
TEST_F(Placement, ClassPopupOffersEveryCurrentClassBetweenCodesAndToday)
{
    select({"张三"});
    TDOptGradeF f(&list);
    // Turns a menu into text with a dash for each separator, so that the order and grouping can be
    // compared in one step.
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(captions(f.PopupFor(QStringLiteral("DstClass"))),
              (QStringList{"-", "一年级1班", "一年级2班", "二年级1班", "预科1班", "一年级1班", "-", "[未录入降级属性]"}));
    EXPECT_EQ(captions(f.PopupFor(QStringLiteral("ChgDate"))), (QStringList{"-", "2026-3-2", "-", "[未录入降级属性]"}));
    // Opening the popup as the double click does adds the classes only once.
    QMenu* m = f.PopupFor(QStringLiteral("DstClass"));
    emit m->aboutToShow();
    // Five classes, two separators and the placeholder entry make 8. A second filling would raise
    // the number.
    EXPECT_EQ(captions(m).size(), 8);
    pick(f.PopupFor(QStringLiteral("DstClass")), QStringLiteral("预科1班"));
    // One pick sets both the target's ID and graduation date, which the move uses, and the text
    // shown in the cell.
    EXPECT_EQ(f.Target().id, classLate);
    EXPECT_EQ(f.Target().overDate, QDate(2030, 7, 1));
    EXPECT_EQ(f.PropertyValue(QStringLiteral("DstClass")), QStringLiteral("预科1班"));
}

// Drives an arrival window: values by column, the class picked from the popup.
template <class W>
void fillArrival(W& f, const QString& name, const QString& className, const QString& note = {})
{
    // Sets every value an arrival requires and leaves the note at its placeholder unless one is
    // given. Both arrival windows use these column names, so the one template serves them both.
    f.SetPropertyValue(QStringLiteral("Name"), name);
    f.SetPropertyValue(QStringLiteral("Sex"), QStringLiteral("女"));
    f.SetPropertyValue(QStringLiteral("InDate"), QStringLiteral("2026-2-20"));
    f.SetPropertyValue(QStringLiteral("From"), QStringLiteral("河西一中"));
    Placement::pick(f.PopupFor(QStringLiteral("ToClass")), className);
    if (!note.isEmpty())
        f.SetPropertyValue(QStringLiteral("Note"), note);
}

// Uses one window for two runs with the same name, to show that the values are reset in between,
// that the picked class is kept, and that an equal name does not count as the same student.
TEST_F(Placement, BorrowingInEntersOneStudentPerRunAndResetsTheValues)
{
    TDBorrowF f;
    EXPECT_EQ(f.Button1->text(), QStringLiteral("借入(&O)"));
    fillArrival(f, QStringLiteral("王敏"), QStringLiteral("预科1班"), QStringLiteral("半年"));
    seams.prompter.yes();
    f.Button1->click();
    EXPECT_EQ(resultLines, (QStringList{"开始对学生 [王敏 ] 进行借入处理……", " ", "学生 [王敏] 已成功进行借入处理！", " ",
                                        "学生 [王敏] 借读处入结束！"}));
    EXPECT_EQ(resultImages, (QList<int>{0, -1, 1, -1, 0}));
    // A successful run puts the cells back to the placeholder but keeps the picked class ID, ready
    // for the next student in the same class.
    EXPECT_EQ(f.PropertyValue(QStringLiteral("Name")), QStringLiteral("[未录入借读属性]"));
    EXPECT_EQ(f.PickedClassID(), classLate);
    // The window is never shown here, so isHidden() is true and the check rests on the result: a
    // finished arrival must not accept the dialog, whereas a finished move does.
    EXPECT_FALSE(f.isHidden() && f.result() == QDialog::Accepted);

    // The same name again, the class kept from the first run: a second student, the next number.
    fillArrival(f, QStringLiteral("王敏"), QStringLiteral("预科1班"));
    seams.prompter.yes();
    f.Button1->click();
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"真的要对当前学生进行借入处理吗？", "真的要对当前学生进行借入处理吗？"}));
    // A borrowed student is entered with state 103, while a transfer is entered with 101. Both get
    // kind 1.
    EXPECT_EQ(count("Select Count(*) From XStudents Where Name='王敏' and Sex='女' and ClassID=:C and "
                    "InSchoolDate='2026-02-20' and State=103 and StudentKind=1",
                    {{"C", classLate}}),
              2);
    // The numbers come from the class's rule with the mark 30 and go on across the runs: 3001,
    // then 3002.
    EXPECT_EQ(count("Select Count(*) From XStudents Where StudentNo In ('3001', '3002')"), 2);
    EXPECT_EQ(count("Select Count(*) From XInClassJ Where Name='王敏' and InDate='2026-02-20' and [From]='河西一中' "
                    "and ToClass='预科1班' and ClassID=:C and StudentNo In ('3001', '3002')",
                    {{"C", classLate}}),
              2);
    EXPECT_EQ(count("Select Count(*) From XInClassJ Where Note='半年'"), 1);
    // An arrival writes a single journal row, under the new class with ChangeKind 0. There is no
    // old class to file a second one under, so the place of origin stands in SrcClass.
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where UnconvKind='借入' and UnconvDate='2026-02-20' and "
                    "SrcClass='河西一中' and DstClass='预科1班' and ChangeKind=0 and ClassID=:C",
                    {{"C", classLate}}),
              2);
    // Only the first run had a note. The Null in the second shows that the reset stopped 半年 from
    // being carried over.
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where Note Is Null"), 1);
}

// Each case breaks one condition and meets the others: the sex never set, the sex set to empty, a
// day that does not exist (February 30), and a class typed but not picked. The note is left out
// throughout, as it is optional.
TEST_F(Placement, ArrivalStopsBeforeWritingOnUnsetBadOrUnpickedValues)
{
    struct Case {
        QList<QPair<QString, QString>> values;
        bool pickClass;
        QString message;
    } cases[] = {
        {{{"Name", "王敏"}, {"InDate", "2026-2-20"}, {"From", "河西一中"}}, true, "您必须设置备注外的各项转入属性值!"},
        {{{"Name", "王敏"}, {"Sex", ""}, {"InDate", "2026-2-20"}, {"From", "河西一中"}}, true,
         "您必须设置备注外的各项转入属性值!"},
        {{{"Name", "王敏"}, {"Sex", "女"}, {"InDate", "2026-2-30"}, {"From", "河西一中"}}, true,
         "您录入的日期型数据有误，请重新录入！"},
        {{{"Name", "王敏"}, {"Sex", "女"}, {"InDate", "2026-2-20"}, {"From", "河西一中"}, {"ToClass", "预科1班"}},
         false, "请从弹出列表中选择转入班级！"},
    };
    for (const Case& k : cases) {
        // The prompter outlives the windows, so it is cleared for each case to leave only that
        // case's message to compare.
        seams.prompter.clear();
        TDJoinSchF f;
        for (const auto& [column, value] : k.values)
            f.SetPropertyValue(column, value);
        if (k.pickClass)
            pick(f.PopupFor(QStringLiteral("ToClass")), QStringLiteral("预科1班"));
        f.Button1->click();
        EXPECT_EQ(seams.prompter.messages(), QStringList{k.message});
        // The entered values stay in the window after a stop, so the user can correct the one that
        // is wrong.
        EXPECT_EQ(f.PropertyValue(QStringLiteral("Name")), QStringLiteral("王敏"));
    }
    // The three students are those the fixture added.
    EXPECT_EQ(count("Select Count(*) From XStudents"), 3);
    EXPECT_EQ(count("Select Count(*) From XInClassZ"), 0);
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
}

// With the journal table gone the run fails part way. The student row and the XInClassZ row must
// both be undone, since either one alone would leave a half-entered student.
TEST_F(Placement, TransferInIsAllOrNothingAndKeepsTheValuesOnFailure)
{
    TDJoinSchF f;
    fillArrival(f, QStringLiteral("赵敏"), QStringLiteral("二年级1班"));
    c->execute(QStringLiteral("Drop Table XUnconvty"));
    seams.prompter.yes();
    f.Button1->click();
    EXPECT_TRUE(resultLines.isEmpty()); // not shown
    EXPECT_EQ(count("Select Count(*) From XStudents"), 3);
    EXPECT_EQ(count("Select Count(*) From XInClassZ"), 0);
    // The cells are reset only after a success, so the user can try again without typing
    // everything anew.
    EXPECT_EQ(f.PropertyValue(QStringLiteral("Name")), QStringLiteral("赵敏"));
    EXPECT_EQ(seams.prompter.shown().size(), 2u); // the question and the error
}

// The first student of 二年级1班 gets 2001 from the mark 20. Transfers have a detail table of their
// own, XInClassZ, where borrowing uses XInClassJ.
TEST_F(Placement, TransferInWritesTheStateAndTheKindOfItsOwn)
{
    TDJoinSchF f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("学生转入管理"));
    fillArrival(f, QStringLiteral("赵敏"), QStringLiteral("二年级1班"));
    seams.prompter.yes();
    f.Button1->click();
    EXPECT_EQ(resultLines.value(4), QStringLiteral("学生 [赵敏] 转入处理结束！"));
    EXPECT_EQ(count("Select Count(*) From XStudents Where Name='赵敏' and StudentNo='2001' and State=101 and "
                    "StudentKind=1"),
              1);
    EXPECT_EQ(count("Select Count(*) From XInClassZ Where StudentNo='2001'"), 1);
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where UnconvKind='转入' and StudentNo='2001'"), 1);
}

TEST_F(Placement, HubOpensTheMoveAndArrivalWindows)
{
    c->execute(QStringLiteral("Update XStudents Set State=101"));
    TDSduMlgF hub;
    for (const char* key : {"OptGrade", "SkipGrade", "ChangeClass", "Borrow", "JoinSch"}) {
        EXPECT_TRUE(hub.toolButton(QString::fromUtf8(key))->isEnabled()) << key;
    }
    hub.ListView1->selectAll();
    // Each handler rejects its window at once, so this test covers only the way from the hub's key
    // to the right dialog class, and nothing is moved or entered.
    seams.modal.once("TDOptGradeF", [](QDialog&) { return int(QDialog::Rejected); });
    seams.modal.once("TDBorrowF", [](QDialog&) { return int(QDialog::Rejected); });
    hub.runChange(QStringLiteral("OptGrade"));
    hub.runChange(QStringLiteral("Borrow"));
    EXPECT_TRUE(seams.modal.opened().contains(QStringLiteral("TDOptGradeF")));
    EXPECT_TRUE(seams.modal.opened().contains(QStringLiteral("TDBorrowF")));
}

} // namespace
