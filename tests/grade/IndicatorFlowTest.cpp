/*
 * Drives the statistics window from the choice of a statistic to the finished table. Each test
 * builds a Centre with its database, queues one handler for the kind dialog and one for the
 * settings dialog, then calls NewStatistic, during which the handlers run. They must be queued
 * first because the dialogs are modal. The resulting rows are then read from CurrentDataSet and
 * compared as joined text.
 */
#include "framework/startup/LDml.h"
#include "grade/exams/ExamTables.h"
#include "grade/statistics/DSelProjectAllPass.h"
#include "grade/statistics/DSelProjectTarget.h"
#include "grade/statistics/DSelSubjectTarget.h"
#include "grade/statistics/DTotals.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/TableRows.h"
#include "support/TotalsSignals.h"
#include "support/Units.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// A school with classes 一(1)班 (95, 90) and 一(2)班 (90, 85) in 数学 of exam "期中".
struct Centre {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Takes inst's path, so inst has to be declared first; c points into this object and does not
    // own the connection.
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QString school = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));

    Centre()
    {
        EXPECT_TRUE(dml.open());
        const int a = unit(school + "00", "一(1)班"), b = unit(school + "01", "一(2)班");
        TSubjectInfo m, e;
        m.SubjectName_c = QStringLiteral("数学");
        e.SubjectName_c = QStringLiteral("英语");
        // Creates the table with a column for each subject; its name has to come out as
        // CGradeScore1, which the exam row and the score inserts spell out.
        c->execute(GradeTableDefinition(GradeTableNameOf(1), false, {m, e}));
        c->execute(QStringLiteral("Insert into CExam (ID, ExamName, GradeTableName) values (1, '期中', 'CGradeScore1')"));
        for (const char* s : {"数学", "英语"})
            c->execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectName_c, SubjectDataType, SubjectKind, MaxValue, "
                                      "ExcellencePoint, GoodPoint, MiddlingPoint, PassPoint, FailPoint) values "
                                      "(1, :S, '数值', 0, 100, 90, 85, 80, 60, 59)"),
                       {{"S", QString::fromUtf8(s)}});
        db::Query q(c);
        q.setSql(QStringLiteral("Select ID from XCodeData where CodeTypeName='学生状态' and CodeValue <> '#Keep Kind#'"));
        q.open();
        const int counted = q.fieldByName(QStringLiteral("ID")).value().toInt();
        q.close();
        // Removes an existing setting first so that one row remains. The state ID is stored
        // between commas, for example 12 as ",12,", and the students below get that same state.
        dml.ADOConnSys.execute(QStringLiteral("Delete from SysCfg where ConfigName='TotalStudentState'"));
        dml.ADOConnSys.execute(QStringLiteral("Insert into SysCfg (ConfigName, ConfigValue) values ('TotalStudentState', :V)"),
                               {{"V", "," + QString::number(counted) + ","}});
        const struct { int cls; int score; } rows[] = {{a, 95}, {a, 90}, {b, 90}, {b, 85}};
        // The same mark goes into both subjects, so 数学 and 英语 share their averages and counts.
        for (const auto& r : rows)
            c->execute(QStringLiteral("Insert into CGradeScore1 (Name, ClassID, State, 数学, 英语) values ('某', :C, :S, :M, :M)"),
                       {{"C", r.cls}, {"S", counted}, {"M", r.score}});
    }
    // The window is declared after the Centre in each test and so is destroyed first; the global
    // is then cleared before the next test.
    ~Centre() { DTotalsF = nullptr; }
    int unit(const QString& code, const char* name)
    {
        return testsupport::addUnit(*c, code, QString::fromUtf8(name), school, 2, 1);
    }
    void choose(int kind)
    {
        // kind is captured by value because the handler runs after choose has returned.
        seams.modal.once(QStringLiteral("TDNewTolalF"), [kind](QDialog& d) {
            auto& n = static_cast<TDNewTolalF&>(d);
            n.ListView1->setSelected(kind, true);
            n.Button1->click();
            return d.result();
        });
    }
};

} // namespace

TEST(IndicatorFlow, ClassIndicatorsGiveStandardScoresAgainstTheSchool)
{
    Centre f;
    TDTotalsF w;
    f.choose(4);
    f.seams.modal.once(QStringLiteral("TDSelProjectTargetF"), [](QDialog& d) {
        auto& s = static_cast<TDSelProjectTargetF&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("班级单科成绩指标统计设置"));
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("数学/满分100/优90/良85/中80/及格60/差59"));
        EXPECT_FALSE(s.Button1->isEnabled());
        s.SpeedButton2->click();
        EXPECT_TRUE(s.Button1->isEnabled());
        s.resize(1000, 480);
        s.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_projecttarget.png"));
        s.Button1->click();
        return d.result();
    });
    testsupport::TotalsSignals told(w);
    w.NewStatistic();
    EXPECT_EQ(told.inserted, 1);
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(w.activeCaption(), QStringLiteral("【数学】成绩各指标统计表1"));
    // The school: 90 average; 一(1)班 92.5 ± 2.5, 一(2)班 87.5 ± 2.5.
    EXPECT_EQ(rowsOf(*w.CurrentDataSet, {"单位/班级", "优秀(人)", "优良率(%)", "差分(人)", "平均分", "标准差", "标准分",
                                         "总分", "参考人数"}),
              (QStringList{"Halvern示范学校|3|100.00|0|90.00|3.54|0.000|360.00|4",
                           "一(1)班|2|100.00|0|92.50|2.50|1.000|185.00|2",
                           "一(2)班|1|100.00|0|87.50|2.50|-1.000|175.00|2"}));
}

