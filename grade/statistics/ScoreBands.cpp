#include "grade/statistics/ScoreBands.h"

#include "grade/statistics/GradeStats.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <utility>

namespace markvane {

bool MakeScoreBand(const QString& lower, const QString& upper, ScoreBand& band)
{
    bool okLower = false, okUpper = false;
    const int l = lower.trimmed().toInt(&okLower), u = upper.trimmed().toInt(&okUpper);
    if (!okLower || !okUpper)
        return false;
    band.lower = std::min(l, u);
    band.upper = std::max(l, u);
    return true;
}

QString BandCaption(const ScoreBand& band)
{
    return QString::number(band.lower) + QStringLiteral("分～") + QString::number(band.upper) + QStringLiteral("分(人)");
}

QString GetUnitID(db::Connection& shared, const QString& unitCode)
{
    const QVariant id = shared.scalar(QStringLiteral("Select ID From XClassStru Where UnitCode=:C"),
                                      {{QStringLiteral("C"), unitCode}});
    return id.isNull() ? QStringLiteral("0") : QString::number(id.toLongLong());
}

QString GetExamTeacherName(db::Connection& shared, const QString& examId, const QString& classId,
                           const QString& subjectId)
{
    const QVariant name = shared.scalar(
        QStringLiteral("Select TeacherName From CTeachers Where ExamID=:E and ClassID=:C and SubjectID=:S"),
        {{QStringLiteral("E"), examId.toLongLong()},
         {QStringLiteral("C"), classId.toLongLong()},
         {QStringLiteral("S"), subjectId.toLongLong()}});
    return name.isNull() ? QString() : name.toString();
}

namespace {

void addBands(ds::MemTable& table, const QList<ScoreBand>& bands)
{
    // A band given twice would name two columns alike and leave the second one empty.
    QStringList captions;
    for (const ScoreBand& b : bands) {
        const QString caption = BandCaption(b);
        if (captions.contains(caption))
            throw db::Error(QStringLiteral("字段名重复：") + caption);
        captions << caption;
        table.addFieldDef(caption, db::FieldType::Integer);
    }
    table.addFieldDef(QStringLiteral("最高分"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("最低分"), db::FieldType::String, 10);
}

QString where(const BandScope& scope)
{
    // "+State": the unit's classes pick the rows through the class index; with the state index (the
    // planner's choice without statistics) each unit's count scanned every counted student.
    return QStringLiteral(" Where ClassID IN (") + scope.ClassSet + QStringLiteral(") and +State IN (") +
           (scope.StateFilter.isEmpty() ? QStringLiteral("-1") : scope.StateFilter) + QStringLiteral(")");
}

// The bands' counts and the extremes of the subject, from one statement over the scope; answers the
// number of scores (the candidates).
int writeBands(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& subject,
               const std::function<void()>& tick)
{
    const QString column = db::quoteName(subject);
    QString sql = QStringLiteral("Select Max(") + column + QStringLiteral("), Min(") + column + QStringLiteral("), Count(") +
                  column + QLatin1Char(')');
    QVariantMap params;
    for (int i = 0; i < scope.bands.size(); ++i) {
        const QString l = QStringLiteral("L%1").arg(i), u = QStringLiteral("U%1").arg(i);
        sql += QStringLiteral(", Sum((") + column + QStringLiteral(">=:") + l + QStringLiteral(") and (") + column +
               QStringLiteral("<=:") + u + QStringLiteral("))");
        params.insert(l, scope.bands.at(i).lower);
        params.insert(u, scope.bands.at(i).upper);
    }
    db::Query q(&shared);
    q.setSql(sql + QStringLiteral(" From ") + db::quoteName(scope.GradeTableName) + where(scope));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
    q.open();
    QVariantList values;
    for (int i = 0; i < q.fieldCount(); ++i)
        values << q.field(i).value();
    q.close();
    for (int i = 0; i < scope.bands.size(); ++i) {
        table.fieldByName(BandCaption(scope.bands.at(i))).setValue(values.value(3 + i).toInt());
        tick();
    }
    for (int k = 0; k < 2; ++k) {
        const QVariant& v = values.at(k);
        table.fieldByName(k == 0 ? QStringLiteral("最高分") : QStringLiteral("最低分"))
            .setValue(v.isNull() ? QStringLiteral("0.00") : FormatNumber(v.toDouble()));
        tick();
    }
    return values.at(2).toInt();
}

} // namespace

int DefineSubjectBandColumns(ds::MemTable& table, const QList<ScoreBand>& bands)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("科目"), db::FieldType::String, 50);
    addBands(table, bands);
    return int(table.fieldDefs().size());
}

int DefineClassBandColumns(ds::MemTable& table, const QList<ScoreBand>& bands)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("单位/班级"), db::FieldType::String, 50);
    table.addFieldDef(QStringLiteral("班主任"), db::FieldType::String, 12);
    table.addFieldDef(QStringLiteral("任课教师"), db::FieldType::String, 12);
    addBands(table, bands);
    table.addFieldDef(QStringLiteral("参考人数"), db::FieldType::Integer);
    return int(table.fieldDefs().size());
}

void AddSubjectBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& subject,
                       const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    table.append();
    table.fieldByName(QStringLiteral("科目")).setValue(subject);
    tick();
    writeBands(shared, table, scope, subject, tick);
    table.post();
}

void AddClassBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                     const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                     const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    table.append();
    table.fieldByName(QStringLiteral("单位/班级")).setValue(unitName);
    tick();
    table.fieldByName(QStringLiteral("班主任")).setValue(GetExamTeacherName(shared, examId, unitId, QStringLiteral("-1")));
    tick();
    table.fieldByName(QStringLiteral("任课教师")).setValue(GetExamTeacherName(shared, examId, unitId, subjectId));
    tick();
    const int candidates = writeBands(shared, table, scope, subject, tick);
    table.fieldByName(QStringLiteral("参考人数")).setValue(candidates);
    tick();
    table.post();
}

} // namespace markvane
