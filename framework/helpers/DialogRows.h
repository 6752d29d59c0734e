#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QString>
#include <initializer_list>

namespace fw {

// The rows that the small input dialogs of both programs build alike: named line edits and the
// buttons at the foot.

// A line edit named as its form names it; a masked one hides what is typed (passwords, answers).
QLineEdit* newLineEdit(QWidget* parent, const char* name, bool masked = false);

// A push button named as its form names it that Enter never presses by itself: in the forms that
// use it Enter moves between fields.
QPushButton* newButton(QWidget* parent, const char* name, const QString& caption);

// The row at the foot of a dialog: a stretch, then the buttons from left to right.
QHBoxLayout* addButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons);

// What Enter does in a dialog with 确定 and 取消.
enum class EnterKey {
    PressesOk, // 确定 is the default button
    MovesOn,   // neither button takes Enter; the dialog moves the focus on
};

// "确定(&O)" (Button1) and "取消(&C)" (Button2) at the foot of the dialog's layout: 确定 accepts,
// 取消 rejects.
void addOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel,
                 EnterKey enter = EnterKey::PressesOk);

// The buttons along a dialog's foot, not yet placed: Button1 "确定(&O)", Button2 "取消(&C)" closing the
// dialog and, with `help`, Button3 "帮助(&H)", disabled since there is no help to show. `row` holds them
// on the right; what Button1 does is the dialog's own.
struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    QHBoxLayout* row = nullptr;
};
DialogButtons MakeDialogButtons(QDialog* owner, bool help = false);

} // namespace fw
