#pragma once
#include <QIcon>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class ListView;

// A tree node that owns its data block.
class TreeNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    std::shared_ptr<void> data;
    template <class T> T* dataAs() const { return static_cast<T*>(data.get()); }
};

// A tree view whose nodes carry data blocks, with a flag that tells handlers to ignore changes
// while the tree is being built, and drops of list items onto a node.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

    void setImages(const QList<QIcon>& images) { images_ = images; }
    const QList<QIcon>& images() const { return images_; }

    // Appends a node under parent (top level for nullptr).
    TreeNode* addNode(TreeNode* parent, const QString& caption, int imageIndex, std::shared_ptr<void> data);
    void setImageIndex(QTreeWidgetItem* node, int imageIndex);
    int imageIndex(const QTreeWidgetItem* node) const;

    static TreeNode* asNode(QTreeWidgetItem* item) { return dynamic_cast<TreeNode*>(item); }
    template <class T> static T* nodeData(QTreeWidgetItem* item)
    {
        TreeNode* n = asNode(item);
        return n ? n->dataAs<T>() : nullptr;
    }
    TreeNode* currentNode() const { return asNode(currentItem()); }
    // Every node, depth first in display order.
    std::vector<TreeNode*> allNodes() const;
    TreeNode* findNode(const std::function<bool(TreeNode*)>& pred) const;
    // Releases the data block of every node.
    void freeNodeData();

    // While a guard lives the tree is "being built": nodeChanged is not emitted.
    class BuildGuard {
    public:
        explicit BuildGuard(TreeView& t) : t_(t), was_(t.building_) { t_.building_ = true; }
        ~BuildGuard() { t_.building_ = was_; }
    private:
        TreeView& t_;
        bool was_;
    };
    bool building() const { return building_; }

    // Drops of a list's selected items onto a node.
    void acceptDropsFrom(ListView* source);
    std::function<bool(ListView* source, TreeNode* node)> canDropOn;
    std::function<void(ListView* source, TreeNode* node)> onListDrop;
    void dropFromList(ListView* source, TreeNode* node);

signals:
    // The current node changed (not while building).
    void nodeChanged(ui::TreeNode* node);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    ListView* dragSource(const QMimeData* m) const;
    QList<QIcon> images_;
    std::vector<ListView*> dropSources_;
    bool building_ = false;
};

} // namespace ui
