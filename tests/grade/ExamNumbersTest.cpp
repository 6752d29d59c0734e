/*
 * Checks how exam numbers are generated and written, first by calling the generator directly and
 * then by driving the two wizards built on it. A fixture makes a fresh database with seven
 * students in two schools and one sign book holding them. A test runs an order rule over some unit
 * codes and reads the numbers back as text, so skipped rows show up as well as numbered ones. Runs
 * within a test build on each other: a number stays until a later run covers its row. The wizard
 * checks live in modal handlers, which must be registered before the click that opens the dialog.
 */
#include "framework/startup/LDml.h"
#include "grade/books/DExamNum.h"
#include "grade/books/DSignMang.h"
#include "grade/exams/ExamNumbers.h"
#include "grade/exams/ExamTables.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"
#include "grade/exams/LExamNum.h"
#include "grade/books/SignWork.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// School 10 with grade 1001 holding classes A 100101 (students 003, 001, 005), B 100102 (002) and
// C 100103 (006, 004); school 20 with class 2001 (007). One book of every student; two exams.
struct Fixture {
    // Members are built in this order and destroyed in reverse: the installation must exist before
    // dml takes its path, and c points into dml, so it is usable only while dml lives.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    int classA = 0, classB = 0, classC = 0, signId = 0;

    Fixture()
    {
        // Opening comes first because the statements below run on the connection that dml owns.
        // The two deletes then empty the unit and subject tables, so codes, row counts and combo
        // box contents in the tests depend only on what is inserted here.
        EXPECT_TRUE(dml.open());
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 0, QStringLiteral("初三"));
        classA = unit(QStringLiteral("100101"), QStringLiteral("1001"), 3, 1, QStringLiteral("一班"));
        classB = unit(QStringLiteral("100102"), QStringLiteral("1001"), 3, 1, QStringLiteral("二班"));
        classC = unit(QStringLiteral("100103"), QStringLiteral("1001"), 3, 1, QStringLiteral("三班"));
        const int other = [&] {
            unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
            return unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班"));
        }();
        // Numbers are out of sequence inside classes A and C, so ordering by row ID and ordering
        // by student number give different results: class A reads 003, 001, 005 by row and 001,
        // 003, 005 by number.
        const std::pair<int, const char*> students[] = {{classA, "003"}, {classA, "001"}, {classA, "005"},
                                                        {classB, "002"}, {classC, "006"}, {classC, "004"},
                                                        {other, "007"}};
        for (const auto& [cls, no] : students)
            c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :N, 101)"),
                       {{"C", cls}, {"S", QString::fromLatin1(no)}, {"N", QStringLiteral("学生") + QLatin1String(no)}});
        // ExamID -1 holds the subject template for new exams. One subject of kind 0 and one of
        // kind 1 let the wizard test see that only the numeric one is offered for score orders.
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind) "
                                  "Values (-1, 0, 'Subject0', '语文', 0, :T, 1, 100, 60, 0)"),
                   {{"T", SubjectDataTypeOf(0)}});
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind) "
                                  "Values (-1, 1, 'Subject1', '品德', 1, :T, 0, 100, 60, 0)"),
                   {{"T", SubjectDataTypeOf(1)}});
        // The book is created last, since it takes its rows from the students already stored; with
        // both schools and state 101 it covers the seven inserted above.
        NewSignRequest r;
        r.SignName = QStringLiteral("中考报名");
        r.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
        r.States = {101};
        signId = CreateSignBook(*c, r);
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    int exam(const QString& name)
    {
        NewExamRequest r;
        r.ExamName = name;
        r.States = {101};
        r.UnitCodes = {QStringLiteral("10"), QStringLiteral("20")};
        const int id = CreateExam(*c, r);
        // The shared exam query may still hold the list from before the insert; closing it makes
        // the next open read the new exam too.
        dml.LQyExams.close();
        return id;
    }
    NumberTarget book() const { return {QStringLiteral("ZSignTable"), QStringLiteral("SignID"), signId, QStringLiteral("StudentNo")}; }
    // "StudentNo=ExamNumber" of the rows of a table in StudentNo order; empty numbers show as "-".
    QStringList numbers(const QString& table = QStringLiteral("ZSignTable"))
    {
        db::Query q(c);
        // There is no filter on SignID, so a row moved to another book is still listed; the test
        // that moves student 007 depends on this. A null number becomes a dash, while an empty
        // string would show nothing after the equals sign.
        q.setSql(QStringLiteral("Select StudentNo, ExamNumber From ") + db::quoteName(table) + QStringLiteral(" order by StudentNo"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field(0).asString() + QLatin1Char('=') + (q.field(1).isNull() ? QStringLiteral("-") : q.field(1).asString());
        return out;
    }
    // Numbers the fixture's book and returns the count of rows numbered. The defaults for examId
    // and subject serve the orders that do not look at scores; ScoreAscending and ScoreDescending
    // need both.
    int run(NumberOrder order, const QStringList& units, const QString& fixed = QStringLiteral("K"), int width = 2,
            int examId = -2, const QString& subject = {})
    {
        NumberRequest r;
        r.order = order;
        r.unitCodes = units;
        r.fixedPart = fixed;
        r.width = width;
        r.otherExamId = examId;
        r.subject = subject;
        return GenerateExamNumbers(*c, book(), r);
    }
};

} // namespace

