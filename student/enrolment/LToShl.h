#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;


namespace rolvane {

// The log window of a registration run ("学生入籍处理"), modeless, owned by the enrolment window.
class TLInClassF : public QDialog {
    Q_OBJECT
public:
    explicit TLInClassF(QWidget* owner);

    // Appends a line (image 0 heading, 1 success, -1 none), scrolls down and repaints.
    void AddInfo(const QString& text, int image);

    QLabel* Label1 = nullptr;
    ui::ListView* InfoListView = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 关闭(&C)
};

// The enrolment window "学生入籍管理": places admitted students into classes (by hand, by dragging
// or automatically), corrects their numbers, and registers them as current students. The list is
// held by the data module's ADOQyToShl while the window is open.
class TLToShlF : public QDialog {
    Q_OBJECT
public:
    explicit TLToShlF(QWidget* parent = nullptr);
    ~TLToShlF() override;

    enum SortColumn { ByNumber, ByName, BySex, ByNativePlace, ByBornDate, ByHomeAddress, ByScore };

    ui::TreeView* TreeView1 = nullptr;
    ui::TreeNode* NoClassNode = nullptr; // "未分班学生"
    ui::ListView* ListView1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr; // 自动分班处理
    QAction* ToolButton2 = nullptr; // 学生入籍
    QToolButton* ToolButton3 = nullptr; // 排序方式 (drop-down)
    QAction* ToolButton4 = nullptr; // 数据打印
    QAction* ToolButton5 = nullptr; // 帮助
    QAction* ToolButton6 = nullptr; // 关闭
    QMenu* SortMenu1 = nullptr;     // the drop-down's entries
    QMenu* PopupMenu1 = nullptr;    // the list's context menu
    QAction *N_SelectAll = nullptr, *N_Invert = nullptr, *N_AutoClass = nullptr, *N_Register = nullptr,
            *N_UndoClass = nullptr;
    QMenu* N_SendTo = nullptr; // 发送到: one item per class
    QMenu* N_Sort = nullptr;   // 排序方式 submenu
    QList<QAction*> SortItems1, SortItems2; // the entries of the drop-down and of the submenu, in column order
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;
    // The log window of the last registration; it clears itself when the window is freed (also while
    // this window frees its children, when a slot of ours could no longer run).
    QPointer<TLInClassF> LastLog;

    int sortColumn() const { return sortColumn_; }

    // The commands.
    void listNode(ui::TreeNode* node);
    void assignTo(int classId, const QString& className);
    void undoPlacement();
    void autoAssign();
    void registerStudents();
    void printList();
    void showHelp();
    void chooseSort(int column);
    void selectAll();
    void invertSelection();
    // A finished in-place edit of an item's number; false keeps the old one.
    bool correctNumber(int row, QString& text);

    // The list's state after items left it: placeholder when empty, sorted, status bar renewed.
    void listChanged();
    void sortList();
    void showCount();
    // The row of the item of a student (-1 when it is not listed).
    int rowOfStudent(int id) const;
    void updateMenu();

private:
    void fillList();
    void buildSendTo();
    void guarded(const std::function<void()>& command);
    ui::TreeNode* selectedNode() const;
    int sortColumn_ = ByScore;
};

// The window while it is open.
extern TLToShlF* LToShlF;

} // namespace rolvane
