/*
 * Runs the window that keeps finished statistics, one tab each, and carries out the commands on
 * them. A tab's position shifts as others close, so it is found by a number stored as a property
 * on its page, which is also its key in tabs_. CurrentDataSet and CurrentGrid follow the active
 * page, and filling, printing and exporting work on them. closing_ is raised while the code itself
 * adds or removes pages, so the tab widget's change signal cannot act on a half-changed set. Each
 * change in the number of pages ends with updateTabCommands, which matches the commands to what is
 * open.
 */
#include "framework/totals/TotalsFrame.h"
#include "framework/helpers/ToolHints.h"

#include "framework/export/DDataToExcel.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Widths.h"
#include "platform/ui/WaitCursor.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const char* const TagProperty = "totalsTag";
}

// Without LDmlF the scratch query gets no connection, and the window can still be built.
TTotalsFrameF::TTotalsFrameF(fw::Program program, QWidget* owner)
    : QDialog(owner), LTQyTemp(LDmlF ? &LDmlF->ADOConnShared : nullptr), program_(program)
{
    setWindowTitle(QStringLiteral("数据统计中心"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // A null slot leaves the action unconnected, which the exit button needs because its target,
    // reject, is not a member of this type that the pointer could hold. NewStatistic is virtual,
    // so calling it through the member pointer still reaches the centre's own version.
    auto tool = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon, void (TTotalsFrameF::*slot)()) {
        QAction* a = fw::addHintAction(ToolBar1, name, hint, icon);
        if (slot)
            connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    const bool student = program == fw::Program::Student;
    ToolButton1 = tool("ToolButton1", QStringLiteral("构建新统计..."), QStyle::SP_FileIcon, &TTotalsFrameF::NewStatistic);
    ToolButton2 = tool("ToolButton2", QStringLiteral("打开统计表"), QStyle::SP_DialogOpenButton, &TTotalsFrameF::OpenStatistic);
    ToolButton3 = tool("ToolButton3", QStringLiteral("关闭统计表"), QStyle::SP_DialogCloseButton, &TTotalsFrameF::CloseStatistic);
    ToolButton12 = tool("ToolButton12", QStringLiteral("关闭所有统计表"), QStyle::SP_DialogDiscardButton,
                        &TTotalsFrameF::CloseAllStatistics);
    ToolBar1->addSeparator();
    ToolButton6 = tool("ToolButton6", QStringLiteral("保存统计表"), QStyle::SP_DialogSaveButton, &TTotalsFrameF::SaveStatistic);
    ToolButton8 = tool("ToolButton8", QStringLiteral("打印统计表"), QStyle::SP_FileDialogDetailedView,
                       &TTotalsFrameF::PrintStatistic);
    ToolButton13 = tool("ToolButton13", student ? QStringLiteral("转出统计表到Excel") : QString(), QStyle::SP_ArrowUp,
                        &TTotalsFrameF::ExportStatistic);
    // The grade program passes an empty hint above and labels the button with text instead.
    if (!student)
        ToolButton13->setText(QStringLiteral("Excel"));
    ToolBar1->addSeparator();
    ToolButton10 = tool("ToolButton10", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton, &TTotalsFrameF::ShowHelp);
    ToolButton11 = tool("ToolButton11", QStringLiteral("退出"), QStyle::SP_DialogCancelButton, nullptr);
    connect(ToolButton11, &QAction::triggered, this, &QDialog::reject);
    layout->addWidget(ToolBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // A menu item triggers its toolbar action rather than the method, so both ways in share one
    // connection. Qt ignores trigger() on a disabled action, yet the items are also disabled by
    // updateTabCommands so that they look it.
    auto item = [this](const char* name, const QString& caption, QAction* button) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, button, &QAction::trigger);
        return a;
    };
    N1 = item("N1", QStringLiteral("构建新统计(&N)…"), ToolButton1);
    PopupMenu1->addSeparator();
    C1 = item("C1", QStringLiteral("打开统计表(&O)…"), ToolButton2);
    C2 = item("C2", QStringLiteral("关闭统计表(&C)"), ToolButton3);
    A1 = item("A1", QStringLiteral("全部关闭(&A)"), ToolButton12);
    PopupMenu1->addSeparator();
    S1 = item("S1", QStringLiteral("保存统计表(&S)"), ToolButton6);
    PopupMenu1->addSeparator();
    P01 = item("P01", QStringLiteral("打印统计表(&P)"), ToolButton8);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(holder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(false); // tabs on several lines as far as Qt goes
    PageControl1->setVisible(false);
    holderLayout->addWidget(PageControl1);
    ScrollBox1->setWidget(holder);
    layout->addWidget(ScrollBox1, 1);
    // Page changes made by the user or by setActivePage arrive here. While closing_ is set the
    // signal is dropped, and the code that set it brings the current table and grid up to date
    // itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!closing_)
            pageChange();
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(QStringLiteral("就绪。"), StatusBar1);
    StatusPanel0->setFixedWidth(200);
    StatusBar1->addWidget(StatusPanel0);
    // The progress bar sits on the second panel, which takes the rest of the width.
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    StatusBar1->addWidget(ProgressBar1, 1);
    layout->addWidget(StatusBar1);

    updateTabCommands();
    ui::fillScreen(*this);
}

// closing_ goes up first because deleting a page takes it out of the tab widget, which may then
// report a new current page whose table is about to go.
TTotalsFrameF::~TTotalsFrameF()
{
    closing_ = true;
    CurrentDataSet = nullptr;
    CurrentGrid = nullptr;
    // Grids go before their tables.
    for (auto& [tag, tab] : tabs_)
        delete tab.sheet;
    tabs_.clear();
}

QString TTotalsFrameF::totalsFolder() const
{
    if (!LDmlF)
        return {};
    return program_ == fw::Program::Student ? LDmlF->TotalsPath : LDmlF->GradeTotalsPath;
}

// ---- Result tabs ----

TTotalsFrameF::Filling::Filling(TTotalsFrameF& frame) : table_(frame.CurrentDataSet)
{
    if (table_)
        table_->disableControls();
}

// table_ was taken at construction, so the same table is enabled again even if another tab has
// become current meanwhile. That tab must stay open for as long as this object lives. With no
// current table both ends do nothing.
TTotalsFrameF::Filling::~Filling()
{
    if (table_)
        table_->enableControls();
}

// Builds the page, table and grid, registers them under the tab number, and only then adds the
// page to the tab widget. The grid stays hidden while the caller defines fields and appends rows,
// until ShowActiveTab(true).
void TTotalsFrameF::NewStatisticTab(const QString& title, bool unique)
{
    const int n = TabCounter;
    Tab tab;
    tab.sheet = new QWidget;
    tab.sheet->setObjectName(QStringLiteral("TotalTabSheet%1").arg(n));
    // This number, not the page index, leads back to the entry in tabs_: after the first of three
    // tabs is closed, the page numbered 2 sits at index 1.
    tab.sheet->setProperty(TagProperty, n);
    tab.sheet->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab.sheet, &QWidget::customContextMenuRequested, this,
            [this, s = tab.sheet](const QPoint& p) { PopupMenu1->popup(s->mapToGlobal(p)); });
    const QString caption = unique ? UniqueTabCaption(title) : title;

    tab.data = std::make_unique<ds::MemTable>();
    // Statistics keep their figures in text columns: sorting one orders the figures by value.
    tab.data->setNumericTextSort(true);
    auto* sheetLayout = new QVBoxLayout(tab.sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    tab.grid = new ui::DBGrid(tab.sheet);
    tab.grid->setObjectName(QStringLiteral("TotalDBGrid%1").arg(n));
    tab.grid->setDataset(tab.data.get());
    tab.grid->setIndicator(false);
    tab.grid->setReadOnly(true);
    tab.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab.grid, &QWidget::customContextMenuRequested, this,
            [this, g = tab.grid](const QPoint& p) { PopupMenu1->popup(g->viewport()->mapToGlobal(p)); });
    sheetLayout->addWidget(tab.grid);

    QWidget* sheet = tab.sheet;
    // Taken before the move below, which leaves tab.data null.
    CurrentDataSet = tab.data.get();
    CurrentGrid = tab.grid;
    tabs_.emplace(n, std::move(tab));
    // The first addTab makes its page current and emits the signal at once. Since that is
    // suppressed, PageChanged does not run for a new tab; a centre learns of it through
    // ActiveTabShown.
    closing_ = true; // the new page is current by construction
    const int index = PageControl1->addTab(sheet, caption);
    PageControl1->setCurrentIndex(index);
    closing_ = false;
    ShowActiveTab(false);
    // Closing a tab does not lower the counter, so numbers are not handed out twice and one kept
    // from a closed tab finds nothing.
    ++TabCounter;
    PageControl1->setVisible(true);
    updateTabCommands();
}

// With tabs "A1" and "A3" open, the title "A" gives "A2". The search ends because only as many
// candidates can be taken as there are tabs.
QString TTotalsFrameF::UniqueTabCaption(const QString& title) const
{
    for (int k = 1;; ++k) {
        const QString candidate = title + QString::number(k);
        bool taken = false;
        for (int i = 0; i < PageControl1->count() && !taken; ++i)
            taken = PageControl1->tabText(i) == candidate;
        if (!taken)
            return candidate;
    }
}

// Shows or hides the grid of the active page, not the page itself. Without a page, or with one
// that has no entry in tabs_, it returns early and ActiveTabShown is not called.
void TTotalsFrameF::ShowActiveTab(bool visible)
{
    QWidget* sheet = PageControl1->currentWidget();
    if (!sheet)
        return;
    ui::DBGrid* g = tabGrid(sheet->property(TagProperty).toInt());
    if (!g)
        return;
    if (visible && g->dataset() && g->dataset()->active()) {
        // Columns as wide as their fields' widths in digits, as the old grids showed them, and
        // never narrower than their titles.
        const int digit = g->canvasFontMetrics().horizontalAdvance(QLatin1Char('0'));
        // The widest of three needs wins: a field of size 10 with digits 7 pixels wide asks for 10
        // * 7 + 4 = 74, but a title needing 90 makes the column 90. A column without a field, or
        // whose field has size 0, keeps the width it has.
        for (int i = 0; i < g->columnCount(); ++i)
            if (db::Field* fld = g->columnField(i); fld && fld->size() > 0)
                g->setColumnPixelWidth(i, std::max({fld->size() * digit + 4,
                                                    ui::titleWidth(*g->horizontalHeader(), g->columnTitle(i)),
                                                    // what the header's style needs for the title
                                                    g->horizontalHeader()->sectionSizeHint(
                                                        g->horizontalHeader()->logicalIndex(i))}));
    }
    g->setVisible(visible);
    if (visible)
        ActiveTabShown();
}

int TTotalsFrameF::pageCount() const { return PageControl1->count(); }
QString TTotalsFrameF::pageCaption(int index) const { return PageControl1->tabText(index); }
int TTotalsFrameF::activePageIndex() const { return PageControl1->currentIndex(); }
void TTotalsFrameF::setActivePage(int index) { PageControl1->setCurrentIndex(index); }

QString TTotalsFrameF::activeCaption() const
{
    const int i = PageControl1->currentIndex();
    return i < 0 ? QString() : PageControl1->tabText(i);
}

// -1 means no page. Tab numbers start at 0, so looking up -1 gives null and callers need no
// separate test.
int TTotalsFrameF::activeTag() const
{
    QWidget* sheet = PageControl1->currentWidget();
    return sheet ? sheet->property(TagProperty).toInt() : -1;
}

QWidget* TTotalsFrameF::tabSheet(int tag) const
{
    auto it = tabs_.find(tag);
    return it == tabs_.end() ? nullptr : it->second.sheet;
}

// The table belongs to tabs_ and is destroyed when its tab is closed, so don't keep the pointer
// beyond that.
ds::MemTable* TTotalsFrameF::tabDataSet(int tag) const
{
    auto it = tabs_.find(tag);
    return it == tabs_.end() ? nullptr : it->second.data.get();
}

ui::DBGrid* TTotalsFrameF::tabGrid(int tag) const
{
    auto it = tabs_.find(tag);
    return it == tabs_.end() ? nullptr : it->second.grid;
}

// A page without an entry leaves the current pair as it was, but the centre is told either way.
void TTotalsFrameF::pageChange()
{
    const int tag = activeTag();
    if (ds::MemTable* t = tabDataSet(tag)) {
        CurrentDataSet = t;
        CurrentGrid = tabGrid(tag);
    }
    PageChanged();
}

// Commands that need a tab are switched together. New, open, help and exit are not in the list, as
// they work with no tab open.
void TTotalsFrameF::updateTabCommands()
{
    const bool any = PageControl1->count() > 0;
    PageControl1->setVisible(any);
    for (QAction* a : {ToolButton3, ToolButton6, ToolButton8, ToolButton12, ToolButton13, C2, A1, S1, P01})
        a->setEnabled(any);
}

// ---- Progress ----

void TTotalsFrameF::SetProgressPosition(int n)
{
    // QProgressBar ignores a value outside its range, so the count is read back from the bar: with
    // a maximum of 100, asking for 150 leaves both where they were.
    ProgressBar1->setValue(n);
    progressSteps_ = ProgressBar1->value();
}

void TTotalsFrameF::ShowProgress(bool visible)
{
    ProgressBar1->setVisible(visible);
    ProgressBar1->setValue(0);
    progressSteps_ = 0;
}

// At least 1, because a range of 0 to 0 turns a Qt progress bar into a busy indicator.
void TTotalsFrameF::SetProgressMax(int n) { ProgressBar1->setMaximum(qMax(n, 1)); }

void TTotalsFrameF::StepProgress()
{
    // A statistic steps many times per row: the bar takes the count and paints at a bounded rate, so it
    // still moves while the statistic runs without a value change and a synchronous paint per cell.
    progressSteps_ = qMin(progressSteps_ + 1, ProgressBar1->maximum());
    // Paints on the last step, on the first one ever, and otherwise once 50 ms have passed since
    // the last paint. With 1000 steps of 1 ms each that makes about 20 paints instead of 1000.
    // repaint() draws at once, without waiting for the event loop, which a running statistic does
    // not return to.
    if (progressSteps_ == ProgressBar1->maximum() || !progressPainted_.isValid() || progressPainted_.elapsed() >= 50) {
        ProgressBar1->setValue(progressSteps_);
        ProgressBar1->repaint();
        progressPainted_.start();
    }
}

// ---- Commands ----

void TTotalsFrameF::CloseStatistic()
{
    const int index = PageControl1->currentIndex();
    if (index < 0)
        return;
    ShowActiveTab(false);
    // Read before removeTab, after which the current page is a different one.
    const int tag = activeTag();
    auto it = tabs_.find(tag);
    closing_ = true;
    // removeTab only detaches the page; the widget is still ours to delete below.
    PageControl1->removeTab(index);
    if (it != tabs_.end()) {
        // The current pair must not point into the tab being destroyed; pageChange sets it again
        // if a page is left.
        if (CurrentDataSet == it->second.data.get()) {
            CurrentDataSet = nullptr;
            CurrentGrid = nullptr;
        }
        delete it->second.sheet; // the grid with it, before its table
        tabs_.erase(it);
    }
    closing_ = false;
    const int left = PageControl1->count();
    if (left > 0) {
        // The page that moved into the gap becomes active, or the first one if the last was
        // closed. With three tabs, closing index 1 leaves index 1 active, while closing index 2
        // goes to 0. pageChange is called outright because setCurrentIndex emits nothing when Qt
        // has already chosen that page.
        PageControl1->setCurrentIndex(index < left ? index : 0);
        pageChange();
    } else {
        CurrentDataSet = nullptr;
        CurrentGrid = nullptr;
    }
    updateTabCommands();
}

void TTotalsFrameF::CloseAllStatistics()
{
    // The count is taken once, since each call removes one page and activates another.
    for (int n = PageControl1->count(); n > 0; --n)
        CloseStatistic();
}

namespace {
QString saveFilter() { return QStringLiteral("Halvern Total File(*.HVT)|*.HVT"); }
QString openFilter() { return QStringLiteral("Halvern Total Files(*.HVT)|*.HVT"); }
} // namespace

// An empty path means that the user cancelled. A failed save is reported and the tab stays open,
// so its figures are not lost. The tab's caption is proposed as the file name, and OpenStatistic
// turns a file name back into a caption.
void TTotalsFrameF::SaveStatistic()
{
    ds::MemTable* t = tabDataSet(activeTag());
    if (!t)
        return;
    const QString path = ui::Prompter::current().saveFile(QStringLiteral("保存统计表"), saveFilter(), totalsFolder(),
                                                          QStringLiteral("HVT"), activeCaption());
    if (path.isEmpty())
        return;
    try {
        t->saveToFile(path);
    } catch (const std::exception& e) {
        ui::error(QStringLiteral("不能保存统计表文件“%1”：%2").arg(path, QString::fromUtf8(e.what())));
    }
}

void TTotalsFrameF::OpenStatistic()
{
    const QString path = ui::Prompter::current().openFile(QStringLiteral("打开统计表"), openFilter(), totalsFolder());
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        ui::error(QStringLiteral("统计表文件“%1”不存在！").arg(path));
        return;
    }
    QString title = QFileInfo(path).fileName();
    // Drops the four characters of ".HVT": "A1.HVT" becomes "A1". The caption is not made unique,
    // so opening a file twice gives two tabs with the same one.
    title.chop(4);
    // The tab comes first because it makes the empty table that the file is loaded into. If
    // loading fails the tab stays, and StatisticOpened is called only when the table is active.
    NewStatisticTab(title, false);
    try {
        CurrentDataSet->loadFromFile(path);
    } catch (const std::exception& e) {
        ui::error(QStringLiteral("不能读取统计表文件“%1”：%2").arg(path, QString::fromUtf8(e.what())));
    }
    ShowActiveTab(true);
    if (CurrentDataSet && CurrentDataSet->active())
        StatisticOpened();
}

