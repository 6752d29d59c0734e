#pragma once
#include "student/statistics/UnitWizard.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class QDateEdit;
namespace ds {
class MemTable;
}

namespace rolvane {

struct TotalsUnits;

// One kind of status change the statistic counts: its detail table, result column and date column.
struct ChangeTableEntry {
    const char* table;
    const char* column;
    const char* dateField;
};
// The twelve kinds in the order of the result columns (class changes are not among them).
const std::array<ChangeTableEntry, 12>& ChangeTableList();
// "Select <what> From <table>" over the kind's records dated from :StartDate to before :EndNext; lost
// and stopped students count only while they are not back.
QString ChangeCountSql(const ChangeTableEntry& kind, const QString& what);

// The counts of one unit over the period from s to e, both days included.
struct ChangeCounts {
    qint64 opened = 0;  // 开班人数: kind-0 students now plus the leaving records (any date)
    qint64 present = 0; // kinds 0 and 1 admitted on or before e
    std::array<qint64, 12> changes{};
    qint64 total() const;
};
ChangeCounts CountStatusChanges(db::Query& q, const QString& unitCode, const QDate& s, const QDate& e);

// "统计单位名称", "开班人数", "到<e>人数", "异动总人数", the twelve change columns; created and opened.
void DefineChangeColumns(ds::MemTable& t, const QDate& e, int unitWidth = 20);
void FillChangeRows(db::Query& q, ds::MemTable& t, const TotalsUnits& units, const QDate& s, const QDate& e,
                    const std::function<void()>& step = {});

// "学生异动情况统计": units, then the period; the result goes into a new tab of the centre.
class TLTExceptDtlF : public TUnitWizardF {
    Q_OBJECT
public:
    explicit TLTExceptDtlF(QWidget* owner = nullptr);

    void Button4Click(); // 执行
    void Compute();

    QDateEdit* DateTimePicker1; // start
    QDateEdit* DateTimePicker2; // end
};

} // namespace rolvane
