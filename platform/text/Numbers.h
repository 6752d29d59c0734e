#pragma once
#include <QString>
#include <QtGlobal>

namespace text {

// Formats a number by a display mask ("0", "0.00", "#,##0.00", "0.##"): the value is rounded to 18
// significant digits first, then half away from zero to the mask's decimals, as the old platform
// printed numbers. '0' is a required digit, '#' an optional one, ',' in the integer part groups
// thousands; other characters are copied. A result of zero never carries a minus sign.
QString formatFloat(const QString& mask, double value);

// Banker's rounding to a whole number (a half goes to the even neighbour): 2.5 -> 2, 3.5 -> 4.
// Beyond the 64-bit range the nearest end of it; NaN gives 0.
qint64 roundHalfEven(double value);
// Banker's rounding to a number of decimals, on the value as written in 15 significant digits, so
// a decimal half such as 1.015 is a half and goes to the even neighbour (1.02).
double roundHalfEven(double value, int decimals);
// Half away from zero (四舍五入) to a number of decimals, on the value as written in 15 significant
// digits: 84.5 -> 85, 60.25 -> 60.3 at one decimal, 1.005 -> 1.01 at two, -2.5 -> -3.
double roundHalfAway(double value, int decimals);

// A grade or score as users read it: up to `decimals` decimals, no trailing zeros ("85.5", "90").
QString formatScore(double value, int decimals = 2);

} // namespace text
