/*
 * Supplies the data side of the grade statistics: the stored list of counted student states, the
 * sets of class IDs used in queries, score sums with their means, deviations and rates as text,
 * and the ranking table. Scores are summed twice side by side, as 128-bit integers in units of
 * 10^-Decimals and as long doubles; the formatters work from the integers while Exact holds and no
 * product overflows, and otherwise from the real sums. State and class lists leave here as
 * comma-joined IDs ready for an SQL IN list. For a ranking, DefineRankColumns must run first with
 * the same settings, because FillRanking writes to the fields it defines by name.
 */
#include "grade/statistics/GradeStats.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace markvane {

// Gives empty text when the row is absent, which StateFilterOf in turn maps to an empty filter.
QString ReadTotalStates(db::Connection& sys)
{
    db::Query q(&sys);
    q.setSql(QStringLiteral("Select ConfigValue From SysCfg  Where ConfigName='TotalStudentState'"));
    q.open();
    const QString value = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("ConfigValue")).asString();
    q.close();
    return value;
}

// An Update alone: no row is inserted, so the setting is kept just where the TotalStudentState row
// already exists.
void SaveTotalStates(db::Connection& sys, const QString& states)
{
    sys.execute(QStringLiteral("Update SysCfg Set ConfigValue=:V Where ConfigName='TotalStudentState'"),
                {{QStringLiteral("V"), states}});
}

