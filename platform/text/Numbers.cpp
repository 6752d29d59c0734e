#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace text {

namespace {

// The first `count` significant decimal digits of |value| (rounded by printf) into `digits`; returns the
// decimal exponent of the first one (d.ddd…e±x).
int significantDigits(double value, int count, std::string& digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, std::fabs(value));
    digits.clear();
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    return *p == 'e' ? std::atoi(p + 1) : 0;
}

} // namespace

QString formatFloat(const QString& mask, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // Split the mask into prefix, digit pattern and suffix.
    int first = -1, last = -1;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return mask;
    const QString prefix = mask.left(first);
    const QString pattern = mask.mid(first, last - first + 1);
    const QString suffix = mask.mid(last + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool grouping = intPat.contains(QLatin1Char(','));
    const int intRequired = int(intPat.count(QLatin1Char('0')));
    const int fracRequired = int(fracPat.count(QLatin1Char('0')));
    const int fracMax = fracRequired + int(fracPat.count(QLatin1Char('#')));

    std::string digits;
    const int exp = significantDigits(value, 18, digits);
    int pointPos = exp + 1; // digits before the decimal point

    // Round half away from zero at fracMax decimals, on the decimal text.
    const int keep = pointPos + fracMax;
    if (keep < 0) {
        digits = "0";
        pointPos = 1;
    } else if (keep < int(digits.size())) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
        if (digits.empty()) {
            digits = "0";
            pointPos = 1;
        }
    }

    std::string intDigits, fracDigits;
    for (int i = 0; i < pointPos; ++i)
        intDigits += i < int(digits.size()) ? digits[i] : '0';
    for (int i = 0; i < fracMax; ++i) {
        const int idx = pointPos + i;
        fracDigits += (idx >= 0 && idx < int(digits.size())) ? digits[idx] : '0';
    }
    // Leading zeros off the integer part, then padded to the required width.
    size_t nz = intDigits.find_first_not_of('0');
    intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
    while (int(intDigits.size()) < intRequired)
        intDigits.insert(intDigits.begin(), '0');
    while (int(fracDigits.size()) > fracRequired && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    const bool zero = intDigits.find_first_not_of('0') == std::string::npos
        && fracDigits.find_first_not_of('0') == std::string::npos;

    if (grouping && intDigits.size() > 3) {
        std::string g;
        const int n = int(intDigits.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += ',';
            g += intDigits[i];
        }
        intDigits = g;
    }
    QString out = QString::fromLatin1(intDigits.c_str());
    if (!fracDigits.empty())
        out += QLatin1Char('.') + QString::fromLatin1(fracDigits.c_str());
    if (out.isEmpty())
        out = QStringLiteral("0");
    if (value < 0 && !zero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 15);
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (std::fabs(scaled) >= 9e15)
        return value;
    // The binary product of 1.015 and 100 lies just below the half that the decimal value is.
    const double written = QString::number(scaled, 'g', 15).toDouble();
    return double(roundHalfEven(written)) / scale;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    decimals = std::clamp(decimals, 0, 15);
    // 15 significant digits: the decimal a teacher typed (1.005 is stored just below it) or a
    // computation meant, without the last bits of binary noise.
    std::string digits;
    const int exp = significantDigits(value, 15, digits);
    const int keep = exp + 1 + decimals; // digits up to the last decimal kept
    if (keep >= int(digits.size()))
        return value;
    if (keep < 0)
        return 0.0;
    const bool up = digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    std::string text = "0" + digits; // room for a carry
    if (up) {
        int i = int(text.size()) - 1;
        while (text[size_t(i)] == '9')
            text[size_t(i--)] = '0';
        ++text[size_t(i)];
    }
    // text holds the value times 10^decimals as a whole number
    text += "e" + std::to_string(-decimals);
    const double r = std::strtod(text.c_str(), nullptr);
    return value < 0 && r != 0 ? -r : r;
}

qint64 roundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; anything from it on has no 64-bit counterpart.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    const double f = std::floor(value);
    const double diff = value - f;
    double r;
    if (diff > 0.5)
        r = f + 1;
    else if (diff < 0.5)
        r = f;
    else
        r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    return qint64(r);
}

QString formatScore(double value, int decimals)
{
    return formatFloat(QStringLiteral("0.") + QString(decimals, QLatin1Char('#')), value);
}

} // namespace text
