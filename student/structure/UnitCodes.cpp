/*
 * Keeps the school tree in XClassStru and each node's number rules in XStudentNoRole. For a new
 * child the highest existing code is read, the siblings are widened if its last segment is all
 * nines, the next code is worked out, and only then is the row created, because creation stores
 * the code as given. Nothing is held between calls: all state is in the database behind the
 * connection passed in. The writes that touch several rows run in one unit of work, so tree rows
 * and rules change together.
 */
#include "student/structure/UnitCodes.h"

#include "framework/helpers/Helpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <map>

namespace rolvane {

namespace {

// Adds rows without removing old ones and opens no unit of work. Both callers already hold one,
// and the caller that replaces rules deletes the old rows first.
void appendRules(db::Connection* c, int unitId, const std::vector<IndexedRule>& rules)
{
    for (const IndexedRule& r : rules)
        c->execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                                  "values (:U, :I, :N, :K, :L, :V)"),
                   {{"U", unitId}, {"I", r.valueIndex}, {"N", r.rule.name}, {"K", r.rule.kind}, {"L", r.rule.len},
                    {"V", r.rule.value}});
}

} // namespace

// Compares with the ASCII digits, so full-width or other Unicode digits are refused, which a
// QChar::isDigit test would let through.
bool IsUnitCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (QChar ch : code)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// The match is by prefix, so the node's own row is included: "10" finds "10", "101" and "1012".
// The column name is joined in unchecked and must be a fixed name from the code.
QString UnitBranchCondition(const QString& code, const QString& column)
{
    if (!IsUnitCode(code))
        throw db::Error(QStringLiteral("单位代码“%1”不正确：单位代码只能由数字组成。").arg(code));
    return column + QStringLiteral(" Like '") + code + QStringLiteral("%'");
}

// With parent "10", the last child "1099" gives the segment "99" and true, while "1098" gives
// false. A node without children is not exhausted, as its first child simply takes "0".
bool SegmentExhausted(const QString& parentCode, const QString& lastChildCode)
{
    return !lastChildCode.isEmpty() && IsAllChar(lastChildCode.mid(parentCode.size()), QStringLiteral("9"));
}

// With parent "10", "1008" gives "1009" and "1009" gives "1010". The padding keeps the leading
// zeros that the conversion to a number drops.
QString NextChildCode(const QString& parentCode, const QString& lastChildCode)
{
    if (lastChildCode.isEmpty())
        return parentCode + QLatin1Char('0');
    QString segment = lastChildCode.mid(parentCode.size());
    // For "109" the segment "9" becomes "09", then "10", and the result is "1010". The caller may
    // therefore still pass the code it read before widening, as long as the siblings really were
    // widened.
    if (IsAllChar(segment, QStringLiteral("9")))
        segment.prepend(QLatin1Char('0')); // the widened form
    const QString next = QString::number(segment.toLongLong() + 1);
    return parentCode + next.rightJustified(segment.size(), QLatin1Char('0'));
}

// Max compares text, which agrees with numeric order only because siblings have segments of one
// length. Without children Max is null, and its toString is the empty text that NextChildCode
// expects.
QString LastChildCode(db::Connection* c, const QString& parentCode)
{
    return c->scalar(QStringLiteral("Select Max(UnitCode) from XClassStru where ParentCode=:P"), {{"P", parentCode}})
        .toString();
}

