/*
 * Converts between numeric cell positions and their spreadsheet text. Names are built by
 * columnName and cellName, whose results CellRange::name joins with a colon. Reading runs through
 * parseRange, which hands each side of the colon to parseCorner and turns the corners into one
 * ordered rectangle. Zero marks a missing or invalid part, which works because rows and columns
 * start at 1.
 */
#include "platform/excel/Address.h"

#include <QRegularExpression>

namespace excel {

QString columnName(int column)
{
    QString s;
    while (column > 0) {
        // The letters count from 1 to 26 without a zero, hence the minus 1 in both steps: 28 gives
        // "B", then 1 gives "A", so "AB".
        int r = (column - 1) % 26;
        s.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

int columnNumber(const QString& name)
{
    if (name.isEmpty() || name.size() > 3)
        return 0;
    int n = 0;
    for (QChar c : name) {
        char u = c.toUpper().toLatin1();
        if (u < 'A' || u > 'Z')
            return 0;
        n = n * 26 + (u - 'A' + 1);
    }
    return n <= MaxColumns ? n : 0;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

QString CellRange::name() const
{
    QString a = cellName(firstRow, firstColumn);
    if (firstRow == lastRow && firstColumn == lastColumn)
        return a;
    return a + ':' + cellName(lastRow, lastColumn);
}

namespace {

// One corner: column letters and/or row digits. Missing parts are 0.
bool parseCorner(const QString& s, int& row, int& column)
{
    // Each piece is optional, so the pattern also accepts an empty text or a lone "$"; the length
    // test below refuses those.
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{0,3})\\$?([0-9]{0,7})$"));
    auto m = re.match(s);
    if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0))
        return false;
    column = m.capturedLength(1) ? columnNumber(m.captured(1)) : 0;
    row = m.capturedLength(2) ? m.captured(2).toInt() : 0;
    if (m.capturedLength(1) && column == 0)
        return false;
    if (m.capturedLength(2) && (row < 1 || row > MaxRows))
        return false;
    return true;
}

} // namespace

std::optional<CellRange> parseRange(const QString& address)
{
    const QStringList parts = address.trimmed().split(':');
    if (parts.size() > 2)
        return std::nullopt;
    int r1, c1, r2, c2;
    if (!parseCorner(parts[0], r1, c1))
        return std::nullopt;
    if (parts.size() == 1) {
        if (r1 == 0 || c1 == 0)
            return std::nullopt;
        return CellRange{r1, c1, r1, c1};
    }
    if (!parseCorner(parts[1], r2, c2))
        return std::nullopt;
    // Both corners of one kind: cells, whole columns or whole rows.
    if ((r1 == 0) != (r2 == 0) || (c1 == 0) != (c2 == 0))
        return std::nullopt;
    // Both rows are now set or both 0, so testing r1 is enough: "C3:A1" gives rows 1 to 3, "A:C"
    // gives rows 1 to MaxRows.
    CellRange r;
    r.firstRow = r1 ? std::min(r1, r2) : 1;
    r.lastRow = r1 ? std::max(r1, r2) : MaxRows;
    r.firstColumn = c1 ? std::min(c1, c2) : 1;
    r.lastColumn = c1 ? std::max(c1, c2) : MaxColumns;
    return r;
}

} // namespace excel
