#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

#include "grade/statistics/GradeStats.h"
#include "grade/statistics/ScoreBands.h"

// Level counts, averages, deviations and standard scores of subjects, per subject over all chosen
// units, per unit for one subject, and the comprehensive analysis of several subjects per unit.
namespace markvane {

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

// The subject's grades over every class under the parent unit, whose average the standard scores use.
ScoreSums ParentUnitSums(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                         const QString& parentCode, const QString& subject);

// A subject's non-empty scores: their sums (average, population deviation, total) and extremes.
struct SubjectSpread {
    int N = 0;
    ScoreSums Sums;
    QVariant Max, Min; // null when there is no score
};
SubjectSpread SubjectSpreadOf(db::Connection& shared, const IndicatorScope& scope, const QString& subject);

// (average - parent average) / deviation for a class with scores and a deviation, "0.000" otherwise.
QString StandardScoreText(bool isClass, const SubjectSpread& s, const ScoreSums& parent);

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
    QList<ScoreSums> Values;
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

// The listed and chosen subjects' scores of the counted students, read in one statement row by row
// and class by class, with the unit tree and the exam's teachers, so that the analysis counts each
// unit from its classes. Usable only when every score is a number (as ClassScores).
struct AnalysisScores {
    bool usable = false;
    QStringList subjects;                          // the columns of a row, in this order
    QList<int> decimals;                           // per subject, over all its scores
    std::map<qint64, std::vector<double>> byClass; // rows of subjects.size() values, NaN where empty
    ClassScores teachers;                          // only its teacher lookups
    UnitDirectory tree;
    explicit AnalysisScores(db::Connection& shared) : tree(shared) {}
};
AnalysisScores LoadAnalysisScores(db::Connection& shared, const AnalysisSettings& s);

// The same row, counted from the loaded scores (when usable).
void AddAnalysisRow(db::Connection& shared, ds::MemTable& table, const AnalysisSettings& s, const QString& classSet,
                    const QString& unitName, const QString& unitId, const ClassParent& parent,
                    ParentAverages& averages, const AnalysisScores& scores, const std::function<void()>& step = {});

} // namespace markvane
