#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/shell/Workbench.h"
#include <QPoint>
#include <QStringList>

namespace db { class Query; }

namespace markvane {

class TDSignMangF;
extern TDSignMangF* DSignMangF;

// The values the picker offers for a cell: for a wish column the codes of the row's registration
// category (none without a category), for another column its pick list. codes: the code query with
// its ACodeTypeName parameter.
QStringList SignPickValues(db::Query& codes, const QString& fieldName, const QString& signType,
                           const QStringList& pickList);

// The registration workbench: opens a book, lists its candidates unit by unit and edits them.
class TDSignMangF : public TWorkbenchF {
    Q_OBJECT
public:
    explicit TDSignMangF(QWidget* parent = nullptr);
    ~TDSignMangF() override;

    int CurrentSignID = -2;
    QString CurrentSignName;
    int EnterMode = 0; // 0 Enter moves right, 1 down
    bool BuildingTree = false;

    QToolBar* ToolBar1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ui::TreeView* ActiveTreeView = nullptr;
    QSplitter* Splitter1 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    void OpenSignBook(int signId);
    void ActiveTreeViewChange(ui::TreeNode* node);
    void RefreshSignStatus();
    void SetSignToolsEnabled(bool on);

    void ToolButton1Click();  // new book
    void ToolButton2Click();  // open or delete a book
    void ToolButton3Click();  // link to an exam and read its exam numbers
    void ToolButton8Click();  // exam numbers
    void ToolButton6Click();  // editing on or off
    void ToolButton10Click(); // batch input
    void ToolButton9Click();  // delete the current candidate
    void ToolButton15Click(); // filter
    void ToolButton16Click(); // remove the filter
    void ToolButton21Click(); // print
    void ToolButton24Click(); // Excel
    void ToolButton22Click(); // help
    void setEnterMode(int mode);
    // The list again under its statement and sort, after a tool wrote the book's rows; the status
    // line keeps the tool's last word.
    void ReloadSignList();

    // The value picker of the current cell; point: where the menu shows (screen coordinates).
    QStringList pickValues() const;
    void DBGrid1DblClick(const QPoint& point);
    void PickSignValue(const QString& value);

protected:
    // A value still in its cell or its unposted row is written before the window closes; a refused one keeps it.
    void done(int r) override;

private:
    QString listStatement() const;
    void openList(const QString& statement);
    void SetupSignFieldChecks();
    void setupColumns();
};

} // namespace markvane
