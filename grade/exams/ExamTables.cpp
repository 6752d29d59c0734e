#include "grade/exams/ExamTables.h"

#include "platform/db/Jet.h"

namespace markvane {

QString GradeTableNameOf(int examId)
{
    return QStringLiteral("CGradeScore") + QString::number(examId);
}

QString SubjectDataTypeOf(int subjectKind)
{
    return subjectKind == 0 ? QStringLiteral("数值") : QStringLiteral("文本");
}

QString GradeTableFixedColumns(bool homeAddress)
{
    return homeAddress ? QStringLiteral(" (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, Name Text(12), "
                                        "StudentNo Text(15), HomeAddress Text(40), ExamNumber Text(15), State Int ")
                       : QStringLiteral(" (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, Name Text(12), "
                                        "StudentNo Text(15), ExamNumber Text(15), State Int ");
}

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
    for (const char* column : {"StudentID", "ClassID", "StudentNo", "State"})
        out << QStringLiteral("CREATE INDEX %1 ON %2(%1)").arg(QLatin1String(column), db::quoteName(table));
    return out;
}

} // namespace markvane
