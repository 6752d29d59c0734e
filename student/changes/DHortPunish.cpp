/*
 * Shows rewards and punishments of the class tree's selected branch in two read-only grids that
 * share one data set. The current tab decides which table and grid are in use: TabChange() reads
 * it, switches both, reopens the rows and checks the matching menu entry. Menu entries go through
 * PickTable(), which changes the tab and lets its signal do the rest. The constructor loads the
 * rewards itself before it starts listening to tab changes.
 */
#include "student/changes/DHortPunish.h"

#include "framework/helpers/Helpers.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TreeView.h"

#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TDHortPunishF* DHortPunishF = nullptr;

namespace {
// Both grids have the same six columns; only the prefix of three titles and the date field differ.
// With 奖励 and HortationDate, the titles become 奖励种类, 奖励单位 and 奖励日期.
std::vector<ui::GridColumn> kpColumns(const QString& what, const QString& dateField)
{
    const QColor tint = QColor::fromRgb(0xD1, 0xDE, 0xE0); // 14737361 = $E0DED1 (BGR)
    auto col = [](const QString& field, const QString& title) {
        ui::GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.readOnly = true;
        return c;
    };
    std::vector<ui::GridColumn> cols{
        col(QStringLiteral("StudentNo"), QStringLiteral("学号")),
        col(QStringLiteral("Name"), QStringLiteral("姓名")),
        col(QStringLiteral("Kind"), what + QStringLiteral("种类")),
        col(QStringLiteral("ByUnit"), what + QStringLiteral("单位")),
        col(dateField, what + QStringLiteral("日期")),
        col(QStringLiteral("Note"), QStringLiteral("备注")),
    };
    cols[0].color = tint;
    cols[1].color = tint;
    return cols;
}
} // namespace

TDHortPunishF::TDHortPunishF(QWidget* owner)
    : TKpTableQueryF(QStringLiteral("DHortPunishF"), QStringLiteral("学生奖励处罚查询"),
                     QStringLiteral("选择奖励处罚数据表"),
                     QStringLiteral("选择所查询班级,将自动过滤所选班级的奖惩学生数据!"),
                     {QStringLiteral("StudtnesJC.Flt"), QStringLiteral("HortPunish.rep")}, owner)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The grid parameter is a reference to the member, so each call also fills DBGrid1 or DBGrid2,
    // which the setColumns() calls below need. PageControl1 must exist before the first call.
    auto page = [this](const char* name, const QString& caption, ui::DBGrid*& grid, const char* gridName) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        grid = new ui::DBGrid(sheet);
        grid->setObjectName(QString::fromLatin1(gridName));
        l->addWidget(grid);
        PageControl1->addTab(sheet, caption);
        return sheet;
    };
    TabSheet1 = page("TabSheet1", QStringLiteral("学生奖励情况"), DBGrid1, "DBGrid1");
    TabSheet2 = page("TabSheet2", QStringLiteral("学生处罚情况"), DBGrid2, "DBGrid2");
    ContentLayout->addWidget(PageControl1);
    DBGrid1->setColumns(kpColumns(QStringLiteral("奖励"), QStringLiteral("HortationDate")));
    DBGrid2->setColumns(kpColumns(QStringLiteral("处罚"), QStringLiteral("PunishDate")));
    setupGrid(DBGrid1);
    setupGrid(DBGrid2);

    N_Hortation = TableMenu->addAction(QStringLiteral("学生奖励情况"));
    N_Hortation->setObjectName(QStringLiteral("N_Hortation"));
    // The data is the tab index, the same number that the triggered handler passes to PickTable().
    N_Hortation->setData(0);
    N_Punish = TableMenu->addAction(QStringLiteral("学生处罚情况"));
    N_Punish->setObjectName(QStringLiteral("N_Punish"));
    N_Punish->setData(1);
    SetDropdownRadio(ToolButton4);
    connect(N_Hortation, &QAction::triggered, this, [this] { guarded([this] { PickTable(0); }); });
    connect(N_Punish, &QAction::triggered, this, [this] { guarded([this] { PickTable(1); }); });
    connect(N_Filter, &QAction::triggered, this, [this] { guarded([this] { Filter(); }); });

    CurrentTable = QStringLiteral("XHortation");
    // Held false while the tree is built and the first tab, grid and sort order are set, and
    // raised just before the first node is opened.
    treeReady_ = false;
    ui::TreeNode* first = buildTree();
    PageControl1->setCurrentIndex(0);
    CurrentGrid = DBGrid1;
    sortEntriesFromGrid();
    CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
    treeReady_ = true;
    guarded([this, first] {
        openAt(first);
        if (first)
            first->setExpanded(true);
    });
    // Connected last: adding the first tab already makes it current, and an earlier connection
    // would run TabChange() before the grids, menu entries and tree are ready.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([this] { TabChange(); }); });
}

QString TDHortPunishF::reportCaption() const { return PageControl1->tabText(PageControl1->currentIndex()); }

void TDHortPunishF::PickTable(int tag)
{
    // setCurrentIndex() emits no currentChanged when the index stays the same, so choosing the
    // entry of the open tab has to call TabChange() directly to reload it.
    if (PageControl1->currentIndex() != tag)
        PageControl1->setCurrentIndex(tag); // runs the tab change
    else
        TabChange();
}

void TDHortPunishF::TabChange()
{
    const bool rewards = PageControl1->currentIndex() == 0;
    // Table and grid are switched before reopenCurrent() so that the reopening works with those of
    // the new tab.
    CurrentTable = rewards ? QStringLiteral("XHortation") : QStringLiteral("XPunish");
    CurrentGrid = rewards ? DBGrid1 : DBGrid2;
    CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
    reopenCurrent();
    sortEntriesFromGrid();
    CDSetKpMg.setIndexFieldNames(QStringLiteral("StudentNo"));
    (rewards ? N_Hortation : N_Punish)->setChecked(true);
}

} // namespace rolvane
