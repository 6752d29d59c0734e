/*
 * Checks two student statistics: status changes within a period, and ages divided into sections.
 * Each is tested first through its counting functions, then through the function that fills a
 * result table, and last through its wizard. Every test builds its own School, puts in students
 * and change records by SQL, and compares the figures with ones worked out by hand. In the wizard
 * tests a handler plays the user while RunStatistic has the dialog open, and the result is then
 * read from a tab of the statistics window.
 */
#include "framework/startup/LDml.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "student/statistics/LTAgeSection.h"
#include "student/statistics/LTExceptDtl.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/TotalsStats.h"
#include "support/Installation.h"
#include "support/TableRows.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include "platform/ui/DBGrid.h"
#include <QHeaderView>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// 一年级 with 一(1)班 and 一(2)班, and 二年级 with 二(1)班.
struct School {
    // The order of declaration is the order of construction: dml needs the path from inst, c
    // points into dml, and the class and grade codes are built from school.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
    // A child's code starts with its parent's code: school + "00" and school + "01" lie under
    // school + "0", while school + "10" lies under another grade. The functions under test are
    // given these codes, whereas the records are stored with the numeric IDs.
    QString grade1 = school + "0", class11 = school + "00", class12 = school + "01", class21 = school + "10";
    int id11 = 0, id12 = 0, id21 = 0;

    School()
    {
        EXPECT_TRUE(dml.open());
        unit(grade1, "一年级", school, 2, 0);
        id11 = unit(class11, "一(1)班", grade1, 3, 1);
        id12 = unit(class12, "一(2)班", grade1, 3, 1);
        unit(school + "1", "二年级", school, 2, 0);
        id21 = unit(class21, "二(1)班", school + "1", 3, 1);
    }
    // Wizard tests point this global at a window on their own stack. Clearing it here keeps the
    // next test from finding the address of a destroyed window. The School is declared before that
    // window and therefore outlives it.
    ~School() { LTotalsF = nullptr; }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind);
    }
    // Students are stored with the ID of their state, so the name has to be looked up in the code
    // table.
    int stateId(const char* name)
    {
        return c->scalar(QStringLiteral("Select ID from XCodeData where CodeTypeName='学生状态' and CodeValue=:V"),
                         {{"V", QString::fromUtf8(name)}})
            .toInt();
    }
    // Dates may carry a time of day, and an empty QVariant is bound for a date that is not known.
    // Tests that don't care about the birth date or the state can leave both out.
    void student(int classId, int kind, const QVariant& inSchool, const QVariant& born = {}, const char* state = "在校")
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, Name, State, StudentKind, InSchoolDate, BornDate) "
                                  "Values (:C, '学生', :T, :K, :I, :B)"),
                   {{"C", classId}, {"T", stateId(state)}, {"K", kind}, {"I", inSchool}, {"B", born}});
    }
    // Adds one change record, with one more column if extra is given as "Column=value". For
    // example, XLost with "IsUnLost=1" becomes Insert Into XLost (ClassID, LostDate, IsUnLost)
    // Values (:C, :D, 1). The part after the first "=" goes into the statement as it stands, so it
    // must be a valid SQL literal; the class and date are bound.
    void change(const char* table, const char* dateField, int classId, const QVariant& date, const QString& extra = {})
    {
        c->execute(QStringLiteral("Insert Into %1 (ClassID, %2%3) Values (:C, :D%4)")
                       .arg(QString::fromLatin1(table), QString::fromLatin1(dateField),
                            extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section('=', 0, 0),
                            extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section('=', 1)),
                   {{"C", classId}, {"D", date}});
    }
};

// The period used by the change tests, both days included.
const QDate S(2026, 3, 1), E(2026, 6, 30);

