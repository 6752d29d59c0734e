// The centre's runs of the indicator statistics and the comprehensive analysis.
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "grade/statistics/DSelProjectAllPass.h"
#include "grade/statistics/DSelProjectTarget.h"
#include "grade/statistics/DSelSubjectTarget.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "grade/statistics/Indicators.h"
#include "grade/statistics/ScoreBands.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

namespace markvane {

// Adds one row per checked subject. The chosen units are pooled in one scope, so a row covers the
// students of all of them together, not unit by unit.
void TDTotalsF::RunSubjectIndicatorStatistic()
{
    TDSelSubjectTargetF dialog(this);
    runSettings(dialog, QStringLiteral("科目成绩指标统计设置"), [&](db::Connection& shared) {
        FillStatisticTab(
            QStringLiteral("科目成绩指标统计表"), [&] { return DefineSubjectIndicatorColumns(*CurrentDataSet); },
            dialog.CheckedCount, [&](const std::function<void()>& step) {
                // Built once before the loop because each subject is measured over the same
                // classes. A class that falls under two chosen codes still counts once, since the
                // set ends up in an SQL IN list.
                const IndicatorScope scope{dialog.GradeTableName, BuildClassSet(shared, dialog.UnitCodes), StateFilter};
                for (const SubjectPoints& subject : dialog.CheckedSubjects())
                    AddSubjectIndicatorRow(shared, *CurrentDataSet, scope, subject, step);
            });
    });
}

void TDTotalsF::RunClassIndicatorStatistic()
{
    TDSelProjectTargetF dialog(this);
    runSettings(dialog, QStringLiteral("班级单科成绩指标统计设置"), [&](db::Connection& shared) {
        const SubjectPoints subject = PointsOfItem(dialog.ChosenSubjectItem);
        FillStatisticTab(
            QStringLiteral("【") + subject.Name + QStringLiteral("】成绩各指标统计表"),
            [&] { return DefineClassIndicatorColumns(*CurrentDataSet); }, int(dialog.UnitCodes.size()),
            [&](const std::function<void()>& step) {
                // Lives for the whole loop so that neighbouring classes under one parent reuse its
                // sums. It is keyed on the parent code alone, so it must start empty for each run:
                // another subject or table would otherwise get the old sums.
                ParentAverages averages;
                const ClassScores scores = LoadClassScores(shared, dialog.GradeTableName, StateFilter, subject.Name, dialog.ExamID);
                const UnitDirectory tree(shared);
                // UnitCodes and UnitNames are parallel lists; index i must mean the same unit in
                // both.
                for (int i = 0; i < dialog.UnitCodes.size(); ++i) {
                    const QString code = dialog.UnitCodes.at(i);
                    const QString unitId = tree.unitId(code);
                    // The parent serves the standard score alone; a unit that is not a class gets
                    // 0.000 there.
                    const ClassParent parent{tree.isClass(unitId), tree.parentCode(unitId)};
                    const IndicatorScope scope{dialog.GradeTableName, tree.classSet(code), StateFilter};
                    AddClassIndicatorRow(shared, *CurrentDataSet, scope, dialog.UnitNames.at(i), dialog.ExamID, unitId,
                                         parent, averages, subject, dialog.ChosenSubjectID, scores, step);
                }
            });
    });
}

void TDTotalsF::RunComprehensiveAnalysis()
{
    TDSelProjectAllPassF dialog(this);
    runSettings(dialog, QStringLiteral("班级单位学生成绩均及格、均不及格、标准差等指标统计分析设置"), [&](db::Connection& shared) {
        AnalysisSettings s = dialog.Settings();
        // The filter comes from this form, not from the dialog, and must be set before the scores
        // are loaded, because the load keeps only rows in the listed states.
        s.StateFilter = StateFilter;
        FillStatisticTab(
            QStringLiteral("学生成绩综合分析统计表"), [&] { return DefineAnalysisColumns(*CurrentDataSet, s); },
            int(dialog.UnitCodes.size()), [&](const std::function<void()>& step) {
                ParentAverages averages;
                const AnalysisScores scores = LoadAnalysisScores(shared, s);
                // A reference into scores, so scores must outlive the loop.
                const UnitDirectory& tree = scores.tree;
                for (int i = 0; i < dialog.UnitCodes.size(); ++i) {
                    const QString code = dialog.UnitCodes.at(i);
                    const QString unitId = tree.unitId(code);
                    const ClassParent parent{tree.isClass(unitId), tree.parentCode(unitId)};
                    AddAnalysisRow(shared, *CurrentDataSet, s, tree.classSet(code), dialog.UnitNames.at(i), unitId, parent,
                                   averages, scores, step);
                }
            });
    });
}

} // namespace markvane
