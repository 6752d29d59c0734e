/*
 * Runs a report window over a private copy of the caller's rows. PrepareReport copies the wanted
 * fields into ClientDataSet1, fills the check list and the grid, fits the widths and then sets up
 * ReportInfo from defaults, the settings file and the grid. From there the user's checks show or
 * hide grid columns, and preview and print each build a fresh layout over the window's current
 * state. PrintGridReport collects a grid's visible columns and passes them to PrintReportRows,
 * which makes a generator the current one, prepares it and shows it modally. Closing the window
 * drops the copied rows and can save the settings.
 */
#include "framework/reports/LRepGrid.h"

#include "framework/reports/DoRepInfo.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LReportG.h"
#include "framework/reports/ReportWindow.h"
#include "platform/text/Numbers.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QLayout>
#include <QSplitter>
#include <QFontMetrics>
#include <QStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

TLRepGridF* LRepGridF = nullptr;

namespace {

const QString kFilter = QStringLiteral("Report Files(*.rep)|*.rep");

// Both text forms of a hint: the tool tip and the status bar's text, also on the inner widgets the
// mouse is really over.
void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
    // A tool tip request passes up from a viewport to its parents, but the status tip is sent by
    // the widget the mouse enters, so each viewport needs its own. findChildren leaves out w
    // itself, hence the separate test below.
    for (QAbstractScrollArea* view : w->findChildren<QAbstractScrollArea*>())
        view->viewport()->setStatusTip(hint);
    if (auto* view = qobject_cast<QAbstractScrollArea*>(w))
        view->viewport()->setStatusTip(hint);
}

} // namespace

// Decides which columns SetDefaultRepInfo offers for totals. FitColumnsToTotals uses it too, but
// leaves AutoInc out.
bool IsTotalsNumeric(db::FieldType t)
{
    using T = db::FieldType;
    switch (t) {
    case T::SmallInt:
    case T::Integer:
    case T::Word:
    case T::Float:
    case T::Currency:
    case T::BCD:
    case T::AutoInc:
    case T::LargeInt:
        return true;
    default:
        return false;
    }
}


