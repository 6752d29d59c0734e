/*
 * Presents a db::Dataset to Qt views as a table and writes typed cell text back through it. Reads
 * go from a view's index through m_fieldIdx, which maps grid columns to dataset fields, to the
 * dataset by position. Edits go through setCellText, which moves the dataset's cursor. The dataset
 * reports back through the observer methods, which update the cached m_rows and m_current and pass
 * the change on as Qt signals. The cached row count may change only between the begin and end
 * calls, or views hold stale indexes.
 */
#include "platform/ui/DatasetModel.h"

#include "platform/db/Field.h"
#include "platform/ui/Prompter.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

namespace ui {

// Narrowing to 32 bits lets a system colour stored as a negative number work: -2147483643 becomes
// 0x80000005, so case 5 gives the Base colour. Unlisted system indexes fall back to Window.
QColor colorFromWin(qint64 value)
{
    const quint32 v = quint32(value);
    if ((v & 0xFF000000u) == 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (v & 0xFFu) {
        case 5: return pal.color(QPalette::Base);              // window
        case 8: return pal.color(QPalette::Text);              // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);           // button face
        case 16: return pal.color(QPalette::Mid);              // button shadow
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);            // button highlight
        case 23: return pal.color(QPalette::ToolTipText);      // info text
        case 24: return pal.color(QPalette::ToolTipBase);      // info background
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Red sits in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is
// dropped, and a system colour that went through colorFromWin comes back as a fixed RGB value.
qint64 colorToWin(const QColor& c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel()
{
    if (m_ds)
        m_ds->removeObserver(this);
}

void DatasetModel::setDataset(db::Dataset* ds)
{
    // Leaving early here avoids a needless reset, which would cost the views their selection.
    if (ds == m_ds)
        return;
    if (m_ds)
        m_ds->removeObserver(this);
    m_ds = ds;
    if (m_ds)
        m_ds->addObserver(this);
    fullReset();
}

void DatasetModel::datasetDestroyed(db::Dataset& ds)
{
    if (&ds != m_ds)
        return;
    m_ds = nullptr; // no removeObserver: the dataset is being destroyed
    // With m_ds already null the reset reads nothing from the dying dataset. Default columns
    // disappear; explicit ones stay, but without fields or rows.
    fullReset();
}

void DatasetModel::setColumns(std::vector<GridColumn> columns)
{
    // From now on datasetReset keeps these columns even when the dataset's fields change, until
    // clearColumns is called.
    m_default = false;
    beginResetModel();
    m_cols = std::move(columns);
    resolveFields();
    m_rows = m_ds && m_ds->active() ? m_ds->rowCount() : 0;
    m_current = m_ds ? m_ds->currentRow() : -1;
    endResetModel();
    emit columnsReset();
}

void DatasetModel::clearColumns()
{
    m_default = true;
    fullReset();
}

// Rebuilds columns, field map and row count inside one model reset. The order matters:
// resolveFields needs the final m_cols, and columnsReset comes after endResetModel so that
// listeners already see the new columns.
void DatasetModel::fullReset()
{
    beginResetModel();
    if (m_default) {
        m_cols = defaultColumns();
        m_fieldNamesSeen = m_ds && m_ds->active() ? m_ds->fieldNames() : QStringList();
    }
    resolveFields();
    m_rows = m_ds && m_ds->active() ? m_ds->rowCount() : 0;
    m_current = m_ds ? m_ds->currentRow() : -1;
    endResetModel();
    emit columnsReset();
}

std::vector<GridColumn> DatasetModel::defaultColumns() const
{
    std::vector<GridColumn> out;
    if (!m_ds || !m_ds->active())
        return out;
    for (int i = 0; i < m_ds->fieldCount(); ++i) {
        const db::Field& f = m_ds->field(i);
        // Skipping hidden fields makes column and field numbers differ: with field 1 of three
        // hidden, column 1 shows field 2. That is why lookups go through m_fieldIdx.
        if (!f.visible())
            continue;
        GridColumn c;
        c.fieldName = f.fieldName();
        c.title = f.displayLabel();
        if (db::isIntegerType(f.dataType()) || db::isFloatType(f.dataType()))
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        out.push_back(std::move(c));
    }
    return out;
}

void DatasetModel::resolveFields()
{
    // Keeps m_fieldIdx exactly as long as m_cols, with -1 for a column whose field is not found.
    // data() relies on this when it indexes both with the same column.
    m_fieldIdx.assign(m_cols.size(), -1);
    if (!m_ds || m_ds->fieldCount() == 0)
        return;
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (db::Field* f = m_ds->findField(m_cols[i].fieldName))
            m_fieldIdx[i] = f->index();
}

void DatasetModel::columnChanged(int i)
{
    // The caller may have changed the field name through column(i), so the map is rebuilt before
    // views are told to repaint.
    resolveFields();
    if (m_rows > 0)
        emit dataChanged(index(0, i), index(m_rows - 1, i));
    emit headerDataChanged(Qt::Horizontal, i, i);
}

int DatasetModel::fieldIndexOf(int column) const
{
    return column >= 0 && column < int(m_fieldIdx.size()) ? m_fieldIdx[size_t(column)] : -1;
}

// Null when the column is out of range, its field is unresolved or there is no dataset, so callers
// test the result.
db::Field* DatasetModel::fieldOf(int column) const
{
    const int f = fieldIndexOf(column);
    return f >= 0 && m_ds ? &m_ds->field(f) : nullptr;
}

// The column's own title wins, then the field's display label, then the bare field name when no
// field is resolved.
QString DatasetModel::titleOf(int column) const
{
    if (column < 0 || column >= int(m_cols.size()))
        return {};
    const GridColumn& c = m_cols[size_t(column)];
    if (!c.title.isEmpty())
        return c.title;
    db::Field* f = fieldOf(column);
    return f ? f->displayLabel() : c.fieldName;
}

// A true result also guarantees that m_ds and fieldOf(column) are not null; setCellText depends on
// that.
bool DatasetModel::columnEditable(int column) const
{
    if (m_readOnly || !m_ds || !m_ds->active() || !m_ds->canModify())
        return false;
    if (column < 0 || column >= int(m_cols.size()) || m_cols[size_t(column)].readOnly)
        return false;
    db::Field* f = fieldOf(column);
    return f && !f->readOnly() && !f->isBlob() && f->dataType() != db::FieldType::AutoInc;
}

// ---- the model interface ----

int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    const int col = index.column();
    const GridColumn& c = m_cols[size_t(col)];
    switch (role) {
    case Qt::DisplayRole: {
        const int f = m_fieldIdx[size_t(col)];
        return f < 0 ? QVariant() : QVariant(m_ds->displayTextAt(index.row(), f));
    }
    // The editor gets the text of the stored value through textOf, which may differ from the
    // display text. setCellText compares typed text with this same form.
    case Qt::EditRole: {
        db::Field* f = fieldOf(col);
        return f ? QVariant(f->textOf(m_ds->valueAt(index.row(), f->index()))) : QVariant();
    }
    case Qt::BackgroundRole:
        return c.color.isValid() ? QVariant(QBrush(c.color)) : QVariant();
    case Qt::FontRole:
        return c.font ? QVariant(*c.font) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(int(c.alignment));
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The vertical header serves as a row marker: only the current row has a text, chosen by the
    // dataset's state.
    if (o == Qt::Vertical) {
        if (role != Qt::DisplayRole || section != m_current || !m_ds)
            return {};
        switch (m_ds->state()) {
        case db::Dataset::State::Insert: return QStringLiteral("*");
        case db::Dataset::State::Edit: return QStringLiteral("I");
        default: return QStringLiteral("▶");
        }
    }
    if (section < 0 || section >= int(m_cols.size()))
        return {};
    const GridColumn& c = m_cols[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(section);
    case Qt::FontRole:
        return c.titleFont ? QVariant(*c.titleFont) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(int(c.titleAlignment));
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columnEditable(index.column()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return setCellText(index.row(), index.column(), value.toString());
}

bool DatasetModel::setCellText(int row, int column, const QString& text)
{
    // columnEditable must come first, since it rules out a null m_ds before rowCount is asked.
    if (!columnEditable(column) || row < 0 || row >= m_ds->rowCount())
        return false;
    db::Field* f = fieldOf(column);
    try {
        if (m_ds->currentRow() != row) {
            // leaving an untouched new row drops it, and the rows below move up
            if (m_ds->state() == db::Dataset::State::Insert && !m_ds->modified() && row > m_ds->currentRow())
                --row;
            // setRecNo counts from 1, while model rows count from 0.
            m_ds->setRecNo(row + 1); // posts the row being left
        }
        // text the cell already shows changes nothing (and logs nothing)
        if (f->textOf(m_ds->valueAt(row, f->index())) == text && !(text.isEmpty() && !f->isNull()))
            return true;
        // In Insert or Edit state the row is already open for changes, and the text joins them.
        if (m_ds->state() == db::Dataset::State::Browse)
            m_ds->edit();
        const GridColumn& c = m_cols[size_t(column)];
        if (c.setText)
            c.setText(*f, text);
        else if (text.isEmpty())
            f->clear();
        else
            f->setAsString(text);
        return true;
    } catch (const CellRefused&) {
        // The row is remembered as adjusted above, so takeRefusedCell names the cell's position
        // after the move. No message here, because CellRefused means the user was told already.
        m_refusedRow = row;
        m_refusedColumn = column;
        return false;
    } catch (const db::Error& e) {
        m_refusedRow = row;
        m_refusedColumn = column;
        ui::error(e.userMessage());
        return false;
    }
}

// Reading is one-shot: the stored position is reset to -1, so a second call answers false. Either
// pointer may be null.
bool DatasetModel::takeRefusedCell(int* row, int* column)
{
    if (m_refusedRow < 0)
        return false;
    if (row)
        *row = m_refusedRow;
    if (column)
        *column = m_refusedColumn;
    m_refusedRow = m_refusedColumn = -1;
    return true;
}

// ---- what the dataset tells ----

void DatasetModel::datasetReset(db::Dataset& ds)
{
    const QStringList fields = ds.active() ? ds.fieldNames() : QStringList();
    // Default columns follow the field list, so a changed list needs a full rebuild. Explicit
    // columns stay and are only resolved again.
    if (m_default && fields != m_fieldNamesSeen) {
        fullReset();
        return;
    }
    resolveFields();
    // the columns stay, so the views keep their widths and order; only the rows are told anew
    const int rows = ds.active() ? ds.rowCount() : 0;
    // Only the difference in length is told as rows added or removed at the end: going from 10
    // rows to 7 removes rows 7 to 9. The dataChanged below then covers the remaining rows, whose
    // contents may all differ.
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    m_current = ds.currentRow();
    // Without rows or columns index() gives invalid indexes, so nothing is emitted for an empty
    // table.
    if (m_rows > 0 && !m_cols.empty()) {
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_cols.size()) - 1));
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    emit rowsReset();
}

void DatasetModel::rowChanged(db::Dataset&, int row)
{
    if (row < 0 || row >= m_rows || m_cols.empty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_cols.size()) - 1));
}

void DatasetModel::rowInserted(db::Dataset&, int row)
{
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
}

void DatasetModel::rowRemoved(db::Dataset&, int row)
{
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
}

// Both the row left and the row entered need repainting, since the marker moves between them. The
// old row may lie past the end after a removal, hence the range checks.
void DatasetModel::currentChanged(db::Dataset&, int row)
{
    const int old = m_current;
    m_current = row;
    if (old >= 0 && old < m_rows)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

void DatasetModel::stateChanged(db::Dataset&)
{
    // The marker's sign depends on the dataset's state, so it is repainted although the cursor has
    // not moved.
    if (m_current >= 0 && m_current < m_rows)
        emit headerDataChanged(Qt::Vertical, m_current, m_current);
    emit datasetStateChanged();
}

} // namespace ui
