/*
 * Checks the statistics drawn from an exam's grade table: which classes and student states count,
 * how numbers are rounded, the ranking, and the counts per score band. Exam sets up the units, one
 * grade table and its subjects in the databases of a fresh installation, and the tests add
 * students with grade(). A result table is always made in the same order: define the columns, call
 * createDataset, then fill the rows. The class set and the state filter are texts that the ranking
 * and the bands both take, so their form is tested first.
 */
#include "grade/exams/ExamTables.h"
#include "grade/statistics/GradeStats.h"
#include "grade/statistics/Indicators.h"
#include "grade/statistics/ScoreBands.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "support/Installation.h"
#include "support/TableRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace markvane;

namespace {

// A school 01 with classes 0100 "一(1)班" (A) and 0101 "一(2)班" (B), a grade 02 with 0200, and an
// exam 1 whose grade table holds 数学 (numeric, ranked), 评语 (text) and 英语 (numeric).
struct Exam {
    // The installation comes first because both connections take their path from it, and table is
    // set before the constructor body uses it.
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    db::Connection sys{inst.systemDb()};
    int classA = 0, classB = 0, classC = 0;
    int math = 0;
    QString table = GradeTableNameOf(1);

    Exam()
    {
        c.open();
        sys.open();
        // CodeKind 1 marks a class and 0 a unit above classes. The hierarchy lies in the codes
        // alone: 0100 and 0101 belong to 01 because they begin with it.
        unit("01", "学校", 0);
        classA = unit("0100", "一(1)班", 1);
        classB = unit("0101", "一(2)班", 1);
        unit("02", "二年级", 0);
        classC = unit("0200", "二(1)班", 1);
        TSubjectInfo m, t, e;
        m.SubjectName_c = QStringLiteral("数学");
        t.SubjectName_c = QStringLiteral("评语");
        t.SubjectKind = 1;
        e.SubjectName_c = QStringLiteral("英语");
        c.execute(GradeTableDefinition(table, false, {m, t, e}));
        c.execute(QStringLiteral("Insert into CExam (ID, ExamName, GradeTableName) values (1, '期中', :T)"), {{"T", table}});
        // Only 数学 gets a row in CSubjects, so it alone has an ID; 评语 and 英语 exist just as columns
        // of the grade table.
        c.execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind) "
                                 "values (1, '数学', '数值', 0)"));
        math = c.scalar(QStringLiteral("Select ID from CSubjects where SubjectName_c='数学'")).toInt();
        // Class A has a teacher for 数学 and class B none, so results for B must show an empty
        // teacher.
        c.execute(QStringLiteral("Insert into CTeachers (ExamID, ClassID, SubjectID, TeacherName) values (1, :C, :S, '王老师')"),
                  {{"C", classA}, {"S", math}});
    }
    // Inserts the unit and reads back the ID the database gave it, found by its code; codes
    // therefore have to be unique within a test.
    int unit(const char* code, const char* name, int kind)
    {
        c.execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, CodeKind) Values (:C, :N, :K)"),
                  {{"C", QString::fromUtf8(code)}, {"N", QString::fromUtf8(name)}, {"K", kind}});
        return c.scalar(QStringLiteral("Select ID from XClassStru where UnitCode=:C"), {{"C", QString::fromUtf8(code)}}).toInt();
    }
    // An invalid QVariant stores an empty grade. State defaults to 1, the only state settings()
    // counts, so another number takes the student out of the results.
    void grade(const char* name, int cls, QVariant score, int state = 1, QVariant comment = {}, QVariant english = {})
    {
        c.execute(QStringLiteral("Insert into ") + table +
                      QStringLiteral(" (Name, StudentNo, ClassID, State, 数学, 评语, 英语) values (:N, :No, :C, :St, :M, :P, :E)"),
                  {{"N", QString::fromUtf8(name)}, {"No", QString::fromUtf8(name) + "号"}, {"C", cls}, {"St", state},
                   {"M", score}, {"P", comment}, {"E", english}});
    }
    // Ranks by 数学 over the classes of school 01, which leaves class C of unit 02 outside. Call it
    // after all units have been added, because the class set is worked out here.
    RankSettings settings(bool skip)
    {
        RankSettings s;
        s.GradeTableName = table;
        s.ExamID = QStringLiteral("1");
        s.RankSubject = QStringLiteral("数学");
        s.RankSubjectID = QString::number(math);
        s.DisplaySubjects = {QStringLiteral("数学"), QStringLiteral("评语"), QStringLiteral("英语")};
        s.ClassSet = BuildClassSet(c, {QStringLiteral("01")});
        s.StateFilter = QStringLiteral("1");
        s.SkipTies = skip;
        return s;
    }
};

} // namespace

