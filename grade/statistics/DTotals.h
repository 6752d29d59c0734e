#pragma once
#include "framework/totals/NewTotalBase.h"
#include "framework/totals/TotalsFrame.h"

#include <functional>
#include <QStringList>

class QComboBox;
namespace db {
class Connection;
}
namespace ui {
class TreeView;
} // namespace ui

namespace markvane {

class TDSelUnitsBase;

// "构建统计": the choice among the six grade statistics and of the student states they count.
class TDNewTolalF : public fw::TNewTotalBase {
    Q_OBJECT
public:
    explicit TDNewTolalF(QWidget* owner = nullptr);

    QString StateText; // comma-framed state IDs (",3,5,")

    // Checks the states listed in the text, or every state when it is empty.
    void PresetStates(const QString& text);

    ui::ListView* ListView2;
    QMenu* PopupMenu1;
    QAction* MenuItem4;
    QAction* MenuItem5;
    QAction* MenuItem6;

protected:
    bool kindAvailable(int kind) const override;
    // At least one state checked; they are kept in SysCfg.
    bool acceptChoices() override;
};

// "数据统计中心" of the grade program: the shared result tabs, the counted student states kept in
// SysCfg, the dispatch to the statistics and the sort menus of the result tabs.
class TDTotalsF : public TTotalsFrameF {
    Q_OBJECT
public:
    explicit TDTotalsF(QWidget* owner = nullptr);
    ~TDTotalsF() override;

    void NewStatistic() override;
    // Runs statistic kind 0 to 5; kinds whose statistic is not built yet do nothing.
    void RunStatistic(int kind);
    static bool KindAvailable(int kind);
    void RunRanking();              // 0
    void RunSubjectBandStatistic(); // 1
    void RunClassBandStatistic();   // 3
    void RunSubjectIndicatorStatistic(); // 2
    void RunClassIndicatorStatistic();   // 4
    void RunComprehensiveAnalysis();     // 5

    // ---- Helpers of the statistic dialogs ----
    static bool AddUnitsFromTree(ui::TreeView* tree, ui::ListView* units, bool all);
    static void LoadSubjectItems(db::Connection* connection, ui::ListView* list, int examId, int kind, int computed);
    static void LoadSubjectItemsWithPoints(db::Connection* connection, ui::ListView* list, int examId, int kind,
                                           int computed);
    static void LoadExamChoices(db::Connection* connection, QComboBox* exams, QStringList& tableNames, QStringList& ids);
    static void LoadNumericSubjectNames(db::Connection* connection, QComboBox* names, int examId, int computed);
    QString GetSubjectID(const QString& examId, const QString& name);

    // ---- Sort menus ----
    void BuildSortMenus();
    void SortBySingleColumn(QAction* item);
    void AddSortColumn(QAction* item);

    QString TotalStates;
    QString StateFilter;
    QMenu* N5; // 组合排序
    QMenu* N6; // 单列排序

protected:
    void PageChanged() override { BuildSortMenus(); }
    void ActiveTabShown() override { BuildSortMenus(); }
    void StatisticOpened() override;

private:
    int sortColumn(QAction* item) const;
    // Shows the statistic's settings dialog under `title`; once it is confirmed (and there is a
    // database), runs the statistic under the wait cursor.
    void runSettings(TDSelUnitsBase& dialog, const QString& title, const std::function<void(db::Connection&)>& run);
    // A table statistic in a new tab: its columns, then its rows while the progress bar steps.
    void FillStatisticTab(const QString& title, const std::function<int()>& defineColumns, int rowCount,
                          const std::function<void(const std::function<void()>& step)>& addRows);
};

// The centre while it is open.
extern TDTotalsF* DTotalsF;

} // namespace markvane