TEST(ExamNumbers, NumberTextPadsTheSerialToItsWidth)
{
    // Width is a minimum, not a limit: serial 1 at width 3 becomes 001, width 0 adds no zeros, and
    // serial 100 at width 2 keeps its three digits.
    struct Case {
        const char* fixed;
        int width, serial;
        const char* expected;
    } cases[] = {
        {"A2024", 3, 1, "A2024001"}, {"A2024", 0, 2, "A20242"}, {"K", 2, 100, "K100"}, {"考号", 1, 7, "考号7"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ExamNumberText(QString::fromUtf8(k.fixed), k.width, k.serial), QString::fromUtf8(k.expected));
}

TEST(ExamNumbers, StudentNoOrdersOverTheUnionOfTheListedUnits)
{
    Fixture f;
    // The school and one of its classes: each row numbered once; school 20 is left alone.
    EXPECT_EQ(f.run(NumberOrder::StudentNoAscending, {"10", "100101"}), 6);
    EXPECT_EQ(f.numbers(), (QStringList{"001=K01", "002=K02", "003=K03", "004=K04", "005=K05", "006=K06", "007=-"}));
    // Descending over C and A gives 006, 005, 004, 003, 001 the serials 1 to 5, without zeros at
    // width 0. Student 002 is in class B, outside this run, and keeps K02 from the run before.
    EXPECT_EQ(f.run(NumberOrder::StudentNoDescending, {"100103", "100101"}, QStringLiteral("D"), 0), 5);
    EXPECT_EQ(f.numbers(), (QStringList{"001=D5", "002=K02", "003=D4", "004=D3", "005=D2", "006=D1", "007=-"}));
    // Another book's rows are never touched.
    f.c->execute(QStringLiteral("Update ZSignTable set SignID=:O where StudentNo='007'"), {{"O", f.signId + 1}});
    // Unit 20 has only student 007, and that row now carries another SignID, so the run finds
    // nothing and returns 0.
    EXPECT_EQ(f.run(NumberOrder::StudentNoAscending, {"20"}), 0);
    EXPECT_EQ(f.numbers().last(), QStringLiteral("007=-"));
}

TEST(ExamNumbers, ClassRotationAndRandomOrder)
{
    Fixture f;
    // A (003, 001, 005), B (002), C (006, 004) by ascending row ID: A1 B1 C1 A2 C2 A3.
    EXPECT_EQ(f.run(NumberOrder::ClassRotation, {"1001"}, QStringLiteral("R"), 1), 6);
    EXPECT_EQ(f.numbers(), (QStringList{"001=R4", "002=R2", "003=R1", "004=R5", "005=R6", "006=R3", "007=-"}));

    // A real shuffle: every serial once, every run ends; over one row it is 1, over none nothing.
    EXPECT_EQ(f.run(NumberOrder::Random, {"10"}, QStringLiteral("X"), 1), 6);
    // The shuffle cannot be compared row by row, so only the set of serials is checked: the first
    // six entries are cut at the equals sign and sorted. Entry seven is 007, outside unit 10.
    QStringList serials;
    for (const QString& n : f.numbers().mid(0, 6))
        serials << n.section(QLatin1Char('='), 1);
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"X1", "X2", "X3", "X4", "X5", "X6"}));
    EXPECT_EQ(f.run(NumberOrder::Random, {"20"}, QStringLiteral("Y"), 1), 1);
    EXPECT_EQ(f.numbers().last(), QStringLiteral("007=Y1"));
    // Student 002 is the only one of class B, so this leaves unit 100102 with no rows in the book.
    f.c->execute(QStringLiteral("Delete From ZSignTable where StudentNo='002'"));
    EXPECT_EQ(f.run(NumberOrder::Random, {"100102"}), 0);
}