// An ID counts only between its commas: 35 is not found in ",3,5,", nor 3 in ",35,".
TEST(GradeStats, StatesAreMatchedWithTheirCommas)
{
    struct Case { const char* list; int id; bool listed; };
    const Case cases[] = {{",3,5,", 3, true}, {",3,5,", 5, true}, {",3,5,", 35, false}, {",35,", 3, false}, {"", 3, false}};
    for (const Case& k : cases)
        EXPECT_EQ(StateListed(QString::fromLatin1(k.list), k.id), k.listed) << k.list << " " << k.id;
    EXPECT_EQ(StateFilterOf(QStringLiteral(",3,5,7,")), QStringLiteral("3,5,7"));
    EXPECT_EQ(StateFilterOf(QString()), QString());
    // The text is split at its commas into 3, "1) or (1=1" and 5, and a part that is not a number
    // is dropped whole, so no digit of it reaches the filter.
    EXPECT_EQ(StateFilterOf(QStringLiteral(",3,1) or (1=1,5,")), QStringLiteral("3,5")); // a damaged row
}

TEST(GradeStats, TotalStatesRoundTripThroughSysCfg)
{
    Exam e;
    e.sys.execute(QStringLiteral("Delete from SysCfg where ConfigName='TotalStudentState'"));
    EXPECT_EQ(ReadTotalStates(e.sys), QString());
    SaveTotalStates(e.sys, QStringLiteral(",1,2,")); // a missing row stays missing
    EXPECT_EQ(ReadTotalStates(e.sys), QString());
    // With a row present, even one holding an empty value, saving updates it and the text comes
    // back with its outer commas.
    e.sys.execute(QStringLiteral("Insert into SysCfg (ConfigName, ConfigValue) values ('TotalStudentState', '')"));
    SaveTotalStates(e.sys, QStringLiteral(",1,2,"));
    EXPECT_EQ(ReadTotalStates(e.sys), QStringLiteral(",1,2,"));
}

