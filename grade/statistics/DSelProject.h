#pragma once
#include <QDialog>
#include <QStringList>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace ui {
class ListView;
class TreeView;
} // namespace ui

namespace markvane {

// "学生单科成绩排名": exam, units, ranking subject, display subjects and how equal scores rank.
class TDSelProjectF : public QDialog {
    Q_OBJECT
public:
    explicit TDSelProjectF(QWidget* owner = nullptr);

    bool Confirmed = false;
    QStringList UnitCodes, UnitNames;
    QStringList GradeTableNames, ExamIDs;
    QString ExamID, GradeTableName;
    QString RankSubject, RankSubjectID;
    bool SkipTies = true;

    // The checked display subjects' names, in list order.
    QStringList DisplaySubjects() const;

    void ComboBox1Change();
    void ComboBox2Change();
    void UnitsChanged();
    void Button1Click();

    QComboBox* ComboBox1;
    ui::TreeView* TreeView1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    ui::ListView* ListView1;
    QMenu* PopupMenu1;
    QAction* D1;
    QAction* A1;
    QComboBox* ComboBox2;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;
    QAction* MenuItem1;
    QAction* MenuItem2;
    QAction* MenuItem3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button1;
    QPushButton* Button2;
};

} // namespace markvane
