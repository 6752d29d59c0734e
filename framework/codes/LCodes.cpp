/*
 * Lets the user maintain code types and their codes, both rows of XCodeData grouped by
 * CodeTypeName. The type list is filled from one shared query of the data module; choosing a type
 * stores its name in kindName_ and reopens the other query with that name, and the grid, panel and
 * status text follow. The add, change and delete commands run through guarded, which cancels a
 * half-made row and shows the error when one throws. Successful changes update the list and texts
 * in place instead of reloading the types.
 */
#include "framework/codes/LCodes.h"

#include "framework/helpers/Helpers.h"
#include "framework/helpers/ToolHints.h"
#include "framework/startup/LDml.h"
#include "framework/codes/LIptBox.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Written as the CodeValue of the row that stands for a type itself, so a type without codes still
// has a row in the table.
const QString KeepKind = QStringLiteral("#Keep Kind#");
const QString StateKind = QStringLiteral("学生状态");
// Counted in GBK, where a Chinese character takes two bytes: 20 bytes hold 10 of them.
constexpr int KindNameBytes = 20;
constexpr int CodeValueBytes = 60;

// Both queries belong to the data module, not to this window, so LDmlF must be set before either
// is used.
db::Query& codes() { return LDmlF->ADOQyCodes; }
db::Query& kinds() { return LDmlF->ADOQyCodeKind; }

} // namespace

