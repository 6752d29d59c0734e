#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

namespace rolvane {

// "学生状态配置": binds each system action of XStateSet to the student state ("学生状态" code)
// that it sets. A choice is written at once.
class TLStateCfgF : public QDialog {
    Q_OBJECT
public:
    explicit TLStateCfgF(QWidget* parent = nullptr);
    ~TLStateCfgF() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    ui::ListView* ListView1 = nullptr; // 系统动作 / 此动作发生后的学生状态
    QMenu* PopupMenu1 = nullptr;       // one item per state code, its data the code's ID
    QPushButton* Button1 = nullptr;    // 确定(&O)

    // Writes the state into the selected action's row.
    void chooseState(int stateId, const QString& stateName);

protected:
    void done(int r) override;

private:
    void updateMenu();
};

} // namespace rolvane
