/*
 * Runs a card-editing window in which a class tree and an optional student list feed one in-memory
 * table, rows_, shown by one or more grids. start() must follow construction: it fills the tree,
 * attaches the Watch observer and selects the first leaf, which loads that node's students and
 * rows. Edits, sent students and deletions stay in rows_ until Save() writes them through
 * ApplyCardChanges and reloads. modified_ follows the unsaved changes, and a change of node or
 * page or a close asks about them first. loading_ keeps the window's own loading from counting as
 * an edit.
 */
#include "student/records/CardFrame.h"

#include "framework/filter/LFilter.h"
#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/shell/QueryWindowParts.h"
#include "student/structure/UnitCodes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace rolvane {

namespace {
const QString Title = QStringLiteral("提示");
}

// Selects through the class IDs of the branch, so a node above the classes lists the rows of all
// classes in its branch.
QString CardRowsStatement(const QString& view, const QString& unitCode)
{
    return QStringLiteral("Select * From ") + db::quoteName(view)
        + QStringLiteral(" Where ClassID IN(Select ID From XClassStru Where ") + UnitBranchCondition(unitCode)
        + QStringLiteral(")");
}

QString CardStudentsStatement(const QString& unitCode, bool withAbsent)
{
    QString s = QStringLiteral("Select * From XStudents Where ClassID IN (Select ID From XClassStru Where ")
        + UnitBranchCondition(unitCode) + QStringLiteral(")");
    if (!withAbsent)
        s += QStringLiteral(" and (StudentKind <> 2) and (StudentKind <>3)");
    return s + QStringLiteral(" ORDER BY StudentNo ASC ");
}

// Save() puts these columns on the skip list, since they show the student and are not edited as
// part of the card.
QStringList CardStudentColumns()
{
    return {QStringLiteral("ID"), QStringLiteral("ClassID"), QStringLiteral("StuName"), QStringLiteral("StudentNo")};
}

// Returns true when there was nothing to write, and false when the table is closed, the open row
// cannot be posted, a new row lacks its student or the database refuses. The row being edited is
// posted first, because otherwise its values would be missing from the change count and the delta.
// Only db::Error is turned into false; other exceptions pass through.
bool ApplyCardChanges(db::Connection& conn, ds::MemTable& rows, const QString& table, const QStringList& skip)
{
    if (!rows.active())
        return false;
    if (rows.state() == db::Dataset::State::Edit || rows.state() == db::Dataset::State::Insert) {
        try {
            rows.post();
        } catch (const db::Error&) {
            return false;
        }
    }
    if (rows.changeCount() == 0)
        return true;
    // a row added in the grid itself belongs to no student: nothing of the save may be written
    const auto log = rows.delta();
    // The whole delta is checked before applyUpdates, so one such row stops the save before its
    // first statement. Rows of a view without StudentID have nothing to check.
    if (db::Field* sid = log->findField(QStringLiteral("StudentID"))) {
        for (log->first(); !log->eof(); log->next())
            if (log->updateStatus() == ds::MemTable::UpdateStatus::Inserted && sid->asString().trimmed().isEmpty())
                return false;
    }
    try {
        rows.applyUpdates(conn, table, {QStringLiteral("ID")}, skip);
    } catch (const db::Error&) {
        return false;
    }
    return true;
}

