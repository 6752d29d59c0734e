/*
 * Drives the student management window and its dialogs against a real database in a fresh
 * installation, then checks what the user would see and what the tables hold. A test opens the
 * window, selects students by name and runs a command; answers to questions and handlers for modal
 * dialogs are queued beforehand, because the command runs through to its end in a single call. The
 * fixture pins the clock, so dates that come from "today" can be compared as fixed text. Windows
 * are also reached through global pointers, which must be cleared before the objects behind them
 * go away.
 */
#include "student/changes/ChangeFrame.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/DStopClass.h"
#include "student/changes/Unconvty.h"

#include "framework/startup/LDml.h"
#include "student/shell/LMain.h"
#include "framework/filter/LFilter.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include "platform/text/Gbk.h"
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// A fresh installation with one grade of two classes: 一年级1班 holds 张三, 李四 (lent out, kind 3),
// 王五 and 周八, whose state is no code and who is never listed; 一年级2班 has no students.
struct Hub : ::testing::Test {
    // The order of these members matters: dml is built from the path of inst, and c points into
    // dml. Destruction runs in reverse, so the window goes before the connection it works on.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    std::unique_ptr<TDSduMlgF> w;
    int classA = 0, classB = 0;

    Hub()
    {
        EXPECT_TRUE(dml.open());
        // Pins today to 2 March 2026. The value popup and the journal date of a cancelled
        // registration are both compared with this day.
        ui::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // Unit codes are built by extension: the school's code, one more digit for the grade, and
        // one more again for the class. Each parent argument is therefore the unit's own code
        // without its last digit.
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind) {
            return testsupport::addUnit(*c, code, name, parent, level, kind);
        };
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        classB = unit(s + "01", "一年级2班", s + "0", 3, 1);
        // The insertion order differs from the number order on purpose. S002 goes in before S001,
        // so a list in query order can be told from one sorted by student number.
        student("S002", "张三", 0);
        student("S001", "李四", 3, 102, "女");
        student("S010", "王五", 1);
        student("S003", "周八", 0, -1);
    }
    // The window is destroyed while the connection still exists, then the global pointer is
    // cleared so that the next test does not find a dead window. A null time undoes the pinned
    // clock.
    ~Hub() override
    {
        w.reset();
        DSduMlgF = nullptr;
        ui::Clock::set(QDateTime());
    }
    void student(const char* no, const char* name, int kind, int state = 101, const char* sex = "男")
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, StudentKind, State, HomeAddress) "
                                  "Values (:C, :S, :N, :X, :K, :T, '北街1号')"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)},
                    {"X", QString::fromUtf8(sex)}, {"K", kind}, {"T", state}});
    }
    // Rows that the first listing should show must be written before this call. The global is set
    // as well as w, since code outside the fixture finds the window through it.
    TDSduMlgF& open()
    {
        w = std::make_unique<TDSduMlgF>();
        DSduMlgF = w.get();
        return *w;
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < w->ListView1->count(); ++i)
            out << w->ListView1->item(i).caption;
        return out;
    }
    // Replaces the selection instead of adding to it. Names that are not in the list are silently
    // ignored, so a misspelt name leaves fewer students selected, and no check here reports it.
    void select(const QStringList& names)
    {
        w->ListView1->clearSelection();
        for (int i = 0; i < w->ListView1->count(); ++i)
            if (names.contains(w->ListView1->item(i).caption))
                w->ListView1->setSelected(i, true);
    }
    int count(const QString& sql) { return c->scalar(sql).toInt(); }
    // The column name is pasted into the statement because SQL cannot bind an identifier; the
    // student's name is bound as usual.
    QVariant studentValue(const char* field, const char* name)
    {
        return c->scalar(QStringLiteral("Select %1 From XStudents Where Name=:N").arg(QLatin1String(field)),
                         {{"N", QString::fromUtf8(name)}});
    }
    // Drives the suspension window: sets the values, presses OK and keeps the result lines.
    void scriptSuspension(QList<QPair<QString, QString>> values, QStringList& resultLines, QList<int>* images = nullptr)
    {
        // The values are captured by copy because the handler runs later, inside runChange, when
        // this function has already returned. The result lines are captured by reference, so the
        // caller's list must outlive that command.
        seams.modal.on("TDStopClassF", [values](QDialog& d) {
            auto& f = static_cast<TDStopClassF&>(d);
            for (const auto& [column, value] : values)
                f.SetPropertyValue(column, value);
            f.Button1->click();
            // Hands back the dialog's own result, so the command goes on only if OK really
            // accepted the values.
            return f.result();
        });
        seams.modal.on("TDProcessInfoF", [&resultLines, images](QDialog& d) {
            auto& p = static_cast<TDProcessInfoF&>(d);
            resultLines = p.lines();
            if (images)
                *images = p.imageIndexes();
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(Hub, ListsTheFirstClassSortedByNumberAndSkipsStatesThatAreNoCode)
{
    open();
    // Sorted by number this is S001, S002, S010. S003 is left out for its state of -1, and the
    // status bar counts 3 students, not 4.
    EXPECT_EQ(listed(), (QStringList{"李四", "张三", "王五"}));
    EXPECT_TRUE(w->StatusBar1->text().endsWith(QStringLiteral("\\一年级\\一年级1班] 有 [3] 个学生。")))
        << w->StatusBar1->text().toStdString();
    const ui::ListItem& li = w->ListView1->item(0);
    EXPECT_EQ(li.subItem(4), QStringLiteral("借出"));
    EXPECT_EQ(li.imageIndex, 2); // a girl
    // The item carries the ID of its database row, which ties a line in the list to a student
    // independently of the name.
    EXPECT_EQ(*li.dataAs<int>(), studentValue("ID", "李四").toInt());
    // The running number follows the query, not the sort.
    EXPECT_EQ(w->ListView1->item(1).subItem(5), QStringLiteral("1"));
    EXPECT_EQ(w->StateMenu->actions().size(), 9);
}

TEST_F(Hub, EmptyClassShowsThePlaceholderAndTheStateMenuDoesNothing)
{
    open();
    ui::TreeNode* b = w->TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("一年级2班"); });
    ASSERT_TRUE(b);
    w->TreeView1->setCurrentItem(b);
    EXPECT_EQ(listed(), QStringList{"没有学生"});
    EXPECT_EQ(w->ListView1->item(0).imageIndex, 1);
    w->ListView1->setSelected(0, true);
    w->SetState(QStringLiteral("休学")); // no question, no message
    // The placeholder is no student: the commands report that none is selected.
    w->runChange(QStringLiteral("StopClass"));
    // Comparing the whole list of messages also proves that the SetState call above gave none.
    EXPECT_EQ(seams.prompter.messages(), QStringList{"您没有选择要休学的学生!"});
}

TEST(HubSort, ComparesAsEachColumnSays)
{
    struct Case {
        // Columns count from 1 with the caption as the first, so column n reads sub-item n - 2:
        // column 2 is index 0 and column 7 is index 5.
        int column;
        QStringList a, b;
        int sign;
    } cases[] = {
        {7, {"", "", "", "", "", "2"}, {"", "", "", "", "", "10"}, -1}, // running numbers as integers
        {2, {"S10"}, {"S2"}, -1},                                       // student numbers as text
        {3, {"", "B"}, {"", "a"}, 1},                                   // without regard to case
    };
    for (const Case& k : cases) {
        const int r = CompareStudentItems(QString(), k.a, QString(), k.b, k.column);
        // Reduced to its sign, since a comparison may return any positive or negative number.
        EXPECT_EQ(r < 0 ? -1 : (r > 0 ? 1 : 0), k.sign) << k.column;
    }
}

TEST_F(Hub, SortMenuTicksBothMenusAndSorts)
{
    open();
    // Action i sorts by column i + 1, so index 6 gives column 7. That restores the insertion
    // order, and the tick must leave index 1, the student number.
    w->SortMenu->actions().at(6)->trigger(); // 顺序号
    EXPECT_EQ(w->SortColumn(), 7);
    EXPECT_EQ(listed(), (QStringList{"张三", "李四", "王五"}));
    EXPECT_TRUE(w->SortItems->actions().at(6)->isChecked());
    EXPECT_FALSE(w->SortItems->actions().at(1)->isChecked());
}

TEST_F(Hub, ChangeCommandsCheckSelectionAndConfiguredState)
{
    open();
    select({"张三"});
    // Changed after the window was opened, so the command has to look the state up when it runs.
    // It must refuse before the suspension window opens.
    c->execute(QStringLiteral("Update XStateSet Set StateID=-1 Where NameEn='XX'"));
    w->runChange(QStringLiteral("StopClass"));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("没有配置此操作发生后的学生状态,请先配置!"));
    EXPECT_TRUE(seams.modal.opened().isEmpty());
    // Windows not part of the program yet stay, disabled.
    EXPECT_TRUE(w->toolButton(QStringLiteral("StopClass"))->isEnabled());
    w->UpdatePopup();
    EXPECT_TRUE(w->popupItem(QStringLiteral("StopClass"))->isEnabled());
    for (const HubChangeCommand& k : w->changeCommands()) {
        // A command without an open function has no window behind it; those are the ones expected
        // to be disabled.
        if (k.open)
            continue;
        EXPECT_FALSE(w->toolButton(k.key)->isEnabled()) << k.key.toStdString();
        // Not every command needs an entry in the popup, so a null result is skipped.
        if (QAction* a = w->popupItem(k.key)) {
            EXPECT_FALSE(a->isEnabled()) << k.key.toStdString();
        }
    }
    EXPECT_FALSE(w->popupItem(QStringLiteral("OutSch"))->isVisible());
}

