/*
 * Checks typed grades, settles the grid's sort and column moves, and recomputes the computed
 * subjects of an exam. The first group are plain functions of their arguments. The computation has
 * two stages: ComputeStatements turns the subjects into an ordered list of updates without
 * touching the database, and ComputeExamSubjects runs that list in one transaction.
 */
#include "grade/exams/ExamGrades.h"
#include "grade/exams/ExamWork.h"
#include "grade/subjects/SubjectFormula.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

namespace markvane {

GradeBound CheckGradeBound(const TSubjectInfo& subject, double value)
{
    // Subjects of kind 1 carry no numeric bounds to check, so the value is ignored.
    if (subject.SubjectKind == 1)
        return GradeBound::Inside;
    if (value > double(subject.MaxValue))
        return GradeBound::AboveMax;
    if (value < double(subject.MinValue))
        return GradeBound::BelowMin;
    return GradeBound::Inside;
}

QString GradeBoundMessage(GradeBound bound)
{
    switch (bound) {
    case GradeBound::AboveMax:
        return QStringLiteral("录入的成绩分数大于科目满分！");
    case GradeBound::BelowMin:
        return QStringLiteral("录入的成绩分数小于科目最低分！");
    case GradeBound::Inside:
        break;
    }
    return {};
}

// Judges one key at a time, not the text it leads to. Enter (13) is let through along with
// backspace (8), and a minus sign is refused.
bool NumericGradeKey(QChar ch)
{
    return ch == QChar(8) || ch == QChar(13) || ch == QLatin1Char('.') ||
           (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
}

QString NextGradeSort(const QString& current, const QString& field)
{
    // Only an exact match with this field's descending text turns to ascending. A sort on another
    // column, or none, therefore starts this one at DESC.
    return current == field + QStringLiteral(" DESC") ? field + QStringLiteral(" ASC") : field + QStringLiteral(" DESC");
}

// A column from the fixed head goes back to its place, and one dropped onto the head lands just
// behind it: 5 to 0 gives 3, 5 to 8 gives 8, 1 to 6 gives 1.
int GradeColumnDropIndex(int from, int to)
{
    if (from <= 2)
        return from;
    return to <= 2 ? 3 : to;
}

QList<TSubjectInfo> ReadGradeSubjects(db::Connection& connection, int examId)
{
    QList<TSubjectInfo> out = ReadExamSubjects(connection, examId, SubjectBounds);
    for (TSubjectInfo& s : out)
        s.ExcellencePoint = s.GoodPoint = s.MiddlingPoint = s.PassPoint = s.FailPoint = 0;
    return out;
}

QStringList ComputeStatements(const TExamInfo& exam, const QList<TSubjectInfo>& subjects, const QString& unitCode)
{
    const QString table = db::quoteName(WorkingCopyName(exam));
    const QString unit = QStringLiteral(" ClassID in (Select ID from XClassStru where ") + GradeUnitBranch(unitCode) +
                         QStringLiteral(")");
    // The names a formula or condition may refer to, computed subjects included.
    QStringList numeric;
    for (const TSubjectInfo& s : subjects)
        if (s.SubjectKind == 0)
            numeric << s.SubjectName_c;

    QStringList out;
    // Arithmetic with null gives null in SQL, so empty grades must be 0 before the formulas run.
    // With 80 and an empty grade, a sum then yields 80 instead of nothing; the last pass empties
    // the 0 again.
    for (const TSubjectInfo& s : subjects)
        if (s.SubjectKind == 0 && s.InputKind == 0) {
            const QString col = db::quoteName(s.SubjectName_c);
            out << QStringLiteral("UpDate ") + table + QStringLiteral(" Set ") + col + QStringLiteral(" = 0 where ") +
                       col + QStringLiteral(" is null and") + unit;
        }
    // The updates follow the order of subjects, so a formula using another computed subject sees
    // its new value only if that subject comes earlier.
    for (const TSubjectInfo& s : subjects) {
        if (s.SubjectKind != 0 || s.InputKind != 1)
            continue;
        const auto formula = TranslateSubjectExpr(s.CalculateExpr_c, numeric, SubjectExprKind::Formula);
        if (!formula)
            throw db::Error(QStringLiteral("科目[") + s.SubjectName_c + QStringLiteral("]的计算公式无效。"));
        QString sql = QStringLiteral("UpDate ") + table + QStringLiteral(" Set ") + db::quoteName(s.SubjectName_c) +
                      QStringLiteral(" = ") + *formula + QStringLiteral(" where") + unit;
        // Without a condition every row of the unit is computed. With one, rows that do not meet
        // it keep the value they had.
        if (!s.CalculateWhere_c.trimmed().isEmpty()) {
            const auto where = TranslateSubjectExpr(s.CalculateWhere_c, numeric, SubjectExprKind::Condition);
            if (!where)
                throw db::Error(QStringLiteral("科目[") + s.SubjectName_c + QStringLiteral("]的计算条件无效。"));
            sql += QStringLiteral("\n and ") + *where;
        }
        out << sql;
    }
    // Runs last, as the formulas need the zeros. It also covers computed subjects, so a result of
    // 0 ends up empty.
    for (const TSubjectInfo& s : subjects)
        if (s.SubjectKind == 0) {
            const QString col = db::quoteName(s.SubjectName_c);
            out << QStringLiteral("UpDate ") + table + QStringLiteral(" Set ") + col + QStringLiteral(" = null where ") +
                       col + QStringLiteral(" = 0 and") + unit;
        }
    return out;
}

void ComputeExamSubjects(db::Connection& connection, const TExamInfo& exam, const QList<TSubjectInfo>& subjects,
                         const QString& unitCode)
{
    // Translated before anything runs, so a bad formula changes nothing.
    const QStringList statements = ComputeStatements(exam, subjects, unitCode);
    connection.beginTransaction();
    try {
        for (const QString& sql : statements)
            connection.execute(sql);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
}

} // namespace markvane
