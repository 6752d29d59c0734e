/*
 * Computes the figures of three statistics (per subject, per unit for one subject, per unit across
 * several subjects) and writes them as rows of an in-memory table. A Define function must set up
 * the columns before the matching Add function writes a row, because fields are found by column
 * name. The unit rows have two routes: from scores loaded once, or by SQL for each row when no
 * usable scores are passed, for example because a grade column holds text. ParentAverages travels
 * from row to row so that consecutive classes under one parent share its sums.
 */
#include "grade/statistics/Indicators.h"

#include "grade/statistics/GradeStats.h"
#include "grade/statistics/ScoreBands.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Gbk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace markvane {

namespace {

// The order is shared with the conditions and points arrays in writeLevels, and the names are part
// of the column names, so a change here must be made there too.
const char* const LevelNames[] = {"优秀", "优良", "中等", "及格", "差分"};

// An empty filter becomes -1, so the IN list still holds a value and matches only rows whose State
// is -1.
QString states(const QString& filter) { return filter.isEmpty() ? QStringLiteral("-1") : filter; }

// The rows through the class index whatever the planner knows (see ScoreBands.cpp).
QString where(const IndicatorScope& scope)
{
    // The unary plus leaves the value of State alone but keeps the planner from using an index on
    // it. ClassSet and the states enter the statement as text, not as parameters, so both must be
    // comma-separated numbers.
    return QStringLiteral(" From ") + db::quoteName(scope.GradeTableName) + QStringLiteral(" Where ClassID IN (") +
           scope.ClassSet + QStringLiteral(") and +State IN (") + states(scope.StateFilter) + QLatin1Char(')');
}

// A level point as a number; a subject without its points cannot be measured.
double point(const SubjectPoints& s, const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Empty text fails the conversion just as a non-number does, so a missing point stops the run
    // with a message instead of counting as 0.
    if (!ok)
        throw db::Error(QStringLiteral("科目【") + s.Name + QStringLiteral("】没有设置统计指标（优、良、中、及格、差）。"));
    return v;
}

// "-1" and every class under the parent code.
QString parentClassSet(db::Connection& shared, const QString& parentCode)
{
    // The leading -1 keeps the IN list from being empty when the parent has no classes.
    QString set = QStringLiteral("-1");
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ID From XClassStru Where UnitCode Like :C and CodeKind=1"));
    // A prefix match, so classes at any depth are found: parent code 01 takes in 0101 and 010203.
    // An empty code matches every class that has a code.
    q.paramByName(QStringLiteral("C")).setValue(parentCode + QLatin1Char('%'));
    q.open();
    for (q.first(); !q.eof(); q.next())
        set += QLatin1Char(',') + QString::number(q.fieldByName(QStringLiteral("ID")).asInteger());
    q.close();
    return set;
}

// Max and Min stay null when a subject has no scores, and are then shown as 0.00.
QString nullText(const QVariant& v) { return v.isNull() ? QStringLiteral("0.00") : FormatNumber(v.toDouble()); }

// All five counts come first, then all five rates. writeLevels fills them in pairs, which works
// because it finds each field by name.
void addLevelColumns(ds::MemTable& table)
{
    for (const char* l : LevelNames)
        table.addFieldDef(QString::fromUtf8(l) + QStringLiteral("(人)"), db::FieldType::Integer);
    for (const char* l : LevelNames)
        table.addFieldDef(QString::fromUtf8(l) + QStringLiteral("率(%)"), db::FieldType::String, 10);
}

// The five level counts and rates, level by level.
void writeLevels(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope, const SubjectPoints& s,
                 int n, const std::function<void()>& tick, const std::vector<double>* scores = nullptr)
{
    const QString column = db::quoteName(s.Name);
    // The first four levels overlap, since a score counts for each point it reaches; only the last
    // looks downwards, and it includes the point itself. With points 90, 80, 70, 60 and 40, the
    // scores 95, 85, 65 and 30 give the counts 1, 2, 2, 3 and 1, so the rates need not add up to
    // 100.
    const QString conditions[] = {column + QStringLiteral(">=:P"), column + QStringLiteral(">=:P"),
                                  column + QStringLiteral(">=:P"), column + QStringLiteral(">=:P"),
                                  column + QStringLiteral("<=:P")};
    const QString points[] = {s.ExcellencePoint, s.GoodPoint, s.MiddlingPoint, s.PassPoint, s.FailPoint};
    // The five counts from one statement over the scope.
    int counts[5] = {0, 0, 0, 0, 0};
    // Without scores neither branch runs and the counts stay 0. The points are not read then, so a
    // subject without points raises the error only once it has scores.
    if (n > 0 && scores) {
        for (int i = 0; i < 5; ++i) {
            const double p = point(s, points[i]);
            counts[i] = int(std::count_if(scores->begin(), scores->end(),
                                          [&](double x) { return i < 4 ? x >= p : x <= p; }));
        }
    } else if (n > 0) {
        // A comparison yields 1 or 0 in SQL, so Sum over it counts the rows that meet it; an empty
        // score yields null, which Sum skips.
        QString sql = QStringLiteral("Select ");
        QVariantMap params;
        for (int i = 0; i < 5; ++i) {
            const QString p = QStringLiteral("P%1").arg(i);
            QString c = conditions[i];
            // Each condition gets its own parameter, P0 to P4, because the five points differ
            // within one statement.
            c.replace(QStringLiteral(":P"), QStringLiteral(":") + p);
            sql += (i ? QStringLiteral(", Sum(") : QStringLiteral("Sum(")) + c + QLatin1Char(')');
            params.insert(p, point(s, points[i]));
        }
        db::Query q(&shared);
        q.setSql(sql + where(scope));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.open();
        for (int i = 0; i < 5 && !q.isEmpty(); ++i)
            counts[i] = q.field(i).value().toInt();
        q.close();
    }
    // Each level ticks twice, once for the count and once for the rate, which makes ten ticks for
    // the ten level columns.
    for (int i = 0; i < 5; ++i) {
        const int count = counts[i];
        const QString name = QString::fromUtf8(LevelNames[i]);
        table.fieldByName(name + QStringLiteral("(人)")).setValue(count);
        tick();
        table.fieldByName(name + QStringLiteral("率(%)"))
            .setValue(FormatRate(count, n));
        tick();
    }
}

} // namespace