TEST(ExamNumbers, ScoreOrdersPutEmptyScoresFirstAscendingAndLastDescending)
{
    Fixture f;
    const int exam = f.exam(QStringLiteral("一模"));
    const QString g = db::quoteName(GradeTableNameOf(exam));
    for (const auto& [no, score] : {std::pair{"001", 80}, std::pair{"002", 95}, std::pair{"003", 60}, std::pair{"004", 70}})
        f.c->execute(QStringLiteral("Update ") + g + QStringLiteral(" set 语文=:V where StudentNo=:S"),
                     {{"V", score}, {"S", QString::fromLatin1(no)}});
    // 005 has no score, 006 no row at all; 004 a second, later row that does not count.
    f.c->execute(QStringLiteral("Delete From ") + g + QStringLiteral(" where StudentNo='006'"));
    // If this second row counted, its 100 would move 004 behind 002's 95 to S6; the first row's 70
    // keeps it at S4.
    f.c->execute(QStringLiteral("Insert Into ") + g + QStringLiteral(" (StudentID, ClassID, StudentNo, Name, 语文) "
                                                                     "Values (99, 1, '004', 'x', 100)"));
    EXPECT_EQ(f.run(NumberOrder::ScoreAscending, {"1001"}, QStringLiteral("S"), 1, exam, QStringLiteral("语文")), 6);
    const QStringList up = f.numbers();
    // The two empty ones first (in row order: 005 before 006), then 60, 70, 80, 95.
    EXPECT_EQ(up, (QStringList{"001=S5", "002=S6", "003=S3", "004=S4", "005=S1", "006=S2", "007=-"}));
    // Descending is not the ascending list reversed: 95, 80, 70, 60 take S1 to S4, and the two
    // rows without a score keep their row order, 005 then 006, at the end.
    EXPECT_EQ(f.run(NumberOrder::ScoreDescending, {"1001"}, QStringLiteral("S"), 1, exam, QStringLiteral("语文")), 6);
    EXPECT_EQ(f.numbers(), (QStringList{"001=S2", "002=S1", "003=S4", "004=S3", "005=S5", "006=S6", "007=-"}));

    // A subject the exam lacks, an exam that is gone: refused, nothing written.
    struct Refusal {
        // The second name continues with a double quote and SQL text and must count as one unknown
        // subject name. Exam 9999 was not created.
        int exam;
        QString subject;
    } refusals[] = {{exam, QStringLiteral("数学")}, {exam, QStringLiteral("语文\" from XStudents --")}, {9999, QStringLiteral("语文")}};
    for (const Refusal& r : refusals) {
        EXPECT_THROW(f.run(NumberOrder::ScoreAscending, {"1001"}, QStringLiteral("Z"), 1, r.exam, r.subject), db::Error);
        EXPECT_EQ(f.numbers().first(), QStringLiteral("001=S2"));
    }
}

TEST(ExamNumbers, ANumberTooLongForTheColumnStopsTheRunBeforeAnyWrite)
{
    Fixture f;
    f.run(NumberOrder::StudentNoAscending, {"10", "20"}, QStringLiteral("OLD"), 1);
    const QStringList before = f.numbers();
    // Fourteen characters and serials up to 7: fine; with a width of 2 the serial makes 16.
    EXPECT_EQ(f.run(NumberOrder::StudentNoAscending, {"10", "20"}, QStringLiteral("ABCDEFGHIJKLMN"), 1), 7);
    EXPECT_EQ(f.numbers().last(), QStringLiteral("007=ABCDEFGHIJKLMN7"));
    f.run(NumberOrder::StudentNoAscending, {"10", "20"}, QStringLiteral("OLD"), 1);
    // Fourteen characters plus a serial padded to two make 16, one over the limit of 15. The error
    // has to come before the first update, so the comparison with the earlier list covers the rows
    // at the start as well.
    try {
        f.run(NumberOrder::StudentNoAscending, {"10", "20"}, QStringLiteral("ABCDEFGHIJKLMN"), 2);
        ADD_FAILURE() << "accepted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("超过15个字符"))) << e.message().toStdString();
    }
    EXPECT_EQ(f.numbers(), before);
    // A code that is not digits never reaches the statement.
    EXPECT_THROW(f.run(NumberOrder::StudentNoAscending, {"10' or '1'='1"}), db::Error);
}

