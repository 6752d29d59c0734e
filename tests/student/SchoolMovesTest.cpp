/*
 * Tests the moves of students between two schools and the ways back from suspension, loss and
 * lending. ApplySchoolMove, ApplyReturn and CancelRegistration are called directly to check the
 * rows they write, and the windows are driven to check input, order and reports. Each change
 * touches a student row, a table for its kind and the journal XUnconvty, so the tests compare
 * these with one another. Moves supplies the database and the helpers, MoveWindow adds the hub,
 * and Returns adds open records to be closed.
 */
#include "student/changes/DChangeShool.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/DReturnWizard.h"
#include "student/changes/DSduMlg.h"
#include "student/changes/SchoolMoves.h"

#include "framework/startup/LDml.h"
#include "platform/text/Dates.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/Units.h"

#include "platform/ui/DBGrid.h"
#include "student/changes/Unconvty.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// The clock is set to this day, so defaults taken from today can be compared with fixed dates.
const QDate Today(2026, 3, 2);

// Two schools of one database: 一中 (the installation's school) with 一年级1班 holding 张三 (kind
// 0), 李四 (kind 1), 孙九 (kind 2) and 周八 (kind 3); 八中 with 八中1班, numbered "B" + three
// digits, and 八中2班, whose number rules lack the sequence.
struct Moves : ::testing::Test {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Declared after inst, whose path it uses, and therefore destroyed before it.
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    // s is read from the installation in the constructor; t is the code of the second school.
    QString s, t = QStringLiteral("8888");
    int classA = 0, classB = 0, classBroken = 0;
    // Stays null unless openHub() is called; the tests on the functions need no window.
    std::unique_ptr<TDSduMlgF> hub;

    Moves()
    {
        EXPECT_TRUE(dml.open());
        ui::Clock::set(QDateTime(Today, QTime(9, 0)));
        s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        // The installation may already hold its own school. It is then renamed, because a second
        // insert would give two units with the same code.
        if (count(QStringLiteral("Select Count(*) From XClassStru Where UnitCode=:C"), {{"C", s}}) == 0)
            unit(s, "一中", "", 1, -1);
        else
            c->execute(QStringLiteral("Update XClassStru Set UnitCode_c='一中' Where UnitCode=:C"), {{"C", s}});
        unit(s + "0", "一年级", s, 2, 0);
        classA = unit(s + "00", "一年级1班", s + "0", 3, 1);
        unit(t, "八中", "", 1, -1);
        unit(t + "0", "八中初一", t, 2, 0);
        classB = unit(t + "00", "八中1班", t + "0", 3, 1);
        classBroken = unit(t + "01", "八中2班", t + "0", 3, 1);
        // The two parts together give "B" and a three-digit sequence, so the first number in this
        // class is B001.
        rule(classB, 1, "固定", 1, "B");
        rule(classB, 2, "顺序号", 3, "");
        // A fixed part alone gives every student the same number, so a move into this class must
        // fail.
        rule(classBroken, 1, "固定", 1, "X");
        student("S001", "张三", 0);
        student("S002", "李四", 1);
        student("S009", "孙九", 2);
        student("S008", "周八", 3);
    }
    ~Moves() override
    {
        // Resetting an empty pointer is harmless, so this also serves tests that never opened the
        // hub.
        hub.reset();
        DSduMlgF = nullptr;
        ui::Clock::set(QDateTime());
    }
    int unit(const QString& code, const char* name, const QString& parent, int level, int kind)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), parent, level, kind);
    }
    // Adds one part of a class's student number. ValueIndex puts the parts in order; len is the
    // width of the part and value its fixed text, empty for a sequence.
    void rule(int cls, int index, const char* name, int len, const char* value)
    {
        c->execute(QStringLiteral("Insert Into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleLen, RoleValue) "
                                  "Values (:U, :I, :N, :L, :V)"),
                   {{"U", cls}, {"I", index}, {"N", QString::fromUtf8(name)}, {"L", len}, {"V", QString::fromUtf8(value)}});
    }
    // The photo is not a real image. Its bytes just have to be present, so that a copy made
    // without a photo can be told from its source.
    void student(const char* no, const char* name, int kind)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, Folk, BornDate, StudentKind, "
                                  "State, Photo) Values (:C, :S, :N, '女', '回族', :B, :K, 101, :P)"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)},
                    {"B", QDate(2014, 5, 6)}, {"K", kind}, {"P", QByteArray("JPEG")}});
    }
    int count(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p).toInt(); }
    // Gives 0 when the name is unknown. After a lending two rows share a name, so the ID has to be
    // taken before that.
    int idOf(const char* name)
    {
        return c->scalar(QStringLiteral("Select ID From XStudents Where Name=:N"), {{"N", QString::fromUtf8(name)}})
            .toInt();
    }
    // Adds up the rows of the four move tables and the journal. One completed move adds 4: a
    // leaving row, an arriving row and a journal row for each side.
    int changeRows()
    {
        int n = 0;
        for (const char* table : {"XOutClassZ", "XInClassZ", "XOutClassJ", "XInClassJ", "XUnconvty"})
            n += count(QStringLiteral("Select Count(*) From ") + QLatin1String(table));
        return n;
    }
    // Builds a valid move from 一中 to 八中 that a test then alters. A target of 0 stands for classB;
    // the student must exist, since the ID is looked up here.
    SchoolMoveInput input(const char* name, const char* no, int target = 0)
    {
        SchoolMoveInput in;
        in.studentId = idOf(name);
        in.name = QString::fromUtf8(name);
        in.studentNo = QString::fromUtf8(no);
        in.targetClassId = target ? target : classB;
        in.targetClassName = target == classBroken ? QStringLiteral("八中2班") : QStringLiteral("八中1班");
        in.sourceSchool = QStringLiteral("一中");
        in.targetSchool = QStringLiteral("八中");
        in.date = QDate(2026, 3, 1);
        in.note = QStringLiteral("随父母");
        in.stateId = 101;
        in.arrivingStateId = 103;
        return in;
    }
    // Returns the first row by field name, or an empty map if there is none. Further rows are
    // ignored, and a missing field reads as null or 0, so tests add a count where the number of
    // rows matters.
    QVariantMap row(const QString& sql, const QVariantMap& p = {})
    {
        db::Query q(c);
        q.setSql(sql);
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.open();
        QVariantMap out;
        if (!q.isEmpty())
            for (int i = 0; i < q.fieldCount(); ++i)
                out.insert(q.field(i).fieldName(), q.field(i).value());
        return out;
    }
    // Finds a journal row by its kind; it suits tests where that kind occurs once or where its
    // rows agree.
    QVariantMap journal(const char* kind)
    {
        return row(QStringLiteral("Select * From XUnconvty Where UnconvKind=:K"), {{"K", QString::fromUtf8(kind)}});
    }
};

