#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QStyle>

#include <functional>
#include <span>
#include <vector>

class QMainWindow;

namespace fw {

// What a main window shows of one command: its menu item and, where it has one, a tool-button twin
// that runs the same command with its own hint.
struct CommandText {
    const char* name;       // objectName of the menu item
    const char* caption;    // "-" for a separator
    const char* hint;
    const char* button;     // tool button name or nullptr
    const char* buttonHint;
    QStyle::StandardPixmap icon;
};

// One row of a main window's command table; W is the window that runs it.
template <class W>
struct MenuCommand : CommandText {
    using Handler = void (W::*)();
    MenuCommand(const char* name, const char* caption, const char* hint, const char* button, const char* buttonHint,
                QStyle::StandardPixmap icon, Handler handler, bool hidden = false)
        : CommandText{name, caption, hint, button, buttonHint, icon}, handler(handler), hidden(hidden)
    {
    }
    Handler handler;        // nullptr: its window is not part of this program yet; the item is disabled
    bool hidden = false;
};

template <class W>
struct CommandMenu {
    const char* name;       // objectName of the menu, nullptr for none
    const char* caption;
    std::vector<MenuCommand<W>> items;
};

template <class W>
inline const MenuCommand<W> CommandSeparator{"", "-", "", nullptr, nullptr, QStyle::SP_CustomBase, nullptr};

// Fills a main window's menu bar and its tool bar "ToolBar1" from a command table.
class CommandTableBuilder {
public:
    explicit CommandTableBuilder(QMainWindow& window);
    QMenu* addMenu(const char* name, const char* caption);
    // An empty run leaves the item and its tool button disabled.
    void addCommand(QMenu* menu, const CommandText& text, std::function<void()> run, bool hidden);
    // The tool buttons in this order, "-" a separator; each button widget is named like its action.
    void placeButtons(std::span<const char* const> order);

private:
    QMainWindow& window_;
    QToolBar* bar_;
    std::vector<QAction*> buttons_;
};

// The menus, the tool bar and its order, every item and button connected to its command.
template <class W>
void buildCommandTable(W& window, const std::vector<CommandMenu<W>>& menus, std::span<const char* const> toolOrder)
{
    CommandTableBuilder b(window);
    for (const CommandMenu<W>& m : menus) {
        QMenu* menu = b.addMenu(m.name, m.caption);
        for (const MenuCommand<W>& c : m.items) {
            std::function<void()> run;
            if (c.handler)
                run = [&window, h = c.handler] { (window.*h)(); };
            b.addCommand(menu, c, std::move(run), c.hidden);
        }
    }
    b.placeButtons(toolOrder);
}

// The rights a login grants in a main window: user management ("U1") and its tool button
// ("ToolButton1") only for administrators.
void enableUserManagement(QMainWindow& window, bool superUser);

} // namespace fw
