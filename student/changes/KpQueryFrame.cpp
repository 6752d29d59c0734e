#include "student/changes/KpQueryFrame.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Jet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/shell/QueryWindowParts.h"
#include "student/structure/UnitCodes.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

QString KpQueryStatement(const QString& table, const QString& unitCode)
{
    return QStringLiteral("Select * From ") + db::quoteName(table)
           + QStringLiteral(" Where ClassID IN(Select ID From XClassStru Where ") + UnitBranchCondition(unitCode)
           + QStringLiteral(")");
}

TKpQueryFrameF::TKpQueryFrameF(const QString& objectName, const QString& caption, const QString& tableHint,
                               const QString& treeHint, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* l = NewBareLayout(this);

    ToolBar1 = NewToolBar(this);
    ToolBar1->setIconSize(QSize(20, 20));
    using S = QStyle;
    AddHintButtons(ToolBar1, {
        {&ToolButton1, "ToolButton1", QStringLiteral("回车右移"), S::SP_ArrowRight},
        {&ToolButton2, "ToolButton2", QStringLiteral("回车下移"), S::SP_ArrowDown},
        {},
        {&ToolButton3, "ToolButton3", QStringLiteral("显示班级树"), S::SP_DirOpenIcon},
        {&ToolButton4, "ToolButton4", tableHint, S::SP_FileDialogDetailedView},
        {&ToolButton5, "ToolButton5", QStringLiteral("排序对像"), S::SP_ToolBarVerticalExtensionButton},
        {},
        {&ToolButton6, "ToolButton6", QStringLiteral("过滤"), S::SP_FileDialogContentsView},
        {&ToolButton7, "ToolButton7", QStringLiteral("打印"), S::SP_FileIcon},
    });
    AddHelpExit(ToolBar1, ToolButton8, "ToolButton8", ToolButton9, "ToolButton9");
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3})
        b->setCheckable(true);
    ToolButton3->setChecked(true);
    TableMenu = AttachMenu(ToolButton4, "TableMenu");
    SortDropDown = AttachMenu(ToolButton5, "SortDropDown");
    l->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(Splitter1);
    TreeView1->setToolTip(treeHint);
    TreeView1->setStatusTip(treeHint);
    auto* content = new QWidget(Splitter1);
    ContentLayout = NewBareLayout(content);
    FillListSplitter(Splitter1, TreeView1, content, 200, 800);
    l->addWidget(Splitter1, 1);

    StatusBar1 = AddTwoPanelStatus(l, StatusPanel0, "StatusPanel0", 360, StatusPanel1, "StatusPanel1");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QueryItems items = AddQueryItems(PopupMenu1, {"N_EnterRight", "N_EnterDown", "N_Filter", "N_Sort", "N_Print"});
    N_EnterRight = items.right;
    N_EnterDown = items.down;
    N_Filter = items.filter;
    N_Sort = items.sort;
    N_Print = items.print;

    connect(ToolButton1, &QToolButton::clicked, this, [this] { SetEnterMode(0); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { SetEnterMode(1); });
    connect(N_EnterRight, &QAction::triggered, this, [this] { SetEnterMode(0); });
    connect(N_EnterDown, &QAction::triggered, this, [this] { SetEnterMode(1); });
    connect(ToolButton3, &QToolButton::toggled, this, &TKpQueryFrameF::ShowTree);
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton4); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton5); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { guarded([this] { Filter(); }); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { guarded([this] { Print(); }); });
    connect(N_Print, &QAction::triggered, this, [this] { guarded([this] { Print(); }); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { guarded([this] { Help(); }); });
    connect(ToolButton9, &QToolButton::clicked, this, &QDialog::close);
    connect(TreeView1, &ui::TreeView::nodeChanged, this, [this](ui::TreeNode* n) { guarded([this, n] { NodeChange(n); }); });
    SetEnterMode(0);

    // The whole work area of the screen.
    ui::fillScreen(*this);
    if (LDmlF)
        CDSetKpMg.setConnection(&LDmlF->ADOConnShared);
}

TKpQueryFrameF::~TKpQueryFrameF()
{
    for (ui::DBGrid* g : findChildren<ui::DBGrid*>())
        g->setDataset(nullptr);
    FreeTreeNodeData(TreeView1);
    if (CDSetKpMg.active())
        CDSetKpMg.close();
}

void TKpQueryFrameF::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

void TKpQueryFrameF::setupGrid(ui::DBGrid* grid)
{
    grid->setReadOnly(true);
    grid->setAllowInsert(false);
    grid->setAllowDelete(false); // Ctrl+Delete does nothing here
    grid->setEnterWrapColumn(0);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setDataset(&CDSetKpMg);
    grid->setEnterMode(EnterMode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& p) { PopupMenu1->popup(grid->viewport()->mapToGlobal(p)); });
}