// Follows one transfer through the tables it touches: the leaving side keeps the old number and
// class, the arriving side has the new ones, and the student row itself is moved.
TEST_F(Moves, TransferMovesTheRowAndWritesBothSides)
{
    // The class is still empty, so its rule starts at B001.
    const std::optional<QString> no = ApplySchoolMove(c, SchoolMove::Transfer, input("张三", "S001"));
    ASSERT_EQ(no, QStringLiteral("B001"));
    const QVariantMap out = row(QStringLiteral("Select * From XOutClassZ"));
    EXPECT_EQ(out["StudentNo"], "S001");
    EXPECT_EQ(out["ClassID"].toInt(), classA);
    EXPECT_EQ(out["SrcClass"], "一年级1班");
    EXPECT_EQ(out["To"], "八中");
    EXPECT_EQ(out["OutDate"].toDate(), QDate(2026, 3, 1));
    const QVariantMap in = row(QStringLiteral("Select * From XInClassZ"));
    EXPECT_EQ(in["StudentNo"], "B001");
    EXPECT_EQ(in["ClassID"].toInt(), classB);
    EXPECT_EQ(in["From"], "一中");
    EXPECT_EQ(in["ToClass"], "八中1班");
    EXPECT_EQ(in["Note"], "随父母");
    // The leaving row names the target school, the arriving row the source school.
    const QVariantMap j1 = journal("转出"), j2 = journal("转入");
    EXPECT_EQ(j1["DstClass"], "八中");
    EXPECT_EQ(j1["SrcClass"], "一年级1班");
    EXPECT_EQ(j1["ChangeKind"].toInt(), 1);
    EXPECT_EQ(j1["StudentNo"], "S001");
    EXPECT_EQ(j2["SrcClass"], "一中");
    EXPECT_EQ(j2["DstClass"], "八中1班");
    EXPECT_EQ(j2["ChangeKind"].toInt(), 0);
    EXPECT_EQ(j2["StudentNo"], "B001");
    EXPECT_EQ(j2["ClassID"].toInt(), classB);
    const QVariantMap st = row(QStringLiteral("Select * From XStudents Where Name='张三'"));
    EXPECT_EQ(st["ClassID"].toInt(), classB);
    EXPECT_EQ(st["StudentNo"], "B001");
    EXPECT_EQ(st["StudentKind"].toInt(), 1);
    EXPECT_EQ(st["InSchoolDate"].toDate(), QDate(2026, 3, 1));
    // Still four: the row was changed in place and not copied.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents")), 4);
    // The next student moved into that class gets the next number.
    EXPECT_EQ(ApplySchoolMove(c, SchoolMove::Transfer, input("李四", "S002")), QStringLiteral("B002"));
    // The two rows of 张三 carry 1 and 0, so the single 2 comes from 李四, who started with kind 1 and
    // not 0.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty Where ChangeKind=2")), 1);
}

