/*
 * Builds a small school in a fresh database, inserts grades, lets the statistics append rows to an
 * in-memory table and compares the cells, mostly as formatted text. The columns have to be defined
 * and the dataset created before a row can be added. Class and analysis rows are produced on two
 * paths, by SQL per unit and from scores loaded once, and both must give the same cells. One
 * parent averages object travels from row to row within a pass, so the order of the units is part
 * of what is tested.
 */
#include "grade/exams/ExamTables.h"
#include "grade/statistics/GradeStats.h"
#include "grade/statistics/Indicators.h"
#include "grade/statistics/ScoreBands.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

using namespace markvane;

namespace {

// School 01 with classes 0100 (A), 0101 (B), 0102 (C), grade 02 with class 0200 (D); an exam 1 whose
// grade table holds 语文, 数学 and 英语. Students in state 9 are never counted.
struct Exam {
    // Declared before the connection because the connection's initializer asks it for the database
    // path. Members are destroyed in reverse, so the connection goes before the installation it
    // points into.
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    // Database IDs, filled in by the constructor. Grades and teachers refer to a class by these,
    // while scope() takes unit codes such as "0100"; the two are not interchangeable.
    int A = 0, B = 0, C = 0, D = 0, school = 0, math = 0;
    QString table = GradeTableNameOf(1);

    // The order matters: the units come first because the teacher rows need B's ID, and the 数学
    // subject row comes before its ID is read back.
    Exam()
    {
        c.open();
        school = unit("01", "学校", 0, "");
        A = unit("0100", "一(1)班", 1, "01");
        B = unit("0101", "一(2)班", 1, "01");
        C = unit("0102", "一(3)班", 1, "01");
        unit("02", "二年级", 0, "");
        D = unit("0200", "二(1)班", 1, "02");
        QList<TSubjectInfo> subjects;
        for (const char* n : {"语文", "数学", "英语"}) {
            TSubjectInfo s;
            s.SubjectName_c = QString::fromUtf8(n);
            subjects << s;
        }
        // The column list is derived from the subjects, so the three names above must match the
        // columns that grade() writes.
        c.execute(GradeTableDefinition(table, false, subjects));
        c.execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind) "
                                 "values (1, '数学', '数值', 0)"));
        math = c.scalar(QStringLiteral("Select ID from CSubjects where SubjectName_c='数学'")).toInt();
        // Subject -1 marks the class's head teacher, shown as 班主任; a real subject ID gives the
        // 任课教师. Only B has teachers, so the other units must show empty cells.
        teacher(B, -1, "李老师");
        teacher(B, math, "王老师");
    }
    // Inserts a unit and finds its ID by looking the code up again, so a code may be used only
    // once per school.
    int unit(const char* code, const char* name, int kind, const char* parent)
    {
        c.execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, CodeKind, ParentCode) Values (:C, :N, :K, :P)"),
                  {{"C", QString::fromUtf8(code)}, {"N", QString::fromUtf8(name)}, {"K", kind}, {"P", QString::fromUtf8(parent)}});
        return c.scalar(QStringLiteral("Select ID from XClassStru where UnitCode=:C"), {{"C", QString::fromUtf8(code)}}).toInt();
    }
    void teacher(int cls, int subject, const char* name)
    {
        c.execute(QStringLiteral("Insert into CTeachers (ExamID, ClassID, SubjectID, TeacherName) values (1, :C, :S, :N)"),
                  {{"C", cls}, {"S", subject}, {"N", QString::fromUtf8(name)}});
    }
    // A default QVariant leaves the subject without a score, which is different from a score of 0.
    // State 1 is the one the tests filter on.
    void grade(int cls, QVariant chinese, QVariant maths = {}, QVariant english = {}, int state = 1)
    {
        // The table name is part of the statement text, but the scores are bound, so a number, a
        // text such as 缺考 or no value passes through the same insert.
        c.execute(QStringLiteral("Insert into ") + table +
                      QStringLiteral(" (Name, ClassID, State, 语文, 数学, 英语) values ('某', :C, :St, :Y, :M, :E)"),
                  {{"C", cls}, {"St", state}, {"Y", chinese}, {"M", maths}, {"E", english}});
    }
    // Accepts codes of any level: "0101" selects one class, "01" the classes below that grade. The
    // last member is the state filter, which keeps state 9 out.
    IndicatorScope scope(const QStringList& units) { return {table, BuildClassSet(c, units), QStringLiteral("1")}; }
};

