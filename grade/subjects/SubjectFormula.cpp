/*
 * Turns the text of a formula or condition into SQL and tries the result on the engine. The text
 * is first cut into tokens against the list of subject names, then a recursive descent parser
 * builds one bracketed SQL string from them and notes whether it yields a number or a truth value.
 * That type has to match the kind asked for. The check then runs the SQL as an update of a scratch
 * table with one numeric column per subject. Tokenizer and parser refuse text by returning an
 * empty optional, while a scratch table that cannot be created raises an exception.
 */
#include "grade/subjects/SubjectFormula.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"

#include <vector>

namespace markvane {

namespace {

// For And, Or and Not the parser looks at the kind alone; Op tokens are told apart by their text.
struct Token {
    enum Kind { Number, Name, Op, And, Or, Not, Open, Close } kind;
    QString text; // the number, the subject's name as listed, or the operator
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Length of the longest subject name at position i (0 when none), and that name.
int nameAt(const QString& s, int i, const QStringList& names, QString* which)
{
    // The strict comparison lets the longest name win and, among equally long ones, the first in
    // the list. With the subjects "Math" and "Math2", the text "math2+1" gives 5 and "Math2" in
    // the list's spelling. Near the end of the text mid() returns a shorter piece, which cannot
    // equal the name. Empty names are passed over, and *which stays untouched when nothing
    // matches.
    int best = 0;
    for (const QString& n : names) {
        if (n.size() > best && QStringView(s).mid(i, n.size()).compare(n, Qt::CaseInsensitive) == 0) {
            best = int(n.size());
            *which = n;
        }
    }
    return best;
}

std::optional<std::vector<Token>> tokenize(const QString& s, const QStringList& names)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int end = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (end < 0)
                return std::nullopt;
            // The whole content of the brackets has to be one name. If "Math" is listed and "Math
            // 2" is not, "[Math 2]" matches 4 of 6 characters and is refused.
            const QString inner = s.mid(i + 1, end - i - 1);
            QString which;
            if (nameAt(inner, 0, names, &which) != inner.size() || inner.isEmpty())
                return std::nullopt;
            out.push_back({Token::Name, which});
            i = end + 1;
            continue;
        }
        QString name;
        const int nameLen = nameAt(s, i, names, &name);

