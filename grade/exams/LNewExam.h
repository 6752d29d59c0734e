#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/TakingPart.h"

namespace markvane {

class TLNewExamF;
extern TLNewExamF* LNewExamF;

// The new-exam wizard: attributes, the units taking part and the student states taking part. The
// exam is created as one unit of work; progress goes wherever the workbench shows it.
class TLNewExamF : public TTakingPartDialog {
    Q_OBJECT
public:
    explicit TLNewExamF(QWidget* parent = nullptr, ExamProgress progress = {});

    int NewExamID = -2;

    QComboBox* ComboBox1 = nullptr; // 学年
    QComboBox* ComboBox2 = nullptr; // 学期
    QComboBox* ComboBox3 = nullptr; // 考试类型
    QPushButton* BtnAdd = nullptr;
    QAction* N1 = nullptr; // "删除选中班级(&D)"
    QAction* N2 = nullptr; // "删除所有班级(&A)"
    QAction* N3 = nullptr; // "全    选(&A)"
    QAction* N4 = nullptr; // "全    清(&D)"
    QAction* N5 = nullptr; // "反向选择(&N)"
    QCheckBox* chbxHasHomeAddress = nullptr;

    void AddSelectedUnit();
    void DeleteSelectedUnits() { removeSelectedUnits(); }
    void DeleteAllUnits() { removeAllUnits(); }
    void ComposeName();
    void UpdateOK();
    void OKClick();

    // The academic years offered on a day: Y-4 to Y+3 as "y-(y+1)", and the index of "(Y-1)-Y".
    static QStringList AcademicYears(const QDate& today, int* selected = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void chosenChanged() override { UpdateOK(); }

private:
    ExamProgress progress_;
};

} // namespace markvane