// The set begins with -1 even when nothing matches, so a list built from it is never empty. An
// unknown code and one holding a quote both match no unit and add nothing.
TEST(GradeStats, ClassSetHoldsEachClassOnceAndOnlyClasses)
{
    Exam e;
    const QString a = QString::number(e.classA), b = QString::number(e.classB), c = QString::number(e.classC);
    struct Case { QStringList codes; QString set; };
    const Case cases[] = {
        {{}, "-1"},
        {{"0100"}, "-1," + a},
        {{"01", "0100"}, "-1," + a + "," + b}, // a school and one of its classes: counted once
        {{"01", "02"}, "-1," + a + "," + b + "," + c},
        {{"9"}, "-1"},
        {{"0' or 1=1 --"}, "-1"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(BuildClassSet(e.c, k.codes), k.set) << k.codes.join(',').toStdString();
}

TEST(GradeStats, ClassSetOfEveryUnitOfADistrict)
{
    // More units than one statement's expression may hold (">>" on a district): every class of the
    // chosen branches, each once, checked against a count by hand; a unit outside stays out.
    Exam e;
    // More than 1200 units are inserted, so they go into one transaction, committed before the set
    // is built.
    e.c.beginTransaction();
    QStringList codes = {QStringLiteral("03")};
    e.unit("03", "学区", 0);
    for (int g = 0; g < 12; ++g) {
        // Padding to two digits keeps the prefix rule intact: grades run from 0300 to 0311 and
        // classes from 030000 to 031199.
        const QString grade = QStringLiteral("03%1").arg(g, 2, 10, QChar('0'));
        codes << grade;
        e.unit(grade.toUtf8().constData(), "年级", 0);
        for (int k = 0; k < 100; ++k) {
            const QString cls = grade + QStringLiteral("%1").arg(k, 2, 10, QChar('0'));
            codes << cls;
            e.unit(cls.toUtf8().constData(), "班", 1);
        }
    }
    codes << QStringLiteral("0100"); // and one class of another school
    e.c.commit();
    ASSERT_GT(codes.size(), 1000);
    QString expected = QStringLiteral("-1");
    db::Query q(&e.c);
    // The classes are found by prefix rather than by the list of codes, which makes this an
    // independent answer. It is ordered by ID, and the comparison of the whole texts expects
    // BuildClassSet to use that order too.
    q.setSql(QStringLiteral("Select ID From XClassStru Where CodeKind=1 and (UnitCode Like '03%' or UnitCode='0100') Order By ID"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        expected += QLatin1Char(',') + QString::number(q.field(0).value().toLongLong());
    q.close();
    const QString set = BuildClassSet(e.c, codes);
    EXPECT_EQ(set, expected);
    // Each class follows one comma after the leading -1: 12 grades of 100 classes plus class 0100
    // make 1201. A class counted twice would raise the number.
    EXPECT_EQ(set.count(QLatin1Char(',')), 1201);

    // The ranking over that set runs and ranks the one graded student.
    e.grade("张三", e.classA, 90);
    // settings() builds the set for school 01 alone; it is replaced with the large one so the
    // ranking has to cope with its length.
    RankSettings s = e.settings(true);
    s.ClassSet = set;
    ds::MemTable t;
    DefineRankColumns(t, s);
    t.createDataset();
    EXPECT_EQ(FillRanking(e.c, t, s), 1);
}

// Two ways to the same answers: the directory, constructed once from the connection, and the
// functions that take the connection for each unit. They must agree for unknown and empty codes
// too.
TEST(GradeStats, UnitDirectoryAnswersAsThePerUnitLookups)
{
    Exam e;
    // 010 has an odd length and is a prefix of both 0100 and 0101, so it lies between 01 and its
    // classes. The directory is built only after this insert.
    e.unit("010", "分部", 0);
    const UnitDirectory tree(e.c);
    for (const char* code : {"01", "0100", "0101", "02", "0200", "010", "9", ""}) {
        const QString c = QString::fromUtf8(code);
        const QString id = GetUnitID(e.c, c);
        EXPECT_EQ(tree.unitId(c), id) << code;
        const ClassParent p = GetClassParentCode(e.c, id);
        EXPECT_EQ(tree.isClass(id), p.IsClass) << code;
        EXPECT_EQ(tree.parentCode(id), p.ParentCode) << code;
        // The order of the classes may differ between the two, so both lists are sorted. Repeated
        // entries survive sorting and would still show as a difference.
        QStringList a = tree.classSet(c).split(','), b = BuildClassSet(e.c, {c}).split(',');
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << code;
    }
}

TEST(GradeStats, NumbersRoundHalfAwayFromZero)
{
    struct Case { double v; const char* two; const char* three; };
    // 1.005 and 73.975 have no exact binary form and are stored slightly too low, so rounding the
    // raw double would give 1.00 and 73.97. Rounding starts from the decimal value and gives 1.01
    // and 73.98. Halves move away from zero, so -0.125 becomes -0.13.
    const Case cases[] = {{0.125, "0.13", "0.125"}, {2.5, "2.50", "2.500"}, {-0.125, "-0.13", "-0.125"},
                          {85.5, "85.50", "85.500"}, {0.0005, "0.00", "0.001"},
                          {73.975, "73.98", "73.975"}, {1.005, "1.01", "1.005"}}; // a grade from its decimal value
    for (const Case& k : cases) {
        EXPECT_EQ(FormatNumber(k.v), QString::fromLatin1(k.two)) << k.v;
        EXPECT_EQ(FormatStandardScore(float(k.v)), QString::fromLatin1(k.three)) << k.v;
    }
}

// Sums of grades round once from their true decimal value (checked with exact fractions).
TEST(GradeStats, SumsRoundOnceFromTheTrueValue)
{
    struct Case {
        std::vector<double> grades;
        int decimals;
        const char* mean;
        const char* deviation;
        const char* total;
    };
    // Decimals is the finest number of places among the grades. 84.125 and 84.126 add up to
    // 168.251, so the mean is 84.1255, shown as 84.13. The deviation divides by the count, not the
    // count less one: 1, 2, 3, 4 give the root of 1.25, or 1.12. A mean of -0.0025 is shown as
    // 0.00 without a sign, while the total -0.005 becomes -0.01. No grades give zeros.
    const Case cases[] = {
        {{73.975}, 3, "73.98", "0.00", "73.98"},          {{84.125, 84.126}, 3, "84.13", "0.00", "168.25"},
        {{0.1, 0.1, 0.1}, 1, "0.10", "0.00", "0.30"},     {{100, 0, 50}, 0, "50.00", "40.82", "150.00"},
        {{-0.005, 0}, 3, "0.00", "0.00", "-0.01"},        {{59.5, 60}, 1, "59.75", "0.25", "119.50"},
        {{1, 2, 3, 4}, 0, "2.50", "1.12", "10.00"},       {{}, 0, "0.00", "0.00", "0.00"},
    };
    for (const Case& k : cases) {
        const ScoreSums s = SumScores(k.grades);
        EXPECT_TRUE(s.Exact);
        EXPECT_EQ(s.Decimals, k.decimals) << k.mean;
        EXPECT_EQ(FormatMean(s), QString::fromLatin1(k.mean));
        EXPECT_EQ(FormatDeviation(s), QString::fromLatin1(k.deviation)) << k.mean;
        EXPECT_EQ(FormatTotal(s), QString::fromLatin1(k.total)) << k.mean;
    }
    // Sums of another unit join in the finer unit.
    EXPECT_EQ(FormatMean(AddScoreSums(SumScores({71.4}), SumScores({71.45}))), QStringLiteral("71.43"));
    // 1 of 160 is 0.625 percent and 11 of 160 is 6.875, both exact halves that round up. A count
    // of 0 out of 0 gives 0.00 instead of a division by zero.
    const struct { int count, n; const char* rate; } rates[] = {{1, 160, "0.63"}, {11, 160, "6.88"}, {2, 3, "66.67"}, {0, 0, "0.00"}};
    for (const auto& r : rates)
        EXPECT_EQ(FormatRate(r.count, r.n), QString::fromLatin1(r.rate)) << r.count << '/' << r.n;
    // A grade too large for whole units is summed as a real number.
    EXPECT_FALSE(SumScores({1e300}).Exact);
}

TEST(GradeStats, RankingSkipsOrKeepsTiesOverallAndInClass)
{
    // name, rank, class rank, 班级, 任课教师, 数学, 评语, 英语
    using Row = QStringList;
    struct Case { bool skip; std::vector<Row> rows; };
    // The scores 95, 90, 90, 85 rank 1, 2, 2, 4 when ties are skipped and 1, 2, 2, 3 when they are
    // not. 丙 shares rank 2 overall but leads its own class. In the display columns a text that
    // reads as a number is formatted like one, so "85" becomes 85.00, and an empty value shows as
    // 0.00 even under 评语.
    const Case cases[] = {
        {true,
         {{"甲", "1", "1", "一(1)班", "王老师", "95.00", "优", "80.00"},
          {"乙", "2", "2", "一(1)班", "王老师", "90.00", "85.00", "0.00"},
          {"丙", "2", "1", "一(2)班", "", "90.00", "良", "70.50"},
          {"丁", "4", "2", "一(2)班", "", "85.00", "0.00", "0.00"}}},
        {false,
         {{"甲", "1", "1", "一(1)班", "王老师", "95.00", "优", "80.00"},
          {"乙", "2", "2", "一(1)班", "王老师", "90.00", "85.00", "0.00"},
          {"丙", "2", "1", "一(2)班", "", "90.00", "良", "70.50"},
          {"丁", "3", "2", "一(2)班", "", "85.00", "0.00", "0.00"}}},
    };
    for (const Case& k : cases) {
        Exam e;
        e.grade("甲", e.classA, 95, 1, QStringLiteral("优"), 80);
        e.grade("乙", e.classA, 90.0, 1, QStringLiteral("85"));
        e.grade("丙", e.classB, 90, 1, QStringLiteral("良"), 70.5);
        e.grade("丁", e.classB, 85, 1);
        // With 99 this student would lead class B, and rank second only to 庚 if no filter applied,
        // so any slip in the state filter shifts the ranks of the others.
        e.grade("戊", e.classB, 99, 2);      // state not counted, also not in the class rank
        e.grade("己", e.classB, QVariant()); // no score: not listed
        e.grade("庚", e.classC, 100);        // class outside the units
        ds::MemTable t;
        const RankSettings s = e.settings(k.skip);
        const int columns = DefineRankColumns(t, s);
        t.createDataset();
        int steps = 0;
        EXPECT_EQ(FillRanking(e.c, t, s, {}, [&] { ++steps; }), 4);
        EXPECT_EQ(t.fieldNames(), (QStringList{"名次", "姓名", "学号", "考号", "班级", "任课教师", "数学", "评语", "英语", "班级名次"}));
        // The callback runs once for each cell written, so four rows give four times the column
        // count.
        EXPECT_EQ(steps, 4 * columns);
        std::vector<Row> got;
        for (t.first(); !t.eof(); t.next()) {
            Row r;
            // The fields are read in the order of Row, which is not the order of the table's
            // columns.
            for (const char* f : {"姓名", "名次", "班级名次", "班级", "任课教师", "数学", "评语", "英语"})
                r << t.fieldByName(QString::fromUtf8(f)).asString();
            got.push_back(r);
        }
        // Stops here if the count is wrong, since the sort below reaches into positions 1 and 2.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got.front(), k.rows.front());
        EXPECT_EQ(got.back(), k.rows.back());
        // equal scores come in the database's order; both share the rank
        std::sort(got.begin() + 1, got.begin() + 3, [](const Row& a, const Row& b) { return a.at(3) < b.at(3); });
        // Element 3 of a row is the class name, so 乙 of 一(1)班 now stands before 丙 of 一(2)班, as in
        // the expected rows.
        EXPECT_EQ(got, k.rows);
    }
}

// Subject names are the user's text: "%1", "%2", quotes and brackets stand in the statements and
// the captions of the ranking and the score bands.
TEST(GradeStats, SubjectNamesHoldingPercentSignsQuotesAndBrackets)
{
    Exam e;
    // A name holding %1 would be replaced if it went through QString::arg before another value,
    // and the quote or brackets would end a quoted column name early.
    const QString math = QStringLiteral("数学%1"), english = QStringLiteral("英\"%2[语]");
    TSubjectInfo m, en;
    m.SubjectName_c = math;
    en.SubjectName_c = english;
    const QString table = GradeTableNameOf(2);
    e.c.execute(GradeTableDefinition(table, false, {m, en}));
    e.c.execute(QStringLiteral("Insert into CExam (ID, ExamName, GradeTableName) values (2, '期末', :T)"), {{"T", table}});
    for (const QString& n : {math, english})
        e.c.execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind) "
                                   "values (2, :N, '数值', 0)"),
                    {{"N", n}});
    const QString insert = QStringLiteral("Insert into ") + table + QStringLiteral(" (Name, StudentNo, ClassID, State, ") +
                           db::quoteName(math) + QStringLiteral(", ") + db::quoteName(english) +
                           QStringLiteral(") values (:N, :No, :C, 1, :M, :E)");
    e.c.execute(insert, {{"N", QStringLiteral("甲")}, {"No", QStringLiteral("1")}, {"C", e.classA}, {"M", 95}, {"E", 80}});
    e.c.execute(insert, {{"N", QStringLiteral("乙")}, {"No", QStringLiteral("2")}, {"C", e.classB}, {"M", 65}, {"E", 70.5}});

    // The settings describe exam 1, so table, exam, subject and subject ID are all replaced. Class
    // set and state filter still fit, as the new students are in classes A and B with state 1.
    RankSettings s = e.settings(true);
    s.GradeTableName = table;
    s.ExamID = QStringLiteral("2");
    s.RankSubject = math;
    s.RankSubjectID = GetSubjectID(e.c, QStringLiteral("2"), math);
    ASSERT_FALSE(s.RankSubjectID.isEmpty());
    // The ranked subject is not among the displayed ones here, yet it gets its column before them.
    // When it is also listed, as in settings(), it appears once.
    s.DisplaySubjects = {english};
    ds::MemTable t;
    DefineRankColumns(t, s);
    t.createDataset();
    EXPECT_EQ(FillRanking(e.c, t, s), 2);
    EXPECT_EQ(t.fieldNames(), (QStringList{"名次", "姓名", "学号", "考号", "班级", "任课教师", math, english, "班级名次"}));
    t.first();
    EXPECT_EQ(t.fieldByName(math).asString() + '|' + t.fieldByName(english).asString(), QStringLiteral("95.00|80.00"));

    ds::MemTable bands;
    // 数学 has 95 and 65, one in each band. 英语 has 80 and 70.5, which fall between the bands and are
    // counted in neither.
    DefineSubjectBandColumns(bands, {{60, 69}, {90, 100}});
    bands.createDataset();
    for (const QString& n : {math, english})
        AddSubjectBandRow(e.c, bands, {table, BuildClassSet(e.c, {"01"}), QStringLiteral("1"), {{60, 69}, {90, 100}}}, n);
    QStringList rows;
    for (bands.first(); !bands.eof(); bands.next())
        rows << bands.field(0).asString() + '|' + bands.field(1).asString() + '|' + bands.field(2).asString();
    EXPECT_EQ(rows, (QStringList{math + "|1|1", english + "|0|0"}));
}

TEST(GradeStats, LongDisplayTextIsCutToTheColumn)
{
    Exam e;
    // Twelve characters are stored and the column takes ten, so the last two are cut off and
    // filling the row does not fail.
    e.grade("甲", e.classA, 60, 1, QStringLiteral("一二三四五六七八九十十一"));
    ds::MemTable t;
    const RankSettings s = e.settings(true);
    DefineRankColumns(t, s);
    t.createDataset();
    FillRanking(e.c, t, s);
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("评语")).asString(), QStringLiteral("一二三四五六七八九十"));
}