TEST(ChangeStatistic, PeriodIsInclusiveAndOpenRecordsOnlyCount)
{
    School f;
    // Every kind once on the first day, once on the last (with a time of day), once outside.
    for (const ChangeTableEntry& k : ChangeTableList()) {
        f.change(k.table, k.dateField, f.id11, S);
        // A record made at 15:30 on the last day is later than midnight of that day. A plain
        // comparison with E would lose it, so this row guards the upper end.
        f.change(k.table, k.dateField, f.id11, QDateTime(E, QTime(15, 30)));
        // One day before and one day after the period, the nearest dates that must not count.
        f.change(k.table, k.dateField, f.id11, S.addDays(-1));
        f.change(k.table, k.dateField, f.id11, E.addDays(1));
    }
    // A drop-out recovered later and a resumed suspension in the period do not count.
    f.change("XLost", "LostDate", f.id11, QDate(2026, 4, 1), QStringLiteral("IsUnLost=1"));
    f.change("XStopClass", "StopDate", f.id11, QDate(2026, 4, 1), QStringLiteral("IsResume=1"));
    f.change("XChgClass", "ChgDate", f.id11, QDate(2026, 4, 1)); // class changes are no column
    f.change("XDegrade", "ChgDate", f.id21, QDate(2026, 4, 1));  // another unit

    db::Query q(f.c);
    // Two of the four records per kind lie inside the period. With 12 kinds that gives a total of
    // 24; any of the extra records counted by mistake would raise it.
    const ChangeCounts r = CountStatusChanges(q, f.class11, S, E);
    for (size_t i = 0; i < r.changes.size(); ++i)
        EXPECT_EQ(r.changes[i], 2) << ChangeTableList()[i].column;
    EXPECT_EQ(r.total(), 24);
    // The grade counts its class's changes too.
    EXPECT_EQ(CountStatusChanges(q, f.grade1, S, E).total(), 24);
    // The other class of the same grade has no changes, so nothing may spread sideways from one
    // class to another.
    EXPECT_EQ(CountStatusChanges(q, f.class12, S, E).total(), 0);
}

TEST(ChangeStatistic, OpenedAndPresentCounts)
{
    School f;
    // The kind decides which figure a student enters. Kind 0 counts as opened and present, kind 1
    // as present only, and kind 2 as neither.
    f.student(f.id11, 0, QDate(2025, 9, 1));
    f.student(f.id11, 0, E);                        // admitted on the end day
    f.student(f.id11, 1, QDateTime(E, QTime(9, 0))); // joined later, same day
    f.student(f.id11, 1, E.addDays(1));             // after the end date
    f.student(f.id11, 2, QDate(2025, 9, 1));        // gone: neither opened nor present
    // Three records of change kind 1 add to the opened count. They are dated 2020, well before the
    // period, so that count does not depend on the starting day.
    for (int i = 0; i < 3; ++i)
        f.c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, ChangeKind, UnconvDate) Values (:C, 1, #2020-1-1#)"),
                     {{"C", f.id11}});
    db::Query q(f.c);
    const ChangeCounts r = CountStatusChanges(q, f.class11, S, E);
    // Two students of kind 0 admitted by the end day, plus the three records, make 5 opened.
    // Present are those two and the one who joined later, which makes 3.
    EXPECT_EQ(r.opened, 2 + 3);
    EXPECT_EQ(r.present, 3);
}

TEST(ChangeStatistic, ResultColumnsAndRows)
{
    School f;
    f.student(f.id11, 0, QDate(2025, 9, 1));
    f.change("XInClassZ", "InDate", f.id11, QDate(2026, 4, 1));
    ds::MemTable t;
    // The end date becomes part of a column title, written without leading zeros: 2026-6-30.
    DefineChangeColumns(t, E);
    EXPECT_EQ(t.fieldNames(),
              (QStringList{"统计单位名称", "开班人数", "到2026-6-30人数", "异动总人数", "转入人数", "转出人数", "借入人数",
                           "借出人数", "降级人数", "跳级人数", "休学人数", "复学人数", "流失人数", "流失回收人数",
                           "退学人数", "死亡人数"}));
    db::Query q(f.c);
    int steps = 0;
    // The codes and the names are parallel lists: the code is what gets counted and the name is
    // what appears in the row.
    FillChangeRows(q, t, {{f.class11, f.class12}, {"一(1)班", "一(2)班"}}, S, E, [&] { ++steps; });
    // The first numbers are opened, present and total changes, followed by the 12 kinds. The
    // transfer in shows up twice, in the total and in its own column.
    EXPECT_EQ(rowsOf(t), (QStringList{"一(1)班|1|1|1|1|0|0|0|0|0|0|0|0|0|0|0", "一(2)班|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"}));
    // The callback reports progress once per cell, the name column included: 2 units with 16
    // columns are 32 calls.
    EXPECT_EQ(steps, 2 * 16);
}