// Unlike a transfer, a lending leaves two student rows: the old one marked as lent, and a copy in
// the other school under a new number.
TEST_F(Moves, LendingKeepsTheRowAndEntersACopyWithoutPhoto)
{
    SchoolMoveInput in = input("李四", "S002");
    // The state for the row that stays; the copy gets arrivingStateId, which is 103.
    in.stateId = 102;
    ASSERT_EQ(ApplySchoolMove(c, SchoolMove::Lending, in), QStringLiteral("B001"));
    // Looked up by number, because both rows now carry the same name.
    const QVariantMap old = row(QStringLiteral("Select * From XStudents Where StudentNo='S002'"));
    EXPECT_EQ(old["ClassID"].toInt(), classA);
    EXPECT_EQ(old["StudentKind"].toInt(), 3);
    EXPECT_EQ(old["State"].toInt(), 102);
    const QVariantMap copy = row(QStringLiteral("Select * From XStudents Where StudentNo='B001'"));
    EXPECT_EQ(copy["Name"], "李四");
    EXPECT_EQ(copy["ClassID"].toInt(), classB);
    EXPECT_EQ(copy["StudentKind"].toInt(), 1);
    EXPECT_EQ(copy["State"].toInt(), 103);
    EXPECT_EQ(copy["Sex"], "女");
    EXPECT_EQ(copy["Folk"], "回族");
    EXPECT_EQ(copy["BornDate"].toDate(), QDate(2014, 5, 6));
    EXPECT_EQ(copy["InSchoolDate"].toDate(), QDate(2026, 3, 1));
    // The source row has photo bytes, so null here means that they were left out and not that
    // there were none.
    EXPECT_TRUE(copy["Photo"].isNull());
    // IsReSchool = 0 marks the lending as open. The column is in brackets because To is an SQL
    // keyword.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XOutClassJ Where IsReSchool=0 and [To]='八中'")), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XInClassJ Where [From]='一中'")), 1);
    EXPECT_EQ(journal("借出").value("ChangeKind").toInt(), 2);
    EXPECT_EQ(journal("借入").value("StudentNo"), "B001");
}

TEST_F(Moves, RefusedKindsAndFailuresLeaveNoRow)
{
    // A refused kind is no error: the function returns an empty optional and writes nothing. Kind
    // 2 is refused for both moves, kind 3 for lending only.
    struct Case {
        SchoolMove kind;
        const char* name;
        const char* no;
        bool moved;
    } cases[] = {
        {SchoolMove::Transfer, "孙九", "S009", false},
        {SchoolMove::Lending, "孙九", "S009", false},
        {SchoolMove::Lending, "周八", "S008", false},
        {SchoolMove::Transfer, "周八", "S008", true}, // a lent-out student can be transferred
    };
    for (const Case& k : cases) {
        // Taken again for every case, because the last one does write rows.
        const int before = changeRows();
        const std::optional<QString> no = ApplySchoolMove(c, k.kind, input(k.name, k.no));
        EXPECT_EQ(no.has_value(), k.moved) << k.name;
        EXPECT_EQ(changeRows() - before, k.moved ? 4 : 0) << k.name;
    }
    EXPECT_EQ(row(QStringLiteral("Select StudentKind From XStudents Where Name='周八'"))["StudentKind"].toInt(), 1);

    // The number cannot be made after the leaving rows were written: the student's change is undone whole.
    const int before = changeRows();
    // A failure throws, in contrast to the refusals above. Both the row count and the student's
    // kind must be as before, which requires the whole change to be one transaction.
    EXPECT_THROW(ApplySchoolMove(c, SchoolMove::Lending, input("张三", "S001", classBroken)), db::Error);
    EXPECT_EQ(changeRows(), before);
    const QVariantMap st = row(QStringLiteral("Select * From XStudents Where Name='张三'"));
    EXPECT_EQ(st["StudentKind"].toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents")), 4);
}

// The hub on the first class with the given students selected.
struct MoveWindow : Moves {
    // Opens the hub, makes it known through the global pointer and selects the named students. The
    // class is chosen in the tree first, because the list shows the students of the current node.
    TDSduMlgF& openHub(const QStringList& names)
    {
        hub = std::make_unique<TDSduMlgF>();
        DSduMlgF = hub.get();
        hub->TreeView1->setCurrentItem(node(hub->TreeView1, QStringLiteral("一年级1班")));
        hub->ListView1->clearSelection();
        for (int i = 0; i < hub->ListView1->count(); ++i)
            if (names.contains(hub->ListView1->item(i).caption))
                hub->ListView1->setSelected(i, true);
        return *hub;
    }
    // Compares the text of the first column; the two trees searched this way, the hub's and the
    // form's, are separate objects.
    static ui::TreeNode* node(ui::TreeView* tree, const QString& caption)
    {
        return tree->findNode([&](ui::TreeNode* n) { return n->text(0) == caption; });
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < hub->ListView1->count(); ++i)
            out << hub->ListView1->item(i).caption;
        return out;
    }
};

