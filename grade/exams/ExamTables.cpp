/*
 * Builds the SQL text for an exam's grade table, installs its rounding triggers and checks
 * imported values against a subject. The text builders touch no database: the table definition
 * joins the fixed columns with one column per subject, and the caller executes the result. The
 * rounding part reads the columns back from the finished table, so the decimals written into the
 * definition are the ones the triggers use. The value check rounds in the same direction before it
 * compares, so a grade is judged as it would be stored.
 */
#include "grade/exams/ExamTables.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace markvane {

QString GradeTableNameOf(int examId)
{
    return QStringLiteral("CGradeScore") + QString::number(examId);
}

// Kind 0 is the numeric one; any other value counts as text, the same split that
// GradeSubjectColumn and GradeValueFault make.
QString SubjectDataTypeOf(int subjectKind)
{
    return subjectKind == 0 ? QStringLiteral("数值") : QStringLiteral("文本");
}

// The bracket stays open so that subject columns, which bring their own leading comma, can follow
// directly. ExamNumber is 15 characters wide, which ExamNumberWidth has to match.
QString GradeTableFixedColumns(bool homeAddress)
{
    return homeAddress ? QStringLiteral(" (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, Name Text(12), "
                                        "StudentNo Text(15), HomeAddress Text(40), ExamNumber Text(15), State Int ")
                       : QStringLiteral(" (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, Name Text(12), "
                                        "StudentNo Text(15), ExamNumber Text(15), State Int ");
}

// A numeric subject with one decimal gives Numeric(8,1). The scale matters beyond storage, since
// AddGradeRounding later takes it from the column as the number of decimals to round to.
QString GradeSubjectColumn(const TSubjectInfo& subject)
{
    const QString name = db::quoteName(subject.SubjectName_c);
    if (subject.SubjectKind == 0)
        return QStringLiteral(",") + name + QStringLiteral(" Numeric(8,") + QString::number(subject.DecimalDigits) +
               QStringLiteral(")");
    return QStringLiteral(",") + name + QStringLiteral(" Text(30) null");
}

QString GradeTableDefinition(const QString& table, bool homeAddress, const QList<TSubjectInfo>& subjects)
{
    QString sql = QStringLiteral("CREATE TABLE ") + db::quoteName(table) + GradeTableFixedColumns(homeAddress);
    for (const TSubjectInfo& s : subjects)
        sql += GradeSubjectColumn(s);
    return sql + QStringLiteral(")");
}

QStringList GradeTableIndexes(const QString& table)
{
    QStringList out;
    // Both arguments go into a single arg call, which fills the places in one pass, so a "%1"
    // inside the table name is not replaced in turn. The column's name serves as the index name
    // too.
    for (const char* column : {"StudentID", "ClassID", "StudentNo", "State"})
        out << QStringLiteral("CREATE INDEX %1 ON %2(%1)").arg(QLatin1String(column), db::quoteName(table));
    return out;
}

namespace {

const QString RoundInsert = QStringLiteral("_RoundInsert");
const QString RoundUpdate = QStringLiteral("_RoundUpdate");

} // namespace

