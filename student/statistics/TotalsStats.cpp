#include "student/statistics/TotalsStats.h"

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
class MoveTrail {
public:
    MoveTrail(db::Connection* c, const QString& unitCode)
    {
        const QString branch = UnitBranchCondition(unitCode);
        const QString names = QStringLiteral("(Select Name from XStudents where StudentKind=1 and ClassID in (Select ID "
                                             "from XClassStru where %1))")
                                  .arg(branch);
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
        q.setSql(QStringLiteral("Select ID from XClassStru where %1").arg(branch));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_unit.insert(q.field(0).asInteger());
        q.close();

        q.setSql(QStringLiteral("Select ID, ClassID, StudentNo, Name, SrcClass, DstClass, UnconvKind, UnconvDate, "
                                "ChangeKind from XUnconvty where Name in %1 order by ID")
                     .arg(names));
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
            q.setSql(QStringLiteral("Select ClassID, StudentNo, Name, %1 from %2 where %3<>1 and Name in %4")
                         .arg(QString::fromLatin1(date), QString::fromLatin1(table), QString::fromLatin1(flag), names));
            q.open();
            for (q.first(); !q.eof(); q.next())
                m_open.insert(QString::fromUtf8(kind) + QLatin1Char('\n') +
                              identity(q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()) +
                              QLatin1Char('\n') + (q.field(3).isNull() ? QString() : q.field(3).asDate().toString(Qt::ISODate)));
            q.close();
        }

        q.setSql(QStringLiteral("Select ClassID, StudentNo, Name from XStudents where StudentKind=1 and ClassID in (Select "
                                "ID from XClassStru where %1)")
                     .arg(branch));
        q.open();
        for (q.first(); !q.eof(); q.next())
            m_joined.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()});
        q.close();
    }

    // The students of the unit who joined it later but began as students of one of its classes.
    qint64 stayedInside()
    {
        qint64 n = 0;
        for (const Joined& s : m_joined) {
            const Move* first = firstLeaving(s);
            if (first && m_unit.contains(first->classId))
                ++n;
        }
        return n;
    }

private:
    struct Joined {
        int classId;
        QString number, name;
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
    QSet<int> m_unit;
    QHash<int, QString> m_school;
    QList<Joined> m_joined;
    QSet<int> m_used;
};

} // namespace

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
    const qint64 stayed = r.c == 0 || r.b == 0 ? 0 : qMin(MoveTrail(scratch.connection(), unitCode).stayedInside(), qMin(r.b, r.c));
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
