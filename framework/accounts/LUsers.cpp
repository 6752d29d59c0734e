/*
 * Shows the accounts as icons and lets the user create, inspect, delete, enable and disable them
 * from a toolbar, a context menu, a double click or the Delete key. loadUsers() copies each record
 * of qyUsers into a TUserInfo attached to its list item. From then on the window works on those
 * copies and finds the record again by UserID when it has to change the table. Changes go to the
 * table first and to the list item after, so a failed write leaves the item as it was.
 */
#include "framework/accounts/LUsers.h"

#include "framework/helpers/Helpers.h"
#include "framework/accounts/LAddUser.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RunWindow.h"
#include "framework/accounts/Accounts.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TLUsersF* LUsersF = nullptr;

namespace {

const QString PanelLabels[4] = {QStringLiteral("用户状态："), QStringLiteral("用户类别："), QStringLiteral("用户类型："),
                                QStringLiteral("启用状态：")};
const QString Enabled = QStringLiteral("已启用");
const QString Disabled = QStringLiteral("禁用");
// Compared as well as shown: properties(), deleteUsers() and enableUser() recognise a built-in
// account by UserKind being equal to this text, so loadUsers() must store this same constant.
const QString BuiltIn = QStringLiteral("系统用户");

} // namespace

// Only 1 gives the administrator text; 0 and every other number give the operator text.
QString TUserInfo::className(int superUser)
{
    return superUser == 1 ? QStringLiteral("系统管理员") : QStringLiteral("系统操作员");
}

TLUsersF::TLUsersF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LUsersF"));
    setWindowTitle(QStringLiteral("用户管理器"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Tool {
        const char* caption;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
    };
    // The position in this array decides the object name, ToolButton1 to ToolButton6, so inserting
    // an entry renames those after it.
    const Tool tools[] = {
        {"新用户", QStyle::SP_FileDialogNewFolder, [this] { newUser(); }},
        {"删除用户", QStyle::SP_TrashIcon, [this] { deleteUsers(); }},
        {"启用", QStyle::SP_DialogApplyButton, [this] { enableUser(true); }},
        {"禁用", QStyle::SP_DialogCancelButton, [this] { enableUser(false); }},
        {"帮助", QStyle::SP_DialogHelpButton, [this] { help(); }},
        {"退出用户管理器", QStyle::SP_DialogCloseButton, [this] { reject(); }},
    };
    int n = 0;
    for (const Tool& t : tools) {
        QAction* a = ToolBar1->addAction(style()->standardIcon(t.icon), QString::fromUtf8(t.caption));
        a->setObjectName(QStringLiteral("ToolButton") + QString::number(++n));
        // connect() keeps its own copy of the function, which therefore outlives the local array.
        connect(a, &QAction::triggered, this, t.run);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const std::pair<const char*, std::function<void()>> items[] = {
        {"创建新用户...(&N)", [this] { newUser(); }},
        {"删除用户(&D)", [this] { deleteUsers(); }},
        {"启用用户(&S)", [this] { enableUser(true); }},
        {"禁用用户(&L)", [this] { enableUser(false); }},
    };
    // The count starts again so that the menu actions become N1 to N4.
    n = 0;
    for (const auto& [caption, run] : items) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QStringLiteral("N") + QString::number(++n));
        connect(a, &QAction::triggered, this, run);
    }

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Icon);
    ListView1->setMultiSelect(true);
    ListView1->setCaptionEditing(false);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_ComputerIcon),
                          style()->standardIcon(QStyle::SP_DriveHDIcon)});
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });
    connect(ListView1, &ui::ListView::selectionChanged, this, &TLUsersF::selectionChanged);
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int) { properties(); });
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), ListView1);
    // Delete acts only while the list or a child of it has the focus.
    del->setContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, &TLUsersF::deleteUsers);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(PanelLabels[i], StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel") + QString::number(i + 1));
        StatusBar1->addWidget(Panels[i], 1);
    }

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(ToolBar1);
    l->addWidget(ListView1, 1);
    l->addWidget(StatusBar1);
    resize(560, 400);

    loadUsers();
    selectionChanged();
    // selectionChanged() has just blanked the panels because no row is selected; this puts the
    // bare labels back until the first selection change.
    for (int i = 0; i < 4; ++i)
        Panels[i]->setText(PanelLabels[i]);
}

