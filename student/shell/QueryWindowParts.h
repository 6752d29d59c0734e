#pragma once
#include "framework/helpers/ToolHints.h"
#include "student/shell/ListWindowParts.h"

class QStatusBar;

namespace rolvane {

// What the query and card windows (the card editors and their query, the daily-management queries,
// the admission list, the registry and its lists) build alike beyond the list window's parts: tool
// bars from tables, drop-down menus of tool buttons, the Enter-mode pair, the closing help and exit
// commands, a two-panel status bar, the grid's popup of Enter modes, filter, sort and print, sort
// entries, and the count of a unit's students.

// A drop-down menu of the tool button, under the given name: opened by the button's arrow, or by
// any click when instant.
QMenu* AttachMenu(QToolButton* button, const char* name, bool instant = false);

// The table's buttons (AddHintButton) on the bar, in order.
void AddHintButtons(QToolBar* bar, std::initializer_list<fw::HintTool<QToolButton>> tools);

// ToolButton1 回车右移 and ToolButton2 回车下移 heading the bar, checkable with the first checked;
// a separator after them.
void AddEnterActions(QToolBar* bar, QAction*& right, QAction*& down);

// 帮助 and 退出, after a separator, end the bar.
void AddHelpExit(QToolBar* bar, QAction*& help, const char* helpName, QAction*& exit, const char* exitName);
void AddHelpExit(QToolBar* bar, QToolButton*& help, const char* helpName, QToolButton*& exit, const char* exitName);

// StatusBar1 of two panels, the second taking the rest of the width; added to the window's column.
QStatusBar* AddTwoPanelStatus(QVBoxLayout* column, QLabel*& first, const char* firstName, int firstWidth,
                              QLabel*& second, const char* secondName);

// The grid's popup: the Enter modes (one of them checked at a time), filter, the sort submenu and
// print, separated; each item under the window's own name for it.
struct QueryItems {
    QAction *right, *down, *filter;
    QMenu* sort;
    QAction* print;
};
struct QueryItemNames {
    const char *right, *down, *filter, *sort, *print;
};
QueryItems AddQueryItems(QMenu* menu, const QueryItemNames& names);

// A sort entry in each menu; the hint names the column.
void AddSortEntries(const QList<QMenu*>& menus, const QString& caption, int tag,
                    const std::function<void(QAction*)>& picked);

// "[unit] 有 [n] 个学生。", none while the rows are closed.
QString UnitCountText(const QString& unit, const db::Dataset& rows);

} // namespace rolvane
