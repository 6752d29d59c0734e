#include "student/changes/KpTableQuery.h"

#include "platform/ui/TreeView.h"

#include <QLabel>

namespace rolvane {

TKpTableQueryF::TKpTableQueryF(const QString& objectName, const QString& caption, const QString& tableHint,
                               const QString& treeHint, Files files, QWidget* owner)
    : TKpQueryFrameF(objectName, caption, tableHint, treeHint, owner), files_(std::move(files))
{
}

void TKpTableQueryF::openAt(ui::TreeNode* first)
{
    if (first) {
        if (TreeView1->currentItem() == first)
            NodeChange(first);
        else
            TreeView1->setCurrentItem(first);
        TreeView1->scrollToItem(first); // opens the branches above it
    } else {
        reopenCurrent();
        StatusPanel0->setText(CountText());
    }
}

} // namespace rolvane
