/*
 * Creates tool bar actions from a table and stores each new action through its entry's pointer; a
 * null pointer adds a separator instead, ignoring the entry's name, hint and icon.
 */
#include "framework/helpers/ToolHints.h"

#include <QAction>
#include <QToolBar>

namespace fw {

QAction* addHintAction(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    QAction* a = bar->addAction(bar->style()->standardIcon(icon), hint);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

void addHintActions(QToolBar* bar, std::initializer_list<HintTool<QAction>> tools)
{
    for (const HintTool<QAction>& t : tools)
        if (t.tool)
            *t.tool = addHintAction(bar, t.name, t.hint, t.icon);
        else
            bar->addSeparator();
}

} // namespace fw
