#pragma once
#include "grade/statistics/Indicators.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
namespace ui {
class ListView;
class TreeView;
struct ListItem;
} // namespace ui

namespace markvane {

// A subject list item (caption, 满分, 优, 良, 中, 及格, 差) as level points.
SubjectPoints PointsOfItem(const ui::ListItem& item);
// A subject list with the columns 科目, 满分, 优, 良, 中, 及格, 差.
ui::ListView* NewPointsList(QWidget* owner, const QString& name, bool checks);
// The popup 全选, 全清, 反向选择 on a list, and a double-click inverting the selected item's check.
QMenu* AddCheckActions(QWidget* owner, ui::ListView* list, const std::function<void()>& changed = {});

// What the indicator and analysis settings dialogs share: exam and units.
class TDSelTargetBase : public QDialog {
    Q_OBJECT
public:
    bool Confirmed = false;
    QStringList UnitCodes, UnitNames;
    QStringList ExamIDs, GradeTableNames;
    QString ExamID, GradeTableName, ExamName;

    virtual void UpdateOk() = 0;
    void ComboBox1Change();
    void Button1Click();

    QComboBox* ComboBox1;
    ui::TreeView* TreeView1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    ui::ListView* ListView1;
    QMenu* PopupMenu1;
    QAction* D1;
    QAction* A1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    explicit TDSelTargetBase(QWidget* owner);
    void build(QWidget* subjects);
    void start();
    virtual void examChanged() = 0;
    virtual bool acceptChoices() = 0; // false: stay open
};

// "科目成绩指标统计": the checked subjects with their level points over all chosen units.
class TDSelSubjectTargetF : public TDSelTargetBase {
    Q_OBJECT
public:
    explicit TDSelSubjectTargetF(QWidget* owner = nullptr);
    int CheckedCount = 0;
    QList<SubjectPoints> CheckedSubjects() const;
    void UpdateOk() override;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
