/*
 * Runs student enrolment from admission through class placement and numbering to registration
 * against a temporary installation with a real SQLite database. Admitted students are rows of
 * XToSchool, where class -1 with the number "未分配" means not yet placed; placing changes that row,
 * and registering moves it to XStudents. One group of tests calls the enrolment functions
 * directly, the other drives the windows with scripted answers to prompts and handlers for modal
 * dialogs. Both check the result by reading the tables again. Answers and dialog handlers have to
 * be set before the action that asks for them, and the fixture's window helpers work only after
 * open().
 */
#include "framework/helpers/BusyBatch.h"
#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "student/enrolment/Enrolment.h"
#include "student/shell/LMain.h"
#include "student/enrolment/LSetClass.h"
#include "student/enrolment/LToShl.h"
#include "framework/helpers/BusyBatch.h"
#include "platform/db/Error.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace rolvane;

namespace {

// A school with a grade of two numbered classes (A "01nn", B "02nn") and a class C without rules.
struct Enrol : ::testing::Test {
    testsupport::Seams seams;
    // Must stay above dml, which takes its path from it during construction.
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    // Points into dml and owns nothing. The tests, their raw SQLite calls and the windows all work
    // on this database.
    db::Connection* c = &dml.ADOConnShared;
    // Stays null in tests that call the enrolment functions directly; node(), select(),
    // captions(), selectNames() and rowOf() all dereference it.
    std::unique_ptr<TLToShlF> w;
    QString school;
    int grade = 0, classA = 0, classB = 0, classC = 0;

    Enrol()
    {
        // The clock is global state, so the destructor resets it; otherwise the fixed date would
        // leak into later tests.
        ui::Clock::set(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
        // An ASSERT macro returns from the function and so cannot be used in a constructor; a
        // failed open is recorded, and construction goes on.
        EXPECT_TRUE(dml.open());
        school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        // A unit's code is its parent's code plus one character: the grade is school + "0" and its
        // classes add "0" and "1". Class C hangs directly under the school at level 2, so listing
        // the grade does not include it.
        grade = unit(school + "0", "一年级", school, 2, 0);
        classA = unit(school + "00", "一年级1班", school + "0", 3, 1);
        classB = unit(school + "01", "一年级2班", school + "0", 3, 1);
        classC = unit(school + "1", "特长班", school, 2, 1);
        // The marks become the first two digits of the numbers: "1" gives 01nn and "2" gives 02nn.
        // Class C gets no rules on purpose.
        rules(classA, "1");
        rules(classB, "2");
    }
    ~Enrol() override
    {
        // The window goes first, while the connection in dml still exists; the global pointer to
        // it is then cleared so that it does not dangle.
        w.reset();
        LToShlF = nullptr;
        ui::Clock::reset();
    }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind);
    }
    // A two-digit class mark and a two-digit sequence.
    void rules(int cls, const char* mark)
    {
        // The parts are joined in ValueIndex order, each filled to RoleLen digits: mark "1"
        // becomes "01", the first sequence value "01", and the number "0101".
        c->execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                                  "values (:U, 1, '班号', 0, 2, :V)"),
                   {{"U", cls}, {"V", QString::fromUtf8(mark)}});
        c->execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                                  "values (:U, 2, '顺序号', 0, 2, '自动')"),
                   {{"U", cls}});
    }
    // Writes the row directly, without the placement code, so a test can start from any class and
    // number. The defaults are the unplaced state that UndoPlacement also restores.
    int admit(const char* name, const char* sex, double score, int cls = -1, const char* no = "未分配")
    {
        c->execute(QStringLiteral("Insert Into XToSchool (ClassID, StudentNo, Name, Sex, Score, NativePlace, BornDate, "
                                  "HomeAddress, Tel) Values (:C, :S, :N, :X, :P, '河东', :B, '东街1号', '5551234')"),
                   {{"C", cls}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"X", QString::fromUtf8(sex)},
                    {"P", score}, {"B", QDate(2012, 5, 6)}});
        // The highest ID is the row just inserted, because nothing else adds rows to the table in
        // between.
        return c->scalar(QStringLiteral("Select Max(ID) from XToSchool")).toInt();
    }
    QVariant value(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p); }
    QString numberOf(int id)
    {
        return value(QStringLiteral("Select StudentNo from XToSchool where ID=:I"), {{"I", id}}).toString();
    }
    int classOf(int id) { return value(QStringLiteral("Select ClassID from XToSchool where ID=:I"), {{"I", id}}).toInt(); }
    // Name -> class ID and number of every admitted student.
    QMap<QString, QPair<int, QString>> placements()
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select Name, ClassID, StudentNo From XToSchool"));
        q.open();
        // Keyed by name, so two students of the same name would collapse into one entry; tests
        // that use this give each student a different name.
        QMap<QString, QPair<int, QString>> out;
        for (q.first(); !q.eof(); q.next())
            out[q.field(0).asString()] = {q.field(1).asInteger(), q.field(2).asString()};
        return out;
    }
    // Points the 'RJ' action at a state code that exists, without which the window refuses to
    // register. The ASSERT leaves only this helper; the calling test carries on after a failure.
    void configureRegistration()
    {
        const int state = value(QStringLiteral("Select Min(ID) from XCodeData")).toInt();
        c->execute(QStringLiteral("Update XStateSet Set StateID=:S where NameEn='RJ'"), {{"S", state}});
        ASSERT_EQ(GetStateID(c, QStringLiteral("RJ")), state);
    }
    // Keeps the global LToShlF in step with w, as the destructor expects. The window comes up on
    // the unplaced students, so rows meant for that first list are admitted before this call.
    TLToShlF& open()
    {
        w = std::make_unique<TLToShlF>();
        LToShlF = w.get();
        return *w;
    }
    ui::TreeNode* node(const QString& caption)
    {
        return w->TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == caption; });
    }
    void select(ui::TreeNode* n) { w->TreeView1->setCurrentItem(n); }
    // Column 0 is the item's caption, the student number; column n is subItem(n - 1). So the
    // default 1 reads the name and 6 reads subItem(5), the score. An empty list yields its
    // placeholder row, not an empty result.
    QStringList captions(int column = 1) const
    {
        QStringList out;
        for (int r = 0; r < w->ListView1->count(); ++r)
            out << (column == 0 ? w->ListView1->item(r).caption : w->ListView1->item(r).subItem(column - 1));
        return out;
    }
    // Replaces the earlier selection instead of adding to it. Names that are not in the list are
    // skipped silently.
    void selectNames(const QStringList& names)
    {
        w->ListView1->clearSelection();
        for (int r = 0; r < w->ListView1->count(); ++r)
            if (names.contains(w->ListView1->item(r).subItem(0)))
                w->ListView1->setSelected(r, true);
    }
    // Gives -1 when the name is not listed. The row holds only until the list is sorted or
    // reloaded.
    int rowOf(const QString& name) const
    {
        for (int r = 0; r < w->ListView1->count(); ++r)
            if (w->ListView1->item(r).subItem(0) == name)
                return r;
        return -1;
    }
};

} // namespace