// Reads one unit by its ID with a statement of its own. When there is no such row, the result is a
// ClassParent as constructed.
ClassParent GetClassParentCode(db::Connection& shared, const QString& unitId)
{
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select CodeKind, ParentCode From XClassStru Where ID=:ID"));
    q.paramByName(QStringLiteral("ID")).setValue(unitId.toLongLong());
    q.open();
    ClassParent r;
    if (!q.isEmpty()) {
        r.IsClass = q.fieldByName(QStringLiteral("CodeKind")).asInteger() == 1;
        r.ParentCode = q.fieldByName(QStringLiteral("ParentCode")).asString();
    }
    q.close();
    return r;
}

// Pools the scores of all classes under the parent into one set of sums. A large class therefore
// weighs more than a small one, which a mean of class means would not give.
ScoreSums ParentUnitSums(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                         const QString& parentCode, const QString& subject)
{
    const IndicatorScope scope{gradeTable, parentClassSet(shared, parentCode), stateFilter};
    return SubjectSpreadOf(shared, scope, subject).Sums;
}

// Reads the scores in one statement and the extremes in a second one. N counts only rows that have
// a score, so students with an empty grade lower neither the average nor the rates.
SubjectSpread SubjectSpreadOf(db::Connection& shared, const IndicatorScope& scope, const QString& subject)
{
    const QString column = db::quoteName(subject);
    SubjectSpread r;
    std::vector<double> scores;
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ") + column + where(scope) + QStringLiteral(" and (") + column +
             QStringLiteral(" Is Not Null)"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        scores.push_back(q.fieldByName(subject).asFloat());
    q.close();
    r.N = int(scores.size());
    // Leaves Max and Min null and skips the second statement.
    if (r.N == 0)
        return r;
    // The extremes as the engine orders them (a text among the numbers is the greatest).
    q.setSql(QStringLiteral("Select Max(") + column + QStringLiteral("), Min(") + column + QLatin1Char(')') + where(scope));
    q.open();
    r.Max = q.field(0).value();
    r.Min = q.field(1).value();
    q.close();
    // The sums are built from the values themselves instead of an SQL average, so that rounding
    // happens once, when the figure is formatted.
    r.Sums = SumScores(scores);
    return r;
}

namespace {

// As SubjectSpreadOf, from the scores of the scope in row order.
SubjectSpread spreadOf(const std::vector<double>& scores)
{
    SubjectSpread r;
    r.N = int(scores.size());
    // Must come before the search below: on an empty vector minmax_element returns end iterators,
    // which may not be dereferenced.
    if (r.N == 0)
        return r;
    const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
    r.Max = *hi;
    r.Min = *lo;
    r.Sums = SumScores(scores);
    return r;
}

} // namespace

// Only a class is compared with its parent; for other units the parent sums are empty and the text
// is fixed.
QString StandardScoreText(bool isClass, const SubjectSpread& s, const ScoreSums& parent)
{
    return isClass ? FormatStandardScore(s.Sums, parent) : QStringLiteral("0.000");
}

int DefineSubjectIndicatorColumns(ds::MemTable& table)
{
    // Clears the definitions first, so that columns of an earlier statistic do not remain in a
    // reused table.
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("科目"), db::FieldType::String, 50);
    addLevelColumns(table);
    for (const char* f : {"平均分", "标准差", "最高分", "最低分", "总分"})
        table.addFieldDef(QString::fromUtf8(f), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("参考人数"), db::FieldType::Integer);
    // One name, ten level columns, five figures and the head count make 17, the same number as the
    // ticks of AddSubjectIndicatorRow. A new column needs its tick there.
    return int(table.fieldDefs().size());
}

int DefineClassIndicatorColumns(ds::MemTable& table)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("单位/班级"), db::FieldType::String, 50);
    table.addFieldDef(QStringLiteral("班主任"), db::FieldType::String, 12);
    table.addFieldDef(QStringLiteral("任课教师"), db::FieldType::String, 12);
    addLevelColumns(table);
    table.addFieldDef(QStringLiteral("平均分"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("标准差"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("标准分"), db::FieldType::String, 11);
    table.addFieldDef(QStringLiteral("最高分"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("最低分"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("总分"), db::FieldType::String, 12);
    table.addFieldDef(QStringLiteral("参考人数"), db::FieldType::Integer);
    // Three names, ten level columns, six figures and the head count make 20, matching the ticks
    // of classIndicatorRow.
    return int(table.fieldDefs().size());
}

void AddSubjectIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                            const SubjectPoints& subject, const std::function<void()>& step)
{
    // step may be an empty function, and calling one would throw std::bad_function_call.
    auto tick = [&] {
        if (step)
            step();
    };
    // Read before the level columns are written because writeLevels needs N, both as the divisor
    // of the rates and to know whether there is anything to count.
    const SubjectSpread s = SubjectSpreadOf(shared, scope, subject.Name);
    table.append();
    table.fieldByName(QStringLiteral("科目")).setValue(subject.Name);
    tick();
    writeLevels(shared, table, scope, subject, s.N, tick);
    auto set = [&](const char* field, const QString& value) {
        table.fieldByName(QString::fromUtf8(field)).setValue(value);
        tick();
    };
    set("总分", FormatTotal(s.Sums));
    set("平均分", FormatMean(s.Sums));
    set("标准差", FormatDeviation(s.Sums));
    set("最高分", nullText(s.Max));
    set("最低分", nullText(s.Min));
    // Written directly because set takes text only, while this column is an integer.
    table.fieldByName(QStringLiteral("参考人数")).setValue(s.N);
    tick();
    table.post();
}

namespace {

// ParentUnitSums from the loaded scores: every class under the parent code.
ScoreSums parentSumsOf(db::Connection& shared, const QString& parentCode, const ClassScores& scores)
{
    // The class list still costs one statement here; only the scores come from memory.
    return SumScores(scores.scoresIn(parentClassSet(shared, parentCode)));
}

// The parent sums of slot i for a class row; computed once per run of rows with one parent code.
ScoreSums parentAverage(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                        const ClassParent& parent, ParentAverages& averages, const QList<QString>& subjects, int i,
                        const ClassScores* scores = nullptr,
                        const std::function<ScoreSums(const QString& parentCode, int i)>& sumsOf = {})
{
    // Returns before touching the cache, so a unit that is not a class, standing between two
    // classes of one parent, does not force the sums to be computed again.
    if (!parent.IsClass)
        return {};
    // Only the latest parent is kept. Rows with parents A, A, B, A compute three times, so the
    // cache helps most when classes of one parent stand together. Known tells a cache not yet
    // filled from one filled for an empty parent code.
    if (!averages.Known || averages.Code != parent.ParentCode) {
        averages.Code = parent.ParentCode;
        averages.Known = true;
        averages.Values.clear();
        // Fills every slot at once, since later calls for the same parent only pick by index.
        // sumsOf takes precedence, then the loaded scores, then SQL. The loaded scores ignore k,
        // so they suit only a list of one subject.
        for (int k = 0; k < subjects.size(); ++k)
            averages.Values << (sumsOf   ? sumsOf(parent.ParentCode, k)
                                : scores ? parentSumsOf(shared, parent.ParentCode, *scores)
                                         : ParentUnitSums(shared, gradeTable, stateFilter, parent.ParentCode, subjects.at(k)));
    }
    // An index outside the list gives empty sums, not a failure.
    return averages.Values.value(i);
}
} // namespace

namespace {

// Shared body of both AddClassIndicatorRow overloads. The source of the scores is chosen once at
// the top, so the spread, the parent sums and the level counts of a row come from the same place.
void classIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                       const QString& unitName, const QString& examId, const QString& unitId,
                       const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                       const QString& subjectId, const ClassScores* scores, const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    // Scores that are not usable are treated as absent for the figures, which are then read by
    // SQL. The teacher lookup below tests scores instead, so it still uses the loaded names.
    const ClassScores* loaded = scores && scores->usable ? scores : nullptr;
    const ScoreSums parentSums =
        parentAverage(shared, scope.GradeTableName, scope.StateFilter, parent, averages, {subject.Name}, 0, loaded);
    // Kept for the whole row because both the spread and the level counts read it.
    std::vector<double> values;
    if (loaded)
        values = loaded->scoresIn(scope.ClassSet);
    const SubjectSpread s = loaded ? spreadOf(values) : SubjectSpreadOf(shared, scope, subject.Name);
    table.append();
    auto set = [&](const char* field, const QVariant& value) {
        table.fieldByName(QString::fromUtf8(field)).setValue(value);
        tick();
    };
    set("单位/班级", unitName);
    // Called with -1 for the head teacher and with a subject ID for the teacher of that subject.
    auto teacher = [&](const QString& subjectOrHead) {
        return scores ? scores->teacherName(shared, examId, unitId, subjectOrHead)
                      : GetExamTeacherName(shared, examId, unitId, subjectOrHead);
    };
    set("班主任", teacher(QStringLiteral("-1")));
    set("任课教师", teacher(subjectId));
    writeLevels(shared, table, scope, subject, s.N, tick, loaded ? &values : nullptr);
    set("总分", FormatTotal(s.Sums));
    set("平均分", FormatMean(s.Sums));
    set("标准差", FormatDeviation(s.Sums));
    set("标准分", StandardScoreText(parent.IsClass, s, parentSums));
    set("最高分", nullText(s.Max));
    set("最低分", nullText(s.Min));
    set("参考人数", s.N);
    table.post();
}

} // namespace

// Reads the scores and the teachers from the database for each row.
void AddClassIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                          const QString& unitName, const QString& examId, const QString& unitId,
                          const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                          const QString& subjectId, const std::function<void()>& step)
{
    classIndicatorRow(shared, table, scope, unitName, examId, unitId, parent, averages, subject, subjectId, nullptr, step);
}

