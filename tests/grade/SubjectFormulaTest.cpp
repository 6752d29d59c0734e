/*
 * Tests how typed subject formulas and conditions become SQL text, how a database engine then
 * judges them, and how an exam's grade table is named and laid out. Translation works on text
 * alone and returns an empty optional for a refusal. The tests that need an engine open a
 * DbFixture and pass its connection on. CheckSubjectFormula works through a scratch table,
 * CCheckExpr, so these tests also look that it is gone after a success, a refusal or an exception.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamTables.h"
#include "grade/subjects/SubjectFormula.h"
#include "platform/db/Error.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

using namespace markvane;

namespace {

// 英语 is the beginning of 英语口语, so a reader that stopped at the shorter name would leave 口语 behind.
// Total is there for matching without regard to case: total comes out as "Total".
const QStringList Names{"语文", "数学", "英语", "英语口语", "Total"};

struct Case {
    const char* text;
    SubjectExprKind kind;
    const char* sql; // nullptr: refused
};

} // namespace

TEST(SubjectFormula, TranslatesTheKeyPadGrammarAndRefusesEverythingElse)
{
    using K = SubjectExprKind;
    // Each operation gets its own brackets in the SQL, so the text itself fixes the precedence: 语文
    // + 数学 * 2 - 1 multiplies, then adds, then subtracts. The dividend is cast to REAL, so 165 / 2
    // gives 82.5 even where an engine would divide whole numbers to 82. The inner brackets for
    // 语文--1 keep two minus signs apart, which SQL would read as a comment. The kind matters too: a
    // comparison is refused as a Formula, bare arithmetic as a Condition.
    const Case cases[] = {
        {"语文+数学", K::Formula, R"(("语文" + "数学"))"},
        {"语文 + 数学 * 2 - 1", K::Formula, R"((("语文" + ("数学" * 2)) - 1))"},
        {"(语文+数学)/2", K::Formula, R"((CAST(("语文" + "数学") AS REAL) / 2))"},
        {"英语口语*0.5+英语", K::Formula, R"((("英语口语" * 0.5) + "英语"))"},
        {"-语文", K::Formula, R"((-"语文"))"},
        {"[语文]+total", K::Formula, R"(("语文" + "Total"))"},
        {"语文\r\n+数学\r\n", K::Formula, R"(("语文" + "数学"))"},
        {"语文>=60 and 数学>=60", K::Condition, R"((("语文" >= 60) AND ("数学" >= 60)))"},
        {"not 语文<60 or 数学<>0", K::Condition, R"(((NOT ("语文" < 60)) OR ("数学" <> 0)))"},
        {"(语文>60 OR 数学>60) and 英语=100", K::Condition,
         R"(((("语文" > 60) OR ("数学" > 60)) AND ("英语" = 100)))"},
        {"", K::Formula, nullptr},
        {"  \r\n", K::Formula, nullptr},
        {"语文+", K::Formula, nullptr},
        {"语文。5", K::Formula, nullptr},
        {"语文%2", K::Formula, nullptr},
        {"物理+1", K::Formula, nullptr},
        {"语文+数学)", K::Formula, nullptr},
        {"(语文", K::Formula, nullptr},
        {"[物理]", K::Formula, nullptr},
        {".5", K::Formula, nullptr},
        {"语文>60", K::Formula, nullptr},
        {"语文+1", K::Condition, nullptr},
        {"语文 > 60 > 1", K::Condition, nullptr},
        {"语文 and 数学", K::Condition, nullptr},
        {"语文>60 and", K::Condition, nullptr},
        {"语文 Mod 2", K::Formula, nullptr},
        {"语文; Drop Table CExam", K::Formula, nullptr},
        {"'1'+语文", K::Formula, nullptr},
        {"\"CExam\"", K::Formula, nullptr},
        {"语文--1", K::Formula, R"(("语文" - (-1)))"},
    };
    for (const Case& c : cases) {
        const auto out = TranslateSubjectExpr(QString::fromUtf8(c.text), Names, c.kind);
        SCOPED_TRACE(c.text);
        if (c.sql) {
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(out->toStdString(), std::string(c.sql));
        } else {
            // The streamed text is evaluated only when the expectation fails, which is just when
            // out holds a value.
            EXPECT_FALSE(out.has_value()) << out->toStdString();
        }
    }
}

namespace {

// Members are built in this order and destroyed in reverse: dml needs the path of inst, and c
// points into dml, so it is valid only while the fixture lives. gtest's ASSERT macros return from
// the function and cannot be used in a constructor, hence EXPECT_TRUE.
struct DbFixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    DbFixture() { EXPECT_TRUE(dml.open()); }
};

} // namespace

// Deep nesting is refused like any other faulty formula, never followed down to a crash.
TEST(SubjectFormula, DeepNestingIsRefused)
{
    const QStringList names{"语文", "数学"};
    // Depth 2 with both brackets gives ((语文)); an empty close leaves them all open.
    const auto nested = [](int depth, const QString& open, const QString& close) {
        return open.repeated(depth) + QStringLiteral("语文") + close.repeated(depth);
    };
    const auto formula = [&](const QString& text) {
        return TranslateSubjectExpr(text, names, SubjectExprKind::Formula).has_value();
    };
    // The limit lies between these two: 100 levels pass, 101 are refused.
    EXPECT_TRUE(formula(nested(100, "(", ")")));
    EXPECT_FALSE(formula(nested(101, "(", ")")));
    EXPECT_FALSE(formula(nested(5000, "(", ")")));
    EXPECT_FALSE(formula(nested(5000, "(", "")));
    // Signs count as nesting although nothing closes them, and so does a chain of not further
    // down.
    EXPECT_FALSE(formula(QStringLiteral("-").repeated(5000) + QStringLiteral("语文")));
    EXPECT_TRUE(formula(QStringLiteral("- -语文")));
    const auto condition = [&](const QString& text) {
        return TranslateSubjectExpr(text, names, SubjectExprKind::Condition).has_value();
    };
    EXPECT_FALSE(condition(QStringLiteral("not ").repeated(5000) + QStringLiteral("语文>1")));
    EXPECT_FALSE(condition(nested(5000, "(", ")") + QStringLiteral(">1")));
    EXPECT_TRUE(condition(QStringLiteral("not not 语文>1")));

    DbFixture f;
    EXPECT_FALSE(CheckSubjectFormula(*f.c, {"语文", "总分"}, QStringLiteral("总分"), nested(5000, "(", ")"), {}));
    // a long flat formula is judged by the engine, which refuses what it cannot hold
    const QString flat = QStringLiteral("语文") + QStringLiteral("+1").repeated(5000);
    // Each + puts its left side in brackets, so a text without any brackets still turns into
    // deeply nested SQL.
    EXPECT_FALSE(CheckSubjectFormula(*f.c, {"语文", "总分"}, QStringLiteral("总分"), flat, {}));
    EXPECT_FALSE(f.c->tableExists(QStringLiteral("CCheckExpr")));
}

TEST(SubjectFormula, TheEngineJudgesTranslatedFormulasAndTheScratchTableGoes)
{
    DbFixture f;
    const QStringList names{"语文", "数学", "总分"};
    struct Check {
        const char* formula;
        const char* condition;
        bool ok;
    } checks[] = {
        {"语文+数学", "", true},
        {"语文+数学", "语文>=60 and 数学>=60", true},
        {"(语文+数学)/0", "", true}, // no rows: nothing is computed
        {"语文+物理", "", false},
        {"语文+数学", "物理>1", false},
        {"语文。", "", false},
        {"语文+英语", "", false}, // a text subject is not among the numeric names
    };
    for (const Check& k : checks) {
        SCOPED_TRACE(k.formula);
        // An empty condition means there is none, and only the formula is judged.
        EXPECT_EQ(CheckSubjectFormula(*f.c, names, QStringLiteral("总分"), QString::fromUtf8(k.formula),
                                      QString::fromUtf8(k.condition)),
                  k.ok);
        // Looked at in each round, because the next check would replace a table left behind and so
        // hide it.
        EXPECT_FALSE(f.c->tableExists(QStringLiteral("CCheckExpr")));
    }
    // the computed subject must be a column too
    EXPECT_FALSE(CheckSubjectFormula(*f.c, {"语文"}, QStringLiteral("总分"), QStringLiteral("语文"), {}));

    // a table left over from an interrupted check is replaced
    f.c->execute(QStringLiteral("CREATE TABLE CCheckExpr (X Int)"));
    // The leftover has only column X, so 语文*2 can pass only if the table was built anew.
    EXPECT_TRUE(CheckSubjectFormula(*f.c, names, QStringLiteral("总分"), QStringLiteral("语文*2"), {}));
    EXPECT_FALSE(f.c->tableExists(QStringLiteral("CCheckExpr")));

    // names the engine cannot hold as two columns: the creation raises, nothing stays
    EXPECT_THROW(CheckSubjectFormula(*f.c, {"A", "a"}, QStringLiteral("A"), QStringLiteral("a"), {}), db::Error);
    EXPECT_FALSE(f.c->tableExists(QStringLiteral("CCheckExpr")));
}

TEST(ExamTables, NamesAndLayoutOfAGradeTable)
{
    EXPECT_EQ(GradeTableNameOf(12), QStringLiteral("CGradeScore12"));
    DbFixture f;
    TSubjectInfo math;
    math.SubjectName_c = QStringLiteral("数学");
    math.DecimalDigits = 2;
    TSubjectInfo word;
    word.SubjectName_c = QStringLiteral("评语");
    word.SubjectKind = 1;
    for (bool home : {false, true}) {
        const QString t = home ? QStringLiteral("CGradeScore7") : QStringLiteral("CGradeScore8");
        f.c->execute(GradeTableDefinition(t, home, {math, word}));
        for (const QString& index : GradeTableIndexes(t))
            f.c->execute(index);
        // Subjects follow the fixed columns in the order they were passed. HomeAddress goes in at
        // position 5, right after StudentNo, and pushes ExamNumber to 6.
        QStringList expected{"ID", "StudentID", "ClassID", "Name", "StudentNo", "ExamNumber", "State", "数学", "评语"};
        if (home)
            expected.insert(5, QStringLiteral("HomeAddress"));
        EXPECT_EQ(f.c->fieldNames(t), expected);
    }
}
