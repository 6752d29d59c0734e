/*
 * Gives the candidates of the chosen units consecutive exam numbers in a requested order.
 * GenerateExamNumbers reads the rows in scope, arranges them by student number, by score in
 * another exam, at random or by rotating through the classes, and builds all the numbers before it
 * writes any. The writes share one transaction, so a failure among them leaves the old numbers in
 * place. The unit condition is built once and passed to each query, which keeps them all on the
 * same set of classes.
 */
#include "grade/exams/ExamNumbers.h"
#include "grade/exams/ExamWork.h"
#include "grade/shell/GradeHelpers.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <optional>
#include <random>

namespace markvane {

namespace {

struct Row {
    qlonglong id = 0;
    int classId = 0;
    QString studentNo;
    // Filled only for the score orders, by readScores; empty means the candidate has no usable
    // score.
    std::optional<double> score;
};

// Joins the units with "or", so a class belonging to any of them is in scope. At least one code is
// needed, since an empty list would leave a bare "where" in the statements built on it.
QString unitCondition(const QStringList& codes)
{
    QStringList branches;
    for (const QString& code : codes)
        branches << GradeUnitBranch(code);
    return branches.join(QStringLiteral(" or "));
}

// The rows in scope, by ID; each once, as the unit condition is a membership test.
QString scopeWhere(const NumberTarget& t, const QString& units, const QString& alias = {})
{
    // The prefix is needed in the join in readScores, where an unqualified column name could
    // belong to either table.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString where = QStringLiteral(" where ");
    if (!t.rowColumn.isEmpty())
        where += p + db::quoteName(t.rowColumn) + QStringLiteral("=:R and ");
    return where + p + QStringLiteral("ClassID in (Select ID From XClassStru where ") + units + QStringLiteral(")");
}

// Goes with scopeWhere: both test rowColumn, so the parameter R is set exactly when the condition
// mentions it. A query built with scopeWhere needs this call before it is opened.
void bindRow(db::Query& q, const NumberTarget& t)
{
    if (!t.rowColumn.isEmpty())
        q.paramByName(QStringLiteral("R")).setValue(t.rowValue);
}

QList<Row> readScope(db::Connection& c, const NumberTarget& t, const QString& units)
{
    db::Query q(&c);
    // The order by ID is what the later steps build on: the sorts keep it among equals, and the
    // rotation keeps it within a class.
    q.setSql(QStringLiteral("Select ID, ClassID, StudentNo From ") + db::quoteName(t.table) + scopeWhere(t, units) +
             QStringLiteral(" order by ID"));
    bindRow(q, t);
    q.open();
    QList<Row> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.field(0).value().toLongLong(), q.field(1).value().toInt(), q.field(2).asString(), {}});
    return rows;
}

// Each row's score in the other exam; a candidate with two rows there takes the first by ID.
void readScores(db::Connection& c, const NumberTarget& t, const QString& units, const NumberRequest& r, QList<Row>& rows)
{
    const QVariant table = c.scalar(QStringLiteral("Select GradeTableName From CExam where ID=:I"), {{"I", r.otherExamId}});
    const QString grades = table.isNull() ? QString() : table.toString().trimmed();
    // The exam's grade table and the subject's column are both checked before they go into the
    // join as names, so the user is told which of the two is missing.
    if (grades.isEmpty() || !c.tableExists(grades))
        throw db::Error(QStringLiteral("所选考试的成绩表已不存在，不能按其成绩生成考号！"));
    if (r.subject.isEmpty() || !TableHasField(&c, grades, r.subject))
        throw db::Error(QStringLiteral("所选考试中没有科目[") + r.subject + QStringLiteral("]，不能按其成绩生成考号！"));
    const QString key = db::quoteName(t.joinKey);
    db::Query q(&c);
    // The left join keeps candidates who have no row in the other exam; they come back with a null
    // score instead of vanishing.
    q.setSql(QStringLiteral("Select CG1.ID, CG2.") + db::quoteName(r.subject) + QStringLiteral(" From ") +
             db::quoteName(t.table) + QStringLiteral(" CG1 Left Join ") + db::quoteName(grades) +
             QStringLiteral(" CG2 on CG1.") + key + QStringLiteral("=CG2.") + key + scopeWhere(t, units, QStringLiteral("CG1")) +
             QStringLiteral(" order by CG1.ID, CG2.ID"));
    bindRow(q, t);
    q.open();
    QMap<qlonglong, std::optional<double>> score;
    for (q.first(); !q.eof(); q.next()) {
        const qlonglong id = q.field(0).value().toLongLong();
        // The test is for the key, not for a value, so an empty score in the first row also stands
        // against a later row that has one.
        if (score.contains(id))
            continue;
        const QVariant v = q.field(1).value();
        bool ok = false;
        const double d = v.toDouble(&ok);
        score.insert(id, v.isNull() || !ok ? std::nullopt : std::optional<double>(d));
    }
    // An ID missing from the map gives an empty score.
    for (Row& row : rows)
        row.score = score.value(row.id);
}