// Turns the comma-framed list into the bare one for SQL: ",3,5," becomes "3,5". The first and last
// characters are cut off unchecked, so the argument must carry its frame; an unframed "3,5" would
// shrink to "," and yield an empty result.
QString StateFilterOf(const QString& totalStates)
{
    if (totalStates.size() < 2)
        return {};
    // The list is pasted into "State IN (...)": only whole numbers pass, whatever the row holds.
    QStringList ids;
    for (const QString& part : totalStates.mid(1, totalStates.size() - 2).split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}

// The commas on both sides make this a whole-ID match: with ",13,5," state 3 is not found, because
// ",3," does not occur in it.
bool StateListed(const QString& totalStates, int stateId)
{
    return totalStates.contains(QLatin1Char(',') + QString::number(stateId) + QLatin1Char(','));
}

QString BuildClassSet(db::Connection& shared, const QStringList& unitCodes)
{
    // The leading -1 keeps the IN list from being empty, which SQL would reject, when no unit is
    // given or no class matches.
    QString set = QStringLiteral("-1");
    if (unitCodes.isEmpty())
        return set;
    db::Query q(&shared);
    if (unitCodes.size() <= 64) {
        // A few units: their branches through the code index.
        QStringList conditions;
        for (int i = 0; i < unitCodes.size(); ++i)
            conditions << QStringLiteral("UnitCode Like :U%1").arg(i);
        q.setSql(QStringLiteral("Select ID From XClassStru Where (") + conditions.join(QStringLiteral(" Or ")) +
                 QStringLiteral(") and CodeKind=1"));
        // The trailing % takes in the unit and whatever lies below it, since codes of lower units
        // begin with the code of the upper one. Parameter names U0, U1 and so on must match those
        // written into the conditions above.
        for (int i = 0; i < unitCodes.size(); ++i)
            q.paramByName(QStringLiteral("U%1").arg(i)).setValue(unitCodes.at(i) + QLatin1Char('%'));
        q.open();
        for (q.first(); !q.eof(); q.next())
            set += QLatin1Char(',') + QString::number(q.fieldByName(QStringLiteral("ID")).value().toLongLong());
        q.close();
        return set;
    }
    // Many units (a district's every unit): one Like per unit would exceed what one statement's
    // expression may hold, so the classes are matched by prefix here.
    q.setSql(QStringLiteral("Select ID, UnitCode From XClassStru Where CodeKind=1 Order By ID"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.fieldByName(QStringLiteral("UnitCode")).asString();
        for (const QString& prefix : unitCodes)
            if (code.startsWith(prefix, Qt::CaseInsensitive)) {
                set += QLatin1Char(',') + QString::number(q.fieldByName(QStringLiteral("ID")).value().toLongLong());
                // One matching prefix is enough. Without the break, a class below two nested
                // chosen units would be listed twice; the Or in the short branch has the same
                // effect.
                break;
            }
    }
    q.close();
    return set;
}

// Loads the whole unit table once so that the lookups below need no further query. byId_ leads to
// positions in units_, byCode_ from a lower-case code to an ID, and classesByCode_ holds the
// classes ready for the prefix search in classSet.
UnitDirectory::UnitDirectory(db::Connection& shared)
{
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ID, UnitCode, ParentCode, CodeKind From XClassStru Order By ID"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const Unit u{q.field(0).value().toLongLong(), q.field(1).asString(), q.field(2).asString(), q.field(3).asInteger()};
        // The size before push_back is the position this unit is about to take, so the insert has
        // to stay ahead of it.
        byId_.insert(u.id, units_.size());
        const QString key = u.code.toLower(); // codes compare without regard to case, as the column does
        // Rows arrive by ascending ID, so where two units share a code the one with the lowest ID
        // is kept.
        if (!byCode_.contains(key))
            byCode_.insert(key, u.id);
        if (u.kind == 1)
            classesByCode_.emplace_back(key, u.id);
        units_.push_back(u);
    }
    q.close();
    // classSet searches this list with lower_bound, which requires it sorted by code and then ID.
    std::sort(classesByCode_.begin(), classesByCode_.end());
}

// An unknown code gives "0", not empty text.
QString UnitDirectory::unitId(const QString& unitCode) const
{
    const auto it = byCode_.constFind(unitCode.toLower());
    return it == byCode_.cend() ? QStringLiteral("0") : QString::number(*it);
}

bool UnitDirectory::isClass(const QString& unitId) const
{
    const auto it = byId_.constFind(unitId.toLongLong());
    return it != byId_.cend() && units_[*it].kind == 1;
}

QString UnitDirectory::parentCode(const QString& unitId) const
{
    const auto it = byId_.constFind(unitId.toLongLong());
    return it == byId_.cend() ? QString() : units_[*it].parent;
}

// In the sorted list, codes with a common prefix lie next to each other, so the walk starts at the
// first candidate and stops at the first code that differs. With 01, 0101, 0102 and 02, the prefix
// 01 takes the first three. An empty code matches every class.
QString UnitDirectory::classSet(const QString& unitCode) const
{
    const QString prefix = unitCode.toLower();
    std::vector<qint64> ids;
    // The very low ID in the search pair places it ahead of entries whose code equals the prefix
    // itself, so that these are not skipped.
    for (auto it = std::lower_bound(classesByCode_.begin(), classesByCode_.end(), std::pair{prefix, qint64(-1) << 62});
         it != classesByCode_.end() && it->first.startsWith(prefix); ++it)
        ids.push_back(it->second);
    // The walk yields code order; sorting puts the set in ID order, as the long branch of
    // BuildClassSet does.
    std::sort(ids.begin(), ids.end());
    QString set = QStringLiteral("-1");
    for (qint64 id : ids)
        set += QLatin1Char(',') + QString::number(id);
    return set;
}

// A null result becomes empty text, so a caller can tell a missing subject from a numeric ID.
QString GetSubjectID(db::Connection& shared, const QString& examId, const QString& name)
{
    const QVariant id = shared.scalar(QStringLiteral("Select ID From CSubjects Where ExamID=:E and SubjectName_c=:N"),
                                      {{QStringLiteral("E"), examId.toLongLong()}, {QStringLiteral("N"), name}});
    return id.isNull() ? QString() : QString::number(id.toLongLong());
}

QString FormatStandardScore(float value) { return text::formatFloat(QStringLiteral("0.000"), double(value)); }

namespace {

using Wide = ScoreSums::Wide;
__extension__ typedef unsigned __int128 UWide;

constexpr int MaxDecimals = 6;
// A square of 1e12 units is 1e24, and even an int's full range of such squares adds up to about
// 2e33, well within the 1.7e38 a signed 128-bit sum can hold.
constexpr double MaxUnits = 1e12; // whole units beyond this are not summed exactly

Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// False means the product overflowed and out is not usable; callers then turn to the real sums.
bool mulWide(Wide a, Wide b, Wide& out) { return !__builtin_mul_overflow(a, b, &out); }

// r with k decimals, as text.
QString fixedText(UWide r, int k, bool negative)
{
    const UWide scale = UWide(power10(k));
    // Padding keeps the leading zeros of the fraction: r = 7305 with k = 2 gives 73 and "05",
    // hence 73.05.
    QString frac = QString::number(quint64(r % scale)).rightJustified(k, QLatin1Char('0'));
    QString out = QString::number(quint64(r / scale)) + QLatin1Char('.') + frac;
    // A negative value that rounded to zero loses its sign, so "-0.00" does not appear.
    return negative && r != 0 ? QLatin1Char('-') + out : out;
}

// p / q rounded half away from zero at k decimals (q > 0).
QString ratioText(Wide p, Wide q, int k)
{
    // The sign is set aside first, so that the integer division rounds the magnitude and halves
    // move away from zero on both sides. For 73975 / 1000 at two decimals, a is 7397500 and
    // (14795000 + 1000) / 2000 = 7398, shown as 73.98.
    const bool negative = p < 0;
    const UWide a = UWide(negative ? -p : p) * UWide(power10(k));
    return fixedText((2 * a + UWide(q)) / (2 * UWide(q)), k, negative);
}

// a x b compared with c x d, in 256 bits.
int compareProducts(UWide a, UWide b, UWide c, UWide d)
{
    // Long multiplication on 64-bit halves: the four partial products are added up by position
    // into a high and a low 128-bit word.
    auto mul = [](UWide x, UWide y, UWide& hi, UWide& lo) {
        const UWide m = ~quint64(0);
        const UWide x0 = x & m, x1 = x >> 64, y0 = y & m, y1 = y >> 64;
        const UWide p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
        // Three addends below 2^64 cannot overflow 128 bits; the upper half of mid is the carry
        // that goes into hi.
        const UWide mid = (p00 >> 64) + (p01 & m) + (p10 & m);
        lo = (mid << 64) | (p00 & m);
        hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    };
    UWide h1, l1, h2, l2;
    mul(a, b, h1, l1);
    mul(c, d, h2, l2);
    if (h1 != h2)
        return h1 < h2 ? -1 : 1;
    return l1 == l2 ? 0 : (l1 < l2 ? -1 : 1);
}

// sqrt(a / b) x 10^k rounded half away from zero (b > 0): the integer r with
// (2r - 1)^2 b <= 4 x 10^2k a < (2r + 1)^2 b.
UWide roundedRoot(UWide a, UWide b, int k)
{
    const UWide c = 4 * UWide(power10(2 * k));
    // The floating-point root is merely a starting point, which the two loops move to the exact
    // integer. For a = 2, b = 1, k = 2 it is 141, and 281^2 = 78961 <= 80000 < 283^2 = 80089
    // confirms it.
    UWide r = UWide(std::floor(std::sqrt((long double)a / (long double)b) * (long double)power10(k) + 0.5L));
    auto square = [](UWide x) { return x * x; };
    // The test r > 0 comes first because 2r - 1 would wrap around for an unsigned zero.
    while (r > 0 && compareProducts(square(2 * r - 1), b, a, c) > 0)
        --r;
    // Equality also steps up, which is what sends an exact half away from zero.
    while (compareProducts(square(2 * r + 1), b, a, c) <= 0)
        ++r;
    return r;
}

// Both sums in the finer unit of the two.
bool commonUnit(ScoreSums& a, ScoreSums& b)
{
    // Works in place on the sum with fewer decimals; with equal decimals the factor is 1 and
    // nothing changes.
    ScoreSums& coarse = a.Decimals < b.Decimals ? a : b;
    const int d = std::max(a.Decimals, b.Decimals);
    const Wide f = power10(d - coarse.Decimals);
    // Squares scale with the square of the factor: from one decimal to two, Sum grows by 10 and
    // Squares by 100. After a failure the sum may be half converted, so callers pass copies and
    // fall back on the real sums.
    if (!mulWide(coarse.Sum, f, coarse.Sum) || !mulWide(coarse.Squares, f * f, coarse.Squares))
        return false;
    coarse.Decimals = d;
    return true;
}

// Handles two formats: three decimals for k = 3, two for any other k.
QString realText(long double v, int k)
{
    return text::formatFloat(k == 3 ? QStringLiteral("0.000") : QStringLiteral("0.00"), double(v));
}

// Divides by N, so callers deal with an empty group before they get here.
long double realMean(const ScoreSums& s) { return s.RealSum / s.N; }
long double realDeviation(const ScoreSums& s)
{
    const long double m = realMean(s);
    // Rounding can push the difference slightly below zero when the grades are nearly equal; the
    // clamp keeps the root from becoming NaN.
    return std::sqrt(std::max(0.0L, s.RealSquares / s.N - m * m));
}

} // namespace

namespace {

// The decimals of the shortest decimal that x is the nearest double of; -1 beyond MaxDecimals.
int decimalsOf(double x)
{
    double f = 1;
    for (int d = 0; d <= MaxDecimals; ++d, f *= 10) {
        const double y = x * f;
        // The tolerance absorbs the binary error of the product. For 73.975 the values 73.975,
        // 739.75 and 7397.5 fail and 73975 passes, giving 3. NaN and infinity fail at each step
        // and end as -1.
        if (std::fabs(y - std::nearbyint(y)) <= 1e-6)
            return d;
    }
    return -1;
}

} // namespace

// The finest grade decides the common unit: 80, 73.5 and 66.25 give 2. A single grade that does
// not fit makes the result -1; an empty list gives 0.
int ScoreDecimals(const std::vector<double>& scores)
{
    int d = 0;
    for (double x : scores) {
        const int k = decimalsOf(x);
        if (k < 0)
            return -1;
        d = std::max(d, k);
    }
    return d;
}

QString FormatNumber(double value)
{
    // A grade as the decimal it is: 73.975 gives 73.98 though the nearest double lies below it.
    const int d = decimalsOf(value);
    // The scaled value is rounded to the integer it stands for, 73975 for 73.975, and ratioText
    // then rounds from that integer instead of from the double.
    const double y = std::nearbyint(value * double(power10(std::max(d, 0))));
    if (d < 0 || !(std::fabs(y) <= MaxUnits))
        return realText(value, 2);
    return ratioText(Wide(qint64(y)), power10(d), 2);
}

ScoreSums SumScores(const std::vector<double>& scores) { return SumScores(scores, ScoreDecimals(scores)); }

// decimals must be fine enough for these grades, as ScoreDecimals reports it; with a smaller value
// nearbyint would round the grades while Exact stays true. A negative value turns exact summing
// off.
ScoreSums SumScores(const std::vector<double>& scores, int decimals)
{
    ScoreSums s;
    s.N = int(scores.size());
    s.Decimals = std::max(decimals, 0);
    s.Exact = decimals >= 0; // grades finer than whole units of 10^-6 are summed as real numbers
    const double f = double(power10(s.Decimals));
    for (double x : scores) {
        s.RealSum += x;
        s.RealSquares += (long double)x * x;
        const double y = std::nearbyint(x * f);
        // Written as a negated comparison so that NaN lands here too and is not cast to an
        // integer. The grade still counts in N and in the real sums, which the formatters use once
        // Exact is false.
        if (!(std::fabs(y) <= MaxUnits)) {
            s.Exact = false;
            continue;
        }
        const Wide u = Wide(qint64(y));
        s.Sum += u;
        s.Squares += u * u;
    }
    return s;
}

// Joins two groups without going back to their grades. The real sums are taken from the untouched
// arguments, so they stay right even if bringing the integer sums to one unit fails.
ScoreSums AddScoreSums(const ScoreSums& a, const ScoreSums& b)
{
    ScoreSums x = a, y = b;
    ScoreSums out;
    // The order matters: commonUnit runs only when both sides are exact, and its failure clears
    // Exact for the result.
    out.Exact = a.Exact && b.Exact && commonUnit(x, y);
    out.N = a.N + b.N;
    out.Decimals = x.Decimals;
    out.Sum = x.Sum + y.Sum;
    out.Squares = x.Squares + y.Squares;
    out.RealSum = a.RealSum + b.RealSum;
    out.RealSquares = a.RealSquares + b.RealSquares;
    return out;
}

QString FormatMean(const ScoreSums& s)
{
    if (s.N == 0)
        return QStringLiteral("0.00");
    if (!s.Exact)
        return realText(realMean(s), 2);
    // The unit goes into the divisor, so there is one single rounding. Grades 73.5 and 80.25 give
    // Sum 15375 in hundredths, and 15375 / 200 = 76.875 becomes 76.88.
    return ratioText(s.Sum, Wide(s.N) * power10(s.Decimals), 2);
}

QString FormatTotal(const ScoreSums& s)
{
    if (s.N == 0)
        return QStringLiteral("0.00");
    if (!s.Exact)
        return realText(s.RealSum, 2);
    return ratioText(s.Sum, power10(s.Decimals), 2);
}

QString FormatDeviation(const ScoreSums& s)
{
    if (s.N == 0)
        return QStringLiteral("0.00");
    // n^2 u^2 variance = n x squares - sum^2, u the unit.
    Wide nq, d;
    // Grades 70 and 80 give 2 x 11300 - 150^2 = 100 over d = 4, whose root is 5.00. Sum squared
    // needs no overflow check of its own: it cannot exceed N x Squares, which has just passed one,
    // and for the same reason the difference is not negative.
    if (s.Exact && mulWide(Wide(s.N), s.Squares, nq) && mulWide(Wide(s.N) * power10(s.Decimals),
                                                                    Wide(s.N) * power10(s.Decimals), d))
        return fixedText(roundedRoot(UWide(nq - s.Sum * s.Sum), UWide(d), 2), 2, false);
    return realText(realDeviation(s), 2);
}

// Tells how many of the unit's own deviations its mean lies above the parent's mean. Grades 70 and
// 80 against a parent of four grades totalling 270 give m = 150 x 4 - 270 x 2 = 60 and b = 16 x
// 100 = 1600, so 60 / 40 = 1.500.
QString FormatStandardScore(const ScoreSums& unit, const ScoreSums& parent)
{
    if (unit.N == 0)
        return QStringLiteral("0.000");
    ScoreSums a = unit, p = parent;
    if (a.Exact && p.Exact && commonUnit(a, p)) {
        // z = (Sa Np - Sp Na) / (Np sqrt(Va)), Va = Na Qa - Sa^2 (all in the common unit); against
        // no parent grades z = Sa / sqrt(Va).
        Wide v, m, np2, b;
        if (mulWide(Wide(a.N), a.Squares, v)) {
            v -= a.Sum * a.Sum;
            // Equal grades have no spread to divide by, so the score is set to zero.
            if (v == 0)
                return QStringLiteral("0.000");
            Wide sp;
            // The steps are chained with && so that the first overflow ends the chain; the
            // real-number computation below then takes over.
            const bool ok = p.N == 0 ? (m = a.Sum, b = v, true)
                                     : mulWide(a.Sum, Wide(p.N), m) && mulWide(p.Sum, Wide(a.N), sp) &&
                                           !__builtin_sub_overflow(m, sp, &m) && mulWide(Wide(p.N), Wide(p.N), np2) &&
                                           mulWide(np2, v, b);
            Wide m2;
            // Squaring m loses its sign, which is therefore handed to fixedText separately.
            if (ok && mulWide(m, m, m2))
                return fixedText(roundedRoot(UWide(m2), UWide(b), 3), 3, m < 0);
        }
    }
    const long double dev = realDeviation(unit);
    if (dev == 0)
        return QStringLiteral("0.000");
    // Without parent grades the mean to subtract is 0, matching the exact branch.
    const long double pm = parent.N ? realMean(parent) : 0;
    return realText((realMean(unit) - pm) / dev, 3);
}

// A percentage: 1 of 3 gives 33.33. The product is formed in 128 bits, so a large count cannot
// overflow int.
QString FormatRate(int count, int n)
{
    if (n <= 0)
        return QStringLiteral("0.00");
    return ratioText(Wide(count) * 100, Wide(n), 2);
}

// Returns the column count. FillRanking reports one step per column, so rows times this count is
// the total number of steps.
int DefineRankColumns(ds::MemTable& table, const RankSettings& s)
{
    using db::FieldType;
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("名次"), FieldType::Integer);
    table.addFieldDef(QStringLiteral("姓名"), FieldType::String, 12);
    table.addFieldDef(QStringLiteral("学号"), FieldType::String, 15);
    table.addFieldDef(QStringLiteral("考号"), FieldType::String, 15);
    table.addFieldDef(QStringLiteral("班级"), FieldType::String, 30);
    table.addFieldDef(QStringLiteral("任课教师"), FieldType::String, 15);
    table.addFieldDef(s.RankSubject, FieldType::String, 10);
    // The ranking subject already has its column; adding it again would define the same field name
    // twice.
    for (const QString& d : s.DisplaySubjects)
        if (d != s.RankSubject)
            table.addFieldDef(d, FieldType::String, 10);
    table.addFieldDef(QStringLiteral("班级名次"), FieldType::Integer);
    return int(table.fieldDefs().size());
}

