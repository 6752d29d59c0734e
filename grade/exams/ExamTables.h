#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>

// The records in which the grade program's windows pass an exam and a subject around, and the
// layout of an exam's grade table.
namespace db { class Connection; }

namespace markvane {

struct TExamInfo {
    int32_t ID = -2; // -1 the subject template, -2 no exam
    QString ExamName;
    QString GradeTableName;
    bool ExamOvered = false;
};

struct TSubjectInfo {
    int32_t ID = 0;
    QString SubjectName;
    QString SubjectName_c;
    int32_t SubjectKind = 0; // 0 numeric ("考试"), 1 text ("考查")
    int16_t DecimalDigits = 1;
    int32_t MaxValue = 100;
    int32_t ExcellencePoint = 90;
    int32_t GoodPoint = 80;
    int32_t MiddlingPoint = 70;
    int32_t PassPoint = 60;
    int32_t FailPoint = 40;
    int32_t MinValue = 0;
    int16_t InputKind = 0; // 0 typed in ("手工录入"), 1 computed ("计算录入")
    QString CalculateExpr;
    QString CalculateExpr_c;
    QString CalculateWhere;
    QString CalculateWhere_c;
};

inline constexpr int TemplateExamID = -1;
inline constexpr int NoExamID = -2;

// "CGradeScore" followed by the exam's ID.
QString GradeTableNameOf(int examId);

// "数值" for a numeric subject, "文本" for a text subject.
QString SubjectDataTypeOf(int subjectKind);

// The fixed columns every grade table starts with (HomeAddress only when the exam was created with
// the home-address option), without the closing bracket: " (ID IDENTITY(1,1) PRIMARY KEY, ...".
QString GradeTableFixedColumns(bool homeAddress);

// The column definition of one subject, with its leading comma; the name is quoted.
QString GradeSubjectColumn(const TSubjectInfo& subject);

// The whole CREATE TABLE statement of a grade table over the subjects in order.
QString GradeTableDefinition(const QString& table, bool homeAddress, const QList<TSubjectInfo>& subjects);

// The four non-unique indexes of a grade table, in the order they are made.
QStringList GradeTableIndexes(const QString& table);

// The SQL function that stores grades: half away from zero (四舍五入) to a number of decimals.
inline const QString RoundingFunction = QStringLiteral("RoundHalfAway");

// Keeps every numeric subject column of a grade table (or its working copy) at its column's number
// of decimals, half away from zero, however a value is written (typed, batch, computed, imported):
// triggers that round the row after each insert and update, in place of any the table had; the
// rows already there are rounded first. No triggers for a table without numeric columns.
void AddGradeRounding(db::Connection& connection, const QString& table);

// The same for a table that lacks the rule or carries an older one (a grade table of an older
// installation, written to before any working copy of it was made); nothing otherwise.
void EnsureGradeRounding(db::Connection& connection, const QString& table);

// Why a value that an import brings cannot be a grade of the subject, as the end of its log line
// ("不是有效的数值", "不在科目最低分 0 与满分 100 之间"); empty when it can. A numeric subject takes an
// empty value (no grade) and a finite number that lies within its minimum and maximum once rounded
// to its decimals, as the grade grid compares it; a text subject takes anything.
QString GradeValueFault(const TSubjectInfo& subject, const QVariant& value);

// The log line of an import that leaves one grade out:
// "学生 [name]（number）的 [subject] 成绩“value”" + fault + "，未转入该科目！".
QString GradeLeftOutLine(const QString& studentName, const QString& studentNo, const QString& subject,
                         const QVariant& value, const QString& fault);

} // namespace markvane
