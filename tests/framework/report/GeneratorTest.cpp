/*
 * Takes the report generator from a prepared list through its settings dialog and settings files
 * to the laid-out pages and the preview window. LRepGridF names the current generator: the
 * settings dialog is created without arguments and works on that one, so it has to be set
 * beforehand and cleared before the window goes away. The generator copies the list's rows, and a
 * layout made from it holds a further copy, from which the document is built. Dialogs opened along
 * the way are driven by handlers queued in advance.
 */
#include "Fixture.h"

#include "platform/db/Query.h"

#include "framework/reports/DoRepInfo.h"
#include "framework/reports/Formyl.h"
#include "platform/report/PreviewControl.h"
#include "platform/ui/Modal.h"
#include "support/ScratchDb.h"
#include "support/Seams.h"

#include <QAction>
#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace reptest;

namespace {

// With two items of the same caption the first one is found; -1 means there is none.
int rowOf(ui::ListView* list, const QString& caption)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r).caption == caption)
            return r;
    return -1;
}

// Checks or unchecks an item as the user's click does.
void setChecked(ui::ListView* list, const QString& caption, bool on)
{
    const int r = rowOf(list, caption);
    // A fatal assertion leaves just this helper, so the calling test goes on after the failure.
    ASSERT_GE(r, 0) << caption.toStdString();
    // Going through the model announces the change, so the columns follow at once. Writing
    // item().checked directly does not, and then UpdateColumnsFromChecks() has to be called.
    list->model()->setData(list->model()->index(r, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// HV_REPORT_PNG=/path/shot-%1.png keeps pictures of the windows to look at.
void shot(QWidget& w, const QString& name)
{
    // Without the variable the function returns before showing anything, so an ordinary run writes
    // no pictures.
    const QByteArray out = qgetenv("HV_REPORT_PNG");
    if (out.isEmpty())
        return;
    w.resize(w.size().expandedTo(w.sizeHint()));
    w.show();
    // Lets the window lay itself out and paint before it is grabbed.
    QCoreApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(out).arg(name));
}

} // namespace

TEST(ReportGenerator, PrepareReportRefusesBadArguments)
{
    Pupils pupils;
    TLRepGridF g;
    // Turns a thrown error into its text, so an empty result means that the arguments were
    // accepted.
    auto prepare = [&](db::Dataset* ds, const QStringList& fields, const QStringList& captions) {
        try {
            g.PrepareReport(QStringLiteral("x"), 0, ds, fields, captions);
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(prepare(&pupils.table, {"Name", "Score"}, {"姓名"}), QStringLiteral("Parameters error！"));
    EXPECT_EQ(prepare(nullptr, {"Name"}, {"姓名"}), QStringLiteral("Parameters error！"));
    // The arguments are checked before anything is touched: no items, no columns, and the window
    // keeps its default title.
    EXPECT_EQ(g.CheckListBox1->count(), 0);
    EXPECT_EQ(g.DBGrid1->columnCount(), 0);
    EXPECT_EQ(g.windowTitle(), QStringLiteral("报表生成器"));
}

TEST(ReportGenerator, PrepareCopiesTheRowsAndBuildsTheLists)
{
    Generator gen;
    TLRepGridF& g = gen.g;
    EXPECT_EQ(g.windowTitle(), QStringLiteral("报表管理器 -- 测试"));
    EXPECT_EQ(gen.pupils.table.recNo(), 1); // moved to its first row
    EXPECT_EQ(g.StatusPanel->text(), QStringLiteral("准备！"));
    shot(g, QStringLiteral("generator"));
    // Sends the tip that hovering over the grid would produce, so the status panel can be checked
    // without a mouse.
    QStatusTipEvent tip(g.DBGrid1->statusTip());
    QCoreApplication::sendEvent(&g, &tip);
    EXPECT_EQ(g.StatusPanel->text(), QStringLiteral("要打印的数据。拖动列头可以改变某列的打印顺序，也可以改变列的打印宽度。"));
    EXPECT_EQ(g.ClientDataSet1.recordCount(), 4);
    EXPECT_EQ(g.CheckListBox1->count(), 5);
    EXPECT_TRUE(g.CheckListBox1->item(2).checked);
    const TRepInfo& info = *g.ReportInfo;
    EXPECT_EQ(info.PaperSize, 9);
    EXPECT_EQ(info.PageFooterLocation, 1);
    EXPECT_EQ(info.PageNoLocation, 2);
    EXPECT_EQ(info.GridFont.Name, QStringLiteral("宋体"));
    EXPECT_EQ(info.GridFont.Height, -12);
    EXPECT_EQ(info.GridFont.Charset, GB2312_CHARSET);
    // The totals lists run parallel to the columns, with an empty name where a column cannot be
    // totalled. In the list below "1" means chosen and "-1" not available, as for the name and the
    // date; "0" marks a numeric column that was unchecked.
    EXPECT_EQ(info.TotalFields, (QStringList{"FID", "", "Score", "Mark", ""}));
    EXPECT_EQ(info.TotalFieldsChecked, (QStringList{"1", "-1", "1", "1", "-1"}));
    EXPECT_EQ(info.Columns, gen.pupils.captions);
    ASSERT_EQ(info.ColumnWidths.size(), 5);
    EXPECT_EQ(info.ColumnWidths[1].toInt(), gen.width(QStringLiteral("姓名")));
    // Widths fit the widest of title and texts, plus 10.
    const QFontMetrics fm = g.DBGrid1->canvasFontMetrics();
    EXPECT_EQ(gen.width(QStringLiteral("姓名")), fm.horizontalAdvance(QStringLiteral("学生1")) + 10);
    // The first pupil's date is 2010, month 1, day 1 % 28 + 1 = 2, and it is measured as
    // displayed, without leading zeros.
    EXPECT_EQ(gen.width(QStringLiteral("出生日期")),
              std::max(fm.horizontalAdvance(QStringLiteral("出生日期")), fm.horizontalAdvance(QStringLiteral("2010-1-2"))) + 10);

    // The copy is the generator's own.
    gen.pupils.table.first();
    gen.pupils.table.edit();
    gen.pupils.table.fieldByName("Score").setValue(99);
    gen.pupils.table.post();
    // The source row now holds 99 while the copy still has the 1 it was filled with.
    EXPECT_EQ(g.ClientDataSet1.valueAt(0, g.ClientDataSet1.fieldByName("Score").index()).toInt(), 1);
}

// A list's query: the generator and its layout keep the printed fields' values as the list shows them
// (order, the row being edited, stored forms) and never read the photos.
TEST(ReportGenerator, PrepareCopiesAQuerysValuesWithoutReadingPhotos)
{
    testsupport::ScratchDb scratch(QStringLiteral("t.mdb"));
    db::Connection& c = scratch.conn;
    c.execute(QStringLiteral("CREATE TABLE T (ID IDENTITY(1,1) PRIMARY KEY, Name Text(10), Born DateTime, Score Float, "
                             "Photo Image, NoteText Memo)"));
    // Three bytes of photo in the first row alone, so an unread length of 3 can be told from the
    // -1 of the rows without one.
    c.execute(QStringLiteral("INSERT INTO T (Name, Born, Score, Photo) VALUES ('甲', '2010-03-05', 85, x'424D00')"));
    c.execute(QStringLiteral("INSERT INTO T (Name, Born, Score, NoteText) VALUES ('乙', '2011-12-31 08:30:00', 90.5, '好')"));
    c.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('丙')"));
    db::Query q(&c);
    q.setSql(QStringLiteral("Select * From T"));
    q.open();
    // Reverses the rows to 丙, 乙, 甲, so the photo moves to row 2 and the row being edited is row 1.
    q.setSort(QStringLiteral("ID DESC"));
    q.locate(QStringLiteral("ID"), 2);
    q.edit();
    q.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("乙乙")); // not posted yet
    // In another order than the table's columns, so a copy that went by position instead of name
    // would fail.
    const QStringList fields = {"Name", "ID", "Born", "Score", "Photo", "NoteText"};
    TLRepGridF g;
    LRepGridF = &g;
    g.PrepareReport(QStringLiteral("x"), 0, &q, fields, fields);
    auto layout = g.CreateLayout();
    // Cleared before the fatal assertions below, which can leave the test early and would
    // otherwise keep the global pointing at a destroyed window.
    LRepGridF = nullptr;
    // The layout's copy is held to the same rules as the generator's, since the values pass
    // through both.
    for (const db::Dataset* copy : {static_cast<const db::Dataset*>(&g.ClientDataSet1),
                                    static_cast<const db::Dataset*>(&layout->ClientDataSet1)}) {
        ASSERT_EQ(copy->rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < fields.size(); ++k) {
                // Column k of the copy stands at another place in the query, so its index is
                // looked up by name.
                const int from = q.fieldByName(fields[k]).index();
                EXPECT_EQ(copy->field(k).fieldName(), fields[k]);
                EXPECT_EQ(copy->isNullAt(r, k), q.isNullAt(r, from)) << r << ' ' << k;
                if (fields[k] == QStringLiteral("Photo"))
                    EXPECT_EQ(copy->unreadBlobLength(r, k), r == 2 ? 3 : -1) << r;
                else
                    EXPECT_EQ(copy->valueAt(r, k), q.valueAt(r, from)) << r << ' ' << k;
            }
        EXPECT_EQ(copy->valueAt(1, 0).toString(), QStringLiteral("乙乙"));
    }
    // Reading the photo while copying would have loaded it into the query's row as well.
    EXPECT_EQ(q.unreadBlobLength(2, q.fieldByName(QStringLiteral("Photo")).index()), 3); // still unread there
}

TEST(ReportGenerator, ColumnChoiceAndRefusalWithoutColumns)
{
    testsupport::Seams seams;
    Pupils pupils;
    TLRepGridF g;
    LRepGridF = &g;
    // Two columns of one title: the check list reaches only the first.
    g.PrepareReport(QStringLiteral("x"), 0, &pupils.table, {"Name", "Score", "Mark"}, {"姓名", "分数", "分数"});
    // One click on the item is enough; the column is hidden without a further call.
    setChecked(g.CheckListBox1, QStringLiteral("姓名"), false);
    EXPECT_FALSE(g.DBGrid1->columnVisible(0));
    EXPECT_TRUE(g.DBGrid1->columnVisible(1));
    g.CheckListBox1->item(1).checked = true;
    g.CheckListBox1->item(2).checked = false;
    // Needed because the two checks above were set directly on the items, which does not update
    // the grid.
    g.UpdateColumnsFromChecks();
    EXPECT_FALSE(g.DBGrid1->columnVisible(1)); // the first "分数", as the item seen last says
    EXPECT_TRUE(g.DBGrid1->columnVisible(2));  // the second is never reached

    LRepGridF = nullptr;

    Generator gen;
    gen.g.N2->trigger(); // 全部不选
    EXPECT_FALSE(gen.g.hasVisibleColumn());
    // ToolButton4 previews and ToolButton5 prints; both have to check for a visible column before
    // opening anything, hence the same message twice.
    gen.g.ToolButton4->trigger();
    gen.g.ToolButton5->trigger();
    EXPECT_EQ(seams.prompter.messages(),
              (QStringList{"您至少要选择一列数据，否则不能打印！", "您至少要选择一列数据，否则不能打印！"}));
    EXPECT_TRUE(seams.modal.opened().isEmpty()); // no layout, no preview, no print dialog
    gen.g.N1->trigger(); // 全部选择
    for (int i = 0; i < gen.g.DBGrid1->columnCount(); ++i)
        EXPECT_TRUE(gen.g.DBGrid1->columnVisible(i));
}

TEST(ReportGenerator, SettingsDialogEditsACopy)
{
    testsupport::Seams seams;
    Generator gen;
    TRepInfo& info = *gen.g.ReportInfo;
    // Keeps the data part of the settings by value, so that the whole of it can be compared after
    // Cancel.
    const TRepInfoData before = info;
    {
        TDoRepInfoF dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("报表属性设置"));
        for (int i = 0; i < dlg.PageControl1->count(); ++i) {
            dlg.PageControl1->setCurrentIndex(i);
            shot(dlg, QStringLiteral("settings%1").arg(i));
        }
        dlg.PageControl1->setCurrentIndex(0);
        // The totals page offers the numeric columns, the auto-increment key among them.
        QStringList offered;
        for (int r = 0; r < dlg.LVTotals->count(); ++r)
            offered << dlg.LVTotals->item(r).caption;
        EXPECT_EQ(offered, (QStringList{"序号", "成绩", "平均分"}));
        EXPECT_FALSE(dlg.EdtCustomLength->isEnabled());
        // Entry 27 is the paper choice that opens the length box for typing.
        dlg.CBPaperSize->setCurrentIndex(27);
        EXPECT_TRUE(dlg.EdtCustomLength->isEnabled());
        dlg.EdtCustomLength->setText(QStringLiteral("abc")); // refused, the value stays
        // The text is not a number, so the dialog's copy keeps its 350 and one message is shown.
        EXPECT_EQ(dlg.RepInfo->CustomLength, 350);
        dlg.EdtCustomLength->setText(QStringLiteral("280"));
        dlg.EdtTitleText->setText(QStringLiteral("新标题"));
        setChecked(dlg.LVTotals, QStringLiteral("成绩"), false);
        dlg.CBPrintDate->setChecked(false);
        EXPECT_FALSE(dlg.RGDateBand->isEnabled());
        dlg.BtnCancel->click();
    }
    // Cancel drops the valid edits too: the length 280, the new title and the unchecked total were
    // in the dialog's own copy.
    EXPECT_TRUE(static_cast<const TRepInfoData&>(info) == before);
    EXPECT_EQ(seams.prompter.messages(), QStringList{"“abc”不是有效的整数。"});

    QFont chosen;
    // Registered with on rather than once, because the font dialog opens twice below, for the grid
    // and for the page footer.
    seams.modal.on("QFontDialog", [&chosen](QDialog& d) {
        auto& fd = static_cast<QFontDialog&>(d);
        fd.setCurrentFont(QFont(QStringLiteral("黑体"), 15));
        // Reads back what the dialog made of the request, since the family asked for may not be
        // installed; the expectations compare with this font.
        chosen = fd.currentFont();
        return int(QDialog::Accepted);
    });
    TDoRepInfoF dlg;
    dlg.EdtCustomLength->setText(QStringLiteral("280"));
    setChecked(dlg.LVTotals, QStringLiteral("成绩"), false);
    dlg.RGTotalKind->click(1);
    // The grid font goes through the method, the footer font through its button, so both ways into
    // the font dialog are covered.
    dlg.ChooseFont(dlg.PnlGridFont, &dlg.RepInfo->GridFont);
    // The header and footer pages write their own values.
    dlg.EdtHeaderText->setText(QStringLiteral("页眉文字"));
    dlg.RGHeaderLocation->click(2);
    dlg.EdtFooterText->setText(QStringLiteral("页脚文字"));
    dlg.RGFooterLocation->click(1);
    dlg.findChild<QPushButton*>(QStringLiteral("BtnFooterFont"))->click();
    dlg.BtnOK->click();
    EXPECT_EQ(info.PageHeaderText, QStringLiteral("页眉文字"));
    EXPECT_EQ(info.PageHeaderLocation, 2);
    EXPECT_EQ(info.PageFooterText, QStringLiteral("页脚文字"));
    EXPECT_EQ(info.PageFooterLocation, 1);
    // 15 points at 96 dots per inch are 15 * 96 / 72 = 20 pixels; the negative sign means the
    // height of the characters rather than of the line.
    EXPECT_EQ(info.PageFooterFont.Height, -20);
    // Choosing the footer's font must not reach the header's.
    EXPECT_EQ(info.PageHeaderFont, before.PageHeaderFont);
    EXPECT_EQ(info.CustomLength, 280);
    EXPECT_EQ(info.TotalFieldsChecked, (QStringList{"1", "-1", "0", "1", "-1"})); // "0", not "-1"
    EXPECT_EQ(info.TotalKind, tkAvrige);
    EXPECT_EQ(info.GridFont.Name, chosen.family());
    EXPECT_EQ(info.GridFont.Height, -20);
    EXPECT_EQ(info.GridFont.Style, chosen.bold() ? fsBold : 0);
    EXPECT_EQ(info.GridFont.Charset, GB2312_CHARSET);
}

TEST(ReportGenerator, SettingsFilesOpenedAndSavedAnywhere)
{
    testsupport::Seams seams;
    QTemporaryDir dir;
    Generator gen;
    TRepInfo& info = *gen.g.ReportInfo;
    info.TitleText = QStringLiteral("另存的标题");
    info.TotalFieldsChecked[2] = QStringLiteral("0");
    const QString saved = dir.filePath(QStringLiteral("mine.rep"));
    // Queued before the button is triggered: it is the answer that the file dialog will give.
    seams.prompter.file(saved);
    gen.g.ToolButton2->trigger();
    EXPECT_EQ(seams.prompter.lastDefaultExt, QStringLiteral("rep"));
    ASSERT_TRUE(QFile::exists(saved));

    // Back to the defaults, so the title and the totals choice checked later can come from the
    // file alone.
    info.setDefaults();
    const QString bad = dir.filePath(QStringLiteral("bad.rep"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content starts like a component stream but names another class. The length is given
        // because the text contains zero bytes, at the first of which write() would stop: 4 bytes
        // of signature, 1 of length, 7 letters and one zero make 13.
        f.write("TPF0\x07TFilter\x00\x00\x00", 13);
    }
    const TRepInfoData before = info;
    seams.prompter.file(bad);
    gen.g.ToolButton3->trigger();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("未成功打开报表属性，可能你选择的文件不对！"));
    // A file that cannot be read leaves the current settings whole, not half replaced.
    EXPECT_TRUE(static_cast<const TRepInfoData&>(info) == before);

    seams.prompter.file(saved);
    gen.g.ToolButton3->trigger();
    EXPECT_EQ(info.TitleText, QStringLiteral("另存的标题"));
    EXPECT_EQ(info.TotalFieldsChecked[2], QStringLiteral("0")); // the file's own totals choice
    auto l = gen.g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    QStringList totals;
    for (const auto* e : placed(doc->page(1), report::BandKind::Summary, report::ElementKind::Expression))
        totals << e->text;
    // The four marks add up to 1.25 + 2.25 + 3.25 + 4.25 = 11.00. The unchecked 成绩 does not print
    // its 1 + 2 + 3 + 4 = 10.
    EXPECT_EQ(totals, (QStringList{"", "11.00"}));
}

// The whole round: open the generator, change the settings and a column, close it; the settings file
// is written, and the next opening reads it, starting the totals choice afresh.
TEST(ReportGenerator, FlowSavesTheSettingsFileOnClose)
{
    testsupport::Seams seams;
    QTemporaryDir dir;
    const QString repFile = dir.filePath(QStringLiteral("Reports/HortPunish.rep"));
    QDir().mkpath(dir.filePath(QStringLiteral("Reports")));
    Pupils pupils;
    // One complete opening: a new window is prepared, run modally with the given steps and closed
    // by its own exit button. The file name and AutoSaveRep are set before PrepareReport, so the
    // stored settings are in place when drive runs.
    auto open = [&](const std::function<void(TLRepGridF&)>& drive) {
        TLRepGridF g;
        LRepGridF = &g;
        g.AutoSaveRep = true;
        g.RepFileName = repFile;
        g.PrepareReport(QStringLiteral("报表管理器 -- 奖惩"), 0, &pupils.table, pupils.fields, pupils.captions);
        seams.modal.once("TLRepGridF", [&](QDialog&) {
            drive(g);
            g.ToolButton7->trigger(); // 退出报表生成器
            return int(QDialog::Rejected);
        });
        ui::showModal(g);
        LRepGridF = nullptr;
    };

    // This handler and the next wait for dialogs that are opened inside the first window's run, so
    // they are queued before open() is called.
    seams.modal.once("TDoRepInfoF", [](QDialog& d) {
        auto& dlg = static_cast<TDoRepInfoF&>(d);
        dlg.EdtTitleText->setText(QStringLiteral("奖惩名单"));
        setChecked(dlg.LVTotals, QStringLiteral("平均分"), false);
        dlg.BtnOK->click();
        return dlg.result();
    });
    seams.modal.once("TFormyl", [](QDialog& d) {
        auto& f = static_cast<TFormyl&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("打印预览..."));
        EXPECT_EQ(f.PagePanel->text(), QStringLiteral("第 1 / 1 页"));
        EXPECT_FALSE(f.SBNext->isEnabled());
        // The hidden column is not printed.
        const report::Page& p = f.document()->page(1);
        // The name column is unchecked in the steps below, before the preview is opened, so its
        // title must be missing here.
        EXPECT_FALSE(p.texts(report::BandKind::ColumnHeader).contains(QStringLiteral("姓名")));
        f.SBClose->click();
        return f.result();
    });
    open([&](TLRepGridF& g) {
        g.ToolButton1->trigger();
        setChecked(g.CheckListBox1, QStringLiteral("姓名"), false);
        g.DBGrid1->setColumnWidth(2, 120);
        g.ToolButton4->trigger();
    });
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLRepGridF", "TDoRepInfoF", "TFormyl"}));
    ASSERT_TRUE(QFile::exists(repFile));
    // Reads the file into separate settings, so the check does not depend on the window that wrote
    // it.
    TRepInfo saved;
    LoadRepInfo(repFile, &saved);
    EXPECT_EQ(saved.TitleText, QStringLiteral("奖惩名单"));
    EXPECT_EQ(saved.TotalFieldsChecked, (QStringList{"1", "-1", "1", "0", "-1"}));

    open([&](TLRepGridF& g) {
        EXPECT_EQ(g.ReportInfo->TitleText, QStringLiteral("奖惩名单"));
        // The file holds "0" at index 3, yet the new window starts with "1", while the title is
        // taken over as saved.
        EXPECT_EQ(g.ReportInfo->TotalFieldsChecked, (QStringList{"1", "-1", "1", "1", "-1"}));
    });
    EXPECT_TRUE(seams.prompter.messages().isEmpty());

    // A damaged file: one message, no totals, and the window stays usable.
    {
        QFile f(repFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("TPF0 damaged");
    }
    open([&](TLRepGridF& g) {
        // The message has already been shown when the window starts to run, and it is shown once.
        EXPECT_EQ(seams.prompter.messages(), QStringList{"未成功打开报表属性！"});
        EXPECT_TRUE(g.ReportInfo->TotalFields.isEmpty());
        // Preparing a document without any totals fields still has to work; the summary then
        // prints no text.
        auto l = g.CreateLayout();
        auto doc = l->QuickRep1.prepare();
        for (const auto* e : placed(doc->page(1), report::BandKind::Summary, report::ElementKind::Expression))
            EXPECT_TRUE(e->text.isEmpty());
    });
}

TEST(PrintPreview, ZoomPagesAndCursors)
{
    testsupport::Seams seams;
    // Enough rows for at least three pages, so that a first, a middle and a last page exist for
    // the buttons.
    Generator gen(150);
    auto l = gen.g.CreateLayout();
    auto doc = l->QuickRep1.prepare();
    const int count = doc->pageCount();
    ASSERT_GE(count, 3);
    // arg() replaces both places of %1, giving the same number twice as on the last page.
    const QString last = QStringLiteral("第 %1 / %1 页").arg(count);
    QTemporaryDir images;
    TFormyl f(doc.get(), nullptr, images.path());
    EXPECT_EQ(f.qrpreview1->pageCursor().shape(), Qt::ArrowCursor); // no cursor files: the default one
    f.resize(1000, 700);
    shot(f, QStringLiteral("preview"));

    // Zoom: clicks step by 10, never below 10; the box follows every zoom within its range.
    f.qrpreview1->setZoom(15);
    EXPECT_EQ(f.SpinEdit1->value(), 15);
    // One step down from 15 would be 5, so the zoom stops at 10, and a second click leaves it
    // there.
    f.SBZoomOut->click();
    f.ClickPage();
    EXPECT_EQ(f.qrpreview1->zoom(), 10);
    f.ClickPage();
    EXPECT_EQ(f.qrpreview1->zoom(), 10);
    EXPECT_EQ(f.SpinEdit1->value(), 10);
    f.SBZoomIn->click();
    // The two zoom buttons exclude each other: pressing the one releases the other.
    EXPECT_FALSE(f.SBZoomOut->isChecked());
    f.ClickPage();
    EXPECT_EQ(f.qrpreview1->zoom(), 20);
    f.SpinEdit1->setValue(250);
    // The box drives the page as well as following it, so a change on either side has to reach the
    // other.
    EXPECT_EQ(f.qrpreview1->zoom(), 250);
    f.SB100->click();
    EXPECT_EQ(f.SpinEdit1->value(), 100);

    // Pages.
    EXPECT_EQ(f.PagePanel->text(), QStringLiteral("第 1 / %1 页").arg(count));
    EXPECT_FALSE(f.SBFirst->isEnabled());
    EXPECT_FALSE(f.SBPrior->isEnabled());
    EXPECT_TRUE(f.SBNext->isEnabled());
    f.SBNext->click();
    EXPECT_EQ(f.PagePanel->text(), QStringLiteral("第 2 / %1 页").arg(count));
    EXPECT_TRUE(f.SBPrior->isEnabled());
    f.SBLast->click();
    EXPECT_EQ(f.PagePanel->text(), last);
    // On the last page both forward buttons are off, as both backward ones are on the first.
    EXPECT_FALSE(f.SBNext->isEnabled());
    EXPECT_FALSE(f.SBLast->isEnabled());
    f.SBFirst->click();
    EXPECT_EQ(f.PagePanel->text(), QStringLiteral("第 1 / %1 页").arg(count));
}

TEST(PrintPreview, CursorsFromTheImageFolder)
{
    const QString images = QStringLiteral(HV_BINARY_DIR "/dist/Image/");
    if (!QFile::exists(images + QStringLiteral("ZoomIn.ico")))
        GTEST_SKIP() << "no pictures built";
    Generator gen;
    auto l = gen.g.CreateLayout();
    // start() hands the document over while it may still be building, unlike prepare() in the test
    // above.
    auto doc = l->QuickRep1.start();
    TFormyl f(doc.get(), nullptr, images);
    EXPECT_EQ(doc->pageCount(), 1); // the first page at once
    EXPECT_EQ(f.qrpreview1->pageCursor().shape(), Qt::BitmapCursor);
    f.SBZoomOut->click();
    // Compared as images because pixmaps have no comparison of their own.
    EXPECT_EQ(f.qrpreview1->pageCursor().pixmap().toImage(), f.Cursor2.pixmap().toImage());
    f.SBClose->click();
    // Closing the preview must not leave the building running: the document is either finished by
    // then or cancelled.
    EXPECT_TRUE(doc->isCancelled() || doc->isComplete());
}

TEST(ReportGenerator, TheFieldListShowsEveryFieldsWholeName)
{
    testsupport::Seams seams;
    Pupils pupils;
    TLRepGridF g;
    // The two long captions differ only near their end, so a shortened entry would not tell them
    // apart.
    const QStringList captions{"语文/数学/英语/物理/化学均及格人数", "语文/数学/英语/物理/化学均不及格人数", "姓名"};
    g.PrepareReport(QStringLiteral("x"), 0, &pupils.table, {"Name", "Score", "Mark"}, captions);
    g.resize(1000, 600);
    g.show();
    // The geometry read below is settled only after the window has been shown and laid out.
    QCoreApplication::processEvents();
    QTreeView* view = g.CheckListBox1->reportView();
    for (int row = 0; row < g.CheckListBox1->count(); ++row) {
        const QModelIndex at = view->model()->index(row, 0);
        const QRect text = view->visualRect(at);
        SCOPED_TRACE(captions[row].toStdString());
        // The column has to hold the whole caption plus 16 pixels of room beside the text.
        EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(captions[row]) + 16);
        // A wide column alone is not enough: the entry also has to end inside the visible area,
        // without scrolling.
        EXPECT_LE(text.right(), view->viewport()->width()) << "the entry reaches past the list";
    }
    g.grab().save(QDir::tempPath() + QStringLiteral("/RepGridFields.png"));
}