// Follows one number through its life: given at the first placement by the rules of that class,
// kept on a move, so 0101 stays although class B numbers 02nn, and dropped only when the placement
// is undone.
TEST_F(Enrol, ManualPlacementGivesNumbersOnceAndUndoingTakesThemBack)
{
    const int a = admit("甲", "男", 500), b = admit("乙", "女", 600), typed = admit("丙", "男", 400);
    EXPECT_EQ(AssignToClass(c, a, classA), QStringLiteral("0101"));
    EXPECT_EQ(AssignToClass(c, b, classA), QStringLiteral("0102"));
    // Sent on to another class, a student keeps its number.
    EXPECT_EQ(AssignToClass(c, a, classB), QStringLiteral("0101"));
    EXPECT_EQ(classOf(a), classB);
    // A class without rules gives "-1", which is stored.
    EXPECT_EQ(AssignToClass(c, typed, classC), QStringLiteral("-1"));
    EXPECT_EQ(numberOf(typed), QStringLiteral("-1"));
    // Gives the second student a typed number, so the loop below shows that undoing clears typed
    // and generated numbers alike.
    SetStudentNo(c, typed, QStringLiteral("7777"));
    for (int id : {a, typed}) {
        UndoPlacement(c, id);
        EXPECT_EQ(classOf(id), -1);
        EXPECT_EQ(numberOf(id), QStringLiteral("未分配"));
    }
    // A student who is gone is an error, not a silent no-op.
    EXPECT_THROW(AssignToClass(c, 99999, classA), db::Error);
}

TEST_F(Enrol, NumberCorrectionAcceptsDigitsNotGivenElsewhere)
{
    const int a = admit("甲", "男", 500, classA, "0101");
    admit("乙", "女", 600, classA, "0102");
    // A student who is already registered. Its number must block 0199 just as the admitted
    // student's blocks 0102, so the check has to look in both tables.
    c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name) Values (:C, '0199', '丁')"), {{"C", classA}});
    const struct {
        const char* typed;
        NumberCheck expected;
    } cases[] = {
        {"", NumberCheck::NotDigits},          {"01a1", NumberCheck::NotDigits},   {" 0101", NumberCheck::NotDigits},
        {"-5", NumberCheck::NotDigits},        {"0101", NumberCheck::Unchanged},   {"0102", NumberCheck::Taken},
        {"0199", NumberCheck::Taken},          {"5120510001", NumberCheck::Accepted}, {"0105", NumberCheck::Accepted},
        // The column holds 20 characters: one more is refused, not cut.
        {"12345678901234567890", NumberCheck::Accepted}, {"123456789012345678901", NumberCheck::TooLong},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        // The third argument is the number the student has now. That is why typing 0101 again
        // counts as Unchanged and not as Taken, though the table contains it.
        EXPECT_EQ(CheckStudentNo(c, a, QStringLiteral("0101"), QString::fromUtf8(k.typed)), k.expected);
    }
}

