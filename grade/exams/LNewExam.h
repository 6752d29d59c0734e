#pragma once
#include "grade/exams/ExamWork.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace ui { class ListView; class TreeView; }

namespace markvane {

class TLNewExamF;
extern TLNewExamF* LNewExamF;

// The new-exam wizard: attributes, the units taking part and the student states taking part. The
// exam is created as one unit of work; progress goes wherever the workbench shows it.
class TLNewExamF : public QDialog {
    Q_OBJECT
public:
    explicit TLNewExamF(QWidget* parent = nullptr, ExamProgress progress = {});

    int NewExamID = -2;

    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // 学年
    QComboBox* ComboBox2 = nullptr; // 学期
    QComboBox* ComboBox3 = nullptr; // 考试类型
    QLineEdit* Edit1 = nullptr;     // 考试名称
    ui::TreeView* TreeView1 = nullptr;
    QPushButton* BtnAdd = nullptr;
    ui::ListView* ListView2 = nullptr; // the chosen units, each holding its UnitCode
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // "删除选中班级(&D)"
    QAction* N2 = nullptr; // "删除所有班级(&A)"
    ui::ListView* ListView1 = nullptr; // the states, each holding its code ID
    QMenu* PopupMenu2 = nullptr;
    QAction* N3 = nullptr; // "全    选(&A)"
    QAction* N4 = nullptr; // "全    清(&D)"
    QAction* N5 = nullptr; // "反向选择(&N)"
    QCheckBox* chbxHasHomeAddress = nullptr;
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    void AddSelectedUnit();
    void DeleteSelectedUnits();
    void DeleteAllUnits();
    void ComposeName();
    void UpdateOK();
    void OKClick();

    // The academic years offered on a day: Y-4 to Y+3 as "y-(y+1)", and the index of "(Y-1)-Y".
    static QStringList AcademicYears(const QDate& today, int* selected = nullptr);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ExamProgress progress_;
};

} // namespace markvane
