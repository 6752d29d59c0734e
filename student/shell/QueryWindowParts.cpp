/*
 * Adds the query and card windows' parts on top of the list window helpers: button tables,
 * drop-down menus, Enter-mode commands, a two-panel status bar and the grid popup. Results go back
 * through reference parameters or a small struct, and Qt parents own the widgets. The popup is
 * built in two steps: AddQueryItems creates an empty sort submenu, which AddSortEntries can then
 * fill.
 */
#include "student/shell/QueryWindowParts.h"

#include "platform/db/Dataset.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

// The menu is a child of the button because setMenu does not take ownership. When not instant, a
// click on the button's face still emits clicked and only the arrow opens the menu.
QMenu* AttachMenu(QToolButton* button, const char* name, bool instant)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(QString::fromLatin1(name));
    button->setMenu(menu);
    button->setPopupMode(instant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    return menu;
}

void AddHintButtons(QToolBar* bar, std::initializer_list<fw::HintTool<QToolButton>> tools)
{
    for (const fw::HintTool<QToolButton>& t : tools)
        if (t.tool)
            *t.tool = AddHintButton(bar, t.name, t.hint, t.icon);
        else
            bar->addSeparator();
}

// The two actions are not in a group, so checking one does not clear the other. The window has to
// keep them in step, for example with ApplyEnterMode and the list {right, down}.
void AddEnterActions(QToolBar* bar, QAction*& right, QAction*& down)
{
    right = AddHintAction(bar, "ToolButton1", QStringLiteral("回车右移"), QStyle::SP_ArrowRight);
    down = AddHintAction(bar, "ToolButton2", QStringLiteral("回车下移"), QStyle::SP_ArrowDown);
    right->setCheckable(true);
    down->setCheckable(true);
    right->setChecked(true);
    bar->addSeparator();
}

void AddHelpExit(QToolBar* bar, QAction*& help, const char* helpName, QAction*& exit, const char* exitName)
{
    bar->addSeparator();
    help = AddHintAction(bar, helpName, QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    exit = AddHintAction(bar, exitName, QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
}

// The type of the caller's pointers picks the overload: this one makes tool buttons, the other
// makes actions.
void AddHelpExit(QToolBar* bar, QToolButton*& help, const char* helpName, QToolButton*& exit, const char* exitName)
{
    bar->addSeparator();
    help = AddHintButton(bar, helpName, QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    exit = AddHintButton(bar, exitName, QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
}

// `column` must already be installed on the window, since its parent widget becomes the parent of
// the bar.
QStatusBar* AddTwoPanelStatus(QVBoxLayout* column, QLabel*& first, const char* firstName, int firstWidth,
                              QLabel*& second, const char* secondName)
{
    auto* bar = new QStatusBar(column->parentWidget());
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    first = new QLabel(bar);
    first->setObjectName(QString::fromLatin1(firstName));
    first->setMinimumWidth(firstWidth);
    second = new QLabel(bar);
    second->setObjectName(QString::fromLatin1(secondName));
    // Widgets added this way are hidden while the bar shows a temporary message, such as a status
    // tip.
    bar->addWidget(first);
    bar->addWidget(second, 1);
    column->addWidget(bar);
    return bar;
}

QueryItems AddQueryItems(QMenu* menu, const QueryItemNames& names)
{
    QueryItems items;
    auto add = [menu](const char* name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    items.right = add(names.right, QStringLiteral("回车右移(&R)"));
    items.down = add(names.down, QStringLiteral("回车下移(&B)"));
    // An action group is exclusive by default, so choosing one Enter mode unchecks the other
    // without further code.
    auto* group = new QActionGroup(menu);
    for (QAction* a : {items.right, items.down}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    items.right->setChecked(true);
    menu->addSeparator();
    items.filter = add(names.filter, QStringLiteral("数据过滤(&L)"));
    menu->addSeparator();
    items.sort = menu->addMenu(QStringLiteral("排序方式(&I)"));
    items.sort->setObjectName(QString::fromLatin1(names.sort));
    menu->addSeparator();
    items.print = add(names.print, QStringLiteral("数据打印(&P)"));
    return items;
}

// One action is made per menu, so the same column can be offered in several places. `picked`
// receives the action clicked and finds the column through its data(), which holds `tag`. A
// caption of 姓名 gives the hint "对数据按 [姓名] 排序。".
void AddSortEntries(const QList<QMenu*>& menus, const QString& caption, int tag,
                    const std::function<void(QAction*)>& picked)
{
    const QString hint = QStringLiteral("对数据按 [") + caption + QStringLiteral("] 排序。");
    for (QMenu* m : menus) {
        QAction* a = m->addAction(caption);
        a->setData(tag);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, m, [picked, a] { picked(a); });
    }
}

// For the unit 一班 with 30 open rows the text is "[一班] 有 [30] 个学生。"; with the rows closed the count
// reads 0 and recordCount is not called.
QString UnitCountText(const QString& unit, const db::Dataset& rows)
{
    return QStringLiteral("[") + unit + QStringLiteral("] 有 [") + QString::number(rows.active() ? rows.recordCount() : 0)
           + QStringLiteral("] 个学生。");
}

} // namespace rolvane
