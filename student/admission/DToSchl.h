#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QStringList>
#include <memory>

namespace rolvane {

// The admission list "学生入学管理": every row of XToSchool in a read-only grid over the data
// module's ADOQyToSchl, with the commands that add, correct, delete, filter and export admitted
// students. The admitted-student dialog reads AddMode and ColumnFields through DToSchlF.
class TDToSchlF : public QDialog {
    Q_OBJECT
public:
    explicit TDToSchlF(QWidget* parent = nullptr);
    ~TDToSchlF() override;

    bool AddMode = true;     // set by the add (true) and modify (false) commands
    QStringList ColumnFields; // the grid's field names in column order, taken at opening
    QString BaseSQL;          // the list's unfiltered statement

    ui::DBGrid* DBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    // Tool bar, by hint: 新增入学学生, 修改学生数据, 删除入学学生, 批量删除入学学生, 批量录入数据, 过滤,
    // 撤消数据过滤, 从Excel导入数据, 从其他数据库中导入数据, 导出到Excel, 帮助, 退出.
    QAction *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr,
            *ToolButton5 = nullptr, *ToolButton6 = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr,
            *ToolButton9 = nullptr, *ToolButton10 = nullptr, *ToolButton11 = nullptr, *ToolButton12 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the grid's context menu
    QAction *N_New = nullptr, *N_Modify = nullptr, *N_Delete = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr; // "[学生人数]:" and the count
    QLabel* StatusPanel2 = nullptr; // the current hint

    // The commands.
    void addStudent();
    void modifyStudent();
    void deleteStudent();
    void filterList();
    void undoFilter();
    void exportToExcel();
    void batchDelete();
    void batchInput();
    void importFromExcel();
    void importFromOtherDB();
    void showHelp();

    // Renews the count and the row-dependent buttons (run on every data change of the list).
    void listChanged();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Watch;
    void runDialog(bool addMode);
    void reopen(const QString& statement);
    void guarded(void (TDToSchlF::*command)());
    std::unique_ptr<Watch> watch_;
};

// The window while it is open.
extern TDToSchlF* DToSchlF;

} // namespace rolvane