// An empty score sorts below every score.
bool scoreBelow(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two empty scores must compare as equal, hence false when b is empty too. Sorting needs a
    // strict order, and this way candidates without a score keep their ID order.
    if (!a)
        return bool(b);
    return b && *a < *b;
}

// Takes one candidate from each class per round, classes by ID. If class 1 has A, B, C and class 2
// has D, the rounds give A D, then B, then C.
QList<Row> classRotation(const QList<Row>& rows, db::Connection& c, const QString& units)
{
    QList<int> classes;
    db::Query q(&c);
    q.setSql(QStringLiteral("Select Distinct ID From XClassStru where ") + units + QStringLiteral(" order by ID"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        classes << q.field(0).value().toInt();
    QMap<int, QList<Row>> byClass;
    for (const Row& r : rows)
        byClass[r.classId].append(r);
    QList<Row> out;
    for (int round = 0;; ++round) {
        const qsizetype before = out.size();
        for (int id : classes) {
            const QList<Row>& mine = byClass[id];
            if (round < mine.size())
                out.append(mine[round]);
        }
        // A round that adds nothing means every class is used up. This is the only way out of the
        // loop, and it also ends it at once when rows is empty.
        if (out.size() == before)
            return out;
    }
}

} // namespace

// The serial is filled with zeros to the given width, so a fixed part of "A" with width 3 and
// serial 7 gives "A007".
QString ExamNumberText(const QString& fixedPart, int width, int serial)
{
    return fixedPart + PadText(QString::number(serial), QLatin1Char('0'), width, 0);
}

int GenerateExamNumbers(db::Connection& c, const NumberTarget& target, const NumberRequest& r,
                        const NumberProgress& progress)
{
    const QString units = unitCondition(r.unitCodes);
    QList<Row> rows = readScope(c, target, units);
    switch (r.order) {
    case NumberOrder::StudentNoAscending:
    case NumberOrder::StudentNoDescending: {
        const bool up = r.order == NumberOrder::StudentNoAscending;
        // Compared as text and without regard to case, so "10" comes before "9". Equal numbers
        // keep their ID order in both directions.
        std::stable_sort(rows.begin(), rows.end(), [up](const Row& a, const Row& b) {
            const int cmp = QString::compare(a.studentNo, b.studentNo, Qt::CaseInsensitive);
            return up ? cmp < 0 : cmp > 0;
        });
        break;
    }
    case NumberOrder::ScoreAscending:
    case NumberOrder::ScoreDescending: {
        readScores(c, target, units, r, rows);
        const bool up = r.order == NumberOrder::ScoreAscending;
        // Descending swaps the arguments instead of negating the result, which would make equal
        // scores count as less than each other. Candidates without a score come first when
        // ascending and last when descending.
        std::stable_sort(rows.begin(), rows.end(), [up](const Row& a, const Row& b) {
            return up ? scoreBelow(a.score, b.score) : scoreBelow(b.score, a.score);
        });
        break;
    }
    case NumberOrder::Random: {
        // Seeded once per run of the program; later calls continue the same sequence.
        static std::mt19937 generator{std::random_device{}()};
        std::shuffle(rows.begin(), rows.end(), generator);
        break;
    }
    case NumberOrder::ClassRotation:
        rows = classRotation(rows, c, units);
        break;
    }

    // The serial may outgrow its width; a number the column cannot hold stops the run untouched.
    QStringList numbers;
    for (int k = 1; k <= rows.size(); ++k) {
        numbers << ExamNumberText(r.fixedPart, r.width, k);
        if (numbers.last().size() > ExamNumberWidth)
            throw db::Error(QStringLiteral("第") + QString::number(k) + QStringLiteral("个考号[") + numbers.last() +
                            QStringLiteral("]超过") + QString::number(ExamNumberWidth) +
                            QStringLiteral("个字符，请缩短固定部分或可变部分长度！"));
    }

    // Each progress callback may be left unset, so it is tested before the call. Reporting starts
    // only after all the numbers have passed the length check.
    if (progress.start)
        progress.start(int(rows.size()));
    const QString update = QStringLiteral("Update ") + db::quoteName(target.table) +
                           QStringLiteral(" Set ExamNumber=:N where ID=:I");
    c.beginTransaction();
    try {
        for (int i = 0; i < rows.size(); ++i) {
            // numbers and rows run in parallel: numbers[i] carries the serial i + 1 for the row at
            // i.
            c.execute(update, {{"N", numbers[i]}, {"I", rows[i].id}});
            if (progress.step)
                progress.step();
        }
        c.commit();
    } catch (...) {
        // Rolls back only if the transaction is still open, so that a second error does not
        // replace the one being rethrown. An exception thrown by progress.step ends up here too
        // and undoes the numbers already written.
        if (c.inTransaction())
            c.rollback();
        if (progress.done)
            progress.done();
        throw;
    }
    if (progress.done)
        progress.done();
    return int(rows.size());
}

} // namespace markvane