TEST_F(Hub, SuspensionWritesEachStudentAndRefusesTheLentOne)
{
    open();
    select({"李四", "张三", "王五"});
    QStringList result;
    QList<int> images;
    // "EndDAte" is the key the dialog knows this row by, so its spelling must be kept, although
    // the table column is queried as EndDate.
    scriptSuspension({{"StopDate", "2026-3-1"}, {"BeginDate", "2026-3-1"}, {"EndDAte", "2026-7-1"}, {"Note", "病休"}},
                     result, &images);
    seams.prompter.yes();
    w->runChange(QStringLiteral("StopClass"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"真的要对所选学生进行休学吗？"});
    // Students are handled from the bottom of the list upwards, hence S010, S002, S001. The
    // refused student still counts in both totals of 3.
    EXPECT_EQ(result, (QStringList{"开始对 [3 ] 个学生进行休学处理……", " ", "学生 [王五] 已成功进行休学处理！",
                                   "学生 [张三] 已成功进行休学处理！", "学生 [李四] 不为当前就读学生，不能进行休学处理！", " ",
                                   "对 [3] 个学生休学处理结束！"}));
    // One image per line: 0 for the opening and closing lines, -1 for blanks, 1 for success and 2
    // for a refusal.
    EXPECT_EQ(images, (QList<int>{0, -1, 1, 1, 2, -1, 0}));
    EXPECT_EQ(count("Select Count(*) From XStopClass"), 2);
    // The dates were entered as 2026-3-1 and 2026-7-1; the tables hold them padded to two digits.
    EXPECT_EQ(count("Select Count(*) From XStopClass Where IsResume=0 and SrcClass='一年级1班' and "
                    "StopDate='2026-03-01' and EndDate='2026-07-01' and Note='病休'"),
              2);
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where UnconvKind='休学' and UnconvDate='2026-03-01' and "
                    "Note='病休' and DstClass=''"),
              2);
    // The journal's kind is one above the student's kind before the change: 0 gives 1, and 1 gives
    // 2. It has to be taken before the student's row is updated to kind 2.
    EXPECT_EQ(count("Select ChangeKind From XUnconvty Where Name='张三'"), 1);
    EXPECT_EQ(count("Select ChangeKind From XUnconvty Where Name='王五'"), 2);
    EXPECT_EQ(studentValue("State", "张三").toInt(), 104);
    EXPECT_EQ(studentValue("StudentKind", "张三").toInt(), 2);
    EXPECT_EQ(studentValue("StudentKind", "李四").toInt(), 3);
    // The hub lists its node again.
    EXPECT_EQ(w->ListView1->item(1).subItem(4), QStringLiteral("休学"));
}

