#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db {
class Connection;
}
namespace ds {
class MemTable;
}

// Level counts, averages, deviations and standard scores of subjects, per subject over all chosen
// units, per unit for one subject, and the comprehensive analysis of several subjects per unit.
namespace markvane {

struct ClassScores; // ScoreBands.h

// A subject with its level points as the subject list shows them (满分, 优, 良, 中, 及格, 差).
struct SubjectPoints {
    QString Name;
    QString MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint;
};

// The rows a statistic counts: grade table, class set ("-1,..."), state filter ("3,5").
struct IndicatorScope {
    QString GradeTableName;
    QString ClassSet;
    QString StateFilter;
};

// Whether the XClassStru row with that ID is a class, and its ParentCode (also for other units);
// false and empty when there is no row.
struct ClassParent {
    bool IsClass = false;
    QString ParentCode;
};
ClassParent GetClassParentCode(db::Connection& shared, const QString& unitId);

// The subject's average over every class under the parent unit; 0 when there is no score.
float ParentUnitAverage(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                        const QString& parentCode, const QString& subject);

// Average and population deviation of a subject's non-empty scores, both single precision.
struct SubjectSpread {
    int N = 0;
    float Average = 0;
    float Deviation = 0;
    QVariant Sum, Max, Min; // null when there is no score
};
SubjectSpread SubjectSpreadOf(db::Connection& shared, const IndicatorScope& scope, const QString& subject);

// (average - parent average) / deviation for a class with scores and a deviation, 0 otherwise.
float StandardScore(bool isClass, const SubjectSpread& s, float parentAverage);

// 科目, five counts, five rates, 平均分, 标准差, 最高分, 最低分, 总分, 参考人数.
int DefineSubjectIndicatorColumns(ds::MemTable& table);
// 单位/班级, 班主任, 任课教师, five counts, five rates, 平均分, 标准差, 标准分, 最高分, 最低分, 总分, 参考人数.
int DefineClassIndicatorColumns(ds::MemTable& table);

// One row of the subject statistic; step runs once per field written.
void AddSubjectIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                            const SubjectPoints& subject, const std::function<void()>& step = {});

// Parent averages of one run, reused while consecutive class rows share the parent code.
struct ParentAverages {
    QString Code;
    bool Known = false;
    QList<float> Values;
};

// One row of the class statistic for a unit (its class set in the scope).
void AddClassIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                          const QString& unitName, const QString& examId, const QString& unitId,
                          const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                          const QString& subjectId, const std::function<void()>& step = {});

// The same, counted from the subject's scores loaded once for the statistic (LoadClassScores, when
// usable): each unit's figures from its classes' scores, in the same order of rows.
void AddClassIndicatorRow(db::Connection& shared, ds::MemTable& table, const IndicatorScope& scope,
                          const QString& unitName, const QString& examId, const QString& unitId,
                          const ClassParent& parent, ParentAverages& averages, const SubjectPoints& subject,
                          const QString& subjectId, const ClassScores& scores, const std::function<void()>& step = {});

// ---- Comprehensive analysis ----

// The checked subjects' captions joined with "/", cut to 15 bytes and "..." beyond 18 bytes (GBK).
QString AnalysisLabel(const QStringList& checkedSubjects);

struct AnalysisSettings {
    QString GradeTableName;
    QString ExamID;
    QString StateFilter;
    QList<SubjectPoints> Listed;  // every subject of the exam's list (unit average)
    QList<SubjectPoints> Chosen;  // the chosen subjects, each with three columns
    QList<bool> ChosenChecked;    // which chosen subjects enter the five counts
};

// 单位/班级, 班主任, 单位平均分, three columns per chosen subject, five all-level counts.
int DefineAnalysisColumns(ds::MemTable& table, const AnalysisSettings& s);

// The unit's average over every listed subject, each score counted once; "0.00" without scores.
QString UnitAverageOverSubjects(db::Connection& shared, const IndicatorScope& scope,
                                const QList<SubjectPoints>& subjects);

void AddAnalysisRow(db::Connection& shared, ds::MemTable& table, const AnalysisSettings& s, const QString& classSet,
                    const QString& unitName, const QString& unitId, const ClassParent& parent,
                    ParentAverages& averages, const std::function<void()>& step = {});

} // namespace markvane
