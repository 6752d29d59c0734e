/*
 * Runs the main window's command that empties the school database, and the commands that open the
 * backup and restore windows. Each clearing test starts from a freshly seeded installation, takes
 * the row count of every table, queues the answers in the order the questions come, and compares
 * the counts afterwards. Together they cover a complete clearing with and without the class tree,
 * a refusal at the first question, and an error half way, after which everything must be as
 * before. The main window is built after the data module and released before it.
 */
#include "framework/backup/LBakDB.h"
#include "framework/startup/LDml.h"
#include "framework/backup/LRestoreDB.h"
#include "student/shell/ClearData.h"
#include "student/shell/LMain.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The three texts appear in this order when the first question is answered with yes. The
// comparison is exact, so the line breaks count as well.
const QString Question = QStringLiteral("如果您没有备份数据，数据清空以后将不能恢复！\r\r您真的要清空数据吗？");
const QString KeepTree = QStringLiteral("是否保留当前班级及其规则？");
const QString Cleared = QStringLiteral("学籍数据已全部清空！");

// A fresh installation with its data module and main window, and a school database holding a little
// of everything: students and their cards, a class with number rules, two exams with their grade
// tables, a leftover working copy, subjects with the template, teachers and a registration book.
class ClearData : public ::testing::Test {
protected:
    testsupport::Seams seams;
    // These are pointers so that fresh() can replace the whole set in the middle of a test. Their
    // order also makes the fixture destroy main first, then dml, then inst.
    std::unique_ptr<testsupport::Installation> inst;
    std::unique_ptr<TLDmlF> dml;
    std::unique_ptr<rolvane::TLMainF> main;

    // The connection belongs to dml, so a reference taken from here must not be kept across a call
    // to fresh().
    db::Connection& c() { return dml->ADOConnShared; }
    int count(const QString& table) { return c().scalar(QStringLiteral("Select Count(*) from ") + table).toInt(); }

    void SetUp() override { fresh(); }
    void TearDown() override
    {
        // The window goes before the data module. Resetting an empty pointer does nothing, so
        // fresh() can call this even the first time, when nothing has been built yet.
        main.reset();
        dml.reset();
    }

    void fresh()
    {
        TearDown();
        inst = std::make_unique<testsupport::Installation>();
        dml = std::make_unique<TLDmlF>(fw::Program::Student, inst->path());
        // A failed open leaves only fresh(), before the window is built. After SetUp gtest then
        // skips the test body, but a test that calls fresh() itself would carry on without a
        // window.
        ASSERT_TRUE(dml->open());
        main = std::make_unique<rolvane::TLMainF>();
        // The rows are chosen to tell the cases apart. ExamID -1 marks the subject template, which
        // must survive, unlike the subject of exam 1. CGradeScore3Temp is named by no exam.
        // B9Notes must be kept and vNotes emptied, though they differ only in name.
        const char* statements[] = {
            "Insert into XClassStru (UnitCode, ParentCode, CodeLevel, CodeKind) values ('10', '1', 2, 0)",
            "Insert into XClassStru (UnitCode, ParentCode, CodeLevel, CodeKind) values ('100', '10', 3, 1)",
            "Insert into XStudentNoRole (UnitID, RoleName) values (1, 'a')",
            "Insert into XStudents (ClassID, Name) values (2, '张三')",
            "Insert into XStudents (ClassID, Name) values (2, '李四')",
            "Insert into XToSchool (Name) values ('王五')",
            "Insert into XResume (StudentID, InSchool) values (1, 'x')",
            "Insert into XHealth (StudentID, Term) values (1, 'y')",
            "Insert into ZSign (SignName) values ('s')",
            "Insert into ZSignTable (Name) values ('s')",
            "Insert into CExam (ExamName, GradeTableName) values ('期中', 'CGradeScore1')",
            "Insert into CExam (ExamName, GradeTableName) values ('期末', 'CGradeScore2')",
            "Create Table CGradeScore1 (ID Int, Score Float)",
            "Create Table CGradeScore2 (ID Int, Score Float)",
            "Create Table CGradeScore3Temp (ID Int, Score Float)",
            "Insert into CGradeScore1 values (1, 90)",
            "Insert into CGradeScore3Temp values (1, 80)",
            "Insert into CSubjects (ExamID, SubjectName) values (-1, 'YW')",
            "Insert into CSubjects (ExamID, SubjectName) values (-1, 'SX')",
            "Insert into CSubjects (ExamID, SubjectName) values (1, 'YW')",
            "Insert into CTeachers (ExamID, TeacherName) values (1, 't')",
            "Insert into CTeacherCode (TeacherName) values ('t')",
            "Create Table B9Notes (ID Int)",
            "Insert into B9Notes values (1)",
            "Create Table vNotes (ID Int)",
            "Insert into vNotes values (1)",
        };
        for (const char* s : statements)
            c().execute(QString::fromUtf8(s));
    }