TEST(ChangeStatistic, CountsOfAllUnitsAtOnceAreThoseOfEachUnit)
{
    School f;
    // Only the code of this unit is used later, not its ID. A unit with no classes must still get
    // an entry, full of zeros.
    const int empty = f.unit(f.school + "2", "三年级", f.school, 2, 0); // a unit with no classes
    Q_UNUSED(empty);
    f.student(f.id11, 0, QDate(2025, 9, 1));
    f.student(f.id12, 1, QDate(2026, 4, 1));
    f.student(f.id21, 0, E.addDays(1));
    // This record has no date at all, which both ways of counting must treat alike.
    f.c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, ChangeKind) Values (:C, 1)"), {{"C", f.id12}});
    f.change("XInClassZ", "InDate", f.id11, S);
    f.change("XDied", "DieDate", f.id12, E);
    f.change("XLost", "LostDate", f.id21, QDate(2026, 4, 1), QStringLiteral("IsUnLost=0"));
    f.change("XStopClass", "StopDate", f.id11, QDate(2026, 4, 1), QStringLiteral("IsResume=1"));
    // A class counts in every chosen unit above it, and a unit chosen twice counts twice.
    const QStringList codes{f.school, f.grade1, f.class11, f.class12, f.school + "2", f.class21, f.grade1};
    db::Query q(f.c);
    // Counts all the units together, then compares each entry with a count for that unit alone.
    // The results must come in the order of the codes, with grade1 found at both index 1 and index
    // 6.
    const std::vector<ChangeCounts> all = CountStatusChangesOfUnits(q, codes, S, E);
    // A fatal check, because the loop below uses the same index in both lists.
    ASSERT_EQ(all.size(), size_t(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        const ChangeCounts one = CountStatusChanges(q, codes.at(i), S, E);
        EXPECT_EQ(all[size_t(i)].opened, one.opened) << codes.at(i).toStdString();
        EXPECT_EQ(all[size_t(i)].present, one.present) << codes.at(i).toStdString();
        EXPECT_EQ(all[size_t(i)].changes, one.changes) << codes.at(i).toStdString();
    }
    // The whole school has the transfer in, the death and the drop-out who was not recovered. The
    // suspension that ended is left out, so the total is 3.
    EXPECT_EQ(all[0].total(), 3);
}

// Lists the named units on page 1 and goes to page 2.
template <class W> void listUnits(W& w, const QStringList& units)
{
    // The units must be added before Button1 is clicked. With none listed the button is disabled,
    // and a click on a disabled button does nothing.
    for (const QString& u : units) {
        w.TreeView1->setCurrentItem(w.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == u; }));
        w.SpeedButton1->click();
    }
    w.Button1->click();
}

TEST(ChangeStatistic, WizardRefusesAnEmptyPeriodThenFillsATab)
{
    School f;
    f.change("XDied", "DieDate", f.id11, QDate(2026, 5, 1));
    TLTotalsF centre;
    // The global names this window for the length of the run; ~School clears it.
    LTotalsF = &centre;
    bool refused = false;
    // Called while RunStatistic has the wizard open. It returns the dialog's own result, so the
    // caller sees whether the wizard really accepted.
    f.seams.modal.once(QStringLiteral("TLTExceptDtlF"), [&](QDialog& d) {
        auto& w = static_cast<TLTExceptDtlF&>(d);
        EXPECT_FALSE(w.Button1->isEnabled());
        EXPECT_EQ(w.DateTimePicker1->date(), ui::Clock::today());
        listUnits(w, {"一年级"});
        w.Button4->click(); // both today
        // A refusal shows in three ways: the message appeared, the second page is still in front,
        // and the result is still Rejected, which is what a dialog holds until it is accepted.
        refused = f.seams.prompter.saw(QStringLiteral("结束日期应该大于开始日期！")) && w.Notebook1->currentWidget() == w.Step2
                  && w.result() == QDialog::Rejected;
        // The same wizard is used again after the refusal, so a rejected period must leave the
        // listed units in place.
        w.DateTimePicker1->setDate(S);
        w.DateTimePicker2->setDate(E);
        w.Button4->click();
        return d.result();
    });
    // The number chooses the statistic: 3 opens the wizard for changes, and 2, used further down,
    // the one for age sections.
    centre.RunStatistic(3);
    EXPECT_TRUE(refused);
    ASSERT_EQ(centre.pageCount(), 1);
    EXPECT_EQ(centre.activeCaption(), QStringLiteral("学生异动情况统计表1"));
    // There are no students, so opened and present are 0. The one death gives a total of 1 and a 1
    // in the last column.
    EXPECT_EQ(rowsOf(*centre.CurrentDataSet), QStringList{"一年级|0|0|1|0|0|0|0|0|0|0|0|0|0|0|1"});
    // every title, the dated one included, is shown whole in the skin's header font
    centre.show();
    ui::DBGrid* g = centre.CurrentGrid;
    ASSERT_NE(g, nullptr);
    // The size hint is the width a header section needs for its title, so no section may be
    // narrower than its hint.
    QHeaderView* h = g->horizontalHeader();
    for (int i = 0; i < g->columnCount(); ++i)
        EXPECT_GE(h->sectionSize(i), h->sectionSizeHint(i)) << g->columnTitle(i).toStdString();
}