TLRepGridF::TLRepGridF(QWidget* owner)
    : QDialog(owner, ReportWindowFlags), ReportInfo(new TRepInfo(this))
{
    QVBoxLayout* layout = LayOutReportWindow(*this, QStringLiteral("LRepGridF"), QStringLiteral("报表生成器"), ToolBar1);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The status tip set here comes back as a StatusTip event, which event() writes into
    // StatusPanel.
    auto command = [this](const char* name, const QString& text, void (TLRepGridF::*slot)()) {
        QAction* a = ToolBar1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        a->setStatusTip(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ToolButton1 = command("ToolButton1", QStringLiteral("设置报表属性"), &TLRepGridF::DoRepInfo);
    ToolButton2 = command("ToolButton2", QStringLiteral("保存报表属性"), &TLRepGridF::SaveRepFile);
    ToolButton3 = command("ToolButton3", QStringLiteral("打开文件读取报表属性"), &TLRepGridF::OpenRepFile);
    ToolBar1->addSeparator();
    ToolButton4 = command("ToolButton4", QStringLiteral("预览报表"), &TLRepGridF::PreviewReport);
    ToolButton5 = command("ToolButton5", QStringLiteral("打印报表"), &TLRepGridF::PrintReport);
    ToolBar1->addSeparator();
    ToolButton6 = command("ToolButton6", QStringLiteral("系统帮助"), &TLRepGridF::ShowHelp);
    ToolButton7 = ToolBar1->addAction(QStringLiteral("退出报表生成器"));
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setStatusTip(ToolButton7->text());
    connect(ToolButton7, &QAction::triggered, this, &QDialog::reject);

    auto* split = new QSplitter(Qt::Horizontal, this);
    CheckListBox1 = new ui::ListView(split);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setViewStyle(ui::ListView::ViewStyle::Report);
    CheckListBox1->setColumns({QStringLiteral("网格列")});
    CheckListBox1->setCheckBoxes(true);
    CheckListBox1->reportView()->setHeaderHidden(true);
    setHint(CheckListBox1, QStringLiteral("网格列列表。可以选择打印或是不打印某一列。"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("全部选择(&A)"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("全部不选(&C)"));
    N2->setObjectName(QStringLiteral("N2"));
    connect(N1, &QAction::triggered, this, [this] { SetAllChecks(true); });
    connect(N2, &QAction::triggered, this, [this] { SetAllChecks(false); });
    QWidget* listView = CheckListBox1->reportView();
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView, &QWidget::customContextMenuRequested, this,
            [this, listView](const QPoint& at) { PopupMenu1->popup(listView->mapToGlobal(at)); });
    // The flag is up while code fills or changes the list itself. Without it, each such change
    // could run a full pass over the grid, even while the grid still has its former columns.
    connect(CheckListBox1, &ui::ListView::itemCheckChanged, this, [this] {
        if (!updatingChecks_)
            UpdateColumnsFromChecks();
    });

    DBGrid1 = new ui::DBGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    setHint(DBGrid1, QStringLiteral("要打印的数据。拖动列头可以改变某列的打印顺序，也可以改变列的打印宽度。"));
    // The table is still empty here; PrepareReport fills it and sets the columns later.
    DBGrid1->setDataset(&ClientDataSet1);
    split->addWidget(CheckListBox1);
    split->addWidget(DBGrid1);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    layout->addWidget(split, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(QStringLiteral("准备！"), StatusBar1);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addWidget(StatusPanel, 1);
    layout->addWidget(StatusBar1);
    resize(1000, 700);
}

TLRepGridF::~TLRepGridF()
{
    // ClientDataSet1 is a member and is destroyed before the base class deletes the child widgets,
    // so the grid must drop its pointer to it now.
    DBGrid1->setDataset(nullptr);
    // Another generator may have become the current one meanwhile, and its pointer must stay.
    if (LRepGridF == this)
        LRepGridF = nullptr;
}

bool TLRepGridF::event(QEvent* e)
{
    // The window's hints go to its status bar while it is open.
    if (e->type() == QEvent::StatusTip) {
        // The text "准备！" stands only until the first hint arrives. Returning true marks the event
        // as handled here.
        StatusPanel->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

void TLRepGridF::PrepareReport(const QString& caption, int helpContext, db::Dataset* dataset,
                               const QStringList& fieldNames, const QStringList& captions)
{
    // Checked before anything is touched, so a bad call leaves the title, the rows and the columns
    // as they were. The two lists are read by the same index below.
    if (!dataset || fieldNames.size() != captions.size())
        throw std::runtime_error(QStringLiteral("Parameters error！").toStdString());
    setWindowTitle(caption);
    helpContext_ = helpContext;
    {
        ui::WaitCursor wait;
        // Keeps controls bound to the caller's dataset from following the copying row by row. Both
        // ways out, the normal one and the catch block, must enable them again.
        dataset->disableControls();
        try {
            if (dataset->active() && !dataset->bof())
                dataset->first();
            // Only the fields to print are copied, cell by cell as they are stored: a list's dataset
            // may carry photos and memos that the report never shows, and a copy of every value of its
            // own in between would hold the rows twice.
            std::vector<db::FieldDef> defs;
            // Runs parallel to defs: from[k] is the source index of the field described by
            // defs[k].
            std::vector<int> from;
            QStringList taken;
            for (const QString& name : fieldNames) {
                // A name the dataset lacks is skipped, and so is a repeated one: with "Name"
                // listed twice the field is copied once. The loop further down still makes a list
                // item and a grid column for every name given.
                const db::Field* f = dataset->active() ? dataset->findField(name) : nullptr;
                if (!f || taken.contains(f->fieldName(), Qt::CaseInsensitive))
                    continue;
                taken << f->fieldName();
                db::FieldDef def = f->def();
                // Only this copy of the definition changes. The source's editing rules have no use
                // in a table that is just printed.
                def.readOnly = false;
                def.required = false;
                defs.push_back(def);
                from.push_back(f->index());
            }
            if (dataset->active()) {
                ClientDataSet1.copyColumns(*dataset, from, defs);
            } else {
                // With an inactive dataset no field was found above, so defs is empty and the
                // table gets neither fields nor rows.
                ds::MemTable::Snapshot s;
                s.fields = defs;
                ClientDataSet1.install(std::move(s));
            }
        } catch (...) {
            dataset->enableControls();
            throw;
        }
        dataset->enableControls();
    }

    updatingChecks_ = true;
    CheckListBox1->clear();
    std::vector<ui::GridColumn> cols;
    // List items and grid columns start in the same order, but dragging a column header breaks
    // that, so later code pairs them by title and not by index.
    for (int i = 0; i < fieldNames.size(); ++i) {
        ui::ListItem it;
        it.caption = captions[i];
        it.checked = true;
        CheckListBox1->addItem(it);
        ui::GridColumn c;
        c.fieldName = fieldNames[i];
        c.title = captions[i];
        cols.push_back(c);
    }
    updatingChecks_ = false;
    DBGrid1->setColumns(std::move(cols));
    // The order matters from here on: this gives the basic widths, FitColumnsToTotals only widens
    // them, and SetDefaultRepInfo records the result in ColumnWidths.
    AutoFitGridColumns(DBGrid1);
    FitColumnsToTotals();
    ClientDataSet1.first();
    SetDefaultRepInfo();
}

void TLRepGridF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Measured when the window is shown, after the list has been filled and with the font and
    // style in use.
    FitFieldList();
}

void TLRepGridF::FitFieldList()
{
    QTreeView* view = CheckListBox1->reportView();
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (int row = 0; row < CheckListBox1->count(); ++row)
        widest = std::max(widest, fm.horizontalAdvance(CheckListBox1->item(row).caption));
    QStyle* st = view->style();
    // the check box, the gaps around it and the text's margins
    const int column = widest + st->pixelMetric(QStyle::PM_IndicatorWidth) + 4 * st->pixelMetric(QStyle::PM_FocusFrameHMargin) +
        2 * st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 12;
    view->setColumnWidth(0, column); // in this font's pixels
    // the splitter may not squeeze it below that (up to a width that leaves the grid room)
    int pane = column + 2 * view->frameWidth() + st->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    if (const QLayout* l = CheckListBox1->layout())
        pane += l->contentsMargins().left() + l->contentsMargins().right();
    // The list column keeps its full width, but the pane's minimum stops at 600: a computed 720
    // gives 600, while 173 stays 173.
    CheckListBox1->setMinimumWidth(std::min(pane, 600));
}

void TLRepGridF::SetDefaultRepInfo()
{
    // Defaults go in first, and a settings file, if there is one, is then read over them.
    ReportInfo->setDefaults(TRepFont::windowFont());
    if (AutoSaveRep && !RepFileName.isEmpty() && QFileInfo::exists(RepFileName)) {
        try {
            LoadRepInfo(RepFileName, ReportInfo);
        } catch (const RepInfoError&) {
            ui::info(QStringLiteral("未成功打开报表属性！"));
            return;
        }
        ApplyGridFonts();
    }
    // These four lists always describe the present grid, so after a successful load whatever the
    // file held for them is replaced. Each gets one entry per grid column, in grid order, and
    // their indexes must stay in line.
    ReportInfo->TotalFields.clear();
    ReportInfo->TotalFieldsChecked.clear();
    ReportInfo->Columns.clear();
    ReportInfo->ColumnWidths.clear();
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        const db::Field* f = ClientDataSet1.findField(DBGrid1->columnFieldName(i));
        if (f && IsTotalsNumeric(f->dataType())) {
            ReportInfo->TotalFields << f->fieldName();
            ReportInfo->TotalFieldsChecked << QStringLiteral("1");
        } else {
            // A placeholder keeps the positions aligned. For a text column followed by a currency
            // column "Fee", TotalFields becomes "", "Fee" and TotalFieldsChecked "-1", "1". A
            // column whose field was not copied is treated like the text one.
            ReportInfo->TotalFields << QString();
            ReportInfo->TotalFieldsChecked << QStringLiteral("-1");
        }
        ReportInfo->Columns << DBGrid1->columnTitle(i);
        ReportInfo->ColumnWidths << QString::number(DBGrid1->columnPixelWidth(i));
    }
}

void TLRepGridF::ApplyGridFonts()
{
    // As the report draws them: a family this machine lacks falls back to a Chinese one, not to a
    // wider Latin face that would cut the measured columns short.
    const QFont title = report::resolveFont(ReportInfo->ColumnFont.toQFont());
    const QFont cells = report::resolveFont(ReportInfo->GridFont.toQFont());
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        ui::GridColumn c = DBGrid1->column(i);
        c.titleFont = title;
        c.font = cells;
        DBGrid1->setColumn(i, c);
        // Sets the visibility again from the column just read, so a column the user has unchecked
        // stays hidden after a change of fonts.
        DBGrid1->setColumnVisible(i, c.visible);
    }
}

void TLRepGridF::UpdateColumnsFromChecks()
{
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const ui::ListItem& it = CheckListBox1->item(row);
        // Matches by title because the user may have moved the columns. The search stops at the
        // first match, so two items with the same caption both act on that one column and the
        // later item decides.
        for (int i = 0; i < DBGrid1->columnCount(); ++i)
            if (DBGrid1->columnTitle(i) == it.caption) {
                DBGrid1->setColumnVisible(i, it.checked);
                break;
            }
    }
}

void TLRepGridF::SetAllChecks(bool on)
{
    // Holds back the handler while the rows change one by one, so that the grid is updated in a
    // single pass at the end.
    updatingChecks_ = true;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        CheckListBox1->item(row).checked = on;
        // The flag was written straight into the item, so the list has to be told of the change.
        CheckListBox1->itemChanged(row);
    }
    updatingChecks_ = false;
    UpdateColumnsFromChecks();
}

bool TLRepGridF::hasVisibleColumn() const
{
    for (int i = 0; i < DBGrid1->columnCount(); ++i)
        if (DBGrid1->columnVisible(i))
            return true;
    return false;
}

void TLRepGridF::FitColumnsToTotals()
{
    // Measures with the font the grid draws its cells in, so the widths hold for that font.
    const QFontMetrics fm = DBGrid1->canvasFontMetrics();
    const int rows = ClientDataSet1.active() ? ClientDataSet1.rowCount() : 0;
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        const db::Field* f = ClientDataSet1.findField(DBGrid1->columnFieldName(i));
        // Auto-increment columns are numeric for the totals lists, but their width is left alone
        // here.
        if (!f || !IsTotalsNumeric(f->dataType()) || f->dataType() == db::FieldType::AutoInc)
            continue;
        double sum = 0;
        for (int r = 0; r < rows; ++r)
            sum += ClientDataSet1.valueAt(r, f->index()).toDouble();
        int widest = fm.horizontalAdvance(text::formatFloat(QStringLiteral("0.00"), sum));
        // Either the sum or the average may be printed, so both are measured: 100 over 3 rows
        // gives "100.00" and "33.33". An empty table has no average, and the test avoids dividing
        // by zero.
        if (rows > 0)
            widest = std::max(widest, fm.horizontalAdvance(text::formatFloat(QStringLiteral("0.00"), sum / rows)));
        // Ten pixels are kept as margin and a column never shrinks: a text of 62 widens a column
        // of 70 to 72, while a text of 55 needs 65 and leaves it at 70.
        if (widest + 10 > DBGrid1->columnPixelWidth(i))
            DBGrid1->setColumnPixelWidth(i, widest + 10);
    }
}

