#pragma once
#include "grade/statistics/DSelUnits.h"
#include "grade/statistics/Indicators.h"

class QLineEdit;
namespace ui {
struct ListItem;
} // namespace ui

namespace markvane {

// A subject list item (caption, 满分, 优, 良, 中, 及格, 差) as level points.
SubjectPoints PointsOfItem(const ui::ListItem& item);
// A subject list with the columns 科目, 满分, 优, 良, 中, 及格, 差.
ui::ListView* NewPointsList(QWidget* owner, const QString& name, bool checks);

// What the indicator and analysis settings dialogs share: exam and units.
class TDSelTargetBase : public TDSelUnitsBase {
    Q_OBJECT
protected:
    explicit TDSelTargetBase(QWidget* owner);
    // Builds the widgets; `subjects` holds the dialog's own subject choice.
    void build(QWidget* subjects);
};

// "科目成绩指标统计": the checked subjects with their level points over all chosen units.
class TDSelSubjectTargetF : public TDSelTargetBase {
    Q_OBJECT
public:
    explicit TDSelSubjectTargetF(QWidget* owner = nullptr);
    int CheckedCount = 0;
    QList<SubjectPoints> CheckedSubjects() const;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