TEST(ChangeStatistic, DatabaseErrorKeepsTheWizardOpenAndTheRowsWritten)
{
    School f;
    // Without this table the count fails partway through the unit, after the tab has been made.
    f.c->execute(QStringLiteral("Drop Table XDied"));
    TLTotalsF centre;
    LTotalsF = &centre;
    bool stayed = false;
    f.seams.modal.once(QStringLiteral("TLTExceptDtlF"), [&](QDialog& d) {
        auto& w = static_cast<TLTExceptDtlF&>(d);
        listUnits(w, {"一年级"});
        w.DateTimePicker1->setDate(S);
        w.DateTimePicker2->setDate(E);
        w.Button4->click();
        // After the error the wizard must not have accepted or changed its page. The test then
        // gives up on the user's behalf by returning Rejected.
        stayed = w.result() == QDialog::Rejected && w.Notebook1->currentWidget() == w.Step2;
        return int(QDialog::Rejected);
    });
    centre.RunStatistic(3);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(f.seams.prompter.shown().size(), 1u);
    EXPECT_EQ(f.seams.prompter.shown()[0].icon, ui::Icon::Error);
    ASSERT_EQ(centre.pageCount(), 1); // the tab stays, shown
    // The failure came while the only unit was being counted, and no half-filled row may remain
    // for it.
    EXPECT_EQ(centre.CurrentDataSet->recordCount(), 0);
}

TEST(AgeStatistic, AgeIsTheMonthCountOnTheLastDayOfAugust)
{
    School f;
    // Whatever the month of the given date, the reference is 31 August of the same year, even when
    // that day is already past.
    EXPECT_EQ(AgeReferenceDate(QDate(2026, 1, 5)), QDate(2026, 8, 31));
    EXPECT_EQ(AgeReferenceDate(QDate(2026, 12, 31)), QDate(2026, 8, 31));
    const QDate r(2006, 8, 31);
    // Age is the difference in months divided by 12 and rounded down; the day of the month plays
    // no part. Up to August 2006, a birth in August 2000 gives 72 months and age 6, while
    // September 2000 gives 71 months and age 5. A birth one month after the reference gives -1
    // month and age -1, not 0. A student with no birth date falls in no section.
    struct Case {
        QVariant born;
        int age; // -99: in no section
    } cases[] = {
        {QDate(2000, 8, 1), 6}, {QDate(2000, 8, 31), 6}, {QDate(2000, 9, 1), 5}, {QDate(2000, 7, 31), 6},
        {QDate(1999, 9, 1), 6}, {QDate(2005, 9, 1), 0},  {QDate(2006, 8, 20), 0}, {QDate(2006, 9, 1), -1},
        {QVariant(), -99},
    };
    const int inSchool = f.stateId("在校");
    db::Query q(f.c);
    for (const Case& c : cases) {
        // One student at a time, so each count can only be 0 or 1.
        f.c->execute(QStringLiteral("Delete From XStudents"));
        f.student(f.id11, 0, QDate(2005, 9, 1), c.born);
        for (int age : {-1, 0, 5, 6}) {
            // A section from age to age holds a single year. Asking for all four ages also shows
            // that the student is not counted in a neighbouring year.
            EXPECT_EQ(CountAgeSection(q, f.class11, {inSchool}, age, age, r), c.age == age ? 1 : 0)
                << c.born.toString().toStdString() << " age " << age;
        }
        // The whole statistic, counted in one pass, gives each cell the same count.
        ds::MemTable t;
        // The same four ages as sections of one table. For age 6 the row must read 班|0|0|0|1.
        const std::vector<AgeSection> sections{{"a", -1, -1}, {"b", 0, 0}, {"c", 5, 5}, {"d", 6, 6}};
        DefineAgeColumns(t, sections);
        FillAgeRows(q, t, {{f.class11}, {"班"}}, {inSchool}, sections, r);
        QStringList row{"班"};
        for (int age : {-1, 0, 5, 6})
            row << (c.age == age ? "1" : "0");
        EXPECT_EQ(rowsOf(t), QStringList{row.join('|')}) << c.born.toString().toStdString();
    }
}

