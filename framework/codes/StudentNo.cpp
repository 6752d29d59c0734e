/*
 * Composes the next student number of one class from its rules and the numbers already stored.
 * GenerateStudentNo first gathers the possible sources (school code, start and end year, sex
 * digit), then walks the rules in order and appends one fixed-width part for each rule but the
 * sequence rule. Beside the real prefix it builds two search patterns, one per sex digit, so that
 * highestSequence can find the top running number over both sexes. The result is the prefix
 * followed by that number plus one.
 */
#include "framework/codes/StudentNo.h"

#include "framework/helpers/Helpers.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QDate>
#include <algorithm>

namespace {

const QString SequenceRule = QStringLiteral("顺序号");
const QString AutoValue = QStringLiteral("自动");

// The last `length` characters of text, padded on the left with "0" to `length`.
QString fitPart(const QString& text, int length)
{
    // A rule without a length adds nothing. Otherwise the right end of the text is kept: "2023" at
    // length 2 gives "23", and "7" at length 3 gives "007".
    if (length <= 0)
        return QString();
    return PadText(text.size() > length ? text.right(length) : text, QLatin1Char('0'), length, true);
}

// The code of the class's school: the longest top-unit code that begins the class's code; the first
// top unit when none does (a class outside every school).
QString schoolCode(db::Connection* c, const QString& classCode)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select UnitCode from XClassStru where CodeKind = -1 order by ID"));
    q.open();
    QString first, best;
    bool found = false;
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.field(0).asString();
        if (q.recNo() == 1)
            first = code;
        // The longer match wins, so with top units "A1" and "A12" the class "A1203" takes "A12".
        // An empty code is skipped because any text starts with it.
        if (!code.isEmpty() && classCode.startsWith(code) && (!found || code.size() > best.size())) {
            best = code;
            found = true;
        }
    }
    // The first character of the unit code is dropped: "A12" is returned as "12". Without any top
    // unit the result is empty.
    return (found ? best : first).mid(1);
}

// The highest sequence already given under a pattern in one table; 0 when there is none.
qint64 highestSequence(db::Connection* c, const QString& table, const QString& pattern)
{
    db::Query q(c);
    QString sql = QStringLiteral("Select StudentNo From ") + table + QStringLiteral(" where StudentNo like :APattern");
    // When the sequence is the only rule, the pattern is empty and "%" matches this marker too; it
    // would then fail the digit check below and stop the numbering.
    if (table == QLatin1String("XToSchool"))
        sql += QStringLiteral(" and StudentNo<>'未分配'");
    q.setSql(sql);
    q.paramByName(QStringLiteral("APattern")).setValue(pattern + QLatin1Char('%'));
    q.open();
    qint64 best = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString no = q.field(0).asString();
        if (!no.startsWith(pattern)) // the pattern's own characters are literal here
            continue;
        const QString seq = no.mid(pattern.size());
        bool ok = !seq.isEmpty();
        // The digits are checked by hand because toLongLong also accepts a sign. The conversion
        // itself still catches a value too large for 64 bits.
        for (QChar ch : seq)
            ok = ok && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        const qint64 v = ok ? seq.toLongLong(&ok) : 0;
        if (!ok)
            throw db::Error(QStringLiteral("学号“%1”的顺序号部分不是有效的整数，不能生成新学号！").arg(no));
        best = std::max(best, v);
    }
    return best;
}

} // namespace

QString GenerateStudentNo(db::Connection* connection, int classId, const QString& sex)
{
    QString result = QStringLiteral("-1");
    const QString sexCode = sex == QStringLiteral("男") ? QStringLiteral("1") : QStringLiteral("0");

    db::Query q(connection);
    q.setSql(QStringLiteral("Select UnitCode, ClassStartDate, OverDate From XClassStru where ID=:AID"));
    q.paramByName(QStringLiteral("AID")).setValue(classId);
    q.open();
    QString classCode, startYear, endYear;
    if (!q.isEmpty()) {
        classCode = q.field(0).asString();
        // A missing date leaves the year empty, which fitPart later turns into zeros.
        if (!q.field(1).isNull())
            startYear = QString::number(q.field(1).asDate().year()).rightJustified(4, QLatin1Char('0'));
        if (!q.field(2).isNull())
            endYear = QString::number(q.field(2).asDate().year()).rightJustified(4, QLatin1Char('0'));
    }
    const QString school = schoolCode(connection, classCode);

    // ValueIndex sets the order of the parts and ID settles ties. The query object can be reused
    // here because the class's values were copied out above.
    q.setSql(QStringLiteral("Select * from XStudentNoRole where UnitID=:AID ORDER BY ValueIndex, ID"));
    q.paramByName(QStringLiteral("AID")).setValue(classId);
    q.open();
    if (q.isEmpty())
        return result;

    QString prefix, girls, boys; // the two patterns cover both sexes of the class
    int width = -1;
    const db::Field& fName = q.fieldByName(QStringLiteral("RoleName"));
    const db::Field& fLen = q.fieldByName(QStringLiteral("RoleLen"));
    const db::Field& fValue = q.fieldByName(QStringLiteral("RoleValue"));
    for (q.first(); !q.eof(); q.next()) {
        const QString name = fName.asString();
        const int len = fLen.asInteger();
        // The sequence rule supplies only a width. Its place among the rules has no effect, since
        // the running number goes at the end.
        if (name == SequenceRule) {
            width = len;
            continue;
        }
        const QString value = fValue.asString();
        if (value == AutoValue && name == QStringLiteral("性别代码")) {
            prefix += fitPart(sexCode, len);
            girls += fitPart(QStringLiteral("0"), len);
            boys += fitPart(QStringLiteral("1"), len);
            continue;
        }
        QString source;
        // A literal value is taken before the rule's name is looked at, so a school or date rule
        // with its own text ignores the class's data.
        if (value != AutoValue)
            source = value;
        else if (name == QStringLiteral("学校代码"))
            source = school;
        else if (name == QStringLiteral("开班时间"))
            source = startYear;
        else if (name == QStringLiteral("毕业时间"))
            source = endYear;
        // an automatic rule of no known source contributes zeros
        const QString part = fitPart(source, len);
        prefix += part;
        girls += part;
        boys += part;
    }
    if (width < 0)
        throw db::Error(QStringLiteral("此班级的学号编码规则中没有[顺序号]，不能生成学号！"));

    // Both sexes share one sequence: with 15 reached under the girls' pattern and 12 under the
    // boys', the next number is 16 for either. Without an automatic sex rule the two patterns are
    // equal.
    const qint64 highest = std::max({highestSequence(connection, QStringLiteral("XToSchool"), girls),
                                     highestSequence(connection, QStringLiteral("XToSchool"), boys),
                                     highestSequence(connection, QStringLiteral("XStudents"), girls),
                                     highestSequence(connection, QStringLiteral("XStudents"), boys)});
    // rightJustified pads but does not cut: at width 4, 41 is followed by "0042" and 9999 by
    // "10000".
    result = prefix + QString::number(highest + 1).rightJustified(width, QLatin1Char('0'));
    return result;
}
