#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/totals/UnitControls.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace markvane {

// Shows `menu` where the list is right-clicked.
void AttachPopup(ui::ListView* list, QMenu* menu);
// The popup 全选, 全清, 反向选择 on a list, and a double-click inverting the selected item's check.
QMenu* AddCheckActions(QWidget* owner, ui::ListView* list, const std::function<void()>& changed = {});
// A report list with check boxes and the one column `caption`.
ui::ListView* NewCheckList(QWidget* owner, const QString& name, const QString& caption);
// The captions of the checked items, in list order.
QStringList CheckedCaptions(const ui::ListView* list);
// Lists the exam's subjects in `list` afresh, none when it has none (kind and computed as
// TDTotalsF::LoadSubjectItems takes them), with their level points when asked.
void LoadExamSubjects(ui::ListView* list, int examId, int kind, int computed, bool points = false);
// Lists the exam's numeric subjects in `names` and selects the first; returns it, empty when there is none.
QString LoadNumericSubjectChoice(QComboBox* names, int examId);

// What every statistic settings dialog shares: the exam, the units taken from the class tree, 确定 and 取消.
class TDSelUnitsBase : public QDialog, public fw::UnitControls {
    Q_OBJECT
public:
    bool Confirmed = false;
    QStringList UnitCodes, UnitNames;
    QStringList ExamIDs, GradeTableNames;
    QString ExamID, GradeTableName, ExamName;

    // 确定 needs units and an exam; a dialog that needs more says so.
    virtual void UpdateOk();
    void ComboBox1Change();
    void Button1Click();

    QComboBox* ComboBox1;
    QToolButton* SpeedButton2;

protected:
    explicit TDSelUnitsBase(QWidget* owner);
    // Builds the hint `intro`, the exam and the units; returns the row beside the units, for the dialog's
    // own lists. buildButtons() then adds `below` (if any) and 确定, 取消: built last, they come last in
    // the tab order.
    QHBoxLayout* buildUnits(const QString& intro, int treeHeight);
    void buildButtons(QWidget* below = nullptr);
    // Fills the class tree and the exams and runs the exam change for the first.
    void start();
    virtual void examChanged() = 0;
    virtual bool acceptChoices() = 0; // false: stay open
};

} // namespace markvane
