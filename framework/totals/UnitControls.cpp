/*
 * Lets a dialog build its unit-list menu and closing buttons with shared helpers and keep the
 * returned pointers in its own members.
 */
#include "framework/totals/UnitControls.h"

#include "framework/helpers/UnitPicker.h"

namespace fw {

// ListView1 is dereferenced here, so the dialog must create it first.
void UnitControls::addUnitListMenu(QWidget* owner, const std::function<void()>& changed)
{
    const UnitListMenu menu = AddUnitListMenu(owner, *ListView1, changed);
    PopupMenu1 = menu.menu;
    D1 = menu.deleteSelected;
    A1 = menu.deleteAll;
}

void UnitControls::addUnitButtons(QWidget* parent, QBoxLayout* layout, const QString& okCaption, bool okIsDefault)
{
    const UnitButtons buttons = AddUnitButtons(parent, layout, okCaption, okIsDefault);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
}

} // namespace fw