// Points are texts, so an empty one means that the level has no point. The first four levels count
// scores at or above their point, the last one counts scores at or below it: with 59, a 59 counts
// and a 60 does not.
SubjectPoints points(const char* name, const char* ex, const char* good, const char* mid, const char* pass,
                     const char* fail)
{
    return {QString::fromUtf8(name), QStringLiteral("100"), QString::fromUtf8(ex), QString::fromUtf8(good),
            QString::fromUtf8(mid),  QString::fromUtf8(pass), QString::fromUtf8(fail)};
}

// Comparing text rather than numbers also checks the rounding and the number of decimals.
QString text(ds::MemTable& t, const QString& field) { return t.fieldByName(field).asString(); }

} // namespace

// Levels overlap, a score on a point counts in that level, empty scores and other states are no candidates.
TEST(Indicators, SubjectRowCountsCumulativeLevels)
{
    Exam e;
    // With points 90, 80, 70, 60 the levels hold 1, 2, 3 and 4 of these five scores, and 差分 holds
    // the 59. The rates divide by the five candidates, so 及格率 is 4/5 = 80.00.
    for (int s : {95, 80, 70, 60, 59})
        e.grade(e.A, s);
    // Counting either of these two rows would raise 参考人数 from 5 to 6, and the 100 would also
    // replace 95.00 as 最高分.
    e.grade(e.A, QVariant());
    e.grade(e.B, 100, QVariant(), QVariant(), 9);
    ds::MemTable t;
    DefineSubjectIndicatorColumns(t);
    t.createDataset();
    int steps = 0;
    const SubjectPoints yw = points("语文", "90", "80", "70", "60", "59");
    AddSubjectIndicatorRow(e.c, t, e.scope({"01"}), yw, [&] { ++steps; });
    // A unit without candidates still gets its row, with zeros where a rate or average would
    // otherwise divide by zero.
    AddSubjectIndicatorRow(e.c, t, e.scope({"02"}), yw); // no candidates
    // The callback runs once per column. Only the first call was given one, so the second row adds
    // nothing to the count.
    EXPECT_EQ(steps, int(t.fieldDefs().size()));

    struct Case {
        int row;
        QStringList values; // counts, rates, 平均分, 标准差, 最高分, 最低分, 总分, 参考人数
    };
    const QStringList fields{"优秀(人)", "优良(人)", "中等(人)", "及格(人)", "差分(人)", "优秀率(%)", "优良率(%)",
                             "中等率(%)", "及格率(%)", "差分率(%)", "平均分", "标准差", "最高分", "最低分", "总分",
                             "参考人数"};
    // 72.8 average; squares 492.84+51.84+7.84+163.84+190.44 = 906.8, /5 = 181.36, root 13.467.
    const Case cases[] = {
        {0, {"1", "2", "3", "4", "1", "20.00", "40.00", "60.00", "80.00", "20.00", "72.80", "13.47", "95.00",
             "59.00", "364.00", "5"}},
        {1, {"0", "0", "0", "0", "0", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
             "0.00", "0"}},
    };
    for (const Case& k : cases) {
        // Record numbers start at 1, the row index in the cases at 0.
        t.setRecNo(k.row + 1);
        for (int i = 0; i < fields.size(); ++i)
            EXPECT_EQ(text(t, fields[i]), k.values[i]) << k.row << ' ' << fields[i].toStdString();
    }
}

TEST(Indicators, MissingLevelPointIsRefused)
{
    Exam e;
    // With one candidate present, the refusal can only come from the empty 优良 point and not from a
    // lack of grades.
    e.grade(e.A, 80);
    ds::MemTable t;
    DefineSubjectIndicatorColumns(t);
    t.createDataset();
    EXPECT_THROW(AddSubjectIndicatorRow(e.c, t, e.scope({"01"}), points("语文", "90", "", "70", "60", "50")),
                 db::Error);
}

