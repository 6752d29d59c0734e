/*
 * Folds a typed date number into range by remainder, with a separate two-digit rule for years.
 */
#include "student/shell/DateParts.h"

namespace rolvane {

QString WrapDatePart(qint64 n, int limit)
{
    if (limit <= 0)
        return QString::number(n);
    qint64 r = n % limit;
    if (r == 0)
        r = limit;
    if (limit > 2000) {
        // 1951 leaves 51 and gives 1951; 1900 leaves 0, taken as 100, and gives 2000.
        qint64 t = n % 100;
        if (t == 0)
            t = 100;
        r = t <= 50 ? 2000 + t : 1900 + t;
    }
    return r <= 9 ? QStringLiteral("0") + QString::number(r) : QString::number(r);
}

} // namespace rolvane
