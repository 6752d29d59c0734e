/*
 * Gives a window the primary screen's available area first, then maximizes it; without a primary
 * screen nothing changes.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

void fillScreen(QWidget& window)
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    window.setGeometry(s->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace ui