TEST(GradeStats, BandBoundsAreWholeNumbersInEitherOrder)
{
    struct Case { const char* lower; const char* upper; bool ok; int l; int u; };
    // Bounds given the wrong way round are swapped, so 80 and 70 become 70 to 80. A fraction or an
    // empty text is refused, and the band is then not to be used. Equal bounds are allowed.
    const Case cases[] = {{"60", "69", true, 60, 69}, {"80", "70", true, 70, 80}, {"6.5", "70", false, 0, 0},
                          {"", "70", false, 0, 0}, {"0", "0", true, 0, 0}};
    for (const Case& k : cases) {
        ScoreBand b;
        EXPECT_EQ(MakeScoreBand(QString::fromLatin1(k.lower), QString::fromLatin1(k.upper), b), k.ok) << k.lower;
        if (k.ok) {
            EXPECT_EQ(b.lower, k.l);
            EXPECT_EQ(b.upper, k.u);
        }
    }
    EXPECT_EQ(BandCaption({60, 69}), QStringLiteral("60分～69分(人)"));
    ds::MemTable t;
    // The caption serves as the column name, so the same band twice would ask for two columns of
    // one name.
    EXPECT_THROW(DefineSubjectBandColumns(t, {{60, 69}, {70, 80}, {60, 69}}), std::exception); // band given twice
}

