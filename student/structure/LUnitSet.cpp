/*
 * Builds the window that shows the XClassStru hierarchy as a tree, with the children of the
 * current node in a list beside it, and carries out creating, renaming and deleting there. A
 * change of tree node runs nodeChanged and listChildren, which refill the list from ADOQyClassSet
 * by parent code. Edits are written to the table first and then patched into tree and list in
 * place, so the views must be kept in step by hand. Tree nodes and list rows hold separate
 * TClassTreeNodeInfo objects matched by ID. Two small dialogs supply the top unit's name and a new
 * category's name and class count.
 */
#include "student/structure/LUnitSet.h"

#include "framework/helpers/DialogRows.h"
#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/structure/DGrdInfo.h"
#include "student/structure/LClsInfo.h"
#include "student/shell/ListWindowParts.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QListView>
#include <QTreeView>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace rolvane {

namespace {
// The caption editor of the icon view: as wide as its text with room to type on, never narrower
// than the item (the item's text rect is cut to the text).
class RenameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class places the editor first; its rectangle supplies the top, the height and a
    // minimum width, and the code below changes the horizontal extent alone.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        QRect r = editor->geometry();
        // Text width plus four average characters plus 8 pixels: a 60 pixel caption in a font
        // averaging 7 needs 60 + 28 + 8 = 96. The widest of this, the default editor and the item
        // wins.
        const int need = editor->fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString())
            + 4 * editor->fontMetrics().averageCharWidth() + 8;
        const int w = std::max({r.width(), option.rect.width(), need});
        // Centred on the item but kept inside the view's left edge: a 96 pixel editor over an 80
        // pixel item at x = 0 would start at 39 - 48 = -9 and is moved to 0. setLeft also changes
        // the width, so setWidth has to follow it.
        r.setLeft(std::max(0, option.rect.center().x() - w / 2));
        r.setWidth(w);
        editor->setGeometry(r);
    }
};
} // namespace

// TDSetNewUnitCountF::accept and TNoRuleDialog::showSelectedNode test this for null before reading
// the list or the selection through it.
TLUnitSetF* LUnitSetF = nullptr;

namespace {

const QString EmptyList = QStringLiteral("没有分类或班级！");
// Counted in QString units. The dialogs enforce it as the edit box limit; newUnit and finishRename
// check it themselves because generated names and list captions do not pass through those boxes.
constexpr int UnitNameLength = 50; // XClassStru.UnitCode_c

// Dereferences LDmlF, so the data module has to exist whenever a command runs.
db::Connection* conn() { return &LDmlF->ADOConnShared; }

// List pictures: 0 category, 1 class, 2 the empty-list item, 3 school.
int listImage(int codeKind) { return codeKind == -1 ? 3 : codeKind; }

// Reads the row the dataset stands on, so the caller must have positioned it; the query has to
// deliver these six columns. OverDate is carried along for the dialogs that work from the selected
// item.
std::shared_ptr<TClassTreeNodeInfo> infoOf(const db::Dataset& q)
{
    auto info = std::make_shared<TClassTreeNodeInfo>();
    info->ID = q.fieldByName(QStringLiteral("ID")).asInteger();
    info->UnitCode = q.fieldByName(QStringLiteral("UnitCode")).asString();
    info->ParentCode = q.fieldByName(QStringLiteral("ParentCode")).asString();
    info->CodeLevel = q.fieldByName(QStringLiteral("CodeLevel")).asInteger();
    info->CodeKind = q.fieldByName(QStringLiteral("CodeKind")).asInteger();
    info->OverDate = q.fieldByName(QStringLiteral("OverDate")).asDate();
    return info;
}

} // namespace

