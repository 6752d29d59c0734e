/*
 * Declares a dialog whose state is the current view, unit code and base statement, from which its
 * one row table is filled. Tree and tab changes rebuild that statement, while Filter and SortBy
 * work on top of it.
 */
#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>

namespace ui {
class DBGrid;
class TreeView;
class TreeNode;
} // namespace ui

namespace rolvane {

// "学生卡片查询": the four record-card views of a unit, read-only, with sorting, filter and print.
class TDKpglQyF : public QDialog {
    Q_OBJECT
public:
    explicit TDKpglQyF(QWidget* owner = nullptr);
    ~TDKpglQyF() override;

    void selectNode(ui::TreeNode* node);
    void PageChange(int index);
    // A column outside the grid, or a table that is not open, is ignored.
    void SortBy(int column); // a sort item: the column of the remembered grid
    void Filter();
    void Print();
    void ShowTree(bool on);

    ds::MemTable& rows() { return rows_; }
    QString view() const { return view_; }
    ui::DBGrid* activeGrid() const;

    ui::TreeView* TreeView1;
    QSplitter* Splitter1;
    QTabWidget* Page;
    ui::DBGrid *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4;
    QToolBar* ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton8, *ToolButton9, *ToolButton10;
    QToolButton *ToolButton17, *ToolButton5;
    QMenu *PopupMenu1, *PopupMenu2, *PopupMenu3, *I1;
    QStatusBar* StatusBar1;
    QLabel *StatusPanel0, *StatusPanel1;

private:
    void load(const QString& sql);
    void sortMenus(ui::DBGrid* grid);
    void updateStatus();

    ds::MemTable rows_;
    QString view_ = QStringLiteral("VResume");
    // The statement for the view and unit without a filter; Filter joins its condition to it.
    QString statement_;
    QString unitCode_;
    bool ready_ = false;
    // The grid whose columns the sort menus list; set by sortMenus.
    ui::DBGrid* sortGrid_ = nullptr;
    ui::TreeNode* node_ = nullptr;
};
extern TDKpglQyF* DKpglQyF;

} // namespace rolvane
