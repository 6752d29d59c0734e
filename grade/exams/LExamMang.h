#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/shell/Workbench.h"
#include "grade/exams/ExamTables.h"

#include <QStringList>

#include <map>
#include <memory>

namespace db { class Connection; class Query; }

namespace markvane {

class TLExamMangF;
extern TLExamMangF* LExamMangF;

// The exam workbench: one tab per open exam, each with the unit tree and the grade grid over the
// exam's working copy. Everything edited goes to the working copy; saving replaces the grade table.
class TLExamMangF : public TWorkbenchF {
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
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr; // the print button's layouts
    QMenu* SubjectViewMenu = nullptr; // "科目视图"
    QMenu* SortMenu = nullptr;        // "排序方式"
    TSubjectInfo CurSubject;          // the subject of the column last entered
    int LastColumn = -1;

    void OpenExam(int examId);
    void LoadExamSubjects(int examId);
    void EnableExamCommands(bool on);
    void ShowStudentCount();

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
    void ToolButton8Click();  // exam numbers
    void ToolButton10Click(); // batch grade input
    void ToolButton13Click(); // save
    void ToolButton26Click(); // passing list
    void ToolButton28Click(); // failing list
    void ToolButton22Click(); // help
    void ToolButton11Click(); // compute the computed subjects of the selected unit
    void ToolButton15Click(); // filter
    void ToolButton16Click(); // remove the filter
    void ToolButton21Click(); // print the way last chosen
    void N10Click(int tag);   // print: 0 grade list, 1 report cards
    void ToolButton24Click(); // Excel export
    void H1Click(int tag);    // 0 show every subject column, 1 hide them
    void SortByColumn(int index);
    void ToggleColumn(int index);
    void RebuildColumnMenus();

    // The active exam's subject of that display name from LQySubjects; ID -2 when none.
    TSubjectInfo GetSubjectInfo(const QString& name) const;
    void PageControl1Change();
    void unitChanged(ui::TreeNode* node);

    // Closing closes every exam first (asking about unsaved changes).
    void done(int r) override;

private:
    struct Page;
    Page* page(int examId) const;
    Page* activePage() const;
    void createExamPage(const TExamInfo& exam);
    void setupGradeColumns();
    void destroyPage(Page* p);
    // The commands with their outcome: false when a failed save kept the exam (and its grades) open.
    bool saveActive();
    bool closeActive();
    bool closeAll();
    void setEnterMode(int mode);
    void showPassLists(bool passing);
    void reopenCurrent(); // same statement, same sort; the exam counts as changed

    std::map<int, std::unique_ptr<Page>> pages_;
    QList<TSubjectInfo> subjects_; // the active exam's, in SubjectIndex order
};

} // namespace markvane