// Standard scores against the parent unit's average, kept while class rows of one parent follow,
// also across a unit that is no class; a new parent code computes its own.
TEST(Indicators, ClassRowsUseTheirParentAverage)
{
    Exam e;
    // Grade 01 gets 210 from A, 150 from B and 60 from C: 420 over six students, an average of 70.
    for (int s : {60, 70, 80})
        e.grade(e.A, QVariant(), s);
    for (int s : {70, 80})
        e.grade(e.B, QVariant(), s);
    e.grade(e.C, QVariant(), 60); // grade 01 now averages 70
    for (int s : {80, 90})
        e.grade(e.D, QVariant(), s);
    e.grade(e.A, QVariant(), 100, QVariant(), 9); // another state: never counted
    const SubjectPoints sx = points("数学", "90", "80", "70", "60", "59");
    // The 100 in state 9 would make this 520 over 7, or 74.29.
    EXPECT_EQ(FormatMean(ParentUnitSums(e.c, e.table, "1", "01", "数学")), QStringLiteral("70.00"));

    // Unit by unit in SQL, and from the scores read once: the same rows.
    const ClassScores loaded = LoadClassScores(e.c, e.table, "1", "数学", "1");
    // The loaded pass below is meaningful only if the scores can be used, so the test ends here
    // otherwise.
    ASSERT_TRUE(loaded.usable);
    // The null pointer selects the SQL path. The cast gives both list elements one type, which the
    // braced list needs.
    for (const ClassScores* scores : {static_cast<const ClassScores*>(nullptr), &loaded}) {
        SCOPED_TRACE(scores ? "loaded scores" : "per unit");
        ds::MemTable t;
        DefineClassIndicatorColumns(t);
        t.createDataset();
        // Shared by the five rows of one pass, but new for the second pass, so the loaded path has
        // to work out the parent averages itself.
        ParentAverages averages;
        struct Unit {
            const char* code;
            const char* name;
        };
        // The school row stands between B and C to show that a unit which is no class leaves grade
        // 01's average in place. D comes last with another parent: measured against the old 70 it
        // would show (85-70)/5 = 3.000 instead of 0.000.
        const Unit units[] = {{"0101", "B"}, {"01", "学校"}, {"0102", "C"}, {"0100", "A"}, {"0200", "D"}};
        for (const Unit& u : units) {
            const QString id = QString::number(e.c.scalar("Select ID From XClassStru Where UnitCode=:C",
                                                          {{"C", QString::fromUtf8(u.code)}}).toInt());
            if (scores)
                AddClassIndicatorRow(e.c, t, e.scope({QString::fromUtf8(u.code)}), QString::fromUtf8(u.name), "1", id,
                                     GetClassParentCode(e.c, id), averages, sx, QString::number(e.math), *scores);
            else
                AddClassIndicatorRow(e.c, t, e.scope({QString::fromUtf8(u.code)}), QString::fromUtf8(u.name), "1", id,
                                     GetClassParentCode(e.c, id), averages, sx, QString::number(e.math));
        }
        struct Case {
            const char* head;
            const char* teacher;
            const char* average;
            const char* deviation;
            const char* standard;
            const char* total;
            int n;
            int levels[5];
        };
        // In the order of the units above. B: (75-70)/5 = 1.000. A: squares 100+0+100 = 200, /3 =
        // 66.67, root 8.16; dividing by n-1 would give 10.00. C has no spread, so its standard
        // score is set to 0.000 instead of dividing by zero.
        const Case cases[] = {
            {"李老师", "王老师", "75.00", "5.00", "1.000", "150.00", 2, {0, 1, 2, 2, 0}},
            {"", "", "70.00", "8.16", "0.000", "420.00", 6, {0, 2, 4, 6, 0}},
            {"", "", "60.00", "0.00", "0.000", "60.00", 1, {0, 0, 0, 1, 0}}, // equal scores: no deviation
            {"", "", "70.00", "8.16", "0.000", "210.00", 3, {0, 1, 2, 3, 0}}, // population form
            {"", "", "85.00", "5.00", "0.000", "170.00", 2, {1, 2, 2, 2, 0}}, // grade 02's own average
        };
        const char* const levels[] = {"优秀(人)", "优良(人)", "中等(人)", "及格(人)", "差分(人)"};
        for (int i = 0; i < 5; ++i) {
            t.setRecNo(i + 1);
            const Case& k = cases[i];
            EXPECT_EQ(text(t, "单位/班级"), QString::fromUtf8(units[i].name));
            EXPECT_EQ(text(t, "班主任"), QString::fromUtf8(k.head)) << i;
            EXPECT_EQ(text(t, "任课教师"), QString::fromUtf8(k.teacher)) << i;
            EXPECT_EQ(text(t, "平均分"), k.average) << i;
            EXPECT_EQ(text(t, "标准差"), k.deviation) << i;
            EXPECT_EQ(text(t, "标准分"), k.standard) << i;
            EXPECT_EQ(text(t, "总分"), k.total) << i;
            EXPECT_EQ(t.fieldByName("参考人数").asInteger(), k.n) << i;
            for (int l = 0; l < 5; ++l)
                EXPECT_EQ(t.fieldByName(QString::fromUtf8(levels[l])).asInteger(), k.levels[l]) << i << " " << l;
        }
    }

    // A text among the numbers compares as the engine compares it: the statistic counts in SQL then.
    e.grade(e.D, QVariant(), QStringLiteral("缺考"));
    // The only text belongs to class D, yet the whole load becomes unusable, also for the classes
    // of grade 01.
    EXPECT_FALSE(LoadClassScores(e.c, e.table, "1", "数学").usable);
    // An unknown ID is no error: it yields a parent that is no class and has no code.
    const ClassParent none = GetClassParentCode(e.c, "99999");
    EXPECT_FALSE(none.IsClass);
    EXPECT_TRUE(none.ParentCode.isEmpty());
}

