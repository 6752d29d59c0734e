#pragma once
#include "student/changes/KpQueryFrame.h"

namespace rolvane {

// A daily-management query whose table the clerk picks from the table entries; its filter and
// report files are the window's own whatever the table.
class TKpTableQueryF : public TKpQueryFrameF {
    Q_OBJECT
protected:
    struct Files {
        QString filter; // in the Temp folder
        QString report;
    };
    TKpTableQueryF(const QString& objectName, const QString& caption, const QString& tableHint,
                   const QString& treeHint, Files files, QWidget* owner);
    // Opens on the tree's first leaf (its rows and count) or, in a tree without one, on no unit.
    void openAt(ui::TreeNode* first);

    QString filterFile() const override { return files_.filter; }
    QString reportFile() const override { return files_.report; }

private:
    Files files_;
};

} // namespace rolvane
