/*
 * Turns the text of a filter condition into a tree of FilterNode and tests rows against that tree.
 * parseFilter has the Lexer cut the text into tokens, and the Parser descends over them by
 * precedence, replacing field names by the indexes its resolver gives. evalFilter then walks the
 * tree for one row, fetching field values through callbacks and leaving comparisons to
 * compareValues and likeMatch. Faults in the text surface as Error while parsing. Evaluation has
 * two outcomes, with no "unknown": a comparison with a null operand is false.
 */
#include "platform/db/Filter.h"

#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/text/Dates.h"

#include <QDateTime>

namespace db::detail {

namespace {

// The text of Str, Date and bracketed Ident tokens comes without its delimiters. Keywords have no
// type of their own; they are Ident tokens that the parser recognises by their text.
struct Tok {
    enum Type { End, Ident, Str, Num, Date, Op, LParen, RParen, Comma } type;
    QString text;
};

// Cuts the text in one pass. It keeps a reference to the string, which must outlive it.
class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}
    std::vector<Tok> run()
    {
        std::vector<Tok> out;
        int i = 0;
        const int n = m_s.size();
        while (i < n) {
            const QChar c = m_s[i];
            if (c.isSpace()) { ++i; continue; }
            if (c == '\'' ) {
                QString v;
                ++i;
                for (;;) {
                    if (i >= n)
                        fail(QStringLiteral("引号不配对"));
                    if (m_s[i] == '\'') {
                        // A doubled quote stands for one quote: 'it''s' yields it's. A single one
                        // ends the text.
                        if (i + 1 < n && m_s[i + 1] == '\'') { v += '\''; i += 2; continue; }
                        ++i;
                        break;
                    }
                    v += m_s[i++];
                }
                out.push_back({Tok::Str, v});
                continue;
            }
            if (c == '"') { // a double-quoted text counts as a text here, as the old filters took it
                int j = m_s.indexOf('"', i + 1);
                if (j < 0) fail(QStringLiteral("引号不配对"));
                out.push_back({Tok::Str, m_s.mid(i + 1, j - i - 1)});
                i = j + 1;
                continue;
            }
            if (c == '[') {
                int j = m_s.indexOf(']', i + 1);
                if (j < 0) fail(QStringLiteral("方括号不配对"));
                out.push_back({Tok::Ident, m_s.mid(i + 1, j - i - 1)});
                i = j + 1;
                continue;
            }
            // The content stays raw here; operand() parses it and rejects what is no date.
            if (c == '#') {
                int j = m_s.indexOf('#', i + 1);
                if (j < 0) fail(QStringLiteral("日期的 # 不配对"));
                out.push_back({Tok::Date, m_s.mid(i + 1, j - i - 1)});
                i = j + 1;
                continue;
            }
            if (c.isDigit() || (c == '.' && i + 1 < n && m_s[i + 1].isDigit())) {
                int j = i;
                // Several dots are accepted here, so 1.2.3 becomes one token, which operand() then
                // rejects as a number.
                while (j < n && (m_s[j].isDigit() || m_s[j] == '.'))
                    ++j;
                if (j < n && (m_s[j] == 'e' || m_s[j] == 'E')) {
                    // The exponent is taken if at least one digit follows the e and its optional
                    // sign. Otherwise the number ends before the e: 2e3 is one token, 2em is the
                    // number 2 and the name em.
                    int k = j + 1;
                    if (k < n && (m_s[k] == '+' || m_s[k] == '-')) ++k;
                    if (k < n && m_s[k].isDigit()) {
                        j = k;
                        while (j < n && m_s[j].isDigit()) ++j;
                    }
                }
                out.push_back({Tok::Num, m_s.mid(i, j - i)});
                i = j;
                continue;
            }
            // A minus is a sign where an operand can begin: at the start, or after an operator, an
            // opening parenthesis, a comma or a keyword. After a field or a value it is not taken
            // as one, and since there is no arithmetic it ends in the error below.
            if (c == '-' && i + 1 < n && (m_s[i + 1].isDigit() || m_s[i + 1] == '.')
                && (out.empty() || out.back().type == Tok::Op || out.back().type == Tok::LParen
                    || out.back().type == Tok::Comma || (out.back().type == Tok::Ident && isWord(out.back().text)))) {
                int j = i + 1;
                while (j < n && (m_s[j].isDigit() || m_s[j] == '.'))
                    ++j;
                out.push_back({Tok::Num, m_s.mid(i, j - i)});
                i = j;
                continue;
            }
            if (c == '(') { out.push_back({Tok::LParen, "("}); ++i; continue; }
            if (c == ')') { out.push_back({Tok::RParen, ")"}); ++i; continue; }
            if (c == ',') { out.push_back({Tok::Comma, ","}); ++i; continue; }
            if (c == '<' || c == '>' || c == '=' || c == '!') {
                QString op(c);
                if (i + 1 < n && (m_s[i + 1] == '=' || (c == '<' && m_s[i + 1] == '>')))
                    op += m_s[i + 1];
                if (op == "!" ) fail(QStringLiteral("无法识别的符号 !"));
                // Both spellings of "not equal" become "<>", the one that the parser and
                // evalFilter test for.
                if (op == "!=") op = "<>";
                out.push_back({Tok::Op, op});
                i += op.size() == 2 || m_s.mid(i, 2) == "!=" ? 2 : 1;
                continue;
            }
            // Characters above 127 count as part of a name, so Chinese field names work without
            // brackets.
            if (c.isLetter() || c == '_' || c.unicode() > 127) {
                int j = i;
                while (j < n && (m_s[j].isLetterOrNumber() || m_s[j] == '_' || m_s[j].unicode() > 127))
                    ++j;
                out.push_back({Tok::Ident, m_s.mid(i, j - i)});
                i = j;
                continue;
            }
            fail(QStringLiteral("无法识别的符号 %1").arg(c));
        }
        // The closing End token lets the parser peek without a bounds check: it steps forward just
        // past tokens it has recognised, and End is not among them.
        out.push_back({Tok::End, {}});
        return out;
    }
    // The keywords after which a minus begins a negative number, as in "a in" or "x and".
    static bool isWord(const QString& w)
    {
        const QString u = w.toUpper();
        return u == "AND" || u == "OR" || u == "NOT" || u == "IN" || u == "LIKE" || u == "IS";
    }
    [[noreturn]] void fail(const QString& why) const
    {
        throw Error(QStringLiteral("过滤条件有误（%1）：%2").arg(why, m_s));
    }

private:
    const QString& m_s;
};