// Each value written by admit() has to arrive in XStudents, together with the state and date
// passed to the call. The 42 is handed straight through, so no state needs to be configured here.
TEST_F(Enrol, RegistrationMovesTheRowWithItsValuesAndTheState)
{
    const int id = admit("甲", "男", 512.5, classA, "0101");
    const QString name = RegisterStudent(c, id, 42, QDate(2026, 9, 1));
    EXPECT_EQ(name, QStringLiteral("甲"));
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XToSchool")).toInt(), 0);
    db::Query q(c);
    q.setSql(QStringLiteral("Select * From XStudents"));
    q.open();
    // Has to stop the test on failure, since the reads below need a current row.
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_NE(q.fieldByName(QStringLiteral("ID")).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ClassID")).asInteger(), classA);
    EXPECT_EQ(q.fieldByName(QStringLiteral("StudentNo")).asString(), QStringLiteral("0101"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("男"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NativePlace")).asString(), QStringLiteral("河东"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("HomeAddress")).asString(), QStringLiteral("东街1号"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Tel")).asString(), QStringLiteral("5551234"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("BornDate")).asDate(), QDate(2012, 5, 6));
    EXPECT_EQ(q.fieldByName(QStringLiteral("InSchoolDate")).asDate(), QDate(2026, 9, 1));
    EXPECT_EQ(q.fieldByName(QStringLiteral("State")).asInteger(), 42);
    EXPECT_EQ(q.fieldByName(QStringLiteral("StudentKind")).asInteger(), 0);
}

// Registering writes one table and deletes from another, and both must succeed or neither. The
// trigger makes the delete fail, which must leave no copy in XStudents and the admitted row
// untouched.
TEST_F(Enrol, ARefusedRegistrationKeepsTheAdmittedRow)
{
    const int id = admit("甲", "男", 500, classA, "0101");
    ASSERT_EQ(sqlite3_exec(c->handle(),
                           "CREATE TRIGGER no_delete BEFORE DELETE ON XToSchool BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(RegisterStudent(c, id, 42, QDate(2026, 9, 1)), db::Error);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XStudents")).toInt(), 0);
    EXPECT_EQ(numberOf(id), QStringLiteral("0101"));
    // The failed call must also close its transaction, or later work on this shared connection
    // would run inside it.
    EXPECT_FALSE(c->inTransaction());
}

TEST_F(Enrol, AutoByScoreFillsClassesInScoreOrderWithNewNumbers)
{
    // The best already carries a number: the automatic run numbers anew.
    admit("s1", "男", 90, -1, "0150");
    admit("s2", "女", 80);
    admit("s3", "男", 70);
    admit("s4", "女", 70);
    admit("s5", "男", 60);
    QStringList log;
    QList<int> placedIds;
    AutoAssignSink sink;
    sink.line = [&](const QString& t, int) { log << t; };
    sink.placed = [&](int id) { placedIds << id; };
    // Each target is the class ID as text, its name and its quota. The quotas take 2 + 1 = 3 of
    // the five students, so two must remain unplaced.
    const std::vector<TClassInfo> targets{{QString::number(classA), QStringLiteral("一年级1班"), 2},
                                          {QString::number(classB), QStringLiteral("一年级2班"), 1}};
    EXPECT_EQ(AutoAssignByScore(c, targets, 5, sink), 3);
    const auto p = placements();
    // The sequence continues from the highest number with the class mark, and s1's own old 0150
    // counts: s1 gets 0151 and s2 gets 0152. Class B has no numbers yet and starts at 0201.
    EXPECT_EQ(p["s1"], qMakePair(classA, QStringLiteral("0151")));
    EXPECT_EQ(p["s2"], qMakePair(classA, QStringLiteral("0152")));
    // Equal scores at the boundary: only the quota is taken, in admission order.
    EXPECT_EQ(p["s3"], qMakePair(classB, QStringLiteral("0201")));
    // s4 has the same 70 points as s3 but was admitted later, and class B's single place is
    // already gone.
    EXPECT_EQ(p["s4"], qMakePair(-1, QStringLiteral("未分配")));
    EXPECT_EQ(p["s5"].first, -1);
    EXPECT_EQ(placedIds.size(), 3);
    // The opening line reports the total passed by the caller, the closing one the number really
    // placed.
    EXPECT_EQ(log.first(), QStringLiteral("开始对 5 个未分班学生进行分班处理……"));
    EXPECT_TRUE(log.contains(QStringLiteral("把 2 个学生分到[一年级1班]中……")));
    EXPECT_TRUE(log.contains(QStringLiteral("学生[ s1] 已经分到 [一年级1班] 中，给定学号为 [0151]！")));
    EXPECT_TRUE(log.contains(QStringLiteral("2 个学生已经分到 [一年级1班] 中！")));
    EXPECT_TRUE(log.contains(QStringLiteral("把 1 个学生分到 [一年级2班] 中……")));
    EXPECT_EQ(log.last(), QStringLiteral("3 个学生分班工作完成！"));
}

