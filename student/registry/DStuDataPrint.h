#pragma once
#include "platform/dataset/MemTable.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QStringList>

namespace rolvane {

// The registry sheets "学籍资料打印": the registry's listing (unsaved changes included) in
// StudentNo order, with the basic data and empty ruled cells for the status changes of each term.
class TStuDataSheet : public QDialog {
    Q_OBJECT
public:
    ~TStuDataSheet() override;
    // The print preview; returns when it has closed.
    void Preview();

    ds::MemTable ClientDataSet1;
    report::DatasetSource DataSource1{&ClientDataSet1};
    report::Report QuickRep1;
    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;
    report::Band* PageFooterBand1;

protected:
    // `terms` are the cells under "学籍变动情况"; with `halves` each is split into "上期" and "下期".
    TStuDataSheet(const db::Dataset* registryRows, const QStringList& terms, bool halves, QWidget* owner);

private:
    void design(const QStringList& terms, bool halves);
};

// Secondary schools: six terms.
class TDStuDataPrintF : public TStuDataSheet {
    Q_OBJECT
public:
    // `registryRows` null: the open registry's rows.
    explicit TDStuDataPrintF(const db::Dataset* registryRows = nullptr, QWidget* owner = nullptr);
};

// Primary schools: six school years of two halves each.
class TDXiaoStuDataPrintF : public TStuDataSheet {
    Q_OBJECT
public:
    explicit TDXiaoStuDataPrintF(const db::Dataset* registryRows = nullptr, QWidget* owner = nullptr);
};

} // namespace rolvane