TEST(AgeStatistic, StatesKindsAndUnitsRestrictTheCount)
{
    School f;
    const QDate r(2026, 8, 31);
    // All four are aged 7 on the reference day, so the counts below differ only by state and unit.
    // Unlike the count of students present, this statistic also includes kind 2.
    f.student(f.id11, 0, {}, QDate(2019, 5, 1));                 // 7
    f.student(f.id11, 2, {}, QDate(2019, 5, 1));                 // 7, gone: still counts
    f.student(f.id11, 0, {}, QDate(2019, 5, 1), "休学");          // 7, other state
    f.student(f.id21, 0, {}, QDate(2019, 5, 1));                 // 7, other grade
    db::Query q(f.c);
    const int inSchool = f.stateId("在校"), stopped = f.stateId("休学");
    // The two students in the ordinary state count here. Allowing the second state adds one, and
    // taking the whole school adds the student from the other grade instead.
    EXPECT_EQ(CountAgeSection(q, f.class11, {inSchool}, 6, 8, r), 2);
    EXPECT_EQ(CountAgeSection(q, f.class11, {inSchool, stopped}, 7, 7, r), 3);
    EXPECT_EQ(CountAgeSection(q, f.school, {inSchool}, 7, 7, r), 3);
    EXPECT_EQ(CountAgeSection(q, f.class12, {inSchool}, 0, 99, r), 0);

    ds::MemTable t;
    const std::vector<AgeSection> sections{{"6到8岁", 6, 8}, {"7岁", 7, 7}, {"9岁", 9, 9}};
    DefineAgeColumns(t, sections);
    int steps = 0;
    FillAgeRows(q, t, {{f.grade1, f.class12}, {"一年级", "一(2)班"}}, {inSchool}, sections, r, [&] { ++steps; });
    EXPECT_EQ(t.fieldNames(), (QStringList{"统计单位名称", "6到8岁", "7岁", "9岁"}));
    EXPECT_EQ(rowsOf(t), (QStringList{"一年级|2|2|0", "一(2)班|0|0|0"})); // overlapping sections both count
    // One call per cell again: 2 units with 4 columns each, the name included.
    EXPECT_EQ(steps, 8);
}

