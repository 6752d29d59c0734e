/*
 * Counts how many scores of a subject fall into each band and writes the counts, with the highest
 * and lowest score, as one row of an in-memory table. The columns have to be defined first and
 * from the same bands, because the row writers find each band's column by the caption that
 * BandCaption builds. A class row gets its figures in one of two ways: from one aggregate
 * statement per unit, or from scores that LoadClassScores read once and grouped by class. Both
 * ways count the same rows and fill the columns in the same order.
 */
#include "grade/statistics/ScoreBands.h"

#include "grade/statistics/GradeStats.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <utility>

namespace markvane {

// Fails on empty text, on "90.5" and on anything else toInt refuses, and then leaves band as it
// was. "100" and "90" give lower 90 and upper 100.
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

// The result is a column name as well as a heading: addBands defines the column with it and the
// row writers look it up again. A band from 60 to 69 gives "60分～69分(人)".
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

// The IDs arrive as text and are bound as numbers; text that is not a number turns into 0.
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
    // Text columns, because the extremes are stored already formatted, with "0.00" for a subject
    // without scores.
    table.addFieldDef(QStringLiteral("最高分"), db::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("最低分"), db::FieldType::String, 10);
}

// Both lists become part of the statement's text, so each must already be a comma-separated list
// of numbers. An empty state filter asks for state -1 instead of dropping the condition.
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
    // Each comparison pair yields 1 or 0, so its Sum is the band's count; an empty score yields
    // null, which Sum skips. For the band 60 to 69 a score of 69 adds 1 and 69.5 adds 0.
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
    // The order follows the select list: 0 is the maximum, 1 the minimum, 2 the count, and band i
    // sits at 3 + i. A new aggregate ahead of the bands would shift that offset.
    QVariantList values;
    for (int i = 0; i < q.fieldCount(); ++i)
        values << q.field(i).value();
    q.close();
    for (int i = 0; i < scope.bands.size(); ++i) {
        // Over no rows Sum gives null, which toInt turns into 0.
        table.fieldByName(BandCaption(scope.bands.at(i))).setValue(values.value(3 + i).toInt());
        tick();
    }
    for (int k = 0; k < 2; ++k) {
        const QVariant& v = values.at(k);
        table.fieldByName(k == 0 ? QStringLiteral("最高分") : QStringLiteral("最低分"))
            .setValue(v.isNull() ? QStringLiteral("0.00") : FormatNumber(v.toDouble()));
        tick();
    }
    // Count over the column passes by empty scores, so a student without a score is not a
    // candidate.
    return values.at(2).toInt();
}

} // namespace

// Clears the old definitions first, so the table can be defined again for other bands. Three bands
// answer 6: the subject, the bands and two extremes.
int DefineSubjectBandColumns(ds::MemTable& table, const QList<ScoreBand>& bands)
{
    table.clearFieldDefs();
    table.addFieldDef(QStringLiteral("科目"), db::FieldType::String, 50);
    addBands(table, bands);
    return int(table.fieldDefs().size());
}

// Three bands answer 9 here: three name columns, the bands, two extremes and the candidates.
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

// With n bands, step runs n + 3 times, which a progress display has to reckon with. The candidates
// that writeBands answers are dropped, as this table has no column for them.
void AddSubjectBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& subject,
                       const std::function<void()>& step)
{
    // Calling an empty std::function throws, hence the test before each step.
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

ClassScores LoadClassScores(db::Connection& shared, const QString& gradeTable, const QString& stateFilter,
                            const QString& subject, const QString& examId)
{
    const QString column = db::quoteName(subject);
    ClassScores out;
    // A subject without any score stays usable: byClass is empty and every count comes out as 0.
    out.usable = true;
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ClassID, ") + column + QStringLiteral(", typeof(") + column + QStringLiteral(") From ") +
             db::quoteName(gradeTable) + QStringLiteral(" Where +State IN (") +
             (stateFilter.isEmpty() ? QStringLiteral("-1") : stateFilter) + QStringLiteral(") and ") + column +
             QStringLiteral(" Is Not Null Order By ClassID, ID"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString type = q.field(2).asString();
        // One score that is not a number gives up the whole load, including classes already read,
        // so that no unit is counted from part of its scores.
        if (type != QLatin1String("integer") && type != QLatin1String("real")) {
            out.usable = false;
            out.byClass.clear();
            break;
        }
        out.byClass[q.field(0).value().toLongLong()].push_back(q.field(1).value().toDouble());
    }
    q.close();
    // Runs even when the scores proved unusable, because classBandRow still takes the teachers'
    // names from this object while it counts by statement.
    if (!examId.isEmpty())
        LoadExamTeachers(shared, examId, out);
    return out;
}

// Names already in out.teachers stay and win over those read here, so out must not carry another
// exam's teachers.
void LoadExamTeachers(db::Connection& shared, const QString& examId, ClassScores& out)
{
    // The table has no index for a lookup per unit; the first row of a class and subject wins, as the
    // unordered lookup's table order gives it.
    out.examId = examId;
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select ClassID, SubjectID, TeacherName From CTeachers Where ExamID=:E Order By ID"));
    q.paramByName(QStringLiteral("E")).setValue(examId.toLongLong());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // Class 12 and subject 3 give "12/3"; the slash keeps them apart from class 1 and subject
        // 23. teacherName builds the same key, so the two must change together.
        const QString key = QString::number(q.field(0).value().toLongLong()) + QLatin1Char('/') +
                            QString::number(q.field(1).value().toLongLong());
        if (!out.teachers.contains(key))
            out.teachers.insert(key, q.field(2).asString());
    }
    q.close();
}