// Gives each student who has no row yet a new one, filled from the registry. With students 11, 12
// and 13 and a row for 12 present, it adds two rows and returns 2. The rows are posted to the
// in-memory table only, so they still have to be saved. The students' cursor is left at the end.
int CreateSignUpRows(ds::MemTable& rows, db::Dataset& students)
{
    if (!rows.active() || !students.active())
        return 0;
    static const QStringList cols = {QStringLiteral("StudentID"), QStringLiteral("StuName"),
                                     QStringLiteral("StudentNo"), QStringLiteral("ClassID"), QStringLiteral("Sex"),
                                     QStringLiteral("BornDate"),  QStringLiteral("PoliticsInfo"),
                                     QStringLiteral("HouseholderName"), QStringLiteral("HomeAddress")};
    QSet<qint64> have;
    db::Field& sid = rows.fieldByName(QStringLiteral("StudentID"));
    for (int r = 0; r < rows.rowCount(); ++r)
        have.insert(rows.valueAt(r, sid.index()).toLongLong());
    int made = 0;
    for (students.first(); !students.eof(); students.next()) {
        const qint64 id = students.fieldByName(QStringLiteral("ID")).asLargeInt();
        if (have.contains(id))
            continue;
        rows.append();
        for (const QString& c : cols) {
            db::Field* target = rows.findField(c);
            if (!target)
                continue;
            // Two columns are named differently in the two tables; the others are copied under
            // their own name. Columns missing on either side are passed over, and a null source
            // leaves the new field untouched.
            const QString from = c == QLatin1String("StudentID") ? QStringLiteral("ID")
                : c == QLatin1String("StuName")                  ? QStringLiteral("Name")
                                                                 : c;
            if (db::Field* source = students.findField(from); source && !source->isNull())
                target->setValue(source->value());
        }
        rows.post();
        // Covers a student who appears twice in the source, who would otherwise get two rows.
        have.insert(id);
        ++made;
    }
    return made;
}

QColor CardReadOnlyColor() { return QColor(209, 223, 224); }

ui::GridColumn CardColumn(const QString& field, const QString& title, bool readOnly, Qt::Alignment align)
{
    ui::GridColumn c;
    c.fieldName = field;
    c.title = title;
    c.readOnly = readOnly;
    if (readOnly)
        c.color = CardReadOnlyColor();
    c.alignment = align;
    c.titleAlignment = Qt::AlignCenter;
    // A title of 4 characters gives 4 * 14 + 16 = 72, while one of 2 gives 44 and is raised to 64.
    // StudentNo is widened to at least 128 below.
    c.width = std::max(64, int(title.size()) * 14 + 16); // the whole caption in view
    if (field == QLatin1String("StudentNo"))
        c.width = std::max(c.width, 20 * 6 + 8); // a whole number of its 20 characters
    return c;
}

// The after-post and data-change notifications of the rows.
class TCardFrameF::Watch : public db::DatasetObserver {
public:
    Watch(TCardFrameF* w, db::Dataset& ds) : w_(w), ds_(&ds) { ds.addObserver(this); }
    ~Watch() override
    {
        if (ds_)
            ds_->removeObserver(this);
    }
    void rowChanged(db::Dataset&, int) override { changed(); }
    void rowInserted(db::Dataset&, int) override { changed(); }
    void rowRemoved(db::Dataset&, int) override { changed(); }
    // Needed besides the row events, because cancelling or posting an edit changes the state and
    // may put the modified flag back.
    void stateChanged(db::Dataset&) override { changed(); }
    // The dataset may go before this observer; clearing the pointer keeps the destructor from
    // calling into it.
    void datasetDestroyed(db::Dataset&) override { ds_ = nullptr; }

private:
    // A value typed into a row not yet posted is a change too; a cancelled one is none.
    void changed()
    {
        // While the window loads, rows come and go by its own doing, and those events must not
        // enable the save button.
        if (w_->loading_ || !w_->rows_.active())
            return;
        const bool editing = w_->rows_.state() == db::Dataset::State::Edit
            || w_->rows_.state() == db::Dataset::State::Insert;
        // Three cases: recorded changes or a touched open row set the flag; no changes and no open
        // row clear it; a row just opened for editing and not yet touched leaves it as it was.
        if (w_->rows_.changeCount() > 0 || (editing && w_->rows_.modified()))
            w_->setModified(true);
        else if (!editing && w_->modified_)
            w_->setModified(false);
    }
    TCardFrameF* w_;
    db::Dataset* ds_;
};

