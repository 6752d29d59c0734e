#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/teachers/TeacherWork.h"

#include <QDialog>

class QTableWidget;

namespace markvane {

// The teachers of the active exam: one row per class, one column per subject after the head
// teacher's; cells are picked from the teacher list or copied from an earlier exam, written on OK.
class TLTeachersF : public QDialog {
    Q_OBJECT
public:
    explicit TLTeachersF(int examId, QWidget* parent = nullptr);

    int ExamID = 0;
    TTeacherPivot Pivot; // names and codes; the grid shows the names

    QTableWidget* DBGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the teachers: caption the name, tool tip the code
    QMenu* PopupMenu2 = nullptr; // earlier exams: data the exam's ID

    void Button1Click();
    void Label1Click();
    // A teacher for the grid's current cell.
    void pickTeacher(const QString& name, const QString& code);
    // Copies an earlier exam's teachers after the question.
    void copyFromExam(int examId, const QString& examName);

private:
    void fillGrid();
    bool filling_ = false;
};

} // namespace markvane
