/*
 * Builds the shared pieces of the list windows and wires them together: layout, tool bar, class
 * tree, student grid, splitter, status panel and menu items. The builders hand the new widget back
 * and keep no state here, so the calling window holds the pointers and connects the signals.
 * Helpers for Enter mode, list picking, grid settings, printing and help then work on those
 * widgets. LDmlF, the shared data module pointer, supplies the tree pictures and the help path,
 * and is tested for null before use.
 */
#include "student/shell/ListWindowParts.h"
#include <QKeySequence>
#include <QMenu>

#include "framework/helpers/Helpers.h"
#include "framework/helpers/ToolHints.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TreeView.h"
#include "student/registry/LSetTitle.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

// Passing the window to the constructor installs the layout on it, so the window must not have a
// layout yet; Qt refuses a second one.
QVBoxLayout* NewBareLayout(QWidget* window)
{
    auto* l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

QToolBar* NewToolBar(QWidget* window)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    return bar;
}

QAction* AddHintAction(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    return fw::addHintAction(bar, name, hint, icon);
}

// Returns a real QToolButton rather than an action, which lets a caller hang a drop-down menu on
// it with AttachMenu. The name becomes the object name and is read as Latin-1, so keep it plain
// ASCII.
QToolButton* AddHintButton(QToolBar* bar, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

QLabel* NewNameLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // font() gives the label's current font; changing a copy keeps its family and size and adds
    // only the weight.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

ui::TreeView* NewClassTree(QSplitter* split, bool images)
{
    auto* tree = new ui::TreeView(split);
    tree->setObjectName(QStringLiteral("TreeView1"));
    tree->setHeaderHidden(true);
    // Without the data module the tree is still built, just without pictures.
    if (images && LDmlF)
        tree->setImages(LDmlF->ClassTreeImageList);
    return tree;
}

ui::DBGrid* NewStudentGrid(QSplitter* split, db::Dataset* rows)
{
    auto* grid = new ui::DBGrid(split);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setIndicator(true);
    grid->setAllowInsert(false);
    grid->setAllowDelete(false);
    grid->setEnterWrapColumn(1);
    // With this policy Qt emits customContextMenuRequested instead of opening a menu, so the
    // window has to connect that signal to show its popup.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setDataset(rows);
    return grid;
}

// Adding left and then right fixes their order even if the widgets were created inside the
// splitter the other way round, because addWidget moves a widget it already holds to the end. The
// splitter should hold nothing else, as the stretch factor below goes by index.
void FillListSplitter(QSplitter* split, QWidget* left, QWidget* right, int leftWidth, int rightWidth)
{
    split->addWidget(left);
    split->addWidget(right);
    // Index 1 is the right-hand widget; the left one keeps factor 0 and so its width when the
    // window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({leftWidth, rightWidth});
}

QAction* AddMenuItem(QMenu* menu, const char* name, const QString& text, QWidget* keyHolder,
                     Qt::ShortcutContext context, const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(context);
        // A popup menu is hidden most of the time, and a shortcut fires only through a widget the
        // action belongs to. Adding the action to keyHolder makes the key work with the menu
        // closed; keyHolder may be null only when no key is given.
        keyHolder->addAction(a);
    }
    return a;
}

// The panel is a plain label named like a status bar. It is not placed in a layout here; the
// caller does that.
QLabel* NewStatusPanel(QWidget* owner, const QString& text)
{
    auto* panel = new QLabel(text, owner);
    panel->setObjectName(QStringLiteral("StatusBar1"));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

// Follows the first child at each level down to a node without children. In a tree of school,
// grade and class it returns the first class of the first grade; a top node without children is
// returned itself.
ui::TreeNode* ExpandFirstLeaf(ui::TreeView* tree)
{
    if (tree->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem* n = tree->topLevelItem(0);
    n->setExpanded(true);
    while (n->childCount() > 0)
        n = n->child(0);
    return ui::TreeView::asNode(n);
}

// The position in both lists is the mode: entry 0 belongs to moving right, entry 1 to moving down.
// Either list may be empty. Callers should keep the returned value, since the mode passed in may
// have been changed.
int ApplyEnterMode(ui::DBGrid* grid, int mode, const QList<QToolButton*>& buttons, const QList<QAction*>& items)
{
    // Anything but 1 becomes 0, so a stored 2 or -1 gives moving right.
    mode = mode == 1 ? 1 : 0;
    grid->setEnterMode(mode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setChecked(i == mode);
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setChecked(i == mode);
    return mode;
}

void VisibleColumns(const ui::DBGrid* grid, QStringList& fields, QStringList& captions)
{
    GridVisibleColumns(grid, fields, captions);
}

void PrintRows(QWidget* owner, db::Dataset* rows, const QStringList& fields, const QStringList& captions,
               const QString& reportFile, const QString& title)
{
    PrintReportRows(owner, rows, fields, captions, reportFile, title);
}

void PrintGridRows(QWidget* owner, ui::DBGrid* grid, db::Dataset* rows, const QString& reportFile,
                   const QString& title)
{
    PrintGridReport(owner, grid, rows, reportFile, title);
}

// The button connections end with `owner`, while the drop handlers live in the lists themselves
// and hold plain pointers to both, so the two lists should share one lifetime. Setting onDrop
// replaces a handler set earlier.
void ConnectListPicker(QObject* owner, ui::ListView* left, ui::ListView* right, QPushButton* toRight,
                       QPushButton* toLeft, QPushButton* allRight, QPushButton* allLeft,
                       const std::function<void(ui::ListView* source, ui::ListView* target)>& move)
{
    // `move` works on selected rows only, so moving everything is selecting everything first and
    // then the same call.
    auto moveAll = [move](ui::ListView* source, ui::ListView* target) {
        source->selectAll();
        move(source, target);
    };
    QObject::connect(toRight, &QPushButton::clicked, owner, [=] { move(left, right); });
    QObject::connect(toLeft, &QPushButton::clicked, owner, [=] { move(right, left); });
    QObject::connect(allRight, &QPushButton::clicked, owner, [=] { moveAll(left, right); });
    QObject::connect(allLeft, &QPushButton::clicked, owner, [=] { moveAll(right, left); });
    left->acceptDropsFrom(right);
    right->acceptDropsFrom(left);
    left->onDrop = [=](ui::ListView* source, int) {
        // The drop handler runs on the receiving list, so the source is the other list and the
        // rows travel towards the receiver.
        if (source == right)
            move(right, left);
    };
    right->onDrop = [=](ui::ListView* source, int) {
        if (source == left)
            move(left, right);
    };
}

// The dialog works on the grid through TargetGrid, which has to be set before it is shown. The
// call blocks until the dialog closes, and its Accepted field is read before the dialog goes out
// of scope.
bool RunGridSettings(QWidget* owner, ui::DBGrid* grid)
{
    TLSetTitleF dialog(owner);
    dialog.TargetGrid = grid;
    ui::showModal(dialog);
    return dialog.Accepted == 1;
}

void ShowProgramHelp(QWidget* owner)
{
    // A missing module, an empty path or a path that is not a file ends the command silently, with
    // no message to the user.
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(owner, LDmlF->HelpFile, 0, 0);
}

} // namespace rolvane
