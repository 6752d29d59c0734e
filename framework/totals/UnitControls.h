#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QString>
#include <functional>

namespace ui {
class ListView;
class TreeView;
} // namespace ui

namespace fw {

// The controls every unit-choosing statistic dialog of both programs holds under the same names: the
// class tree, its add arrow, the unit list with its delete menu, and the closing row.
struct UnitControls {
    ui::TreeView* TreeView1;
    QToolButton* SpeedButton1;
    ui::ListView* ListView1;
    QMenu* PopupMenu1;
    QAction* D1;
    QAction* A1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    // PopupMenu1 with D1 and A1 on ListView1, as AddUnitListMenu makes it.
    void addUnitListMenu(QWidget* owner, const std::function<void()>& changed);
    // Button1 and Button2, as AddUnitButtons makes them.
    void addUnitButtons(QWidget* parent, QBoxLayout* layout, const QString& okCaption, bool okIsDefault = true);
};

} // namespace fw
