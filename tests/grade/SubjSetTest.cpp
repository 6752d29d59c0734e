/*
 * Tests the window that edits an exam's subjects, or those of the template, together with its
 * formula editor. Fixture opens a grade data module on its own Installation, and its helpers
 * insert rows, build a sample exam and open the window on it. Tests then work the list, the panel
 * and the commands, press OK and read the tables back. Edits stay in the window until OK; a
 * successful save for a real exam brings the subjects, the teacher rows and the columns of the
 * exam's grade table into line, while a refused or failed one must leave all three as they were.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamTables.h"
#include "grade/subjects/LExprEdt.h"
#include "grade/shell/LMain.h"
#include "grade/subjects/LSubjSet.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTextCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// The order of the members matters: dml is built from inst.path(), c points into dml, and w is
// declared last so that the window is destroyed before the data module it works on.
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    std::unique_ptr<TLSubjSetF> w;

    // An expectation, because the fatal ASSERT macros return from the function and cannot be used
    // in a constructor.
    Fixture() { EXPECT_TRUE(dml.open()); }

    QVariant value(const QString& sql, const QVariantMap& p = {}) { return c->scalar(sql, p); }
    int count(const QString& sql) { return value(sql).toInt(); }

    // Replaces a window opened earlier, so a reference from a previous call is no longer valid.
    TLSubjSetF& open(const TExamInfo& exam)
    {
        w = std::make_unique<TLSubjSetF>();
        w->SetExam(exam);
        return *w;
    }
    // Lists the captions from top to bottom, so comparing the result checks the order of the
    // subjects as well as their names.
    QStringList captions() const
    {
        QStringList out;
        for (int r = 0; r < w->ListView1->count(); ++r)
            out << w->ListView1->item(r).caption;
        return out;
    }
    // Clears the old selection first, so that the given row is the only one asked for. The change
    // of row also makes the window store its panel in the subject being left, which the panel test
    // relies on.
    void select(int row)
    {
        w->ListView1->clearSelection();
        w->ListView1->setCurrentRow(row);
        w->ListView1->setSelected(row, true);
    }
    // Adds a top-level unit with the same text in UnitCode and UnitCode_c. The ID is read back as
    // the highest one, so it relies on IDs that rise with each insert.
    int addClass(const QString& code)
    {
        c->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                  "Values (:C, :C, '0', 1, 1)"),
                   {{QStringLiteral("C"), code}});
        return value(QStringLiteral("Select Max(ID) From XClassStru")).toInt();
    }
    // Inserts a subject directly, past the window's checks, so a test can start from a formula
    // that the window would refuse. The data type is derived from kind to keep the two in
    // agreement. CalculateExpr gets the marker 'kept', by which a test can see whether a save left
    // that column alone; expr goes into CalculateExpr_c.
    int addSubject(int exam, int index, const QString& name, int kind, int inputKind = 0, const QString& expr = {})
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, ExcellencePoint, GoodPoint, MiddlingPoint, "
                                  "PassPoint, FailPoint, MinValue, InputKind, CalculateExpr_c, CalculateWhere_c, "
                                  "CalculateExpr, CalculateWhere) Values (:E, :I, :N0, :N, :K, :T, 1, 100, 90, 80, 70, "
                                  "60, 40, 0, :IK, :X, '', 'kept', '')"),
                   {{"E", exam}, {"I", index}, {"N0", QStringLiteral("Subject%1").arg(index)}, {"N", name},
                    {"K", kind}, {"T", SubjectDataTypeOf(kind)}, {"IK", inputKind}, {"X", expr}});
        return value(QStringLiteral("Select Max(ID) From CSubjects")).toInt();
    }

    // An exam with 语文, 数学 (numbers) and 评语 (text), home addresses, two students, teachers of one class.
    TExamInfo makeExam(bool homeAddress, int* classA = nullptr, int* classB = nullptr)
    {
        c->execute(QStringLiteral("Insert Into CExam (ExamName, ExamOvered) Values ('期中考试', 0)"));
        TExamInfo exam;
        exam.ID = value(QStringLiteral("Select Max(ID) From CExam")).toInt();
        exam.ExamName = QStringLiteral("期中考试");
        exam.GradeTableName = GradeTableNameOf(exam.ID);
        c->execute(QStringLiteral("Update CExam Set GradeTableName=:T"), {{"T", exam.GradeTableName}});
        // Both classes exist, but only the first gets teachers and students. A save that adds
        // teacher rows for every class can therefore be told from one that copies the rows already
        // there.
        const int a = addClass(QStringLiteral("9001")), b = addClass(QStringLiteral("9002"));
        if (classA)
            *classA = a;
        if (classB)
            *classB = b;
        QList<TSubjectInfo> subjects;
        for (const auto& [name, kind] : {std::pair{"语文", 0}, std::pair{"数学", 0}, std::pair{"评语", 1}}) {
            // The list's size before the append serves as the index, so the three subjects get 0,
            // 1 and 2.
            const int id = addSubject(exam.ID, int(subjects.size()), QString::fromUtf8(name), kind);
            TSubjectInfo s;
            s.SubjectName_c = QString::fromUtf8(name);
            s.SubjectKind = kind;
            subjects << s;
            c->execute(QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID, TeacherName) Values (:E, :C, :S, '王老师')"),
                       {{"E", exam.ID}, {"C", a}, {"S", id}});
        }
        // Needs the finished subject list, since each subject becomes a column of the grade table.
        c->execute(GradeTableDefinition(exam.GradeTableName, homeAddress, subjects));
        for (const QString& index : GradeTableIndexes(exam.GradeTableName))
            c->execute(index);
        // A table name cannot be bound as a parameter, so it is quoted and placed in the statement
        // text.
        const QString t = db::quoteName(exam.GradeTableName);
        // Column and value each bring their own trailing comma, or are both empty, so the two
        // lists of the insert stay aligned with and without the address.
        const QString home = homeAddress ? QStringLiteral("HomeAddress, ") : QString();
        const QString homeValue = homeAddress ? QStringLiteral("'东街1号', ") : QString();
        // The IDs 5 and 9 leave a gap on purpose of comparison: a rebuild that numbered the rows
        // afresh would be noticed.
        c->execute(QStringLiteral("Insert Into %1 (ID, StudentID, ClassID, Name, StudentNo, %2ExamNumber, State, \"语文\", \"数学\", \"评语\") "
                                  "Values (5, 11, %3, '张三', '001', %4'K01', 1, 85.5, 90, '优')")
                       .arg(t, home, QString::number(a), homeValue));
        c->execute(QStringLiteral("Insert Into %1 (ID, StudentID, ClassID, Name, StudentNo, %2ExamNumber, State, \"语文\", \"数学\", \"评语\") "
                                  "Values (9, 12, %3, '李四', '002', %4'K02', 1, 70, 60, '良')")
                       .arg(t, home, QString::number(a), homeValue));
        return exam;
    }
    // The window tells the template from a real exam by this ID; the other fields keep their
    // defaults.
    TExamInfo templ() const
    {
        TExamInfo e;
        e.ID = TemplateExamID;
        return e;
    }
};

} // namespace

TEST(SubjSet, EmptyTemplateShowsThePlaceholderAndOkWritesNothing)
{
    Fixture f;
    // The installation comes with template subjects, so they are removed to reach the empty state.
    f.c->execute(QStringLiteral("Delete From CSubjects where ExamID=-1"));
    TLSubjSetF& w = f.open(f.templ());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("考试科目模板配置"));
    ASSERT_EQ(w.ListView1->count(), 1);
    EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("没有考试科目！"));
    EXPECT_EQ(w.ListView1->item(0).imageIndex, 1);
    // The placeholder carries no subject data, which sets it apart from a real row. OK must not
    // save it as a subject.
    EXPECT_FALSE(w.ListView1->item(0).data);
    // the panel's defaults
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("考试"));
    QStringList numbers;
    for (QLineEdit* e : {w.Edit1, w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit7, w.Edit8})
        numbers << e->text();
    EXPECT_EQ(numbers.join(','), QStringLiteral("1,100,90,80,70,60,40,0"));
    w.Button1->click();
    EXPECT_FALSE(w.SubjectsSaved);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1")), 0);
}

TEST(SubjSet, NewTemplateSubjectsTakeDefaultsAndTheirDraggedOrder)
{
    Fixture f;
    f.c->execute(QStringLiteral("Delete From CSubjects where ExamID=-1"));
    // With a class present, the zero teacher rows at the end show that the template gets none, and
    // not merely that there was no class to add them for.
    f.addClass(QStringLiteral("9001"));
    TLSubjSetF& w = f.open(f.templ());
    for (int i = 0; i < 3; ++i)
        w.N1->trigger();
    EXPECT_EQ(f.captions(), (QStringList{"新考试科目1", "新考试科目2", "新考试科目3"}));
    f.select(2);
    // Moves the third row to the top, which turns the order 1, 2, 3 into 3, 1, 2. The save then
    // numbers by position, so 新考试科目3 gets index 0 and the name Subject0.
    w.moveSubject(2, 0);
    w.Button1->click();
    ASSERT_TRUE(w.SubjectsSaved);
    db::Query q(f.c);
    q.setSql(QStringLiteral("Select * From CSubjects where ExamID=-1 order by SubjectIndex"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (const char* n : {"SubjectIndex", "SubjectName", "SubjectName_c", "SubjectDataType", "DecimalDigits",
                              "MaxValue", "ExcellencePoint", "GoodPoint", "MiddlingPoint", "PassPoint", "FailPoint",
                              "MinValue", "InputKind"})
            r << q.fieldByName(QLatin1String(n)).asString();
        rows << r.join(' ');
    }
    EXPECT_EQ(rows, (QStringList{"0 Subject0 新考试科目3 数值 1 100 90 80 70 60 40 0 0",
                                 "1 Subject1 新考试科目1 数值 1 100 90 80 70 60 40 0 0",
                                 "2 Subject2 新考试科目2 数值 1 100 90 80 70 60 40 0 0"}));
    // A null would not match the comparison with '', so this also shows that the unset formula
    // columns hold empty strings.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1 and CalculateExpr='' and CalculateWhere_c=''")), 3);
    // the template has no teachers and no grade table
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers")), 0);
    EXPECT_FALSE(f.c->tableExists(QStringLiteral("CGradeScore-1")));
}

TEST(SubjSet, KindAndInputKindEnableTheirFields)
{
    Fixture f;
    TLSubjSetF& w = f.open(f.templ());
    ASSERT_GT(w.ListView1->count(), 0);
    // numbers is expected for kind 0 only. formula needs kind 0 together with input 1, so a text
    // subject has no formula whatever its input kind: {1, 1} gives false for both.
    struct Case {
        int kind, input;
        bool numbers, formula;
    } cases[] = {{1, 0, false, false}, {1, 1, false, false}, {0, 1, true, true}, {0, 0, true, false}};
    // All cases use one window, so going from the text cases to {0, 1} also checks that disabled
    // fields are enabled again.
    for (const Case& k : cases) {
        w.ComboBox1->setCurrentIndex(k.kind);
        w.ComboBox2->setCurrentIndex(k.input);
        EXPECT_EQ(w.Edit2->isEnabled(), k.numbers);
        EXPECT_EQ(w.Edit8->isEnabled(), k.numbers);
        EXPECT_EQ(w.ComboBox2->isEnabled(), k.numbers);
        EXPECT_EQ(w.Memo1->isEnabled(), k.formula);
        EXPECT_EQ(w.LabelDefine->isEnabled(), k.formula);
        EXPECT_EQ(w.LabelClear->isEnabled(), k.formula);
    }
}

TEST(SubjSet, PanelStaysWithItsSubjectAndRenamesAreChecked)
{
    Fixture f;
    TLSubjSetF& w = f.open(f.templ());
    ASSERT_GE(w.ListView1->count(), 2);
    const QString first = w.ListView1->item(0).caption, second = w.ListView1->item(1).caption;
    // The 150 belongs to the first subject. Row 1 must show its own 100, and coming back must show
    // 150 again, though nothing has been saved to the database.
    w.Edit2->setText(QStringLiteral("150"));
    f.select(1);
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("100"));
    f.select(0);
    EXPECT_EQ(w.Edit2->text(), QStringLiteral("150"));

    // a number field holding no whole number keeps its subject current
    w.Edit3->setText(QStringLiteral("9.5"));
    f.select(1);
    EXPECT_TRUE(f.seams.prompter.saw(QStringLiteral("“9.5”不是有效的整数值。")));
    // CurrentSubjectID still names the first subject, so the panel and the subject it will be
    // stored in have not come apart.
    EXPECT_EQ(w.ListView1->item(0).dataAs<TSubjectInfo>()->ID, w.CurrentSubjectID);
    // Puts a whole number back, so that the panel can be stored again when a later step leaves the
    // row.
    w.Edit3->setText(QStringLiteral("90"));

    // a name in use reverts to the subject's name
    f.seams.prompter.clear();
    // The second subject's name is already taken, so the edit is refused and the caption returns
    // to the old one.
    EXPECT_FALSE(w.ListView1->finishEdit(0, second));
    EXPECT_EQ(w.ListView1->item(0).caption, first);
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"此科目已经存在，请重新命名考试科目！"});
    w.ListView1->finishEdit(0, QStringLiteral("国语"));
    EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("国语"));
    // leaving a name as it was is no clash with itself
    f.seams.prompter.clear();
    w.ListView1->finishEdit(0, QStringLiteral("国语"));
    EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("国语"));
    EXPECT_TRUE(f.seams.prompter.messages().isEmpty());

    // deleting asks first
    const int before = w.ListView1->count();
    f.select(0);
    // Sets the answer before the question is asked. With no the row count is unchanged; with yes
    // it falls by one.
    f.seams.prompter.no();
    w.N3->trigger();
    EXPECT_EQ(w.ListView1->count(), before);
    f.seams.prompter.yes();
    w.N3->trigger();
    EXPECT_EQ(w.ListView1->count(), before - 1);
    // -1 stands for no current subject, so the panel's contents cannot be stored in the deleted
    // one.
    EXPECT_EQ(w.CurrentSubjectID, -1);
}

// OK reached by its shortcut while a new subject's name is still in its editor: the typed name is saved.
TEST(SubjSet, ANameStillBeingTypedIsSavedByOk)
{
    Fixture f;
    TLSubjSetF& w = f.open(f.templ());
    // The window has to be shown, because the search below picks the editor by isVisible, which is
    // false for a child of a hidden window.
    w.show();
    w.AddSubjectClick(); // opens the name's editor
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : w.ListView1->view()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("科学"));
    // OK has to close the open editor and take over its text before it collects the subjects.
    w.OKClick();
    ASSERT_TRUE(w.SubjectsSaved);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1 and SubjectName_c='科学'")), 1);
    // No row with the default name may exist, so the typed name replaced it and was not saved as
    // an additional subject.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=-1 and SubjectName_c like '新考试科目%'")), 0);
}

TEST(SubjSet, ExamSubjectChangesKeepTeachersAndGradesInStep)
{
    Fixture f;
    int a = 0, b = 0;
    // Includes the home address, so the test also covers keeping the optional column through the
    // rebuild.
    const TExamInfo exam = f.makeExam(true, &a, &b);
    TLSubjSetF& w = f.open(exam);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("期中考试"));
    ASSERT_EQ(f.captions(), (QStringList{"语文", "数学", "评语"}));
    // The IDs are looked up before the save, since 数学 can no longer be found by name afterwards.
    const int chinese = f.value(QStringLiteral("Select ID From CSubjects where SubjectName_c='语文' and ExamID=%1").arg(exam.ID)).toInt();
    const int maths = f.value(QStringLiteral("Select ID From CSubjects where SubjectName_c='数学' and ExamID=%1").arg(exam.ID)).toInt();
    // 数学 goes, 评语 is renamed, a subject is added
    f.select(1);
    f.seams.prompter.yes();
    w.N3->trigger();
    // Deleting 数学 moved 评语 up from row 2 to row 1, so this renames 评语.
    w.ListView1->finishEdit(1, QStringLiteral("操行"));
    w.N1->trigger();
    w.Button1->click();
    ASSERT_TRUE(w.SubjectsSaved);
    EXPECT_FALSE(f.seams.prompter.saw(QStringLiteral("错误")));

    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where SubjectID=%1").arg(maths)), 0);
    // the kept subject keeps its teacher rows; new subjects get one row per class
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where SubjectID=%1 and TeacherName='王老师'").arg(chinese)), 1);
    // A renamed subject is treated like a new one: 操行 has rows without a teacher for both classes,
    // and the 王老师 entry of 评语 is not carried over.
    for (const char* name : {"操行", "新考试科目1"}) {
        const int id = f.value(QStringLiteral("Select ID From CSubjects where SubjectName_c=:N and ExamID=:E"), {{"N", QString::fromUtf8(name)}, {"E", exam.ID}}).toInt();
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where ExamID=%1 and SubjectID=%2 and TeacherName is null and ClassID in (%3,%4)")
                              .arg(exam.ID).arg(id).arg(a).arg(b)),
                  2)
            << name;
    }
    // Three subjects less the deleted one plus the added one makes three again, so no old row is
    // left behind.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=%1").arg(exam.ID)), 3);
    // The marker from addSubject is still there, so saving an unchanged subject does not overwrite
    // this column.
    EXPECT_EQ(f.value(QStringLiteral("Select CalculateExpr From CSubjects where ID=%1").arg(chinese)).toString(),
              QStringLiteral("kept"));

    const QString t = db::quoteName(exam.GradeTableName);
    // The fixed columns come first, followed by one column for each subject in list order.
    EXPECT_EQ(f.c->fieldNames(exam.GradeTableName),
              (QStringList{"ID", "StudentID", "ClassID", "Name", "StudentNo", "HomeAddress", "ExamNumber", "State", "语文",
                           "操行", "新考试科目1"}));
    db::Query q(f.c);
    q.setSql(QStringLiteral("Select * From %1 order by ID").arg(t));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList r;
        for (const QString& n : f.c->fieldNames(exam.GradeTableName))
            r << q.fieldByName(n).asString();
        rows << r.join('|');
    }
    // The IDs 5 and 9, the student data and the 语文 grades survive. The two empty fields at the end
    // are 操行 and 新考试科目1: the text grades of 评语 are not moved to its new name.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("5|11|%1|张三|001|东街1号|K01|1|85.5||").arg(a),
                                 QStringLiteral("9|12|%1|李四|002|东街1号|K02|1|70||").arg(a)}));
    // The rebuild must not leave a second table behind under this name.
    EXPECT_FALSE(f.c->tableExists(exam.GradeTableName + QStringLiteral("ReStru")));
    // SQLite drops a table's indexes along with the table, so a rebuilt grade table has its full
    // set only if the indexes are made again.
    EXPECT_EQ(f.value(QStringLiteral("Select Count(*) From sqlite_master where type='index' and tbl_name=:T"),
                      {{"T", exam.GradeTableName}})
                  .toInt(),
              4);
}

TEST(SubjSet, AFailingRebuildLeavesSubjectsTeachersAndGradesAsTheyWere)
{
    Fixture f;
    const TExamInfo exam = f.makeExam(false);
    TLSubjSetF& w = f.open(exam);
    // two names the engine takes for one column, handed past the window's own check
    QList<TSubjectInfo> list = w.subjects();
    // list is a copy, so these names reach the save function without changing the window. SQLite
    // compares ASCII column names without regard to case, so "A" and "a" cannot both be columns of
    // one table.
    list[0].SubjectName_c = QStringLiteral("A");
    list[1].SubjectName_c = QStringLiteral("a");
    EXPECT_ANY_THROW(SaveExamSubjects(f.dml.LQySubjects, *f.c, exam, list));
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=%1 and SubjectName_c in ('语文','数学','评语')").arg(exam.ID)), 3);
    // One teacher row for each of the three subjects, as makeExam wrote them.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CTeachers where ExamID=%1").arg(exam.ID)), 3);
    // Skips the seven fixed columns ID, StudentID, ClassID, Name, StudentNo, ExamNumber and State.
    // The number holds only without a home address, which would be an eighth.
    EXPECT_EQ(f.c->fieldNames(exam.GradeTableName).mid(7), (QStringList{"语文", "数学", "评语"}));
    // The sample grades are 90 and 60, so a sum of 150 shows that the values are intact as well as
    // the column.
    EXPECT_EQ(f.value(QStringLiteral("Select Sum(\"数学\") From %1").arg(db::quoteName(exam.GradeTableName))).toDouble(), 150);
    EXPECT_FALSE(f.c->tableExists(exam.GradeTableName + QStringLiteral("ReStru")));
    // the window stays usable: a sound change goes through
    w.ListView1->finishEdit(1, QStringLiteral("数学"));
    // The window still holds the original names, so its own save must succeed after the failed
    // call.
    w.Button1->click();
    EXPECT_TRUE(w.SubjectsSaved);
}

TEST(SubjSet, NamesStayUniqueThroughRenamesAddsAndTheSave)
{
    Fixture f;
    const TExamInfo exam = f.makeExam(false);
    TLSubjSetF& w = f.open(exam);
    ASSERT_EQ(f.captions(), (QStringList{"语文", "数学", "评语"}));
    // One edit of a caption: the row, the text typed, the caption expected afterwards, and whether
    // the message about a name in use must appear.
    struct Case {
        int row;
        const char* typed;
        const char* after;
        bool refused;
    };
    // The cases run in order on one window and build on each other. "ART" is refused for row 1
    // only because the case before it named row 2 "Art".
    const Case cases[] = {
        {0, "语文", "语文", false},   // confirmed unchanged: no rename, no message
        {0, "", "语文", false},       // emptied: the name stays
        {0, "数学", "语文", true},    // another subject's name
        {2, "Art", "Art", false},
        {1, "ART", "数学", true},     // the same grade column to the engine
        {2, "ART", "ART", false},     // its own name in other letters is a rename
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a message from an earlier one is not counted again.
        f.seams.prompter.clear();
        w.ListView1->finishEdit(c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(w.ListView1->item(c.row).caption, QString::fromUtf8(c.after)) << c.typed;
        EXPECT_EQ(f.seams.prompter.messages(),
                  c.refused ? QStringList{"此科目已经存在，请重新命名考试科目！"} : QStringList{})
            << c.typed;
    }

    // Adding while a new name is still being edited gives two different names.
    f.seams.prompter.clear();
    // The second call comes while the first new name may still be in its editor. The numbering
    // must take that name into account, which gives 1 and then 2.
    w.N1->trigger();
    w.N1->trigger();
    EXPECT_EQ(f.captions(), (QStringList{"语文", "数学", "ART", "新考试科目1", "新考试科目2"}));
    EXPECT_TRUE(f.seams.prompter.messages().isEmpty());

    // A list that still holds two names for one column is refused before anything is written.
    w.ListView1->item(4).caption = QStringLiteral("art");
    // Setting the caption directly and reporting the change goes round the check made by
    // finishEdit. The clash of "art" with "ART" in row 2 is therefore left for OK to find.
    w.ListView1->itemChanged(4);
    w.Button1->click();
    EXPECT_FALSE(w.SubjectsSaved);
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("科目 “art” 与其他科目重名，请重新命名考试科目！"));
    // The refused row is selected, so the user can see which name to change.
    EXPECT_EQ(w.ListView1->selectedRows(), QList<int>{4});
    // Still the three stored subjects, although the window lists five, so the refusal came before
    // any write.
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where ExamID=%1").arg(exam.ID)), 3);
    EXPECT_EQ(f.c->fieldNames(exam.GradeTableName).mid(7), (QStringList{"语文", "数学", "评语"}));
    w.ListView1->finishEdit(4, QStringLiteral("体育"));
    w.Button1->click();
    EXPECT_TRUE(w.SubjectsSaved);
    EXPECT_EQ(f.c->fieldNames(exam.GradeTableName).mid(7),
              (QStringList{"语文", "数学", "ART", "新考试科目1", "体育"}));
}

TEST(SubjSet, ComputedSubjectsAreCheckedBeforeAnythingIsWritten)
{
    Fixture f;
    const TExamInfo exam = f.makeExam(false);
    // The formula refers to 物理, which is not a subject of this exam, so the check has to fail.
    f.addSubject(exam.ID, 3, QStringLiteral("总分"), 0, 1, QStringLiteral("语文+物理"));
    TLSubjSetF& w = f.open(exam);
    f.select(0);
    w.ListView1->finishEdit(0, QStringLiteral("国文")); // a change that must not reach the database
    w.Button1->click();
    EXPECT_FALSE(w.SubjectsSaved);
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{"科目 “总分” 的计算公式或条件定义有误，请重新设置！"});
    // Row 3 is 总分. Because the refusal selects it, the formula texts set below go to that subject.
    EXPECT_EQ(w.ListView1->selectedRows(), QList<int>{3});
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) From CSubjects where SubjectName_c='国文'")), 0);

    // a sound formula and condition pass; a text subject in the formula does not
    f.seams.prompter.clear();
    // Both names exist now, but 评语 is a text subject and cannot be used in a calculation.
    w.Memo1->setPlainText(QStringLiteral("国文+评语"));
    w.Button1->click();
    EXPECT_FALSE(w.SubjectsSaved);
    // Uses 国文, a name that so far exists only in the window. The check must therefore go by the
    // edited list and not by the stored subjects.
    w.Memo1->setPlainText(QStringLiteral("(国文+数学)/2"));
    w.Memo2->setPlainText(QStringLiteral("国文>=60 and 数学>=60"));
    w.Button1->click();
    EXPECT_TRUE(w.SubjectsSaved);
    EXPECT_EQ(f.value(QStringLiteral("Select CalculateWhere_c From CSubjects where SubjectName_c='总分' and ExamID=%1").arg(exam.ID)).toString(),
              QStringLiteral("国文>=60 and 数学>=60"));
    // A computed subject gets a grade column just as an entered one does.
    EXPECT_TRUE(f.c->fieldExists(exam.GradeTableName, QStringLiteral("总分")));
}

TEST(ExprEdt, KeyPadTargetsAndCheck)
{
    Fixture f;
    const TExamInfo exam = f.makeExam(false);
    f.addSubject(exam.ID, 3, QStringLiteral("总分"), 0, 1);
    TLSubjSetF& w = f.open(exam);
    f.select(3);
    // Set inside the handler and checked at the end; without it the test would pass unnoticed if
    // the editor never opened.
    bool ran = false;
    f.seams.modal.once(QStringLiteral("TLExprEdtF"), [&](QDialog& d) {
        auto& e = static_cast<TLExprEdtF&>(d);
        ran = true;
        EXPECT_EQ(e.windowTitle(), QStringLiteral("公式与条件编辑器"));
        EXPECT_EQ(e.Panel4->text(), QStringLiteral(" “总分”的计算公式"));
        EXPECT_EQ(e.Panel5->text(), QStringLiteral(" “总分”的计算条件"));
        QStringList offered;
        for (int r = 0; r < e.ListView1->count(); ++r)
            offered << e.ListView1->item(r).caption;
        // The text subject 评语 is left out, as it cannot take part in a formula. The subject being
        // defined is offered along with the others.
        EXPECT_EQ(offered, (QStringList{"语文", "数学", "总分"}));
        // There is nothing to accept before the first change; the key presses below enable the
        // button.
        EXPECT_FALSE(e.Button1->isEnabled());
        EXPECT_EQ(e.target(), e.Memo1);
        // Comparison keys belong to conditions, so they are disabled while the formula is the
        // target. Operators such as "+" are available from the start.
        EXPECT_FALSE(e.SpeedButtons.at(18)->isEnabled()); // ">"
        EXPECT_TRUE(e.SpeedButtons.at(12)->isEnabled());  // "+"

        // "。" from the key pad fails the check
        emit e.ListView1->itemDoubleClicked(0);
        // The double click has entered the subject in row 0. Key 10 adds "。" and key 5 the digit
        // 5, giving 语文。5.
        e.SpeedButtons.at(10)->click();
        e.SpeedButtons.at(5)->click();
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("语文。5"));
        EXPECT_TRUE(e.Button1->isEnabled());
        // The failed check shows its message and leaves the editor open for correction, which the
        // following steps depend on.
        e.Button1->click();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您设置的计算公式或计算条件不正确，请重新设置！"));

        // insertion at the caret
        e.Memo1->setPlainText(QStringLiteral("语文数学"));
        QTextCursor c = e.Memo1->textCursor();
        // Position 2 lies between the two names of two characters each. The "+" goes in there and
        // the caret moves behind it, to position 3.
        c.setPosition(2);
        e.Memo1->setTextCursor(c);
        e.SpeedButtons.at(12)->click();
        EXPECT_EQ(e.Memo1->toPlainText(), QStringLiteral("语文+数学"));
        EXPECT_EQ(e.Memo1->textCursor().position(), 3);

        // Changing the target switches the comparison keys on and sends the text that follows to
        // the condition.
        e.setTarget(e.Memo2);
        EXPECT_TRUE(e.SpeedButtons.at(18)->isEnabled());
        e.insertText(QStringLiteral("语文"));
        // Keys 19, 6, 0 and 24 add ">=", "6", "0" and " and " to 语文. The spaces around the word
        // come from the key itself.
        e.SpeedButtons.at(19)->click(); // ">="
        e.SpeedButtons.at(6)->click();
        e.SpeedButtons.at(0)->click();
        e.SpeedButtons.at(24)->click(); // " and "
        e.insertText(QStringLiteral("数学>1"));
        EXPECT_EQ(e.Memo2->toPlainText(), QStringLiteral("语文>=60 and 数学>1"));
        // This time formula and condition both pass the check, so the editor closes as accepted
        // and its result is handed back.
        e.Button1->click();
        return d.result();
    });
    w.LabelDefine->click();
    EXPECT_TRUE(ran);
    // Both texts are copied back to the subject window once the editor has been accepted.
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("语文+数学"));
    EXPECT_EQ(w.Memo2->toPlainText(), QStringLiteral("语文>=60 and 数学>1"));
    w.ClearClick();
    EXPECT_TRUE(w.Memo1->toPlainText().isEmpty());
}

TEST(SubjSet, TheMainWindowOpensTheTemplate)
{
    Fixture f;
    TLMainF main;
    QStringList seen;
    // Registered before the command is triggered, since the window opens and closes within that
    // call.
    f.seams.modal.once(QStringLiteral("TLSubjSetF"), [&](QDialog& d) {
        auto& w = static_cast<TLSubjSetF&>(d);
        for (int r = 0; r < w.ListView1->count(); ++r)
            seen << w.ListView1->item(r).caption;
        w.resize(640, 470);
        w.grab().save(QStringLiteral("/tmp/exams_subjset.png"));
        TLExprEdtF e(&w);
        e.grab().save(QStringLiteral("/tmp/exams_expredt.png"));
        return 0;
    });
    main.command(QStringLiteral("CustomItem13"))->trigger();
    // Compares only the first three subjects of the installed template, so further ones may
    // follow.
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"语文", "数学", "英语"}));
    // The query belongs to the data module and outlives the window, so the window has to leave it
    // closed.
    EXPECT_FALSE(f.dml.LQySubjects.active());
}