TEST_F(Hub, SuspensionStopsBeforeWritingOnUnsetOrBadValues)
{
    struct Case {
        QList<QPair<QString, QString>> values;
        QString message;
    } cases[] = {
        {{{"StopDate", "2026-3-1"}, {"BeginDate", ""}, {"EndDAte", "2026-7-1"}}, "您必须设置备注外的各项休学属性值!"},
        {{{"StopDate", "2026-3-1"}, {"EndDAte", "2026-7-1"}}, "您必须设置备注外的各项休学属性值!"},
        {{{"StopDate", "2026-13-1"}, {"BeginDate", "2026-3-1"}, {"EndDAte", "2026-7-1"}}, "您录入的日期型数据有误，请重新录入！"},
    };
    open();
    for (const Case& k : cases) {
        select({"张三"});
        // Messages pile up across the loop, so they are cleared to let each case be compared with
        // exactly one.
        seams.prompter.clear();
        bool stayedOpen = false;
        seams.modal.once("TDStopClassF", [&](QDialog& d) {
            auto& f = static_cast<TDStopClassF&>(d);
            for (const auto& [column, value] : k.values)
                f.SetPropertyValue(column, value);
            f.Button1->click();
            // Read right after the click, because the handler itself then closes the dialog with
            // Rejected, as a user giving up would.
            stayedOpen = f.result() != QDialog::Accepted;
            return int(QDialog::Rejected);
        });
        w->runChange(QStringLiteral("StopClass"));
        EXPECT_EQ(seams.prompter.messages(), QStringList{k.message});
        EXPECT_TRUE(stayedOpen);
    }
    EXPECT_EQ(count("Select Count(*) From XStopClass"), 0);
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
}

