#pragma once
#include "platform/dataset/MemTable.h"
#include "platform/report/DatasetSource.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <memory>

class TLRepGridF;

// The run-time report layouts of the report generator. Creating one copies the generator's rows, sets
// the page from its settings and builds the bands from its visible grid columns, in grid order and
// widths; the generator then previews or prints it and frees it.
class TLReportBase : public QDialog {
    Q_OBJECT
public:
    enum class Layout { ColumnHeader, RecordTitles };

    ~TLReportBase() override;

    // Preview in TFormyl; returns when that window has closed.
    void Preview();
    // The print dialog and, on OK, the pages; false when cancelled or failed.
    bool Print(QWidget* parent = nullptr);
    // The pages as a PDF file, laid out and drawn one page at a time.
    bool SavePdf(const QString& path, QString* error = nullptr);

    report::Report QuickRep1;
    ds::MemTable ClientDataSet1;
    report::DatasetSource DataSource1{&ClientDataSet1};

    report::Band* PageHeaderBand1;
    report::Band* ColumnHeaderBand1; // null in the layout without a column header
    report::Band* DetailBand1;
    report::Band* SummaryBand1;
    report::Band* PageFooterBand1;
    report::Label* HeaderLbl;
    report::Label* TitleLbl;
    report::Shape* spColumn;
    report::Shape* spDetail;
    report::Shape* spSummary;
    report::Label* SummerLbl;
    report::Label* FooterLbl;
    report::Label* LblDate;
    report::Label* LblPageNo;
    report::Expression* QRExpr1;

protected:
    TLReportBase(TLRepGridF* generator, Layout layout, QWidget* owner);

private:
    void designElements();
    void build(TLRepGridF& g);
    Layout layout_;
};

// A table with a column-header band.
class TLReportGF : public TLReportBase {
    Q_OBJECT
public:
    // `generator` null: the current one (LRepGridF).
    explicit TLReportGF(TLRepGridF* generator = nullptr, QWidget* owner = nullptr);
};

// Every record repeats the column titles above its values; no column-header band.
class TLReportG1F : public TLReportBase {
    Q_OBJECT
public:
    explicit TLReportG1F(TLRepGridF* generator = nullptr, QWidget* owner = nullptr);
};