// Another exam, or none loaded, falls back to a query per call. Otherwise a missing key answers an
// empty name without asking the database. Passing the IDs through numbers makes "012" find the key
// of class 12.
QString ClassScores::teacherName(db::Connection& shared, const QString& exam, const QString& classId,
                                 const QString& subjectId) const
{
    if (examId.isEmpty() || exam != examId)
        return GetExamTeacherName(shared, exam, classId, subjectId);
    return teachers.value(QString::number(classId.toLongLong()) + QLatin1Char('/') + QString::number(subjectId.toLongLong()));
}

std::vector<double> ClassScores::scoresIn(const QString& classSet) const
{
    std::vector<qint64> ids;
    for (const QString& part : classSet.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.push_back(part.trimmed().toLongLong());
    std::sort(ids.begin(), ids.end());
    // unique removes only neighbours, so the sort has to come first. "-1,7,3,7" becomes -1, 3, 7,
    // and class 7 counts once, as it would in the statement's IN list.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<double> out;
    for (qint64 id : ids) {
        // An ID without scores, such as a class nobody was graded in, adds nothing.
        auto it = byClass.find(id);
        if (it != byClass.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

namespace {

// Writes the row for both public overloads; scores is null when nothing was loaded. With n bands,
// step runs n + 6 times whichever way the figures are counted.
void classBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                  const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                  const ClassScores* scores, const std::function<void()>& step)
{
    auto tick = [&] {
        if (step)
            step();
    };
    table.append();
    table.fieldByName(QStringLiteral("单位/班级")).setValue(unitName);
    tick();
    auto teacher = [&](const QString& subjectOrHead) {
        return scores ? scores->teacherName(shared, examId, unitId, subjectOrHead)
                      : GetExamTeacherName(shared, examId, unitId, subjectOrHead);
    };
    table.fieldByName(QStringLiteral("班主任")).setValue(teacher(QStringLiteral("-1")));
    tick();
    table.fieldByName(QStringLiteral("任课教师")).setValue(teacher(subjectId));
    tick();
    int candidates = 0;
    // Needs usable as well as a pointer: after a given-up load byClass is empty and would count
    // every band as 0.
    if (scores && scores->usable) {
        const std::vector<double> v = scores->scoresIn(scope.ClassSet);
        for (const ScoreBand& b : scope.bands) {
            table.fieldByName(BandCaption(b))
                .setValue(int(std::count_if(v.begin(), v.end(), [&](double x) { return x >= b.lower && x <= b.upper; })));
            tick();
        }
        // For an empty vector both iterators equal end(), so each use below tests v.empty() before
        // it dereferences.
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        table.fieldByName(QStringLiteral("最高分")).setValue(v.empty() ? QStringLiteral("0.00") : FormatNumber(*hi));
        tick();
        table.fieldByName(QStringLiteral("最低分")).setValue(v.empty() ? QStringLiteral("0.00") : FormatNumber(*lo));
        tick();
        // The load left out empty scores, so the size equals the count that writeBands would
        // answer.
        candidates = int(v.size());
    } else {
        candidates = writeBands(shared, table, scope, subject, tick);
    }
    table.fieldByName(QStringLiteral("参考人数")).setValue(candidates);
    tick();
    table.post();
}

} // namespace

void AddClassBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                     const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                     const std::function<void()>& step)
{
    classBandRow(shared, table, scope, unitName, examId, unitId, subject, subjectId, nullptr, step);
}

// The scores are only read during the call and no pointer to them is kept, so one load can serve
// all units' rows.
void AddClassBandRow(db::Connection& shared, ds::MemTable& table, const BandScope& scope, const QString& unitName,
                     const QString& examId, const QString& unitId, const QString& subject, const QString& subjectId,
                     const ClassScores& scores, const std::function<void()>& step)
{
    classBandRow(shared, table, scope, unitName, examId, unitId, subject, subjectId, &scores, step);
}

} // namespace markvane
