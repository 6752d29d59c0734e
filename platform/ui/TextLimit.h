#pragma once
#include <QString>

class QLineEdit;

namespace ui {

// Limits an edit to maxChars characters without ever cutting: a keystroke, a paste or an input
// method's word that would make the text longer is refused whole, and a tip says how much fits.
// A pattern, when given, must match the whole text as well (digits only, say).
void limitText(QLineEdit* edit, int maxChars, const QString& pattern = {});

// The tip shown when a text was refused for its length.
QString tooLongTip(int maxChars);

} // namespace ui
