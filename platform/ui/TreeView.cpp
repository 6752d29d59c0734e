/*
 * Gives tree nodes shared data blocks and icon indexes, and takes drops from registered lists. A
 * drag is checked in stages: entering needs a registered source, moving also needs a node that
 * canDropOn accepts, and the drop goes through dropFromList, which checks again before calling
 * onListDrop. Changes of the current item become nodeChanged unless a build guard is alive.
 */
#include "platform/ui/TreeView.h"
#include "platform/ui/ListView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <algorithm>

namespace ui {

namespace { constexpr int ImageRole = Qt::UserRole + 1; }

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (!building_)
            emit nodeChanged(asNode(cur));
    });
}

TreeNode* TreeView::addNode(TreeNode* parent, const QString& caption, int imageIndex, std::shared_ptr<void> data)
{
    auto* n = parent ? new TreeNode(parent) : new TreeNode(this);
    n->setText(0, caption);
    n->data = std::move(data);
    setImageIndex(n, imageIndex);
    return n;
}

void TreeView::setImageIndex(QTreeWidgetItem* node, int imageIndex)
{
    // The index is stored even when no image fits it, so imageIndex returns what was set while the
    // node shows no icon. The icon is looked up at this moment, so nodes added before setImages
    // are not updated by it.
    node->setData(0, ImageRole, imageIndex);
    node->setIcon(0, imageIndex >= 0 && imageIndex < images_.size() ? images_.at(imageIndex) : QIcon());
}

int TreeView::imageIndex(const QTreeWidgetItem* node) const
{
    const QVariant v = node ? node->data(0, ImageRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

std::vector<TreeNode*> TreeView::allNodes() const
{
    std::vector<TreeNode*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
        // A plain QTreeWidgetItem is left out, but its children are still visited.
        if (auto* n = asNode(it))
            out.push_back(n);
        for (int i = 0; i < it->childCount(); ++i)
            walk(it->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return out;
}

TreeNode* TreeView::findNode(const std::function<bool(TreeNode*)>& pred) const
{
    // The full list is built before the first test, so pred must not delete nodes.
    for (TreeNode* n : allNodes())
        if (pred(n))
            return n;
    return nullptr;
}

void TreeView::freeNodeData()
{
    // Drops the node's own reference; a block shared elsewhere lives on, and dataAs gives null
    // from here on.
    for (TreeNode* n : allNodes())
        n->data.reset();
}

void TreeView::acceptDropsFrom(ListView* source)
{
    if (std::find(dropSources_.begin(), dropSources_.end(), source) == dropSources_.end())
        dropSources_.push_back(source);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void TreeView::dropFromList(ListView* source, TreeNode* node)
{
    if (!source || !node || std::find(dropSources_.begin(), dropSources_.end(), source) == dropSources_.end())
        return;
    if (canDropOn && !canDropOn(source, node))
        return;
    if (onListDrop)
        onListDrop(source, node);
}

ListView* TreeView::dragSource(const QMimeData* m) const
{
    ListView* src = ListView::dragSourceOf(m);
    return std::find(dropSources_.begin(), dropSources_.end(), src) != dropSources_.end() ? src : nullptr;
}

void TreeView::dragEnterEvent(QDragEnterEvent* e)
{
    // The position is not looked at yet; dragMoveEvent refuses unsuitable nodes.
    if (dragSource(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TreeView::dragMoveEvent(QDragMoveEvent* e)
{
    ListView* src = dragSource(e->mimeData());
    TreeNode* node = asNode(itemAt(e->position().toPoint()));
    if (src && node && (!canDropOn || canDropOn(src, node)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TreeView::dropEvent(QDropEvent* e)
{
    ListView* src = dragSource(e->mimeData());
    TreeNode* node = asNode(itemAt(e->position().toPoint()));
    if (src && node) {
        // Qt item views remove the dragged rows when a drag ends as a move, so the source is not
        // told of one.
        e->setDropAction(Qt::IgnoreAction); // the handler moves the data itself
        e->accept();
        dropFromList(src, node);
    } else {
        e->ignore();
    }
}

} // namespace ui