TEST_F(MoveWindow, DateEditsWrapAndGateOk)
{
    openHub({QStringLiteral("张三")});
    // Takes the hub's list and tree, but has a TreeView1 of its own in which the target is picked.
    TDChangeShoolF f(hub->ListView1, hub->TreeView1);
    // The edits start with the fixed clock's date.
    EXPECT_EQ(f.BornDate1->text(), "2026");
    EXPECT_EQ(f.BornDate2->text(), "3");
    // The date is already valid; what is missing is the target class.
    EXPECT_FALSE(f.Button1->isEnabled());
    f.TreeView1->setCurrentItem(node(f.TreeView1, QStringLiteral("八中初一")));
    EXPECT_FALSE(f.Button1->isEnabled()); // a grouping node is no class
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* shown; // y-m-d as the edits show them afterwards
        QDate date;        // invalid: empty date text
    } cases[] = {
        {"1987", "13", "5", "1987-01-05", QDate(1987, 1, 5)},
        {"2049", "2", "0", "2049-02-31", QDate()},
        {"2026", "4", "31", "2026-04-31", QDate()},
        {"87", "12", "0", "1987-12-31", QDate(1987, 12, 31)},
    };
    for (const Case& k : cases) {
        f.BornDate1->setText(QString::fromUtf8(k.year));
        // Called directly in place of moving the focus away, which is when an edit is normalized.
        f.LeaveDateEdit(f.BornDate1);
        f.BornDate2->setText(QString::fromUtf8(k.month));
        f.LeaveDateEdit(f.BornDate2);
        f.BornDate3->setText(QString::fromUtf8(k.day));
        f.LeaveDateEdit(f.BornDate3);
        EXPECT_EQ(f.BornDate1->text() + "-" + f.BornDate2->text() + "-" + f.BornDate3->text(), k.shown);
        // An impossible date gives an empty text, although the edits keep showing it.
        EXPECT_EQ(f.DateText(), k.date.isValid() ? text::shortDate(k.date) : QString()) << k.shown;
    }
    f.TreeView1->setCurrentItem(node(f.TreeView1, QStringLiteral("八中1班")));
    EXPECT_EQ(f.Label7->text(), "八中-八中1班");
    // The last case left a real date, so choosing a class is enough to enable OK.
    EXPECT_TRUE(f.Button1->isEnabled());
    // A class of the own school: refused, whatever the students' classes.
    f.TreeView1->setCurrentItem(node(f.TreeView1, QStringLiteral("一年级1班")));
    seams.prompter.clear();
    // Runs the action without the button. No answer is queued, because the refusal comes before
    // any question.
    f.Execute();
    EXPECT_EQ(seams.prompter.messages(), QStringList{"你必须选择不同的学校才能对学生进行转学!"});
    EXPECT_EQ(changeRows(), 0);
}

