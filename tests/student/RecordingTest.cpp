/*
 * Tests how rewards and punishments are recorded for students selected in the hub window. A test
 * selects rows with select(), queues the form's input with script() and the answers to the
 * prompts, and then triggers the hub's command. The command opens the form, whose OK button checks
 * the values, asks for confirmation and writes one row per student. The closing report is caught
 * in result, and the tables are counted to see what was written. Everything must be queued before
 * the trigger, because the dialogs run inside it.
 */
#include "student/changes/DHortt.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/DStuPunish.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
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

using Values = QList<QPair<QString, QString>>;

// One class with 张三 (kind 0), 钱七 (kind 2, not attending) and 李四 (kind 3, lent out).
struct Recording : ::testing::Test {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Declared after inst because it opens the installation found there; members are destroyed in
    // reverse order, so the connection goes before the files do.
    TLDmlF dml{fw::Program::Student, inst.path()};
    // Points into dml and is not owned.
    db::Connection* c = &dml.ADOConnShared;
    std::unique_ptr<TDSduMlgF> w;
    int classA = 0;
    // The lines of the last TDProcessInfoF, filled by the handler set in the constructor.
    QStringList result;

    Recording()
    {
        EXPECT_TRUE(dml.open());
        // A fixed time keeps the date offered in the form's popup predictable.
        ui::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind) {
            return testsupport::addUnit(*c, code, name, parent, level, kind);
        };
        // A unit's code extends its parent's by one character: s, then s + "0" for the grade and s
        // + "00" for the class.
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        student("S001", "张三", 0, 101);
        student("S002", "钱七", 2, 104);
        student("S003", "李四", 3, 102);
        // Registered with on(), so it serves every report in the test, whereas script() uses
        // once() for a single form.
        seams.modal.on("TDProcessInfoF", [this](QDialog& d) {
            result = static_cast<TDProcessInfoF&>(d).lines();
            return int(QDialog::Accepted);
        });
        // The hub is made last, when the students it lists are in the table.
        w = std::make_unique<TDSduMlgF>();
        DSduMlgF = w.get();
    }
    ~Recording() override
    {
        // The window is destroyed before the connection it works on, and the global pointer is
        // cleared so that the next test does not see a dead window.
        w.reset();
        DSduMlgF = nullptr;
        ui::Clock::set(QDateTime());
    }
    // Inserts into classA, which must already have its ID.
    void student(const char* no, const char* name, int kind, int state)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, StudentKind, State) "
                                  "Values (:C, :S, :N, '男', :K, :T)"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind},
                    {"T", state}});
    }
    // Replaces the current selection. Captions are matched exactly, and a name that is not listed
    // is skipped without an error.
    void select(const QStringList& names)
    {
        w->ListView1->clearSelection();
        for (int i = 0; i < w->ListView1->count(); ++i)
            if (names.contains(w->ListView1->item(i).caption))
                w->ListView1->setSelected(i, true);
    }
    // A null or non-numeric result also gives 0, so a check against 0 cannot tell them apart.
    int count(const QString& sql) { return c->scalar(sql).toInt(); }
    // Zero-based row and column of a grid cell; -1 means that there is no current cell.
    struct Cell {
        int row = -1, column = -1;
    };
    // The next opening of the form sets the values, presses OK and tells whether it stayed open,
    // and where the grid's current cell was at the opening and after OK.
    void script(const char* form, const Values& values, bool* stayedOpen = nullptr, Cell* opening = nullptr,
                Cell* afterOk = nullptr)
    {
        // The handler runs later, inside the hub's command. The values are copied into it, but the
        // pointers are not followed until then, so their targets must outlive the command.
        seams.modal.once(form, [values, stayedOpen, opening, afterOk](QDialog& d) {
            auto& f = static_cast<TDRecordingF&>(d);
            auto cell = [&f] { return Cell{f.DBGrid1->currentIndex().row(), f.DBGrid1->selectedIndex()}; };
            if (opening)
                *opening = cell();
            // A column that is not named here stays unset, which differs from one set to an empty
            // string.
            for (const auto& [column, value] : values)
                f.SetPropertyValue(column, value);
            // OK may ask a question before it returns, so the answer has to be queued by now.
            f.Button1->click();
            if (stayedOpen)
                *stayedOpen = f.result() != QDialog::Accepted;
            if (afterOk)
                *afterOk = cell();
            return f.result();
        });
    }
};