bool TLRepGridF::AcceptsPageWidth(const TLReportBase& layout) const
{
    // Half a unit of excess still counts as fitting: with a band of 718, a width of 718.4 passes
    // and 719 brings up the question. The user's answer then decides whether the caller goes on.
    if (layout.spDetail->width() <= layout.DetailBand1->width() + 0.5)
        return true;
    return ui::ask(QStringLiteral("要打印的列比纸张宽，右边的列将打印不出来。\r\r"
                                  "可以在“设置报表属性”中改为横向打印，或者少选几列、把列拖窄。\r\r"
                                  "仍然要继续吗？"));
}

void TLRepGridF::DoRepInfo()
{
    // The dialog works on a copy and writes to ReportInfo only on OK, so after Cancel the grid's
    // fonts are still right.
    TDoRepInfoF dlg(ReportInfo, this);
    if (ui::showModal(dlg) == QDialog::Accepted)
        ApplyGridFonts();
}

void TLRepGridF::SaveRepFile()
{
    const QString file = ui::Prompter::current().saveFile(QStringLiteral("保存报表属性"), kFilter,
                                                          LDmlF ? LDmlF->ReportsPath : QString(), QStringLiteral("rep"), {});
    // An empty name means that no file was chosen, and the settings stay unsaved.
    if (file.isEmpty())
        return;
    try {
        SaveRepInfo(file, ReportInfo);
    } catch (const RepInfoError& e) {
        ui::info(e.message());
    }
}

