#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Connection;
class Dataset;
class Query;
} // namespace db
namespace ds {
class MemTable;
}

namespace rolvane {

struct ChangeCounts;

// The statistics the student centre computes itself, as plain functions over a connection and the
// result table. Each counts per chosen unit: the unit and everything below it.

// The units of a statistic: codes and names at the same position.
struct TotalsUnits {
    QStringList codes;
    QStringList names;
    int count() const { return int(codes.size()); }
};
// Advances the centre's progress bar by one.
using TotalsStep = std::function<void()>;

// "ClassID in (Select ID from XClassStru where UnitCode Like '10%')"; the code must be digits.
QString UnitClassesCondition(const QString& unitCode);
// For every class of XClassStru in the branch of some of `codes` (the condition above), the positions
// of those codes, read in one statement; throws as the condition does for a code that is not digits.
QHash<int, std::vector<int>> UnitsOfClasses(db::Connection* c, const QStringList& codes);

// The state names of the code list "学生状态" in the order returned, through the data module's
// codes query (closed first when open, closed again afterwards).
QStringList StateColumnNames(db::Query& codes);
// The column that counts rows without a kind.
extern const QString UnfilledKindColumn;
// The distinct kinds of XHortation or XPunish recorded anywhere in the school, one spelling of those
// the engine takes for one (letter case), and last "(未填)" when some row has no kind and no kind
// was typed so, so the total adds up.
QStringList DistinctKinds(db::Connection* c, const QString& table);

// The width of "统计单位名称": 30, or the longest unit name when one is longer (a name may be edited
// in the chooser, and a value that does not fit would stop the statistic).
int UnitColumnWidth(const QStringList& unitNames);
// "统计单位名称", one text column per key (15), the total column (15); created and opened.
void DefineCountColumns(ds::MemTable& t, const QStringList& keys, const QString& totalCaption, int unitWidth = 30);
// "统计单位名称" and the seven ratio columns (15 each); created and opened.
void DefineRatioColumns(ds::MemTable& t, int unitWidth = 30);

// A row of a count statistic from `counts` (columns key and StudentsCount): every column between
// the first and the last takes the counts whose key equals its name as the engine compares text
// (ASCII letters without regard to case; each count in the first such column), or 0; the last the
// total.
void AddCountRow(ds::MemTable& t, const QString& unitName, db::Dataset& counts, const QString& keyColumn,
                 const TotalsStep& step = {});
void AddZeroRow(ds::MemTable& t, const QString& unitName, const TotalsStep& step = {});

// Rows of a count statistic: per unit "Select <key>, Count(ID) as StudentsCount From <table> Where
// <unit's classes> Group by <key>" (VStateTotal by CodeValue, XHortation or XPunish by Kind).
void FillCountRows(db::Connection* c, db::Query& scratch, ds::MemTable& t, const QString& table,
                   const QString& keyColumn, const TotalsUnits& units, const TotalsStep& step = {});

// The four counts of the ratio statistic of one unit.
struct RatioCounts {
    qint64 a = 0; // enrolled from the start (StudentKind 0), or so and moved inside the unit
    qint64 b = 0; // journal rows of ChangeKind 1 but those of students who stayed in the unit
    qint64 c = 0; // joined the unit later (StudentKind 1)
    qint64 d = 0; // neither not attending nor lent out
};
RatioCounts CountRatio(db::Query& scratch, const QString& unitCode);
// 招生人数, 直升人数, 直升率, 进编总人数, 毕业学生人数, 巩固率, 流失率; a rate "%.2f" + "%", or "0.00"
// when its divisor is 0.
QStringList RatioValues(const RatioCounts& r);
void AddRatioRow(ds::MemTable& t, const QString& unitName, const QStringList& values);
void FillRatioRows(db::Query& scratch, ds::MemTable& t, const TotalsUnits& units, const TotalsStep& step = {});

// The rows of the basic statistic for every unit of `codes`: per unit what "Select <fields>,
// Count(ID) From XStudents Where <unit's classes> Group by <fields>" reads, each cell as text (a null
// one null), the count last; one statement for all units.
std::vector<std::vector<QStringList>> BasicRowsOfUnits(db::Query& q, const QStringList& fieldNames, const QStringList& codes);
// The counts of CountStatusChanges for every unit of `codes` (same positions), each statement read
// once for all units.
std::vector<ChangeCounts> CountStatusChangesOfUnits(db::Query& q, const QStringList& codes, const QDate& s, const QDate& e);

} // namespace rolvane
