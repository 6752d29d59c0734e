/*
 * Lays out a read-only student list (class tree, grid, tool bar, popup menu) and runs its
 * commands. A derived window adds its tools and items through the protected helpers, wires them
 * with finishLayout and loads the tree with openFirstLeaf. From then on a chosen node goes to
 * listNode, which gets a statement from setup_, and on to openStatement, which runs it into
 * ClientDataSet1. nodeStatement_ keeps the node's own statement and statement_ the one that is
 * open; filterData extends one of the two.
 */
#include "student/registry/StuListBase.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/shell/QueryWindowParts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TStuListBase::TStuListBase(const Setup& setup, QWidget* owner) : QDialog(owner), setup_(setup)
{
    auto* l = NewBareLayout(this);
    ToolBar1 = NewToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));
    l->addWidget(ToolBar1);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(Splitter1);
    DBGrid1 = NewStudentGrid(Splitter1, &ClientDataSet1);
    DBGrid1->setReadOnly(true);
    FillListSplitter(Splitter1, TreeView1, DBGrid1, 200, 800);
    l->addWidget(Splitter1, 1);
    StatusBar1 = NewStatusPanel(this, QStringLiteral("准备。"));
    l->addWidget(StatusBar1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_Sort = new QMenu(QStringLiteral("排序方式(&I)"), this);
    N_Sort->setObjectName(QStringLiteral("N_Sort"));
    SortDropDown = nullptr;

    // Nothing of these lists is ever written back: edits and deletions are taken back.
    ClientDataSet1.afterDelete = [this](db::Dataset&) { ClientDataSet1.cancelUpdates(); };
    ClientDataSet1.onNewRecord = [this](db::Dataset&) { ClientDataSet1.cancel(); };

    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // TreeReady is false while the tree is being filled, so selection changes during the build run
    // no query. Nodes without data list nothing.
    connect(TreeView1, &ui::TreeView::nodeChanged, this, [this](ui::TreeNode* n) {
        if (TreeReady && n && n->data)
            guarded([this, n] { listNode(n); });
    });
    ui::fillScreen(*this);
    if (LDmlF)
        ClientDataSet1.setConnection(&LDmlF->ADOConnShared);
}

TStuListBase::~TStuListBase()
{
    // ClientDataSet1 is a member and dies before QDialog deletes its child widgets, so the grid,
    // which lives longer, must let go of it first.
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
    if (LDmlF)
        LDmlF->LQyDataDict_TblInfo.close();
    FreeTreeNodeData(TreeView1);
}

QToolButton* TStuListBase::addTool(const char* name, const QString& hint, int icon)
{
    return AddHintButton(ToolBar1, name, hint, QStyle::StandardPixmap(icon));
}

QToolButton* TStuListBase::addSortTool(const char* name, const QString& hint)
{
    // BuildGridColumns hands SortButton to the grid rules, so this tool has to be added before the
    // columns are built.
    SortButton = addTool(name, hint, QStyle::SP_ArrowUp);
    SortDropDown = AttachMenu(SortButton, "SortDropDown");
    connect(SortButton, &QToolButton::clicked, this, [this] { ClickNextMenuItem(SortButton); });
    return SortButton;
}

QAction* TStuListBase::addItem(const char* name, const QString& text)
{
    QAction* a = PopupMenu1->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TStuListBase::addEnterTools(QToolButton*& right, QToolButton*& down, const QString& rightHint,
                                 const QString& downHint)
{
    right = addTool("ToolButton1", rightHint, QStyle::SP_ArrowRight);
    down = addTool("ToolButton2", downHint, QStyle::SP_ArrowDown);
    ToolBar1->addSeparator();
    // The position in this list is the mode that finishLayout passes to setEnterMode: right is 0,
    // down is 1. enterItems_ keeps the same order.
    enterButtons_ = {right, down};
}

void TStuListBase::addEndTools(QToolButton*& help, const char* helpName, QToolButton*& exit, const char* exitName)
{
    AddHelpExit(ToolBar1, help, helpName, exit, exitName);
}

void TStuListBase::addEnterItems()
{
    N_EnterRight = addItem("N_EnterRight", QStringLiteral("回车右移(&R)"));
    N_EnterDown = addItem("N_EnterDown", QStringLiteral("回车下移(&B)"));
    PopupMenu1->addSeparator();
    enterItems_ = {N_EnterRight, N_EnterDown};
}

void TStuListBase::addListItems()
{
    N_Filter = addItem("N_Filter", QStringLiteral("数据过滤(&L)"));
    PopupMenu1->addMenu(N_Sort);
    PopupMenu1->addSeparator();
    N_Print = addItem("N_Print", QStringLiteral("数据打印(&P)"));
}

// Call this after addEnterTools, addEnterItems and addListItems: N_Filter and N_Print are null
// until addListItems creates them, and the two loops wire only the buttons and items already in
// the lists.
void TStuListBase::finishLayout(const CommonTools& tools)
{
    runOn(tools.grid, &QToolButton::clicked, &TStuListBase::setGrid);
    runOn(tools.filter, &QToolButton::clicked, &TStuListBase::filterData);
    runOn(N_Filter, &QAction::triggered, &TStuListBase::filterData);
    runOn(tools.print, &QToolButton::clicked, &TStuListBase::printData);
    runOn(N_Print, &QAction::triggered, &TStuListBase::printData);
    runOn(tools.help, &QToolButton::clicked, &TStuListBase::showHelp);
    connect(tools.exit, &QToolButton::clicked, this, &QDialog::close);
    for (QToolButton* b : enterButtons_) {
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this, b] { setEnterMode(enterButtons_.indexOf(b)); });
    }
    for (QAction* a : enterItems_) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { setEnterMode(enterItems_.indexOf(a)); });
    }
    setEnterMode(0);
}

