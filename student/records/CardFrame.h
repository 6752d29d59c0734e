#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Connection;
}
namespace ui {
class DBGrid;
class ListView;
class TreeView;
class TreeNode;
} // namespace ui

namespace rolvane {

// ---- Rows and their write-back, without widgets ----

// The rows of a view for every class of a unit's branch.
QString CardRowsStatement(const QString& view, const QString& unitCode);
// The students of a unit's branch in StudentNo order; withAbsent keeps those not attending (kind 2)
// and those lent out (kind 3).
QString CardStudentsStatement(const QString& unitCode, bool withAbsent);
// The view columns that belong to the student, never written back to a card table.
QStringList CardStudentColumns();
// Writes the change log of rows to table in one transaction and merges it: deleted rows by ID,
// modified rows by ID with the columns that changed, inserted rows with their values. Columns of
// skip and columns the table lacks are not written. An inserted row without a student, or any
// database error, writes nothing, keeps the log and answers false.
bool ApplyCardChanges(db::Connection& conn, ds::MemTable& rows, const QString& table, const QStringList& skip);
// Appends one posted row per student of students (from its first row) that has no row in rows yet,
// copying the student's columns of studentColumns (view name = XStudents name, "StuName" = "Name").
// Answers the number of rows made. Rows and students must be open.
int CreateSignUpRows(ds::MemTable& rows, db::Dataset& students);

// One grid of an editor: its columns and the code columns (whose caption names their code type).
struct CardGridDef {
    QString caption; // of its page
    QString table;
    QString view;
    std::vector<ui::GridColumn> columns;
    QStringList codeColumns; // field names
};
// Grey of the student columns.
QColor CardReadOnlyColor();
ui::GridColumn CardColumn(const QString& field, const QString& title, bool readOnly = false,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// The frame the record-card, health and sign-up editors share: class tree, optional student list
// with send, the grid or the pages of grids over one in-memory table loaded by the window itself,
// tool bar, undo, save, filter, code pick, font and the unsaved-change questions.
class TCardFrameF : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString objectName;
        QString title;
        std::vector<CardGridDef> grids; // one grid without pages, otherwise one page each
        bool studentList = true;        // the list with send
        bool withAbsent = false;        // students of kinds 2 and 3 in the list
        bool printButton = false;       // "数据打印" in place of the workbook button
        QString exportHint = QStringLiteral("导出卡片数据到Excel");
        QString filterFile;
        QString nodePrompt;  // empty: "【" + page caption + "】表数据已更改，您要保存当前数据吗？"
        QString closePrompt;
        QString batchHint = QStringLiteral("批录");
        QStringList skipFields; // not written back
        QString sendMenuCaption; // one "发送到" item without pages
        bool refreshEnablesOnlyOnChange = false;
        // The batch input wizard over the window; without one the command stays off.
        std::function<std::unique_ptr<QDialog>(TCardFrameF*)> batchWizard;
        // Runs the card workbook window behind the export button; without one the button stays off.
        std::function<void()> workbook;
    };
    TCardFrameF(Options options, QWidget* owner);
    ~TCardFrameF() override;

    // Commands (also for tests).
    void selectNode(ui::TreeNode* node); // runs the unsaved-change question first
    void selectPage(int index);          // the same
    void Send();                          // the ticked students
    void SendTo(int tag);                 // a "发送到" item: a class node only
    void DeleteRow();
    void UndoLast();
    void UndoAll();
    bool Save();
    void Filter();
    void BatchInput();
    void OneStudent(int listRow);
    void checkAll(bool on);
    void reject() override; // the close box, Escape and "退出": asks about unsaved changes
    void PickCode(int row, int column, const QString& code); // what a pick-list item does
    QStringList codesFor(int column) const;                   // the pick list of a code column

    int activePage() const { return page_; }
    ui::DBGrid* activeGrid() const { return grids_.at(size_t(page_)); }
    const CardGridDef& activeDef() const { return opt_.grids.at(size_t(page_)); }
    QString tableName() const { return activeDef().table; }
    ds::MemTable& rows() { return rows_; }
    db::Query& students() { return students_; }
    bool isModified() const { return modified_; }
    QString statement() const { return statement_; }

    ui::TreeView* TreeView1;
    ui::ListView* ListView1 = nullptr;
    QTabWidget* Page = nullptr;
    std::vector<ui::DBGrid*> grids_;
    QToolBar* ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton01 = nullptr, *ToolButton03, *ToolButton04, *ToolButton06,
        *ToolButton05, *ToolButton07, *ToolButton08, *ToolButton09, *ToolButton10, *ToolButton11, *ToolButton12;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupCol;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;

protected:
    // After the rows of a node are loaded (the sign-up register makes missing rows there).
    virtual void afterNodeLoaded(ui::TreeNode*) {}
    // The batch wizard of the window, run modally over the rows; the rows it posted leave the
    // window modified.
    virtual void openBatchWizard();
    virtual void fillSent(ds::MemTable&, db::Dataset&) {}
    bool eventFilter(QObject* o, QEvent* e) override;
    void start(); // each window calls it at the end of its constructor
    void reloadRows(const QString& sql); // Rows: load, order by StudentNo, modified off
    void setModified(bool on);
    bool loading_ = false;
    Options opt_;

private:
    class Watch;
    bool leaveQuestion(const QString& text); // false: stay
    bool takeOpenEdit();                     // an open cell editor's text into its row; false: refused
    void loadNode(ui::TreeNode* node);
    void fillStudentList();
    void updateStatus(const QString& hint = {});
    void refreshEnables();

    ds::MemTable rows_;
    db::Query students_;
    std::unique_ptr<Watch> watch_;
    QString statement_;
    QString unitCode_;
    int nodeKind_ = 0;
    int page_ = 0;
    bool ready_ = false;
    bool modified_ = false;
    bool enablesInitial_ = true;
    ui::TreeNode* node_ = nullptr;
};

} // namespace rolvane
