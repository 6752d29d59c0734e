/*
 * Rewrites SQL written for Jet into SQL that SQLite runs, and gives an SQLite connection functions
 * under Jet's names. The text is cut into tokens by lex, the Translator edits that token list in
 * place, first by statement kind, then for TOP, then for operators and literals, and the tokens
 * are joined back into text. The two halves depend on each other: LEFT and RIGHT calls are renamed
 * to jet_left and jet_right, so registerJetFunctions must have run on the connection that executes
 * the result. The two query helpers at the end reuse the lexer, so strings and comments cannot
 * mislead them.
 */
#include "platform/db/Jet.h"

#include "platform/db/Field.h"
#include "platform/text/Dates.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Clock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace db {

// Doubles each quote inside the name before wrapping it, so a"b becomes "a""b" and the name cannot
// end early.
QString quoteName(const QString& name)
{
    QString n = name;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

namespace {

// The text is the source spelling, so joining the tokens gives the statement back; the exception
// is Date, which already holds the quoted ISO form. Space covers comments as well as blanks, so
// code that skips Space also skips comments.
struct Tok {
    enum Type { Space, Word, QIdent, Str, Num, Date, Param, Punct } type;
    QString text;
};

// Characters above 127 count as letters, so an unquoted name in a non-Latin script stays one Word.
bool isIdentStart(QChar c) { return c.isLetter() || c == '_' || c.unicode() > 127; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c.unicode() > 127; }

// '#2026-1-5#', '#1/5/2026#', '#2026-01-05 10:20:30#' as 'YYYY-MM-DD[ HH:MM:SS]'
QString jetDate(const QString& inner, bool* ok)
{
    const QString s = inner.trimmed();
    *ok = false;
    // The year-first form takes dashes or slashes, the month-first form below only slashes. A time
    // needs hours and minutes; seconds may be left out.
    static const QRegularExpression ymd(QStringLiteral(R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    static const QRegularExpression mdy(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    int y, m, d;
    QString hh, mm, ss;
    if (auto r = ymd.match(s); r.hasMatch()) {
        y = r.captured(1).toInt(); m = r.captured(2).toInt(); d = r.captured(3).toInt();
        hh = r.captured(4); mm = r.captured(5); ss = r.captured(6);
    } else if (auto r2 = mdy.match(s); r2.hasMatch()) {
        m = r2.captured(1).toInt(); d = r2.captured(2).toInt(); y = r2.captured(3).toInt();
        hh = r2.captured(4); mm = r2.captured(5); ss = r2.captured(6);
    } else {
        return {};
    }
    // Numbers that fit the pattern may still be no date: 2026-2-30 is refused here, and the lexer
    // then treats the # as plain punctuation.
    const QDate date(y, m, d);
    if (!date.isValid())
        return {};
    *ok = true;
    QString out = text::isoDate(date);
    if (!hh.isEmpty()) {
        // Missing seconds are an empty capture, which toInt turns into 0.
        const QTime t(hh.toInt(), mm.toInt(), ss.toInt());
        if (!t.isValid()) { *ok = false; return {}; }
        // Midnight is written without a time, so #2026-1-5 00:00# and #2026-1-5# give the same
        // text and compare equal.
        if (t != QTime(0, 0))
            out += ' ' + t.toString(QStringLiteral("HH:mm:ss"));
    }
    return out;
}

// Splits the text without losing a character outside date literals. Each branch moves i forward by
// at least one, which ends the loop. The order of the branches matters: comments and quoted runs
// are recognised before operators, so a keyword or bracket inside them never becomes a token of
// its own. An unclosed comment, string or quoted name runs to the end of the text.
std::vector<Tok> lex(const QString& s)
{
    std::vector<Tok> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace()) ++j;
            out.push_back({Tok::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            // The comment stops before its newline, which then becomes a Space token of its own,
            // so two Space tokens can stand side by side.
            int j = s.indexOf('\n', i);
            if (j < 0) j = n;
            out.push_back({Tok::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int j = s.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.push_back({Tok::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == '\'') {
            int j = i + 1;
            for (;;) {
                if (j >= n) break;
                if (s[j] == '\'') {
                    // A doubled quote is an escaped one: 'it''s' stays a single token.
                    if (j + 1 < n && s[j + 1] == '\'') { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            out.push_back({Tok::Str, s.mid(i, j - i)});
            i = j;
        } else if (c == '"' || c == '`' || c == '[') {
            const QChar close = c == '[' ? QChar(']') : c;
            int j = s.indexOf(close, i + 1);
            // a doubled quote inside a quoted name is part of the name
            while (c != '[' && j >= 0 && j + 1 < n && s[j + 1] == close)
                j = s.indexOf(close, j + 2);
            j = j < 0 ? n : j + 1;
            out.push_back({Tok::QIdent, s.mid(i, j - i)});
            i = j;
        } else if (c == '#') {
            // A # opens a date only if a second one follows within 40 characters and the text
            // between parses. Otherwise only the # itself is consumed and what follows is lexed as
            // usual.
            int j = s.indexOf('#', i + 1);
            bool ok = false;
            QString iso;
            if (j > 0 && j - i < 40)
                iso = jetDate(s.mid(i + 1, j - i - 1), &ok);
            if (ok) {
                out.push_back({Tok::Date, '\'' + iso + '\''});
                i = j + 1;
            } else {
                out.push_back({Tok::Punct, QStringLiteral("#")});
                ++i;
            }
        } else if (c.isDigit() || (c == '.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == '.')) ++j;
            // The exponent is taken only when a digit follows it, with or without a sign: 2e5 is
            // one number, while 2e gives the number 2 and the word e.
            if (j < n && (s[j] == 'e' || s[j] == 'E') && j + 1 < n && (s[j + 1].isDigit() || ((s[j + 1] == '+' || s[j + 1] == '-') && j + 2 < n && s[j + 2].isDigit()))) {
                j += 2;
                while (j < n && s[j].isDigit()) ++j;
            }
            out.push_back({Tok::Num, s.mid(i, j - i)});
            // The mark must be followed by a letter or underscore; a lone colon falls through to
            // punctuation.
            i = j;
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < n && isIdentStart(s[i + 1])) {
            int j = i + 1;
            while (j < n && isIdentChar(s[j])) ++j;
            out.push_back({Tok::Param, s.mid(i, j - i)});
            i = j;
        } else if (c == '?') {
            int j = i + 1;
            while (j < n && s[j].isDigit()) ++j;
            out.push_back({Tok::Param, s.mid(i, j - i)});
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(s[j])) ++j;
            out.push_back({Tok::Word, s.mid(i, j - i)});
            i = j;
        } else {
            // Two-character operators are matched before single ones, so <> arrives as one token,
            // which the NULL rewrite relies on.
            static const QStringList two = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
            const QString t2 = s.mid(i, 2);
            if (two.contains(t2)) {
                out.push_back({Tok::Punct, t2});
                i += 2;
            } else {
                out.push_back({Tok::Punct, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

// Only Word tokens match, so a column written [Select] or a string 'select' is never mistaken for
// the keyword.
bool is(const Tok& t, const char* w) { return t.type == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
bool isP(const Tok& t, const char* p) { return t.type == Tok::Punct && t.text == QLatin1String(p); }

// Strips one pair of double quotes, brackets or backticks and turns "a""b" into a"b; a bare name
// comes back unchanged.
QString unquote(const QString& name)
{
    if (name.size() >= 2 && ((name.front() == '"' && name.back() == '"') || (name.front() == '[' && name.back() == ']')
                             || (name.front() == '`' && name.back() == '`')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// Holds the tokens of one text and edits them in place, so it serves a single run. Positions in t
// are plain indices: after an insert or erase, those behind the edit have moved, and the methods
// order their edits or correct their indices accordingly.
class Translator {
public:
    explicit Translator(const QString& jet) : t(lex(jet)) {}

    JetStatement run()
    {
        JetStatement st;
        const int first = nextSig(0);
        if (first < 0) {
            // Text of nothing but blanks and comments is returned as it came.
            st.sql = join();
            return st;
        }
        if (is(t[first], "DELETE")) {
            // Jet allows DELETE * FROM T; SQLite's DELETE takes no column list, so the star goes.
            const int k = nextSig(first + 1);
            if (k >= 0 && isP(t[k], "*"))
                erase(k);
        } else if (is(t[first], "DROP")) {
            // The name is reported beside the SQL, and the statement itself still goes through the
            // later passes.
            const int k = nextSig(first + 1);
            if (k >= 0 && is(t[k], "TABLE")) {
                const int nm = nextSig(k + 1);
                if (nm >= 0) {
                    st.kind = JetStatement::Kind::DropTable;
                    st.table = unquote(t[nm].text);
                }
            }
        } else if (is(t[first], "CREATE") || is(t[first], "ALTER")) {
            ddl(first);
        }
        // TOP is handled before INTO is cut out, so a make-table query keeps its row limit: SELECT
        // TOP 5 * INTO x FROM y ends as SELECT * FROM y LIMIT 5, with x in st.table.
        selects();
        general();
        if (is(t[first], "SELECT")) {
            // SELECT ... INTO T FROM: at depth 0
            int depth = 0;
            // INTO counts only before the outer FROM and outside brackets, so the scan ends at
            // that FROM.
            for (int i = first + 1; i < int(t.size()); ++i) {
                if (isP(t[i], "(")) ++depth;
                else if (isP(t[i], ")")) --depth;
                else if (depth == 0 && is(t[i], "FROM")) break;
                else if (depth == 0 && is(t[i], "INTO")) {
                    const int nm = nextSig(i + 1);
                    if (nm < 0) break;
                    st.kind = JetStatement::Kind::SelectInto;
                    st.table = unquote(t[nm].text);
                    // drop INTO, the name and one blank
                    int end = nm + 1;
                    if (end < int(t.size()) && t[end].type == Tok::Space) ++end;
                    t.erase(t.begin() + i, t.begin() + end);
                    break;
                }
            }
        }
        st.sql = join().trimmed();
        return st;
    }

private:
    std::vector<Tok> t;

    // The search includes position i itself, while prevSig starts one before it. Both give -1 when
    // nothing but blanks is left, and callers must test that before indexing.
    int nextSig(int i) const
    {
        for (; i < int(t.size()); ++i)
            if (t[i].type != Tok::Space)
                return i;
        return -1;
    }
    int prevSig(int i) const
    {
        for (--i; i >= 0; --i)
            if (t[i].type != Tok::Space)
                return i;
        return -1;
    }
    void erase(int i)
    {
        // When the removed token stood between two blanks, one of them goes too, so DELETE * FROM
        // becomes DELETE FROM with a single space.
        t.erase(t.begin() + i);
        if (i < int(t.size()) && t[i].type == Tok::Space && i > 0 && t[i - 1].type == Tok::Space)
            t.erase(t.begin() + i);
    }
    QString join() const
    {
        QString s;
        for (const auto& k : t)
            s += k.text;
        return s;
    }
    // Expects open to be the index of a "("; returns -1 when that bracket is never closed.
    int matchParen(int open) const
    {
        int depth = 0;
        for (int i = open; i < int(t.size()); ++i) {
            if (isP(t[i], "(")) ++depth;
            else if (isP(t[i], ")") && --depth == 0) return i;
        }
        return -1;
    }

    // Column definitions of CREATE TABLE and ALTER TABLE ... ADD
    void ddl(int first)
    {
        const int k = nextSig(first + 1);
        if (k < 0)
            return;
        if (is(t[first], "CREATE") && is(t[k], "TABLE")) {
            int open = -1;
            for (int i = k; i < int(t.size()); ++i)
                if (isP(t[i], "(")) { open = i; break; }
            if (open < 0)
                return;
            const int close = matchParen(open);
            int start = open + 1;
            int depth = 0;
            // Each pair is a half-open range of one definition, without its comma. Only commas
            // outside inner brackets split, so DECIMAL(10,2) stays whole.
            std::vector<std::pair<int, int>> defs;
            for (int i = start; i <= (close < 0 ? int(t.size()) - 1 : close); ++i) {
                if (isP(t[i], "(")) ++depth;
                else if (isP(t[i], ")")) {
                    if (depth == 0) { defs.push_back({start, i}); break; }
                    --depth;
                } else if (depth == 0 && isP(t[i], ",")) {
                    defs.push_back({start, i});
                    start = i + 1;
                }
            }
            // Works from the last definition to the first, because columnDef inserts and removes
            // tokens; the ranges still to come lie before the edit and stay valid.
            for (auto it = defs.rbegin(); it != defs.rend(); ++it)
                columnDef(it->first, it->second);
            return;
        }
        if (is(t[first], "ALTER") && is(t[k], "TABLE")) {
            for (int i = k; i < int(t.size()); ++i) {
                if (is(t[i], "ADD")) {
                    // COLUMN is optional after ADD. A constraint has no column type to translate
                    // and is left as written.
                    int c = nextSig(i + 1);
                    if (c >= 0 && is(t[c], "COLUMN"))
                        c = nextSig(c + 1);
                    if (c >= 0 && !is(t[c], "CONSTRAINT"))
                        columnDef(c, int(t.size()));
                    return;
                }
            }
            return;
        }
        // CREATE [UNIQUE] INDEX name ON table (cols) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
        int idx = k;
        bool unique = false;
        if (is(t[idx], "UNIQUE")) { unique = true; idx = nextSig(idx + 1); }
        if (idx < 0 || !is(t[idx], "INDEX"))
            return;
        const int nm = nextSig(idx + 1);
        const int on = nm < 0 ? -1 : nextSig(nm + 1);
        const int tbl = on < 0 ? -1 : nextSig(on + 1);
        if (tbl < 0 || !is(t[on], "ON"))
            return;
        // In SQLite index names are shared by the whole database, so the table's name is put in
        // front: index ByName on Users becomes "Users_ByName", and two tables can both have a
        // ByName.
        t[nm] = {Tok::QIdent, quoteName(unquote(t[tbl].text) + '_' + unquote(t[nm].text))};
        // SQLite has no WITH clause here. Its one effect that is kept, PRIMARY, is read into
        // unique before the clause and everything after it are cut off.
        for (int i = tbl; i < int(t.size()); ++i) {
            if (is(t[i], "WITH")) {
                for (int j = i + 1; j < int(t.size()); ++j)
                    if (is(t[j], "PRIMARY")) unique = true;
                const int p = prevSig(i);
                t.erase(t.begin() + p + 1, t.end());
                break;
            }
        }
        // Inserted just before INDEX, and only when the statement did not say UNIQUE already. This
        // comes last because it shifts the positions found above.
        if (unique && !is(t[k], "UNIQUE"))
            t.insert(t.begin() + idx, {{Tok::Word, QStringLiteral("UNIQUE")}, {Tok::Space, QStringLiteral(" ")}});
    }

    // [begin, end): name type [constraints]
    void columnDef(int begin, int end)
    {
        // Rewrites one definition and leaves alone what it does not recognise: table constraints,
        // and columns whose type is missing or quoted. As tokens come and go, end has to be kept
        // in step, or the scans would run into the next definition.
        const int nm = nextSig(begin);
        if (nm < 0 || nm >= end)
            return;
        if (is(t[nm], "CONSTRAINT") || is(t[nm], "PRIMARY") || is(t[nm], "UNIQUE") || is(t[nm], "FOREIGN") || is(t[nm], "CHECK"))
            return;
        const int ty = nextSig(nm + 1);
        if (ty < 0 || ty >= end || t[ty].type != Tok::Word)
            return;
        // type with an optional (n[,m])
        int tyEnd = ty;
        const int after = nextSig(ty + 1);
        // tyEnd is the closing bracket of a size such as (20), or the type word itself when there
        // is none; the test tyEnd > ty below means that a size was given.
        if (after >= 0 && after < end && isP(t[after], "(")) {
            const int close = matchParen(after);
            if (close > 0 && close < end)
                tyEnd = close;
        }
        bool hasCollate = false, hasPk = false;
        for (int i = tyEnd + 1; i < end; ++i) {
            if (is(t[i], "COLLATE")) hasCollate = true;
            if (is(t[i], "PRIMARY")) hasPk = true;
        }
        // "Default -0" reads as 0
        for (int i = tyEnd + 1; i < end; ++i) {
            if (is(t[i], "DEFAULT")) {
                const int a = nextSig(i + 1);
                const int b = a < 0 ? -1 : nextSig(a + 1);
                // Removes from the minus up to the number, so DEFAULT -0 becomes DEFAULT 0, and
                // shortens end by as many tokens.
                if (a >= 0 && b >= 0 && b < end && isP(t[a], "-") && t[b].type == Tok::Num && t[b].text.toDouble() == 0) {
                    t.erase(t.begin() + a, t.begin() + b);
                    end -= b - a;
                }
            }
        }
        const QString u = t[ty].text.toUpper();
        // SQLite accepts AUTOINCREMENT only in the form INTEGER PRIMARY KEY AUTOINCREMENT, and a
        // column may not state its primary key twice. So Id COUNTER PRIMARY KEY becomes Id INTEGER
        // PRIMARY KEY AUTOINCREMENT.
        if (u == "IDENTITY" || u == "COUNTER" || u == "AUTOINCREMENT" || u == "AUTONUMBER") {
            // drop the type (and its seed), and a PRIMARY KEY of its own
            for (int i = tyEnd + 1; i < end; ++i) {
                if (is(t[i], "PRIMARY")) {
                    const int key = nextSig(i + 1);
                    if (key >= 0 && key < end && is(t[key], "KEY")) {
                        // Takes the blank before PRIMARY along. This lies behind the type, so ty
                        // and tyEnd are still right for the replacement below.
                        const int from = t[i - 1].type == Tok::Space ? i - 1 : i;
                        t.erase(t.begin() + from, t.begin() + key + 1);
                        end -= key + 1 - from;
                    }
                    break;
                }
            }
            t.erase(t.begin() + ty, t.begin() + tyEnd + 1);
            t.insert(t.begin() + ty, Tok{Tok::Word, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")});
            (void)hasPk;
            return;
        }
        static const QStringList memo = {"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"};
        static const QStringList text = {"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "STRING", "CHARACTER", "ALPHANUMERIC"};
        // Both groups get COLLATE NOCASE unless the definition names a collation, so comparisons
        // on the column ignore the case of ASCII letters. The collation goes in behind the size,
        // not between the type and its bracket.
        if (memo.contains(u)) {
            t[ty].text = QStringLiteral("TEXT");
            if (!hasCollate)
                t.insert(t.begin() + tyEnd + 1, Tok{Tok::Word, QStringLiteral(" COLLATE NOCASE")});
        } else if (text.contains(u)) {
            // the width holds for every statement, as Jet refused a text too long for its field
            if (tyEnd > ty) {
                // SQLite ignores the size in a type, so it is enforced by a check. Name TEXT(20)
                // NOT NULL becomes Name TEXT(20) COLLATE NOCASE NOT NULL CHECK(length(Name) <=
                // 20). A null passes, since a check that yields null does not fail.
                int w = -1;
                for (int i = ty + 1; i < tyEnd; ++i)
                    if (t[i].type == Tok::Num)
                        w = t[i].text.toInt();
                if (w >= 0) {
                    // Steps back over trailing blanks to place the check right behind the last
                    // word. It is added before the collation because it lies further right, which
                    // leaves tyEnd valid.
                    int at = end;
                    while (at > tyEnd + 1 && t[at - 1].type == Tok::Space)
                        --at;
                    t.insert(t.begin() + at, Tok{Tok::Word, QStringLiteral(" CHECK(length(") + t[nm].text + QStringLiteral(") <= ") + QString::number(w) + QLatin1Char(')')});
                }
            }
            if (!hasCollate)
                t.insert(t.begin() + tyEnd + 1, Tok{Tok::Word, QStringLiteral(" COLLATE NOCASE")});
        }
    }

    // TOP n and DISTINCTROW of every SELECT
    void selects()
    {
        for (int i = 0; i < int(t.size()); ++i) {
            if (!is(t[i], "SELECT"))
                continue;
            int k = nextSig(i + 1);
            if (k >= 0 && is(t[k], "DISTINCTROW"))
                t[k].text = QStringLiteral("DISTINCT");
            // TOP may follow DISTINCT or ALL, so these are stepped over to find it.
            if (k >= 0 && (is(t[k], "DISTINCT") || is(t[k], "ALL")))
                k = nextSig(k + 1);
            if (k < 0 || !is(t[k], "TOP"))
                continue;
            // Without a number behind it, TOP is taken for an ordinary name and left alone.
            const int num = nextSig(k + 1);
            if (num < 0 || t[num].type != Tok::Num)
                continue;
            const QString n = t[num].text;
            // the end of this SELECT: the ")" closing its bracket, or the statement's end (before a ';')
            int depth = 0, endAt = int(t.size());
            for (int j = num + 1; j < int(t.size()); ++j) {
                if (isP(t[j], "(")) ++depth;
                else if (isP(t[j], ")")) { if (depth == 0) { endAt = j; break; } --depth; }
                else if (depth == 0 && isP(t[j], ";")) { endAt = j; break; }
            }
            // Blanks include comments, so for a statement ending in "-- note" the limit is put
            // before the comment and not swallowed by it.
            while (endAt > 0 && t[endAt - 1].type == Tok::Space)
                --endAt;
            // Inserting at the end first keeps k and num valid for the removal of TOP, its number
            // and one blank.
            t.insert(t.begin() + endAt, Tok{Tok::Word, " LIMIT " + n});
            int stop = num + 1;
            if (stop < int(t.size()) && t[stop].type == Tok::Space)
                ++stop;
            t.erase(t.begin() + k, t.begin() + stop);
        }
    }

    // operators, literals and names everywhere outside strings
    void general()
    {
        const int first = nextSig(0);
        const bool update = first >= 0 && is(t[first], "UPDATE");
        // Within the SET list of an UPDATE, = assigns and must stay. UPDATE t SET a = NULL WHERE b
        // = NULL becomes UPDATE t SET a = NULL WHERE b IS NULL. Inside brackets in the list, = is
        // a comparison again, hence the depth test further down.
        bool inSet = false;
        int depth = 0;
        for (int i = 0; i < int(t.size()); ++i) {
            // This reference dies when tokens are inserted into t, so the inserts come last in the
            // loop body and k is not used after them.
            Tok& k = t[i];
            if (isP(k, "(")) { ++depth; continue; }
            if (isP(k, ")")) { --depth; continue; }
            if (update && depth == 0 && is(k, "SET")) inSet = true;
            if (update && depth == 0 && is(k, "WHERE")) inSet = false;
            if (isP(k, "&")) { k.text = QStringLiteral("||"); continue; }
            if (k.type == Tok::Word) {
                const int pv = prevSig(i);
                // A word behind a dot is a column of a table, as in t.Left, and is not rewritten
                // as a literal, operator or function.
                const bool qualified = pv >= 0 && isP(t[pv], ".");
                const int nx = nextSig(i + 1);
                const bool call = nx >= 0 && isP(t[nx], "(");
                // Jet's true is -1, not 1, so comparisons with stored flags depend on this value.
                if (!qualified && !call && is(k, "TRUE")) { k.text = QStringLiteral("-1"); continue; }
                if (!qualified && !call && is(k, "FALSE")) { k.text = QStringLiteral("0"); continue; }
                // Here call is not tested, because in a MOD (b + 1) the bracket only groups the
                // operand.
                if (!qualified && is(k, "MOD")) { k = {Tok::Punct, QStringLiteral("%")}; continue; }
                // The bracket tells the function from the join: LEFT JOIN stays, Left(s, 2)
                // becomes jet_left(s, 2).
                if (!qualified && call && is(k, "LEFT")) { k.text = QStringLiteral("jet_left"); continue; }
                if (!qualified && call && is(k, "RIGHT")) { k.text = QStringLiteral("jet_right"); continue; }
                if (is(k, "NULL") && !(inSet && depth == 0)) {
                    // In SQLite a comparison with NULL by = or <> yields null and so selects no
                    // row, while IS and IS NOT give a true or false answer.
                    if (pv >= 0 && (isP(t[pv], "=") || isP(t[pv], "<>") || isP(t[pv], "!="))) {
                        const bool neg = !isP(t[pv], "=");
                        t[pv] = {Tok::Word, neg ? QStringLiteral("IS NOT") : QStringLiteral("IS")};
                        // Words need blanks where the operator did not: a=NULL becomes a IS NULL.
                        // The blank behind goes in first so that pv still points at the operator,
                        // and each insert moves i along so that it stays on NULL.
                        if (pv + 1 < int(t.size()) && t[pv + 1].type != Tok::Space) {
                            t.insert(t.begin() + pv + 1, Tok{Tok::Space, QStringLiteral(" ")});
                            ++i;
                        }
                        if (pv > 0 && t[pv - 1].type != Tok::Space) {
                            t.insert(t.begin() + pv, Tok{Tok::Space, QStringLiteral(" ")});
                            ++i;
                        }
                    }
                }
            }
        }
    }
};

} // namespace

JetStatement translateJet(const QString& jet)
{
    return Translator(jet).run();
}

// SQLite has no SELECT INTO, so the table name taken out by the translator returns as CREATE TABLE
// ... AS in front of the query. Other kinds need only their SQL.
QString jetToSqlite(const QString& jet)
{
    const JetStatement st = translateJet(jet);
    if (st.kind == JetStatement::Kind::SelectInto)
        return QStringLiteral("CREATE TABLE ") + quoteName(st.table) + QStringLiteral(" AS ") + st.sql;
    return st.sql;
}

// ---- Jet functions ----

namespace {

QString argText(sqlite3_value* v)
{
    // The text is fetched before its size: the fetch may convert the value to UTF-8, and the byte
    // count refers to the converted form. A null gives a null string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}
bool argNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
void resultText(sqlite3_context* c, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because b is gone when this
    // returns.
    sqlite3_result_text(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}
double argNumber(sqlite3_value* v, bool* ok = nullptr)
{
    if (ok) *ok = true;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    // Text must be a number as a whole, apart from blanks around it: "12abc" gives 0 with ok
    // false. Null ends here too, as empty text, with the same result.
    default: {
        bool k = false;
        const double d = argText(v).trimmed().toDouble(&k);
        if (ok) *ok = k;
        return k ? d : 0;
    }
    }
}
QDateTime argDate(sqlite3_value* v)
{
    // Dates are stored as text; a value of another type gives an invalid date, which callers must
    // check.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return text::dateTimeFromStorage(argText(v));
    return {};
}
// The day of a stored value; no time zone is consulted.
QDate argDay(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return text::dateFromStorage(argText(v));
    return {};
}

// Returns from the function that uses it, with a null result, and relies on its parameters being
// called c and argv.
#define NULL_IN(i) if (argNull(argv[i])) { sqlite3_result_null(c); return; }

void fnMid(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    NULL_IN(0);
    const QString s = argText(argv[0]);
    // Jet counts from 1, QString from 0: Mid('abcdef', 2, 3) starts at index 1 and gives 'bcd'. A
    // start of 0 therefore ends as an error below.
    const int start = int(argNumber(argv[1])) - 1;
    const int len = argc > 2 ? int(argNumber(argv[2])) : int(s.size());
    if (start < 0 || len < 0) { sqlite3_result_error(c, "Mid: invalid argument", -1); return; }
    resultText(c, s.mid(start, len));
}
void fnLeft(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    // A negative count is raised to 0 and gives an empty text; a count beyond the length gives the
    // whole text.
    resultText(c, argText(argv[0]).left(std::max(0, int(argNumber(argv[1])))));
}
void fnRight(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    resultText(c, argText(argv[0]).right(std::max(0, int(argNumber(argv[1])))));
}
void fnLen(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    sqlite3_result_int64(c, argText(argv[0]).size());
}
QString trimSpaces(const QString& s, bool left, bool right)
{
    // Removes only the plain space; tabs and line breaks stay. The bounds cannot cross, so a text
    // of spaces alone becomes empty.
    int a = 0, b = int(s.size());
    if (left) while (a < b && s[a] == ' ') ++a;
    if (right) while (b > a && s[b - 1] == ' ') --b;
    return s.mid(a, b - a);
}
void fnTrim(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    NULL_IN(0);
    // SQLite ignores the case of function names, so registering Trim also replaces its built-in
    // trim; this branch keeps the two-argument form working.
    if (argc > 1) { // SQLite's trim(X, Y)
        const QString chars = argText(argv[1]);
        QString s = argText(argv[0]);
        int a = 0, b = int(s.size());
        while (a < b && chars.contains(s[a])) ++a;
        while (b > a && chars.contains(s[b - 1])) --b;
        resultText(c, s.mid(a, b - a));
        return;
    }
    resultText(c, trimSpaces(argText(argv[0]), true, true));
}
void fnLTrim(sqlite3_context* c, int, sqlite3_value** argv) { NULL_IN(0); resultText(c, trimSpaces(argText(argv[0]), true, false)); }
void fnRTrim(sqlite3_context* c, int, sqlite3_value** argv) { NULL_IN(0); resultText(c, trimSpaces(argText(argv[0]), false, true)); }
void fnUCase(sqlite3_context* c, int, sqlite3_value** argv) { NULL_IN(0); resultText(c, argText(argv[0]).toUpper()); }
void fnLCase(sqlite3_context* c, int, sqlite3_value** argv) { NULL_IN(0); resultText(c, argText(argv[0]).toLower()); }
void fnInStr(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    // With three or four arguments the start comes first and moves the two texts one place on; a
    // is the index of the text searched. InStr(3, 'abcabc', 'a') looks from index 2, finds index 3
    // and returns 4. No match gives 0.
    int start = 1, a = 0;
    if (argc >= 3) { NULL_IN(0); start = int(argNumber(argv[0])); a = 1; }
    NULL_IN(a);
    NULL_IN(a + 1);
    const QString s = argText(argv[a]), f = argText(argv[a + 1]);
    // Case matters only when a fourth argument of 0 asks for it; the shorter forms ignore it.
    const bool binary = argc == 4 && argNumber(argv[3]) == 0;
    if (start < 1) { sqlite3_result_error(c, "InStr: invalid start", -1); return; }
    const qsizetype pos = s.indexOf(f, start - 1, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int64(c, pos < 0 ? 0 : pos + 1);
}
bool truthy(sqlite3_value* v)
{
    // Null counts as false, and so does text that is not a number.
    if (argNull(v)) return false;
    return argNumber(v) != 0;
}
// SQLite computes the arguments before the call, so both branches are evaluated whichever is
// returned.
void fnIIf(sqlite3_context* c, int, sqlite3_value** argv) { sqlite3_result_value(c, truthy(argv[0]) ? argv[1] : argv[2]); }
void fnInt(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    const double d = std::floor(argNumber(argv[0]));
    // Integers are passed through without the detour over double, which would lose digits beyond
    // 2^53. For fractions Int goes down and Fix goes towards zero: -2.5 gives -3 here and -2 in
    // Fix.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    else sqlite3_result_double(c, d);
}
void fnFix(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    else sqlite3_result_double(c, std::trunc(argNumber(argv[0])));
}
void fnVal(sqlite3_context* c, int, sqlite3_value** argv)
{
    // Null gives 0 here, not null as in most functions nearby.
    if (argNull(argv[0])) { sqlite3_result_int64(c, 0); return; }
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) { sqlite3_result_value(c, argv[0]); return; }
    QString s = argText(argv[0]);
    // Blanks are dropped everywhere before the leading number is read, so '1 2 3x' gives 123; text
    // that does not start with a number gives 0.
    s.remove(' ').remove('\t');
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) { sqlite3_result_int64(c, 0); return; }
    const double d = m.captured(0).toDouble();
    // Whole results come back as integers as long as they are below 9e15, where a double still
    // holds every whole number exactly.
    if (d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(c, qint64(d));
    else sqlite3_result_double(c, d);
}
void fnCStr(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 reads as 0.3.
        resultText(c, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
        return;
    }
    resultText(c, argText(argv[0]));
}
void fnCInt(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    bool ok = false;
    // Text that is only partly a number, such as '12abc', is an error here, where Val would return
    // 12.
    const double d = argNumber(argv[0], &ok);
    if (!ok) { sqlite3_result_error(c, "Type mismatch", -1); return; }
    sqlite3_result_int64(c, text::roundHalfEven(d));
}
void fnCDbl(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    bool ok = false;
    const double d = argNumber(argv[0], &ok);
    if (!ok) { sqlite3_result_error(c, "Type mismatch", -1); return; }
    sqlite3_result_double(c, d);
}
void fnNz(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    // Replaces null by the second argument, or by an empty text if there is none, so null must not
    // be caught beforehand.
    if (!argNull(argv[0])) sqlite3_result_value(c, argv[0]);
    else if (argc > 1) sqlite3_result_value(c, argv[1]);
    else sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}
void datePart(sqlite3_context* c, sqlite3_value* v, int part)
{
    if (argNull(v)) { sqlite3_result_null(c); return; }
    const QDate d = argDay(v);
    // A number is refused as well, since argDay reads only text.
    if (!d.isValid()) { sqlite3_result_error(c, "Type mismatch", -1); return; }
    sqlite3_result_int(c, part == 0 ? d.year() : part == 1 ? d.month() : d.day());
}
void fnYear(sqlite3_context* c, int, sqlite3_value** argv) { datePart(c, argv[0], 0); }
void fnMonth(sqlite3_context* c, int, sqlite3_value** argv) { datePart(c, argv[0], 1); }
void fnDay(sqlite3_context* c, int, sqlite3_value** argv) { datePart(c, argv[0], 2); }
void fnDate(sqlite3_context* c, int, sqlite3_value**) { resultText(c, text::isoDate(ui::Clock::today())); }
void fnNow(sqlite3_context* c, int, sqlite3_value**) { resultText(c, text::isoDateTime(ui::Clock::now())); }
void fnTime(sqlite3_context* c, int, sqlite3_value**) { resultText(c, ui::Clock::now().time().toString(QStringLiteral("HH:mm:ss"))); }
void fnDateDiff(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(1);
    NULL_IN(2);
    const QString iv = argText(argv[0]).toLower();
    // Intervals of days and longer need only the days; hours and below read the times as well.
    const bool clock = iv == "h" || iv == "n" || iv == "s";
    const QDate da = argDay(argv[1]), db = argDay(argv[2]);
    if (!da.isValid() || !db.isValid()) { sqlite3_result_error(c, "Type mismatch", -1); return; }
    qint64 r = 0;
    // Years, quarters and months count the calendar borders crossed, not the time elapsed:
    // 2025-12-31 to 2026-01-01 is one year. For quarters, November 2025 to February 2026 gives 1 *
    // 4 + (0 - 3) = 1. An earlier second date makes the result negative.
    if (iv == "yyyy") r = db.year() - da.year();
    else if (iv == "q") r = (db.year() - da.year()) * 4 + ((db.month() - 1) / 3 - (da.month() - 1) / 3);
    else if (iv == "m") r = (db.year() - da.year()) * 12 + (db.month() - da.month());
    else if (iv == "d" || iv == "y") r = da.daysTo(db);
    else if (iv == "ww" || iv == "w") r = da.daysTo(db) / 7;
    else if (clock) {
        // Stored times carry no zone: count them as given, in UTC, so no local change of clocks intervenes.
        QDateTime a = argDate(argv[1]), b = argDate(argv[2]);
        a.setTimeSpec(Qt::UTC);
        b.setTimeSpec(Qt::UTC);
        const qint64 secs = a.secsTo(b);
        // Hours and minutes are whole elapsed units, with the rest cut off: 59 minutes are 0
        // hours.
        r = iv == "h" ? secs / 3600 : iv == "n" ? secs / 60 : secs;
    }
    else { sqlite3_result_error(c, "DateDiff: invalid interval", -1); return; }
    sqlite3_result_int64(c, r);
}
void fnRound(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    NULL_IN(0);
    const double v = argNumber(argv[0]);
    const int n = argc > 1 ? int(argNumber(argv[1])) : 0;
    if (n >= 0) {
        sqlite3_result_double(c, text::roundHalfEven(v, n));
        return;
    }
    // Negative places round left of the point: Round(1234, -2) scales by 0.01 to 12.34, rounds to
    // 12 and divides back to 1200.
    const double scale = std::pow(10.0, n);
    sqlite3_result_double(c, double(text::roundHalfEven(v * scale)) / scale);
}
// Grades are stored 四舍五入; Round stays the engine's half to even.
void fnRoundHalfAway(sqlite3_context* c, int, sqlite3_value** argv)
{
    NULL_IN(0);
    const double n = argNumber(argv[1]);
    // Places are kept within 0 to 15. The test is made on the double, so a huge value is never
    // cast to an int that cannot hold it.
    sqlite3_result_double(c, text::roundHalfAway(argNumber(argv[0]), n > 0 && n < 16 ? int(n) : n >= 16 ? 15 : 0));
}
void fnFormat(sqlite3_context* c, int argc, sqlite3_value** argv)
{
    NULL_IN(0);
    const QString mask = argc > 1 ? argText(argv[1]) : QString();
    const int type = sqlite3_value_type(argv[0]);
    // An m means a month only next to a date separator or in a mask of nothing but m; the other
    // listed letters are enough on their own.
    static const QRegularExpression dateMask(QStringLiteral("[yYdDhHnNsS]|^[mM]+$|[mM][-/]|[-/][mM]"));
    if (mask.isEmpty()) {
        if (type == SQLITE_FLOAT) resultText(c, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
        else resultText(c, argText(argv[0]));
        return;
    }
    // Named number masks such as Fixed match the pattern too, through their letters. Text that is
    // no valid date therefore goes on to the number branch instead of failing.
    if (type == SQLITE_TEXT && dateMask.match(mask).hasMatch()) {
        const QDateTime dt = argDate(argv[0]);
        if (dt.isValid()) { resultText(c, formatDateMask(dt, mask)); return; }
    }
    bool ok = false;
    const double d = argNumber(argv[0], &ok);
    // Text that is neither date nor number is returned unformatted.
    if (!ok) { resultText(c, argText(argv[0])); return; }
    QString m = mask;
    // Mask names are compared without regard to case and replaced by the pattern they stand for;
    // percent also multiplies by 100, so 0.25 is formatted as 25 with % appended.
    const QString l = mask.toLower();
    if (l == "fixed") m = QStringLiteral("0.00");
    else if (l == "standard") m = QStringLiteral("#,##0.00");
    else if (l == "general number") { resultText(c, QString::number(d, 'g', 15)); return; }
    else if (l == "percent") { resultText(c, text::formatFloat(QStringLiteral("0.00"), d * 100) + '%'); return; }
    resultText(c, text::formatFloat(m, d));
}

// One row binds a name with one argument count. SQLite refuses calls with any other count, so the
// functions may index argv up to that count unchecked.
struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // Allows SQLite to reuse a result for equal arguments. It must be false for whatever reads the
    // clock, as Date, Now and Time do.
    bool deterministic;
};

} // namespace

// Functions belong to one connection in SQLite, so this has to be called for each one that runs
// translated statements.
void registerJetFunctions(sqlite3* db)
{
    // Optional arguments take a row per count. The names jet_left and jet_right must match those
    // the translator writes.
    static const Fn fns[] = {
        {"Mid", 2, fnMid, true}, {"Mid", 3, fnMid, true}, {"jet_left", 2, fnLeft, true}, {"jet_right", 2, fnRight, true},
        {"Len", 1, fnLen, true}, {"Trim", 1, fnTrim, true}, {"Trim", 2, fnTrim, true}, {"LTrim", 1, fnLTrim, true},
        {"RTrim", 1, fnRTrim, true}, {"UCase", 1, fnUCase, true}, {"LCase", 1, fnLCase, true},
        {"InStr", 2, fnInStr, true}, {"InStr", 3, fnInStr, true}, {"InStr", 4, fnInStr, true}, {"IIf", 3, fnIIf, true},
        {"Int", 1, fnInt, true}, {"Fix", 1, fnFix, true}, {"Val", 1, fnVal, true}, {"CStr", 1, fnCStr, true},
        {"CInt", 1, fnCInt, true}, {"CLng", 1, fnCInt, true}, {"CDbl", 1, fnCDbl, true}, {"CSng", 1, fnCDbl, true},
        {"Nz", 1, fnNz, true}, {"Nz", 2, fnNz, true}, {"Year", 1, fnYear, true}, {"Month", 1, fnMonth, true},
        {"Day", 1, fnDay, true}, {"Date", 0, fnDate, false}, {"Now", 0, fnNow, false}, {"Time", 0, fnTime, false},
        {"DateDiff", 3, fnDateDiff, true}, {"Format", 1, fnFormat, true}, {"Format", 2, fnFormat, true},
        {"Round", 1, fnRound, true}, {"Round", 2, fnRound, true}, {"RoundHalfAway", 2, fnRoundHalfAway, true},
    };
    for (const auto& f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), nullptr,
                                   f.fn, nullptr, nullptr, nullptr);
}

} // namespace db

namespace db {

// Gives the names without their colon, in order of first appearance and with the first spelling:
// :id, :Name, :ID yields id and Name. Parameters marked by @, $ or ? are not listed.
QStringList jetParameterNames(const QString& sql)
{
    QStringList out;
    for (const auto& k : lex(sql)) {
        if (k.type == Tok::Param && k.text.startsWith(':')) {
            const QString n = k.text.mid(1);
            bool seen = false;
            for (const auto& o : out)
                seen = seen || o.compare(n, Qt::CaseInsensitive) == 0;
            if (!seen)
                out << n;
        }
    }
    return out;
}

// Looks only outside brackets, so a join within a subquery does not count. A comma means a second
// table only while inside FROM: SELECT a, b FROM t ORDER BY a, b gives false, FROM t, u gives
// true. An outer UNION gives true wherever it stands.
bool selectJoinsTables(const QString& sql)
{
    const auto t = lex(sql);
    int depth = 0;
    bool inFrom = false;
    for (const auto& k : t) {
        if (isP(k, "(")) { ++depth; continue; }
        if (isP(k, ")")) { --depth; continue; }
        if (depth != 0)
            continue;
        if (is(k, "FROM")) { inFrom = true; continue; }
        if (is(k, "WHERE") || is(k, "GROUP") || is(k, "ORDER") || is(k, "HAVING") || is(k, "LIMIT") || is(k, "UNION")) {
            if (is(k, "UNION"))
                return true;
            inFrom = false;
            continue;
        }
        if (inFrom && (is(k, "JOIN") || isP(k, ",")))
            return true;
    }
    return false;
}

} // namespace db
