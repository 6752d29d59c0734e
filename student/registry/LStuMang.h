#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <functional>
#include <QList>
#include <QStringList>

namespace rolvane {

class TLStuMangJPF;

// The student registry "学生学籍管理": the class tree, an editable grid of the selected branch's
// current students built from the data dictionary, and the commands over it. Every change stays
// in ClientDataSet1's change log until the user saves; one save is one unit of work.
class TLStuMangF : public QDialog {
    Q_OBJECT
public:
    explicit TLStuMangF(QWidget* owner = nullptr);
    ~TLStuMangF() override;

    // Writes the changed fields of the changed rows; false (log kept, nothing written) on failure.
    bool SaveChanges();
    void SetModified(bool on);
    void BuildGridColumns();
    void SaveGridLayout();
    // The handler of each class item of the class-move menus (its data is the class ID).
    void MoveToClass(QAction* item);

    // The commands, as their controls run them.
    void setEnterMode(int mode); // 0 right, 1 down
    void saveData();             // 保存数据
    void undoAll();              // 撤销全部修改
    void undoLast();             // 撤销修改
    void batchInput();           // 批量录入
    void filterData();           // 数据过滤
    void removeFilter();         // 撤消数据过滤
    void setGrid();              // 设置数据网格
    void printData();            // 数据打印
    void exportToExcel();        // 把数据导出到Excel
    void showHelp();             // 帮助
    void photoInput();           // 学生照片录入, 照片录入(&H)
    TLStuMangJPF* showPhoto();      // a double click on the Photo column
    void printPrimarySheet();    // 小学学籍变动表打印
    void printSecondarySheet();  // 中学学籍变动表打印
    void reject() override;      // Esc: closes with the same question as the close box

    // Lists a tree node's current students (asks to save pending changes first).
    void listNode(ui::TreeNode* node);
    // The code values a double click on a column offers (empty: no menu), and what choosing one does.
    QStringList codeChoices(int column) const;
    void pickCode(const QString& value);

    // The statement of the selected node's students; empty without a node.
    QString nodeStatement() const;
    bool dataChanged() const { return DataChanged; }
    int enterMode() const { return EnterMode; }

    ds::MemTable ClientDataSet1;
    ui::TreeView* TreeView1;
    ui::DBGrid* DBGrid1;
    QLabel* StatusBar1;
    QToolBar* ToolBar1;
    // Tool bar in order: 按回车键右移, 按回车键下移, 保存数据, 撤销全部修改, 撤销修改, 批量录入,
    // 学生照片录入, 学生调班, 数据过滤, 撤消数据过滤, 排序方式, 设置数据网格, 数据打印,
    // 小学学籍变动表打印, 中学学籍变动表打印, 把数据导出到Excel, 帮助, 退出.
    QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton4, *ToolButton5, *ToolButton6,
        *ToolButton7, *ToolButton8, *ToolButton9, *ToolButton10, *ToolButton11, *ToolButton12, *ToolButton13,
        *ToolButton14, *ToolButton15, *ToolButton16, *ToolButton17, *ToolButton18;
    QMenu* ClassMenu;    // drop-down of 学生调班
    QMenu* SortDropDown; // drop-down of 排序方式
    // The grid's context menu.
    QMenu* PopupMenu1;
    QAction *N_EnterRight, *N_EnterDown, *N_MultIpt, *N_Photo, *N_SaveData, *N_UndoAll, *N_Undo, *N_Filter,
        *N_Print;
    QMenu* N_ChgClass; // 调班到
    QMenu* N_Sort;     // 排序方式(&I)

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void nodeChanged(ui::TreeNode* node);
    void openStatement(const QString& sql);
    void showCount();
    void buildClassMenus();
    void gridDoubleClicked(int row, int column);
    void guarded(const std::function<void()>& f);
    // Before a reload: asks to save; false when the user chose to save and the save failed.
    bool offerSave(const QString& question);
    bool confirmClose(); // asks about pending changes and writes the column layout back

    bool DataChanged = false;
    int EnterMode = 0;
    bool TreeReady = false;
    bool closing_ = false;
    QString nodeCaption_;
    ui::TreeNode* listedNode_ = nullptr;
    QString statement_;
};

// The registry while it is open.
extern TLStuMangF* LStuMangF;

// "学生调班处理结果": the lines of a class move.
class TLChgClassF : public QDialog {
    Q_OBJECT
public:
    explicit TLChgClassF(QWidget* owner = nullptr);
    void addLine(const QString& text, int image);
    QStringList lines() const;

    QLabel* Label1;
    ui::ListView* ListView1;
    QPushButton* Button1; // 关闭(&C)
    QPushButton* Button2; // 帮助(&H)
};

} // namespace rolvane