TEST_F(Recording, RewardsEverySelectedStudentFirstToLastAndTheHubShowsTheTable)
{
    select({"张三", "钱七", "李四"});
    // The order is read from the list, so the test requires the report to follow it without fixing
    // how the list is sorted.
    const QStringList order{w->ListView1->item(0).caption, w->ListView1->item(1).caption, w->ListView1->item(2).caption};
    script("TDHorttF", {{"Kind", "三好学生"}, {"ByUnit", "教育局"}, {"HortationDate", "2026-3-1"}});
    seams.prompter.yes();
    w->toolButton(QStringLiteral("Hortt"))->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"真的要执行奖励吗？"});
    // The opening line has a space after the number and the closing line has none; both are
    // compared as they stand.
    QStringList expected{"开始对 [3 ] 个学生进行奖励……", " "};
    for (const QString& n : order)
        expected << QStringLiteral("学生 [%1] 已成功进行奖励！").arg(n);
    expected << " " << "对 [3] 个学生奖励结束！";
    EXPECT_EQ(result, expected);
    // The date typed as 2026-3-1 is stored as 2026-03-01, and a note that was never set is stored
    // as null.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XHortation Where Kind='三好学生' and ByUnit='教育局' and "
                                   "HortationDate='2026-03-01' and Note Is Null and ClassID=%1")
                        .arg(classA)),
              3);
    // Name and number come from the same student, so the values are not mixed between rows.
    EXPECT_EQ(count("Select Count(*) From XHortation Where Name='李四' and StudentNo='S003'"), 1);
    // Nothing else changes.
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
    EXPECT_EQ(count("Select State From XStudents Where Name='钱七'"), 104);
    EXPECT_EQ(count("Select StudentKind From XStudents Where Name='李四'"), 3);
    // The lower panel over the table as it now stands.
    EXPECT_FALSE(w->Panel2->isHidden());
    EXPECT_EQ(w->Panel3->text(), QStringLiteral("学生奖励管理"));
    // Asserted first, because the record count means something only for an open table.
    ASSERT_TRUE(dml.AdoQyRCMlg.active());
    EXPECT_EQ(dml.AdoQyRCMlg.recordCount(), 3);
    w->resize(1100, 650);
    EXPECT_TRUE(w->grab().save(QStringLiteral("/tmp/chg-hub-hortation.png")));
}

TEST_F(Recording, PunishmentWritesTypedValuesAndTheNote)
{
    select({"张三"});
    script("TDStuPunishF", {{"Kind", "警告"}, {"ByUnit", ""}, {"PunishDate", "2026-3-1"}, {"Note", "迟到"}});
    seams.prompter.yes();
    // Uses the popup menu, while the reward tests use the tool button.
    w->popupItem(QStringLiteral("Punish"))->trigger();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"真的要对所选学生执行处罚吗？"});
    EXPECT_EQ(result, (QStringList{"开始对 [1 ] 个学生进行处罚……", " ", "学生 [张三] 已成功进行处罚！", " ",
                                   "对 [1] 个学生处罚结束！"}));
    // An emptied unit counts as set and is written empty.
    EXPECT_EQ(count("Select Count(*) From XPunish Where Kind='警告' and ByUnit='' and Note='迟到' and "
                    "PunishDate='2026-03-01'"),
              1);
    EXPECT_EQ(w->Panel3->text(), QStringLiteral("学生处罚管理"));
}

TEST_F(Recording, StopsBeforeWritingAndStillLeavesTheTableToTheHub)
{
    // Rows: 奖励种类, 奖励单位, 奖励日期, 备注; a refusal puts the cursor on the refused value.
    struct Case {
        // confirm tells that the values pass and the question is reached; refusedRow is then -1,
        // since no value is at fault.
        Values values;
        bool confirm;
        QStringList shown;
        int refusedRow;
    } cases[] = {
        {{{"Kind", "三好学生"}, {"HortationDate", "2026-3-1"}}, false, {"您必须设置备注外的各项奖励属性值!"}, 1},
        {{{"Kind", "三好学生"}, {"ByUnit", "教育局"}, {"HortationDate", "三月"}}, false,
         {"你录入的日期型数据有误，请重新录入！"}, 2},
        {{{"Kind", "三好学生"}, {"ByUnit", "教育局"}, {"HortationDate", "2026-3-1"}}, true, {"真的要执行奖励吗？"}, -1},
    };
    // One older row makes "nothing written" a count of 1 and gives the hub something to show.
    c->execute(QStringLiteral("Insert Into XHortation (ClassID, StudentNo, Name, Kind) Values (1, 'S9', '旧生', '表扬')"));
    // The cases share one hub, so their order matters: the one that expects Panel2 hidden runs
    // before the others show it.
    for (const Case& k : cases) {
        select({"张三"});
        seams.prompter.clear();
        bool stayedOpen = false;
        Cell opening, afterOk;
        script("TDHorttF", k.values, &stayedOpen, &opening, &afterOk);
        // Only this case gets as far as the question.
        if (k.confirm)
            seams.prompter.no();
        w->toolButton(QStringLiteral("Hortt"))->click();
        EXPECT_EQ(seams.prompter.texts(), k.shown);
        EXPECT_TRUE(stayedOpen);
        // Typing starts in the first value, not in its caption.
        EXPECT_EQ(opening.row, 0);
        EXPECT_EQ(opening.column, 1);
        if (k.refusedRow >= 0) {
            EXPECT_EQ(afterOk.row, k.refusedRow) << k.shown.first().toStdString();
            EXPECT_EQ(afterOk.column, 1);
        }
        EXPECT_EQ(count("Select Count(*) From XHortation"), 1);
        // The unset check stops before the table is opened; the later stops leave it open.
        EXPECT_EQ(w->Panel2->isHidden(), k.shown.first().startsWith(QStringLiteral("您必须")));
    }
}