// Builds the widgets and connects the commands but loads nothing; start() does that. The data
// module LDmlF must exist, since both datasets use its shared connection. The options decide the
// shape: without studentList there is no list, send button or context menu, and one grid stands
// alone where several become tabs.
TCardFrameF::TCardFrameF(Options options, QWidget* owner)
    : QDialog(owner), opt_(std::move(options)), students_(&LDmlF->ADOConnShared)
{
    setObjectName(opt_.objectName);
    setWindowTitle(opt_.title);
    ui::fillScreen(*this);
    rows_.setConnection(&LDmlF->ADOConnShared);

    auto* l = NewBareLayout(this);
    ToolBar1 = NewToolBar(this);
    AddEnterActions(ToolBar1, ToolButton1, ToolButton2);
    if (opt_.studentList)
        ToolButton01 = AddHintAction(ToolBar1, "ToolButton01", QStringLiteral("发送"), QStyle::SP_ArrowForward);
    fw::addHintActions(ToolBar1, {
        {&ToolButton03, "ToolButton03", QStringLiteral("删除"), QStyle::SP_TrashIcon},
        {&ToolButton04, "ToolButton04", opt_.batchHint, QStyle::SP_FileDialogListView},
        {},
        {&ToolButton06, "ToolButton06", QStringLiteral("撤消所有修改"), QStyle::SP_DialogResetButton},
        {&ToolButton05, "ToolButton05", QStringLiteral("撤消"), QStyle::SP_ArrowBack},
        {&ToolButton07, "ToolButton07", QStringLiteral("保存"), QStyle::SP_DialogSaveButton},
        {},
        {&ToolButton08, "ToolButton08", QStringLiteral("数据过滤"), QStyle::SP_FileDialogContentsView},
        {&ToolButton09, "ToolButton09", opt_.printButton ? QStringLiteral("数据打印") : opt_.exportHint,
         opt_.printButton ? QStyle::SP_FileIcon : QStyle::SP_ArrowUp},
        {&ToolButton10, "ToolButton10", QStringLiteral("字体"), QStyle::SP_FileDialogDetailedView},
    });
    AddHelpExit(ToolBar1, ToolButton11, "ToolButton11", ToolButton12, "ToolButton12");
    // the batch input wizards come with their own windows; until then the command stays off
    ToolButton04->setEnabled(false);
    ToolButton04->setStatusTip(opt_.batchHint + QStringLiteral("：批量录入向导尚未提供。"));
    ToolButton06->setEnabled(false);
    ToolButton05->setEnabled(false);
    ToolButton07->setEnabled(false);
    // A workbook handler takes this command whichever caption the button has. Without one, an
    // export button is switched off.
    if (opt_.workbook)
        connect(ToolButton09, &QAction::triggered, this, [this] { opt_.workbook(); });
    else if (!opt_.printButton)
        ToolButton09->setEnabled(false);
    l->addWidget(ToolBar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(split);
    auto* right = new QSplitter(Qt::Vertical, split);
    if (opt_.studentList) {
        ListView1 = new ui::ListView(right);
        ListView1->setObjectName(QStringLiteral("ListView1"));
        ListView1->setMultiSelect(true);
        ListView1->setImages({style()->standardIcon(QStyle::SP_DirHomeIcon),
                              style()->standardIcon(QStyle::SP_MessageBoxInformation),
                              style()->standardIcon(QStyle::SP_DirLinkIcon)});
        ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        if (opt_.grids.size() > 1) {
            QMenu* a1 = PopupMenu1->addMenu(QStringLiteral("发送到"));
            a1->setObjectName(QStringLiteral("A1"));
            for (size_t i = 0; i < opt_.grids.size(); ++i) {
                QAction* n = a1->addAction(opt_.grids[i].caption);
                n->setObjectName(QStringLiteral("N%1").arg(i + 1));
                // Tags count from 1 while page_ counts from 0, so the entry for page 0 carries 1.
                // The menu enables just the entry of the page in view, because rows_ holds the
                // rows of that page alone.
                n->setData(int(i + 1));
                connect(n, &QAction::triggered, this, [this, i] { SendTo(int(i + 1)); });
            }
            connect(PopupMenu1, &QMenu::aboutToShow, this, [this, a1] {
                for (QAction* n : a1->actions())
                    n->setEnabled(n->data().toInt() == page_ + 1);
            });
        }
        QAction* n5 = PopupMenu1->addAction(QStringLiteral("全选"));
        n5->setObjectName(QStringLiteral("N5"));
        connect(n5, &QAction::triggered, this, [this] { checkAll(true); });
        QAction* n6 = PopupMenu1->addAction(QStringLiteral("全清"));
        n6->setObjectName(QStringLiteral("N6"));
        connect(n6, &QAction::triggered, this, [this] { checkAll(false); });
        if (opt_.grids.size() == 1) {
            QAction* a1 = PopupMenu1->addAction(opt_.sendMenuCaption);
            a1->setObjectName(QStringLiteral("A1"));
            connect(a1, &QAction::triggered, this, [this] { SendTo(1); });
        }
        connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            if (!ListView1->hasPlaceholder())
                PopupMenu1->popup(ListView1->mapToGlobal(p));
        });
        ListView1->installEventFilter(this);
    }
    // All grids show the same rows_; they differ in columns, and selectPage() fills rows_ from
    // another view when the page changes. This is why unsaved edits must be settled before a page
    // is left.
    auto makeGrid = [this](const CardGridDef& d, QWidget* parent, int index) {
        auto* g = new ui::DBGrid(parent);
        g->setObjectName(QStringLiteral("DBGrid%1").arg(index + 1));
        g->setDataset(&rows_);
        g->setColumns(d.columns);
        g->setAllowDelete(false);
        g->setEnterMode(ui::DBGrid::EnterMode::Right);
        g->setEnterWrapColumn(ui::DBGrid::FirstEditable);
        // The popup offers the codes of the clicked column and does nothing for a column without
        // any. The code is taken from the action's data, not its caption, and exec() returns null
        // when the menu is dismissed.
        connect(g, &QAbstractItemView::doubleClicked, this, [this, g](const QModelIndex& ix) {
            const QStringList codes = codesFor(ix.column());
            if (codes.isEmpty())
                return;
            PopupCol->clear();
            for (const QString& c : codes)
                PopupCol->addAction(c)->setData(c);
            if (QAction* a = PopupCol->exec(QCursor::pos()))
                PickCode(ix.row(), ix.column(), a->data().toString());
            (void)g;
        });
        grids_.push_back(g);
        return g;
    };
    if (opt_.grids.size() > 1) {
        Page = new QTabWidget(right);
        Page->setObjectName(QStringLiteral("Page"));
        for (size_t i = 0; i < opt_.grids.size(); ++i)
            Page->addTab(makeGrid(opt_.grids[i], Page, int(i)), opt_.grids[i].caption);
        Page->tabBar()->installEventFilter(this);
        // Connected after the tabs are added, because QTabWidget already reports a current page
        // when it gets its first tab.
        connect(Page, &QTabWidget::currentChanged, this, [this](int i) {
            if (i != page_)
                selectPage(i);
        });
    } else {
        makeGrid(opt_.grids.front(), right, 0);
    }
    // The last child of the splitter is the grid or the tabs: index 1 below a student list, index
    // 0 without one.
    right->setStretchFactor(right->count() - 1, 3);
    split->setStretchFactor(1, 1);
    l->addWidget(split, 1);

    PopupCol = new QMenu(this);
    PopupCol->setObjectName(QStringLiteral("PopupCol"));

    StatusBar1 = AddTwoPanelStatus(l, StatusPanel0, "StatusPanel0", 225, StatusPanel1, "StatusPanel1");
    StatusPanel1->setMinimumWidth(100);

    // The card editors tell a failed command under the prompter's own caption.
    auto guarded = [this](QAction* a, auto fn) {
        // An exception must not travel through Qt's event delivery, so it is caught here and
        // shown. The function is captured by value, since the local one is gone when the
        // constructor returns.
        connect(a, &QAction::triggered, this, [fn] {
            try {
                fn();
            } catch (const std::exception& e) {
                ui::error(QString::fromUtf8(e.what()));
            }
        });
    };
    // Keeps the two buttons opposite to each other and sets all grids, so that a page opened later
    // moves the same way.
    auto mode = [this](bool down) {
        ToolButton1->setChecked(!down);
        ToolButton2->setChecked(down);
        for (ui::DBGrid* g : grids_)
            g->setEnterMode(down ? ui::DBGrid::EnterMode::Down : ui::DBGrid::EnterMode::Right);
    };
    connect(ToolButton1, &QAction::triggered, this, [mode] { mode(false); });
    connect(ToolButton2, &QAction::triggered, this, [mode] { mode(true); });
    if (ToolButton01)
        guarded(ToolButton01, [this] { Send(); });
    guarded(ToolButton03, [this] { DeleteRow(); });
    guarded(ToolButton04, [this] { BatchInput(); });
    guarded(ToolButton06, [this] { UndoAll(); });
    guarded(ToolButton05, [this] { UndoLast(); });
    guarded(ToolButton07, [this] { Save(); });
    guarded(ToolButton08, [this] { Filter(); });
    connect(ToolButton10, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, activeGrid()->font(), this);
        if (ok)
            activeGrid()->setFont(f);
    });
    connect(ToolButton11, &QAction::triggered, this, [this] {
        if (!LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
            ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
    });
    // Goes through the overridden reject(), so leaving by the toolbar asks about unsaved data too.
    connect(ToolButton12, &QAction::triggered, this, &QDialog::reject);

}