void TTotalsFrameF::PrintStatistic()
{
    const bool student = program_ == fw::Program::Student;
    // With no tab open the grade program returns silently, while the student program goes on to
    // the message below.
    if (!student && (PageControl1->currentIndex() < 0 || !CurrentDataSet))
        return;
    if (!CurrentDataSet || !CurrentDataSet->active() || CurrentDataSet->isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"));
        return;
    }
    const QString caption = activeCaption();
    // Every printout is titled by its tab, whatever the shared settings file holds.
    PrintGridReport(nullptr, CurrentGrid, CurrentDataSet, QStringLiteral("Totals.rep"),
                    QStringLiteral("报表管理器 -- ") + caption, caption);
}

void TTotalsFrameF::ExportStatistic()
{
    if (!CurrentDataSet || !CurrentGrid)
        return;
    if (program_ == fw::Program::Grade && PageControl1->currentIndex() < 0)
        return;
    ExportGridRows(this, CurrentGrid, *CurrentDataSet);
}

void TTotalsFrameF::ShowHelp()
{
    // Without a configured help file that exists on disk, the command does nothing.
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

void TTotalsFrameF::FormActivate()
{
    if (activated_)
        return;
    // Set before NewStatistic, so a second activation arriving while that command is still running
    // returns at once.
    activated_ = true;
    NewStatistic();
}

void TTotalsFrameF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The zero timer lets the show event finish before the new-statistic command starts from the
    // event loop. Two shows in quick succession may queue two calls; the flag in FormActivate
    // stops the second.
    if (!activated_)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}