// Walks the whole subtree first and writes afterwards, so the parent links are followed by the old
// codes throughout. The node's own row keeps its code.
std::vector<UnitCodeChange> WidenChildCodes(db::Connection* c, const QString& parentCode)
{
    if (!IsUnitCode(parentCode))
        throw db::Error(QStringLiteral("单位代码“%1”不正确：单位代码只能由数字组成。").arg(parentCode));
    // The descendants by the parent links, so that another school whose code merely begins with
    // this one is left alone.
    db::Query q(c);
    q.setSql(QStringLiteral("Select ID, UnitCode, ParentCode from XClassStru order by ID"));
    q.open();
    // Keyed by ParentCode, so one lookup gives all direct children of a code.
    std::multimap<QString, UnitCodeChange> byParent;
    for (q.first(); !q.eof(); q.next())
        byParent.emplace(q.field(2).asString(), UnitCodeChange{q.field(0).asInteger(), q.field(1).asString(),
                                                               q.field(2).asString()});
    std::vector<UnitCodeChange> found;
    std::vector<QString> pending{parentCode};
    while (!pending.empty()) {
        const QString p = pending.back();
        pending.pop_back();
        auto [from, to] = byParent.equal_range(p);
        for (auto it = from; it != to; ++it) {
            if (it->second.unitCode == p)
                continue; // a row that names itself as its parent
            found.push_back(it->second);
            pending.push_back(it->second.unitCode);
        }
    }
    const int n = int(parentCode.size());
    // With parent "10", the child "109" becomes "1009" and its own child "1093" becomes "10093".
    // The text after the first n characters is kept, so every descendant's code must begin with
    // parentCode.
    auto widened = [&](const QString& code) { return parentCode + QLatin1Char('0') + code.mid(n); };
    db::UnitOfWork work(c);
    for (UnitCodeChange& ch : found) {
        ch.unitCode = widened(ch.unitCode);
        // Direct children still hang under the unchanged node. Deeper rows must follow their
        // parent's new code, or the links would break: "1093" had the parent "109" and now needs
        // "1009".
        if (ch.parentCode != parentCode)
            ch.parentCode = widened(ch.parentCode);
        c->execute(QStringLiteral("Update XClassStru Set UnitCode=:C, ParentCode=:P where ID=:I"),
                   {{"C", ch.unitCode}, {"P", ch.parentCode}, {"I", ch.id}});
    }
    work.commit();
    return found;
}

std::vector<IndexedRule> DefaultNoRules()
{
    const QString automatic = QStringLiteral("自动");
    return {{1, {QStringLiteral("学校代码"), 0, 3, automatic}},
            {2, {QStringLiteral("开班时间"), 0, 2, automatic}},
            {4, {QStringLiteral("顺序号"), 0, 4, automatic}}};
}

// ID settles the order of rows that share a ValueIndex, so repeated reads give the same list.
std::vector<IndexedRule> ReadNoRules(db::Connection* c, int unitId)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select * from XStudentNoRole where UnitID=:AUnitID order by ValueIndex, ID"));
    q.paramByName(QStringLiteral("AUnitID")).setValue(unitId);
    q.open();
    std::vector<IndexedRule> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.fieldByName(QStringLiteral("ValueIndex")).asInteger(),
                       {q.fieldByName(QStringLiteral("RoleName")).asString(),
                        q.fieldByName(QStringLiteral("RoleKind")).asInteger(),
                        q.fieldByName(QStringLiteral("RoleLen")).asInteger(),
                        q.fieldByName(QStringLiteral("RoleValue")).asString()}});
    return out;
}

// True when at least one rule row exists, false when there is none.
bool HasNoRules(db::Connection* c, int unitId)
{
    return c->scalar(QStringLiteral("Select Count(*) from XStudentNoRole where UnitID=:U"), {{"U", unitId}}).toInt() > 0;
}

// Only a class looks at its parent. An invalid start date there drops all three parent values
// together, so dates of two sources are never mixed. For a day in 2024 the defaults are
// 2024-09-01, 3 and 2027-09-01.
UnitDates NewUnitDates(db::Connection* c, const NewUnit& u, const QDate& today)
{
    if (u.kind == 1) {
        db::Query q(c);
        q.setSql(QStringLiteral("Select ClassStartDate, LengthOfSchooling, OverDate from XClassStru where ID=:AID"));
        q.paramByName(QStringLiteral("AID")).setValue(u.parentId);
        q.open();
        // A parent without a start date (the school row) gives the defaults.
        if (!q.isEmpty() && q.field(0).asDate().isValid())
            return {q.field(0).asDate(), q.field(1).asInteger(), q.field(2).asDate()};
    }
    return {QDate(today.year(), 9, 1), 3, QDate(today.year() + 3, 9, 1)};
}