    // Rows of the tables a clearing must not touch, and of the whole school database.
    std::map<QString, int> snapshot()
    {
        // Keyed by table name, so comparing two snapshots reveals a dropped or added table as well
        // as a changed row count. A changed value inside a row would not show.
        std::map<QString, int> out;
        for (const QString& t : c().tableNames())
            out[t] = count(t);
        return out;
    }
};

// The second pass needs a new installation because the first has already emptied the one from
// SetUp.
TEST_F(ClearData, KeepsConfigurationTemplateAndViewsAndOnRequestTheTree)
{
    for (const bool keepTree : {true, false}) {
        SCOPED_TRACE(keepTree ? "tree kept" : "tree not kept");
        if (!keepTree)
            fresh();
        seams.prompter.clear();
        const auto before = snapshot();
        // The template is counted, not assumed to be the two rows seeded above, so rows that came
        // with the installation are covered too.
        const int template_ = c().scalar(QStringLiteral("Select Count(*) from CSubjects where ExamID=-1")).toInt();
        // The users are in the system database, on another connection, which the clearing must
        // leave alone.
        const int users = dml->ADOConnSys.scalar(QStringLiteral("Select Count(*) from LUsers")).toInt();
        seams.prompter.yes();
        // This answers the second question, so it has to be queued after the yes to the first.
        keepTree ? seams.prompter.yes() : seams.prompter.no();
        main->command(QStringLiteral("N_ClearData"))->trigger();
        EXPECT_EQ(seams.prompter.texts(), (QStringList{Question, KeepTree, Cleared}));

        // Every exam lost its grade table; a working copy no exam names is only emptied.
        EXPECT_EQ(count(QStringLiteral("CExam")), 0);
        EXPECT_FALSE(c().tableExists(QStringLiteral("CGradeScore1")));
        EXPECT_FALSE(c().tableExists(QStringLiteral("CGradeScore2")));
        ASSERT_TRUE(c().tableExists(QStringLiteral("CGradeScore3Temp")));
        EXPECT_EQ(count(QStringLiteral("CGradeScore3Temp")), 0);
        EXPECT_EQ(c().scalar(QStringLiteral("Select Count(*) from CSubjects where ExamID=-1")).toInt(), template_);
        // The total equals the template's count, so the subject row that belonged to exam 1 is
        // gone.
        EXPECT_EQ(count(QStringLiteral("CSubjects")), template_);
        for (const char* kept : {"XDataDict", "XCodeData", "XStateSet", "B9Notes"})
            EXPECT_EQ(count(QString::fromLatin1(kept)), before.at(QString::fromLatin1(kept))) << kept;
        // Makes sure the comparison above means something: with an empty dictionary, 0 would equal
        // 0 even if the table had been cleared.
        EXPECT_GT(count(QStringLiteral("XDataDict")), 0);
        EXPECT_TRUE(c().isView(QStringLiteral("VResume")));
        EXPECT_TRUE(c().isView(QStringLiteral("VHealth")));
        for (const char* emptied : {"XStudents", "XToSchool", "XResume", "XHealth", "ZSign", "ZSignTable", "CTeachers",
                                    "CTeacherCode", "vNotes"})
            EXPECT_EQ(count(QString::fromLatin1(emptied)), 0) << emptied;
        if (keepTree) {
            EXPECT_EQ(count(QStringLiteral("XClassStru")), before.at(QStringLiteral("XClassStru")));
            EXPECT_EQ(count(QStringLiteral("XStudentNoRole")), 1);
        } else {
            EXPECT_EQ(count(QStringLiteral("XStudentNoRole")), 0);
            // the school units stay, so the next start still finds them
            EXPECT_EQ(count(QStringLiteral("XClassStru")), 1);
            // The one unit left is the school itself, at level 1 with CodeKind -1. The seeded
            // units at levels 2 and 3 are gone.
            EXPECT_EQ(c().scalar(QStringLiteral("Select CodeKind from XClassStru where CodeLevel=1")).toInt(), -1);
        }
        EXPECT_EQ(dml->ADOConnSys.scalar(QStringLiteral("Select Count(*) from LUsers")).toInt(), users);
        EXPECT_FALSE(c().inTransaction());
    }
}

