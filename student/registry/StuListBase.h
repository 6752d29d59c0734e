#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/helpers/DataDict.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <functional>

namespace rolvane {

// What the read-only student lists (the query and the graduate records) share: a class tree, a
// grid over an in-memory copy of the chosen branch, the Enter modes, sorting, filter and print.
class TStuListBase : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        TDictGridWindow rules;
        int treeMode;         // BuildClassTree mode
        QString filterFile;   // in the Temp folder
        QString reportFile;   // in the Reports folder
        QString reportTitle;
        bool filterOnCurrent; // a filter narrows the listing further instead of the node's statement
        QString (*statement)(const QString& unitCode); // the statement listing a node's students
    };
    TStuListBase(const Setup& setup, QWidget* owner);
    ~TStuListBase() override;

    void listNode(ui::TreeNode* node);
    void setEnterMode(int mode); // 0 right, 1 down
    void setGrid();
    void filterData();
    void printData();
    void showHelp();
    void BuildGridColumns();
    void SaveGridLayout();
    int enterMode() const { return EnterMode; }
    QString nodeStatement() const { return nodeStatement_; }
    QString statement() const { return statement_; }

    ds::MemTable ClientDataSet1;
    QToolBar* ToolBar1;
    QSplitter* Splitter1;
    ui::TreeView* TreeView1;
    ui::DBGrid* DBGrid1;
    QLabel* StatusBar1;
    QMenu* SortDropDown;
    QMenu* PopupMenu1;
    QMenu* N_Sort; // 排序方式(&I)
    QAction *N_EnterRight = nullptr, *N_EnterDown = nullptr, *N_Filter = nullptr, *N_Print = nullptr;
    QToolButton* SortButton = nullptr;

protected:
    QToolButton* addTool(const char* name, const QString& hint, int icon);
    QAction* addItem(const char* name, const QString& text);
    QToolButton* addSortTool(const char* name, const QString& hint);
    // The Enter-mode tools that head the tool bar, a separator after them.
    void addEnterTools(QToolButton*& right, QToolButton*& down, const QString& rightHint, const QString& downHint);
    // 帮助 and 退出, after a separator, end the tool bar.
    void addEndTools(QToolButton*& help, const char* helpName, QToolButton*& exit, const char* exitName);
    // The popup menu: the Enter modes and a separator; then, after the window's own items, the
    // filter, the sort menu, a separator and print.
    void addEnterItems();
    void addListItems();
    // The tools of the commands every list has.
    struct CommonTools {
        QToolButton *grid, *filter, *print, *help, *exit;
    };
    // Connects the Enter modes and the common commands.
    void finishLayout(const CommonTools& tools);
    void openFirstLeaf();
    void guarded(const std::function<void()>& f);
    // The window's command on the sender's signal, guarded.
    template <class Window, class Sender, class Signal>
    void runOn(Sender* sender, Signal signal, void (Window::*command)())
    {
        connect(sender, signal, this,
                [this, command] { guarded([this, command] { (static_cast<Window*>(this)->*command)(); }); });
    }
    bool event(QEvent* e) override;
    void openStatement(const QString& sql);

    QList<QToolButton*> enterButtons_;
    QList<QAction*> enterItems_;

private:
    Setup setup_;
    int EnterMode = 0;
    bool TreeReady = false;
    QString nodeStatement_, statement_;
};

} // namespace rolvane