// Passes the loaded scores by address. They are used only during the call, and the caller keeps
// ownership.
void AddClassIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                          const QString& unitName, const QString& examId, const QString& unitId,
                          const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                          const QString& subjectId, const ClassScores& scores, const std::function<void()>& step)
{
    classIndicatorRow(shared, table, scope, unitName, examId, unitId, parent, averages, subject, subjectId, &scores, step);
}

QString AnalysisLabel(const QStringList& checkedSubjects)
{
    const QString p = checkedSubjects.join(QLatin1Char('/'));
    // Length is counted in GBK bytes, two for a Chinese character. 语文/数学/英语 has 14 bytes and stays
    // whole. With /物理 added it has 19, so it is cut to 15 and gets three dots, 18 bytes in all.
    if (text::gbkLength(p) > 18)
        return text::cutToGbkBytes(p, 15) + QStringLiteral("...");
    return p;
}

namespace {
// The index into this list is the level number used by AllLevelOps and allLevelPoint, so the three
// must keep one order. It is not the order of LevelNames.
const char* const AllLevels[] = {"均及格(人)", "均不及格(人)", "均优秀(人)", "均优良(人)", "均中等(人)"};

QStringList checkedNames(const AnalysisSettings& s)
{
    QStringList names;
    // Chosen and ChosenChecked are parallel. An index beyond the end of ChosenChecked reads as
    // false, so such a subject counts as unchecked.
    for (int i = 0; i < s.Chosen.size(); ++i)
        if (s.ChosenChecked.value(i))
            names << s.Chosen.at(i).Name;
    return names;
}
} // namespace

