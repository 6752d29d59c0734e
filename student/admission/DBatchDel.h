#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QList>
#include <QString>

namespace db { class Query; }

namespace rolvane {

// Moves the selected items of one list to the end of the other (caption and key kept), selects the
// item at the first moved position again in the source and answers whether the right list of the
// dialog has items. progress (may be null) is shown for 100 or more items.
void MoveSelectedItems(ui::ListView* from, ui::ListView* to, QProgressBar* progress = nullptr);

// The keys (qlonglong item data) of a list's items, in list order.
QList<qlonglong> ListKeys(const ui::ListView* list);

// "批量删除": deletes the students gathered into the right list with one statement.
class TDBatchDelF : public QDialog {
    Q_OBJECT
public:
    explicit TDBatchDelF(QWidget* parent = nullptr);
    ~TDBatchDelF() override;

    // Fills the left list from the query's rows (at most 3000); remembers the table and the query.
    void InitDeleteList(db::Query* query, const QString& tableName, const QString& noField,
                        const QString& nameField, const QString& keyField);

    void MoveRight();    // >
    void MoveAllRight(); // >>
    void MoveLeft();     // <
    void MoveAllLeft();  // <<
    void DeleteChosen(); // 确定(&O)
    void MoveSelectedItems(ui::ListView* from, ui::ListView* to);

    static constexpr int MaxListed = 3000;

    QLabel* Label1;           // 请在下面的列表中选择要删除的学生。
    QLabel* Label2;           // 当前学生数：
    QLabel* Label3;           // 现有学生列表
    QLabel* Label4;           // 确定要删除的学生列表
    ui::ListView* ListView1;
    ui::ListView* ListView2;
    QPushButton* Button1;     // >
    QPushButton* Button2;     // >>
    QPushButton* Button3;     // <
    QPushButton* Button4;     // <<
    QPushButton* Button5;     // 确定(&O)
    QPushButton* Button6;     // 取消(&C)
    QProgressBar* ProgressBar1;

private:
    void renewHeaders();
    db::Query* query_ = nullptr;
    QString table_, noField_, nameField_, keyField_;
};

} // namespace rolvane
