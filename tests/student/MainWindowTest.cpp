/*
 * Checks the main window without a user: where the background bitmap is repeated, which menus and
 * tool buttons appear and in what order, and how status hints, the help command and the about
 * dialog react. The tiling checks call a static function and need no window. The others build a
 * TLMainF and look its commands up by object name; where a dialog would open, a handler registered
 * beforehand answers for the user.
 */
#include "student/shell/LMain.h"

#include "support/Seams.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using rolvane::TLMainF;

// The first row starts at x = -1, later rows at 0, and tiles are added while x and y do not exceed
// the box. In a box 100 wide, a tile at 99 is kept and the next, at 199, is not.
TEST(MainWindow, BackgroundTiling)
{
    // A bitmap at least two pixels wider than the box: one tile per row.
    EXPECT_EQ(TLMainF::tilePositions(QSize(102, 40), QSize(100, 90)),
              (QList<QPoint>{{-1, 0}, {0, 40}, {0, 80}}));
    // As wide as the box: two per row, the second at the last column, later beyond the edge.
    EXPECT_EQ(TLMainF::tilePositions(QSize(100, 50), QSize(100, 60)),
              (QList<QPoint>{{-1, 0}, {99, 0}, {0, 50}, {100, 50}}));
    // A row may start exactly at the box's height.
    EXPECT_EQ(TLMainF::tilePositions(QSize(200, 30), QSize(100, 60)),
              (QList<QPoint>{{-1, 0}, {0, 30}, {0, 60}}));
    // An empty bitmap would never advance the position, so the expected answer is an empty list.
    EXPECT_TRUE(TLMainF::tilePositions(QSize(0, 0), QSize(100, 60)).isEmpty());
}

TEST(MainWindow, MenusAndToolBarInOrder)
{
    TLMainF w;
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"系统(&S)", "基础数据管理(&B)", "学籍数据管理(&M)", "日常工作管理(&G)", "数据查询统计(&D)",
                                  "数据综合管理(&Z)", "系统帮助(&H)"}));
    ASSERT_NE(w.U1, nullptr);
    EXPECT_EQ(w.U1->text(), QStringLiteral("用户管理(&U)"));
    EXPECT_EQ(w.U1->statusTip(), QStringLiteral("管理Halvern系统用户"));
    ASSERT_NE(w.ToolButton1, nullptr);
    EXPECT_EQ(w.ToolButton1->toolTip(), QStringLiteral("用户管理"));
    EXPECT_FALSE(w.command(QStringLiteral("N_DataCfg"))->isVisible());
    EXPECT_FALSE(w.command(QStringLiteral("N_HelpIndex"))->isVisible());

    QStringList tools;
    for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
        tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // Separators were turned into "-", so one comparison covers both the order and the grouping of
    // the buttons.
    EXPECT_EQ(tools.join(QLatin1Char(' ')),
              QStringLiteral("ToolButton1 - ToolButton4 ToolButton3 - ToolButton12 ToolButton7 ToolButton8 - "
                             "ToolButton15 ToolButton14 - ToolButton11 ToolButton10 - ToolButton19 ToolButton20 - "
                             "ToolButton22 ToolButton23 - ToolButton16 ToolButton17"));
}

TEST(MainWindow, HintsHelpAndAbout)
{
    testsupport::Seams seams;
    TLMainF w;
    QStatusTipEvent tip(QStringLiteral("学生入学管理。"));
    // sendEvent delivers before it returns, so the label can be read at once.
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("学生入学管理。"));

    w.command(QStringLiteral("N_Help"))->trigger(); // no help file: nothing happens
    EXPECT_TRUE(seams.prompter.shown().empty());

    bool linksShown = false;
    // The lambda captures by reference, so linksShown must outlive the trigger below. It stays
    // false if the handler never runs.
    seams.modal.on(QStringLiteral("TLAboutF"), [&](QDialog& d) {
        linksShown = d.findChild<QLabel*>(QStringLiteral("HomePage")) && d.findChild<QLabel*>(QStringLiteral("EMail"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("关于"));
        d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        return d.result();
    });
    w.command(QStringLiteral("N_About"))->trigger();
    EXPECT_EQ(seams.modal.opened(), QStringList{QStringLiteral("TLAboutF")});
    EXPECT_TRUE(linksShown);
}
