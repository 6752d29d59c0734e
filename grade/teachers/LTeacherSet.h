#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QString>

namespace markvane {

// The teacher list: add, rename in place and delete teachers; a teacher used in an exam stays.
class TLTeacherSetF : public QDialog {
    Q_OBJECT
public:
    explicit TLTeacherSetF(QWidget* parent = nullptr);
    ~TLTeacherSetF() override;

    QString TopUnitCode;
    QString OldCaption;

    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr;
    QAction* ToolButton2 = nullptr;
    QAction* ToolButton3 = nullptr;
    QAction* ToolButton5 = nullptr;
    QAction* ToolButton6 = nullptr;
    ui::ListView* ListView1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // 新增教师(&N)
    QAction* N2 = nullptr; // 删除教师(&M)
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;

    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    bool ListView1Editing(int row);
    bool ListView1Edited(int row, QString& text);
    void ListView1Change();

    // The selected item's code; empty for the placeholder or no selection.
    QString selectedCode() const;

private:
    void showCount();
    void addPlaceholder();
};

} // namespace markvane
