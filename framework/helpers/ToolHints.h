#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QString>
#include <QStyle>
#include <initializer_list>

namespace fw {

// A tool bar command whose hint shows as its tool tip and status tip.
QAction* addHintAction(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon);

// One command of a tool bar's table: the member that keeps it, its name, hint and icon. An entry
// without a member is a separator.
template <class Tool>
struct HintTool {
    Tool** tool = nullptr;
    const char* name = nullptr;
    QString hint;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
};

// The table's commands on the bar, in order.
void addHintActions(QToolBar* bar, std::initializer_list<HintTool<QAction>> tools);

} // namespace fw