// The order matters here: widgets first, then the connections, then the tree, and the first
// listing last, since listing uses the list, the dataset and the saved statement.
TLUnitSetF::TLUnitSetF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LUnitSetF"));
    setWindowTitle(QStringLiteral("班级机构设置"));
    auto* l = NewBareLayout(this);

    ToolBar1 = NewToolBar(this);
    auto tool = [this](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        return AddHintAction(ToolBar1, name, hint, icon);
    };
    ToolButton1 = tool("ToolButton1", QStringLiteral("学校属性"), QStyle::SP_ComputerIcon);
    ToolBar1->addSeparator();
    ToolButton2 = tool("ToolButton2", QStringLiteral("新分类"), QStyle::SP_FileDialogNewFolder);
    ToolButton3 = tool("ToolButton3", QStringLiteral("新班级"), QStyle::SP_FileIcon);
    ToolButton4 = tool("ToolButton4", QStringLiteral("删除所选项目"), QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    ToolButton5 = tool("ToolButton5", QStringLiteral("年级属性"), QStyle::SP_FileDialogDetailedView);
    ToolButton6 = tool("ToolButton6", QStringLiteral("班级属性"), QStyle::SP_FileDialogInfoView);
    ToolButton7 = tool("ToolButton7", QStringLiteral("上一级"), QStyle::SP_FileDialogToParent);
    ToolBar1->addSeparator();
    ToolButton8 = tool("ToolButton8", QStringLiteral("帮助"), QStyle::SP_DialogHelpButton);
    ToolButton9 = tool("ToolButton9", QStringLiteral("返回"), QStyle::SP_DialogCloseButton);
    l->addWidget(ToolBar1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = NewClassTree(split, false);
    ListView1 = new ui::ListView(split);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Icon);
    // The positions are the picture numbers: listImage returns 0, 1 or 3 and the empty-list row
    // uses 2, so reordering the icons changes what the rows show.
    ListView1->setImages({style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon),
                          style()->standardIcon(QStyle::SP_MessageBoxInformation),
                          style()->standardIcon(QStyle::SP_ComputerIcon)});
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setCaptionEditing(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    FillListSplitter(split, TreeView1, ListView1, 200, 400);
    l->addWidget(split, 1);

    StatusBar1 = NewStatusPanel(this);
    l->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The shortcuts are tied to the list and its child widgets, so Insert or Del pressed while the
    // tree has the focus does not trigger them.
    auto item = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
        return AddMenuItem(PopupMenu1, name, text, ListView1, Qt::WidgetWithChildrenShortcut, key);
    };
    N_TopNode = item("N_TopNode", QStringLiteral("教委属性(&F)"));
    PopupMenu1->addSeparator();
    N_NewCategory = item("N_NewCategory", QStringLiteral("新建分类(&T)"), QKeySequence(Qt::Key_Insert));
    N_NewClass = item("N_NewClass", QStringLiteral("新建班级(&C)"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    N_Delete = item("N_Delete", QStringLiteral("删除(&D)"), QKeySequence(Qt::Key_Delete));
    PopupMenu1->addSeparator();
    N_GradeInfo = item("N_GradeInfo", QStringLiteral("年级属性(&G)"));
    N_ClassInfo = item("N_ClassInfo", QStringLiteral("班级属性(&I)"));
    PopupMenu1->addSeparator();
    N_Up = item("N_Up", QStringLiteral("上一级"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    // F2 has no menu entry; the action is attached to the list just to give it the shortcut.
    auto* rename = new QAction(this);
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ListView1->addAction(rename);

    // Tool button and menu entry of the same command both go through guarded, so the two behave
    // alike, errors included.
    auto run = [this](QAction* a, void (TLUnitSetF::*command)()) {
        connect(a, &QAction::triggered, this, [this, command] { guarded(command); });
    };
    run(ToolButton1, &TLUnitSetF::topNodeProperties);
    run(N_TopNode, &TLUnitSetF::topNodeProperties);
    run(ToolButton2, &TLUnitSetF::newCategory);
    run(N_NewCategory, &TLUnitSetF::newCategory);
    run(ToolButton3, &TLUnitSetF::newClass);
    run(N_NewClass, &TLUnitSetF::newClass);
    run(ToolButton4, &TLUnitSetF::deleteSelected);
    run(N_Delete, &TLUnitSetF::deleteSelected);
    run(ToolButton5, &TLUnitSetF::gradeAttributes);
    run(N_GradeInfo, &TLUnitSetF::gradeAttributes);
    run(ToolButton6, &TLUnitSetF::classAttributes);
    run(N_ClassInfo, &TLUnitSetF::classAttributes);
    // The toolbar takes no focus: a caption still being edited is ended first, so the click counts.
    connect(ToolButton7, &QAction::triggered, this, [this] {
        endCaptionEdit();
        guarded(&TLUnitSetF::goUp);
    });
    run(N_Up, &TLUnitSetF::goUp);
    run(ToolButton8, &TLUnitSetF::showHelp);
    run(rename, &TLUnitSetF::renameSelected);

    connect(ToolButton9, &QAction::triggered, this, &QDialog::reject);
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, &TLUnitSetF::activateItem);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });
    // Moving the selection ends the editing state, which gives Del back to the delete command.
    connect(ListView1, &ui::ListView::selectionChanged, this, [this] { setEditing(false); });
    connect(TreeView1, &ui::TreeView::nodeChanged, this, &TLUnitSetF::nodeChanged);
    // Refusing the edit for a row without data keeps the empty-list text from being renamed.
    ListView1->onEditing = [this](int row) {
        if (!ListView1->item(row).data)
            return false;
        setEditing(true);
        return true;
    };
    // The state is reset before finishRename, so it is cleared even when the new name is refused.
    ListView1->onEdited = [this](int row, QString& text) {
        setEditing(false);
        return finishRename(row, text);
    };
    // Has to be installed before the loop below, which connects to whatever delegate the view
    // holds at that moment.
    ListView1->iconView()->setItemDelegate(new RenameDelegate(ListView1->iconView()));
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ListView1->reportView()),
                                 static_cast<QAbstractItemView*>(ListView1->iconView())}) {
        // Covers an edit given up with Esc, where no text is committed and the delegate just
        // closes its editor. Repeating setEditing(false) after a normal end does no harm.
        connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { setEditing(false); });
        // Enter on the list acts as a double click; in the caption editor it ends the rename, which
        // a shortcut would take from it.
        v->installEventFilter(this);
    }

    resize(640, 440);

    // Saved before the first listChildren call replaces the statement; the destructor puts it back
    // for other users of the dataset.
    previousSql_ = LDmlF->ADOQyClassSet.sql().text();
    // Keeps nodeChanged from querying the children of nodes that become current while the tree is
    // still being filled.
    treeReady_ = false;
    BuildClassTree(conn(), TreeView1, 1);
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        TreeView1->setImageIndex(TreeView1->topLevelItem(i), 0);
    // From here on a change of node lists its children; setting it after selectNode would leave
    // the list blank.
    treeReady_ = true;
    if (TreeView1->topLevelItemCount() > 0) {
        ui::TreeNode* first = ui::TreeView::asNode(TreeView1->topLevelItem(0));
        first->setExpanded(true);
        selectNode(first);
    }
}