// Repeats the clean-up of done(), since a dialog can be destroyed without being closed through it.
// The data module may already be gone by then, hence the test. LUsersF is reset only if it points
// to this window, so another window's pointer survives.
TLUsersF::~TLUsersF()
{
    if (LDmlF)
        LDmlF->qyUsers.close();
    FreeListItemData(ListView1);
    if (LUsersF == this)
        LUsersF = nullptr;
}

// Accepting and rejecting a QDialog both end up here, so the query is closed whichever way the
// dialog is left.
void TLUsersF::done(int r)
{
    LDmlF->qyUsers.close();
    FreeListItemData(ListView1);
    QDialog::done(r);
}

// Closing before opening makes the query read the table afresh. Items are added without clearing
// the list, so this relies on the list being empty, as it is in the constructor.
void TLUsersF::loadUsers()
{
    db::Query& users = LDmlF->qyUsers;
    users.close();
    users.open();
    for (users.first(); !users.eof(); users.next()) {
        TUserInfo info;
        info.UserID = fw::userText(users, QStringLiteral("UserID"));
        info.LoginState = fw::userNumber(users, QStringLiteral("OnLine")) == 1 ? QStringLiteral("已登录")
                                                                            : QStringLiteral("未登录");
        const int superUser = fw::userNumber(users, QStringLiteral("SuperUser"));
        const bool builtIn = fw::userNumber(users, QStringLiteral("SysUser")) == 1;
        info.UserClass = TUserInfo::className(superUser);
        info.UserKind = builtIn ? BuiltIn : QStringLiteral("自定义用户");
        info.EnableState = fw::userNumber(users, QStringLiteral("CanLogin")) == 1 ? Enabled : Disabled;
        // Built-in takes precedence over the class in choosing the picture: SysUser 1 gives 2 even
        // with SuperUser 1, otherwise an administrator gets 1 and an operator 0.
        addUserItem(fw::userText(users, QStringLiteral("UserName")), builtIn ? 2 : (superUser == 1 ? 1 : 0), info);
    }
}

void TLUsersF::addUserItem(const QString& name, int picture, const TUserInfo& info)
{
    ui::ListItem item;
    item.caption = name;
    item.imageIndex = picture;
    item.data = std::make_shared<TUserInfo>(info);
    ListView1->addItem(std::move(item));
}

// Gives null for a row out of range. The pointer refers to the item's own data, so writing through
// it changes the item, and it must not be used after the item is removed.
TUserInfo* TLUsersF::info(int row) const
{
    return row >= 0 && row < ListView1->count() ? ListView1->item(row).dataAs<TUserInfo>() : nullptr;
}

// With several items selected, the status panels, properties(), selectedUserSaved() and
// enableUser() all use this one row; only deleteUsers() goes through the whole selection.
int TLUsersF::selectedRow() const
{
    for (int row : ListView1->selectedRows())
        if (info(row))
            return row;
    return -1;
}

void TLUsersF::selectionChanged()
{
    const int row = selectedRow();
    // The first action, creating a user, needs no selection and stays enabled. The toolbar buttons
    // are not switched here, which is why the commands test the row themselves.
    for (QAction* a : PopupMenu1->actions().mid(1))
        a->setEnabled(row >= 0);
    if (row < 0) {
        for (QLabel* p : Panels)
            p->clear();
        return;
    }
    const TUserInfo* i = info(row);
    const QString values[4] = {i->LoginState, i->UserClass, i->UserKind, i->EnableState};
    for (int k = 0; k < 4; ++k)
        Panels[k]->setText(PanelLabels[k] + values[k]);
}

