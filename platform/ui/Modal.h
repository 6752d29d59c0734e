#pragma once

class QDialog;

namespace ui {

class ModalScript;
ModalScript* currentModalScript();

// The one way a window runs another modally: exec() normally, the installed ModalScript in tests.
// Returns the dialog's result (QDialog::Accepted, Rejected or the value given to done()).
int showModal(QDialog& d);

} // namespace ui
