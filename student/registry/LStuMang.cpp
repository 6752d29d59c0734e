/*
 * The student registry window: a class tree picks a unit, its students are listed in an editable
 * grid, and edits collect in ClientDataSet1 until they are saved or undone. Selecting a node runs
 * nodeChanged, then listNode, which offers to save, builds the statement and reopens the dataset.
 * The dataset's hooks keep DataChanged and the save and undo controls in step, and every path that
 * replaces the listing asks about that flag or saves first. Moving students to another class,
 * filtering, printing and photo entry all work on this same listing. A second small dialog reports
 * the result of class moves.
 */
#include "student/registry/LStuMang.h"

#include "framework/reports/LRepGrid.h"

#include "framework/helpers/ClassTree.h"
#include "framework/export/DDataToExcel.h"
#include "framework/helpers/DataDict.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/batch/LMultIpt.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/registry/DStuDataPrint.h"
#include "student/registry/LPhotoIn.h"
#include "student/shell/QueryWindowParts.h"
#include "student/structure/UnitCodes.h"
#include "student/registry/LSetTitle.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

// The destructor clears this pointer, but only when it still refers to the window being destroyed.
TLStuMangF* LStuMangF = nullptr;

namespace {

const char* const AskSave = "数据已更改，您要保存数据吗？";

QString askSaveText() { return QString::fromUtf8(AskSave); }

} // namespace

