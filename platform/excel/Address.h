#pragma once
#include <QString>
#include <optional>

namespace excel {

// The largest sheet a workbook may have (the xlsx limits).
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// 1 -> "A", 27 -> "AA"; 0 or less gives an empty text.
QString columnName(int column);
// "A" -> 1, "iv" -> 256; 0 when the text is no column name within the limits.
int columnNumber(const QString& name);
// "B3" for (3, 2).
QString cellName(int row, int column);

// A rectangle of cells, 1-based and inclusive. Whole columns ("A:IV") span every row, whole rows
// ("3:5") every column.
struct CellRange {
    int firstRow = 1, firstColumn = 1, lastRow = 1, lastColumn = 1;

    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool contains(const CellRange& r) const
    {
        return contains(r.firstRow, r.firstColumn) && contains(r.lastRow, r.lastColumn);
    }
    bool intersects(const CellRange& r) const
    {
        return r.firstRow <= lastRow && r.lastRow >= firstRow && r.firstColumn <= lastColumn
            && r.lastColumn >= firstColumn;
    }
    bool wholeColumns() const { return firstRow == 1 && lastRow == MaxRows; }
    bool wholeRows() const { return firstColumn == 1 && lastColumn == MaxColumns; }
    CellRange shifted(int dRows, int dColumns) const
    {
        return {firstRow + dRows, firstColumn + dColumns, lastRow + dRows, lastColumn + dColumns};
    }
    // "A1:C3", "B2" for one cell.
    QString name() const;
    bool operator==(const CellRange&) const = default;
};

// Reads "A1", "$A$1", "A1:C3", "A:IV", "3:5" (case and '$' ignored; corners in any order).
std::optional<CellRange> parseRange(const QString& address);

} // namespace excel
