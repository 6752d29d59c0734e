#pragma once
#include <QString>

class QApplication;

namespace ui {

// Applies the skin file (a Qt style sheet) to the whole application. A missing or unreadable skin
// leaves the default look and says nothing. Returns whether a skin was applied.
bool loadSkin(QApplication& app, const QString& path);

} // namespace ui