// Recursive descent, loosest binding first: or, and, not, comparison, operand. Each method leaves
// m_pos on the first token it did not use. Text and resolver are held by reference and must
// outlive the parser.
class Parser {
public:
    // The whole text is cut up here, so constructing a Parser can already throw.
    Parser(const QString& text, const FieldResolver& r) : m_text(text), m_resolve(r), m_toks(Lexer(text).run()) {}
    std::shared_ptr<FilterNode> parse()
    {
        auto n = orExpr();
        // Without this check, "a = 1 b" would pass as "a = 1" and the rest would be silently
        // ignored.
        if (peek().type != Tok::End)
            fail(QStringLiteral("多余的内容“%1”").arg(peek().text));
        return n;
    }

private:
    using P = std::shared_ptr<FilterNode>;
    const Tok& peek() const { return m_toks[m_pos]; }
    // Tests the current token without consuming it; callers advance m_pos themselves.
    bool word(const char* w) const { return peek().type == Tok::Ident && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
    [[noreturn]] void fail(const QString& why) const { throw Error(QStringLiteral("过滤条件有误（%1）：%2").arg(why, m_text)); }
    static P make(FilterNode::Kind k) { auto p = std::make_shared<FilterNode>(); p->kind = k; return p; }

    // Chains group to the left, so "a or b or c" becomes Or(Or(a, b), c). Or and And nodes thus
    // have exactly two kids, which evalFilter relies on.
    P orExpr()
    {
        P l = andExpr();
        while (word("or")) {
            ++m_pos;
            P n = make(FilterNode::Or);
            n->kids = {l, andExpr()};
            l = n;
        }
        return l;
    }
    // Called by orExpr for each side, which makes "and" bind tighter: "a or b and c" is Or(a,
    // And(b, c)).
    P andExpr()
    {
        P l = notExpr();
        while (word("and")) {
            ++m_pos;
            P n = make(FilterNode::And);
            n->kids = {l, notExpr()};
            l = n;
        }
        return l;
    }
    // Sits above compare(), so "not a = 1" negates the whole comparison and not just a. Repeated
    // nots nest.
    P notExpr()
    {
        if (word("not")) {
            ++m_pos;
            P n = make(FilterNode::Not);
            n->kids = {notExpr()};
            return n;
        }
        return compare();
    }
    // Takes one operand and at most one test on it. Comparisons do not chain: in "a = b = c" the
    // second operator is left over and ends in an error. An operand with no test is returned as it
    // is and judged by its truth value.
    P compare()
    {
        P l = operand();
        if (peek().type == Tok::Op) {
            P n = make(FilterNode::Compare);
            n->op = peek().text;
            ++m_pos;
            P r = operand();
            const bool lnull = l->kind == FilterNode::Literal && l->value.isNull();
            const bool rnull = r->kind == FilterNode::Literal && r->value.isNull();
            // A Compare node with a null side evaluates to false, so these two need a node of
            // their own. Null may stand on either side; with other operators, such as "a < null",
            // the node stays a Compare that no row meets.
            if ((n->op == "=" || n->op == "<>") && (lnull || rnull)) { // "= Null" / "<> Null": is [not] null
                P k = make(FilterNode::IsNull);
                k->negate = n->op == "<>";
                k->kids = {rnull ? l : r};
                return k;
            }
            n->kids = {l, r};
            return n;
        }
        bool neg = false;
        // This is the "not" of "a not in" and "a not like", stored as negate on the node.
        if (word("not")) {
            neg = true;
            ++m_pos;
        }
        if (word("in")) {
            ++m_pos;
            if (peek().type != Tok::LParen) fail(QStringLiteral("in 后应有括号"));
            ++m_pos;
            // kids[0] is the tested operand and the list follows from kids[1]. An empty list is
            // accepted: "a in ()" holds for no row, "a not in ()" for rows where a is not null.
            P n = make(FilterNode::In);
            n->negate = neg;
            n->kids.push_back(l);
            if (peek().type != Tok::RParen) {
                for (;;) {
                    n->kids.push_back(operand());
                    if (peek().type == Tok::Comma) { ++m_pos; continue; }
                    break;
                }
            }
            if (peek().type != Tok::RParen) fail(QStringLiteral("缺少右括号"));
            ++m_pos;
            return n;
        }
        if (word("like")) {
            ++m_pos;
            P n = make(FilterNode::Like);
            n->negate = neg;
            n->kids = {l, operand()};
            return n;
        }
        if (neg)
            fail(QStringLiteral("not 的位置不对"));
        if (word("is")) {
            ++m_pos;
            P n = make(FilterNode::IsNull);
            if (word("not")) { n->negate = true; ++m_pos; }
            if (!word("null")) fail(QStringLiteral("is 后应为 null"));
            ++m_pos;
            n->kids = {l};
            return n;
        }
        return l;
    }
    // A parenthesis leads back to orExpr, so a whole condition can stand as an operand, as in "(a
    // = 1) = true".
    P operand()
    {
        const Tok t = peek();
        switch (t.type) {
        case Tok::LParen: {
            ++m_pos;
            P n = orExpr();
            if (peek().type != Tok::RParen) fail(QStringLiteral("缺少右括号"));
            ++m_pos;
            return n;
        }
        case Tok::Str: {
            ++m_pos;
            P n = make(FilterNode::Literal);
            n->value = t.text;
            return n;
        }
        case Tok::Num: {
            ++m_pos;
            P n = make(FilterNode::Literal);
            bool ok = false;
            // Integers are tried first to keep all 64 bits exact. Fractions, exponents and
            // integers beyond that range become doubles: 42 stays an integer, 1.5 and 1e3 do not.
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok) n->value = i;
            else {
                const double d = t.text.toDouble(&ok);
                if (!ok) fail(QStringLiteral("数值“%1”").arg(t.text));
                n->value = d;
            }
            return n;
        }
        case Tok::Date: {
            ++m_pos;
            P n = make(FilterNode::Literal);
            QString s = t.text.trimmed();
            QDateTime dt = text::dateTimeFromStorage(s);
            if (!dt.isValid()) {
                // The fallback reads the month first: 3/4/2024 is 4 March.
                const QDate d = QDate::fromString(s, QStringLiteral("M/d/yyyy"));
                if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
            }
            if (!dt.isValid()) fail(QStringLiteral("日期“%1”").arg(s));
            // A time of midnight is dropped, even when it was written out. Comparisons are
            // unaffected, as compareValues takes a date as its midnight.
            n->value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            return n;
        }
        case Tok::Ident: {
            // The value is left unset, which reads as null.
            if (word("null")) { ++m_pos; return make(FilterNode::Literal); }
            if (word("true") || word("false")) {
                P n = make(FilterNode::Literal);
                // Must come before m_pos moves on, as word() looks at the current token.
                n->value = word("true");
                ++m_pos;
                return n;
            }
            ++m_pos;
            const int f = m_resolve(t.text);
            if (f < 0) fail(QStringLiteral("没有字段 [%1]").arg(t.text));
            P n = make(FilterNode::FieldRef);
            n->field = f;
            return n;
        }
        default:
            fail(peek().type == Tok::End ? QStringLiteral("条件不完整") : QStringLiteral("意外的“%1”").arg(t.text));
        }
    }

