#pragma once
#include <QString>
#include <QtGlobal>

namespace rolvane {

// A typed day, month or year number brought into range: n mod limit, 0 becoming the limit; for a
// year (limit above 2000) the last two digits give 2000..2050 or 1951..2000. Numbers below ten
// get a leading "0". Day 45 gives "14", month 13 "01", year 5 "2005", year 1949 "2049".
QString WrapDatePart(qint64 n, int limit);

} // namespace rolvane