TLCodesF::TLCodesF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LCodesF"));
    setWindowTitle(QStringLiteral("代码数据管理"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Fills the ToolButton pointers, so it has to run before the connections below use them.
    fw::addHintActions(ToolBar1, {
        {&ToolButton1, "ToolButton1", QStringLiteral("新代码类"), QStyle::SP_FileDialogNewFolder},
        {&ToolButton2, "ToolButton2", QStringLiteral("增加代码(Insert)"), QStyle::SP_FileIcon},
        {&ToolButton3, "ToolButton3", QStringLiteral("修改代码"), QStyle::SP_FileDialogDetailedView},
        {&ToolButton4, "ToolButton4", QStringLiteral("删除代码(Delete)"), QStyle::SP_TrashIcon},
        {},
        {&ToolButton5, "ToolButton5", QStringLiteral("系统帮助"), QStyle::SP_DialogHelpButton},
        {&ToolButton6, "ToolButton6", QStringLiteral("返回"), QStyle::SP_DialogCloseButton},
    });
    l->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    ListView1 = new ui::ListView(Splitter1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("代码类")}, {150});
    ListView1->setImages({style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon)});
    ListView1->setCaptionEditing(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* right = new QWidget(Splitter1);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    Panel3 = new QLabel(right);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setMinimumHeight(24);
    rl->addWidget(Panel3);
    DBGrid1 = new ui::DBGrid(right);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setRowSelect(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::GridColumn col;
    col.fieldName = QStringLiteral("CodeValue");
    col.title = QStringLiteral("代码值");
    col.width = 260;
    col.readOnly = true;
    DBGrid1->setColumns({col});
    DBGrid1->setDataset(&codes());
    rl->addWidget(DBGrid1, 1);
    Splitter1->addWidget(ListView1);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({170, 330});
    Splitter1->handle(1)->setEnabled(false); // the divider stays where it is
    l->addWidget(Splitter1, 1);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    l->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_NewKind = PopupMenu1->addAction(QStringLiteral("新建代码类(&A)"));
    N_NewKind->setObjectName(QStringLiteral("N_NewKind"));
    N_DelKind = PopupMenu1->addAction(QStringLiteral("删除代码类(&D)"));
    N_DelKind->setObjectName(QStringLiteral("N_DelKind"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N_AddCode = PopupMenu2->addAction(QStringLiteral("增加代码(&A)"));
    N_AddCode->setObjectName(QStringLiteral("N_AddCode"));
    N_AddCode->setShortcut(QKeySequence(Qt::Key_Insert));
    N_EditCode = PopupMenu2->addAction(QStringLiteral("修改代码(&E)"));
    N_EditCode->setObjectName(QStringLiteral("N_EditCode"));
    N_DelCode = PopupMenu2->addAction(QStringLiteral("删除代码(&D)"));
    N_DelCode->setObjectName(QStringLiteral("N_DelCode"));
    N_DelCode->setShortcut(QKeySequence(Qt::Key_Delete));
    // Adding the actions to the grid with this scope makes Insert and Delete work while the grid
    // or a child of it has the focus, and keeps them from acting on codes while a type name is
    // being edited in the list.
    for (QAction* a : {N_AddCode, N_DelCode}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid1->addAction(a);
    }

    // Binds an action to a command by way of guarded, so an exception is handled there and does
    // not travel out through Qt's signal delivery.
    auto run = [this](QAction* a, void (TLCodesF::*command)()) {
        connect(a, &QAction::triggered, this, [this, command] { guarded(command); });
    };
    run(ToolButton1, &TLCodesF::newCodeKind);
    run(N_NewKind, &TLCodesF::newCodeKind);
    run(N_DelKind, &TLCodesF::deleteCodeKind);
    run(ToolButton2, &TLCodesF::newCode);
    run(N_AddCode, &TLCodesF::newCode);
    run(ToolButton3, &TLCodesF::editCode);
    run(N_EditCode, &TLCodesF::editCode);
    run(ToolButton4, &TLCodesF::deleteCode);
    run(N_DelCode, &TLCodesF::deleteCode);
    run(ToolButton5, &TLCodesF::showHelp);
    connect(ToolButton6, &QAction::triggered, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guarded(&TLCodesF::editCode); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { guarded(&TLCodesF::editCode); });
    // An empty selection is passed on as -1, which selectCodeKind takes as no type.
    connect(ListView1, &ui::ListView::selectionChanged, this, [this] {
        const QList<int> rows = ListView1->selectedRows();
        selectCodeKind(rows.isEmpty() ? -1 : rows.first());
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Refreshed just before the menu opens, because whether a type may be deleted depends on
        // the row selected at that moment.
        updateCommands();
        PopupMenu1->popup(ListView1->mapToGlobal(p));
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(DBGrid1->mapToGlobal(p)); });
    // Image index 1 is the CodeKind that newCodeKind gives its types; types with another value can
    // be neither renamed nor deleted here.
    ListView1->onEditing = [this](int row) { return ListView1->item(row).imageIndex == 1; };
    ListView1->onEdited = [this](int row, QString& text) { return finishRename(row, text); };

    resize(520, 400);
    // Comes last, because it selects the first type and so writes to the panel, grid query and
    // status bar set up above.
    loadKinds();
}

// The grid lets go of its dataset first, since the query outlives the window. Closing here also
// covers a window destroyed without passing through done; with LDmlF null there is nothing left to
// close.
TLCodesF::~TLCodesF()
{
    DBGrid1->setDataset(nullptr);
    if (LDmlF) {
        codes().close();
        kinds().close();
    }
}

// Accepting, rejecting and closing the window all arrive here in QDialog, so the shared queries
// are closed whichever way the user leaves.
void TLCodesF::done(int r)
{
    codes().close();
    kinds().close();
    QDialog::done(r);
}

void TLCodesF::guarded(void (TLCodesF::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        // A failed post can leave a query in Edit or Insert state. Cancelling drops the unfinished
        // row before the message appears, so the next command starts from a settled dataset.
        if (codes().state() == db::Dataset::State::Edit || codes().state() == db::Dataset::State::Insert)
            codes().cancel();
        if (kinds().state() == db::Dataset::State::Edit || kinds().state() == db::Dataset::State::Insert)
            kinds().cancel();
        ui::Application::showException(e);
    }
}

void TLCodesF::loadKinds()
{
    ui::WaitCursor wait;
    kinds().close();
    kinds().open();
    ListView1->clear();
    // These are references to the query's fields, so after next() they read the new current row.
    const db::Field& name = kinds().fieldByName(QStringLiteral("CodeTypeName"));
    const db::Field& kind = kinds().fieldByName(QStringLiteral("CodeKind"));
    for (kinds().first(); !kinds().eof(); kinds().next()) {
        ui::ListItem it;
        it.caption = name.asString();
        it.imageIndex = kind.asInteger();
        ListView1->addItem(std::move(it));
    }
    // Cleared before the list is looked at, so that an empty table leaves the code commands
    // disabled.
    kindSelected_ = false;
    updateCommands();
    if (ListView1->count() > 0) {
        ListView1->setCurrentRow(0);
        ListView1->setSelected(0, true);
        // Called directly as well, so the codes load even if selecting from code raises no signal;
        // a second run merely reopens the query.
        selectCodeKind(0);
    }
}

// The code commands follow kindSelected_, while deleting a type follows the list's own selection
// and needs image index 1.
void TLCodesF::updateCommands()
{
    for (QAction* a : {ToolButton2, ToolButton3, ToolButton4, N_AddCode, N_EditCode, N_DelCode})
        a->setEnabled(kindSelected_);
    const QList<int> rows = ListView1->selectedRows();
    N_DelKind->setEnabled(!rows.isEmpty() && ListView1->item(rows.first()).imageIndex == 1);
}

// A row outside the list, such as -1, turns the code commands off and returns early, leaving the
// earlier name, panel text and open codes in place.
void TLCodesF::selectCodeKind(int row)
{
    kindSelected_ = row >= 0 && row < ListView1->count();
    updateCommands();
    if (!kindSelected_)
        return;
    kindName_ = ListView1->item(row).caption;
    Panel3->setText(QStringLiteral(" ") + kindName_ + QStringLiteral("代码"));
    // The query is closed and reopened around the new parameter value, so that it fetches the
    // codes of the type just chosen.
    codes().close();
    codes().paramByName(QStringLiteral("ACodeTypeName")).setValue(kindName_);
    codes().open();
    updateStatus();
}

void TLCodesF::updateStatus()
{
    // with no type selected (the one shown was deleted) only the number of types is told
    if (!kindSelected_) {
        StatusBar1->setText(QStringLiteral("共有 [") + QString::number(ListView1->count()) + QStringLiteral("] 个代码类。"));
        return;
    }
    StatusBar1->setText(QStringLiteral("共有 [") + QString::number(ListView1->count()) + QStringLiteral("] 个代码类。 代码类 [")
                        + kindName_ + QStringLiteral("] 有 [") + QString::number(codes().active() ? codes().recordCount() : 0)
                        + QStringLiteral("] 个子代码。"));
}

// Returns false on cancel and leaves text as it was. An empty entry is not refused here, so a
// caller that cannot accept one has to test for it.
bool TLCodesF::askText(const QString& caption, const QString& initial, int maxLength, QString& text)
{
    TLIptBoxF box(this);
    box.InitBox(caption, initial, maxLength, 0);
    if (ui::showModal(box) != QDialog::Accepted)
        return false;
    text = box.GetInputText();
    return true;
}

// Looks within the selected type alone, so the same value may stand under two different types. It
// uses a query of its own, which leaves the grid's current row where it is.
bool TLCodesF::CodeValueExists(const QString& tableName, const QString& fieldName, const QString& value)
{
    db::Query q(&LDmlF->ADOConnShared);
    // Table and field names cannot be bound as parameters, so they are quoted into the SQL, while
    // the values are bound.
    q.setSql(QStringLiteral("Select ") + db::quoteName(fieldName) + QStringLiteral(" from ") + db::quoteName(tableName)
             + QStringLiteral(" where CodeTypeName=:ACodeTypeName and ") + db::quoteName(fieldName)
             + QStringLiteral("=:AFieldValue"));
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(kindName_);
    q.paramByName(QStringLiteral("AFieldValue")).setValue(value);
    q.open();
    return !q.isEmpty();
}

void TLCodesF::newCodeKind()
{
    QString text;
    if (!askText(QStringLiteral("新代码类"), QStringLiteral("新代码类"), KindNameBytes, text))
        return;
    // A nameless kind could never be picked nor its codes reached.
    if (text.trimmed().isEmpty()) {
        QApplication::beep();
        ui::info(QStringLiteral("代码类的名称不能为空！"));
        return;
    }
    // Duplicates are looked for in the list, so the list has to stay in step with the table after
    // each add, rename and delete.
    if (ListViewHasCaption(text, ListView1)) {
        QApplication::beep();
        ui::info(QStringLiteral("此代码类已存在，不能加同名称的代码类！"));
        return;
    }
    if (!kinds().active())
        kinds().open();
    kinds().append();
    kinds().fieldByName(QStringLiteral("CodeKind")).setAsInteger(1);
    kinds().fieldByName(QStringLiteral("CodeTypeName")).setAsString(text);
    // This marker row is what makes the new type exist; its codes are added later as further rows
    // with the same CodeTypeName.
    kinds().fieldByName(QStringLiteral("CodeValue")).setAsString(KeepKind);
    kinds().post();
    ui::ListItem it;
    it.caption = text;
    it.imageIndex = 1;
    // The new type is appended to the list and selected without a reload, and its code query is
    // opened at once.
    const int row = ListView1->addItem(std::move(it));
    ListView1->clearSelection();
    ListView1->setCurrentRow(row);
    ListView1->setSelected(row, true);
    selectCodeKind(row);
}

// Returns true when the new name has been stored and false when the rename is refused. An
// unchanged or empty name is refused without a message; a duplicate, an overlong name or a
// database error is reported first.
bool TLCodesF::finishRename(int row, QString& text)
{
    if (ListView1->item(row).imageIndex != 1)
        return false;
    const QString old = ListView1->item(row).caption;
    if (text == old || text.isEmpty())
        return false;
    // The row being renamed is skipped, so it is compared with the other types and not with
    // itself.
    for (int i = 0; i < ListView1->count(); ++i)
        if (i != row && ListView1->item(i).caption == text) {
            ui::info(QStringLiteral("代码类已经存在，不能修改！"));
            return false;
        }
    // The name is typed straight into the list and does not pass through askText, so the limit is
    // enforced here. Eleven Chinese characters make 22 bytes and are refused; twenty Latin letters
    // make 20 and pass.
    if (text::gbkLength(text) > KindNameBytes) {
        ui::info(QStringLiteral("代码类的名称太长，最多只能有%1个字节（%2个汉字）！").arg(KindNameBytes).arg(KindNameBytes / 2));
        return false;
    }
    try {
        // One statement renames the marker row and the codes together, since they share
        // CodeTypeName; renaming just some of them would split the type in two.
        LDmlF->ADOConnShared.execute(QStringLiteral("Update XCodeData Set CodeTypeName=:ANewName where CodeTypeName=:AOldName"),
                                     {{"ANewName", text}, {"AOldName", old}});
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return false;
    }
    // The open code query is still bound to the old name, which no longer has rows, so it is
    // reopened with the new one. Renaming a type that is not shown leaves the right side alone.
    if (kindName_ == old) {
        // the panel, the status bar and the code list follow the new name at once
        kindName_ = text;
        Panel3->setText(QStringLiteral(" ") + kindName_ + QStringLiteral("代码"));
        codes().close();
        codes().paramByName(QStringLiteral("ACodeTypeName")).setValue(kindName_);
        codes().open();
        updateStatus();
    }
    return true;
}

// The image index is tested again because the command can be called directly, without the menu
// item that updateCommands disables.
void TLCodesF::deleteCodeKind()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty() || ListView1->item(rows.first()).imageIndex != 1)
        return;
    const int row = rows.first();
    if (!ui::ask(QStringLiteral("真的要删除此代码类及其所有代码数据吗？")))
        return;
    // The marker row carries the same CodeTypeName as the codes, so this one statement removes
    // both.
    LDmlF->ADOConnShared.execute(QStringLiteral("Delete from XCodeData where CodeTypeName=:AName"),
                                 {{"AName", ListView1->item(row).caption}});
    ListView1->removeItem(row);
    ListView1->clearSelection();
    codes().close(); // the deleted codes leave the grid
    Panel3->clear();
    // Has to be cleared before the two updates below, which read it: the code commands go off and
    // the status bar tells just the number of types.
    kindSelected_ = false;
    kindName_.clear();
    updateCommands();
    updateStatus();
}

void TLCodesF::newCode()
{
    if (!kindSelected_)
        return;
    QString text;
    // The suggested text is built from the type's name: for 学生状态 the box opens with 新学生状态.
    if (!askText(QStringLiteral("增加代码"), QStringLiteral("新") + kindName_, CodeValueBytes, text))
        return;
    if (CodeValueExists(QStringLiteral("XCodeData"), QStringLiteral("CodeValue"), text)) {
        QApplication::beep();
        ui::info(QStringLiteral("此代码已存在，不能加同样值的代码！"));
        return;
    }
    codes().append();
    // The query's parameter selects rows but does not fill the column of a new one, so the type is
    // written explicitly; without it the code would belong to no type.
    codes().fieldByName(QStringLiteral("CodeTypeName")).setAsString(kindName_);
    codes().fieldByName(QStringLiteral("CodeValue")).setAsString(text);
    codes().post();
    updateStatus();
}

void TLCodesF::editCode()
{
    if (!kindSelected_ || !codes().active() || codes().isEmpty())
        return;
    const QString old = codes().fieldByName(QStringLiteral("CodeValue")).asString();
    QString text;
    // Unchanged text ends the command here. Passed on, it would be found by CodeValueExists as the
    // row's own value and refused as a duplicate.
    if (!askText(QStringLiteral("修改代码"), old, CodeValueBytes, text) || text == old)
        return;
    if (CodeValueExists(QStringLiteral("XCodeData"), QStringLiteral("CodeValue"), text)) {
        QApplication::beep();
        ui::info(QStringLiteral("此代码已存在，不能修改为另一个同样值的代码！"));
        return;
    }
    // Just the value changes and the ID stays, so students whose State holds this ID keep their
    // state under its new wording.
    codes().edit();
    codes().fieldByName(QStringLiteral("CodeValue")).setAsString(text);
    codes().post();
}

void TLCodesF::deleteCode()
{
    if (!kindSelected_ || !codes().active() || codes().isEmpty())
        return;
    const int id = codes().fieldByName(QStringLiteral("ID")).asInteger();
    // Codes of this one type are referred to by ID from XStudents, so a state still held by a
    // student must not be deleted. Other types go straight to the question.
    if (kindName_ == StateKind) {
        db::Query& temp = LDmlF->ADOQyTemp;
        // ADOQyTemp is shared through the data module, so its SQL is kept and put back both on
        // success and when the lookup throws.
        const QString previous = temp.sql().text();
        bool held = false;
        try {
            temp.setSql(QStringLiteral("Select ID from XStudents where State=:AState"));
            temp.paramByName(QStringLiteral("AState")).setValue(id);
            temp.open();
            held = !temp.isEmpty();
        } catch (...) {
            temp.setSql(previous);
            throw;
        }
        // The answer is already in held, so the SQL can be restored before a message box or the
        // early return.
        temp.setSql(previous);
        if (held) {
            ui::info(QStringLiteral("已有学生被置为此状态，您不能删除此状态代码！"));
            return;
        }
    }
    if (!ui::ask(QStringLiteral("真的要删除这个代码吗？")))
        return;
    // Removes the grid's current row; the state lookup ran on another query and has not moved it.
    codes().remove();
    updateStatus();
}

// Does nothing when no help path is set or the file does not exist.
void TLCodesF::showHelp()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}