// Node and row data are released while both views still exist, as Qt deletes the child widgets
// after this body has run. The dataset is closed before its old statement returns, and LDmlF is
// tested because the data module may already be gone.
TLUnitSetF::~TLUnitSetF()
{
    FreeTreeNodeData(TreeView1);
    FreeListItemData(ListView1);
    if (LDmlF) {
        LDmlF->ADOQyClassSet.close();
        LDmlF->ADOQyClassSet.setSql(previousSql_);
    }
}

// Hints of hovered actions arrive as status tip events. They are shown in this window's own panel,
// and returning true stops them from travelling on to the parent window.
bool TLUnitSetF::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        StatusBar1->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

// Commands are started by Qt signals, and Qt does not support exceptions leaving a slot, so
// database errors have to be dealt with inside runGuarded.
void TLUnitSetF::guarded(void (TLUnitSetF::*command)())
{
    ui::Application::runGuarded([this, command] { (this->*command)(); });
}

// Handles Enter for both the icon and the report view. A widget at the current index is an open
// caption editor, and then the key is passed on so that it finishes the rename. With nothing
// usable selected selectedRow gives -1, which activateItem ignores.
bool TLUnitSetF::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        auto* view = qobject_cast<QAbstractItemView*>(o);
        if (view && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !view->indexWidget(view->currentIndex())) {
            activateItem(selectedRow());
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Must run before goUp when the tool button is clicked, because goUp returns at once while
// editing_ is set.
void TLUnitSetF::endCaptionEdit()
{
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ListView1->reportView()),
                                 static_cast<QAbstractItemView*>(ListView1->iconView())}) {
        if (QWidget* editor = v->indexWidget(v->currentIndex())) { // the open caption editor
            // The text is committed before the editor closes, or what was typed would be lost.
            // Both are protected slots of the view, hence the calls by name.
            QMetaObject::invokeMethod(v, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(v, "closeEditor", Q_ARG(QWidget*, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
}

// Keeps the flag and the Del shortcut together, so the flag should not be changed elsewhere. The
// editor is a child of the list, so an active Del shortcut would delete the unit instead of a
// character.
void TLUnitSetF::setEditing(bool on)
{
    editing_ = on;
    // Del belongs to the edit box while a caption is edited.
    N_Delete->setShortcut(on ? QKeySequence() : QKeySequence(Qt::Key_Delete));
}

ui::TreeNode* TLUnitSetF::selectedNode() const { return TreeView1->currentNode(); }

// The first selected row wins and the current row is the fallback, so commands work after keyboard
// movement too. The empty-list row is filtered out through its missing data.
int TLUnitSetF::selectedRow() const
{
    const QList<int> rows = ListView1->selectedRows();
    int row = rows.isEmpty() ? ListView1->currentRow() : rows.first();
    if (row < 0 || row >= ListView1->count() || !ListView1->item(row).data)
        return -1;
    return row;
}

// The object belongs to the list row: the pointer must not be kept past a refill of the list or
// the removal of the row.
const TClassTreeNodeInfo* TLUnitSetF::selectedItemInfo() const
{
    const int row = selectedRow();
    return row < 0 ? nullptr : ListView1->item(row).dataAs<TClassTreeNodeInfo>();
}

QString TLUnitSetF::selectedItemCaption() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : ListView1->item(row).caption;
}

// Setting the node that is already current raises no change signal, so in that case the listing is
// started directly; otherwise the children would not be read again.
void TLUnitSetF::selectNode(ui::TreeNode* node)
{
    if (!node)
        return;
    if (TreeView1->currentItem() == node)
        nodeChanged(node);
    else
        TreeView1->setCurrentItem(node); // lists it through nodeChanged
}

// Reached from the tree's signal rather than through guarded, so it has to catch exceptions
// itself.
void TLUnitSetF::nodeChanged(ui::TreeNode* node)
{
    if (!treeReady_ || !node)
        return;
    try {
        listChildren(node);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

void TLUnitSetF::listChildren(ui::TreeNode* node)
{
    // newUnit builds proposed class names from this caption, so it follows the listed node;
    // topNodeProperties updates it after renaming that node.
    nodeCaption_ = node->text(0);
    const auto* info = node->dataAs<TClassTreeNodeInfo>();
    db::Query& q = LDmlF->ADOQyClassSet;
    q.close();
    // CodeKind 2 rows are left out here, which is why deleteSelected has to ask the table again
    // about children.
    q.setSql(QStringLiteral("Select * from XClassStru where CodeKind <> 2 and ParentCode=:AParentCode"));
    q.paramByName(QStringLiteral("AParentCode")).setValue(info ? info->UnitCode : QString());
    q.open();
    // The data of the old rows is released before the rows go. This happens after the query has
    // opened, so a failing query leaves the previous rows on show.
    FreeListItemData(ListView1);
    ListView1->clear();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("UnitCode_c")).asString();
        auto data = infoOf(q);
        it.imageIndex = listImage(data->CodeKind);
        it.data = data;
        ListView1->addItem(std::move(it));
    }
    // The placeholder becomes row 0, so count() is 1 afterwards although there is no unit; code
    // that needs a real row checks its data.
    if (ListView1->isEmpty()) {
        ListView1->setPlaceholder(EmptyList);
        ListView1->item(0).imageIndex = 2;
        ListView1->itemChanged(0);
    } else {
        ListView1->setCurrentRow(0);
    }
}

// Looks just one level below the selected node, which is enough because the list shows exactly
// that level. Returns null when no node is selected or none of the children has the ID.
ui::TreeNode* TLUnitSetF::childNodeById(int id) const
{
    ui::TreeNode* node = selectedNode();
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        ui::TreeNode* child = ui::TreeView::asNode(node->child(i));
        const auto* info = child ? child->dataAs<TClassTreeNodeInfo>() : nullptr;
        if (info && info->ID == id)
            return child;
    }
    return nullptr;
}

// Brings the cached codes in line after the table's codes were widened. Rows are matched by ID
// since the codes themselves have changed, and tree and list are both visited because they do not
// share their data. Without this the next unit would be created under an outdated parent code.
void TLUnitSetF::applyCodeChanges(const std::vector<UnitCodeChange>& changes)
{
    std::map<int, const UnitCodeChange*> byId;
    for (const UnitCodeChange& ch : changes)
        byId[ch.id] = &ch;
    for (ui::TreeNode* n : TreeView1->allNodes())
        if (auto* info = n->dataAs<TClassTreeNodeInfo>())
            if (auto it = byId.find(info->ID); it != byId.end()) {
                info->UnitCode = it->second->unitCode;
                info->ParentCode = it->second->parentCode;
            }
    for (int i = 0; i < ListView1->count(); ++i)
        if (auto* info = ListView1->item(i).dataAs<TClassTreeNodeInfo>())
            if (auto it = byId.find(info->ID); it != byId.end()) {
                info->UnitCode = it->second->unitCode;
                info->ParentCode = it->second->parentCode;
            }
}

// Creates a category (0) or a class (1) under the selected tree node, whatever is selected in the
// list. The checks come first, then the code and name are worked out, the row is written, and last
// the tree and list receive it.
void TLUnitSetF::newUnit(int kind)
{
    ui::TreeNode* node = selectedNode();
    if (!node)
        return;
    auto* parent = node->dataAs<TClassTreeNodeInfo>();
    if (!parent)
        return;
    // A node holds either categories or classes, so the first row shows which. For an empty node
    // this is null, as the placeholder has no data, and both kinds are allowed.
    const TClassTreeNodeInfo* first =
        ListView1->count() > 0 ? ListView1->item(0).dataAs<TClassTreeNodeInfo>() : nullptr;
    if (kind == 0 && first && first->CodeKind == 1) {
        ui::info(QStringLiteral("所选的分类下已有班级，不能新建分类！"));
        return;
    }
    if (kind == 1 && first && first->CodeKind == 0) {
        ui::info(QStringLiteral("所选的分类下已有子分类，不能新建班级！"));
        return;
    }
    if (parent->CodeKind == 1) {
        ui::info(QStringLiteral("在班级代码下面不能再新建班级或是分类！"));
        return;
    }

    QString name;
    // Takes the lowest free number: if the node 高一 already lists 高一1班 and 高一3班, the proposal is
    // 高一2班. The loop ends because the list is finite.
    for (int n = 1;; ++n) {
        name = kind == 0 ? QStringLiteral("新班级分类") + QString::number(n)
                         : nodeCaption_ + QString::number(n) + QStringLiteral("班");
        if (!ListViewHasCaption(name, ListView1))
            break;
    }

    // The last child among every child in the table, graduated classes included, so that no new
    // node takes a code still in use.
    const QString p = parent->UnitCode;
    QString last = LastChildCode(conn(), p);
    // When no code is left at the present width, the child codes are made one digit longer before
    // the new code is derived.
    if (SegmentExhausted(p, last)) {
        ui::WaitCursor wait;
        applyCodeChanges(WidenChildCodes(conn(), p));
        // Puts the last code into the widened form without reading it again: with p = 01, last =
        // 0199 becomes 01 + 0 + 99 = 01099.
        last = p + QLatin1Char('0') + last.mid(p.size());
    }

    int classCount = 0;
    // A category is named in the dialog; a class is stored under its proposed name and can be
    // renamed in the list right afterwards.
    if (kind == 0) {
        TDSetNewUnitCountF dlg(name, this);
        if (ui::showModal(dlg) != QDialog::Accepted)
            return;
        name = dlg.unitName();
        classCount = dlg.classCount();
    }
    // A class name can outgrow the column through its suffix: a 49 character node caption plus 1班
    // makes 51 and is refused before anything is inserted.
    if (name.size() > UnitNameLength) {
        ui::info(QStringLiteral("名称太长，最多只能有%1个字符！").arg(UnitNameLength));
        return;
    }

    NewUnit u;
    u.name = name;
    u.unitCode = NextChildCode(p, last);
    u.parentCode = p;
    u.parentId = parent->ID;
    u.level = parent->CodeLevel + 1;
    u.kind = kind;
    // The flag is true for a class and for a category that receives classes at once: a category
    // with count 0 passes false, one with count 3 passes true.
    const int id = CreateUnit(conn(), u, kind == 1 || classCount > 0, ui::Clock::today());
    const UnitDates dates = NewUnitDates(conn(), u, ui::Clock::today());
    // The open dataset must know the new row too, because TNoRuleDialog looks units up in it by
    // ID.
    LDmlF->ADOQyClassSet.requery();

    auto info = std::make_shared<TClassTreeNodeInfo>();
    info->ID = id;
    info->UnitCode = u.unitCode;
    info->ParentCode = p;
    info->CodeLevel = u.level;
    info->CodeKind = kind;
    info->OverDate = dates.over;
    ui::TreeNode* child = TreeView1->addNode(node, name, kind + 1, info);
    ui::ListItem it;
    it.caption = name;
    it.imageIndex = kind;
    // A copy of its own, so deleting or refilling list rows leaves the tree node's data intact.
    it.data = std::make_shared<TClassTreeNodeInfo>(*info);
    const int row = ListView1->addItem(std::move(it)); // removes the empty-list item
    node->setExpanded(true);

    // Selecting the new category makes it the parent for the calls that follow and empties the
    // list, so a count of 3 for 高一 gives 高一1班 to 高一3班. A class does not enter this branch, so the
    // recursion is one level deep.
    if (kind == 0 && classCount > 0) {
        selectNode(child);
        for (int i = 0; i < classCount; ++i)
            newUnit(1);
        return;
    }
    // Clearing first matters because selectedRow takes the first selected row; an older selection
    // would otherwise remain the target.
    ListView1->clearSelection();
    ListView1->setCurrentRow(row);
    ListView1->setSelected(row, true);
    ListView1->editCaption(row);
}

// Deletes the selected list row's unit if it has no children and, for a class, no students. The
// node is looked up under the current tree node, so the selection must not move before the
// removal.
void TLUnitSetF::deleteSelected()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Copied, so the checks and the delete do not depend on the row's own object.
    const TClassTreeNodeInfo info = *ListView1->item(row).dataAs<TClassTreeNodeInfo>();
    ui::TreeNode* node = childNodeById(info.ID);
    // Graduated classes are not shown but still hang on their grade.
    const bool hasChildren = (node && node->childCount() > 0)
        || conn()->scalar(QStringLiteral("Select Count(*) from XClassStru where ParentCode=:P"), {{"P", info.UnitCode}})
                   .toInt() > 0;
    if (hasChildren) {
        ui::info(QStringLiteral("要删除此分类，请先删除此分类下的子分类或班级！"));
        return;
    }
    if (info.CodeKind == 1 && ClassHasStudents(conn(), info.ID)) {
        ui::info(QStringLiteral("此班级下已有学生存在，不能删除！"));
        return;
    }
    if (!ui::ask(info.CodeKind == 1 ? QStringLiteral("真的要删除所选的班级吗？") : QStringLiteral("真的要删除所选的班级分类吗？")))
        return;
    const auto* parent = selectedNode() ? selectedNode()->dataAs<TClassTreeNodeInfo>() : nullptr;
    // The last argument tells DeleteUnit that the unit is the sole row listed under its parent; it
    // has to be worked out before the row is removed below.
    DeleteUnit(conn(), info.ID, parent ? parent->ID : 0, ListView1->count() == 1);
    LDmlF->ADOQyClassSet.requery();
    if (node) {
        node->data.reset();
        // Deleting the item also takes it out of the tree; its data has been let go just before.
        delete node;
    }
    ListView1->item(row).data.reset();
    ListView1->removeItem(row);
    if (ListView1->isEmpty()) {
        ListView1->setPlaceholder(EmptyList);
        ListView1->item(0).imageIndex = 2;
        ListView1->itemChanged(0);
        return;
    }
    // Selects the row that moved up, or the new last one: deleting row 2 of 3 leaves 2 rows and
    // gives min(2, 1) = 1.
    const int next = std::min(row, ListView1->count() - 1);
    ListView1->clearSelection();
    ListView1->setCurrentRow(next);
    ListView1->setSelected(next, true);
}

void TLUnitSetF::renameSelected()
{
    const int row = selectedRow();
    if (row >= 0)
        ListView1->editCaption(row);
}

// Rejects an empty name, a caption already used by another row of the list and an overlong name.
// An unchanged text is accepted without touching the database.
bool TLUnitSetF::finishRename(int row, QString& text)
{
    auto* info = ListView1->item(row).dataAs<TClassTreeNodeInfo>();
    if (!info || text.isEmpty())
        return false;
    const QString old = ListView1->item(row).caption;
    if (text == old)
        return true;
    for (int i = 0; i < ListView1->count(); ++i)
        if (i != row && ListView1->item(i).caption == text) {
            ui::info(info->CodeKind == 1 ? QStringLiteral("此班级已经存在！") : QStringLiteral("此班级分类已经存在！"));
            return false;
        }
    if (text.size() > UnitNameLength) {
        ui::info(QStringLiteral("名称太长，最多只能有%1个字符！").arg(UnitNameLength));
        return false;
    }
    // The table is written before the tree, and false on failure keeps the old caption, so a
    // failed update changes neither view. The edit callback does not pass through guarded, hence
    // the local catch.
    try {
        conn()->execute(QStringLiteral("Update XClassStru Set UnitCode_c=:N where ID=:I"), {{"N", text}, {"I", info->ID}});
        LDmlF->ADOQyClassSet.requery();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return false;
    }
    if (ui::TreeNode* node = childNodeById(info->ID))
        node->setText(0, text);
    return true;
}

// A class opens its properties, a category is entered. The row may be -1 or the placeholder; both
// are ignored.
void TLUnitSetF::activateItem(int row)
{
    if (row < 0 || row >= ListView1->count())
        return;
    const auto* info = ListView1->item(row).dataAs<TClassTreeNodeInfo>();
    if (!info)
        return;
    if (info->CodeKind == 1) {
        // classAttributes and its window take their class from the selection, so the activated row
        // has to be the selected one first.
        ListView1->clearSelection();
        ListView1->setSelected(row, true);
        guarded(&TLUnitSetF::classAttributes);
        return;
    }
    if (ui::TreeNode* node = childNodeById(info->ID)) {
        selectNode(node);
        node->setExpanded(true);
    }
}

// Does nothing during a caption edit, since Ctrl+Up pressed in the editor reaches this as well,
// nor at a top-level node.
void TLUnitSetF::goUp()
{
    if (editing_)
        return;
    ui::TreeNode* node = selectedNode();
    if (node && node->parent())
        selectNode(ui::TreeView::asNode(node->parent()));
}

void TLUnitSetF::gradeAttributes()
{
    const TClassTreeNodeInfo* info = selectedItemInfo();
    if (!info || info->CodeKind != 0)
        return;
    // Graduated classes do not count, so a grade left with CodeKind 2 children alone is treated as
    // having no classes.
    const bool hasClasses = conn()->scalar(QStringLiteral("Select Count(*) from XClassStru where CodeKind <> 2 and ParentCode=:P"),
                                           {{"P", info->UnitCode}})
                                .toInt() > 0;
    if (!HasNoRules(conn(), info->ID) && !hasClasses) {
        ui::info(QStringLiteral("您所选择的结点没有设置属性且没有下属班级！请先新建下属班级再设置。"));
        return;
    }
    fw::runWindow<TDGrdInfoF>(DGrdInfoF, this);
}

void TLUnitSetF::classAttributes()
{
    const TClassTreeNodeInfo* info = selectedItemInfo();
    if (!info || info->CodeKind != 1)
        return;
    fw::runWindow<TLClsInfoF>(LClsInfoF, this);
}

// Works on the first top-level node regardless of the selection in tree or list.
void TLUnitSetF::topNodeProperties()
{
    if (TreeView1->topLevelItemCount() == 0)
        return;
    ui::TreeNode* top = ui::TreeView::asNode(TreeView1->topLevelItem(0));
    const auto* info = top->dataAs<TClassTreeNodeInfo>();
    if (!info)
        return;
    TLTopNodeF dlg(this);
    dlg.Edit1->setText(info->UnitCode);
    dlg.Edit2->setText(top->text(0));
    if (ui::showModal(dlg) != QDialog::Accepted)
        return;
    // The row of the node the dialog showed; its code stays as it is.
    conn()->execute(QStringLiteral("Update XClassStru Set UnitCode_c=:N where ID=:I"), {{"N", dlg.Edit2->text()}, {"I", info->ID}});
    // The tree is changed after the update has succeeded; an exception from execute leaves the old
    // caption in place.
    top->setText(0, dlg.Edit2->text());
    if (selectedNode() == top)
        nodeCaption_ = top->text(0);
}

void TLUnitSetF::showHelp()
{
    ShowProgramHelp(this);
}

// ---- TLTopNodeF ----

TLTopNodeF::TLTopNodeF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LTopNodeF"));
    setWindowTitle(QStringLiteral("单位属性"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("设置单位属性！请在下面的编辑框里编辑单位的代码和名称。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(Label1);
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setMaxLength(6);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(UnitNameLength);
    form->addRow(QStringLiteral("单位代码："), Edit1);
    form->addRow(QStringLiteral("单位名称："), Edit2);
    l->addLayout(form);
    Label2 = new QLabel(QStringLiteral("注意：学校代码只能为数字，长度最多6位！"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    l->addWidget(Label2);
    fw::addOkCancel(this, l, Button1, Button2);
}

// toInt fails on empty text as well as on non-digits, so a unit without a numeric code keeps the
// dialog open until it is cancelled.
void TLTopNodeF::accept()
{
    bool ok = false;
    Edit1->text().toInt(&ok);
    if (!ok) {
        ui::info(QStringLiteral("录入的代码不正确！"));
        return;
    }
    QDialog::accept();
}

// ---- TDSetNewUnitCountF ----

TDSetNewUnitCountF::TDSetNewUnitCountF(const QString& proposal, QWidget* parent) : QDialog(parent), proposal_(proposal)
{
    setObjectName(QStringLiteral("DSetNewUnitCountF"));
    setWindowTitle(QStringLiteral("设置结点名及班级数"));
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(proposal, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(UnitNameLength);
    auto* countRow = new QHBoxLayout;
    Edit2 = new QLineEdit(QStringLiteral("0"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(2);
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,2}")), Edit2));
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 20);
    countRow->addWidget(Edit2, 1);
    countRow->addWidget(UpDown1);
    form->addRow(QStringLiteral("新单位名称："), Edit1);
    form->addRow(QStringLiteral("新建班级数："), countRow);
    l->addLayout(form);
    fw::addOkCancel(this, l, Button1, Button2, fw::EnterKey::MovesOn);
    // Enter walks from name to count to spin box instead of closing the dialog; the count is
    // normalised on the way.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        syncCount();
        UpDown1->setFocus();
    });
    connect(Edit2, &QLineEdit::editingFinished, this, &TDSetNewUnitCountF::syncCount);
    // Spin box changes are echoed in the box; the opposite direction runs through syncCount when
    // editing of the box ends.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { Edit2->setText(QString::number(v)); });
}

// Brings free text into 0 to 20: 35 becomes 20, 2. becomes 2, and empty text or a lone point
// becomes 0. The box is rewritten explicitly because setValue signals nothing when the value stays
// the same, as with 05 over 5.
void TDSetNewUnitCountF::syncCount()
{
    // The spin control holds the count; the box shows its position.
    const int v = std::clamp(int(Edit2->text().toDouble()), 0, 20);
    UpDown1->setValue(v);
    Edit2->setText(QString::number(v));
}

QString TDSetNewUnitCountF::unitName() const { return Edit1->text(); }

int TDSetNewUnitCountF::classCount() const { return UpDown1->value(); }

// The count is synchronised first, as the dialog can be accepted before the box has reported the
// end of its editing. A name already listed in the structure window restores the proposal, which
// was free when the dialog opened.
void TDSetNewUnitCountF::accept()
{
    syncCount();
    if (LUnitSetF && ListViewHasCaption(Edit1->text(), LUnitSetF->ListView1)) {
        ui::info(QStringLiteral("此班级分类已经存在！请重新设置。"));
        Edit1->setText(proposal_);
        Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace rolvane
