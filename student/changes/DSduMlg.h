#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace ui {
class DBGrid;
class ListView;
class TreeNode;
class TreeView;
} // namespace ui

namespace rolvane {

// One command of the hub that opens a change window: its tool button and popup item, the
// selection it needs, the action codes that must be configured, and the window it opens (none
// while that window is not part of the program: the command stays, disabled).
struct HubChangeCommand {
    QString key;            // "StopClass": tool button "ToolButton" + key, popup item "N_" + key
    QString caption;        // "休学"
    QString hint;           // "学生休学管理"
    QString popupCaption;   // "休学(&X)"; empty: no popup item
    bool popupHidden = false;
    QString noSelection;    // message when nothing is selected; empty: no selection needed
    QString needsParent;    // message when the selected node is a top node; empty: no such check
    QStringList codes;      // action codes that must be configured
    std::function<void(class TDSduMlgF&)> open; // null: disabled
};

// "学生日常管理": the class tree, the students of the selected branch with their state, and the
// commands of daily management (status changes, state, status cancel, filter, sort).
class TDSduMlgF : public QDialog {
    Q_OBJECT
public:
    explicit TDSduMlgF(QWidget* owner = nullptr);
    ~TDSduMlgF() override;

    // The commands, as their controls run them.
    void runChange(const QString& key);
    void SetState(const QString& stateName);
    void CancelRegistration();
    void FilterList();
    void SortBy(int column);
    void SetViewStyle(bool report);
    void ShowHelp();
    void HideLowerPanel();
    // The lower panel over AdoQyRCMlg with the dictionary's visible columns of the table.
    void ShowLowerPanel(const QString& title, const QString& table);

    // Lists the students of the selected node again (drops a filter).
    void ListCurrentNode();
    // Fills the list from the open AdoQyStudent.
    void FillList();
    // The selected students (items with data), in list order.
    QList<int> selectedStudentRows() const;
    int SortColumn() const { return sortColumn_; }
    QString ListStatement() const { return statement_; }

    const QList<HubChangeCommand>& changeCommands() const { return commands_; }
    QToolButton* toolButton(const QString& key) const;
    QAction* popupItem(const QString& key) const;
    // Enables the popup's items as the selection allows (what opening the popup does).
    void UpdatePopup();

    ui::TreeView* TreeView1;
    ui::ListView* ListView1;
    QLabel* StatusBar1;      // the first panel: branch and count
    QLabel* StatusBar1Hint;  // the second panel: the application's hint
    QWidget* Panel2;
    QLabel* Panel3;
    QToolButton* Panel4;     // "×"
    ui::DBGrid* DBGrid1;
    QSplitter* Splitter2;
    QToolBar* ToolBar2;
    QMenu* PopupMenu1;
    QMenu* StateMenu;        // drop-down of "状态"
    QMenu* StateItems;       // the hidden "学生状态" of the popup
    QMenu* SortMenu;         // drop-down of "排序"
    QMenu* SortItems;        // "排序方式" of the popup
    QMenu* ViewItems;        // "查看方式"
    QAction* N_Report;
    QAction* N_LargeIcon;
    QToolButton* ToolButtonState;
    QToolButton* ToolButtonSort;
    QToolButton* ToolButtonFilter;
    QToolButton* ToolButtonCancel;
    QToolButton* ToolButtonHelp;
    QToolButton* ToolButtonExit;
    QAction* N_Cancel;

protected:
    bool event(QEvent* e) override;

private:
    void nodeChanged(ui::TreeNode* node);
    void listNode(ui::TreeNode* node);
    void openStatement(const QString& sql);
    void sortList();
    void buildStateMenus();
    void guarded(const std::function<void()>& f);
    bool checkChange(const HubChangeCommand& c);

    QList<HubChangeCommand> commands_;
    QMap<QString, QToolButton*> buttons_;
    QMap<QString, QAction*> items_;
    QString unitCode_;
    int unitId_ = 0;
    QString statement_;
    int sortColumn_ = 2;
    bool treeReady_ = false;
};

extern TDSduMlgF* DSduMlgF;

// How a student's item compares with another's under a sort column (1 name, 2-6 sub-items 0-4 as
// text without regard to case, 7 the running number as an integer): negative, 0, positive.
int CompareStudentItems(const QString& captionA, const QStringList& subA, const QString& captionB,
                        const QStringList& subB, int sortColumn);

} // namespace rolvane