TEST_F(Hub, AFailedStudentLeavesNothingHalfWrittenAndTheBatchGoesOn)
{
    open();
    select({"张三"});
    // The journal refuses every row: the detail row of the same student must go too.
    c->execute(QStringLiteral("Drop Table XUnconvty"));
    QStringList result;
    scriptSuspension({{"StopDate", "2026-3-1"}, {"BeginDate", "2026-3-1"}, {"EndDAte", "2026-7-1"}}, result);
    seams.prompter.yes();
    w->runChange(QStringLiteral("StopClass"));
    // Opening line, blank, the student's line, blank, closing line. Reaching five shows that the
    // failure did not end the run early.
    ASSERT_EQ(result.size(), 5);
    EXPECT_TRUE(result.at(2).startsWith(QStringLiteral("学生 [张三] 处理失败："))) << result.at(2).toStdString();
    EXPECT_EQ(count("Select Count(*) From XStopClass"), 0);
    EXPECT_EQ(studentValue("StudentKind", "张三").toInt(), 0);
    EXPECT_EQ(studentValue("State", "张三").toInt(), 101);
}

TEST_F(Hub, AlreadySuspendedStudentIsPassedOverWithoutALine)
{
    // 104 is the state a suspension writes. The student is skipped without a line, which leaves
    // the two blank lines next to each other in the result.
    c->execute(QStringLiteral("Update XStudents Set State=104 Where Name='王五'"));
    open();
    select({"王五"});
    QStringList result;
    scriptSuspension({{"StopDate", "2026-3-1"}, {"BeginDate", "2026-3-1"}, {"EndDAte", "2026-7-1"}}, result);
    seams.prompter.yes();
    w->runChange(QStringLiteral("StopClass"));
    EXPECT_EQ(result, (QStringList{"开始对 [1 ] 个学生进行休学处理……", " ", " ", "对 [1] 个学生休学处理结束！"}));
    EXPECT_EQ(count("Select Count(*) From XStopClass"), 0);
}