void TLRepGridF::OpenRepFile()
{
    const QString file = ui::Prompter::current().openFile(QStringLiteral("打开文件读取报表属性"), kFilter,
                                                          LDmlF ? LDmlF->ReportsPath : QString());
    if (file.isEmpty())
        return;
    // Catches a name that is no regular file before ReportInfo is touched.
    if (!QFileInfo(file).isFile()) {
        ui::info(QStringLiteral("未成功打开报表属性，可能你选择的文件不对！"));
        return;
    }
    try {
        LoadRepInfo(file, ReportInfo);
    } catch (const RepInfoError&) {
        ui::info(QStringLiteral("未成功打开报表属性，可能你选择的文件不对！"));
        return;
    }
    // Reached only after a successful load, since the grid still shows the fonts of the former
    // settings.
    ApplyGridFonts();
}

std::unique_ptr<TLReportBase> TLRepGridF::CreateLayout()
{
    // The caller owns the new layout. It is built anew for each preview or print, so it starts
    // from the columns and settings as they are at that moment.
    switch (ReportLayout) {
    case 0: return std::make_unique<TLReportGF>(this);
    case 1: return std::make_unique<TLReportG1F>(this);
    default: return nullptr;
    }
}

void TLRepGridF::PreviewReport()
{
    // Tested before a layout is built, as a report without columns would have nothing to lay out.
    if (!hasVisibleColumn()) {
        ui::info(QStringLiteral("您至少要选择一列数据，否则不能打印！"));
        return;
    }
    // The layout lives until the end of the if statement, thus through the whole preview call. An
    // unknown ReportLayout gives null, and the command ends without a message.
    if (auto layout = CreateLayout(); layout && AcceptsPageWidth(*layout))
        layout->QuickRep1.preview();
}

