/*
 * Checks the main window of the grade program: its menus, tool bar, background tiling, hints and
 * dialogs, and the commands that clear and compact the school database. Commands are found by
 * object name and triggered as a user would, while the seams object answers prompts and modal
 * dialogs and records them. Answers must therefore be set before a command is triggered. The
 * database tests open the data module first, create the window after it, and then judge a command
 * by what is left in the tables.
 */
#include "framework/startup/LDml.h"
#include "grade/shell/LMain.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using markvane::TLMainF;

namespace {

// One line per menu: its caption, then "name caption [hint] (disabled)" per item; "-" a separator.
QStringList menuOutline(const TLMainF& w)
{
    QStringList out;
    // Reads one level only, and expects each entry of the bar to own a menu; an entry without one
    // would be a null pointer here.
    for (QAction* m : w.menuBar()->actions()) {
        out << m->menu()->objectName() + QLatin1Char(' ') + m->text();
        for (QAction* a : m->menu()->actions()) {
            // Handled first because a separator has no caption or hint worth printing.
            if (a->isSeparator()) {
                out << QStringLiteral("  -");
                continue;
            }
            QString line = QStringLiteral("  ") + a->objectName() + QLatin1Char(' ') + a->text();
            if (!a->statusTip().isEmpty())
                line += QStringLiteral(" [") + a->statusTip() + QLatin1Char(']');
            if (!a->isEnabled())
                line += QStringLiteral(" (disabled)");
            out << line;
        }
    }
    return out;
}

} // namespace

TEST(GradeMainWindow, MenusInOrderWithHintsAndUnbuiltCommandsDisabled)
{
    // No data module is opened here: the window and its menus can be built without a database.
    TLMainF w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Halvern成绩管理系统"));
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("就绪。"));
    // The backup windows come with the framework; until then their commands wait, disabled.
    const QString backup = markvane::HaveBackupWindows ? QString() : QStringLiteral(" (disabled)");
    const QStringList expected{
        "S1 系统(&S)",
        "  N18 修改密码(&L) [修改当前登录的用户的登录密码。]",
        "  U1 用户管理(&U) [管理Halvern系统用户。]",
        "  -",
        "  Q1 退出系统(&Q) [退出系统。]",
        "MenuItem9 基础数据管理(&B)",
        "  CustomItem11 代码数据管理(&C) [管理代码数据。]",
        "  CustomItem15 教师代码设置(&T)",
        "  -",
        "  CustomItem13 考试科目模板配置(&S) [配置考试科目模板，新增考试时将用到此模板。]",
        "CustomItem1 考试成绩管理(&E)",
        "  CustomItem4 考试管理中心(&K) [考试管理，考生成绩录入。]",
        "  CustomItem19 招生报名管理(&M)",
        "CustomItem2 数据查询统计(&D)",
        "  CustomItem3 数据统计管理(&T) [考试成绩的统计与分析。]",
        "CustomItem5 数据综合管理(&Z)",
        "  CustomItem6 数据备份(&B) [备份用户数据库。]" + backup,
        "  CustomItem7 数据恢复(&R) [恢复用户数据库。]" + backup,
        "  -",
        "  CustomItem10 成绩数据转出(&O) [成绩数据转出]",
        "  CustomItem9 数据库转入成绩数据(&I) [数据库转入成绩数据]",
        "  CustomItem18 从Excel转入成绩数据(&X)",
        "  -",
        "  CustomItem20 招考数据转出(&T)",
        "  CustomItem21 招考数据转入(&J)",
        "  -",
        "  CustomItem23 数据压缩(&Z)",
        "  -",
        "  CustomItem14 数据清空(&C)",
        "N17 系统帮助(&H)",
        "  V1 帮助主题(&T) [帮助主题。]",
        "  -",
        "  N22 关于…(&A) [关于Halvern成绩管理系统。]",
    };
    // Joined into one text, so a failure shows the whole outline and a moved item is seen in its
    // place.
    EXPECT_EQ(menuOutline(w).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
}

