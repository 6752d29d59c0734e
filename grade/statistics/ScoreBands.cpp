#include "grade/statistics/ScoreBands.h"

#include "grade/statistics/GradeStats.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"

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
    return QStringLiteral(" Where ClassID IN (") + scope.ClassSet + QStringLiteral(") and State IN (") +
           (scope.StateFilter.isEmpty() ? QStringLiteral("-1") : scope.StateFilter) + QStringLiteral(")");
}

// The bands' counts and the extremes of the subject.
void writeBands(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& subject,
                const std::function<void()>& tick)
{
    const QString column = db::quoteName(subject);
    const QString from = QStringLiteral(" From ") + db::quoteName(scope.GradeTableName) + where(scope);
    for (const ScoreBand& b : scope.bands) {
        const int n = shared
                          .scalar(QStringLiteral("Select Count(ID)") + from + QStringLiteral(" and ((") + column +
                                      QStringLiteral(">=:L) and (") + column + QStringLiteral("<=:U))"),
                                  {{QStringLiteral("L"), b.lower}, {QStringLiteral("U"), b.upper}})
                          .toInt();
        table.fieldByName(BandCaption(b)).setValue(n);
        tick();
    }
    for (const auto& [field, fn] : {std::pair{"最高分", "Max"}, std::pair{"最低分", "Min"}}) {
        const QVariant v = shared.scalar(QStringLiteral("Select ") + QLatin1String(fn) + QLatin1Char('(') + column +
                                         QLatin1Char(')') + from);
        table.fieldByName(QString::fromUtf8(field)).setValue(v.isNull() ? QStringLiteral("0.00") : FormatNumber(v.toDouble()));
        tick();
    }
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
    writeBands(shared, table, scope, subject, tick);
    const int candidates = shared
                               .scalar(QStringLiteral("Select Count(ID) From ") + db::quoteName(scope.GradeTableName) +
                                       where(scope) + QStringLiteral(" and ") + db::quoteName(subject) +
                                       QStringLiteral(" Is Not Null"))
                               .toInt();
    table.fieldByName(QStringLiteral("参考人数")).setValue(candidates);
    tick();
    table.post();
}

} // namespace markvane
