#pragma once

class QAbstractButton;
class QApplication;
class QDialog;

namespace ui {

// Esc in a window does what the old platform's Cancel button did: it clicks the window's cancel or
// close button, and does nothing in a window that has none (a workbench closed by Esc would drop
// what was typed in it). Message boxes keep their own Esc. Installed once for the application.
void installEscapeRule(QApplication& app);

// The button Esc clicks in d: one marked by markCancelButton, else a visible push button captioned
// "取消…", "关闭" or "返回", else a dialog button box's reject button; nullptr when there is none.
QAbstractButton* cancelButton(QDialog& d);
// Marks b as its window's cancel button whatever its caption.
void markCancelButton(QAbstractButton* b);

} // namespace ui
