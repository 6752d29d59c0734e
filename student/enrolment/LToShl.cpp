/*
 * Shows the students below one node of a class tree and runs the enrolment steps on the selected
 * rows: assigning to a class, undoing that, registering, renumbering, sorting and printing.
 * Choosing a node opens the shared query for it, copies the records into the list view and sorts
 * them. The commands then work on the list rows: each student is handled on its own, and those
 * that succeed leave the list without a new query. A row stands for a student only if it carries
 * data, the student's ID as text; the line shown in an empty list has none, so the commands test
 * for data first. Failures of a single student are collected or logged while the batch continues.
 */
#include "student/enrolment/LToShl.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListSort.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/enrolment/Enrolment.h"
#include "student/enrolment/LSetClass.h"
#include "student/enrolment/RunLog.h"
#include "student/shell/ListWindowParts.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace rolvane {

// The destructor resets this only while it still points at the window being destroyed, so a
// pointer to another window is left alone.
TLToShlF* LToShlF = nullptr;

namespace {

const QString NoStudents = QStringLiteral("没有学生数据。");
const QString NoClassCaption = QStringLiteral("未分班学生");
// The position in this list is the column number used everywhere: by the sort menus, columnText
// and the sort column. ColumnFields and the order in which fillList adds its sub-items must follow
// the same order, and the width list in the window's constructor needs one entry per caption.
const QStringList ColumnCaptions{QStringLiteral("学号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),
                                 QStringLiteral("籍贯"),     QStringLiteral("出生日期"), QStringLiteral("家庭地址"),
                                 QStringLiteral("入学总分")};
const QStringList ColumnFields{QStringLiteral("StudentNo"),   QStringLiteral("Name"),        QStringLiteral("Sex"),
                               QStringLiteral("NativePlace"), QStringLiteral("BornDate"),    QStringLiteral("HomeAddress"),
                               QStringLiteral("Score")};

// One query object, owned by LDmlF, serves both the list and the printout. LDmlF must exist
// whenever this is called, which is why the destructor tests it first.
db::Query& list() { return LDmlF->ADOQyToShl; }

// Gives 0 for a row without data and also for text that is not a number, since toInt returns 0 on
// failure. Callers that must tell a real student from the empty list's line test data themselves.
int itemId(const ui::ListItem& it) { return it.data ? it.dataAs<QString>()->toInt() : 0; }

QString columnText(const ui::ListItem& it, int column)
{
    // Column 0 is the caption and the others are shifted by one: column 1, the name, is
    // subItem(0), and column 6, the total score, is subItem(5).
    return column == 0 ? it.caption : it.subItem(column - 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------

TLInClassF::TLInClassF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LInClassF"));
    setWindowTitle(QStringLiteral("学生入籍处理"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("对您所选择的学生进行入籍处理。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(Label1);
    // The icon order fixes the image numbers that registerStudents passes to AddInfo: 0 for
    // general messages, 1 for a registered student, 2 for a failed one. The blank line before the
    // closing message uses -1, which is outside this list.
    const RunLog log(l, this, 460,
                     {style()->standardIcon(QStyle::SP_MessageBoxInformation),
                      style()->standardIcon(QStyle::SP_DialogApplyButton),
                      style()->standardIcon(QStyle::SP_MessageBoxCritical)},
                     QStringLiteral("BitBtn1"));
    InfoListView = log.list;
    ProgressBar1 = log.progress;
    BitBtn1 = log.close;
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    resize(500, 400);
}

void TLInClassF::AddInfo(const QString& text, int image) { AddRunLine(InfoListView, text, image); }

// ---------------------------------------------------------------------------------------------

TLToShlF::TLToShlF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LToShlF"));
    setWindowTitle(QStringLiteral("学生入籍管理"));
    auto* l = NewBareLayout(this);

    ToolBar1 = NewToolBar(this);
    auto tool = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        return AddHintAction(ToolBar1, name, hint, icon);
    };
    ToolButton1 = tool("ToolButton1", QStringLiteral("自动分班处理"), QStyle::SP_FileDialogListView);
    ToolButton2 = tool("ToolButton2", QStringLiteral("学生入籍"), QStyle::SP_ArrowRight);
    ToolBar1->addSeparator();
    ToolButton3 = new QToolButton(this);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolButton3->setToolTip(QStringLiteral("排序方式"));
    ToolButton3->setStatusTip(QStringLiteral("排序方式"));
    // With this mode only the arrow opens SortMenu1; a click on the button itself emits clicked,
    // which is connected separately below.
    ToolButton3->setPopupMode(QToolButton::MenuButtonPopup);
    SortMenu1 = new QMenu(ToolButton3);
    SortMenu1->setObjectName(QStringLiteral("SortMenu1"));
    ToolButton3->setMenu(SortMenu1);
    ToolBar1->addWidget(ToolButton3);
    ToolButton4 = tool("ToolButton4", QStringLiteral("数据打印"), QStyle::SP_FileIcon);
    ToolBar1->addSeparator();
    ToolButton5 = tool("ToolButton5", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolButton6 = tool("ToolButton6", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    l->addWidget(ToolBar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(split);
    ListView1 = new ui::ListView(split);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns(ColumnCaptions, {110, 80, 50, 120, 90, 220, 80});
    {
        // 4 a boy, 5 the empty list's line, 7 a girl.
        QList<QIcon> images(8, style()->standardIcon(QStyle::SP_FileIcon));
        images[4] = style()->standardIcon(QStyle::SP_DirHomeIcon);
        images[5] = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        images[7] = style()->standardIcon(QStyle::SP_DialogYesButton);
        ListView1->setImages(images);
    }
    ListView1->setMultiSelect(true);
    ListView1->setDragEnabled(true);
    ListView1->setCaptionEditing(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    FillListSplitter(split, TreeView1, ListView1, 220, 800);
    l->addWidget(split, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addWidget(StatusPanel, 1);
    l->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    N_SelectAll = item("N_SelectAll", QStringLiteral("全部选择(&A)"));
    N_Invert = item("N_Invert", QStringLiteral("反向选择(&U)"));
    PopupMenu1->addSeparator();
    N_AutoClass = item("N_AutoClass", QStringLiteral("自动分班处理(&B)"));
    N_UndoClass = item("N_UndoClass", QStringLiteral("取消分班处理(&C)"));
    N_SendTo = PopupMenu1->addMenu(QStringLiteral("发送到"));
    N_SendTo->setObjectName(QStringLiteral("N_SendTo"));
    PopupMenu1->addSeparator();
    N_Register = item("N_Register", QStringLiteral("学生入籍处理(&J)"));
    PopupMenu1->addSeparator();
    N_Sort = PopupMenu1->addMenu(QStringLiteral("排序方式"));
    N_Sort->setObjectName(QStringLiteral("N_Sort"));

    // Both sort menus get the same entries in the same order, so one index addresses the pair in
    // SortItems1 and SortItems2 and is also the column number. The lambdas copy i, because the
    // loop variable is gone when they run.
    for (int i = 0; i < ColumnCaptions.size(); ++i) {
        QAction* a = SortMenu1->addAction(ColumnCaptions[i]);
        a->setObjectName(QStringLiteral("SortItem1_%1").arg(i));
        a->setCheckable(true);
        QAction* b = N_Sort->addAction(ColumnCaptions[i]);
        b->setObjectName(QStringLiteral("SortItem2_%1").arg(i));
        b->setCheckable(true);
        SortItems1 << a;
        SortItems2 << b;
        connect(a, &QAction::triggered, this, [this, i] { chooseSort(i); });
        connect(b, &QAction::triggered, this, [this, i] { chooseSort(i); });
    }
    // Only sets the check marks; setChecked does not emit triggered, so chooseSort is not run here
    // while the list is still empty.
    SortItems1[ByScore]->setChecked(true);
    SortItems2[ByScore]->setChecked(true);

    connect(ToolButton1, &QAction::triggered, this, [this] { guarded([this] { autoAssign(); }); });
    connect(N_AutoClass, &QAction::triggered, this, [this] { guarded([this] { autoAssign(); }); });
    connect(ToolButton2, &QAction::triggered, this, [this] { guarded([this] { registerStudents(); }); });
    connect(N_Register, &QAction::triggered, this, [this] { guarded([this] { registerStudents(); }); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButton3); });
    connect(ToolButton4, &QAction::triggered, this, [this] { guarded([this] { printList(); }); });
    connect(ToolButton5, &QAction::triggered, this, [this] { showHelp(); });
    connect(ToolButton6, &QAction::triggered, this, &QDialog::reject);
    connect(N_SelectAll, &QAction::triggered, this, [this] { selectAll(); });
    connect(N_Invert, &QAction::triggered, this, [this] { invertSelection(); });
    connect(N_UndoClass, &QAction::triggered, this, [this] { guarded([this] { undoPlacement(); }); });
    // The menu's enabled states are worked out just before it opens, so they match the current
    // node and selection.
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateMenu();
        PopupMenu1->popup(ListView1->mapToGlobal(p));
    });
    connect(TreeView1, &ui::TreeView::nodeChanged, this,
            [this](ui::TreeNode* n) { guarded([this, n] { listNode(n); }); });

    // Refuses editing on the line of an empty list, which has no student behind it. correctNumber
    // repeats the test when the edit ends.
    ListView1->onEditing = [this](int row) { return row >= 0 && row < ListView1->count() && ListView1->item(row).data; };
    ListView1->onEdited = [this](int row, QString& text) {
        // Starts as false so that an edit is refused when correctNumber throws before it gives a
        // result.
        bool ok = false;
        guarded([&] { ok = correctNumber(row, text); });
        return ok;
    };
    TreeView1->acceptDropsFrom(ListView1);
    // A drop is accepted only on a node with CodeKind 1, the same kind that buildSendTo offers,
    // and not on the node whose students are being listed. Nodes without data, such as
    // NoClassNode, are refused by the null test.
    TreeView1->canDropOn = [this](ui::ListView*, ui::TreeNode* node) {
        const auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
        return info && info->CodeKind == 1 && node != TreeView1->currentNode();
    };
    TreeView1->onListDrop = [this](ui::ListView*, ui::TreeNode* node) {
        const auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
        if (info && info->CodeKind == 1)
            guarded([this, info, node] { assignTo(info->ID, node->text(0)); });
    };

    ui::fillScreen(*this);

    {
        ui::TreeView::BuildGuard guard(*TreeView1);
        BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
        // This node has no data, and that is what sets it apart from the class nodes: listNode
        // passes a null info to the statement builder, and undoing and registering are disabled
        // for it. Code that reads a node's info must therefore allow for null.
        NoClassNode = TreeView1->addNode(nullptr, NoClassCaption, 3, nullptr);
        TreeView1->expandAll();
    }
    buildSendTo();
    {
        ui::TreeView::BuildGuard guard(*TreeView1); // listed once, below
        TreeView1->setCurrentItem(NoClassNode);
    }
    guarded([this] { listNode(NoClassNode); });
}

TLToShlF::~TLToShlF()
{
    // The node data has to be released while the tree still exists; the child widgets are deleted
    // only after this body, by the base class destructor.
    FreeTreeNodeData(TreeView1);
    // LDmlF may already be gone when the window is destroyed, for instance at shutdown, and list()
    // would then dereference null.
    if (LDmlF)
        list().close();
    if (LToShlF == this)
        LToShlF = nullptr;
}

// The commands that touch the database go through here, so an exception thrown in one is dealt
// with by the application's handler and not passed on into Qt's signal code, which does not
// support that.
void TLToShlF::guarded(const std::function<void()>& command) { ui::Application::runGuarded(command); }

// Adds one entry per class with CodeKind 1. The ID and name are copied into each lambda, because
// the query moves on with every step and is destroyed at the end of this method.
void TLToShlF::buildSendTo()
{
    db::Query q(&LDmlF->ADOConnShared);
    q.setSql(QStringLiteral("Select ID, UnitCode_c From XClassStru where CodeKind=1 order by UnitCode_c"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const int id = q.field(0).asInteger();
        const QString name = q.field(1).asString();
        QAction* a = N_SendTo->addAction(name);
        a->setObjectName(QStringLiteral("SendTo_%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id, name] { guarded([this, id, name] { assignTo(id, name); }); });
    }
}

ui::TreeNode* TLToShlF::selectedNode() const { return TreeView1->currentNode(); }

// Opens the shared query for the node and rebuilds the list from it. A null node leaves the
// present list and status text as they are. The query is closed before its statement is replaced,
// and the wait cursor covers just the database work, not the filling.
void TLToShlF::listNode(ui::TreeNode* node)
{
    if (!node)
        return;
    db::Query& q = list();
    {
        ui::WaitCursor wait;
        q.close();
        q.setSql(ToShlListStatement(node->dataAs<TClassTreeNodeInfo>()));
        q.open();
    }
    StatusPanel->setText(node->text(0) + QStringLiteral("有") + QString::number(q.recordCount())
                         + QStringLiteral("个学生。"));
    fillList();
}

// Copies every record into a list item, so that later commands can remove rows without touching
// the query. The sub-items must be added in the order of ColumnCaptions. The score is stored as
// text with two decimals, for example 512.5 as "512.50", and sortList turns it back into a number.
void TLToShlF::fillList()
{
    ListView1->clear();
    db::Query& q = list();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("StudentNo")).asString();
        const QString sex = q.fieldByName(QStringLiteral("Sex")).asString();
        it.subItems << q.fieldByName(QStringLiteral("Name")).asString() << sex
                    << q.fieldByName(QStringLiteral("NativePlace")).asString()
                    << q.fieldByName(QStringLiteral("BornDate")).displayText()
                    << q.fieldByName(QStringLiteral("HomeAddress")).asString()
                    << text::formatFloat(QStringLiteral("0.00"), q.fieldByName(QStringLiteral("Score")).asFloat());
        // Any value other than 女, an empty one included, gets image 4.
        it.imageIndex = sex == QStringLiteral("女") ? 7 : 4;
        // Having data is the mark of a real student throughout this window; itemId reads the
        // number back from this text.
        it.data = std::make_shared<QString>(q.fieldByName(QStringLiteral("ID")).asString());
        ListView1->addItem(std::move(it));
    }
    q.first();
    listChanged();
}

// To be called after rows were added or removed. An emptied list gets its explanatory line, which
// then is row 0, so the icon is set on that item and the view is told to redraw it. The sort that
// follows skips such a list.
void TLToShlF::listChanged()
{
    if (ListView1->isEmpty()) {
        ListView1->setPlaceholder(NoStudents);
        ListView1->item(0).imageIndex = 5;
        ListView1->itemChanged(0);
    }
    sortList();
}

// Counts the rows that carry a student instead of asking the query, which still holds the records
// from when it was opened. If 30 were listed and 12 have since been assigned, the query may still
// say 30 while this shows 18.
void TLToShlF::showCount()
{
    int n = 0;
    for (int r = 0; r < ListView1->count(); ++r)
        if (ListView1->item(r).data)
            ++n;
    const QString caption = selectedNode() ? selectedNode()->text(0) : QString();
    StatusPanel->setText(caption + QStringLiteral("有") + QString::number(n) + QStringLiteral("个学生。"));
}

// Tests data before comparing, since itemId gives 0 for a row without data and a search for 0
// would otherwise match the empty list's line. Returns -1 if the student is not listed.
int TLToShlF::rowOfStudent(int id) const
{
    for (int r = 0; r < ListView1->count(); ++r)
        if (ListView1->item(r).data && itemId(ListView1->item(r)) == id)
            return r;
    return -1;
}

// Scores are sorted as numbers, highest first: as text "95.50" would rank above "512.00". The
// other columns sort as text, ascending and without regard to case, so student numbers of
// different length do not come in numeric order: "10" precedes "9". Equal entries compare false
// both ways, as a sort comparison must.
void TLToShlF::sortList()
{
    if (ListView1->hasPlaceholder() || ListView1->count() < 2)
        return;
    const int col = sortColumn_;
    ui::SortKeepingSelection(*ListView1, [col](const ui::ListItem& a, const ui::ListItem& b) {
        if (col == ByScore)
            return columnText(a, col).toDouble() > columnText(b, col).toDouble();
        return columnText(a, col).compare(columnText(b, col), Qt::CaseInsensitive) < 0;
    });
}

void TLToShlF::chooseSort(int column)
{
    // The actions are not in an exclusive group, so the loop makes them behave like one in both
    // menus. It also restores the check mark that Qt has just toggled off when the user picks the
    // column already in use.
    for (int i = 0; i < SortItems1.size(); ++i) {
        SortItems1[i]->setChecked(i == column);
        SortItems2[i]->setChecked(i == column);
    }
    sortColumn_ = column;
    sortList();
}

void TLToShlF::selectAll() { ListView1->selectAll(); }

void TLToShlF::invertSelection()
{
    // Flags the selected rows first, then collects the unflagged ones. With four rows and 1 and 2
    // selected, the new selection is 0 and 3.
    std::vector<bool> selected(size_t(ListView1->count()), false);
    for (int r : ListView1->selectedRows())
        selected[size_t(r)] = true;
    QList<int> rows;
    for (int r = 0; r < ListView1->count(); ++r)
        if (!selected[size_t(r)])
            rows << r;
    ListView1->setSelectedRows(rows);
}

void TLToShlF::updateMenu()
{
    ui::TreeNode* node = selectedNode();
    // One real student in the selection is enough to enable the commands; they skip rows without
    // data themselves.
    bool student = false;
    for (int r : ListView1->selectedRows())
        student = student || ListView1->item(r).data != nullptr;
    const bool withData = node && node->data;
    N_SendTo->setEnabled(node && student);
    // Automatic assignment works on the whole unassigned list, so it depends on the node and on
    // the list having students, not on a selection. autoAssign makes the same checks again because
    // the toolbar button stays enabled.
    N_AutoClass->setEnabled(node == NoClassNode && !ListView1->hasPlaceholder() && !ListView1->isEmpty());
    N_UndoClass->setEnabled(withData && student);
    N_Register->setEnabled(withData && student);
}

// Reached from the send-to menu and from a drop on the tree. Rows are only noted during the loop
// and removed afterwards, so row numbers and the item reference stay valid while students are
// processed. If the user stops the batch, those already placed still leave the list and the rest
// remain.
void TLToShlF::assignTo(int classId, const QString& className)
{
    Q_UNUSED(className);
    const auto* info = selectedNode() ? selectedNode()->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (info && info->ID == classId) {
        ui::info(QStringLiteral("选定的学生已经在此班级中！"));
        return;
    }
    QList<int> done;
    QStringList failures;
    {
        // Held in an optional so that the wait cursor can be lifted while busy.goOn deals with a
        // failure, and set again for the next student.
        std::optional<ui::WaitCursor> wait(std::in_place);
        fw::BusyBatch busy;
        for (int r : ListView1->selectedRows()) {
            if (busy.stopped())
                break;
            const ui::ListItem& it = ListView1->item(r);
            if (!it.data)
                continue;
            // Each student is placed on its own; a refused one stays listed and is reported.
            try {
                AssignToClass(&LDmlF->ADOConnShared, itemId(it), classId);
                done << r;
            } catch (const std::exception& e) {
                failures << it.subItem(0) + QStringLiteral("：") + QString::fromUtf8(e.what());
                wait.reset();
                busy.goOn(e, it.subItem(0));
                wait.emplace();
            }
        }
        // Removes from the end: with rows 2 and 5 done, taking out 2 first would move the other
        // student to row 4 and the index 5 would hit the wrong one.
        for (int i = int(done.size()) - 1; i >= 0; --i)
            ListView1->removeItem(done[i]);
        listChanged();
    }
    if (!failures.isEmpty())
        ui::error(QStringLiteral("以下学生未能分班：\n") + failures.join(QLatin1Char('\n')));
}

// Walks the selection backwards so that each row can be removed as soon as its student is done
// without shifting the rows still to come. This relies on selectedRows being in ascending order.
void TLToShlF::undoPlacement()
{
    if (!ui::ask(QStringLiteral("真的要取消选定的学生的分班处理吗？")))
        return;
    const QList<int> rows = ListView1->selectedRows();
    QStringList failures;
    fw::BusyBatch busy;
    for (int i = int(rows.size()) - 1; i >= 0 && !busy.stopped(); --i) {
        const ui::ListItem& it = ListView1->item(rows[i]);
        if (!it.data)
            continue;
        try {
            UndoPlacement(&LDmlF->ADOConnShared, itemId(it));
            ListView1->removeItem(rows[i]);
        } catch (const std::exception& e) {
            // Prepended because the loop runs backwards; the message then names the students in
            // list order.
            failures.prepend(it.subItem(0) + QStringLiteral("：") + QString::fromUtf8(e.what()));
            busy.goOn(e, it.subItem(0));
        }
    }
    listChanged();
    if (!failures.isEmpty())
        ui::error(QStringLiteral("以下学生未能取消分班：\n") + failures.join(QLatin1Char('\n')));
}

// Decides whether an edited student number is kept; false rejects the edit. An unchanged number is
// accepted without a write. A new one is saved before true is returned, so if saving throws, the
// edit is refused as well. Sorting is queued for the event loop, because until this handler
// returns the item still has its old caption and moving rows would disturb the edit in progress.
bool TLToShlF::correctNumber(int row, QString& text)
{
    if (row < 0 || row >= ListView1->count() || !ListView1->item(row).data)
        return false;
    const ui::ListItem& it = ListView1->item(row);
    switch (CheckStudentNo(&LDmlF->ADOConnShared, itemId(it), it.caption, text)) {
    case NumberCheck::NotDigits:
        ui::info(QStringLiteral("学生编号只能为数字！"));
        return false;
    case NumberCheck::TooLong:
        ui::info(QStringLiteral("学生编号太长，最多只能有%1位！").arg(StudentNoWidth));
        return false;
    case NumberCheck::Unchanged:
        return true;
    case NumberCheck::Taken:
        ui::info(QStringLiteral("此学生编号已经存在！"));
        return false;
    case NumberCheck::Accepted:
        break;
    }
    SetStudentNo(&LDmlF->ADOConnShared, itemId(it), text);
    // The list keeps its order once the new caption is in place.
    if (sortColumn_ == ByNumber)
        QMetaObject::invokeMethod(this, [this] { sortList(); }, Qt::QueuedConnection);
    return true;
}

void TLToShlF::autoAssign()
{
    if (!selectedNode() || selectedNode() != NoClassNode) {
        ui::info(QStringLiteral("只有对未分班的学生才能进行自动分班处理！"));
        return;
    }
    if (ListView1->isEmpty() || ListView1->hasPlaceholder()) {
        ui::info(QStringLiteral("列表中没有学生！"));
        return;
    }
    {
        // The dialog works directly on this window's list and takes out the students it assigns.
        // The list may therefore be empty afterwards, which is why listChanged and showCount
        // follow whether or not the user ran the assignment.
        TLSetClassF dialog(this);
        ui::showModal(dialog);
    }
    listChanged();
    showCount();
}

// Registers the selected students of a class and reports each result in a log window. Everything
// that can call the run off, such as no student selected, no state configured or the question
// declined, is checked before the log opens. Rows are removed only after the loop, so the
// collected indices stay valid throughout it.
void TLToShlF::registerStudents()
{
    ui::TreeNode* node = selectedNode();
    if (!node || !node->data)
        return;
    QList<int> rows;
    for (int r : ListView1->selectedRows())
        if (ListView1->item(r).data)
            rows << r;
    if (rows.isEmpty())
        return;
    // -1 means that no student state is configured for this action; without one there is nothing
    // to set on the students, so the run does not start.
    int state = -1;
    {
        ui::WaitCursor wait;
        state = GetStateID(&LDmlF->ADOConnShared, QStringLiteral("RJ"));
    }
    if (state == -1) {
        ui::info(QStringLiteral("没有配置此动作发生后的学生状态，请配置！"));
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要对选定的学生进行入籍处理吗？")))
        return;

    // Created on the heap and shown without blocking, so the log stays open for reading after this
    // method has returned; closing it deletes it. Its close button is disabled until the run has
    // ended.
    auto* log = new TLInClassF(this);
    log->setAttribute(Qt::WA_DeleteOnClose);
    LastLog = log;
    log->show();
    log->BitBtn1->setEnabled(false);
    // rows is not empty here, so the maximum is at least 1; a range of 0 to 0 would turn the bar
    // into Qt's endless busy display.
    log->ProgressBar1->setRange(0, int(rows.size()));
    log->ProgressBar1->setValue(0);
    log->AddInfo(QStringLiteral("开始对选定的学生进行入籍处理……"), 0);

    QList<int> done;
    int refused = 0;
    // Read once, so that all students of one run get the same date even if it passes midnight.
    const QDate today = ui::Clock::today();
    fw::BusyBatch busy;
    for (int r : rows) {
        if (busy.stopped())
            break;
        const ui::ListItem& it = ListView1->item(r);
        // Each student is one unit of work; a refused one stays admitted, is logged, and the run goes on.
        try {
            const QString name = RegisterStudent(&LDmlF->ADOConnShared, itemId(it), state, today);
            done << r;
            log->AddInfo(QStringLiteral("学生 [") + name + QStringLiteral("] 已成功入籍。"), 1);
        } catch (const std::exception& e) {
            ++refused;
            log->AddInfo(QStringLiteral("学生 [") + it.subItem(0) + QStringLiteral("] 入籍失败：")
                             + QString::fromUtf8(e.what()), 2);
            busy.goOn(e, it.subItem(0));
        }
        // Counts refused students too, so the bar reaches its end whenever all rows were tried.
        log->ProgressBar1->setValue(log->ProgressBar1->value() + 1);
    }
    for (int i = int(done.size()) - 1; i >= 0; --i)
        ListView1->removeItem(done[i]);
    listChanged();
    const QString finished = QStringLiteral("当前选定学生的入籍处理工作完成！");
    log->AddInfo(QString(), -1);
    log->AddInfo(finished, 0);
    log->BitBtn1->setEnabled(true);
    showCount();
    if (refused == 0)
        ui::info(finished);
    else
        ui::warning(finished + QStringLiteral("\n其中 ") + QString::number(refused)
                    + QStringLiteral(" 个学生未能入籍，详见处理信息。"));
}

// Prints from the shared query and not from the list view, so the order chosen with sortList is
// not passed on. An inactive query is not reopened; it leads to the same message as an empty one.
void TLToShlF::printList()
{
    db::Query& q = list();
    // The rows as they stand now: placements and registrations since the listing have changed them.
    if (q.active())
        q.requery();
    if (!q.active() || q.isEmpty()) {
        ui::info(QStringLiteral("没有可打印的数据！"));
        return;
    }
    PrintRows(this, &q, ColumnFields, ColumnCaptions, QStringLiteral("ToShl.rep"),
              QStringLiteral("报表管理器 -- 学生学籍报表"));
}

void TLToShlF::showHelp()
{
    ShowProgramHelp(this);
}

} // namespace rolvane