namespace {
// Puts a unit on the wizard's list the way a user does: select its tree node, then press the add
// button. ASSERT_TRUE returns only from this helper, so after a missing caption the calling test
// carries on with its later steps.
void listUnit(ExamNumWizard& w, const QString& caption)
{
    ui::TreeNode* node = w.TreeView1->findNode([&](ui::TreeNode* n) { return n->text(0) == caption; });
    ASSERT_TRUE(node);
    w.TreeView1->setCurrentItem(node);
    w.SpeedButton1->click();
}
} // namespace

TEST(ExamNumWizards, BookWizardChecksItsRuleThenNumbersAndTheWorkbenchShowsThem)
{
    Fixture f;
    f.exam(QStringLiteral("一模"));
    TDSignMangF host;
    host.CurrentSignID = f.signId;
    host.OpenSignBook(f.signId);
    // The checks live in a handler that runs only if the dialog opens, so this flag is asserted
    // later; without it a wizard that did not appear would go unnoticed there.
    bool ran = false;
    f.seams.modal.once(QStringLiteral("TDExamNumF"), [&](QDialog& d) {
        auto& w = static_cast<TDExamNumF&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("招生报名考试学生考号设置向导"));
        EXPECT_FALSE(w.Button1->isEnabled());
        listUnit(w, QStringLiteral("初三"));
        listUnit(w, QStringLiteral("一班"));
        listUnit(w, QStringLiteral("一班"));
        EXPECT_EQ(f.seams.prompter.messages(), QStringList{"不能加入已在列表中的班级单位！"});
        EXPECT_EQ(w.unitCodes(), (QStringList{"1001", "100101"}));
        w.ListView1->setSelected(1, true);
        w.D1Click();
        EXPECT_EQ(w.unitCodes(), QStringList{"1001"});
        w.Button1->click();
        EXPECT_EQ(w.Notebook1->currentWidget(), w.Step2);
        EXPECT_EQ(w.ComboBox1->count(), 1); // the book may use any exam
        EXPECT_FALSE(w.ComboBox1->isEnabled());
        w.RadioButton3->setChecked(true);
        EXPECT_TRUE(w.ComboBox1->isEnabled());
        f.seams.prompter.clear();
        w.Button3->click();
        EXPECT_EQ(f.seams.prompter.messages(), QStringList{"如果要按某次考试某科目成绩生成考号，请选择考试及科目！"});
        EXPECT_EQ(w.Notebook1->currentWidget(), w.Step2);
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        EXPECT_EQ(w.ComboBox2->count(), 1); // numeric subjects only
        // Switching back to an order without scores lifts the need for a subject, so the same
        // button now moves on.
        w.RadioButton1->setChecked(true);
        w.Button3->click();
        EXPECT_EQ(w.Notebook1->currentWidget(), w.Step3);
        EXPECT_FALSE(w.Button7->isEnabled());

        // A Chinese character counts as two toward the 15: seven of them make 14, so width 2 gives
        // 16 and is refused, while width 1 gives 15 and reaches the question. The last case also
        // shows that surrounding spaces are not counted.
        struct Rule {
            const char* fixed;
            const char* width;
            const char* message; // nullptr: asked, answered No
        } rules[] = {
            {"A", ".", "可变部分长度设置有误！"},
            {"七个汉字的考号", "2", "固定部分的长度加上可变部分长度不能大于15！"},
            {" 七个汉字的考号 ", "1", nullptr},
        };
        for (const Rule& r : rules) {
            SCOPED_TRACE(r.fixed);
            f.seams.prompter.clear();
            w.Edit1->setText(QString::fromUtf8(r.fixed));
            w.Edit2->setText(QString::fromUtf8(r.width));
            EXPECT_TRUE(w.Button7->isEnabled());
            if (!r.message)
                f.seams.prompter.no();
            w.Button7->click();
            EXPECT_EQ(f.seams.prompter.texts(),
                      QStringList{r.message ? QString::fromUtf8(r.message) : QStringLiteral("您真的要按此设置生成考号吗？")});
            EXPECT_FALSE(w.NumbersGenerated);
        }
        EXPECT_EQ(f.numbers().first(), QStringLiteral("001=-"));
        f.seams.prompter.clear();
        // Trimmed to 2026 and followed by a three-digit serial, this gives 2026001 to 2026006 for
        // the six students under 1001.
        w.Edit1->setText(QStringLiteral("  2026 "));
        w.Edit2->setText(QStringLiteral("3"));
        f.seams.prompter.yes();
        w.Button7->click();
        EXPECT_EQ(f.seams.prompter.texts(), (QStringList{"您真的要按此设置生成考号吗？", "学生考号生成完成！"}));
        EXPECT_EQ(host.statusText(), QStringLiteral("学生考号生成完毕。"));
        EXPECT_EQ(host.ProgressBar1->value(), 6);
        EXPECT_FALSE(host.ProgressBar1->isVisibleTo(&host));
        ran = true;
        return d.result();
    });
    host.ToolButton8Click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(f.numbers(), (QStringList{"001=2026001", "002=2026002", "003=2026003", "004=2026004", "005=2026005",
                                        "006=2026006", "007=-"}));
    // The workbench lists the new numbers, still by student number.
    db::Query& q = f.dml.DQySignTable;
    ASSERT_TRUE(q.active());
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("ExamNumber")).asString(), QStringLiteral("2026001"));
}