// The first node is loaded once the window is whole, so that the window's own loading steps run.
void TCardFrameF::start()
{
    ready_ = false;
    if (opt_.batchWizard) {
        ToolButton04->setEnabled(true);
        ToolButton04->setStatusTip(opt_.batchHint);
    }
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    // Attached before the first node is loaded; loading_ silences it during that load.
    watch_ = std::make_unique<Watch>(this, rows_);
    ready_ = true;
    QTreeWidgetItem* leaf = TreeView1->topLevelItemCount() ? TreeView1->topLevelItem(0) : nullptr;
    while (leaf && leaf->childCount())
        leaf = leaf->child(0);
    // Connected after the tree is built, so that building it loads nothing; selecting the leaf
    // below then triggers the first load. A refused change puts the selection back, and selecting
    // the node already loaded does nothing.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
        if (!ready_ || !cur || cur == node_)
            return;
        // takeOpenEdit() has to come first: storing the text of an open cell can set modified_,
        // which is read right after it. The question is thus also asked for a value still being
        // typed.
        if (!takeOpenEdit() || (modified_ && !leaveQuestion(opt_.nodePrompt.isEmpty()
                                            ? QStringLiteral("【") + activeDef().caption
                                                  + QStringLiteral("】表数据已更改，您要保存当前数据吗？")
                                            : opt_.nodePrompt))) {
            // Without the blocker, going back to the previous node would run this handler again.
            QSignalBlocker b(TreeView1);
            TreeView1->setCurrentItem(prev);
            return;
        }
        loadNode(ui::TreeView::asNode(cur));
    });
    if (leaf) {
        for (QTreeWidgetItem* up = leaf->parent(); up; up = up->parent())
            up->setExpanded(true);
        TreeView1->setCurrentItem(leaf);
        leaf->setExpanded(true);
    }
    setModified(false);
    // Cleared last, so that the calls above still count as the initial state when
    // refreshEnablesOnlyOnChange is set.
    enablesInitial_ = false;
}