int DefineAnalysisColumns(ds::MemTable& table, const AnalysisSettings& s)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("单位/班级"), db::FieldType::String, 50);
    table.addFieldDef(QStringLiteral("班主任"), db::FieldType::String, 12);
    table.addFieldDef(QStringLiteral("单位平均分"), db::FieldType::String, 10);
    // Each chosen subject gets its three columns, checked or not. The check mark affects only the
    // label and the counts of the level columns.
    for (const SubjectPoints& p : s.Chosen) {
        table.addFieldDef(p.Name + QStringLiteral("平均分"), db::FieldType::String, 10);
        table.addFieldDef(p.Name + QStringLiteral("标准差"), db::FieldType::String, 10);
        table.addFieldDef(p.Name + QStringLiteral("标准分"), db::FieldType::String, 11);
    }
    const QString label = AnalysisLabel(checkedNames(s));
    for (const char* l : AllLevels)
        table.addFieldDef(label + QString::fromUtf8(l), db::FieldType::Integer);
    // Three fixed columns, three per chosen subject and five levels: two chosen subjects give 3 +
    // 6 + 5 = 14.
    return int(table.fieldDefs().size());
}

// Averages over single grades, not over subject averages. Grades 80 and 90 in one subject and 40
// in another give 210 / 3 = 70.00, while the mean of the two subject averages would be 62.50.
QString UnitAverageOverSubjects(db::Connection& shared, const IndicatorScope& scope,
                                const QList<SubjectPoints>& subjects)
{
    ScoreSums all;
    for (const SubjectPoints& p : subjects)
        all = AddScoreSums(all, SubjectSpreadOf(shared, scope, p.Name).Sums);
    return FormatMean(all);
}