// The caller supplies a code that is already free and the right level, since neither is checked
// here.
int CreateUnit(db::Connection* c, const NewUnit& u, bool withRules, const QDate& today)
{
    const UnitDates d = NewUnitDates(c, u, today);
    db::UnitOfWork work(c);
    db::Query q(c);
    q.setSql(QStringLiteral("Select * from XClassStru where ID=:AID"));
    // The ID -1 is there to select no row: the query only supplies the columns for the append.
    q.paramByName(QStringLiteral("AID")).setValue(-1);
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("UnitCode")).setAsString(u.unitCode);
    q.fieldByName(QStringLiteral("ParentCode")).setAsString(u.parentCode);
    q.fieldByName(QStringLiteral("UnitCode_c")).setAsString(u.name);
    q.fieldByName(QStringLiteral("CodeLevel")).setAsInteger(u.level);
    q.fieldByName(QStringLiteral("CodeKind")).setAsInteger(u.kind);
    q.fieldByName(QStringLiteral("ClassStartDate")).setValue(d.start);
    q.fieldByName(QStringLiteral("LengthOfSchooling")).setAsInteger(d.years);
    // An invalid end date, possible when the parent row has none, is stored as null.
    q.fieldByName(QStringLiteral("OverDate")).setValue(d.over.isValid() ? QVariant(d.over) : QVariant());
    q.post();
    // The ID is read after the post, because the rules below need it as their UnitID.
    const int id = q.fieldByName(QStringLiteral("ID")).asInteger();
    if (withRules) {
        // Copied rules keep the parent's ValueIndex values, gaps included. Later changes to the
        // parent's rules do not reach this copy.
        std::vector<IndexedRule> rules = ReadNoRules(c, u.parentId);
        appendRules(c, id, rules.empty() ? DefaultNoRules() : rules);
    }
    work.commit();
    return id;
}

// The three tables are asked in turn and the first one with a row ends the search.
bool ClassHasStudents(db::Connection* c, int classId)
{
    for (const char* table : {"XToSchool", "XStudents", "XOverStudents"})
        if (c->scalar(QStringLiteral("Select Count(*) from %1 where ClassID=:I").arg(QLatin1String(table)), {{"I", classId}})
                .toInt() > 0)
            return true;
    return false;
}

// lastChild is the caller's finding and is not checked against the table. Child rows of the node
// are not touched, so it should be a leaf.
void DeleteUnit(db::Connection* c, int unitId, int parentId, bool lastChild)
{
    db::UnitOfWork work(c);
    c->execute(QStringLiteral("Delete from XClassStru where ID=:I"), {{"I", unitId}});
    c->execute(QStringLiteral("Delete from XStudentNoRole where UnitID=:I"), {{"I", unitId}});
    if (lastChild)
        c->execute(QStringLiteral("Delete from XStudentNoRole where UnitID=:I"), {{"I", parentId}});
    work.commit();
}

// Start 2024-09-01 with 3 years gives 2027-07-01; the start's month and day play no part.
QDate AttributeOverDate(const QDate& start, int years) { return QDate(start.year() + years, 7, 1); }

// An empty rule list leaves the units without rules, since the old ones are deleted either way.
void SaveUnitAttributes(db::Connection* c, const QList<int>& unitIds, const QDate& start, int years,
                        const std::vector<NoRule>& rules)
{
    std::vector<IndexedRule> indexed;
    for (const NoRule& r : rules)
        indexed.push_back({int(indexed.size()) + 1, r});
    db::UnitOfWork work(c);
    for (int id : unitIds) {
        c->execute(QStringLiteral("Update XClassStru Set ClassStartDate=:S, LengthOfSchooling=:Y, OverDate=:O where ID=:I"),
                   {{"S", start}, {"Y", years}, {"O", AttributeOverDate(start, years)}, {"I", id}});
        c->execute(QStringLiteral("Delete from XStudentNoRole where UnitID=:I"), {{"I", id}});
        appendRules(c, id, indexed);
    }
    work.commit();
}

// A code that is not all digits raises db::Error before the query is opened.
QList<int> BranchUnitIds(db::Connection* c, const QString& unitCode)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select ID from XClassStru where ") + UnitBranchCondition(unitCode) + QStringLiteral(" order by ID"));
    q.open();
    QList<int> ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.field(0).asInteger();
    return ids;
}

} // namespace rolvane
