/*
 * Lists the system actions of LQyStateSet with the state bound to each, and offers the states of
 * LQyStates as a popup menu. A menu choice runs chooseState, which writes the selected action's
 * record at once and then updates the list, so closing the dialog has nothing left to save. Both
 * queries belong to LDmlF, are opened by the constructor and are closed again in done and in the
 * destructor.
 */
#include "student/structure/LStateCfg.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

namespace rolvane {

TLStateCfgF::TLStateCfgF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LStateCfgF"));
    setWindowTitle(QStringLiteral("学生状态配置"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("在本系统的某些模块中，动作发生后需要更改学生状态，您可以在此配置这些动作发生后的学生状态。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    l->addWidget(Label1);
    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("系统动作"), QStringLiteral("此动作发生后的学生状态")}, {150, 200});
    ListView1->setImages({style()->standardIcon(QStyle::SP_ArrowRight)});
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(ListView1, 1);
    Label2 = new QLabel(QStringLiteral("在下面的列表中选中一个动作，单击右键，可以从弹出的菜单中更改此动作发生后的学生状态。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    // Position 1 puts this label between Label1 and the list, although the list was added earlier.
    l->insertWidget(1, Label2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    buttons->addWidget(Button1);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TLStateCfgF::updateMenu);
    connect(ListView1, &ui::ListView::selectionChanged, this, &TLStateCfgF::updateMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });

    db::Query& states = LDmlF->LQyStates;
    db::Query& set = LDmlF->LQyStateSet;
    // Closed first so that the states are read afresh even when the query was already open.
    states.close();
    states.open();
    if (!set.active())
        set.open();
    // Names by state ID, so that the loop over the actions needs no search in the states query for
    // each row.
    std::map<int, QString> names;
    for (states.first(); !states.eof(); states.next())
        names[states.fieldByName(QStringLiteral("ID")).asInteger()] = states.fieldByName(QStringLiteral("CodeValue")).asString();
    for (set.first(); !set.eof(); set.next()) {
        ui::ListItem it;
        it.caption = set.fieldByName(QStringLiteral("NameCh")).asString();
        it.imageIndex = 0;
        const auto found = names.find(set.fieldByName(QStringLiteral("StateID")).asInteger());
        // The null test keeps an action without a state from being matched through whatever
        // integer a null field yields. An ID that is no longer among the states gets the same
        // warning text.
        const bool known = !set.fieldByName(QStringLiteral("StateID")).isNull() && found != names.end();
        it.subItems = QStringList{known ? found->second : QStringLiteral("未设置或错误的设置!")};
        // The record's ID travels with the item; chooseState finds the record by it and not by the
        // row's position.
        it.data = std::make_shared<int>(set.fieldByName(QStringLiteral("ID")).asInteger());
        ListView1->addItem(std::move(it));
    }
    for (states.first(); !states.eof(); states.next()) {
        const int id = states.fieldByName(QStringLiteral("ID")).asInteger();
        const QString name = states.fieldByName(QStringLiteral("CodeValue")).asString();
        QAction* a = PopupMenu1->addAction(name);
        a->setData(id);
        // The ID and name are captured by value, because the query moves on and is closed while
        // the menu entries live on.
        connect(a, &QAction::triggered, this, [this, id, name] { chooseState(id, name); });
    }
    updateMenu();
    resize(420, 360);
}

// Covers a dialog destroyed without passing through done. LDmlF is tested because it may already
// be gone by then.
TLStateCfgF::~TLStateCfgF()
{
    if (LDmlF) {
        LDmlF->LQyStates.close();
        LDmlF->LQyStateSet.close();
    }
}

// Both accept and reject end here, so the queries are closed whichever way the dialog is left.
void TLStateCfgF::done(int r)
{
    LDmlF->LQyStates.close();
    LDmlF->LQyStateSet.close();
    QDialog::done(r);
}

// Runs on each selection change and again just before the menu shows, so the states can be chosen
// only while an action is selected.
void TLStateCfgF::updateMenu()
{
    const bool on = ListView1->selectedCount() > 0;
    for (QAction* a : PopupMenu1->actions())
        a->setEnabled(on);
}

void TLStateCfgF::chooseState(int stateId, const QString& stateName)
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected only the first is changed.
    const int row = rows.first();
    const int* actionId = ListView1->item(row).dataAs<int>();
    if (!actionId)
        return;
    db::Query& set = LDmlF->LQyStateSet;
    try {
        if (!set.active())
            set.open();
        // Moves the query to the action's record before editing; when the record is not found,
        // nothing is written and the list stays as it is.
        if (!set.locate(QStringLiteral("ID"), *actionId))
            return;
        set.edit();
        set.fieldByName(QStringLiteral("StateID")).setAsInteger(stateId);
        set.post();
    } catch (const std::exception& e) {
        // A failure before edit() leaves no edit to cancel; one during the post may, and it must
        // not stay pending in the shared query.
        if (set.state() == db::Dataset::State::Edit)
            set.cancel();
        ui::Application::showException(e);
        return;
    }
    // Reached only after the post succeeded, so the list does not show a state that was not
    // stored.
    ListView1->item(row).subItems = QStringList{stateName};
    ListView1->itemChanged(row);
}

} // namespace rolvane
