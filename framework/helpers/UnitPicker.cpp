/*
 * Builds the shared parts of the unit-choosing dialogs as free functions that keep no state of
 * their own. The tree starts empty until FillUnitTree loads it. The list's menu removes rows and
 * then reports through the caller's callback, where the dialog can decide about its OK button,
 * which starts disabled.
 */
#include "framework/helpers/UnitPicker.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace fw {

ui::TreeView* NewUnitTree(QWidget* parent, int minWidth, int minHeight)
{
    auto* tree = new ui::TreeView(parent);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    if (LDmlF)
        tree->setImages(LDmlF->ClassTreeImageList);
    tree->setMinimumSize(minWidth, minHeight);
    return tree;
}

void FillUnitTree(ui::TreeView& tree)
{
    // Without LDmlF or an open connection the tree stays as it is.
    if (!LDmlF || !LDmlF->ADOConnShared.connected())
        return;
    BuildClassTree(&LDmlF->ADOConnShared, &tree, 1);
    if (QTreeWidgetItem* first = tree.topLevelItem(0))
        first->setExpanded(true);
}

void RemoveSelectedUnits(ui::ListView& list)
{
    const QList<int> rows = list.selectedRows();
    // Goes from the back, relying on selectedRows giving ascending order: with rows 1 and 3
    // selected, removing 3 first leaves 1 in place, while removing 1 first would turn 3 into 2.
    for (auto r = rows.crbegin(); r != rows.crend(); ++r)
        list.removeItem(*r);
}

UnitListMenu AddUnitListMenu(QWidget* owner, ui::ListView& list, const std::function<void()>& changed)
{
    UnitListMenu m;
    m.menu = new QMenu(owner);
    m.menu->setObjectName(QStringLiteral("PopupMenu1"));
    m.deleteSelected = m.menu->addAction(QStringLiteral("删除选中班级(&D)"));
    m.deleteSelected->setObjectName(QStringLiteral("D1"));
    m.deleteAll = m.menu->addAction(QStringLiteral("删除所有班级(&A)"));
    m.deleteAll->setObjectName(QStringLiteral("A1"));
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    ui::ListView* l = &list;
    QObject::connect(l, &QWidget::customContextMenuRequested, m.menu,
                     [l, menu = m.menu](const QPoint& p) { menu->popup(l->mapToGlobal(p)); });
    // The handlers keep a bare pointer to the list, so it must live as long as owner, and a copy
    // of changed, which may be empty and runs after the rows are gone.
    QObject::connect(m.deleteSelected, &QAction::triggered, owner, [l, changed] {
        RemoveSelectedUnits(*l);
        if (changed)
            changed();
    });
    QObject::connect(m.deleteAll, &QAction::triggered, owner, [l, changed] {
        l->clear();
        if (changed)
            changed();
    });
    return m;
}

UnitButtons AddUnitButtons(QWidget* parent, QBoxLayout* layout, const QString& okCaption, bool okIsDefault)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    UnitButtons b;
    b.ok = new QPushButton(okCaption, parent);
    b.ok->setObjectName(QStringLiteral("Button1"));
    if (okIsDefault)
        b.ok->setDefault(true);
    b.ok->setEnabled(false);
    b.cancel = new QPushButton(QStringLiteral("取消(&C)"), parent);
    b.cancel->setObjectName(QStringLiteral("Button2"));
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    return b;
}

} // namespace fw