// In each pass every class with room takes the best remaining boy, then the best remaining girl.
// With quotas 3 and 3, pass one gives A b1 and g1, and B b2 and g2; in pass two A takes b3 and is
// full, and B finds no boy left and takes g3.
TEST_F(Enrol, AutoBySexAndScoreDealsOutInPassesAndNumbersBoyGirl)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> students; // name, sex; best first
        int quotaA, quotaB;
        QMap<QString, QPair<int, QString>> expected; // by name; class 0 = A, 1 = B, -1 none
    };
    // In the second case there are no girls to take, and a class does not take a second boy
    // instead: A gets b1 and B b2, then A b3 and B b4. In the third, class B's place stays empty
    // because x is in neither list, so the passes must end when both lists are used up, not only
    // when the quotas are met.
    const std::vector<Case> cases{
        {"the worked example",
         {{"b1", "男"}, {"g1", "女"}, {"b2", "男"}, {"g2", "女"}, {"b3", "男"}, {"g3", "女"}},
         3, 3,
         {{"b1", {0, "0101"}}, {"g1", {0, "0102"}}, {"b3", {0, "0103"}},
          {"b2", {1, "0201"}}, {"g2", {1, "0202"}}, {"g3", {1, "0203"}}}},
        {"boys only: one per class and pass",
         {{"b1", "男"}, {"b2", "男"}, {"b3", "男"}, {"b4", "男"}},
         2, 2,
         {{"b1", {0, "0101"}}, {"b3", {0, "0102"}}, {"b2", {1, "0201"}}, {"b4", {1, "0202"}}}},
        {"a student without sex is in neither list; the passes still end",
         {{"b1", "男"}, {"x", ""}, {"g1", "女"}},
         2, 1,
         {{"b1", {0, "0101"}}, {"g1", {0, "0102"}}, {"x", {-1, "未分配"}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rows left from the case before would carry the sequence on, and the expected numbers
        // start at 01 each time.
        c->execute(QStringLiteral("Delete From XToSchool"));
        // Falls by one per student, so the order in which a case lists its students is their score
        // order.
        double score = 100;
        for (const auto& [name, sex] : k.students)
            admit(name, sex, score--);
        const std::vector<TClassInfo> targets{{QString::number(classA), QStringLiteral("A"), k.quotaA},
                                              {QString::number(classB), QStringLiteral("B"), k.quotaB}};
        QStringList log;
        AutoAssignSink sink;
        sink.line = [&](const QString& t, int) { log << t; };
        AutoAssignBySexAndScore(c, targets, int(k.students.size()), sink);
        const auto p = placements();
        for (auto it = k.expected.begin(); it != k.expected.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // The table uses 0 and 1 for the two classes; here they become the real unit IDs, and
            // anything else the unplaced -1.
            const int cls = it.value().first == 0 ? classA : it.value().first == 1 ? classB : -1;
            EXPECT_EQ(p[it.key()], qMakePair(cls, it.value().second));
        }
        // Numbering is a step of its own after the dealing out, announced by its own line in the
        // log.
        EXPECT_TRUE(log.contains(QStringLiteral("开始对已分班学生自动生成学号……")));
    }
}

// Walks through one session: the unplaced list, a drop onto a class, the lists of the grade and of
// a class, and undoing. Each step starts from the rows the step before left behind.
TEST_F(Enrol, WindowListsAssignsAndUndoes)
{
    const int low = admit("低分", "男", 300.5), high = admit("高分", "女", 610), mid = admit("中分", "男", 450);
    // Already in class B, so it must be missing from the unplaced list and appear later under the
    // grade.
    admit("已分", "男", 500, classB, "0201");
    open();
    EXPECT_EQ(w->TreeView1->currentNode(), w->NoClassNode);
    EXPECT_EQ(w->NoClassNode->text(0), QStringLiteral("未分班学生"));
    // Highest score first; scores with two decimals.
    EXPECT_EQ(captions(), (QStringList{"高分", "中分", "低分"}));
    EXPECT_EQ(captions(6), (QStringList{"610.00", "450.00", "300.50"}));
    EXPECT_EQ(w->ListView1->item(0).imageIndex, 7);
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("未分班学生有3个学生。"));
    // One entry for each of the three classes, including C without rules; the grade is not a
    // destination.
    EXPECT_EQ(w->N_SendTo->actions().size(), 3);

    // Drag and drop: only onto a class that is not the listed node.
    EXPECT_FALSE(w->TreeView1->canDropOn(w->ListView1, node(QStringLiteral("一年级"))));
    // The grade is refused because students can only be placed in a class, not in a unit above it.
    EXPECT_TRUE(w->TreeView1->canDropOn(w->ListView1, node(QStringLiteral("一年级1班"))));

    selectNames({"高分", "低分"});
    w->updateMenu();
    EXPECT_TRUE(w->N_SendTo->isEnabled());
    EXPECT_TRUE(w->N_AutoClass->isEnabled());
    // Registration needs a class first, so it is disabled while the unplaced students are listed.
    EXPECT_FALSE(w->N_Register->isEnabled());
    w->TreeView1->dropFromList(w->ListView1, node(QStringLiteral("一年级1班")));
    EXPECT_EQ(captions(), (QStringList{"中分"}));
    // The selected rows are placed from the top of the list down, so the higher score gets the
    // first number.
    EXPECT_EQ(numberOf(high), QStringLiteral("0101"));
    EXPECT_EQ(numberOf(low), QStringLiteral("0102"));
    EXPECT_EQ(classOf(mid), -1);

    // The grade lists its whole branch.
    select(node(QStringLiteral("一年级")));
    // Sorted by score across both classes: 610, 500, 300.5. The middle student is still unplaced
    // and does not appear.
    EXPECT_EQ(captions(), (QStringList{"高分", "已分", "低分"}));
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("一年级有3个学生。"));

    select(node(QStringLiteral("一年级1班")));
    selectNames({"高分"});
    // Sending a student to the class it is already in must stop with a message and change nothing.
    w->assignTo(classA, QStringLiteral("一年级1班"));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("选定的学生已经在此班级中！"));
    EXPECT_EQ(classOf(high), classA);

    // Undo, answered No then Yes.
    seams.prompter.no();
    w->undoPlacement();
    EXPECT_EQ(classOf(high), classA);
    seams.prompter.yes();
    selectNames({"高分", "低分"});
    w->undoPlacement();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("真的要取消选定的学生的分班处理吗？"));
    EXPECT_EQ(classOf(high), -1);
    EXPECT_EQ(numberOf(low), QStringLiteral("未分配"));
    // An empty list still has one row, the placeholder, so a count of 1 does not by itself mean
    // that there is a student.
    ASSERT_EQ(w->ListView1->count(), 1);
    EXPECT_TRUE(w->ListView1->hasPlaceholder());
    EXPECT_EQ(w->ListView1->item(0).caption, QStringLiteral("没有学生数据。"));
}

