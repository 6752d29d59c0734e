/*
 * Shows a worksheet in a Qt table view without copying its cells: the model asks the sheet for a
 * text or value when the view needs it, shifting Qt's zero-based positions to the sheet's
 * one-based ones. Loading a file and showing a sheet share two steps, the model reset that fixes
 * the table's extent and then the layout, which reads that extent. The model holds a bare pointer,
 * so a sheet must outlive its display.
 */
#include "platform/excel/SheetView.h"

#include "platform/excel/Error.h"

#include <QHeaderView>

namespace excel {

namespace {
constexpr int MinRows = 50;
constexpr int MinColumns = 26;
// Very wide sheets are cut in the preview; the import reads cells directly.
constexpr int MaxPreviewColumns = 256;
}

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetModel::setSheet(Worksheet* sheet)
{
    beginResetModel();
    sheet_ = sheet;
    rows_ = columns_ = 0;
    if (sheet_) {
        const CellRange used = sheet_->usedRange();
        // A used range of A1:C10 gives 50 rows and 26 columns; one ending at column 300 is cut to
        // 256.
        rows_ = std::max(MinRows, used.rows() > 0 ? used.lastRow : 0);
        columns_ = std::clamp(used.rows() > 0 ? used.lastColumn : 0, MinColumns, MaxPreviewColumns);
    }
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int SheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!sheet_ || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return sheet_->text(index.row() + 1, index.column() + 1);
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = sheet_->value(index.row() + 1, index.column() + 1);
        const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QDate
            || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return o == Qt::Horizontal ? QVariant(columnName(section + 1)) : QVariant(section + 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

SheetView::SheetView(QWidget* parent) : QTableView(parent), model_(new SheetModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

SheetView::~SheetView() = default;

QString SheetView::loadFile(const QString& path)
{
    clear();
    try {
        book_ = Workbook::open(path);
    } catch (const Error& e) {
        return e.text();
    }
    try {
        model_->setSheet(book_->activeSheet());
        applyLayout();
    } catch (const Error& e) {
        clear();
        return e.text();
    }
    return {};
}

void SheetView::showSheet(Worksheet* sheet)
{
    // Spans belong to the view rather than the model, so those of the last sheet are removed here.
    clearSpans();
    model_->setSheet(sheet);
    applyLayout();
}

void SheetView::clear()
{
    clearSpans();
    // The model lets go of the sheet before the workbook that owns it is freed.
    model_->setSheet(nullptr);
    book_.reset();
}

void SheetView::applyLayout()
{
    Worksheet* s = model_->sheet();
    if (!s)
        return;
    // A width of 48 points becomes 48 / 0.75 = 64 pixels; a zero width still gets one pixel.
    const int cols = model_->columnCount(), rows = model_->rowCount();
    // Points are shown as pixels at 96 dpi, as the spreadsheet programs draw them.
    for (int c = 0; c < cols; ++c)
        setColumnWidth(c, std::max(1, int(std::lround(s->columnWidthPoints(c + 1) / 0.75))));
    // Rows past the first 5000 keep the default height, which bounds the work on long sheets.
    for (int r = 0; r < std::min(rows, 5000); ++r)
        setRowHeight(r, std::max(1, int(std::lround(s->rowHeight(r + 1) / 0.75))));
    // A merge over columns 250 to 260 in a 256-column preview spans min(11, 256 - 250 + 1) = 7
    // columns.
    for (const CellRange& m : s->mergedCells())
        if (m.firstRow <= rows && m.firstColumn <= cols)
            setSpan(m.firstRow - 1, m.firstColumn - 1, std::min(m.rows(), rows - m.firstRow + 1),
                    std::min(m.columns(), cols - m.firstColumn + 1));
}

} // namespace excel
