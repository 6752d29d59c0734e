/*
 * Runs the changes by which students leave a class (lending out, transfer, withdrawal, death,
 * loss) from the hub window TDSduMlgF and checks the tables they write. A test opens the hub,
 * selects students by name, scripts the change window and the confirmation, and calls runChange();
 * the lines of the closing report arrive in result. The rules of the five changes stand in one
 * table of cases, and a single test goes through it. The clock is set to a fixed day, so dates
 * offered as today do not depend on when the tests run.
 */
#include "student/changes/ChangeFrame.h"
#include "student/changes/DDied.h"
#include "student/changes/DHortt.h"
#include "student/changes/DLeaveSch.h"
#include "student/changes/DMissof.h"
#include "student/changes/DOutClass.h"
#include "student/changes/DOutSch.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/DStuPunish.h"

#include "framework/startup/LDml.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

using Values = QList<QPair<QString, QString>>;

// One class 一年级1班 with 张三 (kind 0), 钱七 (kind 2, not attending) and 李四 (kind 3, lent out),
// all listed with the state 在校.
struct Changes : ::testing::Test {
    // dml is built from the path of inst, and c points into dml, so these members must keep their
    // order. w comes after them and is gone before the connection closes.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    std::unique_ptr<TDSduMlgF> w;
    int classA = 0;
    QStringList result;

    Changes()
    {
        EXPECT_TRUE(dml.open());
        // Today is 2026-3-2 for every test here, one day after the date that the changes are
        // entered with.
        ui::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        auto unit = [&](const QString& code, const QString& name, const QString& parent, int level, int kind) {
            return testsupport::addUnit(*c, code, name, parent, level, kind);
        };
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        student("S001", "张三", 0);
        student("S002", "钱七", 2);
        student("S003", "李四", 3);
        // Stands in for the report shown at the end of a run and keeps its lines. When the report
        // does not open, result keeps the lines of the run before, so a test that expects none
        // clears it first.
        seams.modal.on("TDProcessInfoF", [this](QDialog& d) {
            result = static_cast<TDProcessInfoF&>(d).lines();
            return int(QDialog::Accepted);
        });
    }
    // The global pointer and the clock outlive the fixture. Left alone, the next test would start
    // with a pointer to a destroyed window and with this test's date.
    ~Changes() override
    {
        w.reset();
        DSduMlgF = nullptr;
        ui::Clock::set(QDateTime());
    }
    // Needs classA, so the constructor adds the units first. The fixed address and telephone
    // number are what the detail rows are expected to copy. State defaults to 101, the normal
    // state of a listed student.
    void student(const char* no, const char* name, int kind, int state = 101)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, StudentKind, State, HomeAddress, "
                                  "Tel) Values (:C, :S, :N, '男', :K, :T, '北街1号', '5551234')"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)}, {"K", kind},
                    {"T", state}});
    }
    // May be called more than once in a test. The new window is complete before the assignment
    // destroys the old one, and DSduMlgF then follows it without owning it. Students must be
    // inserted beforehand to be listed.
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
    // Replaces the selection. A name that is not in the list is passed over without a failure, so
    // a wrong name shows only in the results that follow.
    void select(const QStringList& names)
    {
        w->ListView1->clearSelection();
        for (int i = 0; i < w->ListView1->count(); ++i)
            if (names.contains(w->ListView1->item(i).caption))
                w->ListView1->setSelected(i, true);
    }
    int count(const QString& sql, const QVariantMap& params = {}) { return c->scalar(sql, params).toInt(); }
    // Every opening of the window sets the values and presses OK.
    void script(const char* window, const Values& values)
    {
        // on() keeps answering until it is replaced, unlike once(). The values are captured by
        // copy because the handler runs after script() has returned. The cast is valid only for
        // windows derived from TDChangeFrameF.
        seams.modal.on(window, [values](QDialog& d) {
            auto& f = static_cast<TDChangeFrameF&>(d);
            for (const auto& [column, value] : values)
                f.SetPropertyValue(column, value);
            f.Button1->click();
            return f.result();
        });
    }
};