// Another copy holds the write lock: the first student that times out asks whether to go on; "no"
// leaves the rest as they were.
TEST_F(Enrol, ABusyDatabaseAsksWhetherToGoOnPlacing)
{
    admit("甲", "男", 500);
    admit("乙", "女", 400);
    admit("丙", "男", 300);
    open();
    // A short timeout keeps the test quick, since the write to the locked database waits this long
    // before it fails.
    c->setBusyTimeout(50);
    // A second connection to the same file stands for the other copy of the program; its
    // transaction stays open throughout assignTo().
    db::Connection other(c->fileName());
    other.open();
    other.beginTransaction();
    selectNames({"甲", "乙", "丙"});
    seams.prompter.no();
    w->assignTo(classA, QStringLiteral("一年级1班"));
    other.rollback();
    ASSERT_GE(seams.prompter.texts().size(), 2);
    EXPECT_EQ(seams.prompter.texts().value(0), fw::busyBatchQuestion(QStringLiteral("甲")));
    EXPECT_EQ(seams.prompter.texts().size(), 2); // the question, then the list of who was not placed
    EXPECT_TRUE(seams.prompter.texts().value(1).contains(db::busyMessage()));
    // After "no" the loop ends, so the second student was never tried and must not be reported as
    // failed.
    EXPECT_FALSE(seams.prompter.texts().value(1).contains(QStringLiteral("乙")));
    EXPECT_EQ(value(QStringLiteral("Select Count(*) From XToSchool Where ClassID<>-1")).toInt(), 0);
    EXPECT_EQ(captions(), (QStringList{"甲", "乙", "丙"}));
}

// A refused edit returns false and leaves the old number in the row; an accepted one is written to
// the database at once. Then the sort menus are checked against each other and against the
// drop-down button.
TEST_F(Enrol, WindowCorrectsNumbersAndSorts)
{
    admit("Bob", "男", 300, classA, "0101");
    admit("alice", "女", 500, classA, "0102");
    open();
    select(node(QStringLiteral("一年级1班")));
    const int bob = rowOf(QStringLiteral("Bob"));
    EXPECT_FALSE(w->ListView1->finishEdit(bob, QStringLiteral("01x")));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("学生编号只能为数字！"));
    EXPECT_EQ(w->ListView1->item(bob).caption, QStringLiteral("0101"));
    EXPECT_FALSE(w->ListView1->finishEdit(bob, QStringLiteral("0102")));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("此学生编号已经存在！"));
    EXPECT_TRUE(w->ListView1->finishEdit(bob, QStringLiteral("5120510001")));
    EXPECT_EQ(value(QStringLiteral("Select StudentNo from XToSchool where Name='Bob'")).toString(),
              QStringLiteral("5120510001"));

    w->SortItems2[TLToShlF::ByName]->trigger();
    // The sort ignores case: by character code "Bob" would come before "alice".
    EXPECT_EQ(captions(), (QStringList{"alice", "Bob"}));
    // The sort entries exist in two menus; triggering one in the second must also move the check
    // mark in the first.
    EXPECT_TRUE(w->SortItems1[TLToShlF::ByName]->isChecked());
    EXPECT_FALSE(w->SortItems1[TLToShlF::ByScore]->isChecked());
    // The drop-down button chooses the entry after the checked one, the first after the last.
    w->ToolButton3->click();
    EXPECT_EQ(w->sortColumn(), TLToShlF::BySex);
    w->chooseSort(TLToShlF::ByScore);
    w->ToolButton3->click();
    // The score is the last entry, so the next click wraps round to the number.
    EXPECT_EQ(w->sortColumn(), TLToShlF::ByNumber);
    EXPECT_EQ(captions(0), (QStringList{"0102", "5120510001"}));
}

