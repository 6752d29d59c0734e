#pragma once
#include <QString>

class QFont;
class QWidget;

namespace ui {

// Column widths in the code and in the data dictionary are given in pixels of the old, narrower
// screen font (digits 6 pixels, Chinese characters 12). Grids and lists scale them by their own
// font's metrics, and widen a column to its caption, so titles and typical values show whole.

// How much wider the font is than the old one (never below 1).
double widthScale(const QFont& font);
int scaledWidth(int oldPixels, double scale);
int unscaledWidth(int pixels, double scale);
// The width a header section needs to show the title in the header's font (or in `font`).
int titleWidth(const QWidget& header, const QString& title, const QFont* font = nullptr);

} // namespace ui