TEST_F(Hub, ValuePopupOffersCodesTodayAndThePlaceholder)
{
    open();
    select({"张三"});
    c->execute(QStringLiteral("Insert Into XCodeData (CodeTypeName, CodeValue) Values ('备注', '病休')"));
    TDStopClassF f(w->ListView1);
    EXPECT_EQ(f.Label3->text(), QStringLiteral("张三"));
    // Rows count from 1 and column 1 holds the values. The popup is dereferenced without a check,
    // so this helper suits only cells that offer one; column 0 yields null and is tested
    // separately.
    auto captions = [&](int row) {
        f.ClientDataSet1.setRecNo(row);
        f.DBGrid1->setSelectedIndex(1);
        QStringList out;
        for (QAction* a : f.BuildValuePopup()->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // A date row offers no codes but today's date, written without padding; the note row offers
    // the stored codes and no date. Both end with the entry that marks the value as not entered.
    EXPECT_EQ(captions(1), (QStringList{"-", "2026-3-2", "-", "[未录入休学属性]"}));
    EXPECT_EQ(captions(4), (QStringList{"病休", "-", "[未录入休学属性]"}));
    f.DBGrid1->setSelectedIndex(0);
    EXPECT_EQ(f.BuildValuePopup(), nullptr);
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
}

TEST_F(Hub, StateCommandChangesOnlyTheState)
{
    open();
    select({"张三", "王五"});
    seams.prompter.yes();
    w->SetState(QStringLiteral("流失"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"你真的要把当前所选择的学生状态改为【流失】吗？"});
    EXPECT_EQ(studentValue("State", "张三").toInt(), 105);
    // Unlike a suspension, this leaves the student's kind alone and writes nothing to the journal.
    EXPECT_EQ(studentValue("StudentKind", "张三").toInt(), 0);
    EXPECT_EQ(w->ListView1->item(1).subItem(4), QStringLiteral("流失"));
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
}

TEST_F(Hub, StatusCancelJournalsAndDeletesExactlyTheSelected)
{
    open();
    const QString before = w->StatusBar1->text();
    ASSERT_TRUE(before.endsWith(QStringLiteral("] 有 [3] 个学生。"))) << before.toStdString();
    // The lent-out student is included: cancelling accepts the one that a suspension refuses.
    select({"李四", "王五"});
    seams.prompter.yes();
    w->CancelRegistration();
    EXPECT_EQ(listed(), QStringList{"张三"});
    // The last 8 characters, from "[3]" to the full stop, are swapped for the new count; the path
    // in front of them must stay the same.
    EXPECT_EQ(w->StatusBar1->text(), before.left(before.size() - 8) + QStringLiteral("[1] 个学生。"));
    EXPECT_EQ(count("Select Count(*) From XStudents Where Name In ('李四','王五')"), 0);
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where UnconvKind='学籍注销' and UnconvDate='2026-03-02' and "
                    "SrcClass='一年级1班' and (DstClass Is Null or DstClass='') and Note Is Null"),
              2);
    EXPECT_EQ(count("Select ChangeKind From XUnconvty Where Name='王五'"), 2);
    EXPECT_EQ(count("Select Count(*) From XStopClass"), 0);
}

TEST_F(Hub, FilterStartsFromTheNodesFullListEachTime)
{
    open();
    auto filterBy = [&](const char* name) {
        seams.modal.once("TLFilterF", [name](QDialog& d) {
            auto& f = static_cast<TLFilterF&>(d);
            // Removes whatever conditions the dialog starts with, so that the appended one alone
            // decides the result.
            f.ClientDataSet1.emptyDataset();
            f.ClientDataSet1.appendRecord({QVariant(), "姓名", "等于", QString::fromUtf8(name), "或者"});
            f.Button1->click();
            return f.result();
        });
        seams.prompter.yes();
        w->FilterList();
    };
    filterBy("张三");
    EXPECT_EQ(listed(), QStringList{"张三"});
    // Had the second filter worked on the list left by the first, which held only the other
    // student, nothing would have matched.
    filterBy("王五");
    EXPECT_EQ(listed(), QStringList{"王五"});
    EXPECT_TRUE(QFile::exists(dml.TempPath + QStringLiteral("StudtnesRCGL.Flt")));
}

TEST_F(Hub, ResultListSavesItsLines)
{
    TDProcessInfoF p;
    // AddInfoLine writes to the window behind this global, so it must be set before the first line
    // is added.
    DProcessInfoF = &p;
    AddInfoLine(QStringLiteral("开始"), 0);
    AddInfoLine(QStringLiteral(" "), -1);
    const QString file = dml.TempPath + QStringLiteral("Default.Txt");
    seams.prompter.file(file);
    p.Button1->click();
    EXPECT_EQ(seams.prompter.lastFilter, QStringLiteral("ProcessInfo File(*.Txt)|*.Txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The system code page with CR LF ends, as the grade program's import log saves too.
    EXPECT_EQ(f.readAll(), text::toGbk(QStringLiteral("开始\r\n \r\n")));
    f.close();
    // A file that cannot be written says so and leaves the earlier one as it was.
    seams.prompter.file(dml.TempPath + QStringLiteral("nowhere/Default.Txt"));
    p.Button1->click();
    EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("不能写入文件")));
    // Nine bytes: two characters of two bytes each, CR LF, one space, CR LF. The failed save must
    // not have truncated this file.
    EXPECT_EQ(QFileInfo(file).size(), 9);
    DProcessInfoF = nullptr;
    AddInfoLine(QStringLiteral("nowhere"), 1); // no list: nothing happens
    EXPECT_EQ(p.lines().size(), 2);
}

