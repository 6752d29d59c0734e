#pragma once
#include "framework/totals/TotalsFrame.h"
#include "platform/ui/DBGrid.h"

#include <QAbstractItemModel>
#include <QTabWidget>

namespace testsupport {

// How often the result grids of a statistics centre are told of inserted rows while their tabs fill.
struct TotalsSignals {
    int inserted = 0;
    explicit TotalsSignals(TTotalsFrameF& w)
    {
        QObject::connect(w.PageControl1, &QTabWidget::currentChanged, w.PageControl1, [this, &w] {
            if (!w.CurrentGrid)
                return;
            QAbstractItemModel* m = w.CurrentGrid->model();
            QObject::connect(m, &QAbstractItemModel::rowsInserted, w.PageControl1, [this] { ++inserted; });
        });
    }
};

} // namespace testsupport
