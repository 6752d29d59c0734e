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

namespace markvane {

namespace {

const char* const LevelNames[] = {"优秀", "优良", "中等", "及格", "差分"};

QString states(const QString& filter) { return filter.isEmpty() ? QStringLiteral("-1") : filter; }

// The rows through the class index whatever the planner knows (see ScoreBands.cpp).
QString where(const IndicatorScope& scope)
{
    return QStringLiteral(" From ") + db::quoteName(scope.GradeTableName) + QStringLiteral(" Where ClassID IN (") +
           scope.ClassSet + QStringLiteral(") and +State IN (") + states(scope.StateFilter) + QLatin1Char(')');
}

// A level point as a number; a subject without its points cannot be measured.
double point(const SubjectPoints& s, const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("科目【") + s.Name + QStringLiteral("】没有设置统计指标（优、良、中、及格、差）。"));
    return v;
}

// "-1" and every class under the parent code.
QString parentClassSet(db::Connection& shared, const QString& parentCode)
{
    QString set = QStringLiteral("-1");
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ID From XClassStru Where UnitCode Like :C and CodeKind=1"));
    q.paramByName(QStringLiteral("C")).setValue(parentCode + QLatin1Char('%'));
    q.open();
    for (q.first(); !q.eof(); q.next())
        set += QLatin1Char(',') + QString::number(q.fieldByName(QStringLiteral("ID")).asInteger());
    q.close();
    return set;
}

QString nullText(const QVariant& v) { return v.isNull() ? QStringLiteral("0.00") : FormatNumber(v.toDouble()); }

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
    const QString conditions[] = {column + QStringLiteral(">=:P"), column + QStringLiteral(">=:P"),
                                  column + QStringLiteral(">=:P"), column + QStringLiteral(">=:P"),
                                  column + QStringLiteral("<=:P")};
    const QString points[] = {s.ExcellencePoint, s.GoodPoint, s.MiddlingPoint, s.PassPoint, s.FailPoint};
    // The five counts from one statement over the scope.
    int counts[5] = {0, 0, 0, 0, 0};
    if (n > 0 && scores) {
        for (int i = 0; i < 5; ++i) {
            const double p = point(s, points[i]);
            counts[i] = int(std::count_if(scores->begin(), scores->end(),
                                          [&](double x) { return i < 4 ? x >= p : x <= p; }));
        }
    } else if (n > 0) {
        QString sql = QStringLiteral("Select ");
        QVariantMap params;
        for (int i = 0; i < 5; ++i) {
            const QString p = QStringLiteral("P%1").arg(i);
            QString c = conditions[i];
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
    for (int i = 0; i < 5; ++i) {
        const int count = counts[i];
        const QString name = QString::fromUtf8(LevelNames[i]);
        table.fieldByName(name + QStringLiteral("(人)")).setValue(count);
        tick();
        table.fieldByName(name + QStringLiteral("率(%)"))
            .setValue(n > 0 ? FormatNumber(double(count) / n * 100) : QStringLiteral("0.00"));
        tick();
    }
}

} // namespace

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

float ParentUnitAverage(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                        const QString& parentCode, const QString& subject)
{
    const QString set = parentClassSet(shared, parentCode);
    const IndicatorScope scope{gradeTable, set, stateFilter};
    const QString column = db::quoteName(subject);
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select Count(") + column + QStringLiteral("), Sum(") + column + QLatin1Char(')') + where(scope));
    q.open();
    const int n = q.isEmpty() ? 0 : q.field(0).value().toInt();
    const double sum = n == 0 ? 0 : q.field(1).value().toDouble();
    q.close();
    if (n == 0)
        return 0;
    return float(sum / n);
}

SubjectSpread SubjectSpreadOf(db::Connection& shared, const IndicatorScope& scope, const QString& subject)
{
    const QString column = db::quoteName(subject);
    SubjectSpread r;
    QList<double> scores;
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ") + column + where(scope) + QStringLiteral(" and (") + column +
             QStringLiteral(" Is Not Null)"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        scores << q.fieldByName(subject).asFloat();
    q.close();
    r.N = int(scores.size());
    if (r.N == 0)
        return r;
    q.setSql(QStringLiteral("Select Sum(") + column + QStringLiteral("), Max(") + column + QStringLiteral("), Min(") + column +
             QLatin1Char(')') + where(scope));
    q.open();
    r.Sum = q.field(0).value();
    r.Max = q.field(1).value();
    r.Min = q.field(2).value();
    q.close();
    r.Average = float(r.Sum.toDouble() / r.N);
    float acc = 0;
    for (double x : scores)
        acc += float((x - r.Average) * (x - r.Average));
    r.Deviation = std::sqrt(acc / float(r.N));
    return r;
}

namespace {

// As SubjectSpreadOf, from the scores of the scope in row order.
SubjectSpread spreadOf(const std::vector<double>& scores)
{
    SubjectSpread r;
    r.N = int(scores.size());
    if (r.N == 0)
        return r;
    double sum = 0;
    for (double x : scores)
        sum += x;
    const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
    r.Sum = sum;
    r.Max = *hi;
    r.Min = *lo;
    r.Average = float(sum / r.N);
    float acc = 0;
    for (double x : scores)
        acc += float((x - r.Average) * (x - r.Average));
    r.Deviation = std::sqrt(acc / float(r.N));
    return r;
}

} // namespace

float StandardScore(bool isClass, const SubjectSpread& s, float parentAverage)
{
    if (!isClass || s.N == 0 || s.Deviation == 0)
        return 0;
    return (s.Average - parentAverage) / s.Deviation;
}

int DefineSubjectIndicatorColumns(ds::MemTable& table)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("科目"), db::FieldType::String, 50);
    addLevelColumns(table);
    for (const char* f : {"平均分", "标准差", "最高分", "最低分", "总分"})
        table.addFieldDef(QString::fromUtf8(f), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("参考人数"), db::FieldType::Integer);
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
    return int(table.fieldDefs().size());
}

void AddSubjectIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                            const SubjectPoints& subject, const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    const SubjectSpread s = SubjectSpreadOf(shared, scope, subject.Name);
    table.append();
    table.fieldByName(QStringLiteral("科目")).setValue(subject.Name);
    tick();
    writeLevels(shared, table, scope, subject, s.N, tick);
    auto set = [&](const char* field, const QString& value) {
        table.fieldByName(QString::fromUtf8(field)).setValue(value);
        tick();
    };
    set("总分", nullText(s.Sum));
    set("平均分", FormatAverage(s.Average));
    set("标准差", FormatAverage(s.Deviation));
    set("最高分", nullText(s.Max));
    set("最低分", nullText(s.Min));
    table.fieldByName(QStringLiteral("参考人数")).setValue(s.N);
    tick();
    table.post();
}

namespace {

// ParentUnitAverage from the loaded scores: every class under the parent code.
float parentAverageOf(db::Connection& shared, const QString& parentCode, const ClassScores& scores)
{
    const QString set = parentClassSet(shared, parentCode);
    const std::vector<double> v = scores.scoresIn(set);
    if (v.empty())
        return 0;
    double sum = 0;
    for (double x : v)
        sum += x;
    return float(sum / double(v.size()));
}

// The parent average of slot i for a class row; computed once per run of rows with one parent code.
float parentAverage(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                    const ClassParent& parent, ParentAverages& averages, const QList<QString>& subjects, int i,
                    const ClassScores* scores = nullptr)
{
    if (!parent.IsClass)
        return 0;
    if (!averages.Known || averages.Code != parent.ParentCode) {
        averages.Code = parent.ParentCode;
        averages.Known = true;
        averages.Values.clear();
        for (const QString& s : subjects)
            averages.Values << (scores ? parentAverageOf(shared, parent.ParentCode, *scores)
                                       : ParentUnitAverage(shared, gradeTable, stateFilter, parent.ParentCode, s));
    }
    return averages.Values.value(i);
}
} // namespace

namespace {

void classIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                       const QString& unitName, const QString& examId, const QString& unitId,
                       const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                       const QString& subjectId, const ClassScores* scores, const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    const ClassScores* loaded = scores && scores->usable ? scores : nullptr;
    const float parentAvg =
        parentAverage(shared, scope.GradeTableName, scope.StateFilter, parent, averages, {subject.Name}, 0, loaded);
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
    auto teacher = [&](const QString& subjectOrHead) {
        return scores ? scores->teacherName(shared, examId, unitId, subjectOrHead)
                      : GetExamTeacherName(shared, examId, unitId, subjectOrHead);
    };
    set("班主任", teacher(QStringLiteral("-1")));
    set("任课教师", teacher(subjectId));
    writeLevels(shared, table, scope, subject, s.N, tick, loaded ? &values : nullptr);
    set("总分", nullText(s.Sum));
    set("平均分", FormatAverage(s.Average));
    set("标准差", FormatAverage(s.Deviation));
    set("标准分", FormatStandardScore(StandardScore(parent.IsClass, s, parentAvg)));
    set("最高分", nullText(s.Max));
    set("最低分", nullText(s.Min));
    set("参考人数", s.N);
    table.post();
}

} // namespace

void AddClassIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                          const QString& unitName, const QString& examId, const QString& unitId,
                          const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                          const QString& subjectId, const std::function<void()>& step)
{
    classIndicatorRow(shared, table, scope, unitName, examId, unitId, parent, averages, subject, subjectId, nullptr, step);
}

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
    if (text::gbkLength(p) > 18)
        return text::cutToGbkBytes(p, 15) + QStringLiteral("...");
    return p;
}

namespace {
const char* const AllLevels[] = {"均及格(人)", "均不及格(人)", "均优秀(人)", "均优良(人)", "均中等(人)"};

QStringList checkedNames(const AnalysisSettings& s)
{
    QStringList names;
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
    for (const SubjectPoints& p : s.Chosen) {
        table.addFieldDef(p.Name + QStringLiteral("平均分"), db::FieldType::String, 10);
        table.addFieldDef(p.Name + QStringLiteral("标准差"), db::FieldType::String, 10);
        table.addFieldDef(p.Name + QStringLiteral("标准分"), db::FieldType::String, 11);
    }
    const QString label = AnalysisLabel(checkedNames(s));
    for (const char* l : AllLevels)
        table.addFieldDef(label + QString::fromUtf8(l), db::FieldType::Integer);
    return int(table.fieldDefs().size());
}

QString UnitAverageOverSubjects(db::Connection& shared, const IndicatorScope& scope,
                                const QList<SubjectPoints>& subjects)
{
    float total = 0;
    int count = 0;
    for (const SubjectPoints& p : subjects) {
        const QString column = db::quoteName(p.Name);
        const QVariant sum = shared.scalar(QStringLiteral("Select Sum(") + column + QLatin1Char(')') + where(scope));
        if (!sum.isNull())
            total += float(sum.toDouble());
        count += shared
                     .scalar(QStringLiteral("Select Count(ID)") + where(scope) + QStringLiteral(" and ") + column +
                             QStringLiteral(" Is Not Null"))
                     .toInt();
    }
    return count == 0 ? QStringLiteral("0.00") : FormatAverage(total / float(count));
}

void AddAnalysisRow(db::Connection& shared, ds::MemTable& table, const AnalysisSettings& s, const QString& classSet,
                    const QString& unitName, const QString& unitId, const ClassParent& parent,
                    ParentAverages& averages, const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    const IndicatorScope scope{s.GradeTableName, classSet, s.StateFilter};
    QStringList chosenNames;
    for (const SubjectPoints& p : s.Chosen)
        chosenNames << p.Name;

    table.append();
    auto set = [&](const QString& field, const QVariant& value) {
        table.fieldByName(field).setValue(value);
        tick();
    };
    set(QStringLiteral("单位/班级"), unitName);
    set(QStringLiteral("班主任"), GetExamTeacherName(shared, s.ExamID, unitId, QStringLiteral("-1")));
    set(QStringLiteral("单位平均分"), UnitAverageOverSubjects(shared, scope, s.Listed));
    for (int i = 0; i < s.Chosen.size(); ++i) {
        const QString& name = s.Chosen.at(i).Name;
        const float parentAvg = parentAverage(shared, s.GradeTableName, s.StateFilter, parent, averages, chosenNames, i);
        const SubjectSpread sp = SubjectSpreadOf(shared, scope, name);
        set(name + QStringLiteral("平均分"), FormatAverage(sp.Average));
        set(name + QStringLiteral("标准差"), FormatAverage(sp.Deviation));
        set(name + QStringLiteral("标准分"), FormatStandardScore(StandardScore(parent.IsClass, sp, parentAvg)));
    }

    // Every checked subject must reach the level; an empty score reaches none.
    QVariantMap params;
    QStringList conditions[5];
    for (int i = 0; i < s.Chosen.size(); ++i) {
        if (!s.ChosenChecked.value(i))
            continue;
        const SubjectPoints& p = s.Chosen.at(i);
        const QString column = db::quoteName(p.Name);
        const QString key = QStringLiteral("P%1_").arg(i);
        const QString ops[] = {QStringLiteral(">="), QStringLiteral("<"), QStringLiteral(">="), QStringLiteral(">="),
                               QStringLiteral(">=")};
        const QString pts[] = {p.PassPoint, p.PassPoint, p.ExcellencePoint, p.GoodPoint, p.MiddlingPoint};
        for (int l = 0; l < 5; ++l) {
            const QString name = key + QString::number(l);
            conditions[l] << QStringLiteral(" (") + column + ops[l] + QLatin1Char(':') + name + QLatin1Char(')');
            params.insert(name, point(p, pts[l]));
        }
    }
    const QString label = AnalysisLabel(checkedNames(s));
    for (int l = 0; l < 5; ++l) {
        int n = 0;
        if (!conditions[l].isEmpty()) {
            QVariantMap used;
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                if (it.key().endsWith(QLatin1Char('_') + QString::number(l)))
                    used.insert(it.key(), it.value());
            n = shared
                    .scalar(QStringLiteral("Select Count(ID)") + where(scope) + QStringLiteral(" and (") +
                                conditions[l].join(QStringLiteral(" and")) + QStringLiteral(" )"),
                            used)
                    .toInt();
        }
        set(label + QString::fromUtf8(AllLevels[l]), n);
    }
    table.post();
}

} // namespace markvane
