#pragma once
#include <QString>
#include <QStyle>

class QAction;
class QToolBar;

namespace fw {

// A tool bar command whose hint shows as its tool tip and status tip.
QAction* addHintAction(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon);

} // namespace fw