namespace {

// The five all-level conditions of the checked subjects: column, operator (>= or <) and point.
struct AllLevelTest {
    // Filled with the position in AnalysisScores::subjects, which is also the offset of the
    // subject's score within a student's block of values.
    int subject; // index into the chosen subjects
    bool below;
    double point;
};

// Only level 1 tests downwards. The loaded route states the same rule as l == 1, so both must
// change together.
const char* const AllLevelOps[] = {">=", "<", ">=", ">=", ">="};

QString allLevelPoint(const SubjectPoints& p, int level)
{
    // Levels 0 and 1 share the pass point but are not complements: with a pass point of 60 in two
    // subjects, a student with 75 and 50 is counted in neither.
    const QString pts[] = {p.PassPoint, p.PassPoint, p.ExcellencePoint, p.GoodPoint, p.MiddlingPoint};
    return pts[level];
}

// One row of the analysis; the figures of a subject come from sums(name), the counts from count(level).
void analysisRow(ds::MemTable& table, const AnalysisSettings& s, const QString& unitName, const QString& headTeacher,
                 const ClassParent& parent, const std::function<SubjectSpread(const QString&)>& spread,
                 const std::function<ScoreSums(int i)>& parentSums, const std::function<int(int level)>& count,
                 const std::function<void()>& step)
{
    // One tick per field, 8 plus 3 for each chosen subject, equal to the column count from
    // DefineAnalysisColumns.
    auto tick = [&] {
        if (step)
            step();
    };
    table.append();
    auto set = [&](const QString& field, const QVariant& value) {
        table.fieldByName(field).setValue(value);
        tick();
    };
    set(QStringLiteral("单位/班级"), unitName);
    set(QStringLiteral("班主任"), headTeacher);
    // The unit average runs over the listed subjects, while the columns that follow run over the
    // chosen ones, so the two lists may differ.
    ScoreSums all;
    for (const SubjectPoints& p : s.Listed)
        all = AddScoreSums(all, spread(p.Name).Sums);
    set(QStringLiteral("单位平均分"), FormatMean(all));
    for (int i = 0; i < s.Chosen.size(); ++i) {
        const QString& name = s.Chosen.at(i).Name;
        const ScoreSums parentOf = parentSums(i);
        const SubjectSpread sp = spread(name);
        set(name + QStringLiteral("平均分"), FormatMean(sp.Sums));
        set(name + QStringLiteral("标准差"), FormatDeviation(sp.Sums));
        set(name + QStringLiteral("标准分"), StandardScoreText(parent.IsClass, sp, parentOf));
    }
    // Must be built exactly as in DefineAnalysisColumns, or the level fields would not be found by
    // name.
    const QString label = AnalysisLabel(checkedNames(s));
    for (int l = 0; l < 5; ++l)
        set(label + QString::fromUtf8(AllLevels[l]), count(l));
    table.post();
}

// Includes the unchecked subjects, so that slot i of the parent sums belongs to the chosen subject
// i.
QStringList chosenNamesOf(const AnalysisSettings& s)
{
    QStringList names;
    for (const SubjectPoints& p : s.Chosen)
        names << p.Name;
    return names;
}

} // namespace

