/*
 * Shows the students of a chosen class or unit in four read-only grids, one tab per view, that
 * share a single in-memory table. A tree choice goes through selectNode and a tab change through
 * PageChange; both build statement_ from the view and unit code and pass it to load. Sorting sets
 * the table's index fields without a new query. Filtering reloads with a condition joined to
 * statement_, which itself stays unfiltered. The sort menus are rebuilt for the grid on show, so
 * their entries match its columns.
 */
#include "student/records/DKpglQy.h"

#include "framework/filter/LFilter.h"
#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/reports/LRepGrid.h"
#include "framework/startup/LDml.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "student/records/CardFrame.h"
#include "student/records/DKpgl.h"
#include "student/shell/QueryWindowParts.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TDKpglQyF* DKpglQyF = nullptr;

namespace {
// The order must match the pages from KpglGrids, since PageChange takes the view name by tab
// index: tab 2 shows VRemark.
const char* const Views[] = {"VResume", "VFamilial", "VRemark", "VKaoQing"};
}

TDKpglQyF::TDKpglQyF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DKpglQyF"));
    setWindowTitle(QStringLiteral("学生卡片查询"));
    ui::fillScreen(*this);
    rows_.setConnection(&LDmlF->ADOConnShared);

    auto* l = NewBareLayout(this);
    ToolBar1 = NewToolBar(this);
    auto drop = [this](const char* name, const QString& hint, QMenu* menu) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setText(hint);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
        ToolBar1->addWidget(b);
        return b;
    };
    AddEnterActions(ToolBar1, ToolButton1, ToolButton2);
    ToolButton3 = AddHintAction(ToolBar1, "ToolButton3", QStringLiteral("显示班级树"), QStyle::SP_DirOpenIcon);
    ToolButton3->setCheckable(true);
    ToolButton3->setChecked(true);
    ToolBar1->addSeparator();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    ToolButton17 = drop("ToolButton17", QStringLiteral("选择数据表"), PopupMenu1);
    ToolButton5 = drop("ToolButton5", QStringLiteral("排序对像"), PopupMenu2);
    ToolBar1->addSeparator();
    ToolButton6 = AddHintAction(ToolBar1, "ToolButton6", QStringLiteral("过滤"), QStyle::SP_FileDialogContentsView);
    ToolButton8 = AddHintAction(ToolBar1, "ToolButton8", QStringLiteral("打印"), QStyle::SP_FileIcon);
    AddHelpExit(ToolBar1, ToolButton9, "ToolButton9", ToolButton10, "ToolButton10");
    l->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(Splitter1);
    const QString treeHint = QStringLiteral("选择所查询班级,将自动过滤所选班级的学生卡片数据!");
    TreeView1->setToolTip(treeHint);
    TreeView1->setStatusTip(treeHint);
    Page = new QTabWidget(Splitter1);
    Page->setObjectName(QStringLiteral("Page"));
    Splitter1->setStretchFactor(1, 1);
    l->addWidget(Splitter1, 1);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    const QueryItems items = AddQueryItems(PopupMenu3, {"R1", "B1", "L1", "I1", "P1"});
    QAction *r1 = items.right, *b1 = items.down;
    I1 = items.sort;

    // The loop below reads the first four definitions by position, so KpglGrids must give at least
    // four, in the order of Views.
    const auto defs = KpglGrids();
    ui::DBGrid** grids[] = {&DBGrid1, &DBGrid2, &DBGrid3, &DBGrid4};
    auto* viewGroup = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* g = new ui::DBGrid(Page);
        g->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        // One table serves the four grids, so it holds the rows of one view at a time and
        // PageChange has to reload it.
        g->setDataset(&rows_);
        // This is a copy, so the title changed below for the third page does not touch the shared
        // definition.
        auto cols = defs[size_t(i)].columns;
        if (i == 2)
            cols[6].title = QStringLiteral("任何社会工作");
        g->setColumns(cols);
        g->setReadOnly(true);
        g->setAllowInsert(false);
        g->setAllowDelete(false);
        g->setEnterMode(ui::DBGrid::EnterMode::Right);
        g->setEnterWrapColumn(0);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint& p) { PopupMenu3->popup(g->viewport()->mapToGlobal(p)); });
        *grids[i] = g;
        Page->addTab(g, defs[size_t(i)].caption);
        QAction* n = PopupMenu1->addAction(defs[size_t(i)].caption);
        n->setObjectName(QStringLiteral("N%1").arg(i + 1));
        n->setCheckable(true);
        n->setData(i);
        n->setChecked(i == 0);
        viewGroup->addAction(n);
        connect(n, &QAction::triggered, this, [this, i] { Page->setCurrentIndex(i); });
    }

    StatusBar1 = AddTwoPanelStatus(l, StatusPanel0, "StatusPanel0", 241, StatusPanel1, "StatusPanel1");
    StatusPanel1->setMinimumWidth(500);

    // Keeps the two toolbar buttons, the two context menu entries and the enter direction of the
    // four grids in step, whichever of them was used. The lambda copies the two menu actions
    // because they are locals of this constructor.
    auto mode = [this, r1, b1](bool down) {
        ToolButton1->setChecked(!down);
        ToolButton2->setChecked(down);
        r1->setChecked(!down);
        b1->setChecked(down);
        for (ui::DBGrid* g : {DBGrid1, DBGrid2, DBGrid3, DBGrid4})
            g->setEnterMode(down ? ui::DBGrid::EnterMode::Down : ui::DBGrid::EnterMode::Right);
    };
    connect(ToolButton1, &QAction::triggered, this, [mode] { mode(false); });
    connect(ToolButton2, &QAction::triggered, this, [mode] { mode(true); });
    connect(r1, &QAction::triggered, this, [mode] { mode(false); });
    connect(b1, &QAction::triggered, this, [mode] { mode(true); });
    connect(ToolButton3, &QAction::toggled, this, [this](bool on) { ShowTree(on); });
    connect(ToolButton17, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton17); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton5); });
    connect(ToolButton6, &QAction::triggered, this, [this] { Filter(); });
    connect(items.filter, &QAction::triggered, this, [this] { Filter(); });
    connect(ToolButton8, &QAction::triggered, this, [this] { Print(); });
    connect(items.print, &QAction::triggered, this, [this] { Print(); });
    connect(ToolButton9, &QAction::triggered, this, [this] {
        if (!LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
            ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
    });
    connect(ToolButton10, &QAction::triggered, this, &QDialog::reject);

    // While the tree is built selectNode must not load anything. Its signal is also connected only
    // after the build, so the first load comes from setCurrentItem at the end of the constructor.
    ready_ = false;
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    QTreeWidgetItem* leaf = TreeView1->topLevelItemCount() ? TreeView1->topLevelItem(0) : nullptr;
    // Goes down the first child at each level. With a tree of school, grade and class, this ends
    // on the first class of the first grade.
    while (leaf && leaf->childCount())
        leaf = leaf->child(0);
    // The first tab was already current before currentChanged was connected, so PageChange does
    // not run for it and its sort menus are filled here.
    sortMenus(DBGrid1);
    ready_ = true;
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* cur) { selectNode(ui::TreeView::asNode(cur)); });
    connect(Page, &QTabWidget::currentChanged, this, [this](int i) { PageChange(i); });
    if (leaf) {
        for (QTreeWidgetItem* up = leaf->parent(); up; up = up->parent())
            up->setExpanded(true);
        TreeView1->setCurrentItem(leaf);
        leaf->setExpanded(true);
    }
}

