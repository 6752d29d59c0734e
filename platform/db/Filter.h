#pragma once
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Field;
namespace detail {

// A parsed filter expression over a dataset's fields.
struct FilterNode {
    enum Kind { Or, And, Not, Compare, In, Like, IsNull, FieldRef, Literal } kind;
    QString op;                 // for Compare: = <> < > <= >=
    bool negate = false;        // NOT IN, NOT LIKE, IS NOT NULL
    int field = -1;             // FieldRef
    QVariant value;             // Literal
    std::vector<std::shared_ptr<FilterNode>> kids;
};

// Resolves a field name to its index (or -1).
using FieldResolver = std::function<int(const QString&)>;
std::shared_ptr<FilterNode> parseFilter(const QString& text, const FieldResolver& resolve);

// Evaluates against the row under test; `field(i)` gives the field (for its type) and `value(i)` its value.
bool evalFilter(const FilterNode& n, const std::function<const Field&(int)>& field,
                const std::function<QVariant(int)>& value, bool noCase);

// Compares two values of a field's type; null sorts first. Text without regard to case when noCase.
int compareValues(const QVariant& a, const QVariant& b, bool noCase);
// The SQL LIKE test with % and * for any run, _ and ? for one character.
bool likeMatch(const QString& s, const QString& pattern, bool noCase);

} // namespace detail
} // namespace db