// The SQL route: two statements for a subject with scores, and one for each level count. The
// conditions are prepared before the row is appended, so a missing point raises its error before a
// row is begun.
void AddAnalysisRow(db::Connection& shared, ds::MemTable& table, const AnalysisSettings& s, const QString& classSet,
                    const QString& unitName, const QString& unitId, const ClassParent& parent,
                    ParentAverages& averages, const std::function<void()>& step)
{
    const IndicatorScope scope{s.GradeTableName, classSet, s.StateFilter};
    const QStringList chosenNames = chosenNamesOf(s);

    // Every checked subject must reach the level; an empty score reaches none.
    QVariantMap params;
    QStringList conditions[5];
    for (int i = 0; i < s.Chosen.size(); ++i) {
        // An unchecked subject takes no part in the level counts, so its points are not read and
        // may be missing.
        if (!s.ChosenChecked.value(i))
            continue;
        const SubjectPoints& p = s.Chosen.at(i);
        const QString column = db::quoteName(p.Name);
        // Names have the form P0_1, for subject 0 at level 1. The underscore keeps the two numbers
        // apart, so the suffix test further down cannot mistake a subject number for a level.
        const QString key = QStringLiteral("P%1_").arg(i);
        for (int l = 0; l < 5; ++l) {
            const QString name = key + QString::number(l);
            conditions[l] << QStringLiteral(" (") + column + QString::fromLatin1(AllLevelOps[l]) + QLatin1Char(':') + name +
                                 QLatin1Char(')');
            params.insert(name, point(p, allLevelPoint(p, l)));
        }
    }
    // A subject can be both listed and chosen; the cache makes the row read it once.
    QHash<QString, SubjectSpread> spreads;
    auto spread = [&](const QString& name) {
        if (!spreads.contains(name))
            spreads.insert(name, SubjectSpreadOf(shared, scope, name));
        return spreads.value(name);
    };
    analysisRow(
        table, s, unitName, GetExamTeacherName(shared, s.ExamID, unitId, QStringLiteral("-1")), parent, spread,
        [&](int i) { return parentAverage(shared, s.GradeTableName, s.StateFilter, parent, averages, chosenNames, i); },
        [&](int l) {
            // With no checked subject the parentheses in the statement would be empty and the SQL
            // invalid; the count is 0 instead.
            if (conditions[l].isEmpty())
                return 0;
            // Hands over only the parameters this level's statement names. For level 1 that is
            // P0_1, P1_1 and so on.
            QVariantMap used;
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                if (it.key().endsWith(QLatin1Char('_') + QString::number(l)))
                    used.insert(it.key(), it.value());
            return shared
                .scalar(QStringLiteral("Select Count(ID)") + where(scope) + QStringLiteral(" and (") +
                            conditions[l].join(QStringLiteral(" and")) + QStringLiteral(" )"),
                        used)
                .toInt();
        },
        step);
}