// Tries registration under each condition that must stop it, then lets it through: unplaced
// students listed, no valid state, answered No, answered Yes. Until the last, no row may move.
TEST_F(Enrol, WindowRegistersTheSelectedStudentsOfABranch)
{
    admit("甲", "男", 500, classA, "0101");
    admit("乙", "女", 400, classB, "0201");
    admit("丙", "男", 300, classB, "0202");
    admit("未分", "男", 200);
    open();

    // Nothing happens under "未分班学生".
    selectNames({"未分"});
    w->registerStudents();
    EXPECT_TRUE(seams.prompter.shown().empty());

    select(node(QStringLiteral("一年级")));
    selectNames({"甲", "乙"});
    // 999 is meant to match no state code, so the action counts as not configured and registering
    // stops before it asks for confirmation.
    c->execute(QStringLiteral("Update XStateSet Set StateID=999 where NameEn='RJ'"));
    w->registerStudents();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有配置此动作发生后的学生状态，请配置！"));
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XStudents")).toInt(), 0);

    configureRegistration();
    seams.prompter.no();
    w->registerStudents();
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XStudents")).toInt(), 0);
    // The log window is created only after the question is answered with Yes.
    EXPECT_EQ(w->LastLog, nullptr);

    // Forgets the earlier prompts, so that the list compared below holds only the two from this
    // run.
    seams.prompter.clear();
    seams.prompter.yes();
    w->registerStudents();
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"您真的要对选定的学生进行入籍处理吗？", "当前选定学生的入籍处理工作完成！"}));
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XStudents where InSchoolDate is not null")).toInt(), 2);
    // Left are the third student, who was not selected, and the unplaced one, who is not under the
    // grade and so is missing from the list below.
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XToSchool")).toInt(), 2);
    EXPECT_EQ(captions(), (QStringList{"丙"}));
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("一年级有1个学生。"));
    ASSERT_NE(w->LastLog, nullptr);
    QStringList lines;
    for (int r = 0; r < w->LastLog->InfoListView->count(); ++r)
        lines << w->LastLog->InfoListView->item(r).caption;
    EXPECT_EQ(lines, (QStringList{"开始对选定的学生进行入籍处理……", "学生 [甲] 已成功入籍。", "学生 [乙] 已成功入籍。", "",
                                  "当前选定学生的入籍处理工作完成！"}));
    EXPECT_TRUE(w->LastLog->BitBtn1->isEnabled());
    EXPECT_EQ(w->LastLog->ProgressBar1->value(), 2);

    // The last one: the list shows the placeholder, the status bar 0.
    seams.prompter.yes();
    selectNames({"丙"});
    w->registerStudents();
    EXPECT_TRUE(w->ListView1->hasPlaceholder());
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("一年级有0个学生。"));
}

TEST_F(Enrol, PrintingAndAutomaticAssignmentGuards)
{
    open();
    w->printList();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有可打印的数据！"));
    w->autoAssign();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("列表中没有学生！"));
    select(node(QStringLiteral("一年级")));
    // The grade has no students either, yet the message is about the node: autoAssign() checks
    // that unplaced students are listed before it checks for an empty list.
    w->autoAssign();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("只有对未分班的学生才能进行自动分班处理！"));

    // Admitted after the window was opened; selecting the class below makes the list read the new
    // row.
    admit("甲", "男", 500, classA, "0101");
    select(node(QStringLiteral("一年级1班")));
    QString caption;
    int rows = 0;
    // The handler runs when printList() shows the report dialog. The cast relies on the class name
    // given here matching the dialog that arrives.
    seams.modal.once(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        caption = g.windowTitle();
        rows = g.ClientDataSet1.recordCount();
        EXPECT_TRUE(g.RepFileName.endsWith(QStringLiteral("ToShl.rep")));
        return 0;
    });
    w->printList();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(caption, QStringLiteral("报表管理器 -- 学生学籍报表"));
}