void TLUsersF::newUser()
{
    fw::runWindow<TLAddUserF>(this);
    // Reopening reads the table again, so that a later locate() can find an account just created.
    // The list is not reloaded; the account dialog adds its item through addUserItem().
    LDmlF->qyUsers.close();
    LDmlF->qyUsers.open();
}

void TLUsersF::properties()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (info(row)->UserKind == BuiltIn) {
        ui::info(QStringLiteral("此用户是系统内建用户，不能查看属性！"));
        return;
    }
    // The account is passed by UserID and not by list row, so the dialog loads it from the table
    // and not from the copy in the list.
    TLAddUserF dialog(this);
    dialog.loadAccount(info(row)->UserID);
    ui::showModal(dialog);
}

// Updates the item in place after a save. userClass serves as both picture index and class, 0 for
// operator and 1 for administrator; picture 2 is not needed, because properties() does not open
// the dialog for built-in accounts.
void TLUsersF::selectedUserSaved(int userClass)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    ui::ListItem& item = ListView1->item(row);
    item.imageIndex = userClass;
    item.dataAs<TUserInfo>()->UserClass = TUserInfo::className(userClass);
    item.dataAs<TUserInfo>()->EnableState = Enabled;
    ListView1->itemChanged(row);
    selectionChanged();
}

void TLUsersF::deleteUsers()
{
    if (selectedRow() < 0)
        return;
    if (!ui::ask(QStringLiteral("真的要删除选择的用户吗？")))
        return;
    db::Query& users = LDmlF->qyUsers;
    const QList<int> rows = ListView1->selectedRows();
    // Goes through the rows backwards, because removing an item moves up those below it. With rows
    // 1 and 3 selected, removing 3 first leaves row 1 in place; the other way round, the second
    // account would have moved to row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const TUserInfo* i = info(*it);
        if (!i)
            continue;
        const QString name = ListView1->item(*it).caption;
        if (i->LoginState == QStringLiteral("已登录")) {
            // Accounts that may not be deleted are reported and skipped, and the rest of the
            // selection is still handled.
            ui::info(QStringLiteral("用户[ ") + name + QStringLiteral("] 已登录系统，不能删除！"));
            continue;
        }
        if (i->UserKind == BuiltIn) {
            ui::info(QStringLiteral("用户[ ") + name + QStringLiteral("] 是系统内建用户，不能删除！"));
            continue;
        }
        // A row removed meanwhile by another copy only loses its item.
        const bool removed = fw::guarded(users, [&] {
            if (users.locate(QStringLiteral("UserID"), i->UserID.toLongLong()))
                users.remove();
        });
        // A failed deletion ends the whole run. Its item stays in the list, while accounts deleted
        // before it remain deleted.
        if (!removed)
            return;
        ListView1->removeItem(*it);
    }
    selectionChanged();
}

// Changes CanLogin of the first selected account only. Built-in accounts are refused before the
// table is touched.
void TLUsersF::enableUser(bool enable)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    TUserInfo* i = info(row);
    if (i->UserKind == BuiltIn) {
        ui::info(QStringLiteral("此用户是系统内建用户，不能启用或禁用！"));
        return;
    }
    db::Query& users = LDmlF->qyUsers;
    const bool posted = fw::guarded(users, [&] {
        if (users.locate(QStringLiteral("UserID"), i->UserID.toLongLong())) {
            users.edit();
            users.fieldByName(QStringLiteral("CanLogin")).setAsInteger(enable ? 1 : 0);
            users.post();
        }
    });
    if (!posted)
        return;
    // The selection has not changed, so selectionChanged() will not run by itself and the fourth
    // panel is set directly.
    i->EnableState = enable ? Enabled : Disabled;
    Panels[3]->setText(PanelLabels[3] + i->EnableState);
}

void TLUsersF::help()
{
    // Without a configured help file that exists on disk, the command does nothing.
    if (!LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}
