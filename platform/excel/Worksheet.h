#pragma once
#include "platform/excel/Address.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace excel {

class Package;
class Workbook;
class Worksheet;

// A picture placed on a sheet; position and size in points, as a spreadsheet program's picture
// object has them. It is saved as a drawing anchored to the cells under it.
struct Picture {
    double left = 0, top = 0, width = 0, height = 0;
    QSize pixels;        // the image's own size
    QByteArray data;     // JPEG or PNG bytes as stored in the package
    QString extension;   // "jpeg" or "png"
    bool written = false;
};

// A rectangle of cells of one sheet, addressed as "A1:C3", "A:IV" or "3:5".
class Range {
public:
    Range(Worksheet* sheet, const CellRange& r) : sheet_(sheet), r_(r) {}

    const CellRange& bounds() const { return r_; }
    QString address() const { return r_.name(); }
    Worksheet& sheet() const { return *sheet_; }

    // The value of the first cell; setting gives every cell of the range the value.
    QVariant value() const;
    void setValue(const QVariant& v);
    // Values row by row (bounded by the sheet's used range for whole rows or columns).
    QList<QVariantList> values() const;
    QString text() const; // the first cell's value as shown

    QString numberFormat() const;
    void setNumberFormat(const QString& code);

    // Points: the first row's height, the first column's width; the range's total width and height;
    // the first cell's distance from the sheet's left and top edge.
    double rowHeight() const;
    void setRowHeight(double points);
    double columnWidth() const; // in characters of the default font's digits
    void setColumnWidth(double characters);
    double width() const;
    double height() const;
    double left() const;
    double top() const;

    void merge();
    void unmerge();
    // Copies values, formats and merges of this range onto destination, and the heights of its
    // rows onto the rows there. A destination a whole multiple of this range's size is tiled;
    // otherwise one copy is placed at its top-left cell.
    void copy(const Range& destination) const;

private:
    Worksheet* sheet_;
    CellRange r_;
};

// One sheet of a workbook. Rows and columns are 1-based. Values are QString, double, bool, QDate,
// QDateTime or QTime; an empty cell gives an invalid QVariant.
class Worksheet {
public:
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Workbook& workbook() const { return *book_; }
    QString name() const { return name_; }
    // Throws excel::Error for a name a spreadsheet program refuses (empty, over 31 characters,
    // one of []:*?/\ , or the name of another sheet).
    void setName(const QString& name);
    int index() const; // 1-based

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& v);
    // The value as a spreadsheet program shows it in General format (dates in the short form).
    QString text(int row, int column) const;
    // The smallest rectangle holding every cell with a value or format; invalid (0 rows) when empty.
    CellRange usedRange() const;
    bool isEmpty() const;

    QString numberFormat(int row, int column) const;
    void setNumberFormat(const CellRange& r, const QString& code);

    double rowHeight(int row) const; // points
    void setRowHeight(int row, double points);
    double columnWidth(int column) const; // characters
    void setColumnWidth(int column, double characters);
    double columnWidthPoints(int column) const;
    double defaultRowHeight() const;
    // The distance of a column's left edge and a row's top edge from the sheet's corner, in points.
    double cellLeft(int column) const;
    double cellTop(int row) const;

    // Manual page breaks: a break before `row` makes it the first row of a printed page.
    void addRowBreak(int row);
    QList<int> rowBreaks() const; // the rows that start a page, ascending

    QList<CellRange> mergedCells() const;
    void merge(const CellRange& r);   // replaces merges it overlaps
    void unmerge(const CellRange& r); // removes merges it overlaps

    Range range(const QString& address);   // throws excel::Error for a bad address
    Range range(const CellRange& r) { return Range(this, r); }
    Range cells(int row, int column) { return Range(this, {row, column, row, column}); }
    Range range(int row1, int column1, int row2, int column2)
    {
        return Range(this, {std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)});
    }

    // Pictures.Insert: the picture at the sheet's corner in its own size (pixels at 96 dpi);
    // the caller then sets its position and size. Throws excel::Error for an unreadable image.
    Picture& insertPicture(const QString& imageFile);
    Picture& insertPicture(const QImage& image);
    // The same from an image's bytes (a BMP or JPEG photo as stored); shownName names it in errors.
    Picture& insertPictureData(const QByteArray& bytes, const QString& shownName = QString());
    QList<const Picture*> insertedPictures() const;

    void copy(const CellRange& source, const CellRange& destination);

    // Internal: the workbook creates, loads and saves sheets.
    struct Cell;
    struct Row;
    struct Column;
    Worksheet(Workbook* book, const QString& name, const QString& part);
    void loadFrom(const QByteArray& xml);  // read at first use; throws excel::Error then
    void loadFrom(const Package& package); // the same, read from the package piece by piece
    void initEmpty();
    bool dirty() const { return dirty_; }
    bool loaded() const { return loaded_; }
    QString part() const { return part_; }
    void setNameUnchecked(const QString& n) { name_ = n; }
    QByteArray serialize();
    const std::vector<std::unique_ptr<Picture>>& pictures() const { return pictures_; }
    std::vector<std::unique_ptr<Picture>>& pictures() { return pictures_; }
    // A drawing relationship to write into the sheet (set by the workbook before serializing).
    void setDrawingRelation(const QString& relId) { drawingRel_ = relId; }
    QString drawingRelation() const { return drawingRel_; }
    void markDirty() { dirty_ = true; }
    void markSaved() { dirty_ = false; }
    void load() const { ensureLoaded(); }
    // The 0-based column (across) or row holding a point position, and the offset into it in EMU.
    void cellAt(double points, bool across, int& index, long long& offsetEmu) const;

private:
    void ensureLoaded() const;
    Cell* find(int row, int column);
    const Cell* find(int row, int column) const;
    Cell& touch(int row, int column);
    int defaultStyle(int row, int column) const;
    int defaultStyle(const Row* row, int column) const;
    Row& rowAt(int row);
    Column& columnInfo(int column);
    const Column* columnAt(int column) const;
    QVariant valueOf(const Cell& c) const;
    double columnPixels(int column) const;
    struct Reader;
    friend struct Reader;
    void checkCell(int row, int column) const;

    Workbook* book_;
    QString name_;
    QString part_;
    bool loaded_ = false;
    bool dirty_ = false;
    QByteArray source_;
    const Package* package_ = nullptr; // where source_ is read from when it is empty
    std::unique_ptr<pugi::xml_document> doc_;
    std::map<int, Row> rows_;
    Row* lastRow_ = nullptr;   // rows_[lastRowNumber_]
    int lastRowNumber_ = 0;
    size_t widthHint_ = 0;     // cells of the row last appended to
    std::vector<Column> columns_;  // index column - 1
    std::vector<CellRange> merges_;
    QStringList localTexts_;       // inline strings, formula texts, error values
    std::vector<std::string> formulas_;
    QHash<qint64, int> formulaAt_; // by position(): index into formulas_
    static qint64 position(int row, int column) { return qint64(row) << 16 | column; }
    double defaultRowHeight_ = -1;
    double defaultColWidth_ = -1;  // file width units; -1: from baseColWidth
    double baseColWidth_ = 8;
    QString drawingRel_;
    std::vector<std::unique_ptr<Picture>> pictures_;
};

} // namespace excel
