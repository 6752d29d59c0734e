#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace db { class Connection; }

// Formulas and conditions of computed subjects. Users write them with the key pad's grammar over the
// exam's numeric subjects; the database engine evaluates them, but only after they were translated
// into SQL of our own making, so no typed text reaches a statement unchecked.
namespace markvane {

enum class SubjectExprKind {
    Formula,   // an arithmetic expression: numbers, subject names, + - * / and brackets
    Condition, // comparisons of such expressions, joined by and, or, not and brackets
};

// The SQL of a formula or condition: subject names (matched without regard to case, optionally in
// [brackets]) become quoted column names, division is done in floating point. Anything outside the
// grammar, an unknown name or a mismatched bracket gives no value.
std::optional<QString> TranslateSubjectExpr(const QString& text, const QStringList& subjectNames,
                                            SubjectExprKind kind);

// Whether the engine accepts the formula (and the condition, when not blank) of the computed subject
// `subject` over the exam's numeric subjects `subjectNames`: they are translated and bound against
// the scratch table CCheckExpr, which exists only while the check runs. A failure to create the
// scratch table raises; it is removed again in every case.
bool CheckSubjectFormula(db::Connection& connection, const QStringList& subjectNames, const QString& subject,
                         const QString& formula, const QString& condition);

} // namespace markvane
