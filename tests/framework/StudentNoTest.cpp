/*
 * Checks that GenerateStudentNo joins the pieces a class's rules ask for and continues the
 * sequence from numbers already given. A fixture empties the unit table of a test installation,
 * then adds a school, a class, its rules and any earlier numbers. The generator reads all this
 * back through the same connection, given just the class ID and the sex. A class without rules
 * gets the text "-1", while an unreadable earlier number raises db::Error.
 */
#include "framework/codes/StudentNo.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "support/Installation.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

struct Rule {
    const char* name;
    int len;
    // With this value the piece is worked out from the class, the student or the sequence. Another
    // value is used as given and padded to len: "7" with length 2 becomes 07.
    const char* value = "自动";
};

// For school 1012 and a class starting in 2005 these give 012, 05 and 0001, so the first number is
// 012050001.
const std::vector<Rule> Defaults{{"学校代码", 3}, {"开班时间", 2}, {"顺序号", 4}};

struct Fixture {
    testsupport::Installation inst;
    // Declared after inst, so the database file exists before the connection is made and the
    // connection goes first at the end.
    db::Connection c{inst.sharedDb()};
    Fixture()
    {
        c.open();
        c.execute(QStringLiteral("Delete from XClassStru"));
    }
    // The ID is looked up by code after the insert, so a code may be used once per fixture. The
    // fixed dates supply the year pieces: 05 for the start, 2008 for the end.
    int unit(const QString& code, const QString& parent, int level, int kind)
    {
        c.execute(QStringLiteral("Insert into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind, "
                                 "ClassStartDate, LengthOfSchooling, OverDate) values (:C, :C, :P, :L, :K, :S, 3, :O)"),
                  {{"C", code}, {"P", parent}, {"L", level}, {"K", kind}, {"S", QDate(2005, 9, 1)}, {"O", QDate(2008, 7, 1)}});
        return c.scalar(QStringLiteral("Select ID from XClassStru where UnitCode=:C"), {{"C", code}}).toInt();
    }
    // A school with one class; answers the class's ID.
    int schoolWithClass(const QString& schoolCode, const std::vector<Rule>& rules)
    {
        unit(schoolCode, QStringLiteral("0"), 1, -1);
        // The class code is the school's plus a 0, which shows whose code is used: the last three
        // digits of 1012 are 012, those of 10120 would be 120.
        const int id = unit(schoolCode + QLatin1Char('0'), schoolCode, 2, 1);
        // ValueIndex runs 2, 4, 6, so the generator can rely on the order of the rules but not on
        // consecutive numbers.
        int index = 1;
        for (const Rule& r : rules)
            c.execute(QStringLiteral("Insert into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                                     "values (:U, :I, :N, 0, :L, :V)"),
                      {{"U", id}, {"I", index++ * 2}, {"N", QString::fromUtf8(r.name)}, {"L", r.len},
                       {"V", QString::fromUtf8(r.value)}});
        return id;
    }
    // A table name can't be a bound parameter, so it goes into the text, while the values are
    // bound.
    void given(const char* table, const char* number, int classId)
    {
        c.execute(QStringLiteral("Insert into %1 (ClassID, StudentNo) values (:C, :N)").arg(QLatin1String(table)),
                  {{"C", classId}, {"N", QString::fromUtf8(number)}});
    }
};

struct Case {
    const char* what;
    const char* school;
    std::vector<Rule> rules;
    std::vector<const char*> admitted;   // XToSchool numbers
    std::vector<const char*> registered; // XStudents numbers
    const char* sex;
    const char* expected;
};

} // namespace

TEST(StudentNo, ComposesFromTheRulesAndContinuesTheSequence)
{
    // The sequence follows the highest number in either table: 0001 admitted and 0003 registered
    // give 0004, and the gap stays. It is compared as a number, since as text 99 would rank above
    // 100 and 100 would be given twice. The sex digit, 1 for boys and 0 for girls, doesn't split
    // it: after 0120510001 a girl gets 0120500002.
    const std::vector<Case> cases{
        {"defaults, first student", "1012", Defaults, {}, {}, "女", "012050001"},
        {"defaults, next student", "1012", Defaults, {"012050001"}, {}, "男", "012050002"},
        {"short school code padded", "112", {{"学校代码", 3}, {"顺序号", 1}}, {}, {}, "男", "0121"},
        {"long school code keeps its last digits", "112345", {{"学校代码", 2}, {"顺序号", 1}}, {}, {}, "男", "451"},
        {"custom rule 7 under length 2", "1012", {{"班号", 2, "7"}, {"顺序号", 2}}, {}, {}, "男", "0701"},
        {"end year", "1012", {{"毕业时间", 4}, {"顺序号", 2}}, {}, {}, "男", "200801"},
        {"width 2 after 99 grows", "1012", {{"学校代码", 3}, {"开班时间", 2}, {"顺序号", 2}}, {"0120599"}, {}, "男",
         "01205100"},
        {"a grown sequence is not given twice", "1012", {{"学校代码", 3}, {"开班时间", 2}, {"顺序号", 2}},
         {"0120599", "01205100"}, {}, "男", "01205101"},
        {"未分配 never counts", "1012", {{"顺序号", 4}}, {"未分配", "0007"}, {}, "男", "0008"},
        {"registered students count", "1012", Defaults, {"012050001"}, {"012050003"}, "女", "012050004"},
        {"first boy of the worked example", "1012", {{"学校代码", 3}, {"开班时间", 2}, {"性别代码", 1}, {"顺序号", 4}}, {},
         {}, "男", "0120510001"},
        {"a girl continues the boys' sequence", "1012", {{"学校代码", 3}, {"开班时间", 2}, {"性别代码", 1}, {"顺序号", 4}},
         {"0120510001"}, {}, "女", "0120500002"},
        {"no rules", "1012", {}, {}, {}, "男", "-1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a fresh database, as many share the prefix 01205 and would count each
        // other's numbers.
        Fixture f;
        const int cls = f.schoolWithClass(QString::fromLatin1(k.school), k.rules);
        for (const char* n : k.admitted)
            f.given("XToSchool", n, cls);
        for (const char* n : k.registered)
            f.given("XStudents", n, cls);
        EXPECT_EQ(GenerateStudentNo(&f.c, cls, QString::fromUtf8(k.sex)), QString::fromUtf8(k.expected));
    }
}

TEST(StudentNo, DeletedRulesGiveMinusOneAndBadNumbersAreRefused)
{
    Fixture f;
    const int cls = f.schoolWithClass(QStringLiteral("1012"), Defaults);
    // This has the class's own prefix 01205 but letters where the sequence belongs. Unlike 未分配, it
    // is not skipped.
    f.given("XStudents", "01205abcd", cls);
    EXPECT_THROW(GenerateStudentNo(&f.c, cls, QStringLiteral("男")), db::Error);
    // The bad number is still stored, so getting -1 here also shows that missing rules are noticed
    // before earlier numbers are read.
    f.c.execute(QStringLiteral("Delete from XStudentNoRole where UnitID=:U"), {{"U", cls}});
    EXPECT_EQ(GenerateStudentNo(&f.c, cls, QStringLiteral("男")), QStringLiteral("-1"));
}

TEST(StudentNo, AClassTakesTheCodeOfItsOwnSchool)
{
    Fixture f;
    f.schoolWithClass(QStringLiteral("1012"), Defaults);
    const int second = f.schoolWithClass(QStringLiteral("2034"), Defaults);
    EXPECT_EQ(GenerateStudentNo(&f.c, second, QStringLiteral("男")), QStringLiteral("034050001"));
}