        // A keyword or a number wins over a subject name of no greater length.
        int wordLen = 0;
        // The run ends at the first non-ASCII character, so a keyword typed directly before a
        // Chinese subject name is still recognised.
        while (i + wordLen < n && isWordChar(s.at(i + wordLen)) && s.at(i + wordLen).unicode() < 128)
            ++wordLen;
        const QString word = s.mid(i, wordLen).toLower();
        // The keyword has to be the whole run: "order" is not read as "or" followed by "der". A
        // subject called "and" loses the tie at 3 characters and has to be written in brackets,
        // while a longer name such as "or 2" wins with 4 against 2.
        if ((word == QLatin1String("and") || word == QLatin1String("or") || word == QLatin1String("not")) &&
            nameLen <= wordLen) {
            out.push_back({word == QLatin1String("and") ? Token::And : word == QLatin1String("or") ? Token::Or : Token::Not,
                           word});
            i += wordLen;
            continue;
        }
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            int j = i;
            while (j < n && s.at(j).unicode() >= '0' && s.at(j).unicode() <= '9')
                ++j;
            // The point belongs to the number when a digit follows it, so "2.5" is one token of 3
            // characters, whereas "2." stops after the 2.
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && s.at(j + 1).unicode() >= '0' && s.at(j + 1).unicode() <= '9') {
                ++j;
                while (j < n && s.at(j).unicode() >= '0' && s.at(j).unicode() <= '9')
                    ++j;
            }
            // With a subject "7A" the text "7A" has a name of length 2 against a number of length
            // 1, so control falls through to the name branch below.
            if (nameLen <= j - i) {
                out.push_back({Token::Number, s.mid(i, j - i)});
                i = j;
                continue;
            }
        }
        // Names are tried before operators, so a listed subject "A-B" is taken as one name and not
        // as A minus B.
        if (nameLen > 0) {
            out.push_back({Token::Name, name});
            i += nameLen;
            continue;
        }
        // The two-character operators come first; otherwise ">=" would be cut into ">" and "=",
        // which the parser refuses.
        static const char* const ops[] = {">=", "<=", "<>", ">", "<", "=", "+", "-", "*", "/"};
        bool matched = false;
        for (const char* op : ops) {
            const QLatin1String o(op);
            if (QStringView(s).mid(i, o.size()) == o) {
                out.push_back({Token::Op, QString(o)});
                i += int(o.size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            out.push_back({c == QLatin1Char('(') ? Token::Open : Token::Close, QString(c)});
            ++i;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

// A piece of finished SQL. Combined expressions carry their own brackets, so a piece can be put
// into a larger one without changing its meaning; boolean separates truth values from numbers.
struct Node {
    QString sql;
    bool boolean = false;
};

// Brackets, signs and "not" nested deeper than this are refused: the descent recurses per level, and
// the engine limits an expression's depth too.
constexpr int MaxNesting = 100;

// Recursive descent, lowest precedence first: or, and, not, comparison, + -, * /, sign, operand.
class Parser {
public:
    explicit Parser(const std::vector<Token>& t) : t_(t) {}

    std::optional<Node> parse()
    {
        // Tokens left over mean the text was not one expression: "1 2" yields a node after the
        // first token and is refused here, as is a stray closing bracket.
        auto node = orExpr();
        if (!node || pos_ != t_.size())
            return std::nullopt;
        return node;
    }

private:
    const Token* peek() const { return pos_ < t_.size() ? &t_[pos_] : nullptr; }
    bool isOp(const char* op) const
    {
        const Token* t = peek();
        return t && t->kind == Token::Op && t->text == QLatin1String(op);
    }
    bool isKind(Token::Kind k) const { return peek() && peek()->kind == k; }

    // Joins operands of the next tighter level from left to right: "a=1 or b=1 or c=1" becomes ((a
    // OR b) OR c) over the three comparisons. Both sides of an operator must be truth values.
    // Without an operator the operand passes through unchanged, even a number, which lets orExpr
    // serve arithmetic in brackets as well.
    std::optional<Node> logical(Token::Kind k, const char* sqlOp, std::optional<Node> (Parser::*next)())
    {
        auto left = (this->*next)();
        while (left && isKind(k)) {
            ++pos_;
            auto right = (this->*next)();
            if (!right || !left->boolean || !right->boolean)
                return std::nullopt;
            left = Node{QStringLiteral("(") + left->sql + QLatin1String(sqlOp) + right->sql + QStringLiteral(")"), true};
        }
        return left;
    }
    std::optional<Node> orExpr() { return logical(Token::Or, " OR ", &Parser::andExpr); }
    std::optional<Node> andExpr() { return logical(Token::And, " AND ", &Parser::notExpr); }

    // One level deeper for as long as the guard lives; false when that is too deep.
    struct Level {
        // Refers to the parser's depth_, which "not", signs and brackets share, so mixed nesting
        // adds up. The destructor also runs on an early return and keeps the count balanced.
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
        bool ok() const { return depth <= MaxNesting; }
    };

    // Comparison binds tighter than "not", so "not a > 1" becomes NOT applied to (a > 1). Calling
    // itself allows "not not a > 1".
    std::optional<Node> notExpr()
    {
        if (!isKind(Token::Not))
            return comparison();
        ++pos_;
        const Level level(depth_);
        if (!level.ok())
            return std::nullopt;
        auto inner = notExpr();
        if (!inner || !inner->boolean)
            return std::nullopt;
        return Node{QStringLiteral("(NOT ") + inner->sql + QStringLiteral(")"), true};
    }

    // Takes at most one comparison operator. In "1 < a < 3" the second "<" is left unread, and
    // parse(), or operand() inside brackets, refuses it.
    std::optional<Node> comparison()
    {
        auto left = additive();
        if (!left)
            return std::nullopt;
        for (const char* op : {">=", "<=", "<>", ">", "<", "="}) {
            if (!isOp(op))
                continue;
            ++pos_;
            auto right = additive();
            if (!right || left->boolean || right->boolean)
                return std::nullopt;
            return Node{QStringLiteral("(") + left->sql + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') +
                            right->sql + QStringLiteral(")"),
                        true};
        }
        return left;
    }

    // Grouping from the left keeps subtraction right: 9-4-2 becomes ((9 - 4) - 2) = 3, where
    // grouping from the right would give 7.
    std::optional<Node> additive()
    {
        auto left = multiplicative();
        while (left && (isOp("+") || isOp("-"))) {
            const QString op = peek()->text;
            ++pos_;
            auto right = multiplicative();
            if (!right || left->boolean || right->boolean)
                return std::nullopt;
            left = Node{QStringLiteral("(") + left->sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right->sql +
                        QStringLiteral(")")};
        }
        return left;
    }

    std::optional<Node> multiplicative()
    {
        auto left = sign();
        while (left && (isOp("*") || isOp("/"))) {
            // Has to be read before pos_ moves on, because peek() then shows the next token.
            const bool divide = peek()->text == QLatin1String("/");
            ++pos_;
            auto right = sign();
            if (!right || left->boolean || right->boolean)
                return std::nullopt;
            // The engine divides whole numbers as whole numbers; grades are divided exactly.
            left = divide ? Node{QStringLiteral("(CAST(") + left->sql + QStringLiteral(" AS REAL) / ") + right->sql +
                                 QStringLiteral(")")}
                          : Node{QStringLiteral("(") + left->sql + QStringLiteral(" * ") + right->sql + QStringLiteral(")")};
        }
        return left;
    }

    // A sign binds tighter than * and /, so "-a*b" is the negated a times b.
    std::optional<Node> sign()
    {
        if (isOp("+") || isOp("-")) {
            const QString op = peek()->text;
            ++pos_;
            const Level level(depth_);
            if (!level.ok())
                return std::nullopt;
            auto inner = sign();
            if (!inner || inner->boolean)
                return std::nullopt;
            // The brackets also keep two minus signs apart: "- -a" becomes (-(-a)), whereas "--"
            // would start a comment in SQL.
            return Node{QStringLiteral("(") + op + inner->sql + QStringLiteral(")")};
        }
        return operand();
    }

    std::optional<Node> operand()
    {
        const Token* t = peek();
        if (!t)
            return std::nullopt;
        switch (t->kind) {
        case Token::Number:
            ++pos_;
            return Node{t->text};
        case Token::Name:
            ++pos_;
            // The token holds the name as the subject list spells it, not as it was typed.
            return Node{db::quoteName(t->text)};
        case Token::Open: {
            ++pos_;
            const Level level(depth_);
            if (!level.ok())
                return std::nullopt;
            // Starts again at the loosest level, so the brackets may hold a number or a truth
            // value. No brackets are added to the SQL, since combined expressions already have
            // theirs.
            auto inner = orExpr();
            if (!inner || !isKind(Token::Close))
                return std::nullopt;
            ++pos_;
            return inner;
        }
        default:
            return std::nullopt;
        }
    }

    const std::vector<Token>& t_;
    size_t pos_ = 0;
    int depth_ = 0;
};

const QString ScratchTable = QStringLiteral("CCheckExpr");

void dropScratch(db::Connection& c)
{
    if (c.tableExists(ScratchTable))
        c.execute(QStringLiteral("Drop Table ") + ScratchTable);
}

} // namespace

std::optional<QString> TranslateSubjectExpr(const QString& text, const QStringList& subjectNames, SubjectExprKind kind)
{
    auto tokens = tokenize(text, subjectNames);
    if (!tokens || tokens->empty())
        return std::nullopt;
    auto node = Parser(*tokens).parse();
    // "a+1" is refused as a condition and "a>1" as a formula.
    if (!node || node->boolean != (kind == SubjectExprKind::Condition))
        return std::nullopt;
    return node->sql;
}

bool CheckSubjectFormula(db::Connection& connection, const QStringList& subjectNames, const QString& subject,
                         const QString& formula, const QString& condition)
{
    bool result = true;
    // A table left behind by an earlier check would make CREATE TABLE fail.
    dropScratch(connection);
    struct Cleanup {
        db::Connection& c;
        ~Cleanup()
        {
            // An exception leaving a destructor would end the program, so it is swallowed.
            try {
                dropScratch(c);
            } catch (const std::exception&) {
                // a scratch table that stays behind is dropped by the next check
            }
        }
    } cleanup{connection};

    // The ID column comes first, so every subject can be added with a leading comma and the
    // statement stays valid for an empty list.
    QString create = QStringLiteral("CREATE TABLE ") + ScratchTable + QStringLiteral(" (ID IDENTITY(1,1) PRIMARY KEY");
    for (const QString& name : subjectNames)
        create += QStringLiteral(",") + db::quoteName(name) + QStringLiteral(" Numeric(8,2)");
    connection.execute(create + QStringLiteral(")"));

    const auto expr = TranslateSubjectExpr(formula, subjectNames, SubjectExprKind::Formula);
    const bool hasCondition = !condition.trimmed().isEmpty();
    // A blank condition gives an empty string inside the optional, so an empty optional means that
    // translation failed.
    const auto where = hasCondition ? TranslateSubjectExpr(condition, subjectNames, SubjectExprKind::Condition)
                                    : std::optional<QString>(QString());
    if (!expr || !where)
        return false;
    // The table has no rows, so nothing is computed; the engine merely has to parse the statement
    // and find its columns. A subject missing from subjectNames has no column and fails here.
    QString sql = QStringLiteral("UpDate ") + ScratchTable + QStringLiteral(" Set ") + db::quoteName(subject) +
                  QStringLiteral("=") + *expr;
    if (hasCondition)
        sql += QStringLiteral(" Where ") + *where;
    // A db::Error is the engine's "no". Other exceptions go on to the caller, after cleanup has
    // run.
    try {
        connection.execute(sql);
    } catch (const db::Error&) {
        result = false;
    }
    return result;
}

} // namespace markvane
