/*
 * Checks the translation of Jet SQL to SQLite text and the Jet functions that translated
 * statements call. Pairs of statements go through jetToSqlite and are compared as text, without a
 * database. Two smaller tests look at the parts translateJet hands back for schema statements and
 * at the parameter names found in a statement. The function test runs expressions on the fixture's
 * connection, so translation and evaluation are exercised together. It pins the application clock
 * first and releases it at the end, because Date() and Now() are among the expressions.
 */
#include "DbFixture.h"

#include "platform/ui/Clock.h"

#include <gtest/gtest.h>

namespace {

// One statement before and after translation. A width such as Text(10) has to come out as a length
// CHECK, since SQLite does not enforce declared text widths by itself, and COLLATE NOCASE makes
// comparisons on the column ignore the case of ASCII letters.
struct Case {
    const char* jet;
    // Matched as exact text, so spacing and letter case count: the two spaces in 'XStudents  Set'
    // must survive. An index name gains its table's name (XHealth_StudentID) because SQLite index
    // names are unique across a whole schema, not per table. '= Null' turns into IS Null in a
    // condition but stays an assignment after Set.
    const char* sqlite;
};

// Every Jet form the programs use, with its SQLite text.
const Case kCases[] = {
    // data definition
    {"CREATE TABLE ZSign (ID IDENTITY(1,1) PRIMARY KEY, SignName Text(100) Null)",
     "CREATE TABLE ZSign (ID INTEGER PRIMARY KEY AUTOINCREMENT, SignName Text(100) COLLATE NOCASE Null CHECK(length(SignName) <= 100))"},
    {"CREATE TABLE T (ID Counter, A Memo, B Text)", "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, A TEXT COLLATE NOCASE, B Text COLLATE NOCASE)"},
    {"CREATE TABLE XHealth (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int Default -0, Term Text(10) Null)",
     "CREATE TABLE XHealth (ID INTEGER PRIMARY KEY AUTOINCREMENT, StudentID Int Default 0, Term Text(10) COLLATE NOCASE Null CHECK(length(Term) <= 10))"},
    {"CREATE TABLE ZSignTable (SignID Int Default -1, BornDate DateTime, StudentType Text(8))",
     "CREATE TABLE ZSignTable (SignID Int Default -1, BornDate DateTime, StudentType Text(8) COLLATE NOCASE CHECK(length(StudentType) <= 8))"},
    {"CREATE TABLE CCheckExpr (ID IDENTITY(1,1) PRIMARY KEY,语文 Numeric(8,2),总分 Numeric(8,1))",
     "CREATE TABLE CCheckExpr (ID INTEGER PRIMARY KEY AUTOINCREMENT,语文 Numeric(8,2),总分 Numeric(8,1))"},
    {"CREATE TABLE T (Flag Bit, Yes YesNo, F Float, P Image)", "CREATE TABLE T (Flag Bit, Yes YesNo, F Float, P Image)"},
    {"Alter Table XClassStru add ExamQuotiety Float Default 1", "Alter Table XClassStru add ExamQuotiety Float Default 1"},
    {"ALTER TABLE T ADD COLUMN Note Text(30) null", "ALTER TABLE T ADD COLUMN Note Text(30) COLLATE NOCASE null CHECK(length(Note) <= 30)"},
    {"CREATE INDEX StudentID ON XHealth (StudentID)", "CREATE INDEX \"XHealth_StudentID\" ON XHealth (StudentID)"},
    {"CREATE INDEX ID ON CGradeScore3ReStru(ID) WITH PRIMARY", "CREATE UNIQUE INDEX \"CGradeScore3ReStru_ID\" ON CGradeScore3ReStru(ID)"},
    {"CREATE VIEW VHealth As SELECT XStudents.Name AS StuName FROM XHealth INNER JOIN XStudents ON XHealth.StudentID = XStudents.ID",
     "CREATE VIEW VHealth As SELECT XStudents.Name AS StuName FROM XHealth INNER JOIN XStudents ON XHealth.StudentID = XStudents.ID"},
    {"Drop Table CGradeScore3", "Drop Table CGradeScore3"},
    // rows
    {"Delete * from XResume where Not (StudentID IN(Select ID From XStudents))",
     "Delete from XResume where Not (StudentID IN(Select ID From XStudents))"},
    {"Delete From ZSIGNTABLE where SignID=3", "Delete From ZSIGNTABLE where SignID=3"},
    {"UPDate XStudents  Set Photo=''", "UPDate XStudents  Set Photo=''"},
    {"UpDate CG1Temp Set 数学 = null where 数学 = 0 and ClassID in (Select ID from XClassStru where UnitCode Like '01%')",
     "UpDate CG1Temp Set 数学 = null where 数学 = 0 and ClassID in (Select ID from XClassStru where UnitCode Like '01%')"},
    {"UpDate T Set S = 0 where S = Null", "UpDate T Set S = 0 where S IS Null"},
    {"Select * From T Where A <> Null and B=Null", "Select * From T Where A IS NOT Null and B IS Null"},
    {"Insert Into T (A, B) Select A, B From S where S.State in (1,2)", "Insert Into T (A, B) Select A, B From S where S.State in (1,2)"},
    // literals and operators
    {"Select * from XClassStru where CodeKind=1 and OverDate<=#2026-7-1#",
     "Select * from XClassStru where CodeKind=1 and OverDate<='2026-07-01'"},
    {"Select * From T Where D = #7/1/2026# or E > #2026-01-05 08:30:00#",
     "Select * From T Where D = '2026-07-01' or E > '2026-01-05 08:30:00'"},
    {"Select * from XCodeData where CodeValue='#Keep Kind#'", "Select * from XCodeData where CodeValue='#Keep Kind#'"},
    {"Select Name & '(' & StudentNo & ')' From XStudents", "Select Name || '(' || StudentNo || ')' From XStudents"},
    {"Select * From T Where Flag = True or Gone = False", "Select * From T Where Flag = -1 or Gone = 0"},
    {"Select * From T Where Name = 'True & False'", "Select * From T Where Name = 'True & False'"},
    {"Select A Mod 3 From T", "Select A % 3 From T"},
    // queries
    {"Select Top 40 * From XToSchool Where ClassID=-1 order by Score DESC",
     "Select * From XToSchool Where ClassID=-1 order by Score DESC LIMIT 40"},
    {"Select * From T Where ID In (Select Top 2 ID From S Order By ID)", "Select * From T Where ID In (Select ID From S Order By ID LIMIT 2)"},
    {"Select DISTINCTROW Kind From XPunish", "Select DISTINCT Kind From XPunish"},
    {"Select Left(Name, 1), Right(StudentNo,3) From XStudents S Left Join XClassStru C On S.ClassID = C.ID",
     "Select jet_left(Name, 1), jet_right(StudentNo,3) From XStudents S Left Join XClassStru C On S.ClassID = C.ID"},
    {"Select * From XCodeData where CodeTypeName =:ACodeTypeName and CodeValue <> '#Keep Kind#'",
     "Select * From XCodeData where CodeTypeName =:ACodeTypeName and CodeValue <> '#Keep Kind#'"},
    {"Select * From T Where A = ':NotAParam' -- :Nor\n", "Select * From T Where A = ':NotAParam' -- :Nor"},
};

TEST(JetTranslator, EveryFormTranslates)
{
    // Streaming the Jet text names the pair that failed; the rows of the table have no other
    // label, and the loop goes on to the next pair after a mismatch.
    for (const auto& c : kCases)
        EXPECT_EQ(db::jetToSqlite(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}

// SELECT INTO and DROP TABLE come back as a kind plus a bare table name, so the caller can act on
// the table without parsing the statement again.
TEST(JetTranslator, SchemaFormsAreLeftToTheConnection)
{
    const auto into = db::translateJet(QStringLiteral("Select *  Into CGradeScore3Temp From CGradeScore3"));
    EXPECT_EQ(into.kind, db::JetStatement::Kind::SelectInto);
    EXPECT_EQ(into.table, QStringLiteral("CGradeScore3Temp"));
    // Just the Into clause is cut out. What remains is a plain select that supplies the rows, and
    // the two spaces that stood before Into are kept.
    EXPECT_EQ(into.sql, QStringLiteral("Select *  From CGradeScore3"));
    const auto drop = db::translateJet(QStringLiteral("Drop Table [VHealth]"));
    EXPECT_EQ(drop.kind, db::JetStatement::Kind::DropTable);
    // Brackets are Jet's quoting and not part of the name, so [VHealth] has to come back as
    // VHealth.
    EXPECT_EQ(drop.table, QStringLiteral("VHealth"));
}

TEST(JetTranslator, ParametersComeFromOutsideQuotes)
{
    // Names are listed in order of first appearance. :aexamid repeats :AExamID in another case, so
    // it adds no entry and the first spelling stands; ':X' is text inside a literal and is
    // skipped.
    EXPECT_EQ(db::jetParameterNames(QStringLiteral("Select * From T Where A=:AExamID and B = ':X' and C=:aexamid or D=:Other")),
              (QStringList{"AExamID", "Other"}));
}

struct FnCase {
    const char* expr;
    // Its type picks the comparison below. An int here fixes the printed value but not the type of
    // the answer: 0 also matches a result of 0.0, which prints as 0.
    QVariant expected;
};

TEST(JetFunctions, AnswerAsJetDid)
{
    dbtest::SchoolDb s;
    // Has to precede the loop, or Date() and Now() would give the real time. The single-digit hour
    // and minute show that Now() pads them: 09:05:00.
    ui::Clock::set(QDateTime(QDate(2026, 12, 21), QTime(9, 5, 0)));
    // Halves go to the even neighbour: CInt(2.5) is 2 while CInt(3.5) is 4, and Round(1250, -2) is
    // 1200 because 12.5 hundreds round to 12. Int goes down (-2.5 to -3) where Fix cuts towards
    // zero (-2). DateDiff counts calendar boundaries crossed, not elapsed time, so one day over
    // New Year is a whole 'yyyy'. InStr ignores case and counts from the start of the string even
    // when given a later starting point.
    const FnCase cases[] = {
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', 4)", "def"},
        {"Left('学籍管理', 2)", "学籍"},
        {"Right('2026001', 3)", "001"},
        {"Len('学籍abc')", 5},
        {"Trim('  a b  ')", "a b"},
        {"LTrim('  a ')", "a "},
        {"RTrim('  a ')", "  a"},
        {"UCase('abC')", "ABC"},
        {"LCase('AbC')", "abc"},
        {"InStr('abcabc', 'C')", 3},
        {"InStr(4, 'abcabc', 'c')", 6},
        {"InStr('abc', 'x')", 0},
        {"IIf(1 > 2, 'yes', 'no')", "no"},
        {"IIf(Null, 1, 2)", 2},
        {"Int(-2.5)", -3.0},
        {"Fix(-2.5)", -2.0},
        {"Val('12.5abc')", 12.5},
        {"Val(' 1 2 3')", 123},
        {"Val('abc')", 0},
        {"CStr(12.5)", "12.5"},
        {"CInt(2.5)", 2},
        {"CInt(3.5)", 4},
        {"CLng('7')", 7},
        {"CDbl('2.25')", 2.25},
        {"Nz(Null, 5)", 5},
        {"Nz(3, 5)", 3},
        {"Year('2026-03-05')", 2026},
        {"Month('2026-03-05 10:00:00')", 3},
        {"Day(#2026-3-5#)", 5},
        {"Date()", "2026-12-21"},
        {"Now()", "2026-12-21 09:05:00"},
        {"DateDiff('yyyy', '2010-12-31', '2011-01-01')", 1},
        {"DateDiff('m', '2026-01-31', '2026-02-01')", 1},
        {"DateDiff('d', '2026-02-27', '2026-03-01')", 2},
        {"DateDiff('yyyy', #2011-6-1#, #2010-6-1#)", -1},
        {"Format(85.5, '0.00')", "85.50"},
        {"Format(1234.5, '#,##0.0')", "1,234.5"},
        {"Format('2026-03-05', 'yyyy-mm-dd')", "2026-03-05"},
        {"Format('2026-03-05', 'yyyy年m月d日')", "2026年3月5日"},
        {"Round(2.5)", 2.0},
        {"Round(0.125, 2)", 0.12},
        // A decimal half is a half, whatever its binary form: 1.015 and 2.675 lie just below theirs.
        {"Round(1.015, 2)", 1.02},
        {"Round(2.675, 2)", 2.68},
        {"Round(-0.35, 1)", -0.4},
        {"Round(1250, -2)", 1200.0},
        {"'ab' & 'cd'", "abcd"},
    };
    for (const auto& c : cases) {
        // The expressions are in Jet's notation, such as & and #2026-3-5#, which SQLite would not
        // take as meant, so they depend on the connection translating the statement first.
        const QVariant v = s.conn->scalar(QStringLiteral("Select ") + QString::fromUtf8(c.expr));
        // Floating results are compared with a tolerance of a few units in the last place, since a
        // value like 2.68 has no exact binary form; comparing printed text would tie the test to
        // number formatting.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.expr;
        else
            EXPECT_EQ(v.toString(), c.expected.toString()) << c.expr;
    }
    // The clock setting outlives this test, so leaving it pinned would affect later tests in the
    // same process. EXPECT does not return early, so a wrong answer above still leads here.
    ui::Clock::reset();
}

} // namespace
