#pragma once
#include <QString>

namespace text {

// Opens a help file with the desktop's viewer. Returns false (and does nothing) when the file is
// absent or no viewer takes it.
bool openHelpFile(const QString& path);

} // namespace text