// A single answer is queued, and the question about the tree must not appear after the refusal.
TEST_F(ClearData, NoToTheFirstQuestionChangesNothing)
{
    const auto before = snapshot();
    seams.prompter.no();
    main->command(QStringLiteral("N_ClearData"))->trigger();
    EXPECT_EQ(seams.prompter.texts(), QStringList{Question});
    EXPECT_EQ(snapshot(), before);
}

// Each case damages a fresh database so that the clearing fails only after it has already removed
// something, which is when undoing matters.
TEST_F(ClearData, AnErrorPartWayLeavesEveryTableAsItWas)
{
    struct Case {
        const char* what;
        const char* spoil;
    };
    const Case cases[] = {
        // the second exam's drop fails after the first grade table is gone
        {"a grade table already missing", "Drop Table CGradeScore2"},
        // emptying fails late in the table pass, after several tables were emptied
        {"a view whose name begins with a lower-case v",
         "Create View vStudents AS SELECT ID, Name FROM XStudents"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        c().execute(QString::fromUtf8(k.spoil));
        // The exams query is opened before the clearing, so the last check can tell whether it
        // still shows both exams after the failure.
        dml->LQyExams.open();
        // Taken after the damage, so that the missing table or the added view is part of the state
        // to be restored.
        const auto before = snapshot();
        seams.prompter.clear();
        seams.prompter.yes().no();
        main->clearData();
        // Asserted first, because last() is of use only if a message was shown. Just the start of
        // the text is compared, since what follows the line breaks depends on the error.
        ASSERT_EQ(seams.prompter.messages().size(), 1);
        EXPECT_TRUE(seams.prompter.last().startsWith(
            QStringLiteral("在清空数据过程中发生错误，数据没有被清空，原有数据保持不变。\r\r")))
            << seams.prompter.last().toStdString();
        EXPECT_EQ(snapshot(), before);
        // This table is dropped before the failure in the first case, so finding it again shows
        // that dropping a table is undone along with the deleted rows.
        EXPECT_TRUE(c().tableExists(QStringLiteral("CGradeScore1")));
        EXPECT_FALSE(c().inTransaction());
        // the exams' query shows the rows that are still there
        EXPECT_EQ(dml->LQyExams.recordCount(), 2);
    }
}

TEST_F(ClearData, DataMaintenanceCommandsOpenTheirWindows)
{
    // Both variables start with the opposite of what is expected at the end, so a handler that
    // never ran would fail the checks.
    QWidget* bakParent = main.get();
    QWidget* restoreParent = nullptr;
    // While the window is open, the global pointer must refer to that very dialog. Rejecting it
    // closes the window without a backup being made.
    seams.modal.on(QStringLiteral("TLBakDBF"), [&](QDialog& d) {
        EXPECT_EQ(LBakDBF, &d);
        bakParent = d.parentWidget();
        return int(QDialog::Rejected);
    });
    seams.modal.on(QStringLiteral("TLRestoreDBF"), [&](QDialog& d) {
        EXPECT_EQ(LRestoreDBF, &d);
        restoreParent = d.parentWidget();
        return int(QDialog::Rejected);
    });
    // Each window is reached in two ways, by a menu command and by a tool button, which is why
    // each name is expected twice in the list of opened windows.
    for (const char* name : {"N_BakDB", "ToolButton19", "N_RestoreDB", "ToolButton20"}) {
        QAction* a = main->command(QString::fromLatin1(name));
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
    }
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLBakDBF", "TLBakDBF", "TLRestoreDBF", "TLRestoreDBF"}));
    EXPECT_EQ(bakParent, nullptr);
    EXPECT_EQ(restoreParent, main.get());
    // The global pointers must be null again once the windows have closed, or they would refer to
    // dialogs that no longer exist.
    EXPECT_EQ(LBakDBF, nullptr);
    EXPECT_EQ(LRestoreDBF, nullptr);
}

} // namespace
