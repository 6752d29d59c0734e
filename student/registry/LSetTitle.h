#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>

namespace db { class Dataset; }

namespace rolvane {

// "设置数据网络属性": which dictionary columns a grid shows and in which order. Works on the
// dictionary rows its caller opened (the data module's LQyDataDict_TblInfo unless given).
class TLSetTitleF : public QDialog {
    Q_OBJECT
public:
    explicit TLSetTitleF(QWidget* owner = nullptr, db::Dataset* rows = nullptr);

    ui::DBGrid* TargetGrid = nullptr; // its column widths are written back
    int Accepted = 0;

    // The commands, as their controls run them.
    void SelectAllItems();  // 全部选择
    void InvertItems();     // 反向选择
    void SelectNoItems();   // 全部不选
    void OkClick();         // 确定(&O)

    QLabel* Label1;
    ui::ListView* ListView1;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QPushButton* Button1; // 确定(&O)
    QPushButton* Button2; // 取消(&C)
    QPushButton* Button3; // 帮助(&H)

private:
    void setAllChecks(int how); // 1 check, 0 clear, -1 invert
    db::Dataset* rows_;
};

} // namespace rolvane
