#pragma once
#include "framework/reports/LRepInfo.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TLReportBase;

// The report generator ("报表生成器"): prints any list. The caller hands it a dataset, the fields to
// print and their captions; it copies the rows, lets the user choose, order and size the columns and
// edit the report settings, and previews or prints through one of the two run-time layouts.
//
//     TLRepGridF g(owner);
//     LRepGridF = &g;                     // the current generator, for its dialogs and layouts
//     g.AutoSaveRep = true;
//     g.RepFileName = LDmlF->ReportsPath + "StudentsMang.rep";
//     g.PrepareReport("报表管理器 -- 学生学籍报表", 0, &dataset, fields, captions);
//     g.ReportInfo->TitleText = ...;      // optional
//     ui::showModal(g);
class TLRepGridF : public QDialog {
    Q_OBJECT
public:
    explicit TLRepGridF(QWidget* owner = nullptr);
    ~TLRepGridF() override;

    TRepInfo* ReportInfo;     // owned by the window
    QString RepFileName;      // the report's settings file; empty by default
    bool AutoSaveRep = false; // read RepFileName when prepared, write it when closed
    int ReportLayout = 0;     // 0 the layout with a column-header band, 1 the one without; others print nothing

    // Copies the dataset's rows (from its first), offers one checked column per field with the caption
    // of the same position, fits the widths and sets the report settings. A missing dataset or lists of
    // different lengths raise std::runtime_error "Parameters error！" and nothing is prepared.
    void PrepareReport(const QString& caption, int helpContext, db::Dataset* dataset, const QStringList& fieldNames,
                       const QStringList& captions);
    // The default settings, the settings file when AutoSaveRep says so, and the column lists from the grid.
    void SetDefaultRepInfo();
    int helpContext() const { return helpContext_; }

    // The tool bar's commands.
    void DoRepInfo();     // 设置报表属性
    void SaveRepFile();   // 保存报表属性
    void OpenRepFile();   // 打开文件读取报表属性
    void PreviewReport(); // 预览报表
    void PrintReport();   // 打印报表
    void ShowHelp();      // 系统帮助

    // Every grid column's title font becomes ColumnFont and its cell font GridFont.
    void ApplyGridFonts();
    // Shows each item's first grid column of the same title when checked, hides it when not.
    void UpdateColumnsFromChecks();
    void SetAllChecks(bool on);
    bool hasVisibleColumn() const;
    // Widens each totalled column to the text of its total (sum or average, two decimals).
    void FitColumnsToTotals();
    // When the visible columns are wider than the page: asks whether to go on all the same.
    bool AcceptsPageWidth(const TLReportBase& layout) const;

    // The layout window of ReportLayout over this generator (null for an unknown layout).
    std::unique_ptr<TLReportBase> CreateLayout();

    ds::MemTable ClientDataSet1; // the copy of the rows to print

    QToolBar* ToolBar1;
    QAction* ToolButton1; // 设置报表属性
    QAction* ToolButton2; // 保存报表属性
    QAction* ToolButton3; // 打开文件读取报表属性
    QAction* ToolButton4; // 预览报表
    QAction* ToolButton5; // 打印报表
    QAction* ToolButton6; // 系统帮助
    QAction* ToolButton7; // 退出报表生成器
    ui::ListView* CheckListBox1;
    QMenu* PopupMenu1;
    QAction* N1; // 全部选择(&A)
    QAction* N2; // 全部不选(&C)
    ui::DBGrid* DBGrid1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel;

    // Widens the field list to its longest entry, so every field shows its whole name.
    void FitFieldList();

protected:
    bool event(QEvent* e) override;
    void done(int result) override;
    void showEvent(QShowEvent* e) override;

private:
    int helpContext_ = 0;
    bool closed_ = false;
    bool updatingChecks_ = false;
};

// The report generator while one is open.
extern TLRepGridF* LRepGridF;

// The grid's visible columns, in their order.
void GridVisibleColumns(const ui::DBGrid* grid, QStringList& fields, QStringList& captions);

// Prints the rows through a report generator that is the current one while it is open; its layout is kept
// as reportFile in the Reports folder. `setup` runs before the generator takes the rows; a non-empty
// `title` titles the printout whatever the layout file holds.
void PrintReportRows(QWidget* owner, db::Dataset* rows, const QStringList& fields, const QStringList& captions,
                     const QString& reportFile, const QString& caption, const QString& title = QString(),
                     const std::function<void(TLRepGridF&)>& setup = {});
// The grid's visible columns of the rows, as PrintReportRows.
void PrintGridReport(QWidget* owner, const ui::DBGrid* grid, db::Dataset* rows, const QString& reportFile,
                     const QString& caption, const QString& title = QString(),
                     const std::function<void(TLRepGridF&)>& setup = {});

// "Numeric" for the totals lists: small integer, integer, word, float, currency, BCD, auto-increment,
// large integer.
bool IsTotalsNumeric(db::FieldType t);
