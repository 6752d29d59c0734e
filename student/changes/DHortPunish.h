#pragma once
#include "student/changes/KpTableQuery.h"

class QTabWidget;

namespace rolvane {

// "学生奖励处罚查询": the rewards (XHortation) and punishments (XPunish) of the selected branch of
// the class tree, one tab each, read-only.
class TDHortPunishF : public TKpTableQueryF {
    Q_OBJECT
public:
    explicit TDHortPunishF(QWidget* owner = nullptr);

    // 0 rewards, 1 punishments: table, grid, rows of the same node ordered by student number.
    void TabChange();
    // A table entry: activates the tab of its tag.
    void PickTable(int tag);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    ui::DBGrid* DBGrid1;
    ui::DBGrid* DBGrid2;
    QAction* N_Hortation; // 学生奖励情况
    QAction* N_Punish;    // 学生处罚情况

protected:
    QString reportCaption() const override;
};

extern TDHortPunishF* DHortPunishF;

} // namespace rolvane