TCardFrameF::~TCardFrameF()
{
    // The observer goes first: it refers to this window and to rows_, and must not be told of
    // changes while the rest is taken down. The node data is freed by hand while the tree still
    // exists.
    watch_.reset();
    if (ListView1)
        ListView1->clear();
    TreeView1->freeNodeData();
}

// Setting the current item runs the tree's handler, so a programmatic choice asks about unsaved
// data just as a click does. Null is ignored.
void TCardFrameF::selectNode(ui::TreeNode* node)
{
    if (node)
        TreeView1->setCurrentItem(node);
}

// The question is put before page_ changes, because activeDef() must still name the page being
// left and Save() must still write to its table. If the user stays, the tab is put back with
// signals blocked. An empty unitCode_ means that no node is loaded yet, so there is nothing to
// fetch.
void TCardFrameF::selectPage(int index)
{
    if (index == page_ || index < 0 || index >= int(grids_.size()))
        return;
    if (!takeOpenEdit() || (modified_ && !leaveQuestion(QStringLiteral("【") + activeDef().caption
                                    + QStringLiteral("】表数据已更改，您要保存当前数据吗？")))) {
        if (Page) {
            QSignalBlocker b(Page);
            Page->setCurrentIndex(page_);
        }
        return;
    }
    page_ = index;
    if (Page && Page->currentIndex() != index) {
        QSignalBlocker b(Page);
        Page->setCurrentIndex(index);
    }
    if (!unitCode_.isEmpty()) {
        statement_ = CardRowsStatement(activeDef().view, unitCode_);
        reloadRows(statement_);
    }
}

bool TCardFrameF::takeOpenEdit()
{
    // a tool button takes no focus, so the text of an open cell editor is still in it
    for (ui::DBGrid* g : grids_)
        if (g->isEditing() && !g->postEdit())
            return false;
    return true;
}

