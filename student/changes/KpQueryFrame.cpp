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
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(20, 20));
    auto tool = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    using S = QStyle;
    ToolButton1 = tool("ToolButton1", QStringLiteral("回车右移"), S::SP_ArrowRight);
    ToolButton2 = tool("ToolButton2", QStringLiteral("回车下移"), S::SP_ArrowDown);
    ToolBar1->addSeparator();
    ToolButton3 = tool("ToolButton3", QStringLiteral("显示班级树"), S::SP_DirOpenIcon);
    ToolButton4 = tool("ToolButton4", tableHint, S::SP_FileDialogDetailedView);
    ToolButton5 = tool("ToolButton5", QStringLiteral("排序对像"), S::SP_ToolBarVerticalExtensionButton);
    ToolBar1->addSeparator();
    ToolButton6 = tool("ToolButton6", QStringLiteral("过滤"), S::SP_FileDialogContentsView);
    ToolButton7 = tool("ToolButton7", QStringLiteral("打印"), S::SP_FileIcon);
    ToolBar1->addSeparator();
    ToolButton8 = tool("ToolButton8", QStringLiteral("帮助"), S::SP_DialogHelpButton);
    ToolButton9 = tool("ToolButton9", QStringLiteral("退出"), S::SP_DialogCloseButton);
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3})
        b->setCheckable(true);
    ToolButton3->setChecked(true);
    TableMenu = new QMenu(ToolButton4);
    TableMenu->setObjectName(QStringLiteral("TableMenu"));
    ToolButton4->setMenu(TableMenu);
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);
    SortDropDown = new QMenu(ToolButton5);
    SortDropDown->setObjectName(QStringLiteral("SortDropDown"));
    ToolButton5->setMenu(SortDropDown);
    ToolButton5->setPopupMode(QToolButton::MenuButtonPopup);
    l->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = new ui::TreeView(Splitter1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(treeHint);
    TreeView1->setStatusTip(treeHint);
    if (LDmlF)
        TreeView1->setImages(LDmlF->ClassTreeImageList);
    auto* content = new QWidget(Splitter1);
    ContentLayout = new QVBoxLayout(content);
    ContentLayout->setContentsMargins(0, 0, 0, 0);
    ContentLayout->setSpacing(0);
    Splitter1->addWidget(TreeView1);
    Splitter1->addWidget(content);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 800});
    l->addWidget(Splitter1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(360);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    l->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_EnterRight = PopupMenu1->addAction(QStringLiteral("回车右移(&R)"));
    N_EnterRight->setObjectName(QStringLiteral("N_EnterRight"));
    N_EnterDown = PopupMenu1->addAction(QStringLiteral("回车下移(&B)"));
    N_EnterDown->setObjectName(QStringLiteral("N_EnterDown"));
    auto* enterGroup = new QActionGroup(this);
    for (QAction* a : {N_EnterRight, N_EnterDown}) {
        a->setCheckable(true);
        enterGroup->addAction(a);
    }
    PopupMenu1->addSeparator();
    N_Filter = PopupMenu1->addAction(QStringLiteral("数据过滤(&L)"));
    N_Filter->setObjectName(QStringLiteral("N_Filter"));
    PopupMenu1->addSeparator();
    N_Sort = PopupMenu1->addMenu(QStringLiteral("排序方式(&I)"));
    N_Sort->setObjectName(QStringLiteral("N_Sort"));
    PopupMenu1->addSeparator();
    N_Print = PopupMenu1->addAction(QStringLiteral("数据打印(&P)"));
    N_Print->setObjectName(QStringLiteral("N_Print"));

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
    return QStringLiteral("[") + (n ? n->text(0) : QString()) + QStringLiteral("] 有 [")
           + QString::number(CDSetKpMg.active() ? CDSetKpMg.recordCount() : 0) + QStringLiteral("] 个学生。");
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
    StatusPanel0->setText(QStringLiteral("[") + node->text(0) + QStringLiteral("] 有 [")
                          + QString::number(CDSetKpMg.recordCount()) + QStringLiteral("] 个学生。"));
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
    const QString hint = QStringLiteral("对数据按 [") + caption + QStringLiteral("] 排序。");
    for (QMenu* m : {SortDropDown, N_Sort}) {
        QAction* a = m->addAction(caption);
        a->setData(tag);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, a] { guarded([this, a] { PickSort(a); }); });
    }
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