// Runs the whole path: hub command, form, confirmation and report. One of the three students has a
// kind that cannot be lent and must not stop the others.
TEST_F(MoveWindow, LendingFromTheHubReportsEachStudentAndEmptiesTheSelection)
{
    openHub({QStringLiteral("张三"), QStringLiteral("孙九"), QStringLiteral("李四")});
    QStringList lines;
    // Fills in the form as a user would. It runs inside runChange(), so the confirmation is queued
    // just before OK is clicked.
    seams.modal.on("TDBorrowOutClassF", [this](QDialog& d) {
        auto& f = static_cast<TDBorrowOutClassF&>(d);
        // Year and month keep the clock's values, which makes the date 2026-03-01.
        f.BornDate3->setText(QStringLiteral("1"));
        f.LeaveDateEdit(f.BornDate3);
        f.TreeView1->setCurrentItem(node(f.TreeView1, QStringLiteral("八中1班")));
        // Emptied on purpose: the note is then stored as an empty string and not as null.
        f.Memo1->setPlainText(QString());
        seams.prompter.yes();
        f.Button1->click();
        return f.result();
    });
    seams.modal.on("TDProcessInfoF", [&lines](QDialog& d) {
        lines = static_cast<TDProcessInfoF&>(d).lines();
        return int(QDialog::Accepted);
    });
    hub->runChange(QStringLiteral("BorrowOutClass"));
    // Two opening lines, three students and two closing lines.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(0), "开始对 3 个学生进行借读处理……");
    // From the last selected to the first, in list order (sorted by number).
    EXPECT_EQ(lines.at(2), "学生 [孙九] 不为当前就读学生，不能进行借读处理！");
    // Numbers are given in processing order, so 李四 gets B001 before 张三 gets B002; the refused
    // student uses up none.
    EXPECT_EQ(lines.at(3), "学生 [李四] 已成功进行借读处理,新学号为[B001]！");
    EXPECT_EQ(lines.at(4), "学生 [张三] 已成功进行借读处理,新学号为[B002]！");
    // The total counts the selected students, including the one that was refused.
    EXPECT_EQ(lines.at(6), "对 [3] 个学生借读处理结束！");
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XOutClassJ Where Note=''")), 2);
    // State 102 was not passed by the test; the form supplies it for a lent student.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where StudentKind=3 and State=102")), 2);
    EXPECT_EQ(journal("借出").value("UnconvDate").toDate(), QDate(2026, 3, 1));
}

// Open records of the three return wizards.
struct Returns : Moves {
    // Inserts an open record and returns its ID. The highest ID is the new row because nothing
    // else writes at that moment. The table name is put into the text, since a placeholder can
    // stand only for a value.
    int record(const char* table, const char* no, const char* name, const char* src)
    {
        c->execute(QStringLiteral("Insert Into %1 (ClassID, StudentNo, Name, SrcClass) Values (:C, :N, :M, :S)")
                       .arg(QLatin1String(table)),
                   {{"C", classA}, {"N", QString::fromUtf8(no)}, {"M", QString::fromUtf8(name)}, {"S", QString::fromUtf8(src)}});
        return c->scalar(QStringLiteral("Select Max(ID) From %1").arg(QLatin1String(table))).toInt();
    }
    // Hides the function of the same name in Moves, which is why some tests write Moves::input.
    // names and values run in parallel: the date at 0, the class at 1 and, if given, the note at
    // 2. An empty note is left out altogether, so the stored column stays null.
    ReturnInput input(int id, int cls, const QString& clsName, const QString& date, const QString& note = {})
    {
        ReturnInput in;
        in.recordId = id;
        in.classId = cls;
        in.className = clsName;
        in.names = {QStringLiteral("ResumeDate"), QStringLiteral("ToClass")};
        in.values = {date, clsName};
        if (!note.isEmpty()) {
            in.noteIndex = 2;
            in.names << QStringLiteral("Note");
            in.values << note;
        }
        in.stateId = 101;
        in.today = Today;
        return in;
    }
};

// Both students are suspended from the same class. One returns to it and keeps S009, the other
// enters classB and is numbered by that class's rule.
TEST_F(Returns, ResumptionKeepsTheNumberOnlyInTheSameClass)
{
    // The fixture has 张三 as attending, so both are brought to the suspended state first.
    c->execute(QStringLiteral("Update XStudents Set StudentKind=2, State=104 Where Name In ('孙九','张三')"));
    const int a = record("XStopClass", "S009", "孙九", "一年级1班");
    const int b = record("XStopClass", "S001", "张三", "一年级1班");
    const ReturnResult same = ApplyReturn(c, ReturnKind::Resume, input(a, classA, "一年级1班", text::shortDate(QDate(2026, 3, 1))));
    EXPECT_EQ(same.studentNo, "S009");
    const ReturnResult other = ApplyReturn(c, ReturnKind::Resume, input(b, classB, "八中1班", text::shortDate(QDate(2026, 3, 1)), "好转"));
    EXPECT_EQ(other.studentNo, "B001");
    const QVariantMap st = row(QStringLiteral("Select * From XStudents Where Name='张三'"));
    EXPECT_EQ(st["ClassID"].toInt(), classB);
    EXPECT_EQ(st["StudentKind"].toInt(), 1);
    EXPECT_EQ(st["State"].toInt(), 101);
    // A resumption writes no entry date; a recovery does, as the next test shows.
    EXPECT_TRUE(st["InSchoolDate"].isNull());
    // Both source records are now marked as closed, whichever class the students went to.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStopClass Where IsResume=1")), 2);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XResumeClass Where ToClass='八中1班' and "
                                   "StudentNo='B001' and Note='好转'")),
              1);
    const QVariantMap j = row(QStringLiteral("Select * From XUnconvty Where StudentNo='S009'"));
    EXPECT_EQ(j["UnconvKind"], "复学");
    EXPECT_EQ(j["SrcClass"], "一年级1班");
    EXPECT_EQ(j["DstClass"], "一年级1班");
    EXPECT_TRUE(j["Note"].isNull());
    EXPECT_EQ(row(QStringLiteral("Select Note From XUnconvty Where StudentNo='B001'"))["Note"], "好转");
    // A closed record cannot be closed twice.
    EXPECT_THROW(ApplyReturn(c, ReturnKind::Resume, input(a, classA, "一年级1班", text::shortDate(QDate(2026, 3, 1)))), db::Error);
}

