#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/exams/ExamNumbers.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QRadioButton;

namespace markvane {

class TLExamMangF;

// Where a wizard reports its progress: the host's first status panel (repainted at once), its
// progress bar and the host's step of it.
struct NumberHost {
    std::function<void(const QString&)> status;
    QProgressBar* bar = nullptr;
    std::function<void(int)> stepProgress;
};

// The exam-number wizard: units, then the order, then the rule of the numbers; the run numbers every
// candidate row of the listed units. Its members differ in what they number and which exams they offer.
class ExamNumWizard : public QDialog {
    Q_OBJECT
public:
    ~ExamNumWizard() override;

    bool NumbersGenerated = false;

    QStackedWidget* Notebook1 = nullptr;
    QWidget* Step1 = nullptr;
    QWidget* Step2 = nullptr;
    QWidget* Step3 = nullptr;
    ui::TreeView* TreeView1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    ui::ListView* ListView1 = nullptr; // "确定参加考号设置的班级"; item data: the unit's code
    QMenu* PopupMenu1 = nullptr;
    QAction* D1 = nullptr; // "删除选中班级(&D)"
    QAction* A1 = nullptr; // "删除所有班级(&A)"
    QPushButton* Button1 = nullptr; // 下一步, Step1
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* ComboBox1 = nullptr; // another exam
    QComboBox* ComboBox2 = nullptr; // one of its numeric subjects
    QPushButton* Button5 = nullptr; // 上一步, Step2
    QPushButton* Button3 = nullptr; // 下一步, Step2
    QLineEdit* Edit1 = nullptr;     // fixed part
    QLineEdit* Edit2 = nullptr;     // width of the serial
    QPushButton* Button6 = nullptr; // 上一步, Step3
    QPushButton* Button7 = nullptr; // 执行(&E)
    QPushButton* Button2 = nullptr; // 取消, one per page
    QPushButton* Button4 = nullptr;
    QPushButton* Button8 = nullptr;

    QStringList ExamIDs; // parallel to ComboBox1

    QStringList unitCodes() const;
    NumberOrder order() const;
    void AddSelectedUnit();
    void D1Click();
    void A1Click();
    void Button1Click();
    void RadioButton1Click();
    void ComboBox1Change();
    void Button3Click();
    void Edit1Change();
    void ExcuteClick();

protected:
    ExamNumWizard(QWidget* owner, const QString& caption, NumberHost host);
    // The exams a score order may use, into ComboBox1 and ExamIDs.
    virtual void fillExams() = 0;
    virtual NumberTarget target() const = 0;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    NumberHost host_;
};

// Numbers the students of the exam open in the exam workbench, in its working copy.
class TLExamNumF : public ExamNumWizard {
    Q_OBJECT
public:
    explicit TLExamNumF(TLExamMangF* owner);

protected:
    void fillExams() override;
    NumberTarget target() const override;

private:
    TLExamMangF* owner_;
};

} // namespace markvane