TEST(GradeMainWindow, ToolBarRepeatsItsMenuItems)
{
    TLMainF w;
    // Each button: its hint, and the menu item whose picture and enabled state it shares.
    const std::pair<const char*, const char*> twins[] = {
        {"ToolButton1", "U1"},            {"ToolButton3", "CustomItem11"}, {"ToolButton5", "CustomItem13"},
        {"ToolButton8", "CustomItem4"},   {"ToolButton20", "CustomItem19"}, {"ToolButton10", "CustomItem3"},
        {"ToolButton12", "CustomItem6"},  {"ToolButton13", "CustomItem7"},  {"ToolButton15", "CustomItem10"},
        {"ToolButton16", "CustomItem9"},  {"ToolButton21", "CustomItem20"}, {"ToolButton22", "CustomItem21"},
        {"ToolButton6", "CustomItem18"},  {"ToolButton18", "V1"},           {"ToolButton19", "Q1"},
    };
    // Hints are spelled out rather than taken from the menu because they may differ: ToolButton10
    // says 数据统计分析 where CustomItem3 is captioned 数据统计管理.
    QStringList tools;
    for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char(':') + a->toolTip());
    EXPECT_EQ(tools.join(QLatin1Char(' ')),
              QStringLiteral("ToolButton1:用户管理 - ToolButton3:代码数据管理 - ToolButton5:考试科目模板配置 - "
                             "ToolButton8:考试管理中心 ToolButton20:招生报名管理 - ToolButton10:数据统计分析 - "
                             "ToolButton12:数据备份 ToolButton13:数据恢复 - ToolButton15:成绩数据转出 "
                             "ToolButton16:数据库转入成绩数据 - ToolButton21:招考数据转出 ToolButton22:招考数据转入 - "
                             "ToolButton6:从Excel转入成绩数据 - ToolButton18:帮助 ToolButton19:退出系统"));
    for (const auto& [button, item] : twins) {
        SCOPED_TRACE(button);
        // Buttons and menu items are looked up through the same function, by object name.
        QAction* b = w.command(QString::fromLatin1(button));
        QAction* m = w.command(QString::fromLatin1(item));
        ASSERT_TRUE(b && m);
        EXPECT_EQ(b->isEnabled(), m->isEnabled());
        // Equal cache keys mean that both actions carry the same icon data, not merely pictures
        // that look alike.
        EXPECT_EQ(b->icon().cacheKey(), m->icon().cacheKey());
        EXPECT_EQ(b->statusTip(), b->toolTip());
    }
    // One call has to switch the menu item and its button together; they are separate actions.
    w.enableUserManagement(false);
    EXPECT_FALSE(w.U1->isEnabled());
    EXPECT_FALSE(w.ToolButton1->isEnabled());
    w.enableUserManagement(true);
    EXPECT_TRUE(w.ToolButton1->isEnabled());
}

TEST(GradeMainWindow, BackgroundTilesFromTheCorner)
{
    // Columns start at 0, 40 and 80 and the last one overhangs the edge; the next start, 120, lies
    // beyond 100. Rows start at 0 and 30, since 60 lies beyond 50. Positions run along a row
    // first.
    EXPECT_EQ(TLMainF::tilePositions(QSize(40, 30), QSize(100, 50)),
              (QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {0, 30}, {40, 30}, {80, 30}}));
    // A tile ending exactly at the edge still leaves room for one more in the row.
    EXPECT_EQ(TLMainF::tilePositions(QSize(50, 60), QSize(100, 60)),
              (QList<QPoint>{{0, 0}, {50, 0}, {100, 0}, {0, 60}, {50, 60}, {100, 60}}));
    // A default QSize is invalid, -1 by -1. It must give no positions, as steps of that size would
    // never reach the edge.
    EXPECT_TRUE(TLMainF::tilePositions(QSize(), QSize(100, 60)).isEmpty());
}

TEST(GradeMainWindow, HintsHelpAndAbout)
{
    // Created before the window so that it is in place for whatever the window shows, and outlives
    // it.
    testsupport::Seams seams;
    TLMainF w;
    // Qt sends this event when the pointer moves over an action; sending it by hand tests the
    // window's own handling without a mouse.
    QStatusTipEvent tip(QStringLiteral("考试管理，考生成绩录入。"));
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("考试管理，考生成绩录入。"));
    // An empty hint clears the label; the 就绪。 from the start does not come back.
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(&w, &none);
    EXPECT_EQ(w.StatusBar1->text(), QString());

    w.command(QStringLiteral("ToolButton18"))->trigger(); // no help file: nothing happens
    EXPECT_TRUE(seams.prompter.shown().empty());

    // Registered under the dialog's name before the command runs. The handler stands in for the
    // user: it presses the button and hands back the result the dialog then has.
    seams.modal.on(QStringLiteral("TLAboutF"), [&](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("HomePage")));
        d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        return d.result();
    });
    w.command(QStringLiteral("N22"))->trigger();
    EXPECT_EQ(seams.modal.opened(), QStringList{QStringLiteral("TLAboutF")});
}