TEST(IndicatorFlow, AnalysisKeepsChosenSubjectsInCheckOrder)
{
    Centre f;
    TDTotalsF w;
    f.choose(5);
    f.seams.modal.once(QStringLiteral("TDSelProjectAllPassF"), [](QDialog& d) -> int {
        auto& s = static_cast<TDSelProjectAllPassF&>(d);
        EXPECT_EQ(s.ListView2->count(), 2);
        s.SpeedButton2->click();
        EXPECT_FALSE(s.Button1->isEnabled()); // nothing chosen yet
        // Sets the flag on the item and then calls the change handler directly, which brings
        // ListView3 up to date.
        auto check = [&](int row, bool on) {
            s.ListView2->item(row).checked = on;
            s.ListView2Change(row);
        };
        check(0, true);  // 数学
        check(1, true);  // 英语
        check(0, false);
        check(0, true);  // 数学 again, now last
        EXPECT_EQ(s.ListView3->count(), 2);
        // gtest's ASSERT macros cannot be used in a lambda returning int, so a wrong count leaves
        // here before row 1 is touched.
        if (s.ListView3->count() != 2)
            return 0;
        EXPECT_EQ(s.ListView3->item(0).caption, QStringLiteral("英语"));
        EXPECT_TRUE(s.Button1->isEnabled());
        s.Button1->click(); // nothing checked in ListView3: refused
        EXPECT_FALSE(s.Confirmed);
        // Row 1 is 数学, so the 均 columns below are named after it, while 英语 still gets its average.
        s.ListView3->item(1).checked = true;
        s.resize(1000, 560);
        s.grab().save(QStringLiteral(HV_BINARY_DIR "/grade_allpass.png"));
        s.Button1->click();
        return d.result();
    });
    w.NewStatistic();
    // value(0) gives an empty string when no message was raised, so the comparison fails without
    // an index error.
    EXPECT_EQ(f.seams.prompter.messages().value(0), QStringLiteral("你没有选择参加统计的科目，请选择！"));
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(rowsOf(*w.CurrentDataSet, {"单位/班级", "单位平均分", "英语平均分", "数学标准分", "数学均及格(人)",
                                         "数学均优秀(人)", "数学均不及格(人)"}),
              (QStringList{"Halvern示范学校|90.00|90.00|0.000|4|3|0", "一(1)班|92.50|92.50|1.000|2|2|0",
                           "一(2)班|87.50|87.50|-1.000|2|1|0"}));
}

TEST(IndicatorFlow, SubjectIndicatorsNeedACheckedSubject)
{
    Centre f;
    TDTotalsF w;
    f.choose(2);
    f.seams.modal.once(QStringLiteral("TDSelSubjectTargetF"), [](QDialog& d) {
        auto& s = static_cast<TDSelSubjectTargetF&>(d);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("科目成绩指标统计设置"));
        EXPECT_TRUE(s.ListView2->item(0).checked); // all checked when the exam is chosen
        s.SpeedButton2->click();
        for (int i = 0; i < s.ListView2->count(); ++i)
            s.ListView2->item(i).checked = false;
        // The dialog stays usable after the refusal, so the same handler can check 英语 and click
        // again.
        s.Button1->click(); // refused
        EXPECT_FALSE(s.Confirmed);
        s.ListView2->item(1).checked = true;
        s.Button1->click();
        return d.result();
    });
    w.NewStatistic();
    EXPECT_EQ(f.seams.prompter.messages(), QStringList{QStringLiteral("你没有选择参加统计的科目，请选择！")});
    ASSERT_EQ(w.pageCount(), 1);
    EXPECT_EQ(w.activeCaption(), QStringLiteral("科目成绩指标统计表1"));
    // Bands are cumulative: 95, 90, 90 and 85 all reach 80, so 中等 counts 4, while three reach 90,
    // giving 3 / 4 = 75.00.
    EXPECT_EQ(rowsOf(*w.CurrentDataSet, {"科目", "优秀(人)", "优秀率(%)", "中等(人)", "平均分", "标准差", "最高分",
                                         "最低分", "总分", "参考人数"}),
              (QStringList{"英语|3|75.00|4|90.00|3.54|95.00|85.00|360.00|4"}));
}
