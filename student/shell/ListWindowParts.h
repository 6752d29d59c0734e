#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <functional>

namespace db { class Dataset; }

namespace rolvane {

// What the registry's list windows (the registry, the student lists, admission placement, the
// school structure) build the same way: a tool bar of hinted commands over a class tree beside a
// list, a status panel, and the print, help and grid-settings commands.


// The window's column without margins, and the tool bar heading it.
QVBoxLayout* NewBareLayout(QWidget* window);
QToolBar* NewToolBar(QWidget* window);

// A tool bar command whose hint shows as its tool tip and status tip.
QAction* AddHintAction(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon);
QToolButton* AddHintButton(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon);
// AddHintButton on one bar: tool(name, hint, icon).
struct HintTools {
    QToolBar* bar;
    QToolButton* operator()(const char* name, const QString& hint, QStyle::StandardPixmap icon) const
    {
        return AddHintButton(bar, name, hint, icon);
    }
};

// A student's name beside a photo: bold and blue.
QLabel* NewNameLabel(QWidget* parent, const char* name, const QString& text = QString());

// The class tree on the left of a list window (with the class pictures when asked).
ui::TreeView* NewClassTree(QSplitter* split, bool images = true);
// Tree left, list right; the list takes the width the window gains.
// A grid of students that never adds or deletes a row, with its own context menu.
ui::DBGrid* NewStudentGrid(QSplitter* split, db::Dataset* rows);
void FillListSplitter(QSplitter* split, QWidget* left, QWidget* right, int leftWidth, int rightWidth);
QLabel* NewStatusPanel(QWidget* owner, const QString& text = QString());
// An item of a window's popup menu; a shortcut, when given, works on `keyHolder` in `context`.
QAction* AddMenuItem(QMenu* menu, const char* name, const QString& text, QWidget* keyHolder,
                     Qt::ShortcutContext context, const QKeySequence& key = {});

// The first leaf below the tree's first node, that node expanded; null in an empty tree.
ui::TreeNode* ExpandFirstLeaf(ui::TreeView* tree);

// Enter moves right (0) or down (any other: 1); the mode's button and item are checked, the others
// cleared. Returns the mode set.
int ApplyEnterMode(ui::DBGrid* grid, int mode, const QList<QToolButton*>& buttons, const QList<QAction*>& items);

// The grid's visible columns, in their order.
void VisibleColumns(const ui::DBGrid* grid, QStringList& fields, QStringList& captions);
// The rows through the report generator; its layout is kept as reportFile in the Reports folder.
void PrintRows(QWidget* owner, db::Dataset* rows, const QStringList& fields, const QStringList& captions,
               const QString& reportFile, const QString& title);
// The grid's visible columns of its rows, as PrintRows.
void PrintGridRows(QWidget* owner, ui::DBGrid* grid, db::Dataset* rows, const QString& reportFile,
                   const QString& title);

// Two lists the user picks between: the buttons move the selected rows (or all of them) either way, and
// each list takes drops from the other only. `move(source, target)` moves source's selected rows.
void ConnectListPicker(QObject* owner, ui::ListView* left, ui::ListView* right, QPushButton* toRight,
                       QPushButton* toLeft, QPushButton* allRight, QPushButton* allLeft,
                       const std::function<void(ui::ListView* source, ui::ListView* target)>& move);

// The column settings of a grid; true when the user accepted them.
bool RunGridSettings(QWidget* owner, ui::DBGrid* grid);

// The program's help file, where there is one.
void ShowProgramHelp(QWidget* owner);

} // namespace rolvane
