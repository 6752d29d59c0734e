/*
 * Drives the statistics window through a subclass whose NewStatistic fills a small made-up table,
 * so tabs, files, printing and export can be tested without real figures. Commands work on the
 * active tab, whose table and grid are held in CurrentDataSet and CurrentGrid and must follow each
 * change of tab. Answers to dialogs are queued in the fixture's seams before the command that asks
 * for them, and what was shown is read back afterwards.
 */
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "framework/totals/TotalsFrame.h"
#include "platform/ui/DBGrid.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QFile>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A centre whose new-statistic command makes a small table titled "统计".
class TestCentre : public TTotalsFrameF {
public:
    explicit TestCentre(fw::Program p) : TTotalsFrameF(p) {}
    // Read at each NewStatistic, so a test sets it before making the tab; 0 gives a table with
    // fields but no records.
    int rows = 2;
    int runs = 0;
    void NewStatistic() override
    {
        ++runs;
        // The tab comes first because CurrentDataSet is null while no tab is open. The fields must
        // then be defined before createDataset, and records added after it.
        NewStatisticTab(QStringLiteral("统计"), true);
        CurrentDataSet->addFieldDef(QStringLiteral("统计单位名称"), db::FieldType::String, 30);
        CurrentDataSet->addFieldDef(QStringLiteral("合计人数"), db::FieldType::String, 15);
        CurrentDataSet->createDataset();
        for (int i = 0; i < rows; ++i)
            CurrentDataSet->appendRecord({QStringLiteral("单位%1").arg(i), QString::number(i * 10)});
        ShowActiveTab(true);
    }
};

struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    // Members are built in this order and destroyed in reverse: the installation exists before its
    // path is used, and the window goes before the data module.
    TLDmlF dml{fw::Program::Student, inst.path()};
    TestCentre w{fw::Program::Student};
    // A constructor can't use ASSERT_TRUE, which returns from the function, so a failed open is
    // recorded and the test goes on.
    Fixture() { EXPECT_TRUE(dml.open()); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < w.pageCount(); ++i)
            out << w.pageCaption(i);
        return out;
    }
    // True only if all five buttons are enabled, so a false answer means that at least one is
    // disabled.
    bool tabCommandsEnabled() const
    {
        return w.ToolButton3->isEnabled() && w.ToolButton12->isEnabled() && w.ToolButton6->isEnabled() &&
               w.ToolButton8->isEnabled() && w.ToolButton13->isEnabled();
    }
};

TEST(TotalsFrame, CaptionsNumberFromOneAndReuseFreedNumbers)
{
    Fixture f;
    // The window is never shown, so isVisible() would be false in any case; isVisibleTo tells
    // whether the pages would appear if it were.
    EXPECT_FALSE(f.w.PageControl1->isVisibleTo(&f.w));
    EXPECT_FALSE(f.tabCommandsEnabled());
    f.w.FormActivate();
    f.w.FormActivate(); // activation runs the new-statistic command once only
    EXPECT_EQ(f.w.runs, 1);
    f.w.NewStatistic();
    EXPECT_EQ(f.captions(), (QStringList{"统计1", "统计2"}));
    // Closing the first page frees the number 1, so the next tab is captioned 统计1 although it
    // stands after 统计2.
    f.w.setActivePage(0);
    f.w.CloseStatistic();
    f.w.NewStatistic();
    EXPECT_EQ(f.captions(), (QStringList{"统计2", "统计1"}));
    // Component names never repeat a closed tab's number.
    EXPECT_EQ(f.w.TabCounter, 3);
    // Tags count from 0 and are not reused: the third tab has tag 2, also in its grid's name,
    // while its caption says 1.
    EXPECT_NE(f.w.tabSheet(2), nullptr);
    EXPECT_EQ(f.w.tabSheet(0), nullptr);
    EXPECT_EQ(f.w.findChild<ui::DBGrid*>(QStringLiteral("TotalDBGrid2")), f.w.CurrentGrid);
    EXPECT_TRUE(f.tabCommandsEnabled());
}

TEST(TotalsFrame, ClosingMovesToTheNextTabOrTheFirst)
{
    // Closing the middle page moves to the one after it, closing the last goes back to the first,
    // and closing the first moves to 统计2.
    struct Case {
        int close;
        QString active;
    } cases[] = {{1, "统计3"}, {2, "统计1"}, {0, "统计2"}};
    for (const Case& c : cases) {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.w.NewStatistic();
        f.w.setActivePage(c.close);
        f.w.CloseStatistic();
        EXPECT_EQ(f.w.activeCaption(), c.active) << c.close;
        // A page's index can't stand in for its tag: once page 1 is closed, 统计3 sits at index 1
        // but keeps tag 2.
        const int tag = f.w.PageControl1->currentWidget()->property("totalsTag").toInt();
        EXPECT_EQ(f.w.CurrentDataSet, f.w.tabDataSet(tag)) << c.close;
        EXPECT_EQ(f.w.CurrentGrid, f.w.tabGrid(tag)) << c.close;
    }
    Fixture f;
    f.w.NewStatistic();
    f.w.NewStatistic();
    f.w.CloseAllStatistics();
    EXPECT_EQ(f.w.pageCount(), 0);
    EXPECT_EQ(f.w.CurrentDataSet, nullptr);
    EXPECT_FALSE(f.w.PageControl1->isVisibleTo(&f.w));
    EXPECT_FALSE(f.tabCommandsEnabled());
    EXPECT_TRUE(f.w.ToolButton1->isEnabled());
    EXPECT_TRUE(f.w.ToolButton2->isEnabled());
}