// Builds the controls first, then the connections and dataset hooks, and only then loads data,
// because loading already runs nodeChanged and SetModified, which need the controls in place.
TLStuMangF::TLStuMangF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LStuMangF"));
    setWindowTitle(QStringLiteral("学生学籍管理"));
    auto* l = NewBareLayout(this);

    ToolBar1 = NewToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));
    using S = QStyle;
    AddHintButtons(ToolBar1, {
        {&ToolButton1, "ToolButton1", QStringLiteral("按回车键右移"), S::SP_ArrowRight},
        {&ToolButton2, "ToolButton2", QStringLiteral("按回车键下移"), S::SP_ArrowDown},
        {},
        {&ToolButton3, "ToolButton3", QStringLiteral("保存数据"), S::SP_DialogSaveButton},
        {&ToolButton4, "ToolButton4", QStringLiteral("撤销全部修改"), S::SP_DialogResetButton},
        {&ToolButton5, "ToolButton5", QStringLiteral("撤销修改"), S::SP_ArrowBack},
        {},
        {&ToolButton6, "ToolButton6", QStringLiteral("批量录入"), S::SP_FileDialogDetailedView},
        {&ToolButton7, "ToolButton7", QStringLiteral("学生照片录入"), S::SP_DesktopIcon},
        {&ToolButton8, "ToolButton8", QStringLiteral("学生调班"), S::SP_FileDialogToParent},
        {},
        {&ToolButton9, "ToolButton9", QStringLiteral("数据过滤"), S::SP_FileDialogContentsView},
        {&ToolButton10, "ToolButton10", QStringLiteral("撤消数据过滤"), S::SP_DialogCancelButton},
        {&ToolButton11, "ToolButton11", QStringLiteral("排序方式"), S::SP_ToolBarVerticalExtensionButton},
        {&ToolButton12, "ToolButton12", QStringLiteral("设置数据网格"), S::SP_FileDialogListView},
        {},
        {&ToolButton13, "ToolButton13", QStringLiteral("数据打印"), S::SP_FileIcon},
        {&ToolButton14, "ToolButton14", QStringLiteral("小学学籍变动表打印"), S::SP_FileLinkIcon},
        {&ToolButton15, "ToolButton15", QStringLiteral("中学学籍变动表打印"), S::SP_FileLinkIcon},
        {&ToolButton16, "ToolButton16", QStringLiteral("把数据导出到Excel"), S::SP_DriveFDIcon},
    });
    AddHelpExit(ToolBar1, ToolButton17, "ToolButton17", ToolButton18, "ToolButton18");
    for (QToolButton* b : {ToolButton1, ToolButton2})
        b->setCheckable(true);
    ClassMenu = AttachMenu(ToolButton8, "ClassMenu", true);
    SortDropDown = AttachMenu(ToolButton11, "SortDropDown");
    l->addWidget(ToolBar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(split);
    DBGrid1 = NewStudentGrid(split, &ClientDataSet1); // the registry never adds or deletes students
    DBGrid1->setMultiSelect(true);
    DBGrid1->setEnterMode(ui::DBGrid::EnterMode::Right);
    FillListSplitter(split, TreeView1, DBGrid1, 200, 800);
    l->addWidget(split, 1);

    StatusBar1 = NewStatusPanel(this, QStringLiteral("准备。"));
    l->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
        return AddMenuItem(PopupMenu1, name, text, this, Qt::WindowShortcut, key);
    };
    N_EnterRight = item("N_EnterRight", QStringLiteral("回车右移(&R)"));
    N_EnterDown = item("N_EnterDown", QStringLiteral("回车下移(&B)"));
    // The group makes the two actions exclusive, so checking one clears the other.
    auto* enterGroup = new QActionGroup(this);
    for (QAction* a : {N_EnterRight, N_EnterDown}) {
        a->setCheckable(true);
        enterGroup->addAction(a);
    }
    PopupMenu1->addSeparator();
    N_MultIpt = item("N_MultIpt", QStringLiteral("批量录入(&G)"));
    N_Photo = item("N_Photo", QStringLiteral("照片录入(&H)"));
    N_ChgClass = PopupMenu1->addMenu(style()->standardIcon(S::SP_FileDialogToParent), QStringLiteral("调班到"));
    N_ChgClass->setObjectName(QStringLiteral("N_ChgClass"));
    PopupMenu1->addSeparator();
    N_SaveData = item("N_SaveData", QStringLiteral("保存数据(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N_UndoAll = item("N_UndoAll", QStringLiteral("全部撤销(&U)"), QKeySequence(Qt::CTRL | Qt::Key_U));
    N_Undo = item("N_Undo", QStringLiteral("撤销修改(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    N_Filter = item("N_Filter", QStringLiteral("数据过滤(&L)"));
    N_Sort = PopupMenu1->addMenu(QStringLiteral("排序方式(&I)"));
    N_Sort->setObjectName(QStringLiteral("N_Sort"));
    PopupMenu1->addSeparator();
    N_Print = item("N_Print", QStringLiteral("数据打印(&P)"));


    // Connects a toolbar button or menu action to a member command. Each call goes through
    // guarded, so a button and its menu twin run the same method in the same way.
    auto run = [this](auto* sender, auto signal, void (TLStuMangF::*command)()) {
        connect(sender, signal, this, [this, command] { guarded([this, command] { (this->*command)(); }); });
    };
    connect(ToolButton1, &QToolButton::clicked, this, [this] { setEnterMode(0); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { setEnterMode(1); });
    connect(N_EnterRight, &QAction::triggered, this, [this] { setEnterMode(0); });
    connect(N_EnterDown, &QAction::triggered, this, [this] { setEnterMode(1); });
    run(ToolButton3, &QToolButton::clicked, &TLStuMangF::saveData);
    run(N_SaveData, &QAction::triggered, &TLStuMangF::saveData);
    run(ToolButton4, &QToolButton::clicked, &TLStuMangF::undoAll);
    run(N_UndoAll, &QAction::triggered, &TLStuMangF::undoAll);
    run(ToolButton5, &QToolButton::clicked, &TLStuMangF::undoLast);
    run(N_Undo, &QAction::triggered, &TLStuMangF::undoLast);
    run(ToolButton6, &QToolButton::clicked, &TLStuMangF::batchInput);
    run(N_MultIpt, &QAction::triggered, &TLStuMangF::batchInput);
    run(ToolButton9, &QToolButton::clicked, &TLStuMangF::filterData);
    run(N_Filter, &QAction::triggered, &TLStuMangF::filterData);
    run(ToolButton10, &QToolButton::clicked, &TLStuMangF::removeFilter);
    run(ToolButton12, &QToolButton::clicked, &TLStuMangF::setGrid);
    run(ToolButton16, &QToolButton::clicked, &TLStuMangF::exportToExcel);
    run(ToolButton13, &QToolButton::clicked, &TLStuMangF::printData);
    run(N_Print, &QAction::triggered, &TLStuMangF::printData);
    run(ToolButton17, &QToolButton::clicked, &TLStuMangF::showHelp);
    run(ToolButton7, &QToolButton::clicked, &TLStuMangF::photoInput);
    run(N_Photo, &QAction::triggered, &TLStuMangF::photoInput);
    run(ToolButton14, &QToolButton::clicked, &TLStuMangF::printPrimarySheet);
    run(ToolButton15, &QToolButton::clicked, &TLStuMangF::printSecondarySheet);
    connect(ToolButton18, &QToolButton::clicked, this, &QDialog::close);
    connect(ToolButton11, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton11); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The model's column is turned into its place on screen, since gridDoubleClicked counts
        // columns as they are displayed. A column with logical index 5 that was dragged to the
        // third place is passed as 2.
        if (index.isValid())
            guarded([this, index] { gridDoubleClicked(index.row(), DBGrid1->horizontalHeader()->visualIndex(index.column())); });
    });
    connect(TreeView1, &ui::TreeView::nodeChanged, this, &TLStuMangF::nodeChanged);

    // Any post marks the listing as changed, whether it comes from typing, a picked code or a
    // class move.
    ClientDataSet1.afterPost = [this](db::Dataset&) { SetModified(true); };
    // The save and undo commands follow a cell's edit at once, not only when its row is left.
    ClientDataSet1.afterEdit = [this](db::Dataset&) { SetModified(true); };
    // Cancelling one row does not undo earlier posted ones, so the flag follows the number of
    // changes still held.
    ClientDataSet1.afterCancel = [this](db::Dataset&) { SetModified(ClientDataSet1.changeCount() > 0); };
    setEnterMode(0);
    SetModified(false);

    // The whole work area of the screen.
    ui::fillScreen(*this);

    // Without the data module the window opens with its controls but no tree, columns or students.
    if (!LDmlF)
        return;
    ClientDataSet1.setConnection(&LDmlF->ADOConnShared);
    // While this is false nodeChanged ignores the tree, so building and expanding it does not list
    // students for passing selections.
    TreeReady = false;
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    ui::TreeNode* leaf = ExpandFirstLeaf(TreeView1);
    TreeReady = true;
    if (leaf) {
        // If the leaf is already current, selecting it again would signal no change, so the
        // listing is started by hand. Otherwise the selection itself triggers it.
        if (TreeView1->currentItem() == leaf)
            nodeChanged(leaf);
        else
            TreeView1->setCurrentItem(leaf);
    }
    if (!ClientDataSet1.active()) // no class yet: the fields still give the columns their rules
        openStatement(QStringLiteral("Select * From XStudents Where 1=0"));
    // The dictionary has to be open before BuildGridColumns reads it, and it stays open for the
    // code lists and the saved layout until the destructor closes it.
    OpenDataDict(LDmlF->LQyDataDict_TblInfo, QStringLiteral("XStudents"));
    BuildGridColumns();
    // The listing statements carry no Order By, so the order of students rests on this index.
    ClientDataSet1.setIndexFieldNames(QStringLiteral("StudentNo"));
    buildClassMenus();
}

TLStuMangF::~TLStuMangF()
{
    // The grid is a child widget and is deleted only after this object's members are gone, so it
    // must let go of ClientDataSet1 here.
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
    if (LDmlF)
        LDmlF->LQyDataDict_TblInfo.close();
    FreeTreeNodeData(TreeView1);
    // A newer window may have taken the pointer over; then it is left alone.
    if (LStuMangF == this)
        LStuMangF = nullptr;
}

void TLStuMangF::guarded(const std::function<void()>& f) { ui::Application::runGuarded(f); }

bool TLStuMangF::event(QEvent* e)
{
    // Hints show as tool tips; the panel keeps the count of the listing.
    if (e->type() == QEvent::StatusTip)
        return true;
    return QDialog::event(e);
}

// The single place that changes DataChanged, so the flag and the six save and undo controls cannot
// disagree.
void TLStuMangF::SetModified(bool on)
{
    DataChanged = on;
    for (QToolButton* b : {ToolButton3, ToolButton4, ToolButton5})
        b->setEnabled(on);
    for (QAction* a : {N_SaveData, N_UndoAll, N_Undo})
        a->setEnabled(on);
}

void TLStuMangF::setEnterMode(int mode)
{
    EnterMode = ApplyEnterMode(DBGrid1, mode, {ToolButton1, ToolButton2}, {N_EnterRight, N_EnterDown});
}

// Builds the unfiltered statement for the node that is current in the tree, not for one passed in.
// It returns an empty string when no node is selected or the node has no data, and the filter
// commands test for that.
QString TLStuMangF::nodeStatement() const
{
    const auto* info = ui::TreeView::nodeData<TClassTreeNodeInfo>(TreeView1->currentItem());
    if (!info)
        return {};
    // Students of kinds 2 and 3 are left out; a row with a null StudentKind fails both comparisons
    // and is left out too. The inner select turns the unit code into class IDs, so a node above
    // class level can list several classes at once.
    return QStringLiteral("Select * From XStudents Where StudentKind<>2 and StudentKind<>3 and ClassID in "
                          "(Select ID from XClassStru where ")
        + UnitBranchCondition(info->UnitCode) + QStringLiteral(")");
}

// Replaces the listing and drops whatever was not saved, so callers must settle pending changes
// first, usually through offerSave.
void TLStuMangF::openStatement(const QString& sql)
{
    ui::WaitCursor wait;
    // An unfinished edit is cancelled before closing. This fires afterCancel, which may set the
    // changed flag again, hence the reset at the end.
    if (ClientDataSet1.active() && ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.cancel();
    ClientDataSet1.close();
    ClientDataSet1.setCommandText(sql);
    ClientDataSet1.open();
    // Remembered only once the open has succeeded; if it throws, the previous text stays.
    statement_ = sql;
    SetModified(false);
}

void TLStuMangF::showCount()
{
    StatusBar1->setText(UnitCountText(nodeCaption_, ClientDataSet1));
}

void TLStuMangF::nodeChanged(ui::TreeNode* node)
{
    if (!TreeReady || !node || !node->data)
        return;
    guarded([this, node] { listNode(node); });
}

// Lists the students of a node once pending changes are settled. A refused save offer counts as
// settled, and the edits are then dropped when the dataset reopens.
void TLStuMangF::listNode(ui::TreeNode* node)
{
    if (!node || !node->data)
        return;
    if (!offerSave(askSaveText())) {
        // The changes could not be written: they stay listed with their node.
        if (listedNode_ && TreeView1->currentItem() != listedNode_) {
            // The tree has already moved to the new node, so the selection is put back. The guard
            // keeps this from counting as a node change, which would ask the save question again.
            ui::TreeView::BuildGuard guard(*TreeView1);
            TreeView1->setCurrentItem(listedNode_);
        }
        return;
    }
    listedNode_ = node;
    if (TreeView1->currentItem() != node) {
        ui::TreeView::BuildGuard guard(*TreeView1); // selecting is not a change of its own here
        TreeView1->setCurrentItem(node);
    }
    nodeCaption_ = node->text(0);
    // The node must be current by now, because nodeStatement reads the tree's current item.
    openStatement(nodeStatement());
    showCount();
}

// Writes the pending changes and reports success, turning any standard exception into false. It
// leaves DataChanged alone: each caller clears the flag on success and decides what to tell the
// user on failure.
bool TLStuMangF::SaveChanges()
{
    ui::WaitCursor wait;
    try {
        // Text still in an open cell editor is posted first so that it is part of the save. If it
        // is not accepted, nothing is written.
        if (DBGrid1->isEditing() && !DBGrid1->postEdit())
            return false;
        // The changed fields of every changed row, in one transaction.
        ClientDataSet1.applyUpdates(LDmlF->ADOConnShared, QStringLiteral("XStudents"), {QStringLiteral("ID")});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TLStuMangF::saveData()
{
    if (SaveChanges())
        SetModified(false);
    else
        ui::info(QStringLiteral("数据未能成功保存！"), QStringLiteral(" "));
}

// Returns true when the caller may go on: nothing was changed, the user declined to save, or the
// save worked. Only a failed save gives false, which shows as DataChanged still being set after
// saveData.
bool TLStuMangF::offerSave(const QString& question)
{
    if (!DataChanged || !ui::ask(question))
        return true;
    saveData();
    return !DataChanged;
}

void TLStuMangF::undoAll()
{
    // The row being edited is not yet a posted change, so it is cancelled separately before the
    // posted ones are reverted.
    if (ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.cancel();
    ClientDataSet1.cancelUpdates();
    SetModified(false);
}

void TLStuMangF::undoLast()
{
    ClientDataSet1.undoLastChange(true);
    // After three changes one undo leaves two and the commands stay enabled; they go grey when the
    // count reaches zero.
    SetModified(ClientDataSet1.changeCount() > 0);
}

void TLStuMangF::BuildGridColumns()
{
    // The leading :: on the call below picks the free function of the same name; without it the
    // name would resolve to this method.
    if (!LDmlF)
        return;
    ::BuildGridColumns(DBGrid1, LDmlF->LQyDataDict_TblInfo,
                       DictGridRulesFor(TDictGridWindow::Registry, ToolButton11, N_Sort));
}

void TLStuMangF::SaveGridLayout()
{
    if (LDmlF)
        ::SaveGridLayout(DBGrid1, LDmlF->LQyDataDict_TblInfo);
}

// Fills the toolbar menu and the popup submenu with the same classes. Both are cleared first, so
// running it again does not double the entries.
void TLStuMangF::buildClassMenus()
{
    ClassMenu->clear();
    N_ChgClass->clear();
    db::Query q(&LDmlF->ADOConnShared);
    q.setSql(QStringLiteral("Select ID, UnitCode_c From XClassStru where CodeKind=1 order by ID"));
    q.open();
    const QIcon icon = N_ChgClass->icon();
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(1).asString();
        const int id = q.field(0).asInteger();
        const QString hint = QStringLiteral("把选中的学生调到 [") + name + QStringLiteral("] 班。");
        for (QMenu* m : {ClassMenu, N_ChgClass}) {
            QAction* a = m->addAction(icon, name);
            a->setStatusTip(hint);
            a->setToolTip(hint);
            // The class ID travels with the action, and MoveToClass reads it back; the text serves
            // only for messages.
            a->setData(id);
            connect(a, &QAction::triggered, this, [this, a] { guarded([this, a] { MoveToClass(a); }); });
        }
    }
}

// Moves the selected students to the class of the chosen menu item, saves, and shows a line for
// each student. Returns without a word when nothing is selected.
void TLStuMangF::MoveToClass(QAction* item)
{
    if (!item || !ClientDataSet1.active())
        return;
    // The selection is copied before any work, because the loop moves the dataset's current row.
    const std::vector<db::Dataset::Bookmark> rows = DBGrid1->selectedBookmarks();
    if (rows.empty())
        return;
    const QString target = item->text();
    const int targetId = item->data().toInt();
    if (!ui::ask(QStringLiteral("真的要把选定的学生调到 [") + target + QStringLiteral("] 吗?")))
        return;

    TLChgClassF result(this);
    {
        // This inner block ends before the result is shown, so the normal cursor and the grid's
        // updates are back by the time the modal dialog opens.
        ui::WaitCursor wait;
        ClientDataSet1.disableControls();
        // Restores the controls in its destructor, so an exception in the loop cannot leave the
        // grid frozen.
        struct Enable {
            ds::MemTable& t;
            ~Enable() { t.enableControls(); }
        } enable{ClientDataSet1};
        result.addLine(QStringLiteral("开始对 ") + QString::number(rows.size()) + QStringLiteral(" 个学生进行调班处理……"), 0);
        result.addLine(QStringLiteral(" "), -1);
        // The field objects read whichever row is current, so fetching them once is enough for the
        // whole loop.
        db::Field& classId = ClientDataSet1.fieldByName(QStringLiteral("ClassID"));
        db::Field& name = ClientDataSet1.fieldByName(QStringLiteral("Name"));
        for (db::Dataset::Bookmark b : rows) {
            ClientDataSet1.gotoBookmark(b);
            // The old class is read before the edit overwrites it; it is needed for the comparison
            // and for the message.
            const int from = classId.asInteger();
            ui::TreeNode* node = TreeView1->findNode([from](ui::TreeNode* n) {
                const auto* info = n->dataAs<TClassTreeNodeInfo>();
                return info && info->ID == from;
            });
            // Stays empty when the tree has no node with that ID, and the move still goes ahead.
            const QString source = node ? node->text(0) : QString();
            // A student already in the target class is reported but not edited, so no needless
            // change is recorded.
            if (from == targetId) {
                result.addLine(QStringLiteral("学生 [") + name.asString() + QStringLiteral(" ]已在 [") + target
                                   + QStringLiteral("] 中，不再进行调班处理！"),
                               2);
                continue;
            }
            ClientDataSet1.edit();
            classId.setAsInteger(targetId);
            ClientDataSet1.post();
            result.addLine(QStringLiteral("学生 [") + name.asString() + QStringLiteral("] 已成功从 [") + source
                               + QStringLiteral("] 调到 [") + target + QStringLiteral("] ！"),
                           1);
        }
        result.addLine(QStringLiteral(" "), -1);
        // This counts the selected students, including those skipped: with 3 selected and 1
        // already in the class, it says 3.
        result.addLine(QString::number(rows.size()) + QStringLiteral(" 个学生调班处理工作结束！"), 0);
        // The moves and every earlier edit; a failure keeps them in the log for another try.
        if (SaveChanges()) {
            SetModified(false);
            // Reopening runs the same statement again, filter included. Students moved out of the
            // listed unit disappear, while those moved within it stay.
            ClientDataSet1.close();
            ClientDataSet1.open();
        } else {
            ui::info(QStringLiteral("数据未能成功保存！"), QStringLiteral(" "));
        }
    }
    showCount();
    ui::showModal(result);
}

// Lists the current node's students under a condition from the filter dialog. Saving is offered
// before the dialog opens, because applying the filter reopens the dataset.
void TLStuMangF::filterData()
{
    if (!offerSave(QStringLiteral("在过滤数据之前要保存数据，如果不保存，过滤之后更改的数据会丢失！\r\r") + askSaveText()))
        return;
    const QString base = nodeStatement();
    const std::optional<QString> condition = RunFilterDialog(
        this, LDmlF->TempPath + QStringLiteral("Studtnes.Flt"), [this](TLFilterF& f) { f.AddGridFields(DBGrid1); });
    if (!condition || base.isEmpty())
        return;
    // The condition is joined to the plain node statement, so a new filter replaces the earlier
    // one instead of narrowing it further.
    openStatement(JoinCondition(base, *condition));
    showCount();
}

void TLStuMangF::removeFilter()
{
    const QString base = nodeStatement();
    // The node is tested first, so the save question does not appear when there is nothing to
    // list.
    if (base.isEmpty() || !offerSave(askSaveText()))
        return;
    openStatement(base);
    showCount();
}

// The wizard works directly on the grid and the open dictionary, so it needs an active listing
// with at least one student.
void TLStuMangF::batchInput()
{
    if (!ClientDataSet1.active() || ClientDataSet1.isEmpty()) {
        ui::info(QStringLiteral("没有学生，不能进行批量录入！"));
        return;
    }
    TLMultIptF wizard(DBGrid1, &LDmlF->LQyDataDict_TblInfo, &LDmlF->ADOConnShared, this);
    ui::showModal(wizard);
}

void TLStuMangF::setGrid()
{
    // The columns are rebuilt only when the settings dialog reports true, as the grid does not
    // follow the dictionary by itself.
    if (RunGridSettings(this, DBGrid1))
        BuildGridColumns();
}

void TLStuMangF::exportToExcel()
{
    ExportGridRows(this, DBGrid1, ClientDataSet1);
}

void TLStuMangF::printData()
{
    if (!ClientDataSet1.active() || ClientDataSet1.isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"));
        return;
    }
    PrintGridRows(nullptr, DBGrid1, &ClientDataSet1, QStringLiteral("StudentsMang.rep"),
                  QStringLiteral("报表管理器 -- 学生学籍报表"));
}

void TLStuMangF::photoInput()
{
    TLPhotoInF capture(this, this);
    ui::showModal(capture);
}

TLStuMangJPF* TLStuMangF::showPhoto()
{
    auto* w = new TLStuMangJPF(this, this); // frees itself when closed, or with the registry
    w->show();
    return w;
}

void TLStuMangF::printPrimarySheet()
{
    TDXiaoStuDataPrintF sheet(&ClientDataSet1, nullptr);
    sheet.Preview();
}

void TLStuMangF::printSecondarySheet()
{
    TDStuDataPrintF sheet(&ClientDataSet1, nullptr);
    sheet.Preview();
}

void TLStuMangF::showHelp()
{
    ShowProgramHelp(this);
}

// Looks up the permitted values by the title of a displayed column. An empty list also covers a
// missing data module and a column out of range, and callers take it to mean that there is nothing
// to choose.
QStringList TLStuMangF::codeChoices(int column) const
{
    if (!LDmlF || column < 0 || column >= DBGrid1->columnCount())
        return {};
    return CodeValuesForCaption(&LDmlF->ADOConnShared, LDmlF->LQyDataDict_TblInfo, DBGrid1->columnTitle(column));
}

// Writes to the grid's selected field in the current row, so the right column must be selected
// beforehand. Edit and post fire the dataset hooks, which enable saving and undoing.
void TLStuMangF::pickCode(const QString& value)
{
    db::Field* f = DBGrid1->selectedField();
    if (!f || !ClientDataSet1.active() || ClientDataSet1.isEmpty())
        return;
    ClientDataSet1.edit();
    f->setAsString(value);
    ClientDataSet1.post();
}

// Opens the photo window for the Photo column, and for a column with code values offers them in a
// menu at the mouse pointer. Other columns get no extra action.
void TLStuMangF::gridDoubleClicked(int row, int column)
{
    if (row < 0 || column < 0 || column >= DBGrid1->columnCount())
        return;
    if (DBGrid1->columnFieldName(column).compare(QLatin1String("Photo"), Qt::CaseInsensitive) == 0) {
        showPhoto();
        return;
    }
    const QStringList codes = codeChoices(column);
    if (codes.isEmpty())
        return;
    // An open cell editor is finished first, so that the picked value is not set while typed text
    // is still waiting.
    if (DBGrid1->isEditing())
        DBGrid1->postEdit();
    QMenu menu(this);
    for (const QString& c : codes)
        menu.addAction(c);
    // Closing the menu without a choice gives null and leaves the value unchanged.
    if (QAction* chosen = menu.exec(QCursor::pos())) {
        DBGrid1->setSelectedIndex(column);
        pickCode(chosen->text());
    }
}

// Decides whether the window may close. Cancel and a failed save keep it open, Yes saves, and No
// reverts every change. With no changes there is no question at all.
bool TLStuMangF::confirmClose()
{
    if (DataChanged) {
        switch (ui::askCancel(askSaveText())) {
        case ui::Answer::Cancel:
            return false;
        case ui::Answer::Yes:
            if (!SaveChanges()) {
                // Nothing is lost: the window stays open with its changes.
                ui::info(QStringLiteral("数据未能成功保存！"), QStringLiteral(" "));
                return false;
            }
            SetModified(false);
            break;
        case ui::Answer::No:
            undoAll();
            break;
        }
    }
    // Reached only when the window is really going to close, so a cancelled close does not store
    // the column layout.
    guarded([this] { SaveGridLayout(); });
    return true;
}

void TLStuMangF::closeEvent(QCloseEvent* e)
{
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent calls reject on a visible dialog. The flag tells reject that the
    // question has been answered; without it the user would be asked twice.
    closing_ = true;
    QDialog::closeEvent(e);
    closing_ = false;
}

void TLStuMangF::reject()
{
    // Esc closes the window too, with the same question.
    if (closing_ || confirmClose())
        QDialog::reject();
}

TLChgClassF::TLChgClassF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LChgClassF"));
    setWindowTitle(QStringLiteral("学生调班处理结果"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("学生调班处理。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(Label1);
    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("处理信息")}, {460});
    ListView1->setMultiSelect(true);
    // The order matters, since addLine picks an icon by index: 0 for the start and end lines, 1
    // for a completed move, 2 for a student who was skipped.
    ListView1->setImages({style()->standardIcon(QStyle::SP_MessageBoxInformation),
                          style()->standardIcon(QStyle::SP_DialogApplyButton),
                          style()->standardIcon(QStyle::SP_MessageBoxWarning)});
    l->addWidget(ListView1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setEnabled(false); // there is no help to show
    row->addWidget(Button1);
    row->addWidget(Button2);
    l->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    resize(520, 360);
}

// Appends one report line. MoveToClass passes -1 for its blank spacer lines, which is outside the
// icon list.
void TLChgClassF::addLine(const QString& text, int image)
{
    ui::ListItem it;
    it.caption = text;
    it.imageIndex = image;
    ListView1->addItem(std::move(it));
}

// Returns the captions in list order, spacer lines included and icons left out.
QStringList TLChgClassF::lines() const
{
    QStringList out;
    for (int i = 0; i < ListView1->count(); ++i)
        out << ListView1->item(i).caption;
    return out;
}

} // namespace rolvane