TEST_F(Returns, RecoveryAndReturnAndAMissingStudent)
{
    const int lost = record("XLost", "S002", "李四", "一年级1班");
    ReturnInput in = input(lost, classB, "八中1班", text::shortDate(QDate(2026, 2, 20)));
    // The recovery table has its own name for the date column, so the first entry is replaced; its
    // value stays in place.
    in.names[0] = QStringLiteral("UnLostDate");
    EXPECT_EQ(ApplyReturn(c, ReturnKind::Recover, in).studentNo, "B001");
    EXPECT_EQ(row(QStringLiteral("Select InSchoolDate From XStudents Where Name='李四'"))["InSchoolDate"].toDate(),
              QDate(2026, 2, 20));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnLost Where UnLostDate Is Not Null")), 1);

    // Written by hand because record() does not fill the target school.
    c->execute(QStringLiteral("Insert Into XOutClassJ (ClassID, StudentNo, Name, SrcClass, [To]) Values "
                              "(:C, 'S008', '周八', '一年级1班', '八中')"),
               {{"C", classA}});
    const int lent = c->scalar(QStringLiteral("Select Max(ID) From XOutClassJ")).toInt();
    // A return from lending needs no names or values: the class comes from the record and the date
    // from today.
    ReturnInput back;
    back.recordId = lent;
    back.stateId = 101;
    back.today = Today;
    // The student goes back to the old class, so the number does not change.
    EXPECT_EQ(ApplyReturn(c, ReturnKind::ReturnLent, back).studentNo, "S008");
    const QVariantMap st = row(QStringLiteral("Select * From XStudents Where Name='周八'"));
    EXPECT_EQ(st["StudentKind"].toInt(), 1);
    EXPECT_EQ(st["ClassID"].toInt(), classA);
    const QVariantMap j = row(QStringLiteral("Select * From XUnconvty Where UnconvKind='借出返校'"));
    EXPECT_EQ(j["UnconvDate"].toDate(), Today);
    // The journal reads in the direction of the return, from the borrowing school to the home
    // class.
    EXPECT_EQ(j["SrcClass"], "八中");
    EXPECT_EQ(j["DstClass"], "一年级1班");
    EXPECT_EQ(j["ClassID"].toInt(), classA);

    // A record whose student is gone: nothing written, the record stays open.
    const int gone = record("XStopClass", "S777", "无名", "一年级1班");
    // Earlier steps of this test wrote journal rows, so the count is compared with this value and
    // not with 0.
    const int rows = count(QStringLiteral("Select Count(*) From XUnconvty"));
    EXPECT_THROW(ApplyReturn(c, ReturnKind::Resume, input(gone, classA, "一年级1班", text::shortDate(QDate(2026, 3, 1)))), db::Error);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty")), rows);
    // The first part closed a loss and the second a lending, so a row here could come only from
    // the failed resumption.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XResumeClass")), 0);
    // The record can be tried again, since closing it is undone along with the rest.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStopClass Where IsResume=0")), 1);
}