// One leaving change with its input and everything it is expected to write. The table of cases and
// the test below depend on the order of the fields, since the rows are filled by position.
struct Leaving {
    const char* key;
    const char* window;
    const char* table;
    const char* unconvKind;
    Values values;
    QStringList refused;   // of 张三, 钱七, 李四
    bool deletes;
    // state and kind are compared only when deletes is false; a deleted student has no registry
    // row to read them from, and such cases hold 0.
    int state;             // the new state when the student stays
    int kind;
    // What the journal takes as the destination depends on the change: the other school for
    // lending and transfer, the cause for a withdrawal, and an empty text for death and loss.
    const char* dstClass;  // the journal's DstClass
    const char* success;   // with %1 for the name
    const char* refusal;
};

// Who is refused follows from StudentKind. A transfer refuses only 钱七, who is not attending, and
// removes 张三 and 李四; lending out also refuses 李四, who is already lent. Withdrawal and death refuse
// nobody, so their refusal text is empty. Lending and loss keep the student and set a new state
// and kind, such as 102 and 3 for lending.
const Leaving leavingCases[] = {
    {"OutClass", "TDOutClassF", "XOutClassJ", "借出", {{"OutDate", "2026-3-1"}, {"To", "南山中学"}}, {"钱七", "李四"},
     false, 102, 3, "南山中学", "学生 [%1] 已成功进行借出处理！", "学生 [%1] 不为当前就读学生，不能进行借出处理！"},
    {"OutSch", "TDOutSchF", "XOutClassZ", "转出", {{"OutDate", "2026-3-1"}, {"To", "北山中学"}}, {"钱七"}, true, 0, 0,
     "北山中学", "学生 [%1] 已成功进行转学处理！", "学生 [%1] 不为当前就读学生，不能进行转学处理！"},
    {"LeaveSch", "TDLeaveSchF", "XLeaveSchool", "退学", {{"LeaveDate", "2026-3-1"}, {"LeaveCause", "出国"}}, {}, true, 0,
     0, "出国", "学生 [%1] 已成功进行退学处理！", ""},
    {"Died", "TDDiedF", "XDied", "死亡", {{"DieDate", "2026-3-1"}}, {}, true, 0, 0, "", "死亡学生 [%1] 已成功进行注销！",
     ""},
    {"Missof", "TDMissofF", "XLost", "流失", {{"LostDate", "2026-3-1"}}, {"钱七"}, false, 105, 2, "",
     "学生 [%1] 已成功进行流失处理！", "学生 [%1] 不为当前就读学生，不能进行流失处理！"},
};

