#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

namespace rolvane {

// "定义新规则": defines a custom number rule, or shows ("查看规则属性") and edits one rule of an
// attribute dialog's list. A fixed rule keeps its name and value; only its length changes.
class TLRoleInfoF : public QDialog {
    Q_OBJECT
public:
    // row -1: a new custom rule appended to list on OK; otherwise that row is shown and edited.
    TLRoleInfoF(ui::ListView* list, int row, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr; // 规则名称
    QLineEdit* Edit2 = nullptr; // 规则长度
    QLineEdit* Edit3 = nullptr; // 规则取值
    QLineEdit* Edit4 = nullptr; // 规则类型
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void accept() override;

private:
    void updateButtons();
    ui::ListView* list_;
    int row_;
};

extern TLRoleInfoF* LRoleInfoF;

} // namespace rolvane
