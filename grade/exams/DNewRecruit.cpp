/*
 * Lets the user set up a new registration book: a name and a list of units on the first page, the
 * student states that take part on the second. CanCreateSign decides from these three inputs
 * whether the OK button is enabled, so code that changes one of them has to call it afterwards.
 * Button1Click collects the inputs into a NewSignRequest, refuses a name already in use and has
 * CreateSignBook write the book. The dialog closes only on success or cancel; after an error it
 * stays open with the choices kept.
 */
#include "grade/exams/DNewRecruit.h"
#include "grade/exams/GradeHelpers.h"
#include "grade/exams/SignWork.h"

#include "framework/ClassTree.h"
#include "framework/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");
} // namespace

TDNewRecruitF::TDNewRecruitF(QWidget* parent, SignProgress progress) : QDialog(parent), progress_(std::move(progress))
{
    ui::WaitCursor wait;
    setObjectName(QStringLiteral("DNewRecruitF"));
    setWindowTitle(QStringLiteral("新增招生报名登记册"));
    resize(560, 440);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 1: the name and the units.
    auto* p1 = new QWidget;
    Edit1 = new QLineEdit(p1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Sends the field's focus events through eventFilter, which fills in a default name on entry
    // and rechecks the button on leaving.
    Edit1->installEventFilter(this);
    TreeView1 = new ui::TreeView(p1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setDragEnabled(true);
    SpeedButton1 = new QPushButton(QStringLiteral(">>"), p1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    ListView2 = new ui::ListView(p1);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setColumns({QStringLiteral("确定要参考的班级")}, {150});
    ListView2->setImages(LDmlF->ClassTreeImageList);
    ListView2->setMultiSelect(true);
    PopupMenu1 = new QMenu(this);
    D1 = PopupMenu1->addAction(QStringLiteral("删除选中班级(&D)"));
    D1->setObjectName(QStringLiteral("D1"));
    D1->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to the unit list, which is why D1 is also added to ListView2 below.
    // With a window-wide shortcut, Delete in the name field could remove units.
    D1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A1 = PopupMenu1->addAction(QStringLiteral("删除所有班级(&A)"));
    A1->setObjectName(QStringLiteral("A1"));
    ListView2->addAction(D1);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(ListView2->mapToGlobal(p)); });
    connect(D1, &QAction::triggered, this, [this] { D1Click(); });
    connect(A1, &QAction::triggered, this, [this] { A1Click(); });
    // Without a current tree node the click does nothing.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (TreeView1->currentNode())
            AddSelectedUnit();
    });
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("招考名称："), p1));
    nameRow->addWidget(Edit1, 1);
    auto* units = new QHBoxLayout;
    units->addWidget(TreeView1, 1);
    units->addWidget(SpeedButton1);
    units->addWidget(ListView2, 1);
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(nameRow);
    l1->addLayout(units, 1);
    PageControl1->addTab(p1, QStringLiteral("招考名称、班级"));

    // Page 2: the student states.
    auto* p2 = new QWidget;
    ListView1 = new ui::ListView(p2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("学生状态")}, {450});
    ListView1->setCheckBoxes(true);
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
    PopupMenu2 = new QMenu(this);
    MenuItem1 = PopupMenu2->addAction(QStringLiteral("全    选(&A)"));
    MenuItem2 = PopupMenu2->addAction(QStringLiteral("全    清(&D)"));
    MenuItem3 = PopupMenu2->addAction(QStringLiteral("反向选择(&N)"));
    int tag = 0;
    // The loop position doubles as the mode given to SetListChecks: 0 for select all, 1 for clear
    // all, 2 for invert. The order of the actions therefore matters. tag is captured by value, so
    // each action keeps its own number.
    for (QAction* a : {MenuItem1, MenuItem2, MenuItem3}) {
        a->setObjectName(QStringLiteral("MenuItem") + QString::number(tag + 1));
        connect(a, &QAction::triggered, this, [this, tag] {
            SetListChecks(ListView1, tag);
            CanCreateSign();
        });
        ++tag;
    }
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->exec(ListView1->mapToGlobal(p)); });
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int row) {
        if (row < 0)
            return;
        // The check mark is changed directly in the item, so the list is told through itemChanged
        // and the button is rechecked by hand. A negative row means the double click hit no item.
        ListView1->item(row).checked = !ListView1->item(row).checked;
        ListView1->itemChanged(row);
        CanCreateSign();
    });
    connect(ListView1, &ui::ListView::itemCheckChanged, this, [this] { CanCreateSign(); });
    auto* banner = new QLabel(QStringLiteral("确定哪几类状态的学生可以参加考试。"), p2);
    banner->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(banner);
    l2->addWidget(ListView1, 1);
    PageControl1->addTab(p2, QStringLiteral("参考学生类型"));

    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // there is no help to show
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    PageControl1->setCurrentIndex(0);
    db::Query& q = LDmlF->ADOQyCodes;
    // ADOQyCodes belongs to LDmlF and may still be open from another use. It is closed before the
    // parameter is set, so that open() runs with the new code type, and closed again after the
    // loop.
    if (q.active())
        q.close();
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("学生状态"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("CodeValue")).asString();
        it.imageIndex = 0;
        // The ID of the code travels with the row, and Button1Click reads it back to fill States.
        // The caption is only for display.
        it.data = std::make_shared<int>(q.fieldByName(QStringLiteral("ID")).asInteger());
        ListView1->addItem(it);
    }
    q.close();
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1, false);
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);

    // Dropping a tree node onto the unit list adds it, like the button.
    AcceptTreeDrops(ListView2, TreeView1, [this] { AddSelectedUnit(); });
    // The unit list is still empty at this point, so the OK button starts disabled.
    CanCreateSign();
}

