/*
 * Checks the window that ties each system action to a student state, and the main window's ways
 * into the structure dialogs. The windows are given no connection, so the fixture must open the
 * data module on a fresh installation before any of them is built. A choice is followed from the
 * popup menu to the XStateSet row and back through GetStateID and the list text.
 */
#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/ui/ListView.h"
#include "student/shell/LMain.h"
#include "student/structure/LStateCfg.h"
#include "student/structure/LUnitSet.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    // A constructor can't use a fatal gtest assertion, so a failed open is recorded and the test
    // carries on.
    Fixture() { EXPECT_TRUE(dml.open()); }
};

// Finds a menu entry by its visible text and gives null if there is none.
QAction* stateAction(const TLStateCfgF& w, const QString& name)
{
    for (QAction* a : w.PopupMenu1->actions())
        if (a->text() == name)
            return a;
    return nullptr;
}

} // namespace

TEST(StateCfg, EachActionIsBoundToTheChosenStateAtOnce)
{
    Fixture f;
    db::Connection* c = &f.dml.ADOConnShared;
    // No state has the ID 999, so the list must show the error text and GetStateID must give -1.
    c->execute(QStringLiteral("Update XStateSet Set StateID=999 where NameEn='HS'")); // a deleted state
    TLStateCfgF w;
    ASSERT_EQ(w.ListView1->count(), 9);
    EXPECT_EQ(w.ListView1->columns(), (QStringList{"系统动作", "此动作发生后的学生状态"}));
    // Looks the row up by caption so the test doesn't depend on list order; -1 means not found and
    // stops the test just below.
    const int hs = [&] {
        for (int i = 0; i < w.ListView1->count(); ++i)
            if (w.ListView1->item(i).caption == QStringLiteral("流失学生回收"))
                return i;
        return -1;
    }();
    ASSERT_GE(hs, 0);
    EXPECT_EQ(w.ListView1->item(hs).subItem(0), QStringLiteral("未设置或错误的设置!"));
    EXPECT_EQ(GetStateID(c, QStringLiteral("HS")), -1);

    // Nothing selected: the menu offers the states but chooses nothing.
    w.ListView1->clearSelection();
    QAction* suspended = stateAction(w, QStringLiteral("休学"));
    ASSERT_NE(suspended, nullptr);
    EXPECT_FALSE(suspended->isEnabled());

    // Every action, each with its own state: written at once, shown at once.
    const QStringList codes{"RJ", "JC", "XX", "LS", "JR", "ZR", "FX", "HS", "JF"};
    // Paired with the codes by position: FX, at index 6, gets 退学. RJ and JF both get 在校, so two
    // actions may share a state.
    const QStringList states{"在校", "借出", "借读", "休学", "流失", "转出", "退学", "死亡", "在校"};
    for (int i = 0; i < w.ListView1->count(); ++i) {
        w.ListView1->clearSelection();
        w.ListView1->setSelected(i, true);
        // The list shows only the Chinese name, so the code is fetched from the table to find the
        // matching state.
        const QString nameEn = c->scalar(QStringLiteral("Select NameEn from XStateSet where NameCh=:N"),
                                         {{"N", w.ListView1->item(i).caption}}).toString();
        const QString state = states.at(codes.indexOf(nameEn));
        // Looked up after the row is selected, because the entries are enabled only with a
        // selection.
        QAction* a = stateAction(w, state);
        ASSERT_NE(a, nullptr) << state.toStdString();
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(w.ListView1->item(i).subItem(0), state);
        // The menu entry carries the state's ID, which must equal the one now stored for this
        // action.
        EXPECT_EQ(GetStateID(c, nameEn), a->data().toInt()) << nameEn.toStdString();
    }
    w.Button1->click();
    // The window object is still in scope here, so it is the button that closes the queries, not
    // the destructor.
    EXPECT_FALSE(LDmlF->LQyStates.active());
    EXPECT_FALSE(LDmlF->LQyStateSet.active());
}

TEST(StateCfg, NoStateCodesGiveAnEmptyMenu)
{
    Fixture f;
    // Leaves only the '#Keep Kind#' row, which must not appear in the menu. Each action now points
    // to a missing state.
    f.dml.ADOConnShared.execute(QStringLiteral("Delete from XCodeData where CodeTypeName='学生状态' and CodeValue<>'#Keep Kind#'"));
    TLStateCfgF w;
    EXPECT_TRUE(w.PopupMenu1->actions().isEmpty());
    for (int i = 0; i < w.ListView1->count(); ++i)
        EXPECT_EQ(w.ListView1->item(i).subItem(0), QStringLiteral("未设置或错误的设置!"));
}

TEST(MainWindow, OpensTheCodeStructureAndStateWindows)
{
    Fixture f;
    TLMainF main;
    QStringList seen;
    bool structureReachable = false;
    // Notes the title and rejects the dialog at once, so each modal call returns and the order of
    // opening can be compared.
    auto close = [&](QDialog& d) {
        seen << d.windowTitle();
        d.reject();
        return d.result();
    };
    f.seams.modal.on(QStringLiteral("TLCodesF"), close).on(QStringLiteral("TLStateCfgF"), close);
    f.seams.modal.on(QStringLiteral("TLUnitSetF"), [&](QDialog& d) {
        // The global pointer must refer to the dialog while it is open; it is checked to be null
        // again at the end. A second opening overwrites this result.
        structureReachable = LUnitSetF == &d;
        return close(d);
    });
    for (const char* name : {"N_Codes", "N_UnitSet", "N_StateCfg"}) {
        QAction* a = main.command(QString::fromLatin1(name));
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    for (const char* name : {"ToolButton4", "ToolButton3"}) {
        QToolButton* b = main.toolButton(QString::fromLatin1(name));
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->click();
    }
    // Three titles from the menu commands, then two from the tool buttons, which lead to the same
    // dialogs.
    EXPECT_EQ(seen, (QStringList{"代码数据管理", "班级机构设置", "学生状态配置", "代码数据管理", "班级机构设置"}));
    EXPECT_TRUE(structureReachable);
    EXPECT_EQ(LUnitSetF, nullptr);
}
