#pragma once
#include "grade/statistics/ScoreBands.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace ui {
class ListView;
class TreeView;
} // namespace ui

namespace markvane {

// What both score-band settings dialogs share: exam, units and the band list.
class TDSelBandsBase : public QDialog {
    Q_OBJECT
public:
    bool Confirmed = false;
    QStringList UnitCodes, UnitNames;
    QStringList ExamIDs, GradeTableNames;
    QString ExamID, GradeTableName, ExamName;

    QList<ScoreBand> Bands() const;
    void Button3Click(); // add a band
    void UpdateOk();

    QComboBox* ComboBox1;
    ui::TreeView* TreeView1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    ui::ListView* ListView1;
    QMenu* PopupMenu1;
    QAction* D1;
    QAction* A1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button3;
    ui::ListView* ListView3;
    QMenu* PopupMenu3;
    QAction* MenuItem4;
    QAction* MenuItem5;
    QPushButton* Button4;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    explicit TDSelBandsBase(QWidget* owner);
    // Builds the widgets; `subjects` holds the dialog's own subject choice.
    void build(QWidget* subjects);
    // Fills the exams and runs the exam change for the first.
    void start();
    virtual void examChanged() = 0;
    virtual bool acceptChoices() = 0; // false: stay open
    void ComboBox1Change();
    void Button1Click();
    void deleteBands();
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "科目分数段统计": the checked numeric subjects over all chosen units.
class TDSelSubjectF : public TDSelBandsBase {
    Q_OBJECT
public:
    explicit TDSelSubjectF(QWidget* owner = nullptr);
    int CheckedCount = 0;
    QStringList CheckedSubjects() const;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

// "班级单科分数段统计": one subject, one row per chosen unit.
class TDSelProjectMarkF : public TDSelBandsBase {
    Q_OBJECT
public:
    explicit TDSelProjectMarkF(QWidget* owner = nullptr);
    QString ChosenSubject, ChosenSubjectID;
    QComboBox* ComboBox2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