namespace {

// A display subject's result: a number with two decimals, or the text of a text grade as it stands.
QString DisplayValue(const QVariant& v)
{
    // A missing or blank result is shown as a zero grade, not as an empty cell.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return QStringLiteral("0.00");
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? FormatNumber(d) : v.toString();
}

} // namespace

// Looks up class names and teachers, reads the graded rows in descending order of the ranking
// subject, and works out both ranks in a single pass. started receives the row count before the
// first row is written, step follows each column, and the row count is returned. Either callback
// may be empty. ClassSet must not be empty, since it goes straight into the IN lists.
int FillRanking(db::Connection& shared, ds::MemTable& table, const RankSettings& s,
                const std::function<void(int rows)>& started, const std::function<void()>& step)
{
    const QString grade = db::quoteName(s.GradeTableName);
    const QString subject = db::quoteName(s.RankSubject);
    // As with class sets, -1 stands in for an empty filter so that the IN list stays valid.
    const QString states = s.StateFilter.isEmpty() ? QStringLiteral("-1") : s.StateFilter;

    // Class names and the ranking subject's teachers; a class without a teacher row keeps its name.
    QHash<qint64, QString> classNames, teachers;
    {
        db::Query q(&shared);
        q.setSql(QStringLiteral("Select ID, UnitCode_c From XClassStru Where ID IN (") + s.ClassSet + QStringLiteral(")"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            classNames.insert(q.fieldByName(QStringLiteral("ID")).value().toLongLong(),
                              q.fieldByName(QStringLiteral("UnitCode_c")).asString());
        q.close();
        q.setSql(QStringLiteral("Select ClassID, TeacherName From CTeachers Where ClassID IN (") + s.ClassSet +
                 QStringLiteral(") and ExamID=:E and SubjectID=:S"));
        q.paramByName(QStringLiteral("E")).setValue(s.ExamID.toLongLong());
        q.paramByName(QStringLiteral("S")).setValue(s.RankSubjectID.toLongLong());
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const qint64 c = q.fieldByName(QStringLiteral("ClassID")).value().toLongLong();
            // Where a class has several teacher rows for the subject, the first one read is kept.
            if (!teachers.contains(c))
                teachers.insert(c, q.fieldByName(QStringLiteral("TeacherName")).asString());
        }
        q.close();
    }

    // The same filter as in DefineRankColumns, so that the names written below match the fields
    // defined there.
    QStringList display;
    for (const QString& d : s.DisplaySubjects)
        if (d != s.RankSubject)
            display << d;

    db::Query rows(&shared);
    rows.setSql(QStringLiteral("Select * From ") + grade + QStringLiteral(" Where ClassID IN (") + s.ClassSet +
                QStringLiteral(") and State IN (") + states + QStringLiteral(") and ") + subject +
                QStringLiteral(" Is Not Null ORDER BY ") + subject + QStringLiteral(" DESC"));
    rows.open();
    const int count = rows.recordCount();
    if (started)
        started(count);

    // The class rank from the rows themselves: they come best first, so the rows of a class seen so far
    // with a higher score (or, counting ties once, their distinct scores) are the ones ranked above.
    struct ClassRun {
        // seen and distinct cover the class's rows read so far; higherRows and higherDistinct are
        // their values from the moment the current score began, and so stay fixed through a run of
        // ties.
        int seen = 0, distinct = 0, higherRows = 0, higherDistinct = 0;
        bool any = false;
        double last = 0;
    };
    QHash<qint64, ClassRun> classRuns;
    auto tick = [&] {
        if (step)
            step();
    };

    bool havePrev = false;
    double prev = 0;
    int rank = 0, p = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        ++p;
        const double cur = rows.fieldByName(s.RankSubject).asFloat();
        const qint64 classId = rows.fieldByName(QStringLiteral("ClassID")).value().toLongLong();
        // Scores 90, 90, 80 rank 1, 1, 3 with SkipTies and 1, 1, 2 without. havePrev is needed
        // because a first score of 0 would otherwise equal the initial prev and get rank 0.
        if (!havePrev || cur != prev)
            rank = s.SkipTies ? p : rank + 1;
        ClassRun& run = classRuns[classId];
        // The counts are captured before this row is added, so a row does not rank below itself.
        // For a class with 90, 85, 85, 70 the last row finds three higher rows and two higher
        // scores, giving rank 4 or 3.
        if (!run.any || cur != run.last) {
            run.higherRows = run.seen;
            run.higherDistinct = run.distinct;
            ++run.distinct;
            run.last = cur;
            run.any = true;
        }
        ++run.seen;
        const int classRank = 1 + (s.SkipTies ? run.higherRows : run.higherDistinct);

        table.append();
        table.fieldByName(QStringLiteral("名次")).setValue(rank);
        tick();
        for (const char* f : {"Name", "StudentNo", "ExamNumber"}) {
            static const QHash<QString, QString> column{
                {"Name", QStringLiteral("姓名")}, {"StudentNo", QStringLiteral("学号")}, {"ExamNumber", QStringLiteral("考号")}};
            table.fieldByName(column.value(QLatin1String(f))).setValue(rows.fieldByName(QLatin1String(f)).asString());
            tick();
        }
        table.fieldByName(QStringLiteral("班级")).setValue(classNames.value(classId));
        tick();
        table.fieldByName(QStringLiteral("任课教师")).setValue(teachers.value(classId));
        tick();
        table.fieldByName(s.RankSubject).setValue(FormatNumber(cur));
        tick();
        for (const QString& d : display) {
            // Cut to the ten characters the field was defined with, which matters for text grades.
            table.fieldByName(d).setValue(DisplayValue(rows.fieldByName(d).value()).left(10));
            tick();
        }
        table.fieldByName(QStringLiteral("班级名次")).setValue(classRank);
        tick();
        table.post();
        havePrev = true;
        prev = cur;
    }
    rows.close();
    return count;
}

} // namespace markvane