TEST_F(Enrol, AutomaticAssignmentDialogFlow)
{
    // Gives five students named "0" to "4" with scores from 100 down to 96, three boys and two
    // girls in turn.
    for (int i = 0; i < 5; ++i)
        admit(QString::number(i).toUtf8().constData(), i % 2 ? "女" : "男", 100 - i);
    open();
    // Plays the user inside the modal dialog: choose the targets, set the quotas, start. Each
    // refused start leaves the dialog open, so the next step corrects just the condition that was
    // reported.
    seams.modal.once(QStringLiteral("TLSetClassF"), [&](QDialog& d) {
        auto& s = static_cast<TLSetClassF&>(d);
        EXPECT_EQ(s.Label2->text(), QStringLiteral("未分班学生总数：5"));
        EXPECT_FALSE(s.StartButton->isEnabled());
        EXPECT_EQ(s.ClassListView->item(0).caption, QStringLiteral("没有目标班级。"));
        s.SourceClassView->setCurrentRow(0);
        s.addSelected();
        s.SourceClassView->setCurrentRow(0);
        s.addSelected();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("此班级已在列表中！"));
        s.addAll();
        // One class was already a target, so adding all brings in only the other two and makes no
        // duplicate.
        EXPECT_EQ(s.ClassListView->count(), 3);
        s.ClassListView->setCurrentRow(2);
        s.removeSelected(); // 特长班 without rules
        s.StartButton->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("请先给所有班级分配学生名额！"));
        EXPECT_FALSE(s.ClassListView->finishEdit(0, QStringLiteral("x")));
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("只能为数字！"));
        EXPECT_FALSE(s.ClassListView->finishEdit(0, QStringLiteral("0")));
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("不能小于1！"));
        // Both refused entries leave the quota unset; neither "x" nor 0 replaces it.
        EXPECT_EQ(s.ClassListView->item(0).caption, QStringLiteral("未设置"));
        // 3 + 3 = 6 places for five students is refused at the next start; lowering the second
        // quota to 2 makes it exactly 5.
        EXPECT_TRUE(s.ClassListView->finishEdit(0, QStringLiteral("3")));
        EXPECT_TRUE(s.ClassListView->finishEdit(1, QStringLiteral("3")));
        s.StartButton->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("各个班级分配的学生名额总数不能大于未分班学生总数！"));
        EXPECT_TRUE(s.ClassListView->finishEdit(1, QStringLiteral("2")));
        seams.prompter.yes();
        s.RadioButton2->setChecked(true);
        s.StartButton->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("5当前未分班学生的分班工作完成！"));
        EXPECT_EQ(s.Label3->text(), QStringLiteral("分班工作已完成！"));
        EXPECT_TRUE(s.CloseButton->isEnabled());
        return 1;
    });
    w->autoAssign();
    EXPECT_TRUE(w->ListView1->hasPlaceholder());
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("未分班学生有0个学生。"));
    // The quotas add up to the number of students, so nobody may be left over, and class A holds
    // its full three.
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XToSchool where ClassID=-1")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XToSchool where ClassID=:C"), {{"C", classA}}).toInt(), 3);
}

