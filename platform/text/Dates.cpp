/*
 * Turns dates into text and back, with unpadded forms for display and zero-padded forms for
 * storage. The formatters give an empty string for an invalid value. Typed input goes through
 * parseDate, which accepts no time part, while both readers of stored text rely on splitStorage
 * and differ only in whether they join the day and time it yields.
 */
#include "platform/text/Dates.h"

#include <QRegularExpression>

namespace text {

QString shortDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-M-d")) : QString();
}

QString shortDateTime(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-M-d H:mm:ss")) : QString();
}

std::optional<QDate> parseDate(const QString& typed)
{
    // The back reference \2 demands the same separator twice, so "2024/3/5" passes and "2024-3/5"
    // does not.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})$"));
    const auto m = re.match(typed.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString isoDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString isoDateTime(const QDateTime& dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

namespace {

// The day and time of a stored value, without building a QDateTime: a date needs no time zone, and
// the zone lookup of a local QDateTime per value dominated statistics over many students.
bool splitStorage(const QString& s, QDate& d, QTime& tm)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    // The storage form of a date, "yyyy-MM-dd", read directly.
    const QChar* c = t.constData();
    // Neither helper checks bounds, so the length test has to stay first in the condition below.
    auto digit = [&](int i) { return c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); };
    auto num = [&](int i, int n) {
        int v = 0;
        for (int k = 0; k < n; ++k)
            v = v * 10 + (c[i + k].unicode() - '0');
        return v;
    };
    if (t.size() == 10 && c[4] == QLatin1Char('-') && c[7] == QLatin1Char('-') && digit(0) && digit(1) && digit(2) &&
        digit(3) && digit(5) && digit(6) && digit(8) && digit(9)) {
        d = QDate(num(0, 4), num(5, 2), num(8, 2));
        tm = QTime(0, 0);
        return d.isValid();
    }
    // Looser than parseDate: the two separators may differ, and a fraction of a second is matched
    // but dropped.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return false;
    // Groups that took no part capture nothing and convert to 0, so a bare date reads as midnight.
    // An hour such as 25 matches the pattern but fails here, which refuses the date as well.
    tm = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return tm.isValid();
}

} // namespace

QDateTime dateTimeFromStorage(const QString& s)
{
    QDate d;
    QTime tm;
    if (!splitStorage(s, d, tm))
        return {};
    return QDateTime(d, tm);
}

QDate dateFromStorage(const QString& s)
{
    QDate d;
    QTime tm;
    return splitStorage(s, d, tm) ? d : QDate();
}

} // namespace text
