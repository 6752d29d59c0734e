#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>

namespace ui {
class DBGrid;
class TreeNode;
class TreeView;
} // namespace ui

namespace rolvane {

// "Select * From <table> Where ClassID IN(Select ID From XClassStru Where <branch of unitCode>)": the
// table's rows of every class whose unit code begins with the node's code.
QString KpQueryStatement(const QString& table, const QString& unitCode);

// The shape the read-only queries over the daily-management tables share: the class tree on the
// left, a grid of the selected branch's rows of the current table, Enter modes, sort entries from the
// grid's columns, the query-condition builder, printing through the report generator, help and a
// two-panel status bar. The rows are held by the window's own CDSetKpMg, loaded by command text on
// the school database.
class TKpQueryFrameF : public QDialog {
    Q_OBJECT
public:
    ~TKpQueryFrameF() override;

    // The tree's node was picked: its rows of the current table, unfiltered.
    void NodeChange(ui::TreeNode* node);
    void SetEnterMode(int mode); // 0 right, 1 down
    void ShowTree(bool on);
    // The first column of the current grid titled like the entry orders the rows; both menus check
    // the entries of its tag. Nothing when no title matches.
    void PickSort(QAction* entry);
    void Filter();
    void Print();
    void Help();
    // "[node] 有 [n] 个学生。"
    QString CountText() const;

    ds::MemTable CDSetKpMg;
    QString CurrentTable;
    QString UnitCode;
    QString Statement; // never holds a filter condition
    ui::DBGrid* CurrentGrid = nullptr;
    int EnterMode = 0;

    QToolBar* ToolBar1;
    QToolButton* ToolButton1; // 回车右移
    QToolButton* ToolButton2; // 回车下移
    QToolButton* ToolButton3; // 显示班级树
    QToolButton* ToolButton4; // the table entries
    QToolButton* ToolButton5; // 排序对像
    QToolButton* ToolButton6; // 过滤
    QToolButton* ToolButton7; // 打印
    QToolButton* ToolButton8; // 帮助
    QToolButton* ToolButton9; // 退出
    QMenu* TableMenu;
    QMenu* SortDropDown;
    QSplitter* Splitter1;
    ui::TreeView* TreeView1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QMenu* PopupMenu1;
    QAction* N_EnterRight;
    QAction* N_EnterDown;
    QAction* N_Filter;
    QMenu* N_Sort;
    QAction* N_Print;

protected:
    TKpQueryFrameF(const QString& objectName, const QString& caption, const QString& tableHint,
                   const QString& treeHint, QWidget* owner);
    // The area right of the tree, for the subclass's grid or tabs.
    QVBoxLayout* ContentLayout;
    // Each grid of the subclass: read-only, Enter mode, the context menu.
    void setupGrid(ui::DBGrid* grid);
    // Builds the tree, selects the first node without children (running NodeChange) and expands it.
    ui::TreeNode* buildTree();
    ui::TreeNode* selectedNode() const;
    // Reopens CDSetKpMg on Statement built for the current table and node.
    void reopenCurrent();
    void openRows(const QString& sql);
    void clearSortEntries();
    void addSortEntry(const QString& caption, int tag);
    void finishSortEntries();
    // Sort entries from every column of the current grid, in column order.
    void sortEntriesFromGrid();

    virtual QString filterFile() const = 0;
    virtual QString reportFile() const = 0;
    virtual QString reportCaption() const = 0;

    bool event(QEvent* e) override;
    void guarded(const std::function<void()>& f);

    bool treeReady_ = false;
};

} // namespace rolvane
