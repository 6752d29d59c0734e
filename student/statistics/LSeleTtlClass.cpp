#include "student/statistics/LSeleTtlClass.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "framework/helpers/UnitPicker.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"

#include <QAbstractItemView>
#include <QDropEvent>
#include <QListView>
#include <QTreeView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TLSeleTtlClassF::TLSeleTtlClassF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LSeleTtlClassF"));
    setWindowTitle(QStringLiteral("选择统计单位"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请在下面的列表中添加要能加统计的班级单位。"), this));

    auto* lists = new QHBoxLayout;
    const UnitChooser chooser = AddUnitChooser(this, lists, 220, [this] { updateRun(); });
    TreeView1 = chooser.tree;
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeedButton1 = chooser.add;
    ListView1 = chooser.list;
    layout->addLayout(lists, 1);

    const fw::UnitListMenu menu = fw::AddUnitListMenu(this, *ListView1, [this] { updateRun(); });
    PopupMenu1 = menu.menu;
    D1 = menu.deleteSelected;
    A1 = menu.deleteAll;

    const fw::UnitButtons buttons = fw::AddUnitButtons(this, layout, QStringLiteral("执行(&E)"));
    Button1 = buttons.ok;
    Button2 = buttons.cancel;

    connect(Button1, &QPushButton::clicked, this, &TLSeleTtlClassF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    FillUnitTree(*TreeView1);
}

UnitChooser AddUnitChooser(QWidget* parent, QHBoxLayout* row, int treeWidth, const std::function<void()>& added)
{
    UnitChooser c;
    c.tree = fw::NewUnitTree(parent, treeWidth, 300);
    row->addWidget(c.tree, 1);
    c.add = new QToolButton(parent);
    c.add->setObjectName(QStringLiteral("SpeedButton1"));
    c.add->setIcon(parent->style()->standardIcon(QStyle::SP_ArrowRight));
    row->addWidget(c.add);
    c.list = new ui::ListView(parent);
    c.list->setObjectName(QStringLiteral("ListView1"));
    SetupUnitList(*c.list);
    row->addWidget(c.list, 1);
    auto addSelected = [tree = c.tree, list = c.list, added] {
        AddTreeUnitToList(*tree, *list);
        if (added)
            added();
    };
    QObject::connect(c.add, &QToolButton::clicked, c.add, [tree = c.tree, addSelected] {
        if (tree->currentNode())
            addSelected();
    });
    AcceptTreeDrops(*c.list, *c.tree, addSelected);
    return c;
}

bool AddTreeUnitToList(ui::TreeView& tree, ui::ListView& list)
{
    ui::TreeNode* node = tree.currentNode();
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return false;
    for (int i = 0; i < list.count(); ++i) {
        auto* listed = list.item(i).dataAs<TClassTreeNodeInfo>();
        if (listed && listed->UnitCode == info->UnitCode) {
            ui::info(QStringLiteral("不能加入已在列表中的班级单位！"));
            return false;
        }
    }
    ui::ListItem it;
    it.caption = node->text(0);
    it.imageIndex = tree.imageIndex(node);
    auto copy = std::make_shared<TClassTreeNodeInfo>();
    copy->UnitCode = info->UnitCode;
    it.data = copy;
    list.addItem(it);
    return true;
}

void ListedUnits(const ui::ListView& list, QStringList& codes, QStringList& names)
{
    for (int i = 0; i < list.count(); ++i) {
        const ui::ListItem& it = list.item(i);
        if (auto* info = it.dataAs<TClassTreeNodeInfo>()) {
            codes << info->UnitCode;
            names << it.caption;
        }
    }
}

void SetupUnitList(ui::ListView& list)
{
    list.setViewStyle(ui::ListView::ViewStyle::Report);
    list.setColumns({QStringLiteral("确定参加统计的班级单位")}, {170});
    list.setMultiSelect(true);
    list.setCaptionEditing(true);
    if (LDmlF)
        list.setImages(LDmlF->ClassTreeImageList);
    list.setMinimumSize(190, 300);
}

namespace {
class TreeDropFilter : public QObject {
public:
    TreeDropFilter(QObject* parent, ui::TreeView* tree, std::function<void()> onDrop)
        : QObject(parent), tree_(tree), onDrop_(std::move(onDrop))
    {
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->source() != tree_)
                return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->source() != tree_)
                return false;
            d->setDropAction(Qt::IgnoreAction); // the node stays in the tree
            d->accept();
            onDrop_();
            return true;
        }
        default:
            return QObject::eventFilter(watched, e);
        }
    }

private:
    ui::TreeView* tree_;
    std::function<void()> onDrop_;
};
} // namespace

void AcceptTreeDrops(ui::ListView& list, ui::TreeView& tree, std::function<void()> onDrop)
{
    tree.setDragEnabled(true);
    tree.setDragDropMode(QAbstractItemView::DragOnly);
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list.reportView()),
                                 static_cast<QAbstractItemView*>(list.iconView())}) {
        if (!v)
            continue;
        v->viewport()->setAcceptDrops(true);
        v->viewport()->installEventFilter(new TreeDropFilter(v, &tree, onDrop));
    }
}

void TLSeleTtlClassF::AddSelectedUnit()
{
    AddTreeUnitToList(*TreeView1, *ListView1);
    updateRun();
}

void TLSeleTtlClassF::DeleteSelected()
{
    fw::RemoveSelectedUnits(*ListView1);
    updateRun();
}

void TLSeleTtlClassF::DeleteAll()
{
    ListView1->clear();
    updateRun();
}

void TLSeleTtlClassF::updateRun() { Button1->setEnabled(ListView1->count() > 0); }

void TLSeleTtlClassF::Button1Click()
{
    ListedUnits(*ListView1, UnitCodes, UnitNames);
    Confirmed = true;
    accept();
}

} // namespace rolvane