// Two names fit whole. With four, the text is cut after the third separator and dots stand for the
// rest.
TEST(Indicators, AnalysisLabelIsCutByBytes)
{
    EXPECT_EQ(AnalysisLabel({"语文", "数学"}), QStringLiteral("语文/数学"));
    EXPECT_EQ(AnalysisLabel({"语文", "数学", "英语", "物理"}), QStringLiteral("语文/数学/英语/..."));
}

TEST(Indicators, AnalysisCountsStudentsReachingEveryCheckedSubject)
{
    Exam e;
    // 语文 passes at 60, 数学 at 72.
    e.grade(e.A, 60, 71);         // neither
    e.grade(e.A, 59, 71);         // 均不及格
    e.grade(e.A, 60, 72, 80);     // 均及格
    e.grade(e.A, 95, 100);        // 均及格, 均优秀, 均优良, 均中等
    // The 90 still enters the 数学 average; only the counts over both subjects leave this student
    // out.
    e.grade(e.A, QVariant(), 90); // an empty score reaches nothing
    e.grade(e.A, 10, 10, 10, 9);  // not counted
    AnalysisSettings s;
    s.GradeTableName = e.table;
    s.ExamID = "1";
    s.StateFilter = "1";
    const SubjectPoints yw = points("语文", "90", "80", "70", "60", "50");
    const SubjectPoints sx = points("数学", "95", "85", "75", "72", "50");
    const SubjectPoints yy = points("英语", "", "", "", "", ""); // shown, not counted: its points are not needed
    // Listed decides which subjects get average and deviation columns, in this order; Chosen with
    // its flags decides which ones are combined in the 均 counts.
    s.Listed = {yw, sx, yy};
    s.Chosen = {yw, yy, sx};
    // The flags go with Chosen by position, so the two lists must keep the same order and length.
    // Here 英语 is off, which leaves 语文/数学 as the combined label and lets its empty points pass.
    s.ChosenChecked = {true, false, true};
    // Unit by unit in SQL, and from the scores read once; a text among the numbers falls back to SQL.
    const AnalysisScores loaded = LoadAnalysisScores(e.c, s);
    ASSERT_TRUE(loaded.usable);
    for (const AnalysisScores* scores : {static_cast<const AnalysisScores*>(nullptr), &loaded}) {
        SCOPED_TRACE(scores ? "loaded scores" : "per unit");
        ds::MemTable t;
        // The returned column count is also the number of callback steps for one row, hence twice
        // that for the two classes.
        const int columns = DefineAnalysisColumns(t, s);
        t.createDataset();
        ParentAverages averages;
        int steps = 0;
        // Class 0200 has no grades at this point and must give a row of zeros.
        for (const char* code : {"0100", "0200"}) {
            const QString id =
                QString::number(e.c.scalar("Select ID From XClassStru Where UnitCode=:C", {{"C", QString::fromUtf8(code)}}).toInt());
            if (scores)
                AddAnalysisRow(e.c, t, s, BuildClassSet(e.c, {QString::fromUtf8(code)}), QString::fromUtf8(code), id,
                               GetClassParentCode(e.c, id), averages, *scores, [&] { ++steps; });
            else
                AddAnalysisRow(e.c, t, s, BuildClassSet(e.c, {QString::fromUtf8(code)}), QString::fromUtf8(code), id,
                               GetClassParentCode(e.c, id), averages, [&] { ++steps; });
        }
        EXPECT_EQ(steps, 2 * columns);

        // 语文 60,59,60,95; 数学 71,71,72,100,90; 英语 80: ten scores, 758 in all.
        // 语文 average 68.5, squares 72.25+90.25+72.25+702.25 = 937, /4 = 234.25, root 15.305.
        const QStringList fields{"单位平均分", "语文平均分", "语文标准差", "语文标准分", "英语平均分", "英语标准差",
                                 "英语标准分", "数学平均分", "语文/数学均及格(人)", "语文/数学均不及格(人)",
                                 "语文/数学均优秀(人)", "语文/数学均优良(人)", "语文/数学均中等(人)"};
        const QStringList rows[] = {
            {"75.80", "68.50", "15.31", "0.000", "80.00", "0.00", "0.000", "80.80", "2", "1", "1", "1", "1"},
            {"0.00", "0.00", "0.00", "0.000", "0.00", "0.00", "0.000", "0.00", "0", "0", "0", "0", "0"},
        };
        for (int r = 0; r < 2; ++r) {
            t.setRecNo(r + 1);
            for (int i = 0; i < fields.size(); ++i)
                EXPECT_EQ(text(t, fields[i]), rows[r][i]) << r << ' ' << fields[i].toStdString();
        }
    }
    // This time the text sits in 语文, one of several subjects read; it is enough to make the whole
    // load unusable.
    e.grade(e.D, QStringLiteral("缺考"), 60);
    EXPECT_FALSE(LoadAnalysisScores(e.c, s).usable);
}

