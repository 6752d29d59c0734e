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

QDateTime dateTimeFromStorage(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return {};
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    const QTime tm(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!tm.isValid())
        return {};
    return QDateTime(d, tm);
}

QDate dateFromStorage(const QString& s)
{
    return dateTimeFromStorage(s).date();
}

} // namespace text