void TLRepGridF::PrintReport()
{
    if (!hasVisibleColumn()) {
        ui::info(QStringLiteral("您至少要选择一列数据，否则不能打印！"));
        return;
    }
    if (auto layout = CreateLayout(); layout && AcceptsPageWidth(*layout))
        layout->QuickRep1.print(this);
}

void TLRepGridF::ShowHelp()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

void TLRepGridF::done(int result)
{
    // done can be called more than once, and closed_ lets only the first call close the table and
    // save. The settings are saved whatever the result code, so leaving through reject keeps them
    // as well. A failed save is reported, but the window still closes.
    if (!closed_) {
        closed_ = true;
        ClientDataSet1.close();
        if (AutoSaveRep && !RepFileName.isEmpty()) {
            try {
                SaveRepInfo(RepFileName, ReportInfo);
            } catch (const RepInfoError& e) {
                ui::info(e.message());
            }
        }
    }
    QDialog::done(result);
}

void GridVisibleColumns(const ui::DBGrid* grid, QStringList& fields, QStringList& captions)
{
    // Appends to both lists without clearing them, so the caller passes empty ones. Field and
    // caption of one column get the same index, as PrepareReport requires.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->columnVisible(i)) {
            fields << grid->columnFieldName(i);
            captions << grid->columnTitle(i);
        }
}

void PrintReportRows(QWidget* owner, db::Dataset* rows, const QStringList& fields, const QStringList& captions,
                     const QString& reportFile, const QString& caption, const QString& title,
                     const std::function<void(TLRepGridF&)>& setup)
{
    TLRepGridF generator(owner);
    LRepGridF = &generator;
    // Declared after generator and therefore destroyed before it, so the global pointer is cleared
    // while the window still exists. This also holds when PrepareReport throws.
    struct Clear {
        ~Clear() { LRepGridF = nullptr; }
    } clear;
    // Suits choices such as ReportLayout. AutoSaveRep and RepFileName are assigned right after it,
    // so values set there for these two do not last.
    if (setup)
        setup(generator);
    generator.AutoSaveRep = true;
    // Folder and name are joined as they stand, so ReportsPath must end with its separator. Both
    // fields have to be set before PrepareReport, which reads the file.
    generator.RepFileName = (LDmlF ? LDmlF->ReportsPath : QString()) + reportFile;
    generator.PrepareReport(caption, 0, rows, fields, captions);
    // Has to follow PrepareReport, because the defaults and the settings file loaded there would
    // overwrite the title.
    if (!title.isEmpty())
        generator.ReportInfo->TitleText = title;
    // Returns only when the window has closed, so the local generator outlives its use.
    ui::showModal(generator);
}

void PrintGridReport(QWidget* owner, const ui::DBGrid* grid, db::Dataset* rows, const QString& reportFile,
                     const QString& caption, const QString& title, const std::function<void(TLRepGridF&)>& setup)
{
    // The grid supplies only names and titles; the data comes from rows, which need not be the
    // dataset the grid shows.
    QStringList fields, captions;
    GridVisibleColumns(grid, fields, captions);
    PrintReportRows(owner, rows, fields, captions, reportFile, caption, title, setup);
}
