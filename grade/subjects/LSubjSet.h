#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/exams/ExamTables.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLayout;
class QPlainTextEdit;

namespace db { class Connection; class Query; }

namespace markvane {

// The position in `names` of a name that `name` would collide with as a grade column (letter case
// ignored, as the engine compares column names); -1 when none.
int DuplicateSubjectName(const QStringList& names, const QString& name);

// Writes the listed subjects into the exam's CSubjects rows (held by `subjects`, the exam's rows in
// SubjectIndex order), matching rows by shown name; rows of names no longer listed go, with their
// teacher rows for an exam; a listed subject of an exam without teacher rows gets one per current class.
void SaveSubjects(db::Query& subjects, db::Connection& connection, const TExamInfo& exam,
                  const QList<TSubjectInfo>& list);

// Gives the grade table `table` one column per subject in list order, keeping the fixed columns
// (HomeAddress when it had it) and the values of every column whose name stays.
void RebuildGradeTable(db::Connection& connection, const QString& table, const QList<TSubjectInfo>& list);

// SaveSubjects and, for an exam, RebuildGradeTable as one unit of work: all of it or nothing.
void SaveExamSubjects(db::Query& subjects, db::Connection& connection, const TExamInfo& exam,
                      const QList<TSubjectInfo>& list);

// What the subject settings and their formula editor share: the bold header "Label1", the subject
// list "ListView1" (one report column, the subject and the warning pictures), and below the body the
// buttons Button1 "确定(&O)" running `ok` and Button2 "取消(&C)" closing the dialog, neither of them
// a default button.
QLabel* SubjectHeader(QDialog* owner, const QString& text);
ui::ListView* SubjectList(QDialog* owner, const QString& column);
void LayOutSubjectDialog(QDialog* owner, QLabel* header, QLayout* body, QPushButton*& ok, QPushButton*& cancel,
                         std::function<void()> run);

class TLSubjSetF;
extern TLSubjSetF* LSubjSetF;

// The subject settings: the subject template (exam ID -1) or the subjects of one exam.
class TLSubjSetF : public QDialog {
    Q_OBJECT
public:
    explicit TLSubjSetF(QWidget* parent = nullptr);
    ~TLSubjSetF() override;

    void SetExam(const TExamInfo& exam);
    bool SubjectsSaved = false;
    // Asked by OK right before the subjects are saved; false keeps the dialog open and saves nothing.
    std::function<bool()> BeforeSave;
    int CurrentSubjectID = -1;

    ui::ListView* ListView1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* LabelDefine = nullptr;  // "定义…"
    QPushButton* LabelClear = nullptr;   // "清除"
    QPushButton* LabelManage = nullptr;  // "科目管理…"
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // "增加科目(&A)"
    QAction* N2 = nullptr; // "修改科目(&E)"
    QAction* N3 = nullptr; // "删除科目(&D)"
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    void AddSubjectClick();
    void EditSubjectClick();
    void DeleteSubjectClick();
    void DefineClick();
    void ClearClick();
    void OKClick();

    // Reordering by dragging: the selected subject goes in front of targetRow (-1: to the end).
    void moveSubject(int row, int targetRow);
    // The subjects in list order, each record with its item's caption as SubjectName_c.
    QList<TSubjectInfo> subjects() const;
    // Stores the panel into the current subject; a number field that is not a whole number stops it.
    bool storePanel();
    // The row of the current subject; -1 when there is none.
    int currentSubjectRow() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void loadList();
    void showPlaceholder();
    void itemBecameCurrent(int row);
    void showRecord(const TSubjectInfo& s);
    void updateEnabling();
    void updateMenu();
    int rowOfId(int id) const;
    // The row alone selected and current.
    void selectOnly(int row);
    bool renameRefused(int row, QString& text);
    QStringList captionsExcept(int row) const;

    TExamInfo exam_;
    QString currentCaption_;
    int highestId_ = -1;
    QList<QLabel*> numberLabels_, formulaLabels_;
    QList<QLineEdit*> numbers_;
    bool changing_ = false;
};

} // namespace markvane
