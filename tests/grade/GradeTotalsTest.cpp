/*
 * Runs the statistics window and its settings dialogs against a seeded database and reads the
 * results back. Centre sets up one exam with four graded students and queues handlers that stand
 * in for the user in modal dialogs. NewStatistic opens those dialogs from inside its own call, so
 * handlers have to be queued first; it then adds a tab whose dataset, grid and caption the tests
 * inspect. The student states chosen for counting are kept in SysCfg, which the window reads when
 * it is built, so tests change that row before constructing a window.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamTables.h"
#include "grade/statistics/DSelProject.h"
#include "grade/statistics/DSelProjectAllPass.h"
#include "grade/statistics/DSelProjectTarget.h"
#include "grade/statistics/DSelSubject.h"
#include "grade/statistics/DSelSubjectTarget.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/TableRows.h"
#include "support/TotalsSignals.h"
#include "support/Units.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// A school with classes 一(1)班 and 一(2)班 and one exam "期中" over 数学 and 评语.
struct Centre {
    // The order of these members matters: dml is built from inst.path() and c points into dml, so
    // each must be initialised after the one it needs, and destruction runs the other way round.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    // This code is both the parent of the two classes and the prefix of their own codes, made by
    // appending 00 and 01.
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
    // State IDs in the order the query returns them. The first one is carried by every seeded
    // grade row.
    QList<int> states;

    Centre()
    {
        EXPECT_TRUE(dml.open());
        // Deleting before inserting leaves exactly one row of this name, so tests can change the
        // setting with a plain Update.
        dml.ADOConnSys.execute(QStringLiteral("Delete from SysCfg where ConfigName='TotalStudentState'"));
        dml.ADOConnSys.execute(QStringLiteral("Insert into SysCfg (ConfigName, ConfigValue) values ('TotalStudentState', '')"));
        const int a = unit(school + "00", "一(1)班"), b = unit(school + "01", "一(2)班");
        TSubjectInfo m, t;
        m.SubjectName_c = QStringLiteral("数学");
        t.SubjectName_c = QStringLiteral("评语");
        t.SubjectKind = 1;
        // CExam names the table by the literal CGradeScore1, so GradeTableNameOf(1) must give the
        // same name. The subject order in the list gives both score columns, and the CSubjects
        // rows below have to agree with them in name and kind.
        c->execute(GradeTableDefinition(GradeTableNameOf(1), false, {m, t}));
        c->execute(QStringLiteral("Insert into CExam (ID, ExamName, GradeTableName) values (1, '期中', 'CGradeScore1')"));
        c->execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind) values "
                                  "(1, '数学', '数值', 0)"));
        c->execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind) values "
                                  "(1, '评语', '文本', 1)"));
        db::Query q(c);
        q.setSql(QStringLiteral("Select ID from XCodeData where CodeTypeName='学生状态' and CodeValue <> '#Keep Kind#'"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            states << q.fieldByName(QStringLiteral("ID")).value().toInt();
        // value(0) gives 0 instead of asserting when the query found no states.
        const int counted = states.value(0);
        // The two scores of 90 are a deliberate tie across the classes. With ties sharing a rank
        // and no gap after them, 95, 90, 90, 85 rank as 1, 2, 2, 3, while inside each class the
        // ranks are 1 and 2.
        const struct { const char* name; int cls; int score; } rows[] = {
            {"甲", a, 95}, {"乙", a, 90}, {"丙", b, 90}, {"丁", b, 85}};
        for (const auto& r : rows)
            c->execute(QStringLiteral("Insert into CGradeScore1 (Name, ClassID, State, 数学, 评语) values (:N, :C, :S, :M, '优')"),
                       {{"N", QString::fromUtf8(r.name)}, {"C", r.cls}, {"S", counted}, {"M", r.score}});
    }
    // A test that publishes its window through DTotalsF declares it after the Centre, so the
    // window is already destroyed here. Clearing the global keeps a dangling pointer from reaching
    // the next test.
    ~Centre() { DTotalsF = nullptr; }
    int unit(const QString& code, const char* name)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), school, 2, 1);
    }
    // Builds the stored form of the full choice, with a comma on both sides of every ID: 101 and
    // 102 would give ",101,102,". Without states the result is a single comma.
    QString all() const
    {
        QString s;
        for (int id : states)
            s += "," + QString::number(id);
        return s + ",";
    }
    // The type dialog picks kind 0 with the states as preset; the ranking dialog lists every unit.
    void ranking(bool skip, QStringList* presetChecked = nullptr)
    {
        // The handler runs later, inside NewStatistic. It captures the pointer and not the list,
        // so the caller's list must still exist then. The check marks are recorded before anything
        // is clicked, which makes them the dialog's own preset.
        seams.modal.once(QStringLiteral("TDNewTolalF"), [presetChecked](QDialog& d) {
            auto& n = static_cast<TDNewTolalF&>(d);
            if (presetChecked)
                for (int i = 0; i < n.ListView2->count(); ++i)
                    *presetChecked << (n.ListView2->item(i).checked ? "1" : "0");
            n.ListView1->setSelected(0, true);
            n.Button1->click();
            return d.result();
        });
        // skip chooses between the two ways of numbering after a tie: false takes RadioButton2,
        // under which the 85 that follows two 90s gets rank 3.
        seams.modal.once(QStringLiteral("TDSelProjectF"), [skip](QDialog& d) {
            auto& s = static_cast<TDSelProjectF&>(d);
            EXPECT_EQ(s.windowTitle(), QStringLiteral("学生单科成绩排名设置"));
            EXPECT_FALSE(s.Button1->isEnabled());
            // The unit list has to be filled before confirming. Qt ignores click() on a disabled
            // button, so without this step the dialog would return an unconfirmed result.
            s.SpeedButton2->click();
            (skip ? s.RadioButton1 : s.RadioButton2)->setChecked(true);
            s.Button1->click();
            return d.result();
        });
    }
};

} // namespace

TEST(GradeTotals, NewStatisticSavesTheStatesAndRanksIntoATab)
{
    Centre f;
    TDTotalsF w;
    DTotalsF = &w;
    EXPECT_EQ(w.TotalStates, QString());
    QStringList checked;
    f.ranking(false, &checked);
    // Attached after the window exists and before the run, so that it counts just the signals of
    // this one statistic.
    testsupport::TotalsSignals told(w);
    w.NewStatistic();
    // the grid learns of the ranked rows at once, not of each appended row
    EXPECT_EQ(told.inserted, 1);
    EXPECT_FALSE(checked.contains("0")); // nothing saved yet: every state offered checked
    // The confirmed choice must end up in two places, the window's own field and the saved
    // setting, hence the second check reads the database again.
    EXPECT_EQ(w.TotalStates, f.all());
    EXPECT_EQ(ReadTotalStates(f.dml.ADOConnSys), f.all());
    // The rows below are read through CurrentDataSet, so the test stops here when no tab was made.
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(w.activeCaption(), QStringLiteral("学生【数学】成绩排名统计表1"));
    QStringList rows = rowsOf(*w.CurrentDataSet, {"名次", "姓名", "班级", "数学", "评语", "班级名次"});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.first(), QStringLiteral("1|甲|一(1)班|95.00|优|1"));
    // 丁 has the lowest score and the third distinct one, so the overall rank is 3, but only 丙 with
    // 90 is ahead in the same class, so the class rank is 2.
    EXPECT_EQ(rows.last(), QStringLiteral("3|丁|一(2)班|85.00|优|2"));

    // Only the first state counted from now on: its rows stay, and the preset shows the saved choice.
    const QString first = "," + QString::number(f.states.value(0)) + ",";
    f.dml.ADOConnSys.execute(QStringLiteral("Update SysCfg set ConfigValue=:V where ConfigName='TotalStudentState'"),
                             {{"V", first}});
    // A second window is needed because the setting is read at construction. TotalStates keeps the
    // stored commas, whereas StateFilter holds the bare ID, ready for use as a list: ",101,"
    // becomes "101".
    TDTotalsF again;
    EXPECT_EQ(again.TotalStates, first);
    EXPECT_EQ(again.StateFilter, QString::number(f.states.value(0)));
}

TEST(GradeTotals, CancelledDialogKeepsTheStatesAndRunsNothing)
{
    Centre f;
    f.dml.ADOConnSys.execute(QStringLiteral("Update SysCfg set ConfigValue=',1,' where ConfigName='TotalStudentState'"));
    TDTotalsF w;
    // Only the type dialog gets a handler, because cancelling it must end the run before any
    // settings dialog opens.
    f.seams.modal.once(QStringLiteral("TDNewTolalF"), [](QDialog& d) {
        auto& n = static_cast<TDNewTolalF&>(d);
        EXPECT_FALSE(n.Button1->isEnabled());
        d.reject();
        return 0;
    });
    w.NewStatistic();
    EXPECT_EQ(w.pageCount(), 0);
    EXPECT_EQ(w.TotalStates, QStringLiteral(",1,"));
    EXPECT_EQ(ReadTotalStates(f.dml.ADOConnSys), QStringLiteral(",1,"));
}

TEST(GradeTotals, NoStateCheckedKeepsTheDialogOpen)
{
    Centre f;
    TDTotalsF w;
    f.seams.modal.once(QStringLiteral("TDNewTolalF"), [](QDialog& d) {
        auto& n = static_cast<TDNewTolalF&>(d);
        // A kind is selected so that the button is enabled and the missing states are the only
        // reason left for refusing.
        n.ListView1->setSelected(0, true);
        for (int i = 0; i < n.ListView2->count(); ++i)
            n.ListView2->item(i).checked = false;
        n.Button1->click();
        // SelectedKind still at -1 shows that the click was turned down before the choice was
        // taken over. The dialog is then still open and has to be rejected by hand.
        EXPECT_EQ(n.SelectedKind, -1);
        d.reject();
        return 0;
    });
    w.NewStatistic();
    EXPECT_EQ(f.seams.prompter.messages(), (QStringList{"你没有选择要参加统计的学生状态类型！请选择。"}));
    EXPECT_EQ(w.pageCount(), 0);
}

TEST(GradeTotals, SortMenusCombineAndReplaceTheSort)
{
    Centre f;
    TDTotalsF w;
    f.ranking(true);
    w.NewStatistic();
    ASSERT_EQ(w.pageCount(), 1);
    // Finds an action by the first entry of its data list, not by its visible text. It returns
    // null for an unknown title, which is why the three lookups are asserted before any is
    // triggered.
    auto item = [](QMenu* m, const char* title) -> QAction* {
        for (QAction* a : m->actions())
            if (a->data().toList().value(0).toString() == QString::fromUtf8(title))
                return a;
        return nullptr;
    };
    ASSERT_TRUE(item(w.N5, "班级") && item(w.N5, "姓名") && item(w.N6, "姓名"));
    // Entries of N5 add to the sort in the order they are triggered, giving 班级;姓名. An entry of N6
    // discards that and sorts by its field alone, and the check marks of both menus must follow.
    item(w.N5, "班级")->trigger();
    item(w.N5, "姓名")->trigger();
    EXPECT_EQ(w.CurrentDataSet->indexFieldNames(), QStringLiteral("班级;姓名"));
    item(w.N6, "姓名")->trigger();
    EXPECT_EQ(w.CurrentDataSet->indexFieldNames(), QStringLiteral("姓名"));
    EXPECT_TRUE(item(w.N5, "姓名")->isChecked());
    EXPECT_FALSE(item(w.N5, "班级")->isChecked());
    EXPECT_TRUE(item(w.N6, "姓名")->isChecked());
    w.resize(1000, 600);
    // The picture is for looking at; the test does not compare it.
    w.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_totals.png"));
}

TEST(GradeTotals, SortingAFigureColumnOrdersByValue)
{
    Centre f;
    // Centre does not keep the class IDs after construction, so the class is looked up by its
    // code.
    const int cls = f.c->scalar(QStringLiteral("Select ID from XClassStru where UnitCode_c='一(1)班'")).toInt();
    // 100 and 9.5 have a different number of integer digits from the seeded scores, which is what
    // tells sorting by value apart from sorting by text.
    f.c->execute(QStringLiteral("Insert into CGradeScore1 (Name, ClassID, State, 数学) values ('戊', :C, :S, 100)"),
                 {{"C", cls}, {"S", f.states.value(0)}});
    f.c->execute(QStringLiteral("Insert into CGradeScore1 (Name, ClassID, State, 数学) values ('己', :C, :S, 9.5)"),
                 {{"C", cls}, {"S", f.states.value(0)}});
    TDTotalsF w;
    f.ranking(true);
    w.NewStatistic();
    ASSERT_EQ(w.pageCount(), 1);
    QAction* byScore = nullptr;
    for (QAction* a : w.N6->actions())
        if (a->data().toList().value(0).toString() == QStringLiteral("数学"))
            byScore = a;
    ASSERT_NE(byScore, nullptr);
    byScore->trigger();
    // As text 100.00 would come first and 9.50 last.
    EXPECT_EQ(rowsOf(*w.CurrentDataSet, {"数学"}), (QStringList{"9.50", "85.00", "90.00", "90.00", "95.00", "100.00"}));
}

TEST(GradeTotals, UnitListRefusesAUnitListedTwice)
{
    Centre f;
    TDSelProjectF d;
    ASSERT_GT(d.TreeView1->topLevelItemCount(), 0);
    d.TreeView1->setCurrentItem(d.TreeView1->topLevelItem(0));
    d.SpeedButton1->click();
    // Repeating the click on the same tree node must leave one list entry and produce one message.
    d.SpeedButton1->click();
    EXPECT_EQ(d.ListView1->count(), 1);
    EXPECT_EQ(f.seams.prompter.messages(), (QStringList{"不能加入已在列表中的班级单位！"}));
    EXPECT_TRUE(d.Button1->isEnabled());
    EXPECT_EQ(d.ComboBox2->count(), 1); // numeric subjects only
    EXPECT_EQ(d.ListView2->count(), 2);
    d.resize(800, 500);
    d.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_selproject.png"));
}

TEST(GradeTotals, ClassBandsGiveOneRowPerUnitInListOrder)
{
    Centre f;
    TDTotalsF w;
    f.seams.modal.once(QStringLiteral("TDNewTolalF"), [](QDialog& d) {
        auto& n = static_cast<TDNewTolalF&>(d);
        n.ListView1->setSelected(2, true); // the indicators can be chosen too
        EXPECT_TRUE(n.Button1->isEnabled());
        // Row 2 is deselected again so that exactly one kind is selected when the dialog is
        // confirmed.
        n.ListView1->setSelected(2, false);
        n.ListView1->setSelected(3, true);
        n.Button1->click();
        return d.result();
    });
    f.seams.modal.once(QStringLiteral("TDSelProjectMarkF"), [](QDialog& d) {
        auto& s = static_cast<TDSelProjectMarkF&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("班级单科分数段统计设置"));
        EXPECT_EQ(s.ChosenSubject, QStringLiteral("数学"));
        s.SpeedButton2->click();
        EXPECT_FALSE(s.Button1->isEnabled()); // no band yet
        // The bounds are entered high first. The list later shows 90 as the first column and the
        // result column reads 90分～100分, so the band is stored with its lower bound in front.
        s.Edit1->setText("100");
        s.Edit2->setText("90");
        s.Button3->click();
        s.Edit1->setText("6.5");
        s.Edit2->setText("90");
        s.Button3->click(); // refused
        // Enter in the lower bound goes on to the upper one and in the upper one adds the band;
        // the default button, enabled by now, is not pressed by either.
        EXPECT_TRUE(s.Button1->isEnabled());
        // sendEvent delivers the key press before it returns, so the effect can be checked on the
        // next line, and the event can live on the stack because Qt does not take ownership of it.
        auto enter = [](QWidget* w) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(w, &press);
        };
        s.Edit1->setText("85");
        enter(s.Edit1);
        EXPECT_FALSE(s.Confirmed);
        EXPECT_EQ(s.result(), 0);
        EXPECT_EQ(s.ListView3->count(), 1);
        s.Edit2->setText("90");
        enter(s.Edit2);
        EXPECT_FALSE(s.Confirmed);
        EXPECT_EQ(s.ListView3->count(), 2);
        EXPECT_EQ(s.ListView3->item(0).caption, QStringLiteral("90"));
        s.resize(1000, 480);
        s.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_bands.png"));
        s.Button1->click();
        return d.result();
    });
    w.NewStatistic();
    EXPECT_EQ(f.seams.prompter.messages().size(), 1);
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(w.activeCaption(), QStringLiteral("【数学】成绩分数段统计表1"));
    // Both ends of a band count, so the two scores of 90 fall into both bands: 95, 90, 90 make 3
    // and 90, 90, 85 make 3, from only 4 participants. By class that is 2 and 1 for 95 and 90,
    // then 1 and 2 for 90 and 85.
    EXPECT_EQ(rowsOf(*w.CurrentDataSet, {"单位/班级", "90分～100分(人)", "85分～90分(人)", "最高分", "最低分", "参考人数"}),
              (QStringList{"Halvern示范学校|3|3|95.00|85.00|4", "一(1)班|2|1|95.00|90.00|2", "一(2)班|1|2|90.00|85.00|2"}));
}

namespace {
// Every statistic settings dialog, as the statistics window opens it.
std::vector<std::pair<const char*, std::function<TDSelUnitsBase*()>>> settingsDialogs()
{
    // Each entry builds its dialog only when called, because construction already looks up the
    // exam and may show a message that has to be counted per dialog. The caller owns the returned
    // pointer.
    return {{"TDSelProjectF", [] { return new TDSelProjectF; }},
            {"TDSelSubjectF", [] { return new TDSelSubjectF; }},
            {"TDSelProjectMarkF", [] { return new TDSelProjectMarkF; }},
            {"TDSelSubjectTargetF", [] { return new TDSelSubjectTargetF; }},
            {"TDSelProjectTargetF", [] { return new TDSelProjectTargetF; }},
            {"TDSelProjectAllPassF", [] { return new TDSelProjectAllPassF; }}};
}
} // namespace

TEST(GradeTotals, SettingsDialogsTakeTheExamAndEditTheUnitList)
{
    Centre f;
    for (const auto& [name, make] : settingsDialogs()) {
        SCOPED_TRACE(name);
        std::unique_ptr<TDSelUnitsBase> d(make());
        EXPECT_EQ(d->ExamID, QStringLiteral("1"));
        EXPECT_EQ(d->GradeTableName, QStringLiteral("CGradeScore1"));
        EXPECT_EQ(d->ExamName, QStringLiteral("期中"));
        d->SpeedButton2->click();
        QStringList units;
        for (int i = 0; i < d->ListView1->count(); ++i)
            units << d->ListView1->item(i).caption;
        EXPECT_TRUE(units.contains(QStringLiteral("一(1)班")) && units.contains(QStringLiteral("一(2)班")));
        // Two rows that are not adjacent are removed together. Removing row 0 first moves row 2 to
        // position 1, so deleting by stale index would take the wrong entry; the old row 1 must be
        // the one now at the top.
        d->ListView1->setSelected(0, true);
        d->ListView1->setSelected(2, true);
        d->D1->trigger();
        ASSERT_EQ(d->ListView1->count(), int(units.size()) - 2);
        EXPECT_EQ(d->ListView1->item(0).caption, units.value(1));
        d->A1->trigger();
        EXPECT_EQ(d->ListView1->count(), 0);
        EXPECT_FALSE(d->Button1->isEnabled());
    }
    EXPECT_TRUE(f.seams.prompter.messages().isEmpty());
}

TEST(GradeTotals, SettingsDialogsWithoutAnExamSaySoAndConfirmNothing)
{
    Centre f;
    // The exam goes before the dialogs are made, since they look for it in their constructors.
    f.c->execute(QStringLiteral("Delete from CExam"));
    const QString noExam = QStringLiteral("没有提供统计分析的考试，请先建立考试后再统计");
    for (const auto& [name, make] : settingsDialogs()) {
        SCOPED_TRACE(name);
        f.seams.prompter.clear();
        std::unique_ptr<TDSelUnitsBase> d(make());
        EXPECT_EQ(f.seams.prompter.messages(), QStringList{noExam});
        d->SpeedButton2->click();
        EXPECT_FALSE(d->Button1->isEnabled());
        // The handler is called directly because the disabled button would swallow a click. It
        // must refuse by itself, repeating the message and leaving the results empty.
        d->Button1Click();
        EXPECT_FALSE(d->Confirmed);
        EXPECT_TRUE(d->UnitCodes.isEmpty());
        EXPECT_EQ(f.seams.prompter.messages(), (QStringList{noExam, noExam}));
    }
}

// A saved ranking reopens looking as it did: the file holds the table, the centre its look.
TEST(GradeTotals, AReopenedStatisticKeepsItsLook)
{
    Centre f;
    TDTotalsF w;
    DTotalsF = &w;
    f.ranking(false);
    w.NewStatistic();
    ASSERT_EQ(w.pageCount(), 1);
    ui::DBGrid* made = w.CurrentGrid;
    const int score = made->columnOfField(QStringLiteral("数学"));
    ASSERT_GE(score, 0);
    const QString file = f.dml.GradeTotalsPath + QStringLiteral("排名.HVT");
    // Each file prompt uses up one queued answer, so the same path is queued once for saving and
    // again for opening.
    f.seams.prompter.file(file);
    w.SaveStatistic();
    f.seams.prompter.file(file);
    w.OpenStatistic();
    // Opening adds a tab beside the first one, so the original grid stays available for the
    // comparison.
    ASSERT_EQ(w.pageCount(), 2);
    ui::DBGrid* opened = w.CurrentGrid;
    ASSERT_NE(opened, made);
    ASSERT_EQ(opened->columnCount(), made->columnCount());
    for (int i = 0; i < made->columnCount(); ++i) {
        SCOPED_TRACE(made->columnTitle(i).toStdString());
        EXPECT_EQ(opened->column(i).color, made->column(i).color);
        EXPECT_EQ(opened->column(i).alignment, made->column(i).alignment);
        EXPECT_EQ(opened->column(i).titleAlignment, made->column(i).titleAlignment);
    }
    // Widths are judged with the opened grid's own font: every column must fit its title and the
    // longest formatted value in it.
    const QFontMetrics fm = opened->canvasFontMetrics();
    for (int i = 0; i < opened->columnCount(); ++i) {
        SCOPED_TRACE(opened->columnTitle(i).toStdString());
        EXPECT_GE(opened->columnPixelWidth(i), fm.horizontalAdvance(opened->columnTitle(i)));
        for (int r = 0; r < w.CurrentDataSet->rowCount(); ++r)
            EXPECT_GE(opened->columnPixelWidth(i), fm.horizontalAdvance(opened->columnField(i)->textOf(w.CurrentDataSet->valueAt(r, opened->columnField(i)->index()))));
    }
    EXPECT_EQ(w.CurrentDataSet->recNo(), 1);
    // Cleared here because the window is destroyed before the Centre, whose destructor would reset
    // the pointer only afterwards.
    DTotalsF = nullptr;
}