// Walks through the wizard: choose records, set the values, confirm. Moving the whole block
// reverses it, and the report must follow the reversed order.
TEST_F(Returns, ResumptionWizardMovesBlocksReversedAndProcessesInThatOrder)
{
    record("XStopClass", "S001", "张三", "一年级1班");
    record("XStopClass", "S002", "李四", "一年级1班");
    record("XStopClass", "S009", "孙九", "一年级1班");
    TDReClassF w;
    ASSERT_EQ(w.SourceView->count(), 3);
    EXPECT_EQ(w.SourceView->item(0).caption, "[S001]张三");
    // Next is off until a record has been moved to the right-hand list.
    EXPECT_FALSE(w.BtnNext->isEnabled());
    w.MoveRight(true);
    ASSERT_EQ(w.DesView->count(), 3);
    EXPECT_EQ(w.DesView->item(0).caption, "[S009]孙九");
    EXPECT_EQ(w.DesView->item(2).caption, "[S001]张三");
    EXPECT_TRUE(w.BtnNext->isEnabled());
    w.NextPage();
    EXPECT_EQ(w.Pages->currentIndex(), 1);
    // The mark of a value that has not been set yet.
    EXPECT_EQ(w.PropertyValue("ResumeDate"), "[未录入复学属性]");

    w.Execute(); // nothing set
    w.SetPropertyValue("ResumeDate", "2026-13-40");
    // The class is set now, so the next attempt passes the check for missing values and stops at
    // the date.
    w.PickClass(classA, QStringLiteral("一年级1班"));
    w.Execute(); // a date that is none
    // One message per attempt, in that order; neither attempt reached the confirmation, and no
    // journal row was written.
    EXPECT_EQ(seams.prompter.messages(),
              (QStringList{"您必须设置备注外的各项复学属性值!", "您录入的日期型数据有误，请重新录入！"}));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty")), 0);

    w.SetPropertyValue("ResumeDate", text::shortDate(QDate(2026, 3, 1)));
    QStringList lines;
    seams.modal.on("TDProcessInfoF", [&lines](QDialog& d) {
        lines = static_cast<TDProcessInfoF&>(d).lines();
        return int(QDialog::Accepted);
    });
    // Queued now, since this is the first attempt that gets as far as the question.
    seams.prompter.yes();
    w.Execute();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(0), "开始对 [3 ] 个学生进行复学处理……");
    // The students return to their own class, so the number reported as new is the old one.
    EXPECT_EQ(lines.at(2), "学生 [孙九] 已成功进行复学处理！新编学号为 [S009] 。");
    EXPECT_EQ(lines.at(4), "学生 [张三] 已成功进行复学处理！新编学号为 [S001] 。");
    EXPECT_EQ(lines.at(6), "[3] 个学生复学处理结束！");
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // The record keeps the class name; the hint stays in the popup.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XResumeClass Where ToClass='一年级1班'")), 3);
    // The next opening lists none of them.
    TDReClassF again;
    EXPECT_EQ(again.SourceView->count(), 0);
}

TEST_F(Returns, WindowsRender)
{
    // Gives the first wizard one row, which it needs to reach its second page.
    record("XLost", "S002", "李四", "一年级1班");
    // If the variable is not set, the windows are still built and shown, but no pictures are
    // saved.
    const QString dir = QString::fromLocal8Bit(qgetenv("HV_SHOTS"));
    TDcallbackF w;
    w.show();
    TDReSchoolF r;
    r.show();
    // This wizard's button reads OK from the start, as a return from lending has no values to ask
    // for.
    EXPECT_EQ(r.BtnNext->text(), "确定(&O)");
    // The form can be built without a list and a tree.
    TDChangeShoolF m(nullptr, nullptr);
    m.show();
    if (!dir.isEmpty()) {
        w.grab().save(dir + "/callback1.png");
        w.MoveRight(true);
        w.NextPage();
        w.grab().save(dir + "/callback2.png");
        r.grab().save(dir + "/reschool.png");
        m.grab().save(dir + "/changeshool.png");
    }
}

// The lists of a return wizard show classes, schools and dates whole.
TEST_F(Returns, ListsShowTheirTextsWhole)
{
    const int id = record("XOutClassJ", "S001", "张三", "一年级1班");
    // record() leaves the school empty. The long name is set here, with the column quoted because
    // To is an SQL keyword.
    c->execute(QStringLiteral("Update XOutClassJ Set \"To\"=:T Where ID=:I"),
               {{"T", QStringLiteral("北京市海淀区实验中学附属小学第二分校")}, {"I", id}});
    TDReSchoolF r;
    r.show();
    ASSERT_EQ(r.SourceView->count(), 1);
    QTreeView* v = r.SourceView->reportView();
    const QStringList texts{QStringLiteral("[S001]张三"), QStringLiteral("一年级1班"),
                            QStringLiteral("北京市海淀区实验中学附属小学第二分校")};
    // The column must be wider than its text, not just equal, so that the cell's margins do not
    // cut it off.
    for (int col = 0; col < 3; ++col)
        EXPECT_GT(v->columnWidth(col), v->fontMetrics().horizontalAdvance(texts[col])) << col;
}