// Returns true when the caller may go on. "No" leaves the edits in rows_ and relies on the caller
// to drop them by reloading or closing. "Yes" goes on only if Save() succeeded, and an exception
// from it is shown and counts as a refusal.
bool TCardFrameF::leaveQuestion(const QString& text)
{
    switch (ui::askCancel(text, Title)) {
    case ui::Answer::Yes:
        // a save that fails keeps the page, the node and the edits
        try {
            return Save();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
            return false;
        }
    case ui::Answer::No:
        return true;
    case ui::Answer::Cancel:
        break;
    }
    return false;
}

// A node without class info is ignored and the present listing stays. The students are opened
// before the rows, since the list and the status text are drawn from them. The hook
// afterNodeLoaded() runs with loading_ set, so rows it touches do not mark the window as modified.
void TCardFrameF::loadNode(ui::TreeNode* node)
{
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return;
    node_ = node;
    unitCode_ = info->UnitCode;
    nodeKind_ = info->CodeKind;
    statement_ = CardRowsStatement(activeDef().view, unitCode_);
    loading_ = true;
    students_.close();
    students_.setSql(CardStudentsStatement(unitCode_, opt_.withAbsent));
    students_.open();
    fillStudentList();
    reloadRows(statement_);
    loading_ = true;
    afterNodeLoaded(node);
    loading_ = false;
    setModified(false);
    updateStatus();
}

void TCardFrameF::fillStudentList()
{
    if (!ListView1)
        return;
    ui::WaitCursor wait;
    ListView1->clear();
    int n = 0;
    for (students_.first(); !students_.eof(); students_.next()) {
        ui::ListItem it;
        it.caption = students_.fieldByName(QStringLiteral("Name")).asString();
        it.imageIndex = students_.fieldByName(QStringLiteral("Sex")).asString() == QStringLiteral("女") ? 2 : 0;
        // The item keeps the student's ID as text; Send() uses it to find the record again and
        // OneStudent() to build its query.
        it.data = std::make_shared<QString>(students_.fieldByName(QStringLiteral("ID")).asString());
        ListView1->addItem(std::move(it));
        ++n;
    }
    // An empty list shows a placeholder line, so the check boxes and the send button are taken
    // away with the students.
    ListView1->setCheckBoxes(n > 0);
    if (ToolButton01)
        ToolButton01->setEnabled(n > 0);
    if (n == 0)
        ListView1->setPlaceholder(QStringLiteral("没有学生"));
}

// Puts the given statement into rows_ without storing it in statement_, which lets Filter() and
// Save() reload a narrowed listing while the unfiltered statement is kept.
void TCardFrameF::reloadRows(const QString& sql)
{
    // loadNode() calls this with loading_ already set, so the old value is restored instead of
    // false; otherwise the flag would end too early there.
    const bool was = loading_;
    loading_ = true;
    rows_.close();
    rows_.setCommandText(sql);
    rows_.open();
    rows_.setIndexFieldNames(QStringLiteral("StudentNo"));
    loading_ = was;
    setModified(false);
    refreshEnables();
    updateStatus();
}

// Loading may clear the flag but not set it. Undo, undo all and save are enabled together with it,
// while delete and batch input depend on the rows and are renewed separately.
void TCardFrameF::setModified(bool on)
{
    if (loading_ && on)
        return;
    const bool changed = on != modified_;
    modified_ = on;
    ToolButton05->setEnabled(on);
    ToolButton06->setEnabled(on);
    ToolButton07->setEnabled(on);
    if (!opt_.refreshEnablesOnlyOnChange || changed)
        refreshEnables();
}

void TCardFrameF::refreshEnables()
{
    // the health editor keeps both enabled until its state first changes
    if (opt_.refreshEnablesOnlyOnChange && enablesInitial_)
        return;
    // Delete needs a row; batch input needs a row and a wizard. A closed table leaves both buttons
    // as they are.
    if (rows_.active()) {
        const bool any = rows_.recordCount() > 0;
        ToolButton03->setEnabled(any);
        ToolButton04->setEnabled(any && opt_.batchWizard);
    }
}

