#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QString>
#include <functional>

namespace fw {

// The unit-choosing part of the statistic dialogs of both programs: the school's class tree on the
// left and, on the right, the list of the units taken from it with its delete menu. What a list item
// holds and how a unit is added stay with each program.

// The class tree, with the class pictures, at least minWidth × minHeight.
ui::TreeView* NewUnitTree(QWidget* parent, int minWidth, int minHeight);
// The school tree without graduated classes, first node expanded; nothing without a database.
void FillUnitTree(ui::TreeView& tree);

// Removes the list's selected rows.
void RemoveSelectedUnits(ui::ListView& list);

// "删除选中班级" and "删除所有班级", shown where the list is right-clicked; changed runs after either.
struct UnitListMenu {
    QMenu* menu;
    QAction* deleteSelected; // D1
    QAction* deleteAll;      // A1
};
UnitListMenu AddUnitListMenu(QWidget* owner, ui::ListView& list, const std::function<void()>& changed);

// The dialog's closing row, right-aligned: okCaption (Button1, off until there are units; the default
// button when asked) and 取消 (Button2). Connecting them stays with the dialog.
struct UnitButtons {
    QPushButton* ok;
    QPushButton* cancel;
};
UnitButtons AddUnitButtons(QWidget* parent, QBoxLayout* layout, const QString& okCaption, bool okIsDefault = true);

} // namespace fw
