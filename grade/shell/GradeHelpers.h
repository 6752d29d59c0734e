#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>
#include <initializer_list>
#include <utility>

class QObject;
class TLRepGridF;
namespace db { class Connection; }

// List routines of the grade program that several of its windows share.
namespace markvane {

// Pads text to at least `length` with `pad`: flag 0 in front, any other value behind. Longer text
// comes back unchanged.
QString PadText(const QString& text, QChar pad, int length, int flag);

// The base followed by the smallest n = 1, 2, ... that no item of the list bears as its caption.
QString UniqueCaption(const QString& base, const ui::ListView* list);

// Mode 0 checks every item, 1 clears every check, 2 inverts each; other modes do nothing.
void SetListChecks(ui::ListView* list, int mode);

// Chooses the report generator's layout by the tag of the print command: 0 with the column-header
// band, 1 without it; any other value prints nothing.
void SetReportLayout(TLRepGridF& generator, int value);

// The fields a grade import can write: 学号, 姓名, 考号, then the exam's subjects (inputKind -1:
// every subject, otherwise only typed-in ones; subjectKind -1: both kinds, otherwise that kind).
// Each item holds its column name (a QString); the grid gets one column per item. An exam without
// such subjects leaves the list as it was.
void FillExamFieldList(db::Connection* connection, ui::DBGrid* grid, ui::ListView* list, int inputKind,
                       int subjectKind, int examId);

// The exams' names into the combo box, their IDs and grade tables into the two lists, in step; the
// first exam is selected. No exam: nothing changes. The ID list is appended to, never emptied.
void FillExamList(db::Connection* connection, QComboBox* combo, QStringList& ids, QStringList& tableNames);

// Unit lists fed from a class tree: each item shows the node's text and picture and holds the unit's
// code. Adding the tree's selected unit refuses one listed already ("不能加入已在列表中的班级单位！");
// false when nothing was added.
bool AddSelectedUnitToList(ui::TreeView* tree, ui::ListView* list);
QStringList ListedUnitCodes(const ui::ListView* list);
void RemoveSelectedItems(ui::ListView* list);
// Nodes dragged from the tree onto the list run onDrop; drags from anywhere else are refused.
void AcceptTreeDrops(ui::ListView* list, ui::TreeView* tree, std::function<void()> onDrop);

// Runs the handler on the command while `context` lives; what it throws is shown and the window stays.
void ConnectGuarded(QAction* command, QObject* context, std::function<void()> handler);
// Each of a window's commands, named as window->command() knows them, to its member handler, guarded.
template <class Window>
void ConnectCommands(Window* window, std::initializer_list<std::pair<const char*, void (Window::*)()>> commands)
{
    for (const auto& command : commands) {
        const auto handler = command.second;
        ConnectGuarded(window->command(QLatin1String(command.first)), window, [window, handler] { (window->*handler)(); });
    }
}

// A workbench's status bar: the status panel ("就绪。") and a hidden progress bar beside it.
struct WorkbenchStatus {
    QStatusBar* bar;
    QLabel* panel;
    QProgressBar* progress;
};
WorkbenchStatus NewWorkbenchStatus(QWidget* owner);

// A workbench's tool bar command (a separator where name is null): its hint is its text, tool tip and
// status tip; the action and its button are both called `name`, so that a test finds either.
QAction* AddWorkbenchTool(QToolBar* bar, const char* name, const char* hint, QStyle::StandardPixmap icon);

} // namespace markvane