// A null hint leaves the second panel alone, whereas an empty one clears it. The first panel is
// renewed on each call.
void TCardFrameF::updateStatus(const QString& hint)
{
    StatusPanel0->setText(UnitCountText(node_ ? node_->text(0) : QString(), students_));
    if (!hint.isNull())
        StatusPanel1->setText(hint);
}

void TCardFrameF::checkAll(bool on)
{
    if (!ListView1 || ListView1->hasPlaceholder())
        return;
    for (int i = 0; i < ListView1->count(); ++i) {
        // The mark is set directly in the item, so the list has to be told of each change to
        // redraw it.
        ListView1->item(i).checked = on;
        ListView1->itemChanged(i);
    }
}

// The tag is the page number counted from 1: on page 0, tag 1 passes and tag 2 is ignored. Only a
// node of CodeKind 1 may send; a unit above the classes gets the message instead.
void TCardFrameF::SendTo(int tag)
{
    if (tag != page_ + 1)
        return;
    if (nodeKind_ != 1) {
        ui::info(QStringLiteral("你选择的不是班级结点，只有选择班级结点才能发送数据！"), Title);
        return;
    }
    Send();
}

// Appends a row for each checked student and posts it to rows_; the database sees nothing before
// Save(). A student no longer found in students_ is passed over. If a row fails, that one is
// cancelled and the loop ends, while the rows posted before it stay.
void TCardFrameF::Send()
{
    if (!ListView1 || ListView1->hasPlaceholder())
        return;
    try {
        for (int i = 0; i < ListView1->count(); ++i) {
            const ui::ListItem& it = ListView1->item(i);
            if (!it.checked || !it.data)
                continue;
            if (!students_.locate(QStringLiteral("ID"), *it.dataAs<QString>()))
                continue;
            rows_.append();
            rows_.fieldByName(QStringLiteral("StudentID")).setAsString(students_.fieldByName(QStringLiteral("ID")).asString());
            rows_.fieldByName(QStringLiteral("StuName")).setAsString(students_.fieldByName(QStringLiteral("Name")).asString());
            rows_.fieldByName(QStringLiteral("StudentNo")).setAsString(students_.fieldByName(QStringLiteral("StudentNo")).asString());
            rows_.fieldByName(QStringLiteral("ClassID")).setAsString(students_.fieldByName(QStringLiteral("ClassID")).asString());
            // The hook adds the window's own fields before the post, while the new row is still
            // open and both tables stand on this student.
            fillSent(rows_, students_);
            rows_.post();
        }
    } catch (const std::exception&) {
        if (rows_.state() == db::Dataset::State::Insert)
            rows_.cancel();
        ui::info(QStringLiteral("新增数据出错,请重新操作!"), Title);
    }
}

// Narrows the grid to one student by a new statement_. Filter() then works within that student's
// rows until another node or page is loaded. The placeholder has no data and is ignored.
void TCardFrameF::OneStudent(int listRow)
{
    if (!ListView1 || listRow < 0 || listRow >= ListView1->count() || !ListView1->item(listRow).data)
        return;
    const qint64 id = ListView1->item(listRow).dataAs<QString>()->toLongLong();
    // the ID comes from the database, a number
    statement_ = QStringLiteral("Select * From ") + db::quoteName(activeDef().view)
        + QStringLiteral(" Where StudentID=") + QString::number(id);
    reloadRows(statement_);
}

// Removes the row from rows_ only; the deletion reaches the database with Save() and can be undone
// until then.
void TCardFrameF::DeleteRow()
{
    if (rows_.active() && rows_.recordCount() > 0)
        rows_.remove();
}

void TCardFrameF::UndoLast()
{
    rows_.undoLastChange(true);
    // With two changes recorded, taking back one leaves the window modified; taking back the
    // second clears the flag and the buttons.
    setModified(rows_.changeCount() > 0);
}

void TCardFrameF::UndoAll()
{
    rows_.cancelUpdates();
    setModified(false);
}

