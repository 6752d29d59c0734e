#include "student/statistics/TotalsStats.h"

#include "student/statistics/LTExceptDtl.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "student/structure/UnitCodes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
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

QHash<int, std::vector<int>> UnitsOfClasses(db::Connection* c, const QStringList& codes)
{
    // Every code is checked as its branch condition would be, before anything is read.
    QHash<QString, std::vector<int>> byCode;
    for (int i = 0; i < codes.size(); ++i) {
        UnitBranchCondition(codes.at(i));
        byCode[codes.at(i)].push_back(i);
    }
    QHash<int, std::vector<int>> out;
    db::Query q(c);
    q.setSql(QStringLiteral("Select ID, UnitCode from XClassStru"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(1).isNull())
            continue;
        // "UnitCode Like '<code>%'" with a code of digits: the unit's code begins the class's.
        const QString code = q.field(1).asString();
        std::vector<int> units;
        for (qsizetype n = 1; n <= code.size(); ++n)
            if (const auto it = byCode.constFind(code.left(n)); it != byCode.constEnd())
                units.insert(units.end(), it->begin(), it->end());
        if (!units.empty())
            out.insert(q.field(0).asInteger(), std::move(units));
    }
    q.close();
    return out;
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

namespace {
// The first column between the first and the last whose name the engine takes for `key`, or 0.
int keyColumn(ds::MemTable& t, const QString& key)
{
    for (int i = 1; i < t.fieldCount() - 1; ++i)
        if (sameKey(key, t.field(i).fieldName()))
            return i;
    return 0;
}

// A count row from its cells (by column; the first and the last unused): the cells, then the total.
void addCells(ds::MemTable& t, const QString& unitName, const std::vector<qint64>& cells, const TotalsStep& step)
{
    t.append();
    t.field(0).setValue(unitName);
    step1(step);
    qint64 total = 0;
    const int last = t.fieldCount() - 1;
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
} // namespace

void AddCountRow(ds::MemTable& t, const QString& unitName, db::Dataset& counts, const QString& keyColumnName,
                 const TotalsStep& step)
{
    // Each group counts in the first column whose name the engine takes for its key. Null and empty
    // keys are separate groups of the engine, and both count as unfilled.
    std::vector<qint64> cells(size_t(qMax(t.fieldCount() - 1, 1)), 0);
    for (counts.first(); !counts.eof(); counts.next()) {
        QString key = counts.fieldByName(keyColumnName).asString();
        if (key.isEmpty())
            key = UnfilledKindColumn;
        if (const int i = keyColumn(t, key))
            cells[size_t(i)] += counts.fieldByName(QStringLiteral("StudentsCount")).asLargeInt();
    }
    addCells(t, unitName, cells, step);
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

void FillCountRows(db::Connection* c, db::Query& scratch, ds::MemTable& t, const QString& table,
                   const QString& keyColumnName, const TotalsUnits& units, const TotalsStep& step)
{
    // The groups of every class are read once and added up for each unit that holds the class.
    const QHash<int, std::vector<int>> unitsOf = UnitsOfClasses(c ? c : scratch.connection(), units.codes);
    const size_t width = size_t(qMax(t.fieldCount() - 1, 1));
    std::vector<std::vector<qint64>> cells(size_t(units.count()), std::vector<qint64>(width, 0));
    QHash<QString, int> columnOf;
    reopen(scratch, QStringLiteral("Select ClassID, %1, Count(ID) as StudentsCount From %2 Group by ClassID, %1")
                        .arg(db::quoteName(keyColumnName), db::quoteName(table)));
    for (scratch.first(); !scratch.eof(); scratch.next()) {
        const db::Field& classId = scratch.field(0);
        if (classId.isNull())
            continue;
        const auto cls = unitsOf.constFind(classId.asInteger());
        if (cls == unitsOf.constEnd())
            continue;
        QString key = scratch.field(1).asString();
        if (key.isEmpty())
            key = UnfilledKindColumn;
        auto col = columnOf.constFind(key);
        if (col == columnOf.constEnd())
            col = columnOf.insert(key, keyColumn(t, key));
        if (*col == 0)
            continue;
        const qint64 n = scratch.field(2).asLargeInt();
        for (int u : *cls)
            cells[size_t(u)][size_t(*col)] += n;
    }
    scratch.close();
    for (int i = 0; i < units.count(); ++i)
        addCells(t, units.names.value(i), cells[size_t(i)], step);
}

namespace {

// One row of the journal, as the status changes wrote it.
struct Move {
    int id = 0;
    int classId = 0;
    QString number, name, srcClass, dstClass, kind;
    QDate date;
    int changeKind = 0;
};

// Ties the students who joined a unit later (kind 1) to the leaving row they began with, student by
// student: back from the arriving row that gave the student his class and number to the leaving
// row the same change wrote (a move between classes or schools of the database, a return), and on
// from there while that leaving was not his first. Rows are tied by name, number, classes and
// dates, never by their place in the journal, so a merged journal and namesakes count alike.
// The journal is read once for every unit: a student's trail only ever reaches rows of his own name.
class MoveTrail {
public:
    explicit MoveTrail(db::Connection* c)
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select ID, UnitCode, UnitCode_c, CodeKind from XClassStru"));
        q.open();
        QList<QPair<QString, QString>> schools; // code, name
        QHash<int, QString> codes;
        for (q.first(); !q.eof(); q.next()) {
            const int id = q.fieldByName(QStringLiteral("ID")).asInteger();
            const QString code = q.fieldByName(QStringLiteral("UnitCode")).asString();
            codes.insert(id, code);
            if (q.fieldByName(QStringLiteral("CodeKind")).asInteger() == -1)
                schools.append({code, q.fieldByName(QStringLiteral("UnitCode_c")).asString()});
        }
        q.close();
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            int best = -1;
            for (const auto& [code, name] : schools)
                if (it.value().startsWith(code) && int(code.size()) > best) {
                    best = int(code.size());
                    m_school.insert(it.key(), name);
                }
        }

        q.setSql(QStringLiteral("Select ID, ClassID, StudentNo, Name, SrcClass, DstClass, UnconvKind, UnconvDate, "
                                "ChangeKind from XUnconvty where Name is not null order by ID"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            Move m;
            m.id = q.fieldByName(QStringLiteral("ID")).asInteger();
            m.classId = q.fieldByName(QStringLiteral("ClassID")).asInteger();
            m.number = q.fieldByName(QStringLiteral("StudentNo")).asString();
            m.name = q.fieldByName(QStringLiteral("Name")).asString();
            m.srcClass = q.fieldByName(QStringLiteral("SrcClass")).asString();
            m.dstClass = q.fieldByName(QStringLiteral("DstClass")).asString();
            m.kind = q.fieldByName(QStringLiteral("UnconvKind")).asString();
            const db::Field& d = q.fieldByName(QStringLiteral("UnconvDate"));
            m.date = d.isNull() ? QDate() : d.asDate();
            m.changeKind = q.fieldByName(QStringLiteral("ChangeKind")).asInteger();
            m_moves.push_back(m);
        }
        q.close();
        for (size_t i = 0; i < m_moves.size(); ++i) {
            const Move& m = m_moves[i];
            m_byIdentity[identity(m.classId, m.number, m.name)].push_back(i);
            if (m.changeKind != 0) {
                m_leavingOfKind[leavingKey(m.name, m.kind, QDate())].push_back(i);
                m_leavingOfDay[leavingKey(m.name, m.kind, m.date)].push_back(i);
            }
        }

        // Suspensions and drop-outs still waiting for their return.
        for (const auto& [table, flag, date, kind] :
             {std::tuple{"XStopClass", "IsResume", "StopDate", "休学"}, std::tuple{"XLost", "IsUnLost", "LostDate", "流失"}}) {
            q.setSql(QStringLiteral("Select ClassID, StudentNo, Name, %1 from %2 where %3<>1 and Name is not null")
                         .arg(QString::fromLatin1(date), QString::fromLatin1(table), QString::fromLatin1(flag)));
            q.open();
            for (q.first(); !q.eof(); q.next())
                m_open.insert(QString::fromUtf8(kind) + QLatin1Char('\n') +
                              identity(q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()) +
                              QLatin1Char('\n') + (q.field(3).isNull() ? QString() : q.field(3).asDate().toString(Qt::ISODate)));
            q.close();
        }

        // In the order a unit's statement reads them: by class, then as entered.
        q.setSql(QStringLiteral("Select ClassID, StudentNo, Name from XStudents where StudentKind=1 and ClassID is not "
                                "null order by ClassID, ID"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_joined[q.field(0).asInteger()].append(
                {q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(2).isNull()});
        q.close();
    }

    // The students of a unit (its classes, in ascending order) who joined it later but began as
    // students of one of its classes; each unit ties the rows afresh.
    qint64 stayedInside(const std::vector<int>& unitClasses)
    {
        m_used.clear();
        const QSet<int> unit(unitClasses.begin(), unitClasses.end());
        // A unit's rows are those whose name one of its students bears; a student without a name
        // reaches the rows of the empty name only when a student of the unit bears that.
        bool emptyName = false;
        for (int classId : unitClasses)
            for (const Joined& s : m_joined.value(classId))
                emptyName = emptyName || (!s.nullName && s.name.isEmpty());
        qint64 n = 0;
        for (int classId : unitClasses)
            for (const Joined& s : m_joined.value(classId)) {
                if (s.nullName && !emptyName)
                    continue;
                const Move* first = firstLeaving(s);
                if (first && unit.contains(first->classId))
                    ++n;
            }
        return n;
    }

private:
    struct Joined {
        int classId;
        QString number, name;
        bool nullName;
    };
    // Leaving rows by name and kind, and for the moves written in one go also by their day.
    static QString leavingKey(const QString& name, const QString& kind, const QDate& day)
    {
        return name + QLatin1Char('\n') + kind + QLatin1Char('\n') + (day.isValid() ? day.toString(Qt::ISODate) : QString());
    }
    static QString identity(int classId, const QString& number, const QString& name)
    {
        return QString::number(classId) + QLatin1Char('\n') + number + QLatin1Char('\n') + name;
    }

    const Move* firstLeaving(const Joined& s)
    {
        int classId = s.classId;
        QString number = s.number;
        int before = std::numeric_limits<int>::max();
        for (int guard = 0; guard < 1000; ++guard) {
            const Move* arrival = lastArrival(classId, number, s.name, before);
            if (!arrival || m_used.contains(arrival->id))
                return nullptr;
            const Move* leaving = leavingOf(*arrival);
            if (!leaving)
                return nullptr;
            m_used.insert(arrival->id);
            m_used.insert(leaving->id);
            if (leaving->changeKind == 1)
                return leaving;
            classId = leaving->classId;
            number = leaving->number;
            before = leaving->id;
        }
        return nullptr;
    }

    // The last arriving row of a student's class and number before a row of the same class.
    const Move* lastArrival(int classId, const QString& number, const QString& name, int before) const
    {
        static const QStringList kinds{"转班", "降级", "跳级", "转入", "借入", "复学", "流失回收", "借出返校"};
        const auto it = m_byIdentity.constFind(identity(classId, number, name));
        if (it == m_byIdentity.constEnd())
            return nullptr;
        for (auto i = it->crbegin(); i != it->crend(); ++i) {
            const Move& m = m_moves[*i];
            if (m.id < before && m.changeKind == 0 && kinds.contains(m.kind))
                return &m;
        }
        return nullptr;
    }

    // No row of the leaving student's class and number follows it, but the arrival itself.
    bool lastOfItsStudent(const Move& leaving, const Move& arrival) const
    {
        for (size_t i : m_byIdentity.value(identity(leaving.classId, leaving.number, leaving.name)))
            if (m_moves[i].id > leaving.id && m_moves[i].id != arrival.id &&
                !(arrival.classId == leaving.classId && m_moves[i].id > arrival.id))
                return false;
        return true;
    }

    // The leaving row the change of an arriving row wrote.
    const Move* leavingOf(const Move& a) const
    {
        std::function<bool(const Move&)> fits;
        QString key;
        bool byDay = true;   // a move: its two rows have the one day
        bool latest = false; // a return: the latest leaving before it; a move: the one of its day
        if (a.kind == QStringLiteral("转班") || a.kind == QStringLiteral("降级") || a.kind == QStringLiteral("跳级")) {
            key = leavingKey(a.name, a.kind, a.date);
            fits = [&](const Move& l) {
                return l.kind == a.kind && l.date == a.date && l.srcClass == a.srcClass && l.dstClass == a.dstClass &&
                    (a.kind != QStringLiteral("转班") || l.number == a.number);
            };
        } else if (a.kind == QStringLiteral("转入") || a.kind == QStringLiteral("借入")) {
            const QString out = a.kind == QStringLiteral("转入") ? QStringLiteral("转出") : QStringLiteral("借出");
            key = leavingKey(a.name, out, a.date);
            fits = [&, out](const Move& l) {
                return l.kind == out && l.date == a.date && m_school.contains(l.classId) &&
                    l.dstClass == m_school.value(a.classId) && a.srcClass == m_school.value(l.classId);
            };
        } else if (a.kind == QStringLiteral("借出返校")) {
            latest = true;
            byDay = false;
            key = leavingKey(a.name, QStringLiteral("借出"), QDate());
            fits = [&](const Move& l) {
                return l.kind == QStringLiteral("借出") && l.classId == a.classId && l.number == a.number && l.date <= a.date;
            };
        } else {
            latest = true;
            const QString out = a.kind == QStringLiteral("复学") ? QStringLiteral("休学") : QStringLiteral("流失");
            // Back into the class he left: a resumption keeps the number.
            const bool sameNumber = a.kind == QStringLiteral("复学") && a.dstClass == a.srcClass;
            byDay = false;
            key = leavingKey(a.name, out, QDate());
            fits = [&, out, sameNumber](const Move& l) {
                return l.kind == out && l.srcClass == a.srcClass && l.date <= a.date &&
                    (!sameNumber || l.number == a.number) &&
                    !m_open.contains(out + QLatin1Char('\n') + identity(l.classId, l.number, l.name) + QLatin1Char('\n') +
                                     (l.date.isValid() ? l.date.toString(Qt::ISODate) : QString())) &&
                    lastOfItsStudent(l, a);
            };
        }
        const Move* best = nullptr;
        const auto& candidates = byDay ? m_leavingOfDay : m_leavingOfKind;
        const auto found = candidates.constFind(key);
        if (found == candidates.constEnd())
            return nullptr;
        for (size_t i : *found) {
            const Move& l = m_moves[i];
            if (m_used.contains(l.id) || !fits(l))
                continue;
            if (!best) {
                best = &l;
                continue;
            }
            // Rows written before the arrival come first; among them the nearest.
            const bool lBefore = l.id < a.id, bestBefore = best->id < a.id;
            if (lBefore != bestBefore) {
                if (lBefore)
                    best = &l;
            } else if (latest ? std::pair(l.date, l.id) > std::pair(best->date, best->id)
                              : (lBefore ? l.id > best->id : l.id < best->id)) {
                best = &l;
            }
        }
        return best;
    }

    std::vector<Move> m_moves;
    QHash<QString, std::vector<size_t>> m_byIdentity;
    QHash<QString, std::vector<size_t>> m_leavingOfKind, m_leavingOfDay;
    QSet<QString> m_open;
    QHash<int, QString> m_school;
    QHash<int, QList<Joined>> m_joined; // by class
    QSet<int> m_used;
};

} // namespace

namespace {
// The ratio counts of every unit: the students' and the journal's counts by class, added up for each
// unit that holds the class; the trail only for units that need it.
std::vector<RatioCounts> countRatios(db::Query& scratch, const QStringList& codes)
{
    const QHash<int, std::vector<int>> unitsOf = UnitsOfClasses(scratch.connection(), codes);
    std::vector<RatioCounts> out(size_t(codes.size()));
    std::vector<std::vector<int>> classesOf(size_t(codes.size()));
    for (auto it = unitsOf.cbegin(); it != unitsOf.cend(); ++it)
        for (int u : it.value())
            classesOf[size_t(u)].push_back(it.key());
    for (std::vector<int>& classes : classesOf)
        std::sort(classes.begin(), classes.end());
    auto byClass = [&](const QString& sql, const std::function<void(RatioCounts&, db::Query&)>& add) {
        reopen(scratch, sql);
        for (scratch.first(); !scratch.eof(); scratch.next()) {
            if (scratch.field(0).isNull())
                continue;
            if (const auto it = unitsOf.constFind(scratch.field(0).asInteger()); it != unitsOf.constEnd())
                for (int u : *it)
                    add(out[size_t(u)], scratch);
        }
        scratch.close();
    };
    byClass(QStringLiteral("Select ClassID, Sum(StudentKind=0), Sum(StudentKind=1), Sum(StudentKind not in (2, 3)) "
                           "from XStudents group by ClassID"),
            [](RatioCounts& r, db::Query& q) {
                r.a += q.field(1).asLargeInt();
                r.c += q.field(2).asLargeInt();
                r.d += q.field(3).asLargeInt();
            });
    byClass(QStringLiteral("Select ClassID, Count(ID) from XUnconvty where ChangeKind=1 group by ClassID"),
            [](RatioCounts& r, db::Query& q) { r.b += q.field(1).asLargeInt(); });
    std::optional<MoveTrail> trail;
    for (size_t u = 0; u < out.size(); ++u) {
        RatioCounts& r = out[u];
        // A student enrolled from the start who moved between classes of the unit, or came back into
        // one of its classes, left a leaving row and holds kind 1 now: neither a loss nor a new entrant.
        if (r.c == 0 || r.b == 0)
            continue;
        if (!trail)
            trail.emplace(scratch.connection());
        const qint64 stayed = qMin(trail->stayedInside(classesOf[u]), qMin(r.b, r.c));
        r.a += stayed;
        r.b -= stayed;
        r.c -= stayed;
    }
    return out;
}
} // namespace

RatioCounts CountRatio(db::Query& scratch, const QString& unitCode)
{
    return countRatios(scratch, {unitCode}).front();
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
    const std::vector<RatioCounts> counts = countRatios(scratch, units.codes);
    for (int i = 0; i < units.count(); ++i) {
        step1(step);
        AddRatioRow(t, units.names.value(i), RatioValues(counts[size_t(i)]));
        step1(step);
    }
}

std::vector<ChangeCounts> CountStatusChangesOfUnits(db::Query& q, const QStringList& codes, const QDate& s, const QDate& e)
{
    // The statements of CountStatusChanges grouped by class; a row has one class, so a unit's count
    // is the sum over the classes of its branch.
    const QHash<int, std::vector<int>> unitsOf = UnitsOfClasses(q.connection(), codes);
    std::vector<ChangeCounts> out(size_t(codes.size()));
    const QDate after = e.addDays(1);
    auto byClass = [&](const QString& sql, const std::vector<std::pair<QString, QVariant>>& params,
                       const std::function<qint64&(ChangeCounts&)>& cell) {
        if (q.active())
            q.close();
        q.setSql(sql + QStringLiteral(" group by ClassID"));
        for (const auto& [name, value] : params)
            q.paramByName(name).setValue(value);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            if (q.field(0).isNull())
                continue;
            if (const auto it = unitsOf.constFind(q.field(0).asInteger()); it != unitsOf.constEnd())
                for (int u : *it)
                    cell(out[size_t(u)]) += q.field(1).asLargeInt();
        }
        q.close();
    };
    auto opened = [](ChangeCounts& r) -> qint64& { return r.opened; };
    byClass(QStringLiteral("Select ClassID, Count(ID) from XStudents where StudentKind=0"), {}, opened);
    byClass(QStringLiteral("Select ClassID, Count(ID) from XUnconvty where ChangeKind=1"), {}, opened);
    byClass(QStringLiteral("Select ClassID, Count(ID) From XStudents where StudentKind in (0,1) and InSchoolDate < :EndNext"),
            {{QStringLiteral("EndNext"), after}}, [](ChangeCounts& r) -> qint64& { return r.present; });
    const auto& list = ChangeTableList();
    for (size_t i = 0; i < list.size(); ++i) {
        byClass(ChangeCountSql(list[i], QStringLiteral("ClassID, Count(ID)")),
                {{QStringLiteral("StartDate"), s}, {QStringLiteral("EndNext"), after}},
                [i](ChangeCounts& r) -> qint64& { return r.changes[i]; });
    }
    return out;
}

std::vector<std::vector<QStringList>> BasicRowsOfUnits(db::Query& q, const QStringList& fieldNames, const QStringList& codes)
{
    QStringList quoted;
    for (const QString& f : fieldNames)
        quoted << db::quoteName(f);
    const QString f = quoted.join(QLatin1Char(','));
    const int n = int(fieldNames.size());
    auto cellsOf = [&](int first) {
        QStringList cells;
        for (int i = first; i < first + n; ++i)
            cells << (q.field(i).isNull() ? QString() : q.field(i).asString());
        return cells;
    };
    const QHash<int, std::vector<int>> unitsOf = UnitsOfClasses(q.connection(), codes);
    // A unit's statement groups its students by the values as the engine compares them (a column's
    // collation) and lists the groups in that order: the rank of a value over the whole table is its
    // group and its place in every unit.
    struct Group {
        QStringList cells;
        qint64 count = 0;
        bool mixed = false; // spellings the engine takes for one: which one it shows is its own
    };
    std::vector<std::map<qint64, Group>> groups(size_t(codes.size()));
    if (q.active())
        q.close();
    // And whether a class's group holds more than one spelling of a value.
    QStringList variants;
    for (const QString& c : quoted)
        variants << QStringLiteral("(Min(Cast(%1 as Blob)) is not Max(Cast(%1 as Blob)))").arg(c);
    q.setSql(QStringLiteral("Select ClassID, %1, Count(ID), dense_rank() over (order by %1), %2 From XStudents Group by "
                            "ClassID, %1")
                 .arg(f, variants.join(QLatin1Char('+'))));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        if (q.field(0).isNull())
            continue;
        const auto it = unitsOf.constFind(q.field(0).asInteger());
        if (it == unitsOf.constEnd())
            continue;
        const QStringList cells = cellsOf(1);
        const qint64 count = q.field(n + 1).asLargeInt();
        const qint64 rank = q.field(n + 2).asLargeInt();
        const bool spellings = q.field(n + 3).asLargeInt() != 0;
        for (int u : *it) {
            auto [g, added] = groups[size_t(u)].try_emplace(rank);
            g->second.mixed = g->second.mixed || spellings;
            if (added)
                g->second.cells = cells;
            else if (!g->second.mixed)
                g->second.mixed = g->second.cells.size() != cells.size() ||
                                  !std::equal(cells.begin(), cells.end(), g->second.cells.begin(), [](const QString& a, const QString& b) {
                                      return a.isNull() == b.isNull() && a == b;
                                  });
            g->second.count += count;
        }
    }
    q.close();
    std::vector<std::vector<QStringList>> out(size_t(codes.size()));
    for (size_t u = 0; u < out.size(); ++u) {
        const bool mixed = std::any_of(groups[u].begin(), groups[u].end(), [](const auto& g) { return g.second.mixed; });
        if (mixed) {
            // As the unit's own statement shows them.
            q.setSql(QStringLiteral("Select %1, Count(ID) From XStudents Where %2 Group by %1")
                         .arg(f, UnitClassesCondition(codes.at(int(u)))));
            q.open();
            for (q.first(); !q.eof(); q.next())
                out[u].push_back(cellsOf(0) << q.field(n).asString());
            q.close();
            continue;
        }
        for (const auto& [rank, g] : groups[u])
            out[u].push_back(QStringList(g.cells) << QString::number(g.count));
    }
    return out;
}

} // namespace rolvane