TEST(AgeStatistic, BoundsAreWholeNumbersInEitherOrder)
{
    // The smaller number comes first in the result whatever the order typed, and spaces around a
    // number are ignored. Fractions, an empty text and a lone "." give no bounds. The last matters
    // because the wizard's edit lets "." through.
    struct Case {
        const char* from;
        const char* to;
        std::optional<std::pair<int, int>> bounds;
    } cases[] = {
        {"12", "6", std::make_pair(6, 12)}, {"6", "8", std::make_pair(6, 8)}, {" 0", "0 ", std::make_pair(0, 0)},
        {"6.5", "8", std::nullopt},          {"", "8", std::nullopt},          {".", "3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAgeBounds(QString::fromUtf8(c.from), QString::fromUtf8(c.to)), c.bounds) << c.from << "," << c.to;
}

TEST(AgeStatistic, WizardSectionsMessagesAndRun)
{
    School f;
    // Born on 1 March seven years ago, the student is 7 on 31 August of this year, whatever day
    // the test runs.
    f.student(f.id11, 0, {}, QDate(ui::Clock::today().year() - 7, 3, 1));
    TLTotalsF centre;
    LTotalsF = &centre;
    QStringList captions;
    f.seams.modal.once(QStringLiteral("TLTAgeSectionF"), [&](QDialog& d) {
        auto& w = static_cast<TLTAgeSectionF&>(d);
        listUnits(w, {"一(1)班"});
        EXPECT_GT(w.ListView2->count(), 0);
        // Every state starts out ticked, so the user removes those that are not wanted.
        EXPECT_EQ(w.CheckedStates().size(), w.ListView2->count());
        // The button for adding a section stays disabled until both edits hold text.
        EXPECT_FALSE(w.Button6->isEnabled());
        // Only digits, "." and backspace reach the edit.
        w.Edit1->setFocus();
        // Sends the keys one by one so that the edit's key filter sees them; setText would go
        // round it. The letter and the minus are dropped, leaving "12.".
        for (const char* key : {"1", "a", "2", "-", "."}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
            QApplication::sendEvent(w.Edit1, &press);
        }
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("12."));
        w.Edit2->setText(QStringLiteral("6"));
        EXPECT_TRUE(w.Button6->isEnabled());
        w.Button6->click(); // 12. is no whole number
        EXPECT_EQ(w.ListView3->count(), 0);
        // No section could be added, so running the statistic is refused with the second message.
        w.Button4->click();
        // The bounds are 8 and 6, in the wrong order, and are listed as 6到8岁. The second click
        // draws the message about a duplicate.
        w.Edit1->setText(QStringLiteral("8"));
        w.Button6->click();
        w.Button6->click(); // the same section again
        // Button7 adds one section for each single year from 6 to 8. These may stand beside the
        // range 6到8岁, which is a different section.
        w.Edit1->setText(QStringLiteral("6"));
        w.Edit2->setText(QStringLiteral("8"));
        w.Button7->click();
        w.Button7->click(); // single years already listed: skipped silently
        for (int i = 0; i < w.ListView3->count(); ++i)
            captions << w.ListView3->item(i).caption;
        // With no state ticked the run is refused again, and the sections already listed must
        // survive that.
        for (int i = 0; i < w.ListView2->count(); ++i)
            w.ListView2->item(i).checked = false;
        w.Button4->click();
        // The student's state has to be among those ticked, or every count would be 0. The first
        // state is ticked as well, so more than one is passed on.
        w.ListView2->item(0).checked = true;
        for (int i = 0; i < w.ListView2->count(); ++i)
            if (w.ListView2->item(i).caption == QStringLiteral("在校"))
                w.ListView2->item(i).checked = true;
        w.Button4->click();
        return d.result();
    });
    centre.RunStatistic(2);
    // The four refusals in the order they were caused. The second click on Button7 is missing from
    // the list because it adds nothing and says nothing.
    EXPECT_EQ(f.seams.prompter.messages(),
              (QStringList{"年龄分段设置有误！", "你没有设置年龄段！", "不能加入已在列表中的相同年龄段！",
                           "至少要选择一种学生状态参与统计！"}));
    EXPECT_EQ(captions, (QStringList{"6到8岁", "6岁", "7岁", "8岁"}));
    ASSERT_EQ(centre.pageCount(), 1);
    EXPECT_EQ(centre.activeCaption(), QStringLiteral("学生年龄分段统计表1"));
    // The columns follow the order of the list of sections. Age 7 falls in 6到8岁 and in 7岁, but not
    // in 6岁 or 8岁.
    EXPECT_EQ(rowsOf(*centre.CurrentDataSet), QStringList{"一(1)班|1|0|1|0"});
}

TEST(StatisticWizards, Render)
{
    School f;
    // Both wizards are built directly, without the statistics window, and moved on to their second
    // page. The pictures are for looking at and are named after each dialog's object name, so the
    // two names must differ.
    TLTExceptDtlF changes;
    listUnits(changes, {"一年级"});
    TLTAgeSectionF ages;
    listUnits(ages, {"一年级"});
    for (QDialog* d : {static_cast<QDialog*>(&changes), static_cast<QDialog*>(&ages)}) {
        d->resize(640, 460);
        const QString file = QDir::temp().filePath(d->objectName() + QStringLiteral(".png"));
        EXPECT_TRUE(d->grab().save(file));
    }
}

} // namespace