// Here the main window creates the enrolment window itself, so open() is not used and w stays
// null.
TEST_F(Enrol, MainWindowOpensTheEnrolmentWindow)
{
    admit("甲", "男", 500);
    admit("乙", "女", 480);
    TLMainF main;
    QAction* item = main.command(QStringLiteral("N_ToShl"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(main.toolButton(QStringLiteral("ToolButton7"))->isEnabled());
    bool opened = false;
    seams.modal.once(QStringLiteral("TLToShlF"), [&](QDialog& d) {
        // The global must point to the window while it is shown and be null again once the menu
        // command returns.
        opened = LToShlF == &d;
        d.resize(1000, 600);
        // Saves pictures of both windows only when the variable names a folder; an ordinary run
        // skips this.
        if (!qEnvironmentVariableIsEmpty("HV_SHOT_DIR")) {
            d.grab().save(qEnvironmentVariable("HV_SHOT_DIR") + QStringLiteral("/enrol.png"));
            TLSetClassF s(LToShlF);
            s.addAll();
            s.grab().save(qEnvironmentVariable("HV_SHOT_DIR") + QStringLiteral("/setclass.png"));
        }
        return 0;
    });
    item->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(LToShlF, nullptr);
}

// Triggers refuse every change to one student, 乙, while the others go through. Sending on,
// registering and the automatic run must each report that student and still finish the rest.
TEST_F(Enrol, ARefusedStudentIsReportedAndTheOthersAreHandled)
{
    admit("甲", "男", 500, classA, "0101");
    admit("乙", "女", 400, classA, "0102");
    admit("丙", "男", 300, classA, "0103");
    configureRegistration();
    ASSERT_EQ(sqlite3_exec(c->handle(),
                           "CREATE TRIGGER no_yi BEFORE DELETE ON XToSchool WHEN OLD.Name = '乙' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TRIGGER no_yi_move BEFORE UPDATE ON XToSchool WHEN OLD.Name = '乙' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    open();
    select(node(QStringLiteral("一年级1班")));

    // Sending on: the refused student stays listed and in its class.
    selectNames({"乙", "丙"});
    w->assignTo(classB, QStringLiteral("一年级2班"));
    EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("以下学生未能分班：\n乙：")));
    EXPECT_EQ(captions(), (QStringList{"甲", "乙"}));
    EXPECT_EQ(value(QStringLiteral("Select ClassID from XToSchool where Name='丙'")).toInt(), classB);

    w->selectAll();
    seams.prompter.yes();
    // Both students still listed are registered: 甲 succeeds, and 乙 fails on the delete and must
    // not leave a copy in XStudents.
    w->ToolButton2->trigger();
    EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("当前选定学生的入籍处理工作完成！\n其中 1 个学生未能入籍")));
    EXPECT_EQ(value(QStringLiteral("Select Name from XStudents")).toString(), QStringLiteral("甲"));
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XStudents")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("Select Count(*) from XToSchool where Name='乙'")).toInt(), 1);
    EXPECT_EQ(captions(), (QStringList{"乙"}));
    EXPECT_EQ(w->StatusPanel->text(), QStringLiteral("一年级1班有1个学生。"));
    ASSERT_NE(w->LastLog, nullptr);
    // Row 0 is the opening line and row 1 the student who succeeded, so the failure stands in row
    // 2.
    EXPECT_TRUE(w->LastLog->InfoListView->item(2).caption.startsWith(QStringLiteral("学生 [乙] 入籍失败：")));
    // A failed student also advances the bar, which therefore reaches the number selected.
    EXPECT_EQ(w->LastLog->ProgressBar1->value(), 2);
    EXPECT_FALSE(c->inTransaction());

    // An automatic run skips the refused student and fills the place with the next one.
    ASSERT_EQ(sqlite3_exec(c->handle(), "DROP TRIGGER no_yi_move", nullptr, nullptr, nullptr), SQLITE_OK);
    // Changes all remaining rows in one statement, which the update trigger would abort because of
    // 乙; that is why it was dropped just before and is created again below.
    c->execute(QStringLiteral("Update XToSchool Set ClassID=-1"));
    ASSERT_EQ(sqlite3_exec(c->handle(),
                           "CREATE TRIGGER no_yi_move BEFORE UPDATE ON XToSchool WHEN OLD.Name = '乙' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    admit("丁", "男", 100);
    QStringList log;
    AutoAssignSink sink;
    sink.line = [&](const QString& t, int) { log << t; };
    // There is one place: 乙 with 400 points is refused, 丙 with 300 takes it, and 丁 with 100 is no
    // longer needed. The result counts only the student really placed.
    EXPECT_EQ(AutoAssignByScore(c, {{QString::number(classA), QStringLiteral("A"), 1}}, 2, sink), 1);
    EXPECT_EQ(value(QStringLiteral("Select ClassID from XToSchool where Name='乙'")).toInt(), -1);
    EXPECT_EQ(value(QStringLiteral("Select ClassID from XToSchool where Name='丙'")).toInt(), classA);
    EXPECT_EQ(value(QStringLiteral("Select ClassID from XToSchool where Name='丁'")).toInt(), -1);
    // Exactly one failure line: the refused student is passed over once and not tried again.
    EXPECT_TRUE(log.filter(QStringLiteral("学生[ 乙] 处理失败：")).size() == 1);
}

TEST_F(Enrol, EnterInTheTargetListAlternatesBetweenEditingAndMovingOn)
{
    admit("甲", "男", 500);
    open();
    // Used without being shown modally, so its methods can be called directly. It is destroyed at
    // the end of the test body, before the fixture destroys w.
    TLSetClassF s(w.get());
    s.addAll();
    ASSERT_EQ(s.ClassListView->count(), 3);
    EXPECT_TRUE(s.ClassListView->finishEdit(0, QStringLiteral("1")));
    s.enterPressed(); // after an accepted quota: the next target
    EXPECT_EQ(s.ClassListView->currentRow(), 1);
    s.ClassListView->setCurrentRow(2);
    EXPECT_TRUE(s.ClassListView->finishEdit(2, QStringLiteral("1")));
    s.enterPressed(); // wraps to the first
    EXPECT_EQ(s.ClassListView->currentRow(), 0);
    // Emptying the list in one go and removing the last target by hand leave different hints in
    // the placeholder row; both are checked.
    s.clearTargets();
    EXPECT_EQ(s.ClassListView->item(0).subItem(0), QStringLiteral("请选择要加入的目标班级。"));
    EXPECT_FALSE(s.StartButton->isEnabled());
    s.addAll();
    for (int i = 0; i < 3; ++i) {
        // Row 0 is selected each time because the remaining targets move up after a removal.
        s.ClassListView->setCurrentRow(0);
        s.removeSelected();
    }
    EXPECT_EQ(s.ClassListView->item(0).subItem(0), QStringLiteral("在列表中单击鼠标右键可加入目标班级。"));
}
