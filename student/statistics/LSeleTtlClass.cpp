/*
 * Lets the user gather class units from a tree into a list and hands back their codes and names. A
 * unit enters by the arrow button or by a drag from the tree, and both ways end in
 * AddTreeUnitToList, which refuses duplicates. After a change to the list, updateRun enables the
 * run button only while the list has entries. On confirmation ListedUnits copies the list into
 * UnitCodes and UnitNames for the caller. The chooser functions are free functions, so other
 * windows can build the same pair.
 */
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
    // Passing *this lets the chooser store its tree, button and list in the dialog's own fields,
    // which the lines below rely on. The callback uses Button1; it is only kept for later clicks
    // and drops and does not run while the dialog is being built.
    AddUnitChooser(this, lists, 220, *this, [this] { updateRun(); });
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addLayout(lists, 1);

    addUnitListMenu(this, [this] { updateRun(); });
    addUnitButtons(this, layout, QStringLiteral("执行(&E)"));

    connect(Button1, &QPushButton::clicked, this, &TLSeleTtlClassF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    FillUnitTree(*TreeView1);
}

void AddUnitChooser(QWidget* parent, QHBoxLayout* row, int treeWidth, fw::UnitControls& into,
                    const std::function<void()>& added)
{
    auto* tree = into.TreeView1 = fw::NewUnitTree(parent, treeWidth, 300);
    row->addWidget(tree, 1);
    auto* add = into.SpeedButton1 = new QToolButton(parent);
    add->setObjectName(QStringLiteral("SpeedButton1"));
    add->setIcon(parent->style()->standardIcon(QStyle::SP_ArrowRight));
    row->addWidget(add);
    auto* list = into.ListView1 = new ui::ListView(parent);
    list->setObjectName(QStringLiteral("ListView1"));
    SetupUnitList(*list);
    row->addWidget(list, 1);
    // `added` runs after every attempt, even when the unit was refused, so it should only refresh
    // state and not count additions. It may be empty.
    auto addSelected = [tree, list, added] {
        AddTreeUnitToList(*tree, *list);
        if (added)
            added();
    };
    QObject::connect(add, &QToolButton::clicked, add, [tree, addSelected] {
        if (tree->currentNode())
            addSelected();
    });
    AcceptTreeDrops(*list, *tree, addSelected);
}

// Takes the tree's current node, not the dragged data. Returns false silently when there is no
// node or the node carries no unit data; only a duplicate shows a message.
bool AddTreeUnitToList(ui::TreeView& tree, ui::ListView& list)
{
    ui::TreeNode* node = tree.currentNode();
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return false;
    for (int i = 0; i < list.count(); ++i) {
        auto* listed = list.item(i).dataAs<TClassTreeNodeInfo>();
        // Units are compared by code, so two classes with the same caption can both be listed,
        // while a renamed entry still blocks its unit from being added again.
        if (listed && listed->UnitCode == info->UnitCode) {
            ui::info(QStringLiteral("不能加入已在列表中的班级单位！"));
            return false;
        }
    }
    ui::ListItem it;
    it.caption = node->text(0);
    it.imageIndex = tree.imageIndex(node);
    // The list item owns its own record, independent of the tree node's. Only UnitCode is filled
    // in; code that reads other fields from a listed item will find their defaults.
    auto copy = std::make_shared<TClassTreeNodeInfo>();
    copy->UnitCode = info->UnitCode;
    it.data = copy;
    list.addItem(it);
    return true;
}

// Appends to both lists without clearing them. An item without unit data is skipped in both, so
// codes[i] and names[i] stay a pair when the lists start out equally long.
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
    // The user can rename an entry, and ListedUnits returns the edited caption as the name; the
    // code stays unchanged.
    list.setCaptionEditing(true);
    if (LDmlF)
        list.setImages(LDmlF->ClassTreeImageList);
    list.setMinimumSize(190, 300);
}

namespace {
// Watches a list's viewport and takes over drags that come from one given tree. Returning false
// for other sources leaves the event to the view's own handling, so its other drops keep working.
// `onDrop` is called unchecked and must not be empty.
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
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves
            // both.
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
    // The list has a report view and an icon view, and either may be null; both get a filter so
    // that drops work in whichever is shown.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list.reportView()),
                                 static_cast<QAbstractItemView*>(list.iconView())}) {
        if (!v)
            continue;
        v->viewport()->setAcceptDrops(true);
        // Drag events arrive at the viewport, not at the view itself. The filter is a child of the
        // view and is deleted with it.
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

// Has to be called after any change to the list, or the run button keeps its old state.
void TLSeleTtlClassF::updateRun() { Button1->setEnabled(ListView1->count() > 0); }

void TLSeleTtlClassF::Button1Click()
{
    // The results are stored before accept() closes the dialog, so the caller can read them as
    // soon as it returns.
    ListedUnits(*ListView1, UnitCodes, UnitNames);
    Confirmed = true;
    accept();
}

} // namespace rolvane