TEST(ExamNumWizards, ExamWizardNumbersTheWorkingCopyAndMarksTheExamChanged)
{
    Fixture f;
    const int earlier = f.exam(QStringLiteral("一模"));
    const int id = f.exam(QStringLiteral("二模"));
    TLExamMangF host;
    // The global pointer names this window during the test and is reset at the end, before host
    // goes out of scope and would leave it dangling.
    LExamMangF = &host;
    host.OpenExam(id);
    const TExamInfo exam = host.CurExam;
    EXPECT_TRUE(host.command(QStringLiteral("ToolButton8"))->isEnabled());
    f.seams.modal.once(QStringLiteral("TLExamNumF"), [&](QDialog& d) {
        auto& w = static_cast<TLExamNumF&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("学生考号设置向导"));
        listUnit(w, QStringLiteral("一中"));
        w.Button1->click();
        // The exam being numbered is not offered.
        EXPECT_EQ(w.ComboBox1->count(), 1);
        EXPECT_EQ(w.ExamIDs, QStringList{QString::number(earlier)});
        w.RadioButton4->setChecked(true);
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        w.ComboBox2->setCurrentIndex(0);
        w.grab().save(qEnvironmentVariable("HV_SHOTS", QDir::tempPath()) + QStringLiteral("/LExamNum.png"));
        // Replaces the score order chosen above, so the run is the class rotation: 003, 002, 006,
        // 001, 004, 005 get E1 to E6.
        w.RadioButton6->setChecked(true);
        w.Button3->click();
        w.Edit1->setText(QStringLiteral("E"));
        w.Edit2->setText(QStringLiteral("1"));
        f.seams.prompter.yes();
        w.Button7->click();
        EXPECT_TRUE(w.NumbersGenerated);
        return d.result();
    });
    host.ToolButton8Click();
    EXPECT_EQ(f.numbers(WorkingCopyName(exam)),
              (QStringList{"001=E4", "002=E2", "003=E1", "004=E5", "005=E6", "006=E3", "007=-"}));
    EXPECT_EQ(f.numbers(exam.GradeTableName).first(), QStringLiteral("001=-")); // saved only with the exam
    // Numbering writes to the working copy, so the exam has to count as changed for the user to be
    // asked to save it.
    EXPECT_EQ(host.changedFlag(id), 1);
    LExamMangF = nullptr;
}