TEST_F(Changes, EachLeavingWindowWritesWhatItsRulesSayAndRefusesItsKinds)
{
    for (const Leaving& k : leavingCases) {
        SCOPED_TRACE(k.key);
        // Each case deletes or alters students, so they are inserted afresh, and the journal is
        // shared by all cases. The detail tables need no clearing because every case writes to a
        // different one.
        c->execute(QStringLiteral("Delete From XStudents"));
        c->execute(QStringLiteral("Delete From XUnconvty"));
        student("S001", "张三", 0);
        student("S002", "钱七", 2);
        student("S003", "李四", 3);
        open();
        select({"张三", "钱七", "李四"});
        script(k.window, k.values);
        seams.prompter.clear();
        seams.prompter.yes();
        w->runChange(QString::fromUtf8(k.key));
        ASSERT_EQ(result.size(), 7);
        // From the last selected item to the first.
        const QStringList names{"李四", "钱七", "张三"};
        for (int i = 0; i < 3; ++i) {
            const bool refused = k.refused.contains(names.at(i));
            EXPECT_EQ(result.at(2 + i), QString::fromUtf8(refused ? k.refusal : k.success).arg(names.at(i)));
            const QVariantMap p{{"N", names.at(i)}};
            // The table name and the class ID are put in by arg(), the name is bound. SrcClass
            // holds the class name as text, while ClassID refers to the class itself.
            EXPECT_EQ(count(QStringLiteral("Select Count(*) From %1 Where Name=:N and SrcClass='一年级1班' and "
                                           "ClassID=%2")
                                .arg(QLatin1String(k.table))
                                .arg(classA),
                            p),
                      refused ? 0 : 1);
            // The date was entered as 2026-3-1 and is stored padded as 2026-03-01. No note was
            // entered, and the column must then be null.
            EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty Where Name=:N and UnconvKind=:K and "
                                           "UnconvDate='2026-03-01' and SrcClass='一年级1班' and DstClass=:D and "
                                           "Note Is Null"),
                            {{"N", names.at(i)}, {"K", QString::fromUtf8(k.unconvKind)},
                             {"D", QString::fromUtf8(k.dstClass)}}),
                      refused ? 0 : 1);
            const int left = count(QStringLiteral("Select Count(*) From XStudents Where Name=:N"), p);
            // A refused student stays under every rule; the others are gone only when the change
            // deletes. For the transfer that leaves 1 row for 钱七 and 0 for the other two.
            EXPECT_EQ(left, refused || !k.deletes ? 1 : 0);
            if (!refused && !k.deletes) {
                EXPECT_EQ(count(QStringLiteral("Select State From XStudents Where Name=:N"), p), k.state);
                EXPECT_EQ(count(QStringLiteral("Select StudentKind From XStudents Where Name=:N"), p), k.kind);
            }
        }
        // 张三 is attending and refused by no rule, so each case has exactly one journal row for
        // him.
        EXPECT_EQ(count("Select ChangeKind From XUnconvty Where Name='张三'"), 1);
        // The hub lists its node again: the deleted students are gone, the refused ones remain.
        for (const QString& n : names)
            EXPECT_EQ(listed().contains(n), k.refused.contains(n) || !k.deletes) << n.toStdString();
    }
}

TEST_F(Changes, DetailRowsTakeTheCopiedAndFixedColumns)
{
    open();
    select({"张三"});
    script("TDMissofF", {{"LostDate", "2026-3-1"}, {"Note", "外出打工"}});
    seams.prompter.yes();
    w->runChange(QStringLiteral("Missof"));
    // HomeAddr and HomeTel are copied from HomeAddress and Tel of the registry, which are named
    // differently. IsUnLost=0 is a fixed value of the rule, and the date and note come from the
    // window.
    EXPECT_EQ(count("Select Count(*) From XLost Where HomeAddr='北街1号' and HomeTel='5551234' and IsUnLost=0 and "
                    "LostDate='2026-03-01' and Note='外出打工' and StudentNo='S001'"),
              1);
    EXPECT_EQ(count("Select Count(*) From XUnconvty Where Name='张三' and Note='外出打工'"), 1);

    // 钱七 is not attending, yet a withdrawal accepts him, so his detail row must be written too.
    select({"钱七"});
    script("TDLeaveSchF", {{"LeaveDate", "2026-3-1"}, {"LeaveCause", "出国"}});
    seams.prompter.yes();
    w->runChange(QStringLiteral("LeaveSch"));
    EXPECT_EQ(count("Select Count(*) From XLeaveSchool Where HomeAddr='北街1号' and LeaveCause='出国'"), 1);
}

