#include "student/statistics/TotalsStats.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "student/structure/UnitCodes.h"

#include <algorithm>
#include <vector>

namespace rolvane {

namespace {
const QString UnitColumn = QStringLiteral("统计单位名称");

void step1(const TotalsStep& step)
{
    if (step)
        step();
}

// Opens the scratch query afresh on a statement of ours.
void reopen(db::Query& q, const QString& sql)
{
    if (q.active())
        q.close();
    q.setSql(sql);
    q.open();
}

QString rate(double part, double whole)
{
    if (whole == 0)
        return QStringLiteral("0.00");
    return text::formatFloat(QStringLiteral("0.00"), part / whole * 100) + QLatin1Char('%');
}
} // namespace

QString UnitClassesCondition(const QString& unitCode)
{
    return QStringLiteral("ClassID in (Select ID from XClassStru where %1)").arg(UnitBranchCondition(unitCode));
}

QStringList StateColumnNames(db::Query& codes)
{
    if (codes.active())
        codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("学生状态"));
    codes.open();
    QStringList names;
    for (codes.first(); !codes.eof(); codes.next())
        names << codes.fieldByName(QStringLiteral("CodeValue")).asString();
    codes.close();
    return names;
}

const QString UnfilledKindColumn = QStringLiteral("(未填)");

namespace {
// Text columns compare as the engine's NOCASE does: ASCII letters without regard to case, all
// other characters as they are.
bool sameKey(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x != y && !(x < 128 && y < 128 && QChar::toLower(x) == QChar::toLower(y)))
            return false;
    }
    return true;
}

bool containsKey(const QStringList& keys, const QString& key)
{
    return std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return sameKey(k, key); });
}
} // namespace

QStringList DistinctKinds(db::Connection* c, const QString& table)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select Distinct Kind  From %1").arg(db::quoteName(table)));
    q.open();
    QStringList kinds;
    bool unfilled = false;
    for (q.first(); !q.eof(); q.next()) {
        const QString k = q.fieldByName(QStringLiteral("Kind")).asString();
        if (k.isEmpty())
            unfilled = true;
        else if (!containsKey(kinds, k))
            kinds << k;
    }
    // A kind typed as "(未填)" and the rows without a kind share the one column.
    if (unfilled && !containsKey(kinds, UnfilledKindColumn))
        kinds << UnfilledKindColumn;
    return kinds;
}

int UnitColumnWidth(const QStringList& unitNames)
{
    int w = 30;
    for (const QString& n : unitNames)
        w = qMax(w, int(n.size()));
    return w;
}

void DefineCountColumns(ds::MemTable& t, const QStringList& keys, const QString& totalCaption, int unitWidth)
{
    t.clearFieldDefs();
    t.addFieldDef(UnitColumn, db::FieldType::String, unitWidth);
    for (const QString& k : keys)
        t.addFieldDef(k, db::FieldType::String, 15);
    t.addFieldDef(totalCaption, db::FieldType::String, 15);
    t.createDataset();
}

void DefineRatioColumns(ds::MemTable& t, int unitWidth)
{
    t.clearFieldDefs();
    t.addFieldDef(UnitColumn, db::FieldType::String, unitWidth);
    for (const char* name : {"招生人数", "直升人数", "直升率", "进编总人数", "毕业学生人数", "巩固率", "流失率"})
        t.addFieldDef(QString::fromUtf8(name), db::FieldType::String, 15);
    t.createDataset();
}

void AddCountRow(ds::MemTable& t, const QString& unitName, db::Dataset& counts, const QString& keyColumn,
                 const TotalsStep& step)
{
    t.append();
    t.field(0).setValue(unitName);
    step1(step);
    qint64 total = 0;
    const int last = t.fieldCount() - 1;
    // Each group counts in the first column whose name the engine takes for its key. Null and empty
    // keys are separate groups of the engine, and both count as unfilled.
    std::vector<qint64> cells(size_t(qMax(last, 1)), 0);
    for (counts.first(); !counts.eof(); counts.next()) {
        QString key = counts.fieldByName(keyColumn).asString();
        if (key.isEmpty())
            key = UnfilledKindColumn;
        for (int i = 1; i < last; ++i)
            if (sameKey(key, t.field(i).fieldName())) {
                cells[size_t(i)] += counts.fieldByName(QStringLiteral("StudentsCount")).asLargeInt();
                break;
            }
    }
    for (int i = 1; i < last; ++i) {
        const qint64 cell = cells[size_t(i)];
        t.field(i).setValue(QString::number(cell));
        total += cell;
        step1(step);
    }
    t.field(last).setValue(QString::number(total));
    step1(step);
    t.post();
}