TEST(TotalsFrame, SavedFileReopensUnderItsCaptionEachTime)
{
    Fixture f;
    f.w.NewStatistic();
    const QString path = f.dml.TotalsPath + QStringLiteral("统计1.HVT");
    f.seams.prompter.file(path);
    f.w.SaveStatistic();
    EXPECT_EQ(f.seams.prompter.lastFileName, QStringLiteral("统计1"));
    EXPECT_EQ(f.seams.prompter.lastFolder, f.dml.TotalsPath);
    EXPECT_EQ(f.seams.prompter.lastDefaultExt, QStringLiteral("HVT"));
    f.w.CloseAllStatistics();

    // One answer is queued for each of the two opens.
    f.seams.prompter.file(path).file(path);
    f.w.OpenStatistic();
    f.w.OpenStatistic();
    // An opened tab is captioned by the file's base name and not numbered, so the same caption may
    // appear twice.
    EXPECT_EQ(f.captions(), (QStringList{"统计1", "统计1"}));
    ds::MemTable& t = *f.w.CurrentDataSet;
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.fieldNames(), (QStringList{"统计单位名称", "合计人数"}));
    EXPECT_EQ(t.fieldByName(QStringLiteral("统计单位名称")).size(), 30);
    t.last();
    // The last of the two rows has i = 1, hence 10, kept as text because the field is a string.
    EXPECT_EQ(t.fieldByName(QStringLiteral("合计人数")).asString(), QStringLiteral("10"));
    EXPECT_FALSE(f.w.CurrentGrid->isHidden());
    EXPECT_EQ(f.w.CurrentGrid->columnTitle(1), QStringLiteral("合计人数"));
}

TEST(TotalsFrame, DamagedFileIsReportedAndLeavesAnEmptyTab)
{
    Fixture f;
    const QString path = f.dml.TotalsPath + QStringLiteral("坏.HVT");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a table");
    file.close();
    f.seams.prompter.file(path);
    f.w.OpenStatistic();
    // Fatal on purpose, as the next line reads element 0.
    ASSERT_EQ(f.seams.prompter.shown().size(), 1u);
    EXPECT_EQ(f.seams.prompter.shown()[0].icon, ui::Icon::Error);
    EXPECT_EQ(f.captions(), (QStringList{"坏"}));
    // The table may be left closed or open without records; recordCount is asked only if it is
    // active.
    EXPECT_FALSE(f.w.CurrentDataSet->active() && f.w.CurrentDataSet->recordCount() > 0);
}

TEST(TotalsFrame, EmptyTableIsNeitherPrintedNorExported)
{
    Fixture f;
    f.w.rows = 0;
    f.w.NewStatistic();
    f.w.PrintStatistic();
    f.w.ExportStatistic();
    // The export stops at the empty table before its usual question, so just these two messages
    // appear, in the order of the calls.
    EXPECT_EQ(f.seams.prompter.messages(), (QStringList{"没有可打印的数据！", "没有可导出的数据！"}));
    EXPECT_TRUE(f.seams.modal.opened().isEmpty());
}

TEST(TotalsFrame, PrintoutIsTitledByItsTabWhateverTheSettingsSay)
{
    Fixture f;
    f.w.NewStatistic();
    QStringList titles, captions;
    // Stands in for the report window each time it opens. It notes the title first and changes it
    // afterwards, so the second printout would show 别的标题 if the saved settings outranked the tab's
    // caption.
    f.seams.modal.on(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        titles << g.ReportInfo->TitleText;
        captions << g.windowTitle();
        g.ReportInfo->TitleText = QStringLiteral("别的标题"); // saved into Totals.rep on close
        g.reject();
        return 0;
    });
    f.w.PrintStatistic();
    f.w.PrintStatistic();
    EXPECT_TRUE(QFile::exists(f.dml.ReportsPath + QStringLiteral("Totals.rep")));
    EXPECT_EQ(titles, (QStringList{"统计1", "统计1"}));
    EXPECT_EQ(captions.value(0), QStringLiteral("报表管理器 -- 统计1"));
}

TEST(TotalsFrame, ExportAsksFirst)
{
    Fixture f;
    f.w.NewStatistic();
    f.seams.prompter.no();
    f.w.ExportStatistic();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"));
    // After the answer no, the export must end without opening a dialog.
    EXPECT_TRUE(f.seams.modal.opened().isEmpty());
    SUCCEED();
}

} // namespace
