#pragma once
#include "platform/db/Dataset.h"
#include "platform/ui/DatasetModel.h"

#include <QFontMetrics>
#include <QTableView>

#include <vector>

namespace ui {

// The data-aware grid: a table view over a db::Dataset through a DatasetModel. Its cursor is the
// dataset's; typing edits the current row through the dataset, and leaving the row posts it. Column
// indexes are display positions (the user may move columns).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    // What Enter does after the typed text is taken into the row.
    enum class EnterMode { None, Right, Down };
    static constexpr int FirstEditable = -1; // the first editable column (0 when none)

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataset(db::Dataset* ds); // not owned
    db::Dataset* dataset() const;
    DatasetModel* datasetModel() const { return m_model; }

    // ---- Columns, by display position ----
    void setColumns(std::vector<GridColumn> columns);
    void addColumn(const GridColumn& column);
    void clearColumns(); // no explicit columns: one per visible field
    int columnCount() const;
    GridColumn column(int i) const; // with its current width and visibility
    void setColumn(int i, const GridColumn& column);
    int columnOfField(const QString& fieldName) const; // -1 when none
    QString columnTitle(int i) const;
    QString columnFieldName(int i) const;
    db::Field* columnField(int i) const;
    // Widths given to and read from the grid (GridColumn::width included) are pixels of the old,
    // narrower font, as the data dictionary and the code hold them: the grid shows each scaled by
    // its font's metrics and at least as wide as its title (ui/Widths.h).
    int columnWidth(int i) const;
    void setColumnWidth(int i, int width);
    // The width on screen, in this font's pixels (for widths measured from texts).
    int columnPixelWidth(int i) const;
    void setColumnPixelWidth(int i, int pixels);
    double widthScale() const;
    bool columnVisible(int i) const;
    void setColumnVisible(int i, bool on);
    bool columnReadOnly(int i) const; // the column's or its field's
    void setColumnReadOnly(int i, bool on);
    void setColumnColor(int i, const QColor& c);
    void moveColumn(int from, int to);
    QStringList visualFieldOrder() const; // field names in display order
    std::vector<int> columnWidths() const; // in display order
    void setDefaultColumnWidth(int w);
    // Columns of codes and numbers (by field name): whenever rows or columns are loaded, each is
    // widened to its widest value among the first rows and to its pick list's longest item, so a
    // student number or a picked school is never cut.
    void setValueFittedColumns(const QStringList& fieldNames);

    // The current column (the selected field).
    int selectedIndex() const;
    void setSelectedIndex(int i);
    db::Field* selectedField() const;

    // ---- Options ----
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setRowSelect(bool on);   // the whole row is selected
    void setMultiSelect(bool on); // several rows (Ctrl, Shift)
    void setIndicator(bool on);   // the row marker on the left
    void setAllowInsert(bool on) { m_allowInsert = on; } // Insert, and Down on the last row
    void setAllowDelete(bool on) { m_allowDelete = on; } // Ctrl+Delete
    bool allowInsert() const { return m_allowInsert; }
    bool allowDelete() const { return m_allowDelete; }
    void setEnterMode(EnterMode m) { m_enterMode = m; }
    EnterMode enterMode() const { return m_enterMode; }
    // Where Enter goes when it wraps to another row (Right) or column (Down): a column, or FirstEditable.
    void setEnterWrapColumn(int c) { m_wrapColumn = c; }
    // Enter moving right treats a read-only column as the end of the row.
    void setEnterStopsAtReadOnly(bool on) { m_stopAtReadOnly = on; }
    void setTitleFont(const QFont& f);
    QFont titleFont() const;
    QFontMetrics titleFontMetrics() const { return QFontMetrics(titleFont()); }
    QFontMetrics canvasFontMetrics() const { return QFontMetrics(font()); }

    // ---- Rows ----
    std::vector<db::Dataset::Bookmark> selectedBookmarks(); // selected rows, top to bottom
    int selectedRowCount() const;
    std::vector<int> selectedRowNumbers() const;            // positions, top to bottom
    void selectAllRows();

    bool isEditing() const { return state() == EditingState; } // a cell editor is open
    // Takes an open editor's text into the row and posts it; a refusal is shown and answers false.
    bool postEdit();
    // What Enter does (also for tests).
    void pressEnter();

signals:
    void columnMoved(int from, int to);      // by the user
    void columnResized(int column, int width);
    void columnEntered(int column);
    void columnExited(int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class DBGridDelegate;
    int logical(int visual) const;
    int visual(int logical) const;
    int shownWidth(int logicalColumn, int width) const; // scaled, fitted to the title
    int titleFits(int logicalColumn) const;              // the width its title needs
    void applyColumns();
    void fitValueColumns(int firstRow = 0, int lastRow = -1); // -1: the first rows loaded
    void followDataset(int row);
    void moveTo(int row, int visualColumn);
    int wrapColumn() const;
    bool guardedRun(const std::function<void()>& f);

    DatasetModel* m_model;
    bool m_allowInsert = true;
    bool m_allowDelete = true;
    EnterMode m_enterMode = EnterMode::None;
    int m_wrapColumn = FirstEditable;
    bool m_stopAtReadOnly = false;
    bool m_rowSelect = false;
    bool m_multi = false;
    int m_syncing = 0;
    int m_lastColumn = -1;
    bool m_programMove = false;
    int m_defaultWidth = 64;
    QStringList m_fitFields;
};

} // namespace ui
