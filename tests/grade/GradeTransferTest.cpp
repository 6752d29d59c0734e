/*
 * Moves exam grades from one installation to another and checks what arrives. ExportGradeData
 * writes a database file with one exam cut down to the chosen units; OpenGradeTransferFile accepts
 * or refuses such a file and returns the name of its grade table; ImportGradeData then merges its
 * rows into a target exam through a subject map and reports each step to a callback. School seeds
 * the same small set of units, students and subjects in every installation, with shifted unit IDs
 * on request, so a transfer that relied on equal IDs would fail. The last tests take the same path
 * through the windows, where answers to prompts have to be queued before the action that asks.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamTables.h"
#include "grade/exams/ExamWork.h"
#include "grade/transfer/GradeTransfer.h"
#include "grade/transfer/LDataIn.h"
#include "grade/transfer/LDataInMsg.h"
#include "grade/transfer/LDataOut.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Units.h"
#include "PrunedCopy.h"
#include "support/Seams.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <limits>

using namespace markvane;

namespace {

// One installation with a school 10 (grade 1001: classes 100101, 100102), a school 20 (class 2001) and
// subjects 语文, 数学; `shift` inserts units first so that its IDs differ from another installation's.
struct School {
    // dml is constructed from inst.path() and c points into dml, so this order of declaration has
    // to stay.
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int class1 = 0, class2 = 0, class3 = 0;

    explicit School(int shift = 0)
    {
        EXPECT_TRUE(dml.open());
        // Units and subjects that come with the installation are removed so that the tests can
        // expect exact counts.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        // The extra units get the codes 90, 91 and so on, outside the trees below 10 and 20, so
        // they take up IDs without ever belonging to a chosen unit.
        for (int i = 0; i < shift; ++i)
            unit(QStringLiteral("9") + QString::number(i), QStringLiteral("0"), 1, -1, QStringLiteral("其他"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 0, QStringLiteral("初一"));
        class1 = unit(QStringLiteral("100101"), QStringLiteral("1001"), 3, 1, QStringLiteral("一班"));
        class2 = unit(QStringLiteral("100102"), QStringLiteral("1001"), 3, 1, QStringLiteral("二班"));
        unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
        class3 = unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班"));
        student(class1, QStringLiteral("001"), QStringLiteral("张三"));
        student(class1, QStringLiteral("002"), QStringLiteral("李四"));
        student(class2, QStringLiteral("003"), QStringLiteral("王五"));
        student(class3, QStringLiteral("004"), QStringLiteral("赵六"));
        subject(0, QStringLiteral("语文"));
        subject(1, QStringLiteral("数学"));
    }
    // The argument order differs from that of addUnit: here the name comes last, there it follows
    // the code. The new unit's ID is returned.
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    void student(int classId, const QString& no, const QString& name)
    {
        // State 101 is the one that exam() asks for, so every student in the chosen units takes
        // part in an exam.
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :N, 101)"),
                   {{"C", classId}, {"S", no}, {"N", name}});
    }
    void subject(int index, const QString& name)
    {
        // Rows with ExamID -1 belong to no exam; a new exam gets rows of its own from them. A
        // subject therefore has to be added before exam() is called. One decimal and a maximum of
        // 100 are the limits that the import tests run against.
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind) "
                                  "Values (-1, :I, :N, :N, 0, :T, 1, 100, 60, 0)"),
                   {{"I", index}, {"N", name}, {"T", SubjectDataTypeOf(0)}});
    }
    // Creates the exam for the students of the given units and returns its ID, which also
    // determines the name of its grade table.
    int exam(const QString& name, const QStringList& units, bool homeAddress = false)
    {
        NewExamRequest r;
        r.ExamName = name;
        r.HasHomeAddress = homeAddress;
        r.States = {101};
        r.UnitCodes = units;
        const int id = CreateExam(*c, r);
        // The shared exam query is closed so that it does not keep showing the list from before
        // this exam.
        dml.LQyExams.close();
        return id;
    }
    QString table(int examId) { return GradeTableNameOf(examId); }
    QVariant grade(int examId, const QString& no, const QString& column)
    {
        return c->scalar(QStringLiteral("Select ") + db::quoteName(column) + QStringLiteral(" From ") +
                             db::quoteName(table(examId)) + QStringLiteral(" where StudentNo=:S"),
                         {{"S", no}});
    }
    void setTeacher(int examId, int classId, const QString& subject, const QString& name)
    {
        // An empty subject stands for the head teacher, stored under SubjectID -1. Otherwise the
        // ID is looked up within this exam, since each exam has its own subject rows.
        const QVariant sid = subject.isEmpty() ? QVariant(-1)
                                               : c->scalar(QStringLiteral("Select ID From CSubjects where ExamID=:E and "
                                                                          "SubjectName_c=:N"),
                                                           {{"E", examId}, {"N", subject}});
        // This only updates, so it depends on the rows that creating the exam has made; a class
        // outside the exam changes nothing. The fixed code T1 lets a test count the teachers that
        // came across.
        c->execute(QStringLiteral("Update CTeachers set TeacherName=:T, TeacherCode='T1' where ExamID=:E and "
                                  "ClassID=:K and SubjectID=:S"),
                   {{"T", name}, {"E", examId}, {"K", classId}, {"S", sid}});
    }
    int count(db::Connection& on, const QString& sql) { return on.scalar(sql).toInt(); }
};

// Takes its argument by value, so the caller's list keeps its order and two lists can be compared
// regardless of theirs.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST(GradeTransfer, RetainedUnitsAreTheChosenTheirSubtreesAndAncestors)
{
    School s;
    // The order counts too. A chosen unit comes first, then its subtree, then its ancestors from
    // the bottom up. In the third case 100101 is already there as a child of 1001 and is not
    // listed twice; in the fourth each choice brings its own chain, so 20 precedes 100102.
    struct Case {
        QStringList chosen, kept;
    } cases[] = {
        {{"100101"}, {"100101", "1001", "10"}},
        {{"10"}, {"10", "1001", "100101", "100102"}},
        {{"1001", "100101"}, {"1001", "100101", "100102", "10"}},
        {{"2001", "100102"}, {"2001", "20", "100102", "1001", "10"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chosen.join(',').toStdString());
        EXPECT_EQ(RetainedUnitCodes(*s.c, k.chosen), k.kept);
    }
}

TEST(GradeTransfer, ExportKeepsOnlyTheExamAndTheChosenClasses)
{
    School s;
    // The second exam gives the export something to leave out: a grade table, subject rows and
    // teacher rows that must not reach the file.
    const int other = s.exam(QStringLiteral("月考"), {"10", "20"});
    const int id = s.exam(QStringLiteral("期中"), {"10", "20"});
    const QString file = s.dml.DBOutPath + QStringLiteral("成绩.MDB");
    EXPECT_EQ(ExportGradeData(*s.c, file, id, {"100101"}, s.dml.DatasPath + QStringLiteral("HVCompact.MDB")),
              ExportResult::Done);

    db::Connection out;
    out.open(file);
    // Compared as a complete list, so a leftover table such as XStudents or the other exam's
    // grades would fail as surely as a missing one.
    EXPECT_EQ(sorted(out.tableNames()),
              sorted({"CExam", "CTeacherCode", "CTeachers", "XClassStru", "CSubjects", s.table(id)}));
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From CExam")), 1);
    EXPECT_EQ(out.scalar(QStringLiteral("Select ID From CExam")).toInt(), id);
    // Three units remain for the single class: 100101 itself, the grade 1001 and the school 10,
    // without which the class would have no place in the tree.
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From XClassStru")), 3);
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From CSubjects where ExamID<>") + QString::number(id)), 0);
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From CSubjects")), 2);
    // One class: its head teacher and two subject teachers.
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From CTeachers")), 3);
    // Students 001 and 002 are in class 100101; 003 and 004 belong to classes that were not
    // chosen.
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From ") + s.table(id)), 2);
    out.close();
    // The school database is untouched.
    EXPECT_TRUE(s.c->tableExists(s.table(other)));
    EXPECT_TRUE(s.c->tableExists(QStringLiteral("XStudents")));
    EXPECT_EQ(s.count(*s.c, QStringLiteral("Select Count(*) From CExam")), 2);

    // Another extension: written and pruned, but the compaction finds no ".mdb" file of that name.
    const QString dat = s.dml.DBOutPath + QStringLiteral("成绩.dat");
    // NotCompacted is no failure to export: the file opens and holds the four units 10, 1001,
    // 100101 and 100102.
    EXPECT_EQ(ExportGradeData(*s.c, dat, id, {"10"}, {}), ExportResult::NotCompacted);
    out.open(dat);
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From XClassStru")), 4);
    out.close();

    // A folder that does not exist: the copy fails and nothing is written.
    const QString nowhere = s.dml.DBOutPath + QStringLiteral("none/x.MDB");
    EXPECT_THROW(ExportGradeData(*s.c, nowhere, id, {"10"}, {}), ExportCopyError);
    EXPECT_FALSE(QFile::exists(nowhere));
    // An exam that is gone is refused before anything is copied.
    const QString gone = s.dml.DBOutPath + QStringLiteral("gone.MDB");
    // This is a different error from the failed copy above, because the exam is looked up first.
    EXPECT_THROW(ExportGradeData(*s.c, gone, 9999, {"10"}, {}), db::Error);
    EXPECT_FALSE(QFile::exists(gone));
}

TEST(GradeTransfer, TheFileOfTheKeptRowsHoldsWhatPruningAWholeCopyLeaves)
{
    School s;
    const int other = s.exam(QStringLiteral("月考"), {"10", "20"});
    const int id = s.exam(QStringLiteral("期中"), {"10", "20"});
    s.setTeacher(id, s.class1, QStringLiteral("语文"), QStringLiteral("王老师"));
    // Rows of no class and teacher rows of no exam stay, as a delete by those keys leaves them.
    s.c->execute(QStringLiteral("Insert Into ") + db::quoteName(s.table(id)) +
                 QStringLiteral(" (StudentID, ClassID, StudentNo, Name, 语文) Values (99, Null, '099', '无班', 88.5)"));
    s.c->execute(QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID, TeacherName) Values (Null, :C, -1, '甲')"),
                 {{"C", s.class1}});
    s.c->execute(QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID, TeacherName) Values (:E, Null, -1, '乙')"),
                 {{"E", id}});
    s.c->execute(QStringLiteral("Insert Into CTeacherCode (TeacherName, CID) Values ('丙', 'T9')"));
    s.c->execute(QStringLiteral("Delete From CSubjects where ExamID=:E and SubjectIndex=0"), {{"E", other}}); // a gap
    // These statements define the expected content. In SQL a comparison with Null is neither true
    // nor false, so both "ClassID not in" and "ExamID<>" pass over rows with a Null key, and the
    // export has to keep the same rows.
    const QStringList deletes{
        QStringLiteral("Delete From ") + db::quoteName(s.table(id)) + QStringLiteral(" where ClassID not in(Select ID From XClassStru)"),
        QStringLiteral("Delete From CTeachers where ExamID<>:N"),
        QStringLiteral("Delete From CTeachers where  ClassID not in(Select ID From XClassStru)"),
        QStringLiteral("Delete From CSubjects where ExamID<>:N"), QStringLiteral("Delete From CExam where ID<>:N")};
    // The exam's own grade table is not among the fixed transfer tables, so its name is added
    // separately.
    QStringList keep = GradeTransferTables();
    keep << s.table(id).toUpper();
    // One class, everything, and a branch from each of the two schools. The file name stays the
    // same, so from the second round on the export also has to replace an existing file.
    for (const QStringList& units : {QStringList{"100101"}, QStringList{"10", "20"}, QStringList{"1001", "2001"}}) {
        SCOPED_TRACE(units.join(',').toStdString());
        const QString expected = testsupport::PrunedWholeCopy(*s.c, s.dml.DBOutPath + QStringLiteral("reference.mdb"), keep,
                                                              units, deletes, id);
        // Guards the comparison itself: if the reference lacked the teacher rows or the triggers,
        // two equally poor dumps would match and prove nothing.
        ASSERT_TRUE(expected.contains(QStringLiteral("-- CTeachers")) && expected.contains(QStringLiteral("text:trigger|")));
        const QString file = s.dml.DBOutPath + QStringLiteral("成绩.mdb");
        ASSERT_EQ(ExportGradeData(*s.c, file, id, units, {}), ExportResult::Done);
        EXPECT_EQ(testsupport::dumpDatabase(file).toStdString(), expected.toStdString());
    }
}

// Exams that keep the home address have State as their eighth column: a transfer changes grades only.
TEST(GradeTransfer, FixedColumnsAreNoSubjects)
{
    School a;
    const int ea = a.exam(QStringLiteral("期中"), {"10"}, true);
    // 999 differs from the state the students were created with, so a State carried over by
    // mistake would show in the target.
    a.c->execute(QStringLiteral("Update ") + a.table(ea) + QStringLiteral(" set 语文=88.5, State=999 where StudentNo='001'"));
    const QString file = a.dml.DBOutPath + QStringLiteral("home.MDB");
    ASSERT_EQ(ExportGradeData(*a.c, file, ea, {"10"}, {}), ExportResult::Done);
    School b(2);
    const int eb = b.exam(QStringLiteral("汇总"), {"10"}, true);
    const QVariant state = b.grade(eb, "001", "State");
    db::Connection in;
    const QString src = OpenGradeTransferFile(in, file);
    // The reserved columns, State among them, must not appear here, or the default map would offer
    // them as subjects.
    EXPECT_EQ(GradeSubjectColumnsOf(in, src), (QStringList{"语文", "数学"}));
    const SubjectMap map = DefaultSubjectMap(GradeSubjectColumnsOf(in, src), GradeSubjectColumnsOf(*b.c, b.table(eb)));
    EXPECT_EQ(map, (SubjectMap{{"语文", "语文"}, {"数学", "数学"}}));
    ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总"), map, [](const QString&, int) {});
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", "语文").toDouble(), 88.5);
    EXPECT_EQ(b.grade(eb, "001", "State"), state);
}

TEST(GradeTransfer, RoundTripBetweenTwoInstallations)
{
    School a;
    const int ea = a.exam(QStringLiteral("期中"), {"10", "20"});
    a.c->execute(QStringLiteral("Update ") + a.table(ea) + QStringLiteral(" set 语文=88.5, 数学=91 where StudentNo='001'"));
    a.c->execute(QStringLiteral("Update ") + a.table(ea) + QStringLiteral(" set 语文=70 where StudentNo='004'"));
    a.setTeacher(ea, a.class1, QStringLiteral("语文"), QStringLiteral("孙老师"));
    a.setTeacher(ea, a.class1, QString(), QStringLiteral("周老师"));
    a.setTeacher(ea, a.class3, QStringLiteral("数学"), QStringLiteral("吴老师"));
    const QString file = a.dml.DBOutPath + QStringLiteral("out.MDB");
    // This selection takes students 001 and 002 from the class and 004 from school 20, and leaves
    // out 003.
    ASSERT_EQ(ExportGradeData(*a.c, file, ea, {"100101", "20"}, {}), ExportResult::Done);

    School b(2); // other unit IDs, and no class 2001
    b.c->execute(QStringLiteral("Delete From XClassStru where UnitCode='2001'"));
    const int eb = b.exam(QStringLiteral("汇总"), {"10"});
    // These values are there to be tested against: the 5 must become 91, the 6 must be emptied
    // because 002 has no grade in the source, and K1 must survive as its column is not in the map.
    b.c->execute(QStringLiteral("Update ") + b.table(eb) + QStringLiteral(" set ExamNumber='K1', 数学=5 where StudentNo='001'"));
    b.c->execute(QStringLiteral("Update ") + b.table(eb) + QStringLiteral(" set 数学=6 where StudentNo='002'"));

    db::Connection in;
    const QString src = OpenGradeTransferFile(in, file);
    EXPECT_EQ(src, a.table(ea));
    const SubjectMap map = DefaultSubjectMap(GradeSubjectColumnsOf(in, src), GradeSubjectColumnsOf(*b.c, b.table(eb)));
    EXPECT_EQ(map, (SubjectMap{{"语文", "语文"}, {"数学", "数学"}}));
    QStringList lines;
    const ImportCounts n = ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总"), map,
                                           [&](const QString& t, int) { lines << t; });
    // 001 and 002 are found in the target exam; 004 is not, since the target covers school 10
    // only.
    EXPECT_EQ(n.studentsMerged, 2);
    EXPECT_EQ(n.studentsMissing, 1);
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", "语文").toDouble(), 88.5);
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", "数学").toDouble(), 91);
    EXPECT_EQ(b.grade(eb, "001", "ExamNumber").toString(), QStringLiteral("K1")); // unmapped columns stay
    EXPECT_TRUE(b.grade(eb, "002", "数学").isNull()); // an empty source value empties the target
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [赵六] 没有参加[汇总]，转入失败！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("源考试中[一班] 科目[语文]任课教师转入成功！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("源考试班级[甲班]在目标考试中不存在，不能转入任课教师信息！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("源考试中[一班] 科目[数学]没有设置任课教师！")));
    EXPECT_EQ(lines.first(), QStringLiteral("开始转入学生成绩数据……"));
    EXPECT_EQ(lines.last(), QStringLiteral("任课教师数据转入完成！"));
    EXPECT_EQ(b.c->scalar(QStringLiteral("Select TeacherName From CTeachers where ExamID=:E and ClassID=:K and "
                                         "SubjectID=-1"), {{"E", eb}, {"K", b.class1}}).toString(),
              QStringLiteral("周老师"));
    // Three teachers were set in the source, but 吴老师 teaches class 2001, which the target lacks,
    // so only 孙老师 and 周老师 arrive.
    EXPECT_EQ(b.count(*b.c, QStringLiteral("Select Count(*) From CTeachers where TeacherCode='T1'")), 2);

    // Two sources on one target: the later map row wins; "不转入" rows write nothing.
    ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总"), {{"语文", "数学"}, {"数学", ""}}, [](const QString&, int) {});
    // With the first map 语文 is written into 数学, giving 88.5, and the empty target adds nothing. In
    // the second map both rows aim at 数学, and the later one replaces 88.5 with 91.
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", "数学").toDouble(), 88.5);
    ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总"), {{"语文", "数学"}, {"数学", "数学"}}, [](const QString&, int) {});
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", "数学").toDouble(), 91);
}

// A file written elsewhere may hold grades no grid would take: each stays out with a line naming the
// student and the subject, and the rest of the row goes in, 四舍五入 at the subject's decimals. An
// integer beyond 64 bits marks the file as damaged: it is refused before anything is written.
TEST(GradeTransfer, GradesNoGridWouldTakeStayOutAndFarIntegersRefuseTheFile)
{
    School a;
    const int ea = a.exam(QStringLiteral("期中"), {"10"});
    const QString file = a.dml.DBOutPath + QStringLiteral("bad.MDB");
    ASSERT_EQ(ExportGradeData(*a.c, file, ea, {"10"}, {}), ExportResult::Done);
    const QString t = db::quoteName(a.table(ea));
    // Changes one student's row in the exported file over its own connection. The grade table's
    // two rounding triggers are dropped first, so the values are stored exactly as given. The
    // student number is added to a copy of the parameters.
    auto writeFile = [&](const QString& set, const QString& no, const QVariantMap& p = {}) {
        db::Connection out;
        out.open(file);
        for (const char* trigger : {"_RoundInsert", "_RoundUpdate"})
            out.execute(QStringLiteral("Drop Trigger If Exists ") + db::quoteName(a.table(ea) + QLatin1String(trigger)));
        QVariantMap q = p;
        q[QStringLiteral("S")] = no;
        out.execute(QStringLiteral("Update ") + t + QStringLiteral(" set ") + set + QStringLiteral(" where StudentNo=:S"), q);
        out.close();
    };
    // 1e300 is far above the maximum, while 91.25 is within range and becomes 91.3 at one decimal.
    writeFile(QStringLiteral("语文=1e300, 数学=91.25"), QStringLiteral("001"));
    writeFile(QStringLiteral("语文=100.04, 数学=-1"), QStringLiteral("002")); // 100.04 is 100.0 at one decimal
    // 100.05 rounds up to 100.1 and so exceeds 100, unlike 100.04. Infinity is bound as a
    // parameter because SQL has no plain literal for it.
    writeFile(QStringLiteral("语文=100.05, 数学=:V"), QStringLiteral("003"), {{"V", std::numeric_limits<double>::infinity()}});

    School b(2);
    const int eb = b.exam(QStringLiteral("汇总"), {"10"});
    // Every target grade gets a known value first. A refused grade must leave 50 or 40 standing,
    // which differs from a source value that is empty and clears the target.
    b.c->execute(QStringLiteral("Update ") + b.table(eb) + QStringLiteral(" set 语文=50, 数学=40"));
    db::Connection in;
    const QString src = OpenGradeTransferFile(in, file);
    QStringList lines;
    // The image number is put in front of the text, so the expected lines below also check the
    // icon: 1 for a successful transfer, 2 for a grade left out.
    const ImportCounts n = ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总"), {{"语文", "语文"}, {"数学", "数学"}},
                                           [&](const QString& text, int image) { lines << QString::number(image) + text; });
    // The connection is closed because the same file is written again further down.
    in.close();
    // The four are 语文 of 001, 数学 of 002 and both grades of 003.
    EXPECT_EQ(n.gradesLeftOut, 4);
    EXPECT_EQ(n.studentsMerged, 2); // nothing of 王五's row could go in
    const struct {
        const char* no;
        QVariant chinese, math;
    } rows[] = {{"001", 50.0, 91.3}, {"002", 100.0, 40.0}, {"003", 50.0, 40.0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.no);
        EXPECT_EQ(b.grade(eb, r.no, "语文").toDouble(), r.chinese.toDouble());
        EXPECT_EQ(b.grade(eb, r.no, "数学").toDouble(), r.math.toDouble());
    }
    for (const char* line : {"2学生 [张三]（001）的 [语文] 成绩“1e+300”不在科目最低分 0 与满分 100 之间，未转入该科目！",
                             "1学生 [张三] 的成绩转入成功！",
                             "2学生 [李四]（002）的 [数学] 成绩“-1”不在科目最低分 0 与满分 100 之间，未转入该科目！",
                             "2学生 [王五]（003）的 [语文] 成绩“100.05”不在科目最低分 0 与满分 100 之间，未转入该科目！"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join('\n').toStdString();
    // Only the start of the line is matched, so the test does not depend on how infinity is
    // written out.
    EXPECT_EQ(lines.filter(QStringLiteral("[王五]（003）的 [数学]")).size(), 1) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("1学生 [王五] 的成绩转入成功！")));

    // A far integer anywhere the import reads: the file is refused, the target keeps what it has.
    for (const char* set : {"State=1e20", "State=-1e300"}) {
        SCOPED_TRACE(set);
        writeFile(QString::fromLatin1(set), QStringLiteral("001"));
        db::Connection damaged;
        // A try block is used because the message matters as well as the exception; reaching the
        // line after the call means the file was accepted.
        try {
            OpenGradeTransferFile(damaged, file);
            ADD_FAILURE() << "taken";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
        }
        // A refused file must not leave the connection open, or the caller could go on reading
        // from it.
        EXPECT_FALSE(damaged.connected());
    }
    {
        // The State values are repaired first, leaving the teacher table as the only place with a
        // far integer. 1e19 is above the largest signed 64-bit value, about 9.2e18.
        db::Connection out;
        out.open(file);
        out.execute(QStringLiteral("Update ") + t + QStringLiteral(" set State=101"));
        out.execute(QStringLiteral("Update CTeachers set SubjectID=:V"), {{"V", 1e19}});
    }
    db::Connection damaged;
    EXPECT_THROW(OpenGradeTransferFile(damaged, file), db::Error);
}

// Subject names are the user's text: "%1", "%2", quotes and brackets go out and come in as they stand.
TEST(GradeTransfer, SubjectNamesHoldingPercentSignsQuotesAndBrackets)
{
    // The characters are chosen for the places where they could go wrong: %1 and %2 would be
    // replaced if the name passed through a later QString::arg, and the quote would end a quoted
    // column name unless it is escaped.
    const QString odd = QStringLiteral("英%2\"[语]%1");
    School a;
    a.subject(2, odd);
    const int ea = a.exam(QStringLiteral("期中%1"), {"10"});
    a.c->execute(QStringLiteral("Update ") + db::quoteName(a.table(ea)) + QStringLiteral(" set ") + db::quoteName(odd) +
                 QStringLiteral("=88.25 where StudentNo='001'"));
    const QString file = a.dml.DBOutPath + QStringLiteral("odd.MDB");
    ASSERT_EQ(ExportGradeData(*a.c, file, ea, {"10"}, {}), ExportResult::Done);
    School b(2);
    b.subject(2, odd);
    const int eb = b.exam(QStringLiteral("汇总%2"), {"10"});
    db::Connection in;
    const QString src = OpenGradeTransferFile(in, file);
    const SubjectMap map = DefaultSubjectMap(GradeSubjectColumnsOf(in, src), GradeSubjectColumnsOf(*b.c, b.table(eb)));
    EXPECT_EQ(map, (SubjectMap{{"语文", "语文"}, {"数学", "数学"}, {odd, odd}}));
    QStringList lines;
    ImportGradeData(*b.c, in, src, eb, QStringLiteral("汇总%2"), map, [&](const QString& t, int) { lines << t; });
    // 88.25 lies halfway and is rounded up to the subject's single decimal.
    EXPECT_DOUBLE_EQ(b.grade(eb, "001", odd).toDouble(), 88.3);
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [张三] 的成绩转入成功！")));
}

TEST(GradeTransfer, DamagedOrForeignFilesAreRefused)
{
    School s;
    // The cases cover a file that is no database, a sound database without transfer data and a
    // path with no file. The second has its own message, so the check of the content must come
    // after the check that the file can be read.
    const QString junk = s.dml.TempPath + QStringLiteral("junk.MDB");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just some bytes");
    }
    struct Case {
        QString file, message;
    } cases[] = {
        {junk, QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！")},
        {s.inst.systemDb(), QStringLiteral("所选文件不是成绩数据转出文件，不能转入数据！")},
        {s.dml.TempPath + QStringLiteral("missing.MDB"), QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.toStdString());
        db::Connection in;
        try {
            OpenGradeTransferFile(in, k.file);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), k.message);
        }
        EXPECT_FALSE(in.connected());
    }
    // Trying to open a missing file must not create an empty one in its place.
    EXPECT_FALSE(QFile::exists(s.dml.TempPath + QStringLiteral("missing.MDB")));
}

TEST(GradeTransferWindows, ExportAndImportThroughTheWindows)
{
    testsupport::Seams seams;
    School s;
    const int id = s.exam(QStringLiteral("期中"), {"10", "20"});
    s.c->execute(QStringLiteral("Update ") + s.table(id) + QStringLiteral(" set 语文=77 where StudentNo='003'"));
    const QString file = s.dml.DBOutPath + QStringLiteral("w.MDB");
    {
        // The proposed file name is taken from the clock while the window is constructed, so the
        // clock is fixed just for that moment and then released. Month and day appear without
        // leading zeros.
        ui::Clock::set(QDateTime(QDate(2026, 1, 9), QTime(8, 0)));
        TLDataOutF w;
        ui::Clock::set(QDateTime());
        EXPECT_EQ(w.Edit1->text(), s.dml.DBOutPath + QStringLiteral("成绩2026-1-9.MDB"));
        EXPECT_FALSE(w.Button1->isEnabled());
        ui::TreeNode* grade = w.TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("初一"); });
        ASSERT_TRUE(grade);
        w.TreeView1->setCurrentItem(grade);
        w.AddSelectedUnit();
        EXPECT_FALSE(w.Button1->isEnabled()); // no exam yet
        // Adding the same unit again must bring up the message and leave the list with one entry.
        w.AddSelectedUnit();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("不能加入已在列表中的班级单位！"));
        EXPECT_EQ(w.unitCodes(), QStringList{"1001"});
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("期中")));
        w.ComboBox1Change();
        EXPECT_TRUE(w.Button1->isEnabled());
        // The answer must be waiting before the button handler asks for a file name.
        seams.prompter.file(file);
        w.SpeedButton1Click();
        EXPECT_EQ(w.Edit1->text(), file);
        w.grab().save(s.dml.TempPath + QStringLiteral("LDataOut.png"));
        seams.prompter.yes();
        w.Button1Click();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("已成功转出数据！"));
        // After a successful run the button goes off again, so the same export is not started
        // twice by accident.
        EXPECT_FALSE(w.Button1->isEnabled());
    }
    // The grades are emptied so that the 77 found for student 003 later can only have come from
    // the file.
    s.c->execute(QStringLiteral("Update ") + s.table(id) + QStringLiteral(" set 语文=Null"));
    {
        // A grade written into the file by another tool, beyond 满分.
        db::Connection out;
        out.open(file);
        for (const char* trigger : {"_RoundInsert", "_RoundUpdate"})
            out.execute(QStringLiteral("Drop Trigger If Exists ") + db::quoteName(s.table(id) + QLatin1String(trigger)));
        out.execute(QStringLiteral("Update ") + s.table(id) + QStringLiteral(" set 语文=1e300 where StudentNo='001'"));
    }
    {
        TLDataInF w;
        // Choosing the target before the source is refused, and the selection falls back to -1 so
        // that the box does not show an exam that was not taken.
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("请先选择源数据！"));
        EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
        seams.prompter.file(file);
        w.SpeedButton1Click();
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("期中")));
        w.ComboBox1Change();
        ASSERT_EQ(w.ListView1->topLevelItemCount(), 2);
        EXPECT_EQ(w.PopupMenu1->actions().size(), 4);
        // Map 数学 to nothing.
        w.ListView1->topLevelItem(1)->setSelected(true);
        w.NO1Click({});
        EXPECT_EQ(w.ListView1->topLevelItem(1)->text(2), QStringLiteral("不转入"));
        EXPECT_EQ(w.subjectMap(), (SubjectMap{{"语文", "语文"}, {"数学", ""}}));
        w.grab().save(s.dml.TempPath + QStringLiteral("LDataIn.png"));
        seams.prompter.yes();
        w.Button1Click();
        EXPECT_FALSE(w.Button1->isEnabled());
        EXPECT_DOUBLE_EQ(s.grade(id, "003", "语文").toDouble(), 77);
        ASSERT_TRUE(w.LastLog);
        TLDataInMsgF* log = w.LastLog;
        // The bar has to reach its maximum even though one grade was left out along the way.
        EXPECT_EQ(log->ProgressBar1->value(), log->ProgressBar1->maximum());
        EXPECT_TRUE(log->lines().contains(QStringLiteral("学生 [王五] 的成绩转入成功！")));
        EXPECT_TRUE(log->lines().contains(
            QStringLiteral("学生 [张三]（001）的 [语文] 成绩“1e+300”不在科目最低分 0 与满分 100 之间，未转入该科目！")));
        // Student 001 had no grade in the target after the reset, and the refused 1e300 must leave
        // it that way.
        EXPECT_TRUE(s.grade(id, "001", "语文").isNull());
        log->grab().save(s.dml.TempPath + QStringLiteral("LDataInMsg.png"));
        const QString txt = s.dml.TempPath + QStringLiteral("log.Txt");
        seams.prompter.file(txt);
        log->Button1Click();
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // One line break per log line means that nothing is lost and that no entry spreads over
        // several lines.
        EXPECT_EQ(f.readAll().count('\n'), log->lines().size());
    }
}

TEST(GradeTransferWindows, TheProgramsOwnDatabasesAreNeverATarget)
{
    testsupport::Seams seams;
    School s;
    s.exam(QStringLiteral("期中"), {"10"});
    // Returns an empty array when the file cannot be opened, so that case also shows as a
    // difference from the earlier content.
    auto bytes = [](const QString& f) {
        QFile in(f);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    // Taken before any attempt, so every round is compared with the original state and not with
    // the result of the round before.
    const QByteArray accounts = bytes(s.inst.systemDb());
    const qint64 tables = s.c->tableNames().size();
    // Besides the two databases themselves, the list has a path in another letter case and a new
    // file name inside the data folder, so neither an exact text comparison nor a test for
    // existing files is enough.
    for (const QString& target : {s.inst.sharedDb(), s.inst.systemDb(), s.inst.file(QStringLiteral("datas/HVSHARED.MDB")),
                                  s.inst.file(QStringLiteral("Datas/成绩.MDB"))}) {
        SCOPED_TRACE(target.toStdString());
        TLDataOutF w;
        w.TreeView1->setCurrentItem(w.TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("初一"); }));
        w.AddSelectedUnit();
        w.ComboBox1->setCurrentIndex(0);
        // The path is typed straight into the field, which bypasses the file dialog, so the check
        // has to sit in the export handler.
        w.Edit1->setText(target);
        // A yes is queued so that a confirmation prompt alone would not stop the export.
        seams.prompter.yes();
        w.Button1Click();
        EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("不能把文件存放到"))) << seams.prompter.last().toStdString();
        EXPECT_EQ(bytes(s.inst.systemDb()), accounts);
        EXPECT_EQ(s.c->tableNames().size(), tables);
        EXPECT_EQ(s.count(*s.c, QStringLiteral("Select Count(*) From XStudents")), 4);
    }
    EXPECT_FALSE(QFile::exists(s.inst.file(QStringLiteral("Datas/成绩.MDB"))));
}

TEST(GradeTransferWindows, TheLogFollowsItsNewestLine)
{
    testsupport::Seams seams;
    auto* log = new TLDataInMsgF(nullptr);
    // The window is far too low for 60 lines, so the list has to scroll for the newest one to be
    // visible.
    log->resize(400, 240);
    // Item positions and the viewport height are only meaningful once the window has been shown
    // and laid out.
    log->show();
    for (int i = 0; i < 60; ++i) {
        log->addLine(QStringLiteral("学生 [%1] 的成绩转入成功！").arg(i), 1);
        QTreeWidgetItem* last = log->InfoListView->topLevelItem(i);
        // The rectangle is in viewport coordinates, so a top below 0 or a bottom at or past the
        // height means the line is cut off. It is checked after every line, because a log that
        // catches up only at the end would hide the progress.
        const QRect r = log->InfoListView->visualItemRect(last);
        ASSERT_TRUE(r.top() >= 0 && r.bottom() < log->InfoListView->viewport()->height()) << "line " << i << " out of view";
    }
    delete log;
}
