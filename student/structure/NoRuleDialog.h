#pragma once
#include "student/structure/UnitCodes.h"

#include <QDialog>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui { class ListView; }

namespace rolvane {

// What the grade and class attribute dialogs share: the start date, the years of schooling and
// the ordered list of number rules with its context menu, and the checks of OK.
class TNoRuleDialog : public QDialog {
    Q_OBJECT
public:
    explicit TNoRuleDialog(QWidget* parent = nullptr);

    QLabel* Label3 = nullptr;      // "日期格式示例：" and today's date
    QLineEdit* Edit1 = nullptr;    // start date
    QLineEdit* Edit2 = nullptr;    // years of schooling (one digit)
    ui::ListView* ListView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* N_AddRule = nullptr;    // 增加规则(&G): the fixed rules
    QAction* N_Custom = nullptr;   // 自定义…(&C)
    QAction* N_DelRule = nullptr;  // 删除规则(&D)
    QPushButton* Button1 = nullptr; // 确定(&O)
    QPushButton* Button2 = nullptr; // 取消(&C)

    // The list's commands.
    void addFixedRule(const QString& name);
    void addCustomRule();
    void showRule(int row); // double click
    void deleteRule();

    // The rules as the list holds them, in order.
    std::vector<NoRule> rules() const;
    void setRules(const std::vector<IndexedRule>& rules);
    static void setRuleItem(ui::ListView* list, int row, const NoRule& r);

protected:
    // Shows the node: caption, date and years of its row, its rules.
    void showNode(const QString& captionPrefix, const QString& name, int unitId);
    // Steps shared by OK: the date, an empty list, the last rule. Returns the date when saving may go on.
    std::optional<QDate> checkInput();

private:
    void updateButtons();
};

} // namespace rolvane
