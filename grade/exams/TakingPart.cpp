/*
 * Supplies the parts shared by dialogs that choose units and student states, and the guarded
 * creation that follows. The Make functions build widgets and connect them to callbacks;
 * TTakingPartDialog wraps them, keeps the pointers and routes removals and check changes to
 * chosenChanged. A derived dialog calls makeUnits, makeStates and layOutButtons from its
 * constructor, and the pointers stay null until then. CodesOfType and the building of the unit
 * part rely on LDmlF, which must exist first.
 */
#include "grade/exams/TakingPart.h"
#include "grade/shell/GradeHelpers.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace markvane {

namespace {

void popUpOn(ui::ListView* list, QMenu* menu)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context object, so the connection ends when the menu is
    // destroyed. The menu needs a screen position, hence the mapping.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](const QPoint& p) { menu->exec(list->mapToGlobal(p)); });
}

QAction* item(QMenu* menu, const QString& caption, const char* name)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

// The struct returned holds plain pointers. The widgets belong to their Qt parents, but the row
// has no parent layout yet, so the caller has to add it to one.
UnitChoice MakeUnitChoice(QWidget* owner, QWidget* page, const char* addName, const char* removeSelectedName,
                          const char* removeAllName, std::function<void()> add, std::function<void()> removeSelected,
                          std::function<void()> removeAll)
{
    UnitChoice u;
    u.tree = new ui::TreeView(page);
    u.tree->setObjectName(QStringLiteral("TreeView1"));
    u.tree->setHeaderHidden(true);
    u.add = new QPushButton(QStringLiteral(">>"), page);
    u.add->setObjectName(QLatin1String(addName));
    u.list = new ui::ListView(page);
    u.list->setObjectName(QStringLiteral("ListView2"));
    u.list->setViewStyle(ui::ListView::ViewStyle::Report);
    u.list->setColumns({QStringLiteral("确定要参考的班级")}, {150});
    u.list->setImages(LDmlF->ClassTreeImageList);
    u.list->setMultiSelect(true);
    u.menu = new QMenu(owner);
    u.removeSelected = item(u.menu, QStringLiteral("删除选中班级(&D)"), removeSelectedName);
    u.removeSelected->setShortcut(QKeySequence::Delete);
    // This context limits Delete to the time when the list or a child of it has the focus. It
    // works only because the action is also added to the list below; being in the menu alone would
    // not tie the key to the list.
    u.removeSelected->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    u.removeAll = item(u.menu, QStringLiteral("删除所有班级(&A)"), removeAllName);
    u.list->addAction(u.removeSelected);
    popUpOn(u.list, u.menu);
    QObject::connect(u.removeSelected, &QAction::triggered, owner, std::move(removeSelected));
    QObject::connect(u.removeAll, &QAction::triggered, owner, std::move(removeAll));
    // Passed as a copy, because the same callback is moved into AcceptTreeDrops further down.
    // Moving it here would leave the drop without a usable callback.
    QObject::connect(u.add, &QPushButton::clicked, owner, add);
    u.row = new QHBoxLayout;
    u.row->addWidget(u.tree, 1);
    u.row->addWidget(u.add);
    u.row->addWidget(u.list, 1);

    BuildClassTree(&LDmlF->ADOConnShared, u.tree, 1, false);
    // An empty tree has no item 0 to expand.
    if (u.tree->topLevelItemCount() > 0)
        u.tree->topLevelItem(0)->setExpanded(true);
    // Dropping a tree node onto the unit list adds it, like the button.
    AcceptTreeDrops(u.list, u.tree, std::move(add));
    return u;
}

StateChoice MakeStateChoice(QWidget* owner, QWidget* page, const char* checkAllName, const char* clearAllName,
                            const char* invertName, std::function<void()> changed)
{
    StateChoice s;
    s.list = new ui::ListView(page);
    s.list->setObjectName(QStringLiteral("ListView1"));
    s.list->setViewStyle(ui::ListView::ViewStyle::Report);
    s.list->setColumns({QStringLiteral("学生状态")}, {450});
    s.list->setCheckBoxes(true);
    s.menu = new QMenu(owner);
    s.checkAll = item(s.menu, QStringLiteral("全    选(&A)"), checkAllName);
    s.clearAll = item(s.menu, QStringLiteral("全    清(&D)"), clearAllName);
    s.invert = item(s.menu, QStringLiteral("反向选择(&N)"), invertName);
    popUpOn(s.list, s.menu);
    // The mode counts along with the actions in the loop: 0 for check all, 1 for clear all, 2 for
    // invert. Reordering the actions would give them each other's effect.
    int mode = 0;
    for (QAction* a : {s.checkAll, s.clearAll, s.invert}) {
        // Each handler captures its own copies of the mode and the callback, so the later
        // increment and the move after the loop do not affect it.
        QObject::connect(a, &QAction::triggered, owner, [list = s.list, mode, changed] {
            SetListChecks(list, mode);
            changed();
        });
        ++mode;
    }
    QObject::connect(s.list, &ui::ListView::itemCheckChanged, owner, std::move(changed));
    return s;
}

