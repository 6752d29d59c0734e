/*
 * Copies the records behind one or more grids into an Excel workbook while a small window shows
 * the progress. ExportGridRows asks the user and opens the window modally; showEvent then queues
 * FormActivate, which runs ExportToExcel on SourceGrid and closes the window whether or not that
 * worked. SourceGrid must therefore be set before the window is shown. The export runs on the UI
 * thread, so the window is repainted by hand during the loop.
 */
#include "framework/export/DDataToExcel.h"

#include "platform/db/Dataset.h"
#include "platform/excel/Address.h"
#include "platform/excel/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

// The window flags ask for a title bar without a close button, as the window closes itself.
TDDataToExcelF::TDDataToExcelF(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("DDataToExcelF"));
    setWindowTitle(QStringLiteral("导出数据"));
    auto* l = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("正在导出数据到Excel表中……"), this);
    label->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    l->addWidget(label);
    l->addWidget(ProgressBar1);
    setFixedWidth(360);
}

void TDDataToExcelF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The export starts once the window is up and painted.
    QTimer::singleShot(0, this, &TDDataToExcelF::FormActivate);
}

void TDDataToExcelF::FormActivate()
{
    // A window can receive more than one show event; the flag keeps a second one from exporting
    // again.
    if (started_)
        return;
    started_ = true;
    try {
        if (SourceGrid)
            file_ = ExportToExcel({SourceGrid});
    } catch (const std::exception&) {
        ui::info(QStringLiteral("数据未能成功导出到Excel中，请检查您的计算机中是否正确安装Office软件！"));
    }
    // Set after a failure as well, so finished() tells that the attempt is over, not that it
    // succeeded. After an exception file_ stays empty.
    finished_ = true;
    accept();
}

QString TDDataToExcelF::ExportToExcel(const QList<ui::DBGrid*>& grids)
{
    if (grids.isEmpty())
        return {};
    ui::WaitCursor wait;
    db::Dataset* first = grids.first()->dataset();
    // The range comes from the first grid alone. With further grids the bar stays full, because
    // QProgressBar ignores a value beyond its maximum.
    ProgressBar1->setMaximum(first && first->active() ? std::max(0, first->recordCount()) : 0);
    ProgressBar1->setValue(0);
    repaint();

    excel::Application app;
    // Has to come before addWorkbook: the count applies to workbooks created afterwards, and the
    // loop below needs one sheet per grid.
    app.setSheetsInNewWorkbook(int(grids.size()));
    excel::Workbook* book = app.addWorkbook();
    try {
        book->sheet(1)->setNumberFormat(*excel::parseRange(QStringLiteral("A:IV")), QStringLiteral("@"));
    } catch (const std::exception&) {
        // Text format is a convenience; the values are written as text anyway.
    }
    for (int i = 0; i < grids.size(); ++i) {
        ui::DBGrid* grid = grids[i];
        excel::Worksheet* sheet = book->sheet(i + 1);
        sheet->setName(grid->objectName());
        sheet = book->sheet(grid->objectName());
        db::Dataset* ds = grid->dataset();
        // A grid without an open dataset ends the whole export with an empty path, and the
        // workbook is not shown.
        if (!ds || !ds->active())
            return {};
        // Keeps the bound controls from following the cursor through the records. The guard below
        // switches them on again at the end of this grid's turn, also when a cell write throws.
        ds->disableControls();
        struct Enable {
            db::Dataset* d;
            ~Enable() { d->enableControls(); }
        } enable{ds};
        ds->first();
        const int cols = grid->columnCount();
        // A photo is bytes, not text: its cell stays empty (and the photo is never fetched).
        std::vector<db::Field*> fields(size_t(cols), nullptr);
        // A column without a usable field still gets its title and keeps its null entry, so later
        // columns stay under their own titles.
        for (int c = 0; c < cols; ++c) {
            sheet->setValue(1, c + 1, grid->columnTitle(c));
            if (db::Field* f = grid->columnField(c); f && !f->isBlob())
                fields[size_t(c)] = f;
        }
        int row = 2;
        while (!ds->eof()) {
            for (int c = 0; c < cols; ++c) {
                db::Field* f = fields[size_t(c)];
                if (f && !f->isNull())
                    sheet->setValue(row, c + 1, f->asString());
            }
            ++row;
            ds->next();
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            // No events are handled inside this loop, so the bar needs a direct repaint; doing it
            // once in 200 rows keeps the cost low.
            if (row % 200 == 0)
                repaint();
        }
        // The dataset stays on its last record.
        ds->last();
    }
    return app.show(book);
}

void ExportGridRows(QWidget* owner, ui::DBGrid* grid, const db::Dataset& rows, const QString& title)
{
    // Only this check uses rows; the export itself reads the grid's own dataset.
    if (!rows.active() || rows.isEmpty()) {
        ui::info(QStringLiteral("没有可导出的数据！"), title);
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"), title))
        return;
    ui::WaitCursor wait;
    TDDataToExcelF excel(owner);
    excel.SourceGrid = grid;
    ui::showModal(excel);
}