void TKpQueryFrameF::SetEnterMode(int mode)
{
    EnterMode = mode == 1 ? 1 : 0;
    for (ui::DBGrid* g : findChildren<ui::DBGrid*>())
        g->setEnterMode(EnterMode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
    ToolButton1->setChecked(EnterMode == 0);
    ToolButton2->setChecked(EnterMode == 1);
    N_EnterRight->setChecked(EnterMode == 0);
    N_EnterDown->setChecked(EnterMode == 1);
}

void TKpQueryFrameF::ShowTree(bool on)
{
    TreeView1->setVisible(on);
    if (ToolButton3->isChecked() != on)
        ToolButton3->setChecked(on);
}

ui::TreeNode* TKpQueryFrameF::selectedNode() const { return ui::TreeView::asNode(TreeView1->currentItem()); }

ui::TreeNode* TKpQueryFrameF::buildTree()
{
    if (!LDmlF)
        return nullptr;
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    if (TreeView1->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem* n = TreeView1->topLevelItem(0);
    while (n->childCount() > 0)
        n = n->child(0);
    return ui::TreeView::asNode(n);
}

QString TKpQueryFrameF::CountText() const
{
    const ui::TreeNode* n = selectedNode();
    return UnitCountText(n ? n->text(0) : QString(), CDSetKpMg);
}

void TKpQueryFrameF::openRows(const QString& sql)
{
    ui::WaitCursor wait;
    const QString index = CDSetKpMg.indexFieldNames(); // the order outlives a reload
    CDSetKpMg.close();
    CDSetKpMg.setCommandText(sql);
    CDSetKpMg.open();
    if (!index.isEmpty())
        CDSetKpMg.setIndexFieldNames(index);
}

void TKpQueryFrameF::reopenCurrent()
{
    // Without any unit the window shows the table's columns and no row.
    Statement = UnitCode.isEmpty() ? QStringLiteral("Select * From ") + db::quoteName(CurrentTable) + QStringLiteral(" Where 1=0")
                                   : KpQueryStatement(CurrentTable, UnitCode);
    openRows(Statement);
}

void TKpQueryFrameF::NodeChange(ui::TreeNode* node)
{
    if (!treeReady_ || !node)
        return;
    const auto* info = node->dataAs<TClassTreeNodeInfo>();
    if (!info)
        return;
    UnitCode = info->UnitCode;
    reopenCurrent();
    StatusPanel0->setText(UnitCountText(node->text(0), CDSetKpMg));
}

void TKpQueryFrameF::clearSortEntries()
{
    for (QMenu* m : {SortDropDown, N_Sort}) {
        for (QAction* a : m->actions()) {
            m->removeAction(a);
            a->deleteLater();
        }
    }
}

void TKpQueryFrameF::addSortEntry(const QString& caption, int tag)
{
    AddSortEntries({SortDropDown, N_Sort}, caption, tag, [this](QAction* a) { guarded([this, a] { PickSort(a); }); });
}

void TKpQueryFrameF::finishSortEntries()
{
    SetDropdownRadio(ToolButton5);
    SetMenuRadio(N_Sort);
}

void TKpQueryFrameF::sortEntriesFromGrid()
{
    clearSortEntries();
    if (CurrentGrid)
        for (int i = 0; i < CurrentGrid->columnCount(); ++i)
            addSortEntry(CurrentGrid->columnTitle(i), i);
    finishSortEntries();
}

void TKpQueryFrameF::PickSort(QAction* entry)
{
    if (!entry || !CurrentGrid)
        return;
    const QString caption = entry->text();
    for (int i = 0; i < CurrentGrid->columnCount(); ++i)
        if (CurrentGrid->columnTitle(i) == caption) {
            CDSetKpMg.setIndexFieldNames(CurrentGrid->columnFieldName(i));
            CheckItemsByTag(ToolButton5, N_Sort, entry->data().toInt());
            return;
        }
}

void TKpQueryFrameF::Filter()
{
    if (!LDmlF)
        return;
    const std::optional<QString> condition = RunFilterDialog(this, LDmlF->TempPath + filterFile(), [this](TLFilterF& f) {
        if (CurrentGrid)
            f.AddGridFields(CurrentGrid);
    });
    if (!condition || Statement.isEmpty())
        return;
    // The condition joins the node's own statement, so a second filter replaces the first.
    openRows(JoinCondition(Statement, *condition));
}

void TKpQueryFrameF::Print()
{
    if (!CDSetKpMg.active() || CDSetKpMg.isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"));
        return;
    }
    PrintGridReport(nullptr, CurrentGrid, &CDSetKpMg, reportFile(), QStringLiteral("报表管理器 -- ") + reportCaption());
}

void TKpQueryFrameF::Help()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

bool TKpQueryFrameF::event(QEvent* e)
{
    // The application's hints: the count (a filtered one too) and the hint itself.
    if (e->type() == QEvent::StatusTip) {
        if (treeReady_)
            StatusPanel0->setText(CountText());
        StatusPanel1->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

} // namespace rolvane