// All callers share one query, so it is closed, given its new parameter and opened again for each
// type. The rows are copied out before it is closed, which leaves the result independent of the
// next call. A type without codes gives an empty list.
QList<std::pair<QString, int>> CodesOfType(const QString& type)
{
    db::Query& q = LDmlF->ADOQyCodes;
    q.close();
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(type);
    q.open();
    QList<std::pair<QString, int>> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("CodeValue")).asString(), q.fieldByName(QStringLiteral("ID")).asInteger()});
    q.close();
    return out;
}

// Items are appended without clearing the list, so a second call on the same list would show every
// state twice.
void FillStates(ui::ListView* list, int imageIndex)
{
    for (const auto& [value, id] : CodesOfType(QStringLiteral("学生状态"))) {
        ui::ListItem it;
        it.caption = value;
        it.imageIndex = imageIndex;
        it.data = std::make_shared<int>(id);
        list->addItem(it);
    }
}

QList<int> CheckedStates(const ui::ListView* list)
{
    QList<int> out;
    // An item without data has no ID to report and is passed over; the IDs come out in list order.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i).checked && list->item(i).data)
            out << *list->item(i).dataAs<int>();
    return out;
}

bool UnitsAndStatesChosen(const ui::ListView* units, const ui::ListView* states)
{
    bool checked = false;
    for (int r = 0; r < states->count(); ++r)
        checked = checked || states->item(r).checked;
    // A list that reports a placeholder does not count as having units, even though its count may
    // be above zero.
    return checked && units->count() > 0 && !units->hasPlaceholder();
}

// The callbacks run before this returns, so they may refer to the caller's locals. A taken name
// returns false before the button is touched and without calling failed. After success the button
// stays disabled, which suits a caller that then closes its dialog.
bool CreateUnderName(QPushButton* ok, const QString& shownName, const std::function<bool()>& nameTaken,
                     const std::function<void()>& create, const std::function<void()>& failed)
{
    try {
        if (nameTaken()) {
            ui::info(QStringLiteral("[") + shownName + QStringLiteral("] 已存在,不能创建！"), QStringLiteral("提示"));
            return false;
        }
        ui::WaitCursor wait;
        ok->setEnabled(false);
        create();
    } catch (const std::exception& e) {
        // Nothing was kept; the user may change the choice and retry.
        failed();
        ui::Application::showException(e);
        return false;
    }
    return true;
}

TTakingPartDialog::TTakingPartDialog(QWidget* parent, const char* name, const QString& title) : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
    resize(560, 440);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
}

// Stores the tree, list and menu in the members that the removal methods and the derived dialog
// use. The removals are bound to this class, so only the add action is left to the caller.
UnitChoice TTakingPartDialog::makeUnits(QWidget* page, const char* addName, const char* removeSelectedName,
                                        const char* removeAllName, std::function<void()> add)
{
    const UnitChoice units = MakeUnitChoice(
        this, page, addName, removeSelectedName, removeAllName, std::move(add), [this] { removeSelectedUnits(); },
        [this] { removeAllUnits(); });
    TreeView1 = units.tree;
    ListView2 = units.list;
    PopupMenu1 = units.menu;
    return units;
}

StateChoice TTakingPartDialog::makeStates(QWidget* page, const char* checkAllName, const char* clearAllName,
                                          const char* invertName)
{
    // The callback reaches the derived dialog's chosenChanged, so whatever that uses has to exist
    // before the first check changes.
    const StateChoice states =
        MakeStateChoice(this, page, checkAllName, clearAllName, invertName, [this] { chosenChanged(); });
    ListView1 = states.list;
    PopupMenu2 = states.menu;
    return states;
}

// Call it once, since a widget takes a single layout. The return value is the help button from
// MakeDialogButtons; the other two are kept in members.
QPushButton* TTakingPartDialog::layOutButtons(std::function<void()> ok, bool help)
{
    const fw::DialogButtons buttons = fw::MakeDialogButtons(this, help);
    Button1 = buttons.ok;
    Button1->setDefault(true);
    Button2 = buttons.cancel;
    connect(Button1, &QPushButton::clicked, this, std::move(ok));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons.row);
    return buttons.help;
}

void TTakingPartDialog::removeSelectedUnits()
{
    // The removal helpers do not rely on a list signal: chosenChanged is called directly, so
    // Button1 follows even when the last unit goes.
    RemoveSelectedItems(ListView2);
    chosenChanged();
}

void TTakingPartDialog::removeAllUnits()
{
    ListView2->clear();
    chosenChanged();
}

} // namespace markvane