void AddZeroRow(ds::MemTable& t, const QString& unitName, const TotalsStep& step)
{
    t.append();
    t.field(0).setValue(unitName);
    step1(step);
    for (int i = 1; i < t.fieldCount(); ++i) {
        t.field(i).setValue(QStringLiteral("0"));
        step1(step);
    }
    t.post();
}

void FillCountRows(db::Connection*, db::Query& scratch, ds::MemTable& t, const QString& table,
                   const QString& keyColumn, const TotalsUnits& units, const TotalsStep& step)
{
    const QString key = db::quoteName(keyColumn);
    for (int i = 0; i < units.count(); ++i) {
        reopen(scratch, QStringLiteral("Select %1, Count(ID) as StudentsCount From %2 Where %3 Group by %1")
                            .arg(key, db::quoteName(table), UnitClassesCondition(units.codes.at(i))));
        if (scratch.isEmpty())
            AddZeroRow(t, units.names.value(i), step);
        else
            AddCountRow(t, units.names.value(i), scratch, keyColumn, step);
        scratch.close();
    }
}

RatioCounts CountRatio(db::Query& scratch, const QString& unitCode)
{
    const QString unit = QStringLiteral(" and ") + UnitClassesCondition(unitCode);
    auto count = [&](const QString& table, const QString& condition) {
        reopen(scratch, QStringLiteral("Select Count(ID) from %1 where %2%3").arg(table, condition, unit));
        const qint64 n = scratch.field(0).asLargeInt();
        scratch.close();
        return n;
    };
    RatioCounts r;
    r.a = count(QStringLiteral("XStudents"), QStringLiteral("StudentKind=0"));
    r.b = count(QStringLiteral("XUnconvty"), QStringLiteral("ChangeKind=1"));
    r.c = count(QStringLiteral("XStudents"), QStringLiteral("StudentKind=1"));
    r.d = count(QStringLiteral("XStudents"), QStringLiteral("StudentKind not in (2, 3)"));
    // A student enrolled from the start who moved between classes of the unit, or came back into one
    // of its classes, left a leaving row and holds kind 1 now: neither a loss nor a new entrant.
    const QString inUnit = QStringLiteral(" in (Select ID from XClassStru where %1)").arg(UnitBranchCondition(unitCode));
    reopen(scratch,
           QStringLiteral(
               "Select Count(L.ID) from XUnconvty as L where L.ChangeKind=1 and L.ClassID%1 and exists (Select A.ID "
               "from XUnconvty as A where A.ChangeKind=0 and A.Name=L.Name and A.ID>L.ID and A.ClassID%1 and ("
               "(A.ID=L.ID+1 and L.UnconvKind in ('转班','降级','跳级','转出','借出')) or "
               "(L.UnconvKind='休学' and A.UnconvKind='复学' and A.SrcClass=L.SrcClass) or "
               "(L.UnconvKind='流失' and A.UnconvKind='流失回收' and A.SrcClass=L.SrcClass) or "
               "(L.UnconvKind='借出' and A.UnconvKind='借出返校' and A.DstClass=L.SrcClass))) and exists (Select "
               "S.ID from XStudents as S where S.StudentKind=1 and S.Name=L.Name and S.ClassID%1)")
               .arg(inUnit));
    const qint64 stayed = qMin(scratch.field(0).asLargeInt(), qMin(r.b, r.c));
    scratch.close();
    r.a += stayed;
    r.b -= stayed;
    r.c -= stayed;
    return r;
}

QStringList RatioValues(const RatioCounts& r)
{
    const qint64 enrolled = r.a + r.b;
    const qint64 registered = r.a + r.b + r.c;
    QString loss = QStringLiteral("0.00");
    if (registered != 0)
        loss = text::formatFloat(QStringLiteral("0.00"), (1 - double(r.d) / double(registered)) * 100) +
               QLatin1Char('%');
    return {QString::number(enrolled),   QString::number(r.a), rate(double(r.a), double(enrolled)),
            QString::number(registered), QString::number(r.d), rate(double(r.d), double(registered)),
            loss};
}

void AddRatioRow(ds::MemTable& t, const QString& unitName, const QStringList& values)
{
    t.append();
    t.field(0).setValue(unitName);
    for (int i = 0; i < values.size() && i + 1 < t.fieldCount(); ++i)
        t.field(i + 1).setValue(values.at(i));
    t.post();
}

void FillRatioRows(db::Query& scratch, ds::MemTable& t, const TotalsUnits& units, const TotalsStep& step)
{
    for (int i = 0; i < units.count(); ++i) {
        const RatioCounts r = CountRatio(scratch, units.codes.at(i));
        step1(step);
        AddRatioRow(t, units.names.value(i), RatioValues(r));
        step1(step);
    }
}

} // namespace rolvane