void TStuListBase::openFirstLeaf()
{
    if (!LDmlF)
        return;
    TreeReady = false;
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, setup_.treeMode);
    ui::TreeNode* leaf = ExpandFirstLeaf(TreeView1);
    TreeReady = true;
    if (leaf) {
        // The leaf is made current under a guard because listNode is called directly below;
        // letting the tree's signal through as well would run the same query twice.
        ui::TreeView::BuildGuard guard(*TreeView1);
        TreeView1->setCurrentItem(leaf);
    }
    if (leaf && leaf->data)
        listNode(leaf);
    if (!ClientDataSet1.active()) // an empty school structure: the fields still give the columns
        openStatement(setup_.statement(QString()) + QStringLiteral(" and 1=0"));
    // BuildGridColumns reads this dictionary query, so it must be open before the call.
    OpenDataDict(LDmlF->LQyDataDict_TblInfo, QStringLiteral("XStudents"));
    BuildGridColumns();
    ClientDataSet1.setIndexFieldNames(QStringLiteral("StudentNo"));
}

void TStuListBase::guarded(const std::function<void()>& f) { ui::Application::runGuarded(f); }

bool TStuListBase::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) // hints show as tool tips; the panel keeps the count
        return true;
    return QDialog::event(e);
}

void TStuListBase::setEnterMode(int mode)
{
    EnterMode = ApplyEnterMode(DBGrid1, mode, enterButtons_, enterItems_);
}

void TStuListBase::openStatement(const QString& sql)
{
    ui::WaitCursor wait;
    ClientDataSet1.close();
    // Cleared before opening and set only after success, so when open throws, statement_ does not
    // name a listing that is not there.
    statement_.clear();
    ClientDataSet1.setCommandText(sql);
    ClientDataSet1.open();
    statement_ = sql;
}

void TStuListBase::listNode(ui::TreeNode* node)
{
    const auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return;
    // When the call comes from the tree's own signal the node is already current; this branch
    // serves other callers and keeps the tree in step with the grid.
    if (TreeView1->currentItem() != node) {
        ui::TreeView::BuildGuard guard(*TreeView1);
        TreeView1->setCurrentItem(node);
    }
    TreeView1->scrollToItem(node);
    nodeStatement_ = setup_.statement(info->UnitCode);
    openStatement(nodeStatement_);
    StatusBar1->setText(UnitCountText(node->text(0), ClientDataSet1));
}

void TStuListBase::BuildGridColumns()
{
    // The leading :: picks the free helper; without it the name would find this member function.
    if (LDmlF)
        ::BuildGridColumns(DBGrid1, LDmlF->LQyDataDict_TblInfo, DictGridRulesFor(setup_.rules, SortButton, N_Sort));
}

void TStuListBase::SaveGridLayout()
{
    if (LDmlF)
        ::SaveGridLayout(DBGrid1, LDmlF->LQyDataDict_TblInfo);
}

void TStuListBase::setGrid()
{
    if (RunGridSettings(this, DBGrid1))
        BuildGridColumns();
}

void TStuListBase::filterData()
{
    const std::optional<QString> condition = RunFilterDialog(
        this, LDmlF->TempPath + setup_.filterFile, [this](TLFilterF& f) { f.AddGridFields(DBGrid1); });
    if (!condition)
        return;
    // With filterOnCurrent a second filter adds to the first: filter A, then B, lists the rows
    // that meet both. Otherwise B is joined to the node's own statement and replaces A.
    const QString base = setup_.filterOnCurrent ? statement_ : nodeStatement_;
    if (base.isEmpty())
        return;
    // A refused condition leaves the list closed until another node is chosen.
    openStatement(JoinCondition(base, *condition));
}

void TStuListBase::printData()
{
    // The active test comes first so that a closed dataset is not asked whether it is empty.
    if (!ClientDataSet1.active() || ClientDataSet1.isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"), QStringLiteral("提示"));
        return;
    }
    PrintGridRows(nullptr, DBGrid1, &ClientDataSet1, setup_.reportFile, setup_.reportTitle);
}

void TStuListBase::showHelp()
{
    ShowProgramHelp(this);
}

} // namespace rolvane