// Reads the whole grade table in one pass for the counted states, without a class filter, because
// the parent sums need classes outside the chosen units as well.
AnalysisScores LoadAnalysisScores(db::Connection& shared, const AnalysisSettings& s)
{
    AnalysisScores out(shared);
    // Joins both lists without duplicates. The position in the result fixes the column order here
    // and the offsets used later by AddAnalysisRow.
    for (const QList<SubjectPoints>* list : {&s.Listed, &s.Chosen})
        for (const SubjectPoints& p : *list)
            if (!out.subjects.contains(p.Name))
                out.subjects << p.Name;
    // Done before the scores are read, so the teacher names are there even when the scores turn
    // out not to be usable.
    LoadExamTeachers(shared, s.ExamID, out.teachers);
    // No grades are needed without subjects. byClass stays empty, so loops that advance by the
    // number of subjects have no rows to run over.
    if (out.subjects.isEmpty()) {
        out.usable = true;
        return out;
    }
    // Each subject takes two result columns, the value and its storage type. Subject j has its
    // value in column 1 + 2j and its type in 2 + 2j, so subject 2 uses columns 5 and 6.
    QString sql = QStringLiteral("Select ClassID");
    for (const QString& name : out.subjects)
        sql += QStringLiteral(", ") + db::quoteName(name) + QStringLiteral(", typeof(") + db::quoteName(name) + QLatin1Char(')');
    sql += QStringLiteral(" From ") + db::quoteName(s.GradeTableName) + QStringLiteral(" Where +State IN (") +
           states(s.StateFilter) + QStringLiteral(") Order By ClassID, ID");
    const int m = int(out.subjects.size());
    std::vector<std::vector<double>> bySubject(static_cast<size_t>(m));
    db::Query q(&shared);
    q.setSql(sql);
    q.open();
    out.usable = true;
    for (q.first(); !q.eof(); q.next()) {
        // One flat vector per class with m values per student: student t has subject j at t * m +
        // j.
        std::vector<double>& row = out.byClass[q.field(0).value().toLongLong()];
        for (int j = 0; j < m; ++j) {
            const QString type = q.field(2 + 2 * j).asString();
            // An empty score still takes its place as NaN. Skipping it would shift the values of
            // all later subjects and students in the vector.
            if (type == QLatin1String("null")) {
                row.push_back(std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            if (type != QLatin1String("integer") && type != QLatin1String("real")) {
                out.usable = false; // a text compares as the engine compares it: the rows count in SQL
                break;
            }
            const double x = q.field(1 + 2 * j).value().toDouble();
            row.push_back(x);
            bySubject[size_t(j)].push_back(x);
        }
        if (!out.usable)
            break;
    }
    q.close();
    // The pass may have stopped in the middle of a student, so the partial data is dropped and the
    // rows are computed by SQL.
    if (!out.usable) {
        out.byClass.clear();
        return out;
    }
    // Decimals are taken per subject over all loaded scores, so a class and its parent are summed
    // in the same unit and no row has to work them out again.
    for (const std::vector<double>& v : bySubject)
        out.decimals << ScoreDecimals(v);
    return out;
}

void AddAnalysisRow(db::Connection& shared, ds::MemTable& table, const AnalysisSettings& s, const QString& classSet,
                    const QString& unitName, const QString& unitId, const ClassParent& parent,
                    ParentAverages& averages, const AnalysisScores& scores, const std::function<void()>& step)
{
    // Falls back to the overload that queries for each row, with the same cache of parent sums.
    if (!scores.usable) {
        AddAnalysisRow(shared, table, s, classSet, unitName, unitId, parent, averages, step);
        return;
    }
    const int m = int(scores.subjects.size());
    // The rows of the classes of a set, class by class.
    auto rowsOf = [&](const QString& set) {
        // Points into scores.byClass without copying, so the result is valid only as long as
        // scores is unchanged.
        std::vector<const std::vector<double>*> rows;
        std::vector<qint64> ids;
        for (const QString& part : set.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids.push_back(part.trimmed().toLongLong());
        // Sorting and removing duplicates makes a class listed twice count once, as an SQL IN list
        // would, and keeps the classes in ascending order.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (qint64 id : ids) {
            // A class without loaded grade rows, like the leading -1 of the set, normally has no
            // entry and is passed over.
            const auto it = scores.byClass.find(id);
            if (it != scores.byClass.end())
                rows.push_back(&it->second);
        }
        return rows;
    };
    // Walks one subject through the flat vectors: with m = 3 and j = 1 it reads positions 1, 4, 7
    // and so on, leaving out the NaN of empty scores.
    auto sumsOf = [&](const std::vector<const std::vector<double>*>& rows, int j) {
        std::vector<double> v;
        for (const std::vector<double>* r : rows)
            for (size_t k = size_t(j); k < r->size(); k += size_t(m))
                if (!std::isnan((*r)[k]))
                    v.push_back((*r)[k]);
        return SumScores(v, scores.decimals.value(j));
    };
    const auto rows = rowsOf(classSet);
    QHash<QString, SubjectSpread> spreads;
    auto spread = [&](const QString& name) {
        if (!spreads.contains(name)) {
            SubjectSpread sp;
            // The name must be among the loaded subjects, so s has to be the settings the scores
            // were loaded with. Max and Min are left null because the analysis has no columns for
            // them.
            sp.Sums = sumsOf(rows, int(scores.subjects.indexOf(name)));
            sp.N = sp.Sums.N;
            spreads.insert(name, sp);
        }
        return spreads.value(name);
    };

    // One list of tests per level, built before the row is appended so that a missing point raises
    // its error first.
    std::vector<AllLevelTest> tests[5];
    for (int i = 0; i < s.Chosen.size(); ++i) {
        if (!s.ChosenChecked.value(i))
            continue;
        const SubjectPoints& p = s.Chosen.at(i);
        for (int l = 0; l < 5; ++l)
            tests[l].push_back({int(scores.subjects.indexOf(p.Name)), l == 1, point(p, allLevelPoint(p, l))});
    }
    const QStringList chosenNames = chosenNamesOf(s);
    analysisRow(
        table, s, unitName, scores.teachers.teacherName(shared, s.ExamID, unitId, QStringLiteral("-1")), parent, spread,
        [&](int i) {
            return parentAverage(shared, s.GradeTableName, s.StateFilter, parent, averages, chosenNames, i, nullptr,
                                 [&](const QString& parentCode, int k) {
                                     // The parent's classes come from the loaded unit tree and
                                     // their scores from memory, so this route needs no statement
                                     // for the parent sums.
                                     return sumsOf(rowsOf(scores.tree.classSet(parentCode)),
                                                   int(scores.subjects.indexOf(chosenNames.at(k))));
                                 });
        },
        [&](int l) {
            // all_of over an empty list is true, so without this check each student would be
            // counted when no subject is checked.
            if (tests[l].empty())
                return 0;
            int n = 0;
            // Takes one block of m values per student and adds 1 when all tests hold. With two
            // checked subjects and pass points of 60, the blocks 75, 80 and 75, 50 count one
            // student for level 0.
            for (const std::vector<double>* r : rows)
                for (size_t k = 0; k + size_t(m) <= r->size(); k += size_t(m))
                    n += std::all_of(tests[l].begin(), tests[l].end(), [&](const AllLevelTest& t) {
                        const double x = (*r)[k + size_t(t.subject)]; // NaN reaches nothing
                        return t.below ? x < t.point : x >= t.point;
                    });
            return n;
        },
        step);
}

} // namespace markvane