// Opens no unit of work itself; CreateExam and the table copy call it inside theirs. The order
// counts: old triggers go first, then the stored rows are rounded, then the new triggers are made.
void AddGradeRounding(db::Connection& connection, const QString& table)
{
    db::Query q(&connection);
    // The condition is never true, so the query brings the column descriptions without reading a
    // grade.
    q.setSql(QStringLiteral("Select * From ") + db::quoteName(table) + QStringLiteral(" Where 1=0"));
    q.open();
    QStringList columns, sets;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        // The numeric subject columns show up as BCD fields; ID, State and the text columns are
        // passed over.
        if (f.dataType() != db::FieldType::BCD)
            continue;
        // Put together piece by piece: the name is the user's and may hold anything, "%1" too.
        const QString name = db::quoteName(f.fieldName());
        columns << name;
        // A text left in the column is no number to round.
        sets << name + QStringLiteral("=CASE WHEN typeof(") + name + QStringLiteral(") IN ('integer','real') THEN ") +
                    RoundingFunction + QStringLiteral("(") + name + QStringLiteral(",") + QString::number(f.size()) +
                    QStringLiteral(") ELSE ") + name + QStringLiteral(" END");
    }
    q.close();
    // Done before the test for numeric columns, so a table that has none still loses triggers it
    // carried.
    for (const QString& trigger : {RoundInsert, RoundUpdate})
        connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + db::quoteName(table + trigger));
    if (columns.isEmpty())
        return;
    const QString t = db::quoteName(table);
    // Grades stored before the rule (an older installation's) are brought to it first.
    connection.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')));
    // The condition on NEW.ID confines the rounding to the row just written, which is why the
    // table needs its ID column to be unique.
    const QString body = QStringLiteral(" BEGIN UPDATE ") + t + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                         QStringLiteral(" WHERE ID=NEW.ID; END");
    // Trigger names are shared by the whole database. The table name in front keeps those of
    // CGradeScore12 apart from those of its working copy CGradeScore12Temp.
    connection.execute(QStringLiteral("CREATE TRIGGER ") + db::quoteName(table + RoundInsert) +
                       QStringLiteral(" AFTER INSERT ON ") + t + body);
    // Limited to the numeric columns, so a change to ExamNumber or State alone does not set off
    // the rounding.
    connection.execute(QStringLiteral("CREATE TRIGGER ") + db::quoteName(table + RoundUpdate) +
                       QStringLiteral(" AFTER UPDATE OF ") + columns.join(QLatin1Char(',')) + QStringLiteral(" ON ") +
                       t + body);
}

// Judges by the insert trigger alone: its stored text must call the rounding function. A missing
// trigger yields an empty text and leads to the same rebuild as one with another rule.
void EnsureGradeRounding(db::Connection& connection, const QString& table)
{
    const QString sql =
        connection
            .scalar(QStringLiteral("Select sql From sqlite_master Where type='trigger' and name=:N"),
                    {{QStringLiteral("N"), table + RoundInsert}})
            .toString();
    if (!sql.contains(RoundingFunction + QLatin1Char('('), Qt::CaseInsensitive))
        AddGradeRounding(connection, table);
}

// The bounds come from the subject record, so it must have been read with SubjectBounds; otherwise
// the defaults 0 and 100 decide. With one decimal and a maximum of 100, 100.04 rounds to 100.0 and
// passes, while 100.06 rounds to 100.1 and is refused.
QString GradeValueFault(const TSubjectInfo& subject, const QVariant& value)
{
    if (subject.SubjectKind != 0 || !value.isValid() || value.isNull())
        return {};
    bool ok = false;
    double v = 0;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return {};
        v = t.toDouble(&ok);
    } else if (value.typeId() != QMetaType::Bool) {
        // A Bool skips this conversion and leaves ok false, so it is refused instead of becoming 0
        // or 1.
        v = value.toDouble(&ok);
    }
    // Texts such as "nan" and "inf" convert successfully, so the finite test is needed besides ok.
    if (!ok || !std::isfinite(v))
        return QStringLiteral("不是有效的数值");
    v = text::roundHalfAway(v, subject.DecimalDigits);
    if (v > double(subject.MaxValue) || v < double(subject.MinValue))
        return QStringLiteral("不在科目最低分 ") + QString::number(subject.MinValue) + QStringLiteral(" 与满分 ") +
               QString::number(subject.MaxValue) + QStringLiteral(" 之间");
    return {};
}

QString GradeLeftOutLine(const QString& studentName, const QString& studentNo, const QString& subject,
                         const QVariant& value, const QString& fault)
{
    // Fifteen significant digits hide binary residue: 0.1 + 0.2 appears as 0.3 and not as
    // 0.30000000000000004.
    const QString shown = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                              : value.toString();
    return QStringLiteral("学生 [") + studentName + QStringLiteral("]（") + studentNo + QStringLiteral("）的 [") +
           subject + QStringLiteral("] 成绩“") +
           shown + QStringLiteral("”") + fault + QStringLiteral("，未转入该科目！");
}

} // namespace markvane
