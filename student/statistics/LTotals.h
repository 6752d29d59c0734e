#pragma once
#include "framework/totals/TotalsFrame.h"

#include <functional>

namespace rolvane {

struct TotalsUnits;

// "数据统计中心" of the student program: the shared result tabs plus the choice among the seven
// statistics and the four it computes itself over units of the school tree.
class TLTotalsF : public TTotalsFrameF {
    Q_OBJECT
public:
    explicit TLTotalsF(QWidget* owner = nullptr);
    ~TLTotalsF() override;

    // The new-statistic command: the type dialog, then the statistic of the kind chosen.
    void NewStatistic() override;
    // Runs statistic kind 0 to 6; kinds whose window is not built yet do nothing.
    void RunStatistic(int kind);
    static bool KindAvailable(int kind);

    void RunBasicStatistic();       // 0
    void RunStateStatistic();       // 1
    void RunRatioStatistic();       // 4
    void RunAwardStatistic();       // 5
    void RunPunishmentStatistic();  // 6

private:
    // The common frame of the centre's statistics: chooser captioned `name`, a new tab `title`,
    // columns, the progress bar over units x columns, the rows.
    void runOverUnits(const QString& name, const QString& title,
                      const std::function<int(const TotalsUnits&)>& defineColumns,
                      const std::function<void(const TotalsUnits&)>& fillRows);
    // A statistic that counts the rows of `source` per unit and value of `kindColumn`: one column per
    // kind, read once the units are chosen, and a total column.
    void runCountStatistic(const QString& name, const QString& title, const std::function<QStringList()>& kinds,
                           const QString& totalCaption, const QString& source, const QString& kindColumn);
};

// The centre while it is open.
extern TLTotalsF* LTotalsF;

} // namespace rolvane