// The tree is a child widget that Qt deletes after this body, so its nodes still exist and their
// data can be freed here.
TDKpglQyF::~TDKpglQyF() { TreeView1->freeNodeData(); }

ui::DBGrid* TDKpglQyF::activeGrid() const
{
    // The cast holds because the constructor adds nothing but DBGrid pages to the tab widget.
    return static_cast<ui::DBGrid*>(Page->currentWidget());
}

void TDKpglQyF::selectNode(ui::TreeNode* node)
{
    // A null node, or one without class data, leaves the present rows and unit as they are.
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!ready_ || !info)
        return;
    node_ = node;
    // Setting the item fires currentItemChanged and enters this method once more. That inner call
    // finds the node already current, so it goes no deeper.
    if (TreeView1->currentItem() != node)
        TreeView1->setCurrentItem(node);
    unitCode_ = info->UnitCode;
    statement_ = CardRowsStatement(view_, unitCode_);
    load(statement_);
}

void TDKpglQyF::load(const QString& sql)
{
    // The sort order is read before the table is closed and put back after it opens, so it
    // survives a filter or a change of class. With no order set, rows are sorted by StudentNo.
    const QString order = rows_.indexFieldNames();
    rows_.close();
    rows_.setCommandText(sql);
    rows_.open();
    rows_.setIndexFieldNames(order.isEmpty() ? QStringLiteral("StudentNo") : order);
    updateStatus();
}