TEST_F(Recording, AStudentWhoseRowIsGoneIsReportedAndTheOthersAreRecorded)
{
    select({"张三", "李四"});
    // Deleted after the selection, so the hub still holds a student that the table no longer has.
    c->execute(QStringLiteral("Delete From XStudents Where Name='李四'"));
    script("TDHorttF", {{"Kind", "三好学生"}, {"ByUnit", "教育局"}, {"HortationDate", "2026-3-1"}});
    seams.prompter.yes();
    w->toolButton(QStringLiteral("Hortt"))->click();
    // Two opening lines, one for each of the two students, and two closing lines. The failure has
    // its own line and does not undo the other student's row.
    ASSERT_EQ(result.size(), 6);
    EXPECT_TRUE(result.filter(QStringLiteral("学生 [李四] 处理失败：")).size() == 1) << result.join('|').toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("学生 [张三] 已成功进行奖励！")));
    EXPECT_EQ(count("Select Count(*) From XHortation"), 1);
}

// Another copy holds the write lock: the first student that times out asks whether to go on; "no"
// stops the batch there, with nothing written and no engine text in the result list.
TEST_F(Recording, ABusyDatabaseAsksWhetherToGoOn)
{
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        select({"张三", "钱七", "李四"});
        // A short wait, in milliseconds, lets each blocked write fail quickly.
        c->setBusyTimeout(50);
        db::Connection other(c->fileName());
        other.open();
        // Taken before the click, so that the very first write meets the lock.
        other.beginTransaction();
        script("TDHorttF", {{"Kind", "三好学生"}, {"ByUnit", "教育局"}, {"HortationDate", "2026-3-1"}});
        seams.prompter.clear();
        // This first yes answers the confirmation; the ones after it answer the question about
        // going on.
        seams.prompter.yes();
        if (goOn)
            seams.prompter.yes().yes().yes();
        else
            seams.prompter.no();
        w->toolButton(QStringLiteral("Hortt"))->click();
        // Frees the lock before the rows are counted and before the next round starts.
        other.rollback();
        const QString question = fw::busyBatchQuestion(w->ListView1->item(0).caption);
        // One confirmation plus three busy questions when going on, or one when stopping: 4 or 2.
        EXPECT_EQ(seams.prompter.texts().size(), goOn ? 4 : 2);
        // Index 1 is the first question after the confirmation. value() gives an empty string if
        // it is missing, so the check fails without stopping the program.
        EXPECT_EQ(seams.prompter.texts().value(1), question);
        const QStringList failed = result.filter(QStringLiteral("处理失败："));
        EXPECT_EQ(failed.size(), goOn ? 3 : 1) << result.join('|').toStdString();
        for (const QString& line : failed) {
            EXPECT_TRUE(line.contains(db::busyMessage())) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("locked"))) << line.toStdString();
        }
        EXPECT_EQ(count("Select Count(*) From XHortation"), 0);
    }
}

TEST_F(Recording, NothingSelectedAndTheFormsRows)
{
    w->ListView1->clearSelection();
    // No form is scripted here: with nothing selected, the commands stop at a message.
    w->toolButton(QStringLiteral("Hortt"))->click();
    w->toolButton(QStringLiteral("Punish"))->click();
    EXPECT_EQ(seams.prompter.messages(), (QStringList{"你没有选择要奖励的学生!", "您没有选择要处罚的学生!"}));

    select({"张三", "李四"});
    // Built directly on the hub's list, without running it, to look at its initial contents.
    TDStuPunishF f(w->ListView1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("学生处罚管理"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("处罚学生："));
    EXPECT_EQ(f.Label2->text(), QStringLiteral("设置好处罚属性，按确定对学生进行处罚。"));
    QStringList rows;
    for (f.ClientDataSet1.first(); !f.ClientDataSet1.eof(); f.ClientDataSet1.next())
        rows << f.ClientDataSet1.fieldByName(QStringLiteral("F1")).asString() + "="
                    + f.ClientDataSet1.fieldByName(QStringLiteral("F2")).asString();
    EXPECT_EQ(rows, (QStringList{"处罚种类=[未录入处罚属性]", "处罚单位=[未录入处罚属性]", "处罚日期=[未录入处罚属性]",
                                 "备注=[未录入处罚属性]"}));
    // Record numbers count from 1, so 3 is the date row; column 1 holds its value. The popup
    // depends on this cell.
    f.ClientDataSet1.setRecNo(3);
    f.DBGrid1->setSelectedIndex(1);
    QStringList popup;
    for (QAction* a : f.BuildValuePopup()->actions())
        popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The date is the fixed clock's day, written without leading zeros; the last entry puts the
    // unset mark back.
    EXPECT_EQ(popup, (QStringList{"-", "2026-3-2", "-", "[未录入处罚属性]"}));
    f.resize(460, 320);
    EXPECT_TRUE(f.grab().save(QStringLiteral("/tmp/chg-punish.png")));
}

} // namespace
