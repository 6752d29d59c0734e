#pragma once

class QWidget;

namespace ui {

// Makes a window fill the screen's work area (the screen less the desktop's panels), frame and
// title bar included: it starts at the work area's size and is shown maximized, so a window
// manager fits the frame inside it and the window's bottom rows (status bars, buttons) stay in view.
void fillScreen(QWidget& window);

} // namespace ui
