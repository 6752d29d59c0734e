#pragma once
#include "grade/statistics/GradeStats.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

// Counts of students inside score bands, per subject over all chosen units, or per unit for one
// subject; both ends of a band count.
namespace markvane {

struct ScoreBand {
    int lower = 0;
    int upper = 0;
};

// Bounds as typed: both whole numbers, swapped when the lower is greater. False for anything else.
bool MakeScoreBand(const QString& lower, const QString& upper, ScoreBand& band);
// lower + "分～" + upper + "分(人)".
QString BandCaption(const ScoreBand& band);

// The XClassStru ID of the unit with exactly this code, "0" when there is none.
QString GetUnitID(db::Connection& shared, const QString& unitCode);
// The teacher of the subject in the class for the exam (subject "-1": the head teacher); empty when none.
QString GetExamTeacherName(db::Connection& shared, const QString& examId, const QString& classId,
                           const QString& subjectId);

// 科目, one column per band, 最高分, 最低分. Answers the number of columns.
int DefineSubjectBandColumns(ds::MemTable& table, const QList<ScoreBand>& bands);
// 单位/班级, 班主任, 任课教师, one column per band, 最高分, 最低分, 参考人数.
int DefineClassBandColumns(ds::MemTable& table, const QList<ScoreBand>& bands);

struct BandScope {
    QString GradeTableName;
    QString ClassSet;
    QString StateFilter;
    QList<ScoreBand> bands;
};

// One subject's scores of the counted students, per class in row order, read in one statement, so
// that a statistic of many units counts each unit from its classes instead of scanning again. Usable
// only when every score is a number (a text in a numeric column compares as the engine compares).
struct ClassScores {
    bool usable = false;
    std::map<qint64, std::vector<double>> byClass; // ascending ClassID
    // The scores of the classes of a class set ("-1,..."), class by class in ascending ID.
    std::vector<double> scoresIn(const QString& classSet) const;
    // The exam's teachers, read with the scores when an exam is given: as GetExamTeacherName answers.
    QString examId;
    QHash<QString, QString> teachers; // "classId/subjectId" -> the first row's name
    QString teacherName(db::Connection& shared, const QString& exam, const QString& classId,
                        const QString& subjectId) const;
};
ClassScores LoadClassScores(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                            const QString& subject, const QString& examId = {});
// The exam's teachers into the lookups of out.
void LoadExamTeachers(db::Connection& shared, const QString& examId, ClassScores& out);

// One row of the subject statistic; step runs once per field written.
void AddSubjectBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& subject,
                       const std::function<void()>& step = {});
// One row of the class statistic for a unit (its class set in the scope).
void AddClassBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                     const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                     const std::function<void()>& step = {});
// The same, counted from the subject's scores loaded once for the statistic (when usable).
void AddClassBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                     const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                     const ClassScores& scores, const std::function<void()>& step = {});

} // namespace markvane