TEST(GradeStats, BandsCountBothEndsOverlapsAndCountedStatesOnly)
{
    Exam e;
    e.grade("甲", e.classA, 60);
    e.grade("乙", e.classA, 69.5); // between 60-69 and 70-80: in neither
    e.grade("丙", e.classA, 70);
    e.grade("丁", e.classB, 80);
    e.grade("戊", e.classB, 59);
    e.grade("己", e.classB, 65, 2);  // state not counted
    e.grade("庚", e.classB, QVariant());
    e.grade("辛", e.classC, 100);
    // The row with subject -1 fills the first teacher column, and the teacher of 数学 fills the
    // second. The school row shows neither.
    e.c.execute(QStringLiteral("Insert into CTeachers (ExamID, ClassID, SubjectID, TeacherName) values (1, :C, -1, '李老师')"),
                {{"C", e.classA}});
    const QList<ScoreBand> bands{{60, 69}, {70, 80}, {50, 59}, {0, 100}};
    const QString bandsText = "60分～69分(人)|70分～80分(人)|50分～59分(人)|0分～100分(人)";

    struct Case { QString unit; QString row; };
    // After the name and the two teachers come the four bands, the highest score, the lowest and
    // the number counted. School 01 counts 60, 69.5, 70, 80 and 59: the first three bands hold 1,
    // 2 and 1, which makes four, because 69.5 falls between two of them, while 0 to 100 holds all
    // five. An unknown unit gives zeros.
    const Case cases[] = {
        {"01", "学校|||1|2|1|5|80.00|59.00|5"},
        {"0100", "一(1)班|李老师|王老师|1|1|0|3|70.00|60.00|3"},
        {"0101", "一(2)班|||0|1|1|2|80.00|59.00|2"},
        {"9", "无|||0|0|0|0|0.00|0.00|0"},
    };
    // Unit by unit in SQL, and from the scores read once: the same rows.
    const ClassScores loaded = LoadClassScores(e.c, e.table, QStringLiteral("1"), QStringLiteral("数学"), QStringLiteral("1"));
    ASSERT_TRUE(loaded.usable);
    // The null pointer selects the overload that queries each unit; the other pass hands over the
    // loaded scores. Both must yield the same text.
    for (const ClassScores* scores : {static_cast<const ClassScores*>(nullptr), &loaded})
        for (const Case& k : cases) {
            ds::MemTable t;
            const int columns = DefineClassBandColumns(t, bands);
            t.createDataset();
            BandScope scope{e.table, BuildClassSet(e.c, {k.unit}), QStringLiteral("1"), bands};
            // The name is passed in by the caller, not looked up, so it is taken from the expected
            // row itself.
            const QString name = k.row.section('|', 0, 0);
            int steps = 0;
            if (scores)
                AddClassBandRow(e.c, t, scope, name, QStringLiteral("1"), GetUnitID(e.c, k.unit), QStringLiteral("数学"),
                                QString::number(e.math), *scores, [&] { ++steps; });
            else
                AddClassBandRow(e.c, t, scope, name, QStringLiteral("1"), GetUnitID(e.c, k.unit), QStringLiteral("数学"),
                                QString::number(e.math), [&] { ++steps; });
            // The callback runs once per column for the row added.
            EXPECT_EQ(steps, columns);
            QStringList got;
            t.first();
            for (int i = 0; i < t.fieldCount(); ++i)
                got << t.field(i).asString();
            EXPECT_EQ(got.join('|'), k.row) << k.unit.toStdString() << (scores ? " loaded scores" : " per unit");
        }

    ds::MemTable t;
    // Seven columns: the subject, four bands, the highest and the lowest score. There are no
    // teachers and no count in this table.
    EXPECT_EQ(DefineSubjectBandColumns(t, bands), 7);
    t.createDataset();
    EXPECT_EQ(t.fieldNames().mid(1, 4).join('|'), bandsText);
    AddSubjectBandRow(e.c, t, {e.table, BuildClassSet(e.c, {"01"}), QStringLiteral("1"), bands}, QStringLiteral("数学"));
    // The class set -1 matches no class, so the row is still added but holds only zeros.
    AddSubjectBandRow(e.c, t, {e.table, QStringLiteral("-1"), QStringLiteral("1"), bands}, QStringLiteral("英语"));
    EXPECT_EQ(rowsOf(t), (QStringList{"数学|1|2|1|5|80.00|59.00", "英语|0|0|0|0|0.00|0.00"}));
    // The code is compared as it stands: % is no wildcard here, and a unit that is not found has
    // the ID 0.
    EXPECT_EQ(GetUnitID(e.c, QStringLiteral("01%")), QStringLiteral("0"));
}
