/*
 * Gathers independent helpers for text, lists, window positions, menus, help and grid widths. The
 * menu functions work together: SetDropdownRadio and SetMenuRadio make a menu's items an exclusive
 * group, after which CheckItemsByTag and ClickNextMenuItem rely on the checked item being the
 * current choice. Menus must be filled before they are grouped.
 */
#include "framework/helpers/Helpers.h"

#include "platform/text/Help.h"
#include "platform/text/IniFile.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <stdexcept>

// Text already at or over the length comes back whole, never cut: "7" padded with '0' to 3 gives
// "007" when leading and "700" otherwise, while "1234" stays as it is.
QString PadText(const QString& text, QChar pad, int length, bool leading)
{
    QString t = text;
    while (t.size() < length) {
        if (leading)
            t.prepend(pad);
        else
            t.append(pad);
    }
    return t;
}

bool IsAllChar(const QString& text, const QString& ch)
{
    if (text.isEmpty() || ch.isEmpty())
        return false;
    // Only the first character of `ch` is compared; any further ones are ignored.
    for (QChar c : text)
        if (c != ch.at(0))
            return false;
    return true;
}

bool ListViewHasCaption(const QString& text, const ui::ListView* list)
{
    if (!list)
        return false;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i).caption == text)
            return true;
    return false;
}

void FreeTreeNodeData(ui::TreeView* tree)
{
    if (tree)
        tree->freeNodeData();
}

void FreeListItemData(ui::ListView* list)
{
    if (!list)
        return;
    // Drops the attached record only; the item and its caption stay in the list.
    for (int i = 0; i < list->count(); ++i)
        list->item(i).data.reset();
}

bool SaveFormPosition(const QWidget* window, const QString& iniPath)
{
    if (!window)
        return false;
    int state = 0;
    // Minimized is tested first, so a window carrying both flags is stored as 1, not 2.
    if (window->windowState() & Qt::WindowMinimized)
        state = 1;
    else if (window->windowState() & Qt::WindowMaximized)
        state = 2;
    text::IniFile ini(iniPath);
    const QString s = window->objectName();
    // The object name is the section, so windows need distinct names to keep separate positions.
    // The chain stops at the first failed write, leaving the later keys unwritten.
    return ini.writeInteger(s, QStringLiteral("Left"), window->x())
        && ini.writeInteger(s, QStringLiteral("Top"), window->y())
        && ini.writeInteger(s, QStringLiteral("Height"), window->height())
        && ini.writeInteger(s, QStringLiteral("Width"), window->width())
        && ini.writeInteger(s, QStringLiteral("WindowsState"), state);
}

static void makeRadio(QMenu* menu, const char* groupName)
{
    if (!menu)
        return;
    // Looked up by name so that repeated calls on a menu, as after each column rebuild, reuse one
    // group instead of adding another.
    auto* group = menu->findChild<QActionGroup*>(QString::fromLatin1(groupName), Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QActionGroup(menu);
        group->setObjectName(QString::fromLatin1(groupName));
        group->setExclusive(true);
    }
    bool first = true;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        a->setCheckable(true);
        group->addAction(a);
        if (first) {
            a->setChecked(true);
            first = false;
        }
    }
}

void SetDropdownRadio(QToolButton* button)
{
    if (button)
        makeRadio(button->menu(), "RadioGroup10");
}

void SetMenuRadio(QMenu* menu) { makeRadio(menu, "RadioGroup11"); }

void CheckItemsByTag(QToolButton* button, QMenu* menu, int tag)
{
    // setChecked emits toggled but not triggered, so marking an item here doesn't run its sort
    // again. An item without a tag reads as 0 and so matches tag 0.
    auto check = [tag](QMenu* m) {
        if (!m)
            return;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && a->data().toInt() == tag)
                a->setChecked(true);
    };
    if (button)
        check(button->menu());
    check(menu);
}

// Steps through the menu in a circle: with the second of three items checked it triggers the
// third, and with the third checked the first. Triggering runs the item's handler just as a click
// does. With no item checked nothing happens.
void ClickNextMenuItem(QToolButton* button)
{
    if (!button || !button->menu())
        return;
    const QList<QAction*> items = button->menu()->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i]->isChecked())
            continue;
        if (i == items.size() - 1) {
            items.first()->trigger();
            return;
        }
        for (int j = i + 1; j < items.size(); ++j)
            if (!items[j]->isSeparator()) {
                items[j]->trigger();
                return;
            }
        return;
    }
}

int ShowHtmlHelp(QWidget*, const QString& helpFile, int, quintptr)
{
    // Failure is reported only by the exception; the result is 1 in every other case, and the
    // unnamed parameters have no effect.
    if (!text::openHelpFile(helpFile))
        throw std::runtime_error("HHCtrl.OCX not installed!\r HTMLHELP cannot displayed!");
    return 1;
}

void AutoFitGridColumns(ui::DBGrid* grid)
{
    if (!grid)
        return;
    const QFontMetrics fm = grid->canvasFontMetrics();
    const int n = grid->columnCount();
    // Starting from the title widths means that a column is never narrower than its title, and
    // that a grid without an open dataset is still fitted.
    std::vector<int> widths(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        widths[size_t(i)] = fm.horizontalAdvance(grid->columnTitle(i));
    db::Dataset* ds = grid->dataset();
    if (ds && ds->active()) {
        ds->disableControls();
        // The destructor turns the controls back on when the block is left, even if reading a row
        // throws.
        struct Enable {
            db::Dataset* d;
            ~Enable() { d->enableControls(); }
        } enable{ds};
        if (ds->recNo() != 1)
            ds->first();
        // Measures at most 1001 rows, which bounds the time on large tables; a longer text further
        // down doesn't count.
        for (int count = 0; count < 1001 && !ds->eof(); ++count) {
            for (int i = 0; i < n; ++i)
                if (db::Field* f = grid->columnField(i); f && !f->isBlob()) // never fetch a photo to measure it
                    widths[size_t(i)] = std::max(widths[size_t(i)], fm.horizontalAdvance(f->displayText()));
            ds->next();
        }
    }
    // The 10 pixels are added once, after measuring: a widest text of 80 gives a column of 90.
    for (int i = 0; i < n; ++i)
        grid->setColumnPixelWidth(i, widths[size_t(i)] + 10);
}
