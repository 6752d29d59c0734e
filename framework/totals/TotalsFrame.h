#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/startup/AppInfo.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QElapsedTimer>
#include <map>
#include <memory>

namespace ui {
class DBGrid;
}

// The frame both statistics centres share ("数据统计中心"): result tabs, each a read-only grid over
// an in-memory table, saved and reopened as statistics files (.HVT, the table's binary packet),
// printed through the report generator and exported to Excel. A centre adds its new-statistic
// command and its statistics.
//
// A statistic:  NewStatisticTab(title, true); define CurrentDataSet's fields; createDataset();
//               ShowProgress(true); { Filling fill(*this); append rows; } ShowProgress(false);
//               ShowActiveTab(true).
class TTotalsFrameF : public QDialog {
    Q_OBJECT
public:
    // While it lives, the rows appended to the current table reach its grid once, when it ends: a
    // grid told of every appended row repaints its header per row.
    class Filling {
    public:
        explicit Filling(TTotalsFrameF& frame);
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        ds::MemTable* table_;
    };

    explicit TTotalsFrameF(fw::Program program, QWidget* owner = nullptr);
    ~TTotalsFrameF() override;

    // ---- Result tabs ----
    // Makes tab number TabCounter (hidden until ShowActiveTab(true)), the active page and the
    // current table; with unique the caption is UniqueTabCaption(title).
    void NewStatisticTab(const QString& title, bool unique);
    // The title followed by the smallest k >= 1 no open tab is captioned with.
    QString UniqueTabCaption(const QString& title) const;
    void ShowActiveTab(bool visible);
    int pageCount() const;
    QString pageCaption(int index) const;
    int activePageIndex() const;
    void setActivePage(int index); // as the user's click does
    QString activeCaption() const;
    // The components of the tab numbered tag (null when it is gone).
    QWidget* tabSheet(int tag) const;
    ds::MemTable* tabDataSet(int tag) const;
    ui::DBGrid* tabGrid(int tag) const;

    // ---- Progress (the statistic dialogs advance it) ----
    void SetProgressPosition(int n);
    void ShowProgress(bool visible); // and position 0
    void SetProgressMax(int n);
    void StepProgress();

    // ---- Commands ----
    virtual void NewStatistic() = 0;
    void OpenStatistic();
    void CloseStatistic();
    void CloseAllStatistics();
    void SaveStatistic();
    void PrintStatistic();
    void ExportStatistic();
    void ShowHelp();
    // What the window does when it first becomes active: the new-statistic command.
    void FormActivate();

    int TabCounter = 0;
    ds::MemTable* CurrentDataSet = nullptr;
    ui::DBGrid* CurrentGrid = nullptr;
    db::Query LTQyTemp; // the centre's scratch query on the school database

    QToolBar* ToolBar1;
    QAction* ToolButton1;  // 构建新统计...
    QAction* ToolButton2;  // 打开统计表
    QAction* ToolButton3;  // 关闭统计表
    QAction* ToolButton12; // 关闭所有统计表
    QAction* ToolButton6;  // 保存统计表
    QAction* ToolButton8;  // 打印统计表
    QAction* ToolButton13; // 转出统计表到Excel
    QAction* ToolButton10; // 帮助
    QAction* ToolButton11; // 退出
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* C1;
    QAction* C2;
    QAction* A1;
    QAction* S1;
    QAction* P01;
    QScrollArea* ScrollBox1;
    QTabWidget* PageControl1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QProgressBar* ProgressBar1;

protected:
    void showEvent(QShowEvent* e) override;
    // After the active page changed (the grade centre rebuilds its sort menus).
    virtual void PageChanged() {}
    // After ShowActiveTab(true).
    virtual void ActiveTabShown() {}
    // After a statistics file was opened into the active tab (the file holds only the table).
    virtual void StatisticOpened() {}
    fw::Program program() const { return program_; }
    QString totalsFolder() const;

private:
    QElapsedTimer progressPainted_; // when the progress bar was last painted
    int progressSteps_ = 0;         // steps so far; the bar shows them at its next paint
    struct Tab {
        QWidget* sheet = nullptr;
        std::unique_ptr<ds::MemTable> data;
        ui::DBGrid* grid = nullptr;
    };
    void pageChange();
    void updateTabCommands();
    int activeTag() const;

    fw::Program program_;
    std::map<int, Tab> tabs_;
    bool activated_ = false;
    bool closing_ = false;
};
