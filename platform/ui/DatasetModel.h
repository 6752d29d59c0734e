#pragma once
#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ui {

// A Windows colour number (0x00BBGGRR, or a system colour 0x800000nn) as a colour: 13428452 is red 228,
// green 230, blue 204. System colours take the application palette's matching role.
QColor colorFromWin(qint64 value);
// The colour number of a colour (an explicit RGB value).
qint64 colorToWin(const QColor& c);

// One column of a data grid.
struct GridColumn {
    QString fieldName;
    QString title;                 // empty: the field's display label
    int width = -1;                // pixels; -1: the grid's default
    bool visible = true;
    bool readOnly = false;
    QColor color;                  // background of the cells; invalid: the grid's
    std::optional<QFont> font;     // font of the cells
    std::optional<QFont> titleFont;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList pickList;          // offered in a drop-down while editing
    int dropDownRows = 7;
    // Which typed characters the cell takes (null: every one).
    std::function<bool(QChar)> keyFilter;
    // Stores typed text into the field (null: empty text clears the field, other text is set as
    // text). It may refuse by raising db::Error (shown in an error box) or CellRefused (when it told
    // the user itself); the field then keeps its value.
    std::function<void(db::Field&, const QString&)> setText;
};

// A refusal of typed text whose message was shown already.
struct CellRefused : std::runtime_error {
    CellRefused() : std::runtime_error("cell refused") {}
};

// A table model over any db::Dataset: one row per row of the dataset's current order, one column per
// grid column. It reads only the cells a view asks for, by position, without moving the cursor.
class DatasetModel : public QAbstractTableModel, private db::DatasetObserver {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    // The dataset is not owned; set another (or null) before destroying it.
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const { return m_ds; }

    // Explicit columns; without them the model shows the dataset's visible fields (default columns).
    void setColumns(std::vector<GridColumn> columns);
    void clearColumns(); // back to default columns
    bool hasDefaultColumns() const { return m_default; }
    const std::vector<GridColumn>& columns() const { return m_cols; }
    GridColumn& column(int i) { return m_cols.at(size_t(i)); }
    const GridColumn& column(int i) const { return m_cols.at(size_t(i)); }
    void columnChanged(int i); // after changing column(i): repaints it
    int fieldIndexOf(int column) const; // -1 when the dataset has no such field
    db::Field* fieldOf(int column) const;
    QString titleOf(int column) const;

    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    bool columnEditable(int column) const;

    // Stores text typed into a cell through the dataset (moves to the row, edits, sets the text). A
    // refusal is shown with ui::error and leaves the old value; answers whether the text was taken.
    bool setCellText(int row, int column, const QString& text);
    // The cell whose typed text was refused last (the refusal shown), and forgets it; false when none.
    bool takeRefusedCell(int* row, int* column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row); // the dataset's cursor moved (-1: no row)
    void datasetStateChanged();
    void columnsReset();             // columns replaced: views re-apply widths and visibility
    void rowsReset();                // the dataset's rows were replaced, filtered or sorted

private:
    void datasetReset(db::Dataset&) override;
    void rowChanged(db::Dataset&, int row) override;
    void rowInserted(db::Dataset&, int row) override;
    void rowRemoved(db::Dataset&, int row) override;
    void currentChanged(db::Dataset&, int row) override;
    void stateChanged(db::Dataset&) override;
    void datasetDestroyed(db::Dataset&) override;

    void resolveFields();
    std::vector<GridColumn> defaultColumns() const;
    void fullReset();

    db::Dataset* m_ds = nullptr;
    std::vector<GridColumn> m_cols;
    std::vector<int> m_fieldIdx;
    QStringList m_fieldNamesSeen; // the fields the default columns were made of
    bool m_default = true;
    bool m_readOnly = false;
    int m_rows = 0;
    int m_current = -1;
    int m_refusedRow = -1, m_refusedColumn = -1;
};

} // namespace ui
