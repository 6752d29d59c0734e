#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QList>

namespace db { class Dataset; }

// Exports what a grid shows into a new workbook and shows the workbook unsaved. A small progress
// window that starts the export as soon as it becomes active and closes itself when it ends.
class TDDataToExcelF : public QDialog {
    Q_OBJECT
public:
    explicit TDDataToExcelF(QWidget* owner = nullptr);

    ui::DBGrid* SourceGrid = nullptr;
    bool finished() const { return finished_; }

    // Each grid into one sheet of one workbook, named after the grid; titles in row 1, every record's
    // values as text below. Answers the path of the workbook shown (empty when none was).
    QString ExportToExcel(const QList<ui::DBGrid*>& grids);
    // What the window does when it becomes active.
    void FormActivate();
    QString exportedFile() const { return file_; }

    QProgressBar* ProgressBar1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool finished_ = false;
    bool started_ = false;
    QString file_;
};

// A list's export command: says so when there are no rows; otherwise, once the user agrees, the grid
// into a workbook. `title` captions the prompts.
void ExportGridRows(QWidget* owner, ui::DBGrid* grid, const db::Dataset& rows, const QString& title = QString());
