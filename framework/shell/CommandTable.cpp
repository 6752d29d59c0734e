/*
 * Turns command rows into menu items and tool buttons. Adding a command creates its menu action at
 * once but only collects the button's action; placing the buttons later looks those up by name and
 * puts them on the bar, so every command must be added first. The object names set here are what
 * later lookups rely on.
 */
#include "framework/shell/CommandTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace fw {

CommandTableBuilder::CommandTableBuilder(QMainWindow& window) : window_(window)
{
    bar_ = window.addToolBar(QStringLiteral("ToolBar1"));
    bar_->setObjectName(QStringLiteral("ToolBar1"));
    bar_->setMovable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar_->setIconSize(QSize(24, 24));
}

QMenu* CommandTableBuilder::addMenu(const char* name, const char* caption)
{
    QMenu* menu = window_.menuBar()->addMenu(QString::fromUtf8(caption));
    if (name)
        menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void CommandTableBuilder::addCommand(QMenu* menu, const CommandText& c, std::function<void()> run, bool hidden)
{
    // A separator row ends here, so its name, icon and handler are never used.
    if (QString::fromUtf8(c.caption) == QLatin1String("-")) {
        menu->addSeparator();
        return;
    }
    const QIcon icon = window_.style()->standardIcon(c.icon);
    QAction* a = menu->addAction(icon, QString::fromUtf8(c.caption));
    a->setObjectName(QString::fromLatin1(c.name));
    a->setStatusTip(QString::fromUtf8(c.hint));
    a->setVisible(!hidden);
    a->setEnabled(bool(run));
    if (run)
        QObject::connect(a, &QAction::triggered, &window_, run);
    // The button gets its own action because its hint differs from the menu item's, so enabling or
    // hiding one does not affect the other.
    if (c.button) {
        auto* t = new QAction(icon, QString::fromUtf8(c.buttonHint), &window_);
        t->setObjectName(QString::fromLatin1(c.button));
        t->setToolTip(QString::fromUtf8(c.buttonHint));
        t->setStatusTip(QString::fromUtf8(c.buttonHint));
        t->setEnabled(bool(run));
        if (run)
            QObject::connect(t, &QAction::triggered, &window_, run);
        buttons_.push_back(t);
    }
}

void CommandTableBuilder::placeButtons(std::span<const char* const> order)
{
    for (const char* name : order) {
        if (QLatin1String(name) == QLatin1String("-")) {
            bar_->addSeparator();
            continue;
        }
        // If two buttons share a name, the last one added wins. An unknown name trips the assert
        // in debug builds and is skipped otherwise.
        QAction* t = nullptr;
        for (QAction* b : buttons_)
            if (b->objectName() == QLatin1String(name))
                t = b;
        Q_ASSERT(t);
        if (!t)
            continue;
        // The bar creates the widget only when the action is added, so it can be named only
        // afterwards.
        bar_->addAction(t);
        if (QWidget* w = bar_->widgetForAction(t))
            w->setObjectName(t->objectName());
    }
}

void enableUserManagement(QMainWindow& window, bool superUser)
{
    for (const char* name : {"U1", "ToolButton1"})
        if (QAction* a = window.findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(superUser);
}

} // namespace fw
