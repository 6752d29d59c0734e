#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace text {

// The system's short date format "yyyy-M-d".
QString shortDate(const QDate& d);
QString shortDateTime(const QDateTime& dt);

// A typed date: "yyyy-M-d", "yyyy-MM-dd" or "yyyy/M/d"; anything else (or an impossible day) is refused.
std::optional<QDate> parseDate(const QString& typed);

// Storage forms: 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS'.
QString isoDate(const QDate& d);
QString isoDateTime(const QDateTime& dt);
// Reads a stored date or date-time (either storage form, or a typed form); invalid when it is none.
QDate dateFromStorage(const QString& s);
QDateTime dateTimeFromStorage(const QString& s);

} // namespace text
