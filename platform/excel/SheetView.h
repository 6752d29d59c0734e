#pragma once
#include "platform/excel/Workbook.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>

namespace excel {

// A sheet as a read-only table: the texts its cells show, column letters and row numbers as headers.
// Rows and columns cover the used range from A1, and at least a screenful.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SheetModel(QObject* parent = nullptr);
    void setSheet(Worksheet* sheet); // not owned; nullptr empties the model
    Worksheet* sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Worksheet* sheet_ = nullptr;
    int rows_ = 0, columns_ = 0;
};

// The preview of a workbook in the import windows: its active sheet, read only, with the sheet's
// column widths, row heights and merged cells.
class SheetView : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);
    ~SheetView() override;

    // Opens the file and shows its active sheet; on failure the view is emptied and the error's text
    // returned (an empty text on success).
    QString loadFile(const QString& path);
    // Shows a sheet of a workbook held elsewhere.
    void showSheet(Worksheet* sheet);
    void clear();
    Workbook* workbook() const { return book_.get(); }
    SheetModel* sheetModel() const { return model_; }

private:
    void applyLayout();

    SheetModel* model_;
    std::unique_ptr<Workbook> book_;
};

} // namespace excel