TEST(GradeMainWindow, BackupCommandsOpenTheFrameworkWindows)
{
    if (!markvane::HaveBackupWindows)
        GTEST_SKIP() << "the framework has no backup windows yet";
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Opened before the window is created and, as a local declared earlier, destroyed after it.
    TLDmlF dml(fw::Program::Grade, inst.path());
    ASSERT_TRUE(dml.open());
    TLMainF w;
    // Both dialogs are cancelled, so the test shows that they open without making or restoring a
    // backup.
    for (const char* name : {"TLBakDBF", "TLRestoreDBF"})
        seams.modal.on(QString::fromLatin1(name), [](QDialog&) { return int(QDialog::Rejected); });
    // One command goes through its tool button and the other through its menu item, so both routes
    // are covered.
    w.command(QStringLiteral("ToolButton12"))->trigger();
    w.command(QStringLiteral("CustomItem7"))->trigger();
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLBakDBF", "TLRestoreDBF"}));
}

// Clear-all over a fresh installation with two exams, their grade tables, teachers and subjects.
class GradeClearAll : public ::testing::Test {
protected:
    // Opens the data module, fills the tables through its connection and creates the window last,
    // so the commands find a complete database.
    void SetUp() override
    {
        dml = std::make_unique<TLDmlF>(fw::Program::Grade, inst.path());
        ASSERT_TRUE(dml->open());
        for (int id : {1, 2}) {
            const QString table = QStringLiteral("CGradeScore%1").arg(id);
            // The ID is not written but assigned by the table. In a fresh installation the two
            // exams get 1 and 2, and the ExamID values below rely on that.
            c().execute(QStringLiteral("Insert into CExam (ExamName, GradeTableName) values (:N, :T)"),
                        {{"N", QStringLiteral("考试%1").arg(id)}, {"T", table}});
            c().execute(QStringLiteral("Create Table %1 (ID IDENTITY(1,1) PRIMARY KEY, StudentNo Text(15))").arg(table));
            c().execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c) values (:E, '语文')"), {{"E", id}});
            c().execute(QStringLiteral("Insert into CTeachers (ExamID, TeacherName) values (:E, '王老师')"), {{"E", id}});
        }
        // Looks like a grade table by name but belongs to no CExam row, so clearing must leave it
        // alone.
        c().execute(QStringLiteral("Create Table CGradeScore1Temp (ID Int)"));
        c().execute(QStringLiteral("Insert into CTeacherCode (TeacherName, CID) values ('王老师', '10351')"));
        c().execute(QStringLiteral("Insert into ZSign (SignName) values ('2026招生')"));
        // The rows under ExamID -1 come with the installation. There must be some, or the later
        // check that they survive would prove nothing.
        templateRows = count("CSubjects where ExamID=-1");
        ASSERT_GT(templateRows, 0);
        main = std::make_unique<TLMainF>();
    }

    // The data module's own connection, so the tests also see whether a command left it open.
    db::Connection& c() { return dml->ADOConnShared; }
    // The argument is pasted after "from", so it may carry a where clause as well as a table name.
    int count(const char* from) { return c().scalar(QStringLiteral("Select Count(*) from ") + QString::fromLatin1(from)).toInt(); }
    void clearAll() { main->command(QStringLiteral("CustomItem14"))->trigger(); }

    const QString Question = QStringLiteral("如果您没有备份数据，数据清空以后将不能恢复！\r\r您真的要清空数据吗？");
    const QString Done = QStringLiteral("成绩数据已全部清空！");
    const QString Failed = QStringLiteral("在清空数据过程中发生错误，系统有可能不能正常使用，请恢复以前的数据备份！");
    // The order of these members matters: they are destroyed from the bottom up, so the window
    // goes before the data module, and that before the installation and the seams.
    testsupport::Seams seams;
    testsupport::Installation inst;
    std::unique_ptr<TLDmlF> dml;
    std::unique_ptr<TLMainF> main;
    int templateRows = 0;
};

TEST_F(GradeClearAll, YesDropsEveryExamAndKeepsTheRest)
{
    seams.prompter.yes();
    clearAll();
    // Exactly two prompts, in this order: the question, then the success message.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{Question, Done}));
    EXPECT_EQ(seams.prompter.shown().back().icon, ui::Icon::Information);
    EXPECT_EQ(count("CExam"), 0);
    EXPECT_FALSE(c().tableExists(QStringLiteral("CGradeScore1")));
    EXPECT_FALSE(c().tableExists(QStringLiteral("CGradeScore2")));
    EXPECT_EQ(count("CTeachers"), 0);
    // Subjects share one table with the template, so the delete has to spare ExamID -1.
    EXPECT_EQ(count("CSubjects where ExamID<>-1"), 0);
    // Kept: the subject template, teacher codes, registration books, working copies, the student data.
    EXPECT_EQ(count("CSubjects"), templateRows);
    EXPECT_EQ(count("CTeacherCode"), 1);
    EXPECT_EQ(count("ZSign"), 1);
    EXPECT_TRUE(c().tableExists(QStringLiteral("CGradeScore1Temp")));
    EXPECT_GT(count("XClassStru"), 0);

    // Again, with no exam left: the deletes run and it succeeds.
    seams.prompter.clear();
    // The answer is given anew after the clear, since the command asks its question again.
    seams.prompter.yes();
    clearAll();
    EXPECT_EQ(seams.prompter.last(), Done);
    EXPECT_EQ(count("CSubjects"), templateRows);
}