TEST_F(Changes, LendingOutPassesOverAStudentAlreadyListedAsLentOut)
{
    // Kind 0 would pass the check on StudentKind, but state 102 is the one lending out sets. That
    // sends the student down the path that skips him without a refusal.
    student("S004", "周八", 0, 102);
    open();
    select({"周八"});
    script("TDOutClassF", {{"OutDate", "2026-3-1"}, {"To", "南山中学"}});
    seams.prompter.yes();
    w->runChange(QStringLiteral("OutClass"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"真的要对所选学生进行借出吗？"});
    // Both counts name the students selected and not those processed. Between the two blank lines
    // there is neither a success nor a refusal, which is why the report has 4 lines and not 5.
    EXPECT_EQ(result, (QStringList{"开始对 [1 ] 个学生进行借出处理……", " ", " ", "对 [1] 个学生借出结束！"}));
    EXPECT_EQ(count("Select Count(*) From XOutClassJ"), 0);
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
}

TEST_F(Changes, WindowsWordTheirQuestionsAndMessages)
{
    struct Case {
        const char* key;
        const char* window;
        Values values;
        QString shown;
        QString footer;
    } cases[] = {
        {"OutSch", "TDOutSchF", {{"OutDate", "2026-13-1"}, {"To", "北山中学"}}, "你录入的日期型数据有误，请重新录入！", ""},
        {"OutSch", "TDOutSchF", {{"OutDate", "2026-3-1"}}, "您必须设置备注外的各项转学属性值!", ""},
        {"Died", "TDDiedF", {{"DieDate", "2026-3-1"}}, "真的要对所选已死亡学生进行学籍注销吗？",
         "对 [1] 个已死亡学生注销结束！"},
        {"Missof", "TDMissofF", {{"LostDate", "2026-3-1"}}, "真的要对所选学生进行流失处理吗？",
         "对 [1] 个学生流失处理结束！"},
        {"LeaveSch", "TDLeaveSchF", {{"LeaveDate", "2026-3-1"}, {"LeaveCause", "出国"}}, "真的要对所选学生进行退学吗？",
         "对 [1] 个学生退学处理结束！"},
    };
    open();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        select({"张三"});
        result.clear();
        seams.prompter.clear();
        // Captures by reference are fine here, since the dialog opens inside runChange() while k
        // is still alive.
        seams.modal.once(k.window, [&](QDialog& d) {
            auto& f = static_cast<TDChangeFrameF&>(d);
            for (const auto& [column, value] : k.values)
                f.SetPropertyValue(column, value);
            f.Button1->click();
            return f.result();
        });
        // An empty footer marks input that is turned down before any question. Only the other
        // cases ask, so only they get a "no" queued; a spare answer would be left for a later
        // question.
        if (!k.footer.isEmpty())
            seams.prompter.no();
        w->runChange(QString::fromUtf8(k.key));
        EXPECT_EQ(seams.prompter.texts(), QStringList{k.shown});
        EXPECT_TRUE(result.isEmpty());
    }
    EXPECT_EQ(count("Select Count(*) From XUnconvty"), 0);
    EXPECT_TRUE(listed().contains(QStringLiteral("张三")));
}

TEST_F(Changes, PopupOffersTodayOnlyOnTheChangesDate)
{
    open();
    select({"张三"});
    TDLeaveSchF f(w->ListView1);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("学生退学管理"));
    // Record numbers start at 1, and row 1 is the date. Column 1 holds the values, and the popup
    // is built for the current cell, so both have to be set before BuildValuePopup().
    auto offersToday = [&](int row) {
        f.ClientDataSet1.setRecNo(row);
        f.DBGrid1->setSelectedIndex(1);
        for (QAction* a : f.BuildValuePopup()->actions())
            if (a->text() == QStringLiteral("2026-3-2"))
                return true;
        return false;
    };
    EXPECT_TRUE(offersToday(1));
    EXPECT_FALSE(offersToday(2));
    EXPECT_FALSE(offersToday(3));
    // A property without a value reads as this placeholder and not as an empty text.
    EXPECT_EQ(f.PropertyValue(QStringLiteral("LeaveCause")), QStringLiteral("[未录入退学属性]"));

    TDDiedF d(w->ListView1);
    EXPECT_EQ(d.Label2->text(), QStringLiteral("设置好学生死亡情况，按确定对指定学生死亡进行处理。"));
    EXPECT_EQ(d.ClientDataSet1.recordCount(), 2);
    d.resize(460, 300);
    EXPECT_TRUE(d.grab().save(QStringLiteral("/tmp/chg-died.png")));
}