TEST_F(Hub, MainWindowOpensTheHubAsItsOneInstance)
{
    TLMainF main;
    bool seen = false;
    seams.modal.on("TDSduMlgF", [&](QDialog& d) {
        // The window is compared while it is open. Once it closes, the global must be null again.
        seen = DSduMlgF == &d;
        return int(QDialog::Rejected);
    });
    QAction* a = main.command(QStringLiteral("N_SduMlg"));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(DSduMlgF, nullptr);
}

TEST_F(Hub, EmptiedNoteIsWrittenEmptyAndTheGridKeepsItsRows)
{
    open();
    select({"张三"});
    seams.modal.on("TDStopClassF", [](QDialog& d) {
        auto& f = static_cast<TDStopClassF&>(d);
        for (const char* col : {"StopDate", "BeginDate", "EndDAte"})
            f.SetPropertyValue(QString::fromLatin1(col), QStringLiteral("2026-3-1"));
        // A null string stands for a note the user emptied. It has to reach both tables as an
        // empty string, because a NULL would not match Note='' below.
        f.SetPropertyValue(QStringLiteral("Note"), QString());
        // Down on the last row and Ctrl+Delete change no row.
        f.ClientDataSet1.last();
        f.DBGrid1->setSelectedIndex(1);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        // sendEvent delivers at once and does not take ownership, so the events may live on the
        // stack.
        QApplication::sendEvent(f.DBGrid1, &down);
        QApplication::sendEvent(f.DBGrid1, &del);
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
        f.Button1->click();
        return f.result();
    });
    seams.modal.on("TDProcessInfoF", [](QDialog&) { return int(QDialog::Accepted); });
    seams.prompter.yes();
    w->runChange(QStringLiteral("StopClass"));
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where Note=''"), 1);
    EXPECT_EQ(count("Select Count(*) From XStopClass Where Note=''"), 1);
}

TEST_F(Hub, LowerPanelShowsTheDictionarysVisibleColumns)
{
    open();
    // The panel shows what this shared query holds, so the query is pointed at the table and
    // opened before the panel is shown.
    dml.AdoQyRCMlg.close();
    dml.AdoQyRCMlg.setSql(QStringLiteral("Select * From XHortation"));
    dml.AdoQyRCMlg.open();
    w->ShowLowerPanel(QStringLiteral("学生奖励管理"), QStringLiteral("XHortation"));
    // isHidden is asked because the window itself is never shown here; isVisible would be false
    // for any child of it.
    EXPECT_FALSE(w->Panel2->isHidden());
    EXPECT_EQ(w->Panel3->text(), QStringLiteral("学生奖励管理"));
    ASSERT_GT(w->DBGrid1->columnCount(), 0);
    const int no = w->DBGrid1->columnOfField(QStringLiteral("StudentNo"));
    ASSERT_GE(no, 0);
    EXPECT_TRUE(w->DBGrid1->columnReadOnly(no));
    EXPECT_EQ(w->DBGrid1->columnOfField(QStringLiteral("ID")), -1);
    w->Panel4->click();
    EXPECT_TRUE(w->Panel2->isHidden());
    // Closing the panel must also close the query behind it.
    EXPECT_FALSE(dml.AdoQyRCMlg.active());
}

TEST_F(Hub, RendersOffscreen)
{
    open();
    w->resize(1100, 600);
    const QString png = QStringLiteral("/tmp/hub-sdumlg.png");
    // grab() paints the widget into an image without showing it, so the layout can be looked at
    // after a run.
    EXPECT_TRUE(w->grab().save(png));
    TDStopClassF f(w->ListView1);
    f.grab().save(QStringLiteral("/tmp/hub-stopclass.png"));
}

} // namespace
