#pragma once
#include "grade/exams/ExamTables.h"

#include <QDialog>
#include <QStringList>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;

namespace db { class Connection; class Query; }
namespace ui { class DBGrid; class TreeView; class TreeNode; }

namespace markvane {

class TLExamMangF;
extern TLExamMangF* LExamMangF;

// The exam workbench: one tab per open exam, each with the unit tree and the grade grid over the
// exam's working copy. Everything edited goes to the working copy; saving replaces the grade table.
class TLExamMangF : public QDialog {
    Q_OBJECT
public:
    explicit TLExamMangF(QWidget* parent = nullptr);
    ~TLExamMangF() override;

    // What the windows opened from here use.
    db::Query* CurDataSet = nullptr;
    ui::DBGrid* CurGrid = nullptr;
    ui::TreeView* CurTreeView = nullptr;
    TExamInfo CurExam;
    int EnterMode = 0; // 0 Enter moves right, 1 down
    QStringList GradeStandards;
    bool HasHomeAddress = false;
    bool BuildingTree = false;
    std::unique_ptr<db::Query> LQyTemp;

    QToolBar* ToolBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr; // the first panel: messages and the student count
    QProgressBar* ProgressBar1 = nullptr;
    QMenu* PopupMenu2 = nullptr;

    QAction* command(const QString& name) const; // "ToolButtonN" or a popup item's name

    void OpenExam(int examId);
    void LoadExamSubjects(int examId);
    void EnableExamCommands(bool on);
    void ShowStudentCount();
    void StepProgress(int step);
    void setStatusText(const QString& text);
    QString statusText() const;

    // The changed flag of an open exam's tab (0 nothing unsaved, 1 unsaved changes); -1 when not open.
    int changedFlag(int examId) const;
    void setChanged(int examId, int flag);
    QList<int> openExamIds() const; // in tab order
    int activeExamId() const;

    // Commands.
    void ToolButton1Click();  // new exam
    void ToolButton2Click();  // open exam
    void ToolButton3Click();  // close the active exam
    void ToolButton4Click();  // close every exam
    void ToolButton6Click();  // subject settings
    void ToolButton7Click();  // teachers of the exam
    void ToolButton10Click(); // batch grade input
    void ToolButton13Click(); // save
    void ToolButton26Click(); // passing list
    void ToolButton28Click(); // failing list
    void ToolButton22Click(); // help
    void PageControl1Change();
    void unitChanged(ui::TreeNode* node);

    // Closing closes every exam first (asking about unsaved changes).
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Page;
    Page* page(int examId) const;
    Page* activePage() const;
    void createExamPage(const TExamInfo& exam);
    void setupGradeColumns();
    void destroyPage(Page* p);
    void setEnterMode(int mode);
    void showPassLists(bool passing);

    std::map<int, std::unique_ptr<Page>> pages_;
    bool activated_ = false;
};

} // namespace markvane
