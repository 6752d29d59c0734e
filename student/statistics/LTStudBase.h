#pragma once
#include "platform/db/Query.h"
#include "student/statistics/UnitWizard.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace ds {
class MemTable;
}

namespace rolvane {

struct TotalsUnits;

// A student column the basic-information statistic offers.
struct BasicColumn {
    QString fieldName;
    QString caption;
    int width = 20; // of its result column
};
// The XDataDict rows of "XStudents" offered to users, but not the photo and the note, through the
// data module's dictionary query (left open; the wizard closes it).
std::vector<BasicColumn> BasicStatisticColumns(db::Query& dictionary);
// The result: "统计单位名称" (30), one column per chosen column named by its caption (20), "人数" (15);
// per unit one row per combination of the columns' values, or one row of "没有数据".
// Result columns are 20 wide, or as wide as the student column when that is wider (a value that does
// not fit would stop the statistic); a column missing from XStudents raises db::Error.
void SizeBasicColumns(db::Query& q, std::vector<BasicColumn>& columns);
void DefineBasicColumns(ds::MemTable& t, const std::vector<BasicColumn>& columns, int unitWidth = 30);
void FillBasicRows(db::Query& q, ds::MemTable& t, const std::vector<BasicColumn>& columns, const TotalsUnits& units,
                   const std::function<void()>& step = {});

// "学生基本情况数据统计": a two-page wizard, units of the school tree, then student columns; writes its
// result into a new tab of the statistics centre.
class TLTStudBaseF : public TUnitWizardF {
    Q_OBJECT
public:
    explicit TLTStudBaseF(QWidget* owner = nullptr);
    ~TLTStudBaseF() override;

    void Button4Click(); // 执行
    void Compute();
    void SetChecks(int tag); // 0 all, 1 invert, 2 none

    ui::ListView* ListView2;
    QMenu* PopupMenu2;
    QAction* N1;
    QAction* N2;
    QAction* N3;
};

} // namespace rolvane