// The events are only observed: they are passed on to QDialog, so the field still handles its own
// focus. The name is rechecked when the field is left, not at each keystroke.
bool TDNewRecruitF::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1) {
        if (e->type() == QEvent::FocusIn)
            Edit1Enter();
        else if (e->type() == QEvent::FocusOut)
            CanCreateSign();
    }
    return QDialog::eventFilter(o, e);
}

// Proposes a name made from the current year, for example "2024年招生报名登记册" in 2024. Text already in
// the field is kept, so entering it again does not overwrite the user's name.
void TDNewRecruitF::Edit1Enter()
{
    if (Edit1->text().isEmpty())
        Edit1->setText(QString::number(ui::Clock::today().year()) + QStringLiteral("年招生报名登记册"));
}

// Shared by the ">>" button and by dropping a tree node on the list, so both ways recheck the
// button.
void TDNewRecruitF::AddSelectedUnit()
{
    AddSelectedUnitToList(TreeView1, ListView2);
    CanCreateSign();
}

void TDNewRecruitF::D1Click()
{
    RemoveSelectedItems(ListView2);
    CanCreateSign();
}

void TDNewRecruitF::A1Click()
{
    ListView2->clear();
    CanCreateSign();
}

// Enables OK when at least one state is checked, the name is more than blanks, and the list has
// units that are not just a placeholder. One missing input is enough to disable it, for example a
// name and units with no state checked.
void TDNewRecruitF::CanCreateSign()
{
    bool checked = false;
    for (int r = 0; r < ListView1->count(); ++r)
        checked = checked || ListView1->item(r).checked;
    Button1->setEnabled(checked && !Edit1->text().trimmed().isEmpty() && ListView2->count() > 0 &&
                        !ListView2->hasPlaceholder());
}

void TDNewRecruitF::Button1Click()
{
    NewSignRequest r;
    // A row without an attached ID is skipped, since there would be nothing to put into States.
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i).checked && ListView1->item(i).data)
            r.States << *ListView1->item(i).dataAs<int>();
    // CreateSignBook expects a name already trimmed. The same trimmed text goes to SignNameExists,
    // so added blanks do not get around the check for a duplicate.
    r.SignName = Edit1->text().trimmed();
    r.UnitCodes = ListedUnitCodes(ListView2);
    auto bar = [this](bool on) {
        if (progress_.showBar)
            progress_.showBar(on);
    };
    try {
        // The check comes before the bar is shown and the button disabled, so the early return has
        // nothing to undo. The dialog stays open for another name.
        if (SignNameExists(LDmlF->ADOConnShared, r.SignName)) {
            ui::info(QStringLiteral("[") + Edit1->text() + QStringLiteral("] 已存在,不能创建！"), Title);
            return;
        }
        ui::WaitCursor wait;
        // Keeps a second click from starting another book while this one is written. After an
        // error CanCreateSign turns the button on again.
        Button1->setEnabled(false);
        bar(true);
        // NewSignID is set before accept(), so the caller can read the new book's ID once the
        // dialog has closed.
        NewSignID = CreateSignBook(LDmlF->ADOConnShared, r, progress_.status);
        // An open list of books is read again so that it includes the new one; a closed list will
        // read it when it is next opened.
        if (LDmlF->DQySigns.active())
            LDmlF->DQySigns.requery();
    } catch (const std::exception& e) {
        // Nothing of the book was kept; the user may change the choice and retry.
        bar(false);
        // The empty text removes the last progress message, which would otherwise stay visible
        // after the failure.
        if (progress_.status)
            progress_.status(QString());
        CanCreateSign();
        ui::Application::showException(e);
        return;
    }
    bar(false);
    accept();
}

} // namespace markvane