TEST_F(GradeClearAll, NoChangesNothing)
{
    seams.prompter.no();
    clearAll();
    // The question is the only prompt: after a No there is no closing message.
    EXPECT_EQ(seams.prompter.texts(), QStringList{Question});
    EXPECT_EQ(count("CExam"), 2);
    EXPECT_TRUE(c().tableExists(QStringLiteral("CGradeScore1")));
    EXPECT_EQ(count("CTeachers"), 2);
}

TEST_F(GradeClearAll, MissingGradeTableStopsAtItsExam)
{
    // Exam 2 keeps its row but loses its table, and a complete exam 3 is placed after it to show
    // where the work stops.
    c().execute(QStringLiteral("Drop Table CGradeScore2"));
    c().execute(QStringLiteral("Insert into CExam (ExamName, GradeTableName) values ('三', 'CGradeScore3')"));
    c().execute(QStringLiteral("Create Table CGradeScore3 (ID Int)"));
    seams.prompter.yes();
    clearAll();
    EXPECT_EQ(seams.prompter.last(), Failed);
    // The failure message carries the same icon as the success message; only the text tells them
    // apart.
    EXPECT_EQ(seams.prompter.shown().back().icon, ui::Icon::Information);
    // The first exam went; the failing one and those after it remain with their tables.
    EXPECT_FALSE(c().tableExists(QStringLiteral("CGradeScore1")));
    // A scalar returns the first row, so this is the remaining exam with the lowest ID: exam 2,
    // whose table could not be dropped.
    EXPECT_EQ(c().scalar(QStringLiteral("Select GradeTableName from CExam order by ID")).toString(),
              QStringLiteral("CGradeScore2"));
    EXPECT_EQ(count("CExam"), 2);
    EXPECT_TRUE(c().tableExists(QStringLiteral("CGradeScore3")));
    // Teachers and subjects are deleted only after the loop over the exams. The loop broke off, so
    // even those of exam 1, already gone, are still there.
    EXPECT_EQ(count("CTeachers"), 2);
    EXPECT_EQ(count("CSubjects where ExamID<>-1"), 2);
}

TEST_F(GradeClearAll, TableNamesFromRowsAreQuoted)
{
    // Unquoted, the comment would make this drop the students.
    c().execute(QStringLiteral("Update CExam set GradeTableName='XStudents --' where ID=1"));
    seams.prompter.yes();
    clearAll();
    // Quoted, the whole text "XStudents --" is one table name. No such table exists, so the drop
    // fails at the first exam and both exams remain.
    EXPECT_EQ(seams.prompter.last(), Failed);
    EXPECT_TRUE(c().tableExists(QStringLiteral("XStudents")));
    EXPECT_TRUE(c().tableExists(QStringLiteral("CGradeScore1")));
    EXPECT_EQ(count("CExam"), 2);
}

TEST_F(GradeClearAll, CompactionReopensTheSchoolDatabase)
{
    main->command(QStringLiteral("CustomItem23"))->trigger();
    // A successful compaction is silent. The connection must be usable again afterwards and still
    // see both exams.
    EXPECT_TRUE(seams.prompter.shown().empty());
    ASSERT_TRUE(c().connected());
    EXPECT_EQ(count("CExam"), 2);

    // Another copy holds its unit of work open past the wait: refused and said so.
    db::Connection other(inst.sharedDb());
    other.open();
    other.beginTransaction();
    // An uncommitted delete makes the second connection hold the database, which the compaction
    // then cannot get for itself.
    other.execute(QStringLiteral("Delete From CTeacherCode"));
    main->CustomItem23Click();
    EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("未能成功压缩数据！")));
    EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("其他用户")));
    // Ends the other unit of work and takes its delete back. The checks after it show that a
    // refused compaction also leaves the school database open and its exams in place.
    other.rollback();
    EXPECT_TRUE(c().connected());
    EXPECT_EQ(count("CExam"), 2);
}
