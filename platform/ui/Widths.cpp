/*
 * Converts column widths between old-font pixels and the current font, and measures header
 * captions.
 */
#include "platform/ui/Widths.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

double widthScale(const QFont& font)
{
    const QFontMetricsF fm(font);
    // 60 is ten digits at 6 pixels, and 48 below is four characters at 12; digits 7.5 pixels wide
    // give 75 / 60 = 1.25.
    const double digits = fm.horizontalAdvance(QStringLiteral("0123456789")) / 60.0;
    const double chinese = fm.horizontalAdvance(QStringLiteral("学号姓名")) / 48.0;
    return std::max({1.0, digits, chinese});
}

int scaledWidth(int oldPixels, double scale)
{
    // Zero and negative widths pass unscaled. 81 at scale 1.25 is 101.25, rounded to 101;
    // unscaledWidth turns that into 80.8, so 81 again.
    return oldPixels <= 0 ? oldPixels : int(std::lround(oldPixels * scale));
}

int unscaledWidth(int pixels, double scale)
{
    return pixels <= 0 || scale <= 0 ? pixels : int(std::lround(pixels / scale));
}

int titleWidth(const QWidget& header, const QString& title, const QFont* font)
{
    if (title.isEmpty())
        return 0;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const QFontMetrics fm = font ? QFontMetrics(*font) : header.fontMetrics();
    return fm.horizontalAdvance(title) + 2 * margin + 4;
}

} // namespace ui