// Returns true also when nothing had changed, so that leaving a node or page can go on. The order
// matters: the text in an open cell goes to the row, the row is posted, and only then is the
// change count meaningful. A failed save leaves rows_ and its changes in place for another try.
// Posting may throw; the toolbar command and leaveQuestion() both catch that.
bool TCardFrameF::Save()
{
    if (!takeOpenEdit())
        return false;
    if (rows_.active() && (rows_.state() == db::Dataset::State::Edit || rows_.state() == db::Dataset::State::Insert))
        rows_.post();
    if (rows_.changeCount() == 0)
        return true;
    QStringList skip = CardStudentColumns() + opt_.skipFields;
    if (!ApplyCardChanges(LDmlF->ADOConnShared, rows_, tableName(), skip)) {
        ui::info(QStringLiteral("数据未能成功保存！"), Title);
        return false;
    }
    // The table's own command is reused in place of statement_, so a filter in force survives the
    // save. The reload also fetches the IDs of newly added rows.
    const QString sql = rows_.commandText();
    setModified(false);
    reloadRows(sql);
    return true;
}

// Finds the codes by the column's title, not its field name, so changing the caption of such a
// column cuts it off from its codes. The query is shared through the data module and is closed
// before the parameter changes and again after reading. A column not listed in codeColumns gives
// an empty list, which means no popup.
QStringList TCardFrameF::codesFor(int column) const
{
    const auto& cols = activeGrid()->datasetModel()->columns();
    if (column < 0 || column >= int(cols.size()) || !activeDef().codeColumns.contains(cols[size_t(column)].fieldName))
        return {};
    db::Query& q = LDmlF->ADOQyCodes;
    q.close();
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(cols[size_t(column)].title);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("CodeValue")).asString();
    q.close();
    return out;
}

void TCardFrameF::PickCode(int row, int column, const QString& code)
{
    const auto& cols = activeGrid()->datasetModel()->columns();
    if (column < 0 || column >= int(cols.size()) || row < 0 || row >= rows_.recordCount())
        return;
    // Record numbers start at 1 and grid rows at 0, so row 0 is record 1.
    rows_.setRecNo(row + 1);
    rows_.edit();
    rows_.fieldByName(cols[size_t(column)].fieldName).setAsString(code);
    rows_.post();
}

void TCardFrameF::Filter()
{
    const auto condition = RunFilterDialog(this, LDmlF->TempPath + opt_.filterFile,
                                           [this](TLFilterF& f) { f.AddGridFields(activeGrid()); });
    // The condition is joined to statement_, which stays unfiltered, so a second filter replaces
    // the first instead of narrowing it further. A dialog left without a condition changes
    // nothing.
    if (condition)
        reloadRows(JoinCondition(statement_, *condition));
}

void TCardFrameF::BatchInput()
{
    if (!rows_.active() || rows_.recordCount() == 0) {
        ui::info(QStringLiteral("没有学生，不能进行批量录入！"), Title);
        return;
    }
    // A row that was added but not yet saved has a null ID. The scan reads by row number, so the
    // current record does not move.
    db::Field& id = rows_.fieldByName(QStringLiteral("ID"));
    bool unsaved = false;
    for (int r = 0; r < rows_.rowCount(); ++r)
        if (rows_.isNullAt(r, id.index()))
            unsaved = true;
    if (unsaved) {
        ui::info(QStringLiteral("有新增学生，必须先保存才能进行批量录入！"), Title);
        return;
    }
    openBatchWizard();
}

void TCardFrameF::openBatchWizard()
{
    if (!opt_.batchWizard)
        return;
    std::unique_ptr<QDialog> w = opt_.batchWizard(this);
    ui::showModal(*w);
    // The wizard is destroyed before the changes are counted, so whatever its destructor does to
    // rows_ is included.
    w.reset(); // the grid follows the rows again
    if (rows_.changeCount() > 0)
        setModified(true);
}

void TCardFrameF::reject()
{
    // the close box, Escape and "退出" all come here
    if (!takeOpenEdit() || (modified_ && !leaveQuestion(opt_.closePrompt)))
        return;
    QDialog::reject();
}

bool TCardFrameF::eventFilter(QObject* o, QEvent* e)
{
    // The double click is consumed here, so the list does not handle it further. Status tips are
    // only copied to the panel and then go on their usual way.
    if (ListView1 && o == ListView1 && e->type() == QEvent::MouseButtonDblClick) {
        OneStudent(ListView1->currentRow());
        return true;
    }
    if (e->type() == QEvent::StatusTip)
        updateStatus(static_cast<QStatusTipEvent*>(e)->tip());
    return QDialog::eventFilter(o, e);
}

} // namespace rolvane
