/*
 * Runs the registration workbench around one shared candidate query, LDmlF->DQySignTable. Opening
 * a book rebuilds the class tree; selecting a node builds a statement from the book ID and the
 * unit code, and openList binds its result to the grid. The toolbar commands edit, filter, print
 * or export that same query. CurrentSignID must be set before OpenSignBook, because the selection
 * made there reads it through listStatement. RefreshSignStatus then brings the grid's read-only
 * state, the batch tool and the status line into line with the row count.
 */
#include "grade/books/DSignMang.h"
#include "grade/books/DExamNum.h"
#include "grade/books/DSetExamNum.h"
#include "grade/books/DSignPL.h"
#include "grade/books/DNewRecruit.h"
#include "grade/books/DOpenSign.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/books/SignWork.h"

#include "framework/helpers/ClassTree.h"
#include "framework/export/DDataToExcel.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LRepInfo.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace markvane {

TDSignMangF* DSignMangF = nullptr;

namespace {

const QString Title = QStringLiteral("提示");

// One toolbar entry. Entries with a null name carry no command, so code that looks commands up by
// name has to skip them.
struct Tool {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
    // SetSignToolsEnabled switches these tools together. ToolButton10 and ToolButton9 are false
    // although they work on candidates, because they also depend on edit mode and are switched
    // separately.
    bool needsBook;
    bool built; // false: its window is not part of this program yet
};

const Tool Tools[] = {
    {"ToolButton1", "新招生报名登记…", QStyle::SP_FileIcon, false, true},
    {"ToolButton2", "打开招生报名登记…", QStyle::SP_DialogOpenButton, false, true},
    {"ToolButton3", "设置招生报名考试的考试名称，以读取考号", QStyle::SP_FileDialogInfoView, true, true},
    {"ToolButton8", "招生报名考试学生考号设置", QStyle::SP_FileDialogListView, true, true},
    {nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton6", "修改数据", QStyle::SP_FileDialogDetailedView, true, true},
    {"ToolButton10", "批量录入", QStyle::SP_FileDialogContentsView, false, true},
    {"ToolButton9", "删除招考学生", QStyle::SP_TrashIcon, false, true},
    {nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton15", "数据过滤", QStyle::SP_FileDialogContentsView, true, true},
    {"ToolButton16", "撤消数据过滤", QStyle::SP_DialogResetButton, true, true},
    {nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton18", "回车右移", QStyle::SP_ArrowRight, false, true},
    {"ToolButton19", "回车下移", QStyle::SP_ArrowDown, false, true},
    {nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton21", "打印招生报名登记册", QStyle::SP_FileDialogStart, true, true},
    {"ToolButton24", "把招生报名登记册导出到Excel中", QStyle::SP_ArrowForward, true, true},
    {nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton22", "帮助", QStyle::SP_DialogHelpButton, false, true},
    {"ToolButton23", "退出", QStyle::SP_DialogCloseButton, false, true},
};

// A name that is not in the table gives false, so a mistyped one leaves its tool disabled.
bool built(const QString& name)
{
    for (const Tool& t : Tools)
        if (t.name && name == QLatin1String(t.name))
            return t.built;
    return false;
}

// A category picked from this list is later passed as ACodeTypeName to find the wish codes, so
// these texts have to match the code types in the database.
const QStringList Categories{QStringLiteral("普高"), QStringLiteral("职高"), QStringLiteral("师范"),
                             QStringLiteral("中专"), QStringLiteral("不升学")};

} // namespace

QStringList SignPickValues(db::Query& codes, const QString& fieldName, const QString& signType,
                           const QStringList& pickList)
{
    // The test covers both groups of columns, Wish1 to Wish4 and LWish1 to LWish4, since "LWish1"
    // contains "Wish" too.
    if (!fieldName.contains(QStringLiteral("Wish")))
        return pickList;
    const QString category = signType.trimmed();
    if (category.isEmpty())
        return {};
    // Closed first so that opening runs the query again with the new category; it then stays open
    // until the next call or the window's destructor.
    codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(category);
    codes.open();
    QStringList out;
    for (codes.first(); !codes.eof(); codes.next())
        out << codes.fieldByName(QStringLiteral("CodeValue")).asString();
    return out;
}

TDSignMangF::TDSignMangF(QWidget* parent) : TWorkbenchF(parent)
{
    setObjectName(QStringLiteral("DSignMangF"));
    setWindowTitle(QStringLiteral("招生报名管理"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui::fillScreen(*this);

    // The books' tables may be missing in a database restored from an older installation.
    EnsureRuntimeTables(&LDmlF->ADOCmdCreateExpr, &LDmlF->ADOConnShared, true);
    if (!LDmlF->DQySigns.active())
        LDmlF->DQySigns.open();

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    for (const Tool& t : Tools)
        AddWorkbenchTool(ToolBar1, t.name, t.hint, t.icon);
    // The checked state of this button is the edit mode itself; there is no separate flag, and
    // RefreshSignStatus reads it for each new list.
    command(QStringLiteral("ToolButton6"))->setCheckable(true);
    auto* enterGroup = new QActionGroup(this);
    int tag = 0;
    // The loop counter becomes the mode: ToolButton18 gets 0 (right) and ToolButton19 gets 1
    // (down). The lambda copies tag, so each button keeps its own number.
    for (const char* n : {"ToolButton18", "ToolButton19"}) {
        QAction* a = command(QLatin1String(n));
        a->setCheckable(true);
        enterGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { setEnterMode(tag); });
        ++tag;
    }
    command(QStringLiteral("ToolButton18"))->setChecked(true);

    ConnectCommands(this, {
        {"ToolButton1", &TDSignMangF::ToolButton1Click},
        {"ToolButton2", &TDSignMangF::ToolButton2Click},
        {"ToolButton3", &TDSignMangF::ToolButton3Click},
        {"ToolButton8", &TDSignMangF::ToolButton8Click},
        {"ToolButton6", &TDSignMangF::ToolButton6Click},
        {"ToolButton10", &TDSignMangF::ToolButton10Click},
        {"ToolButton9", &TDSignMangF::ToolButton9Click},
        {"ToolButton15", &TDSignMangF::ToolButton15Click},
        {"ToolButton16", &TDSignMangF::ToolButton16Click},
        {"ToolButton21", &TDSignMangF::ToolButton21Click},
        {"ToolButton24", &TDSignMangF::ToolButton24Click},
        {"ToolButton22", &TDSignMangF::ToolButton22Click},
    });
    // reject() ends in done(), so leaving by this button also posts a pending edit first and can
    // be held back by a refused value.
    connect(command(QStringLiteral("ToolButton23")), &QAction::triggered, this, [this] { reject(); });

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::Box);
    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ActiveTreeView = new ui::TreeView(Splitter1);
    ActiveTreeView->setObjectName(QStringLiteral("ActiveTreeView"));
    ActiveTreeView->setHeaderHidden(true);
    ActiveTreeView->setImages(LDmlF->ClassTreeImageList);
    DBGrid1 = new ui::DBGrid(Splitter1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setValueFittedColumns({QStringLiteral("ExamNumber"), QStringLiteral("StudentNo"), QStringLiteral("LWish1"),
                                    QStringLiteral("LWish2"), QStringLiteral("LWish3"), QStringLiteral("LWish4"),
                                    QStringLiteral("Wish1"), QStringLiteral("Wish2"), QStringLiteral("Wish3"),
                                    QStringLiteral("Wish4")});
    DBGrid1->setIndicator(false);
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setReadOnly(true);
    DBGrid1->setEnterMode(ui::DBGrid::EnterMode::Right);
    DBGrid1->setEnterWrapColumn(2);
    DBGrid1->setToolTip(QStringLiteral("双击鼠标，您就可以选择相应的列值“注：学生志愿是根据您所选择报考类别的代码值自动"
                                       "出现的相应的选择值!”。"));
    Splitter1->setSizes({250, 800});
    ScrollBox1->setWidget(Splitter1);
    // Tree and grid stay hidden until OpenSignBook shows them for the first book.
    Splitter1->hide();
    // The listing runs guarded because a query error must not leave a Qt slot as an exception.
    connect(ActiveTreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ui::Application::runGuarded([&] { ActiveTreeViewChange(ui::TreeView::asNode(item)); });
    });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const QRect r = DBGrid1->visualRect(index);
        // visualRect is in viewport coordinates, while the popup menu needs screen coordinates;
        // the menu opens at the cell's lower left corner.
        DBGrid1DblClick(DBGrid1->viewport()->mapToGlobal(r.bottomLeft()));
    });

    buildStatus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(StatusBar1);

    SetSignToolsEnabled(false);
    // These two are not marked needsBook, so the call above does not reach them and they are
    // switched off by hand.
    command(QStringLiteral("ToolButton10"))->setEnabled(false);
    command(QStringLiteral("ToolButton9"))->setEnabled(false);
}

TDSignMangF::~TDSignMangF()
{
    // The queries belong to the data module and remain after this window, so the grid lets go of
    // its dataset before they are closed.
    DBGrid1->setDataset(nullptr);
    for (db::Query* q : {&LDmlF->DQySigns, &LDmlF->DQySignTable, &LDmlF->ADOQyCodes})
        if (q->active())
            q->close();
}

void TDSignMangF::done(int r)
{
    if (DBGrid1->dataset() && !DBGrid1->postEdit())
        return;
    QDialog::done(r);
}

// A tool marked as not built stays disabled even when a book is open.
void TDSignMangF::SetSignToolsEnabled(bool on)
{
    for (const Tool& t : Tools)
        if (t.name && t.needsBook)
            command(QLatin1String(t.name))->setEnabled(on && t.built);
}


void TDSignMangF::setEnterMode(int mode)
{
    EnterMode = mode;
    DBGrid1->setEnterMode(mode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
}

void TDSignMangF::ToolButton2Click()
{
    // The choice is copied out so that the dialog is gone before a book opens. -2 means nothing
    // was chosen, and -1 leads on to the dialog for a new book.
    int id = -2;
    {
        TDOpenSignF dialog(this, CurrentSignID);
        ui::showModal(dialog);
        id = dialog.SelectedSignID;
    }
    if (id == -2)
        return;
    if (id == -1) {
        ToolButton1Click();
        return;
    }
    CurrentSignID = id;
    OpenSignBook(id);
}

void TDSignMangF::ToolButton1Click()
{
    int id = -2;
    {
        // The callbacks let the new-book dialog report on this window's status line and progress
        // bar while it runs modally.
        SignProgress progress;
        progress.status = [this](const QString& t) { setStatusText(t); };
        progress.showBar = [this](bool on) { ProgressBar1->setVisible(on); };
        TDNewRecruitF dialog(this, progress);
        ui::showModal(dialog);
        id = dialog.NewSignID;
    }
    // A negative NewSignID means no book was created, and the book that is open stays as it is.
    if (id > -1) {
        CurrentSignID = id;
        OpenSignBook(id);
    }
}

// Shows the book whose ID the caller has already stored in CurrentSignID: finds its name, empties
// the grid, rebuilds the tree and selects the first leaf, which in turn lists the candidates.
void TDSignMangF::OpenSignBook(int signId)
{
    if (signId == -2)
        return;
    ui::WaitCursor wait;
    Splitter1->show();
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Keeps ActiveTreeViewChange from running a candidate query for selection changes that occur
    // while the tree is being filled.
    BuildingTree = true;
    db::Query& signs = LDmlF->DQySigns;
    // An open query is run again so that a book created a moment ago can be located.
    if (!signs.active())
        signs.open();
    else
        signs.requery();
    if (signs.locate(QStringLiteral("ID"), signId)) {
        CurrentSignName = signs.fieldByName(QStringLiteral("SignName")).asString();
        setWindowTitle(QStringLiteral("招生报名管理--[") + CurrentSignName + QStringLiteral("]"));
    }
    // A book opened before shows nothing of the other book's candidates while the tree is rebuilt.
    DBGrid1->setDataset(nullptr);
    if (LDmlF->DQySignTable.active())
        LDmlF->DQySignTable.close();
    BuildClassTree(&LDmlF->ADOConnShared, ActiveTreeView, 1, false);
    // Cleared before the selection below, since ActiveTreeViewChange would otherwise ignore it and
    // the grid would stay empty.
    BuildingTree = false;
    if (ActiveTreeView->topLevelItemCount() > 0) {
        QTreeWidgetItem* node = ActiveTreeView->topLevelItem(0);
        // Follows first children down to a leaf: with A over A1 over A11, the node selected is
        // A11, so the book opens on its smallest first unit.
        while (node->childCount() > 0)
            node = node->child(0);
        // Clearing the current item makes the next call a real change. If the node were already
        // current, no signal would come and no list would open.
        ActiveTreeView->setCurrentItem(nullptr);
        ActiveTreeView->setCurrentItem(node);
    } else {
        // With an empty tree no list opens, so the status line has to be set here and shows 0
        // candidates.
        RefreshSignStatus();
    }
    SetSignToolsEnabled(true);
}

// Gives the unfiltered statement for the current node, or an empty string when no node is selected
// or the node has no unit data. The filter commands test for that before they open a list.
QString TDSignMangF::listStatement() const
{
    ui::TreeNode* node = ActiveTreeView->currentNode();
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    return info ? SignListStatement(CurrentSignID, info->UnitCode) : QString();
}

void TDSignMangF::openList(const QString& statement)
{
    db::Query& q = LDmlF->DQySignTable;
    // The grid is detached while the statement changes, so it does not follow the query through
    // close and open; it is bound again once the new rows are there.
    DBGrid1->setDataset(nullptr);
    q.close();
    q.setSql(statement);
    q.open();
    // A fresh list is in table order; a node's listing sorts it afterwards.
    if (!q.sort().isEmpty())
        q.setSort(QString());
    DBGrid1->setDataset(&q);
    setupColumns();
}

// Replaces all grid columns with a fresh set, so anything added to a column earlier, such as its
// setText handler, is gone afterwards.
void TDSignMangF::setupColumns()
{
    struct Col {
        const char* field;
        const char* title;
        QStringList pick;
    };
    const std::vector<Col> cols{
        {"ExamNumber", "考号", {}},
        {"StudentNo", "学号", {}},
        {"Name", "姓名", {}},
        {"Sex", "性别", {QStringLiteral("男"), QStringLiteral("女")}},
        {"BornDate", "出生年月", {}},
        {"MsgPlace", "通讯地址", {}},
        {"GradNumber", "毕业班次", {}},
        {"StudentType", "考生类别", {QStringLiteral("直升"), QStringLiteral("转复")}},
        {"SignType", "报考类别", Categories},
        {"LWish1", "(联)第一志愿", {}},
        {"LWish2", "(联)第二志愿", {}},
        {"LWish3", "(联)第三志愿", {}},
        {"LWish4", "(联)第四志愿", {}},
        {"Wish1", "第一志愿", {}},
        {"Wish2", "第二志愿", {}},
        {"Wish3", "第三志愿", {}},
        {"Wish4", "第四志愿", {}},
    };
    std::vector<ui::GridColumn> columns;
    int i = 0;
    for (const Col& c : cols) {
        ui::GridColumn g;
        g.fieldName = QLatin1String(c.field);
        g.title = QString::fromUtf8(c.title);
        g.pickList = c.pick;
        // Locks and greys columns 0, 1 and 2, which are ExamNumber, StudentNo and Name. The lock
        // goes by position, so a change of order in cols also changes which fields can be edited.
        if (i++ < 3) {
            g.readOnly = true;
            g.color = QColor(0xE0, 0xE0, 0xE0);
        }
        columns.push_back(g);
    }
    DBGrid1->setColumns(std::move(columns));
}

// Gives each column a setText handler that stores the typed text and posts the row at once. An
// empty text clears the field to null.
void TDSignMangF::SetupSignFieldChecks()
{
    db::Query* q = &LDmlF->DQySignTable;
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        ui::GridColumn c = DBGrid1->column(i);
        if (c.fieldName == QLatin1String("GradNumber")) {
            // " 12 " is trimmed and stored as 12. "abc", or a text of blanks only, is not a
            // number, so the row's edit is cancelled without a message.
            c.setText = [q](db::Field& f, const QString& text) {
                bool ok = false;
                const int n = text.trimmed().toInt(&ok);
                if (text.isEmpty())
                    f.clear();
                else if (ok)
                    f.setAsInteger(n);
                else {
                    q->cancel();
                    return;
                }
                q->post();
            };
        } else if (c.fieldName == QLatin1String("BornDate")) {
            // Text that cannot be read as a date brings a message and cancels the edit; the return
            // then skips post, as the row is no longer being edited.
            c.setText = [q](db::Field& f, const QString& text) {
                if (text.isEmpty())
                    f.clear();
                else if (const auto d = text::parseDate(text.trimmed()))
                    f.setAsDate(*d);
                else {
                    ui::info(QStringLiteral("日期格式不对，请重新录入！"), Title);
                    q->cancel();
                    return;
                }
                q->post();
            };
        } else {
            // Every other edit goes to the table at once, too.
            c.setText = [q](db::Field& f, const QString& text) {
                if (text.isEmpty())
                    f.clear();
                else
                    f.setAsString(text);
                q->post();
            };
        }
        // c is a copy of the column, so the handler takes effect only once the copy is put back.
        DBGrid1->setColumn(i, c);
    }
}

// Lists the candidates of the selected unit. Nodes without unit data and a cleared selection are
// ignored, which OpenSignBook relies on when it sets the current item to null.
void TDSignMangF::ActiveTreeViewChange(ui::TreeNode* node)
{
    if (BuildingTree || !node || !node->dataAs<TClassTreeNodeInfo>())
        return;
    ui::WaitCursor wait;
    db::Query& q = LDmlF->DQySignTable;
    // Read before openList, which resets it. A list sorted by "Name ASC" keeps that order on the
    // next node, while a first listing has no sort and gets "StudentNo ASC".
    const QString sort = q.active() ? q.sort() : QString();
    openList(listStatement());
    q.setSort(sort.isEmpty() ? QStringLiteral("StudentNo ASC") : sort);
    // Has to follow openList, because the columns that carry these handlers are created there.
    SetupSignFieldChecks();
    AutoFitGridColumns(DBGrid1);
    q.first(); // measuring left the list at its end; it opens at its top, as every list does
    RefreshSignStatus();
}

void TDSignMangF::RefreshSignStatus()
{
    db::Query& q = LDmlF->DQySignTable;
    // A closed query counts as 0 rows, so the grid becomes read-only and batch input is disabled.
    const int rows = q.active() ? q.recordCount() : 0;
    const bool editable = command(QStringLiteral("ToolButton6"))->isChecked() && rows > 0;
    DBGrid1->setReadOnly(!editable);
    command(QStringLiteral("ToolButton10"))->setEnabled(editable && built(QStringLiteral("ToolButton10")));
    ui::TreeNode* node = ActiveTreeView->currentNode();
    // A node "A" with 35 candidates reads "[A] 有 [35] 个学生。"; without a node the first brackets are
    // empty.
    StatusPanel0->setText(QStringLiteral("[") + (node ? node->text(0) : QString()) + QStringLiteral("] 有 [") +
                          QString::number(rows) + QStringLiteral("] 个学生。"));
}

void TDSignMangF::ReloadSignList()
{
    db::Query& q = LDmlF->DQySignTable;
    if (!q.active())
        return;
    // The tool has just rewritten the rows, so an edit that is still unposted is dropped rather
    // than written over the new values.
    if (q.state() != db::Dataset::State::Browse)
        q.cancel();
    const QString sort = q.sort();
    // Reopening keeps the SQL text, so a filter in force stays. The grid stays bound as well and
    // keeps its columns and their handlers.
    q.close();
    q.open();
    if (!sort.isEmpty())
        q.setSort(sort);
    AutoFitGridColumns(DBGrid1);
    q.first();
}

void TDSignMangF::ToolButton3Click()
{
    db::Query& signs = LDmlF->DQySigns;
    if (!signs.active())
        signs.open();
    // Moves to the open book's row, since the exam name below is read from the current row; a book
    // that is no longer there ends the command.
    if (!signs.locate(QStringLiteral("ID"), CurrentSignID))
        return;
    QString linked = signs.fieldByName(QStringLiteral("ExamName")).asString().trimmed();
    // An unlinked book is mapped to the text of the combo's blank item, which SetCurrentExamName
    // looks up by exact match.
    if (linked.isEmpty())
        linked = QStringLiteral(" ");
    bool changed = false;
    {
        // The block destroys the dialog before the reload, because its destructor is what
        // re-enables the candidate query's controls.
        TDSetExamNumF w(this);
        w.SetCurrentExamName(linked);
        ui::showModal(w);
        changed = w.Changed;
    }
    if (changed) {
        ui::WaitCursor wait;
        // Fetches the new exam name too, so that the next use of this command starts from the
        // right item.
        signs.requery();
        ReloadSignList();
    }
}

void TDSignMangF::ToolButton8Click()
{
    bool numbered = false;
    {
        TDExamNumF w(this);
        ui::showModal(w);
        numbered = w.NumbersGenerated;
    }
    // Exam numbers are written to the table past the open query, so the list is read again only if
    // some were generated.
    if (numbered) {
        ui::WaitCursor wait;
        ReloadSignList();
    }
}

// Qt toggles a checkable action before it emits triggered, so isChecked is already the new mode.
// On an empty list the button stays checked but the grid stays read-only; RefreshSignStatus opens
// it for editing when a list with rows follows.
void TDSignMangF::ToolButton6Click()
{
    db::Query& q = LDmlF->DQySignTable;
    const bool editable = command(QStringLiteral("ToolButton6"))->isChecked() && q.active() && q.recordCount() > 0;
    DBGrid1->setReadOnly(!editable);
    command(QStringLiteral("ToolButton10"))->setEnabled(editable && built(QStringLiteral("ToolButton10")));
    command(QStringLiteral("ToolButton9"))->setEnabled(editable);
}

void TDSignMangF::ToolButton10Click()
{
    db::Query& q = LDmlF->DQySignTable;
    if (!q.active() || q.isEmpty()) {
        ui::info(QStringLiteral("没有学生，不能进行批量录入！"), Title);
        return;
    }
    {
        // The dialog takes its fields from DBGrid1 and reloads the list itself after writing, so
        // only the status is left to refresh here.
        TDSignPLF w(this);
        ui::showModal(w);
    }
    RefreshSignStatus();
}

void TDSignMangF::ToolButton9Click()
{
    db::Query& q = LDmlF->DQySignTable;
    if (!q.active() || q.isEmpty())
        return;
    if (!ui::ask(QStringLiteral("你真的要删除招考学生[") + q.fieldByName(QStringLiteral("Name")).asString() +
                     QStringLiteral("]吗？"),
                 Title))
        return;
    // Deletes the query's current row, the same one whose name was shown in the question.
    q.remove();
    RefreshSignStatus();
}

void TDSignMangF::ToolButton15Click()
{
    const QString base = listStatement();
    const std::optional<QString> condition = RunFilterDialog(
        this, LDmlF->TempPath + QStringLiteral("ZSignTable.Flt"), [this](TLFilterF& f) { f.AddGridFields(DBGrid1); });
    // The condition is joined to the node's plain statement and not to the SQL now in use, so a
    // second filter replaces the first instead of narrowing it.
    if (condition && !base.isEmpty())
        openList(JoinCondition(base, *condition));
    RefreshSignStatus();
}

void TDSignMangF::ToolButton16Click()
{
    const QString base = listStatement();
    if (base.isEmpty())
        return;
    ui::WaitCursor wait;
    // Opening the plain statement is what removes the filter; openList also clears the sort.
    openList(base);
    RefreshSignStatus();
}

void TDSignMangF::ToolButton21Click()
{
    db::Query& q = LDmlF->DQySignTable;
    if (!q.active() || q.isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"), Title);
        return;
    }
    PrintGridReport(nullptr, DBGrid1, &q, QStringLiteral("SignS.rep"), QStringLiteral("报表管理器 -- ") + CurrentSignName,
                    CurrentSignName, [](TLRepGridF& g) { SetReportLayout(g, 0); });
}

void TDSignMangF::ToolButton24Click()
{
    ExportGridRows(this, DBGrid1, LDmlF->DQySignTable, Title);
}

void TDSignMangF::ToolButton22Click()
{
    // Without an existing help file the command does nothing.
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

QStringList TDSignMangF::pickValues() const
{
    db::Query& q = LDmlF->DQySignTable;
    const int col = DBGrid1->selectedIndex();
    // A read-only grid offers no values, so a double click has no effect outside edit mode. The
    // three locked columns have empty pick lists and yield nothing either.
    if (col < 0 || DBGrid1->isReadOnly() || !q.active() || q.isEmpty())
        return {};
    return SignPickValues(LDmlF->ADOQyCodes, DBGrid1->columnFieldName(col),
                          q.fieldByName(QStringLiteral("SignType")).asString(), DBGrid1->column(col).pickList);
}

void TDSignMangF::DBGrid1DblClick(const QPoint& point)
{
    PopupMenu1->clear();
    const QStringList values = pickValues();
    if (values.isEmpty())
        return;
    for (const QString& v : values) {
        // A single & in menu text marks a shortcut key, so it is doubled for display. "A&B" is
        // added as "A&&B", appears as "A&B", and the unchanged value is what gets written.
        QAction* a = PopupMenu1->addAction(QString(v).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setData(v);
        connect(a, &QAction::triggered, this, ui::guarded([this, v] { PickSignValue(v); }));
    }
    // popup() returns at once and the choice arrives later, which is why each action holds its own
    // copy of the value.
    PopupMenu1->popup(point);
}

void TDSignMangF::PickSignValue(const QString& value)
{
    db::Query& q = LDmlF->DQySignTable;
    db::Field* f = DBGrid1->selectedField();
    if (!f || !q.active())
        return;
    // The row has to be in edit state before the field is set; post then writes the choice at
    // once, like a typed value.
    q.edit();
    f->setAsString(value);
    q.post();
}

} // namespace markvane
