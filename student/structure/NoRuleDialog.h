#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/structure/UnitCodes.h"

#include <QDialog>
#include <optional>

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

    int unitId() const { return unitId_; }
    QString unitCode() const { return unitCode_; }

    // OK: checks the date, an empty list and the last rule, then saves; a failed save keeps the dialog.
    void accept() override;

protected:
    // Takes the structure window's selected node and shows it: caption, date and years of its row.
    void showSelectedNode(const QString& captionPrefix);
    // Writes the checked values to the node (and what belongs to it) and refreshes the structure window.
    virtual void save(const QDate& start, int years) = 0;

    int unitId_ = 0;
    QString unitCode_;

private:
    std::optional<QDate> checkInput();
    void updateButtons();
};

} // namespace rolvane