void TDKpglQyF::updateStatus()
{
    StatusPanel0->setText(UnitCountText(node_ ? node_->text(0) : QString(), rows_));
}

void TDKpglQyF::PageChange(int index)
{
    if (index < 0 || index > 3)
        return;
    // A call from code first moves the tab. The signal then runs this method again with the
    // indexes equal, and that inner call does the work.
    if (Page->currentIndex() != index) {
        Page->setCurrentIndex(index); // comes back here
        return;
    }
    view_ = QString::fromLatin1(Views[index]);
    // The old sort field may not exist in the new view. Clearing it first makes load fall back to
    // StudentNo instead of applying the old field.
    rows_.setIndexFieldNames({});
    // Until a unit has been chosen only view_ changes, and the next selectNode builds its
    // statement from it.
    if (!unitCode_.isEmpty()) {
        statement_ = CardRowsStatement(view_, unitCode_);
        load(statement_);
    }
    sortMenus(activeGrid());
    if (rows_.active())
        rows_.setIndexFieldNames(QStringLiteral("StudentNo"));
    // Ticks the page entry here, so the menu also follows a click on the tab itself.
    for (QAction* a : PopupMenu1->actions())
        a->setChecked(a->objectName() == QStringLiteral("N%1").arg(index + 1));
}

void TDKpglQyF::sortMenus(ui::DBGrid* grid)
{
    // The grid is remembered because a menu entry runs later and must look up its column in the
    // grid it was made for.
    sortGrid_ = grid;
    PopupMenu2->clear();
    I1->clear();
    for (int i = 0; i < grid->columnCount(); ++i) {
        AddSortEntries({PopupMenu2, I1}, grid->column(i).title, i, [this](QAction* a) {
            // The entry finds its column by title. If two columns shared a title, the first would
            // be used.
            for (int c = 0; c < sortGrid_->columnCount(); ++c)
                if (sortGrid_->column(c).title == a->text()) {
                    SortBy(c);
                    return;
                }
        });
    }
    SetDropdownRadio(ToolButton5);
    SetMenuRadio(I1);
}

void TDKpglQyF::SortBy(int column)
{
    if (!sortGrid_ || column < 0 || column >= sortGrid_->columnCount() || !rows_.active())
        return;
    // Sorting only reorders the loaded rows, so an active filter stays in force.
    rows_.setIndexFieldNames(sortGrid_->column(column).fieldName);
    CheckItemsByTag(ToolButton5, I1, column);
}

void TDKpglQyF::ShowTree(bool on)
{
    TreeView1->setVisible(on);
}

void TDKpglQyF::Filter()
{
    const auto condition = RunFilterDialog(this, LDmlF->TempPath + QStringLiteral("StudtnesKPMLG.Flt"),
                                           [this](TLFilterF& f) { f.AddGridFields(activeGrid()); });
    // The condition joins the unfiltered statement_, so a second filter replaces the first instead
    // of narrowing it. Without a result from the dialog the rows stay as they are.
    if (condition)
        load(JoinCondition(statement_, *condition));
}

void TDKpglQyF::Print()
{
    if (!rows_.active() || rows_.recordCount() == 0) {
        ui::info(QStringLiteral("没有可打印的数据！"), QStringLiteral("提示"));
        return;
    }
    PrintGridReport(this, activeGrid(), &rows_, QStringLiteral("StudentsKpQy.rep"), QStringLiteral("报表管理器 -- 学生卡片报表"));
}

} // namespace rolvane