// Averages, totals, deviations and standard scores round half away from zero from the true value of
// the grades, not from their binary or single-precision form (73.975 is 73.97499... in a float), in
// every statistic and on both paths (SQL per unit, scores read once).
TEST(Indicators, HalfCentsRoundFromTheTrueValue)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, int>> a, b; // 数学 grades of classes A and B, each with its count
        const char* average;                      // class A: 平均分, 标准差, 标准分, 总分
        const char* deviation;
        const char* standard;
        const char* total;
    };
    // First case: 18 x 73.95 + 18 x 74.00 = 2663.10, /36 = 73.975, up to 73.98; the deviation
    // 0.025 goes to 0.03. Fourth case: B pulls the parent average to 279.98/4 = 69.995, so A's
    // standard score is 0.005/10 = 0.0005, up to 0.001. The fifth mirrors it and must move away
    // from zero, to -0.001.
    const Case cases[] = {
        {"36 grades averaging 73.975", {{73.95, 18}, {74.00, 18}}, {}, "73.98", "0.03", "0.000", "2663.10"},
        {"12 grades averaging 71.425", {{71.4, 6}, {71.45, 6}}, {}, "71.43", "0.03", "0.000", "857.10"},
        {"a deviation of 0.005", {{80.00, 1}, {80.01, 1}}, {}, "80.01", "0.01", "0.000", "160.01"},
        {"a standard score of 0.0005", {{60, 1}, {80, 1}}, {{69.99, 2}}, "70.00", "10.00", "0.001", "140.00"},
        {"a standard score of -0.0005", {{60, 1}, {80, 1}}, {{70.01, 2}}, "70.00", "10.00", "-0.001", "140.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new school for each case, so grades of an earlier one cannot shift the averages.
        Exam e;
        for (const auto& [v, n] : k.a)
            for (int i = 0; i < n; ++i)
                e.grade(e.A, QVariant(), v);
        // B only moves the parent average. Where it is empty, the parent average is A's own and
        // the standard score is 0.000.
        for (const auto& [v, n] : k.b)
            for (int i = 0; i < n; ++i)
                e.grade(e.B, QVariant(), v);
        const SubjectPoints sx = points("数学", "90", "80", "70", "60", "50");
        const QString id = QString::number(e.A);

        ds::MemTable subjectRow;
        DefineSubjectIndicatorColumns(subjectRow);
        subjectRow.createDataset();
        AddSubjectIndicatorRow(e.c, subjectRow, e.scope({"0100"}), sx);
        EXPECT_EQ(text(subjectRow, "平均分"), k.average);
        EXPECT_EQ(text(subjectRow, "标准差"), k.deviation);
        EXPECT_EQ(text(subjectRow, "总分"), k.total);

        // Both loads read the scores as they are now, so they have to follow the inserts.
        const ClassScores loaded = LoadClassScores(e.c, e.table, "1", "数学", "1");
        AnalysisSettings s;
        s.GradeTableName = e.table;
        s.ExamID = "1";
        s.StateFilter = "1";
        // With a single subject the unit average and the subject average cover the same scores, so
        // both are held to the same expected value below.
        s.Listed = s.Chosen = {sx};
        s.ChosenChecked = {true};
        const AnalysisScores all = LoadAnalysisScores(e.c, s);
        for (bool once : {false, true}) {
            SCOPED_TRACE(once ? "loaded scores" : "per unit");
            ds::MemTable t;
            DefineClassIndicatorColumns(t);
            t.createDataset();
            ParentAverages averages;
            if (once)
                AddClassIndicatorRow(e.c, t, e.scope({"0100"}), "A", "1", id, GetClassParentCode(e.c, id), averages, sx,
                                     QString::number(e.math), loaded);
            else
                AddClassIndicatorRow(e.c, t, e.scope({"0100"}), "A", "1", id, GetClassParentCode(e.c, id), averages, sx,
                                     QString::number(e.math));
            EXPECT_EQ(text(t, "平均分"), k.average);
            EXPECT_EQ(text(t, "标准差"), k.deviation);
            EXPECT_EQ(text(t, "标准分"), k.standard);
            EXPECT_EQ(text(t, "总分"), k.total);

            ds::MemTable a;
            DefineAnalysisColumns(a, s);
            a.createDataset();
            // Kept apart from the class statistic's averages, so the analysis has to compute the
            // parent average itself.
            ParentAverages analysisAverages;
            if (once)
                AddAnalysisRow(e.c, a, s, BuildClassSet(e.c, {"0100"}), "A", id, GetClassParentCode(e.c, id),
                               analysisAverages, all);
            else
                AddAnalysisRow(e.c, a, s, BuildClassSet(e.c, {"0100"}), "A", id, GetClassParentCode(e.c, id),
                               analysisAverages);
            EXPECT_EQ(text(a, "单位平均分"), k.average);
            EXPECT_EQ(text(a, "数学平均分"), k.average);
            EXPECT_EQ(text(a, "数学标准差"), k.deviation);
            EXPECT_EQ(text(a, "数学标准分"), k.standard);
        }
    }
}