    const QString& m_text;
    const FieldResolver& m_resolve;
    std::vector<Tok> m_toks;
    size_t m_pos = 0;
};

// The types compareValues treats as numbers. A text made of digits is not among them.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::UInt:
    case QMetaType::ULongLong: case QMetaType::Bool: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// The tree refers to fields by the indexes that `resolve` returned, so the callbacks given to
// evalFilter must use the same numbering. A negative index means an unknown field and throws
// Error.
std::shared_ptr<FilterNode> parseFilter(const QString& text, const FieldResolver& resolve)
{
    return Parser(text, resolve).parse();
}

// Returns -1, 0 or 1. Nulls equal each other and sort before any value; evalFilter sorts nulls out
// beforehand, so that order serves other callers. The steps go from the most specific type to
// plain text, and a pair that a step cannot convert falls through to the next.
int compareValues(const QVariant& a, const QVariant& b, bool noCase)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumeric(a) && isNumeric(b)) {
        // Without a Double on either side the values are compared as 64-bit integers, since
        // doubles are exact just up to 2^53. True counts as -1 here, so it equals -1, differs from
        // 1 and sorts before false.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qlonglong x = a.typeId() == QMetaType::Bool ? (a.toBool() ? -1 : 0) : a.toLongLong();
            const qlonglong y = b.typeId() == QMetaType::Bool ? (b.toBool() ? -1 : 0) : b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int at = a.typeId(), bt = b.typeId();
    auto asDt = [](const QVariant& v) {
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
        return text::dateTimeFromStorage(v.toString());
    };
    // One date is enough: the other side is read as a date too, and a plain date counts as
    // midnight. If either fails to parse, the comparison goes on below.
    if (at == QMetaType::QDate || at == QMetaType::QDateTime || bt == QMetaType::QDate || bt == QMetaType::QDateTime) {
        const QDateTime x = asDt(a), y = asDt(b);
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Compared byte by byte; noCase has no effect.
    if (at == QMetaType::QByteArray && bt == QMetaType::QByteArray) {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The number 10 is above the text "9" this way, while as texts "10" would sort before "9".
    if (isNumeric(a) != isNumeric(b)) { // a number against a text: compare as numbers when the text is one
        bool ok = false;
        const double x = a.toString().toDouble(&ok);
        bool ok2 = false;
        const double y = b.toString().toDouble(&ok2);
        if (ok && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(a.toString(), b.toString(), noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// % and * stand for any run of characters, also an empty one, _ and ? for exactly one. The pattern
// must cover the whole of s, and there is no escape for a wildcard.
bool likeMatch(const QString& s, const QString& pattern, bool noCase)
{
    // iterative wildcard match with backtracking on the last run
    const Qt::CaseSensitivity cs = noCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // star is the place of the last run wildcard in the pattern, -1 before the first; mark is
    // where in s the part after it is currently tried.
    int si = 0, pi = 0, star = -1, mark = 0;
    const int sn = s.size(), pn = pattern.size();
    while (si < sn) {
        if (pi < pn && (pattern[pi] == '%' || pattern[pi] == '*')) {
            star = pi++;
            mark = si;
        } else if (pi < pn && (pattern[pi] == '_' || pattern[pi] == '?'
                               || QStringView(&pattern.constData()[pi], 1).compare(QStringView(&s.constData()[si], 1), cs) == 0)) {
            ++pi;
            ++si;
        } else if (star >= 0) {
            // On a mismatch the last run wildcard swallows one more character and the rest is
            // tried again. With "aab" and "*ab", the try at 0 fails on the second a, mark becomes
            // 1 and "ab" matches. Earlier wildcards need no retry.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Wildcards left at the end match the empty rest, so "ab*" accepts "ab".
    while (pi < pn && (pattern[pi] == '%' || pattern[pi] == '*'))
        ++pi;
    return pi == pn;
}

namespace {

// An operand's value; a literal compared with a field takes the field's type.
QVariant operandValue(const FilterNode& n, const std::function<const Field&(int)>& field,
                      const std::function<QVariant(int)>& value, const FilterNode* other, bool noCase);

// Decides a field or literal used as a condition by itself. Null is false, and a text is true when
// it is not empty, so the text "0" is true.
bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumeric(v)) return v.toDouble() != 0;
    return !v.toString().isEmpty();
}

// `other` is the operand on the opposite side, or null when no conversion is wanted. A nested
// condition is evaluated and yields a bool, which makes this and evalFilter call each other.
QVariant operandValue(const FilterNode& n, const std::function<const Field&(int)>& field,
                      const std::function<QVariant(int)>& value, const FilterNode* other, bool noCase)
{
    if (n.kind == FilterNode::FieldRef)
        return value(n.field);
    if (n.kind == FilterNode::Literal) {
        if (other && other->kind == FilterNode::FieldRef && !n.value.isNull()) {
            try {
                return field(other->field).convert(n.value);
            } catch (const Error&) {
                return n.value; // compared as it stands
            }
        }
        return n.value;
    }
    return evalFilter(n, field, value, noCase);
}

} // namespace

// Expects kids as the Parser lays them out and does not check their number. As there is no
// "unknown", "not (a = 1)" is true for a null a, while "a <> 1" is false for it.
bool evalFilter(const FilterNode& n, const std::function<const Field&(int)>& field,
                const std::function<QVariant(int)>& value, bool noCase)
{
    switch (n.kind) {
    case FilterNode::Or:
        return evalFilter(*n.kids[0], field, value, noCase) || evalFilter(*n.kids[1], field, value, noCase);
    case FilterNode::And:
        return evalFilter(*n.kids[0], field, value, noCase) && evalFilter(*n.kids[1], field, value, noCase);
    case FilterNode::Not:
        return !evalFilter(*n.kids[0], field, value, noCase);
    case FilterNode::IsNull: {
        const QVariant v = operandValue(*n.kids[0], field, value, nullptr, noCase);
        const bool isNull = !v.isValid() || v.isNull();
        return n.negate ? !isNull : isNull;
    }
    case FilterNode::Compare: {
        // Each side is given the other, so the literal is converted whichever side it stands on.
        const QVariant a = operandValue(*n.kids[0], field, value, n.kids[1].get(), noCase);
        const QVariant b = operandValue(*n.kids[1], field, value, n.kids[0].get(), noCase);
        if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
            return false;
        const int c = compareValues(a, b, noCase);
        if (n.op == "=") return c == 0;
        if (n.op == "<>") return c != 0;
        if (n.op == "<") return c < 0;
        if (n.op == ">") return c > 0;
        if (n.op == "<=") return c <= 0;
        if (n.op == ">=") return c >= 0;
        return false;
    }
    case FilterNode::In: {
        const QVariant a = operandValue(*n.kids[0], field, value, nullptr, noCase);
        // A null is neither in a list nor outside it: both "in" and "not in" are false.
        if (!a.isValid() || a.isNull())
            return false;
        bool found = false;
        for (size_t i = 1; i < n.kids.size() && !found; ++i) {
            const QVariant b = operandValue(*n.kids[i], field, value, n.kids[0].get(), noCase);
            // Nulls in the list are skipped, so 5 not in (1, null) is true, where SQL would give
            // unknown.
            found = b.isValid() && !b.isNull() && compareValues(a, b, noCase) == 0;
        }
        return n.negate ? !found : found;
    }
    case FilterNode::Like: {
        const QVariant a = operandValue(*n.kids[0], field, value, nullptr, noCase);
        // The pattern is not converted to the field's type, as something like "12*" has to stay
        // text even against a number field.
        const QVariant b = operandValue(*n.kids[1], field, value, nullptr, noCase);
        if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
            return false;
        QString s = a.toString();
        // A field is matched by the text its Field makes of the value, which need not equal
        // QVariant's own conversion.
        if (n.kids[0]->kind == FilterNode::FieldRef)
            s = field(n.kids[0]->field).textOf(a);
        const bool m = likeMatch(s, b.toString(), noCase);
        return n.negate ? !m : m;
    }
    case FilterNode::FieldRef:
    case FilterNode::Literal:
        return truthy(operandValue(n, field, value, nullptr, noCase));
    }
    return false;
}

} // namespace db::detail