// The class row's popup offers class names, each with its hint; picking one stores the name.
TEST_F(Returns, ClassPickStoresTheClassName)
{
    record("XLost", "S002", "李四", "一年级1班");
    TDcallbackF w;
    w.MoveRight(true);
    w.NextPage();
    // F3 holds the property's name, so the row is found without relying on its position.
    ASSERT_TRUE(w.ClientDataSet1.locate(QStringLiteral("F3"), QStringLiteral("ToClass")));
    // Record numbers count from 1 and model rows from 0; column 1 holds the value. The popup is
    // built for this cell.
    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(w.ClientDataSet1.recNo() - 1, 1));
    QMenu* m = w.BuildValuePopup();
    ASSERT_NE(m, nullptr);
    QAction* pick = nullptr;
    // The class name is the entry's text and the hint is its tool tip, so the hint cannot end up
    // in the stored value.
    for (QAction* a : m->actions())
        if (a->text() == QStringLiteral("八中1班"))
            pick = a;
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->toolTip(), QStringLiteral("编入班级[八中1班]。"));
    pick->trigger();
    EXPECT_EQ(w.PropertyValue("ToClass"), QStringLiteral("八中1班"));
}

// A student with an open record who then leaves the school for good: the record is closed with the
// student's removal, and a record whose student is gone is not offered.
TEST_F(Returns, RemovingAStudentClosesItsOpenRecords)
{
    const int suspended = record("XStopClass", "S009", "孙九", "一年级1班");
    const int lent = record("XOutClassJ", "S008", "周八", "一年级1班");
    record("XLost", "S777", "无名", "一年级1班"); // an old record whose student was removed before
    // The ID is looked up while the row still exists, before the call removes it.
    EXPECT_TRUE(CancelRegistration(c, {idOf("孙九"), "孙九", "S009"}, Today));
    EXPECT_EQ(count(QStringLiteral("Select IsResume From XStopClass Where ID=:I"), {{"I", suspended}}), 1);
    // A transfer gives a new number under which no return would find the student.
    ASSERT_TRUE(ApplySchoolMove(c, SchoolMove::Transfer, Moves::input("周八", "S008")));
    EXPECT_EQ(count(QStringLiteral("Select IsReSchool From XOutClassJ Where ID=:I"), {{"I", lent}}), 1);
    TDReClassF resume;
    TDcallbackF recover;
    TDReSchoolF back;
    // A count cannot be negative, so a sum of 0 means that all three lists are empty. Two records
    // were closed above, and the third is left out because its student is gone.
    EXPECT_EQ(resume.SourceView->count() + recover.SourceView->count() + back.SourceView->count(), 0);
    // One row for the cancellation and one for the leaving side of the transfer.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty Where UnconvKind In ('学籍注销', '转出')")), 2);
}

// Lent to another school of the database and brought back: the copy there ends in the same unit.
TEST_F(Returns, ReturnOfALendingEndsTheCopyInTheBorrowingSchool)
{
    // Kept for later: the copy is gone after the return, and its number is needed to check the
    // journal.
    const std::optional<QString> copyNo = ApplySchoolMove(c, SchoolMove::Lending, Moves::input("张三", "S001"));
    ASSERT_TRUE(copyNo);
    ASSERT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where Name='张三'")), 2);
    TDReSchoolF w;
    ASSERT_EQ(w.SourceView->count(), 1);
    ReturnInput back;
    // The list item carries the ID of its record, the same value the wizard works with.
    back.recordId = *w.SourceView->item(0).dataAs<int>();
    back.stateId = 101;
    back.today = Today;
    EXPECT_EQ(ApplyReturn(c, ReturnKind::ReturnLent, back).studentNo, "S001");
    // The name is enough for this lookup only if the copy is gone, which the count after it
    // confirms.
    const QVariantMap st = row(QStringLiteral("Select * From XStudents Where Name='张三'"));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where Name='张三'")), 1);
    EXPECT_EQ(st["ClassID"].toInt(), classA);
    EXPECT_EQ(st["StudentKind"].toInt(), 1);
    // The return writes two rows of this kind; the class picks the one for the borrowing school.
    const QVariantMap end = row(QStringLiteral("Select * From XUnconvty Where UnconvKind='借出返校' and ClassID=:C"),
                                {{"C", classB}});
    EXPECT_EQ(end["StudentNo"], *copyNo);
    // This side names the borrowing class itself, not the school.
    EXPECT_EQ(end["SrcClass"], "八中1班");
    EXPECT_EQ(end["DstClass"], "一年级1班");
    EXPECT_EQ(end["ChangeKind"].toInt(), 2);
    // One row for each school. In the earlier test, where no copy existed, the home side alone was
    // looked at.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XUnconvty Where UnconvKind='借出返校'")), 2);
}

} // namespace
