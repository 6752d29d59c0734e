#pragma once
#include "student/changes/KpQueryFrame.h"

namespace rolvane {

// A daily-management query whose table the clerk picks from the table entries.
class TKpTableQueryF : public TKpQueryFrameF {
    Q_OBJECT
protected:
    using TKpQueryFrameF::TKpQueryFrameF;
    // Opens on the tree's first leaf (its rows and count) or, in a tree without one, on no unit.
    void openAt(ui::TreeNode* first);
};

} // namespace rolvane