// The property grid keeps its captions in view after Enter on the last row, shows the values
// while the run is confirmed, and a double click in an open cell editor still offers the codes.
TEST_F(Changes, ThePropertyGridStaysReadableAndOffersCodesFromTheEditor)
{
    open();
    select({"张三"});
    TDMissofF f(w->ListView1);
    f.show();
    ui::DBGrid* g = f.DBGrid1;
    // The model counts rows from 0, while recordCount() is the number of rows, so the last one is
    // the count less 1.
    const int last = f.ClientDataSet1.recordCount() - 1;
    g->setCurrentIndex(g->model()->index(last, 1));
    g->pressEnter(); // wraps to the first row's value
    EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
    EXPECT_GE(g->columnViewportPosition(0), 0);
    // The 1 allows for a pixel of rounding at the right edge of the viewport.
    EXPECT_LE(g->columnViewportPosition(1) + g->columnWidth(1), g->viewport()->width() + 1)
        << "the value column fits beside the captions";

    // a double click in the open editor of the note row offers the values
    g->setCurrentIndex(g->model()->index(last, 1));
    g->edit(g->model()->index(last, 1));
    // An open cell editor is a child of the viewport. The check is fatal because the editor is
    // used on the next lines.
    auto* ed = g->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    ed->setText(QStringLiteral("x"));
    // The event goes to the editor because it covers the cell, so the grid would not receive the
    // double click itself.
    QTest::mouseDClick(ed, Qt::LeftButton);
    EXPECT_TRUE(f.PopupMenu1->isVisible());
    EXPECT_FALSE(f.PopupMenu1->actions().isEmpty());
    f.PopupMenu1->hide();

    // while the question is up the grid shows the values
    f.SetPropertyValue(QStringLiteral("LostDate"), QStringLiteral("2026-3-1"));
    // Runs a callback at the moment the question is asked and then leaves the answer to the
    // scripted prompter. This is the only point at which the test can see the grid during the
    // confirmation, since click() returns after it.
    struct Asking : ui::ScriptedPrompter {
        std::function<void()> onAsk;
        bool askYesNo(const QString& text, const QString& title) override
        {
            if (onAsk)
                onAsk();
            return ScriptedPrompter::askYesNo(text, title);
        }
    } p;
    QString shown;
    p.onAsk = [&] { shown = g->model()->index(0, 1).data().toString(); };
    // "No" ends the run after the question, so the test reads the grid without changing a student.
    p.no();
    f.Button1->click();
    EXPECT_EQ(p.texts(), QStringList{f.texts().confirmation});
    EXPECT_EQ(shown, QStringLiteral("2026-3-1"));
}

TEST_F(Changes, LeavingCommandsAreAvailableWithASelection)
{
    open();
    // The toolbar buttons are enabled even before anything is selected; the popup entries are
    // checked only after a selection and UpdatePopup().
    for (const char* key : {"OutClass", "OutSch", "LeaveSch", "Died", "Missof", "Hortt", "Punish"})
        EXPECT_TRUE(w->toolButton(QString::fromUtf8(key))->isEnabled()) << key;
    select({"张三"});
    w->UpdatePopup();
    for (const char* key : {"OutClass", "LeaveSch", "Died", "Missof", "Hortt", "Punish"})
        EXPECT_TRUE(w->popupItem(QString::fromUtf8(key))->isEnabled()) << key;
    // The transfer is offered on the toolbar but hidden in the popup, so it is left out of the
    // list above.
    EXPECT_FALSE(w->popupItem(QStringLiteral("OutSch"))->isVisible());
}

} // namespace
