/*
 * Runs the account dialogs and checks the widgets, the messages sent to the prompter and the rows
 * left in the database side by side. Two fixtures build on AccountsTest: one seeds accounts of
 * different kinds and signs in the administrator, the other signs in a single operator whose
 * password is changed. A modal dialog is driven by a handler queued in seams.modal, so the handler
 * has to be registered before the action that opens the dialog, and its expectations run inside
 * that action. Answers to questions are queued in the prompter in the same way, ahead of the click
 * that asks.
 */
#include "AccountsFixture.h"

#include "framework/accounts/LAddUser.h"
#include "framework/accounts/LEditPwd.h"
#include "framework/accounts/LUsers.h"
#include "framework/startup/RunWindow.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TextLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolTip>

namespace {

// Collects the label texts in the order of Panels, so that one list comparison covers login state,
// class, kind and enabled state.
QStringList panels(const TLUsersF& w)
{
    QStringList out;
    for (QLabel* p : w.Panels)
        out << p->text();
    return out;
}

// The number is part of the object name, not a position in the toolbar. findChild gives null when
// no child has that name, so n has to be an existing one.
QAction* tool(const TLUsersF& w, int n) { return w.findChild<QAction*>(QStringLiteral("ToolButton%1").arg(n)); }

QAction* menuItem(const TLUsersF& w, int n) { return w.findChild<QAction*>(QStringLiteral("N%1").arg(n)); }

// Compares exactly, including letter case, and gives -1 when no item has the caption; the tests
// use that to see whether an account is in the list.
int rowOf(const TLUsersF& w, const QString& caption)
{
    for (int i = 0; i < w.ListView1->count(); ++i)
        if (w.ListView1->item(i).caption == caption)
            return i;
    return -1;
}

} // namespace

// Adds four accounts to the administrator that AccountsTest supplies, so the list starts with
// five. Each stands for one case: Boss is a disabled administrator with recovery data, Oper an
// ordinary operator, Busy is marked as logged in and Sys2 is built in.
class Users : public AccountsTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the sign-in and the inserts below rely on what the base class
        // sets up.
        AccountsTest::SetUp();
        // This is why the administrator's panel reads as logged in and why deleting that account
        // is refused later.
        dml->SetOnLine(admin("Name")); // the administrator at work
        Account off{QStringLiteral("Boss"), QStringLiteral("b")};
        off.superUser = 1;
        off.canLogin = 0;
        // The password and answers are stored as plain text here; the properties test saves this
        // account and expects them in the stored form afterwards.
        off.hashed = false; // an older database
        off.certName = QStringLiteral("工作证");
        off.certNo = QStringLiteral("9");
        off.q1 = QStringLiteral("q1");
        off.a1 = QStringLiteral("a1");
        off.q2 = QStringLiteral("q2");
        off.a2 = QStringLiteral("a2");
        off.autoFind = 1;
        addAccount(off);
        addAccount({QStringLiteral("Oper"), QStringLiteral("o")});
        Account busy{QStringLiteral("Busy"), QStringLiteral("x")};
        // Only the row says so, no session belongs to it. It is enough for the list to refuse the
        // deletion.
        busy.onLine = 1;
        addAccount(busy);
        Account sys{QStringLiteral("Sys2"), QStringLiteral("s")};
        sys.sysUser = 1;
        addAccount(sys);
    }
    void select(TLUsersF& w, const QStringList& names)
    {
        // setSelected adds to the selection, so the former one has to go first or the panels and
        // actions would work on leftover rows.
        w.ListView1->clearSelection();
        for (const QString& n : names)
            w.ListView1->setSelected(rowOf(w, n), true);
    }
};

TEST_F(Users, ListAndStatusPanels)
{
    TLUsersF w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户管理器"));
    // One account from the base fixture plus the four added in SetUp.
    ASSERT_EQ(w.ListView1->count(), 5);
    QStringList captions;
    QList<int> pictures;
    for (int i = 0; i < w.ListView1->count(); ++i) {
        captions << w.ListView1->item(i).caption;
        pictures << w.ListView1->item(i).imageIndex;
    }
    EXPECT_EQ(captions, (QStringList{admin("Name"), "Boss", "Oper", "Busy", "Sys2"}));
    // Picture 2 marks built-in accounts, 1 administrators and 0 operators. The first account is
    // both built in and an administrator and gets 2, so being built in takes precedence.
    EXPECT_EQ(pictures, (QList<int>{2, 1, 0, 0, 2}));
    // N2 deletes and therefore needs a selection; N1 stays available without one.
    EXPECT_FALSE(menuItem(w, 2)->isEnabled());
    EXPECT_TRUE(menuItem(w, 1)->isEnabled());

    struct Case { const char* name; QStringList expected; };
    const Case cases[] = {
        {"admin", {"用户状态：已登录", "用户类别：系统管理员", "用户类型：系统用户", "启用状态：已启用"}},
        {"Boss", {"用户状态：未登录", "用户类别：系统管理员", "用户类型：自定义用户", "启用状态：禁用"}},
        {"Oper", {"用户状态：未登录", "用户类别：系统操作员", "用户类型：自定义用户", "启用状态：已启用"}},
    };
    for (const Case& c : cases) {
        // The word "admin" in the table stands for the real administrator's name, which the
        // fixture supplies at run time.
        const QString name = QString::fromLatin1(c.name) == QLatin1String("admin") ? admin("Name") : QString::fromLatin1(c.name);
        select(w, {name});
        EXPECT_EQ(panels(w), c.expected) << c.name;
        EXPECT_TRUE(menuItem(w, 4)->isEnabled());
    }
    w.ListView1->clearSelection();
    // With nothing selected the four labels are emptied rather than left showing the last account.
    EXPECT_EQ(panels(w), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(menuItem(w, 3)->isEnabled());
}

TEST_F(Users, DeletingAMixedSelectionKeepsTheLoggedInAndBuiltInAccounts)
{
    TLUsersF w;
    // Takes in every kind of account at once, so a refusal for one must not stop the deletion of
    // the others.
    select(w, {admin("Name"), "Boss", "Oper", "Busy", "Sys2"});
    // Answering No must leave all five rows in place.
    seams.prompter.no();
    tool(w, 2)->trigger();
    EXPECT_EQ(count(), 5);

    // Oper was removed meanwhile by another copy: only its item goes.
    dml->ADOConnSys.execute(QStringLiteral("Delete from LUsers where UserName='Oper'"));
    // Drops the question of the refused round, so that texts() below holds the second round alone.
    seams.prompter.clear();
    seams.prompter.yes();
    menuItem(w, 2)->trigger();
    // The refusals come from the bottom row up: rows 4, 3 and 0 are reported, while 2 and 1 go
    // without a message. Removing a row in that order leaves the indexes of the rows above
    // unchanged. The administrator is both built in and logged in but gets the logged-in text, so
    // that check comes before the built-in one.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"真的要删除选择的用户吗？", "用户[ Sys2] 是系统内建用户，不能删除！", "用户[ Busy] 已登录系统，不能删除！",
                           "用户[ " + admin("Name") + "] 已登录系统，不能删除！"}));
    EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Question);
    QStringList left;
    for (int i = 0; i < w.ListView1->count(); ++i)
        left << w.ListView1->item(i).caption;
    EXPECT_EQ(left, (QStringList{admin("Name"), "Busy", "Sys2"}));
    // Five rows less Oper, deleted by the statement above, and Boss, deleted by the dialog.
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(row(QStringLiteral("Boss")).isEmpty());

    // Nothing selected: nothing asked.
    w.ListView1->clearSelection();
    seams.prompter.clear();
    // Called directly because the menu item is disabled without a selection, and triggering a
    // disabled action does nothing.
    w.deleteUsers();
    EXPECT_TRUE(seams.prompter.shown().empty());
}

TEST_F(Users, EnableAndDisableTheFirstSelectedAccountOnly)
{
    TLUsersF w;
    select(w, {"Boss", "Oper"});
    // ToolButton3 enables and ToolButton4 disables. Two accounts are selected, but just the first
    // one, Boss, may change.
    tool(w, 3)->trigger();
    EXPECT_EQ(row(QStringLiteral("Boss"))["CanLogin"].toInt(), 1);
    // The label follows the change at once, without selecting the account again.
    EXPECT_EQ(w.Panels[3]->text(), QStringLiteral("启用状态：已启用"));
    tool(w, 4)->trigger();
    EXPECT_EQ(row(QStringLiteral("Boss"))["CanLogin"].toInt(), 0);
    // Oper could log in from the start, so it is the disabling step that proves the second
    // selected account was left alone.
    EXPECT_EQ(row(QStringLiteral("Oper"))["CanLogin"].toInt(), 1);
    // The record attached to the list item has to change together with the database row, since it
    // is held separately from it.
    EXPECT_EQ(w.ListView1->item(rowOf(w, "Boss")).dataAs<TUserInfo>()->EnableState, QStringLiteral("禁用"));
    select(w, {"Sys2"});
    menuItem(w, 4)->trigger();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("此用户是系统内建用户，不能启用或禁用！"));
    EXPECT_EQ(row(QStringLiteral("Sys2"))["CanLogin"].toInt(), 1);
    // The one message is the refusal for Sys2; switching Boss on and off reported nothing.
    EXPECT_TRUE(seams.prompter.messages().size() == 1);
}

TEST_F(Users, CreatingAccountsInTheDialog)
{
    // LUsersF is set while the window runs and null again afterwards, so its value is caught
    // inside the handler and checked after runWindow returns.
    TLUsersF* seen = nullptr;
    seams.modal.once(QStringLiteral("TLUsersF"), [&](QDialog& d) {
        auto& w = static_cast<TLUsersF&>(d);
        seen = LUsersF;
        // Queued inside the list's handler and before ToolButton1 is triggered, because the
        // account dialog opens and closes within that trigger.
        seams.modal.once(QStringLiteral("TLAddUserF"), [&](QDialog& a) {
            auto& f = static_cast<TLAddUserF&>(a);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("创建新用户"));
            EXPECT_EQ(f.BitBtn1->text(), QStringLiteral("创建(&C)"));
            EXPECT_EQ(f.IsNewUser, 1);
            // A name longer than an account name holds is refused whole, never cut to fit.
            f.Edit1->setText(QStringLiteral("abcdefghij"));
            // Moves the cursor to the end without selecting, so the insert appends: 10 + 11 = 21
            // characters, one more than the limit of 20.
            f.Edit1->end(false);
            f.Edit1->insert(QStringLiteral("klmnopqrstu"));
            EXPECT_EQ(f.Edit1->text(), QStringLiteral("abcdefghij"));
            EXPECT_EQ(QToolTip::text(), ui::tooLongTip(20));
            // Exactly 20 characters in all, the longest name that is accepted.
            f.Edit1->insert(QStringLiteral("klmnopqrst"));
            EXPECT_EQ(f.Edit1->text().size(), 20);
            f.Edit1->setText(QStringLiteral("oper")); // Oper exists in other letter case
            f.ComboBox1->setCurrentIndex(0);
            seams.prompter.yes();
            f.BitBtn1->click();
            // The stored name is "Oper", so names are compared without regard to letter case. The
            // dialog stays open after the refusal, and the same boxes are filled in again below.
            EXPECT_EQ(seams.prompter.last(), QStringLiteral("此用户已存在，请更改用户名称！"));
            f.Edit1->setText(QStringLiteral("Ann"));
            // Index 1 is stored as SuperUser 1, index 0 as an operator.
            f.ComboBox1->setCurrentIndex(1);
            f.Edit2->setText(QStringLiteral("Pw!"));
            f.Edit3->setText(QStringLiteral("Pw!"));
            f.ComboBox2->setCurrentIndex(2);
            f.Edit4->setText(QStringLiteral("77"));
            f.Edit5->setText(QStringLiteral("q1"));
            f.Edit6->setText(QStringLiteral("A one"));
            f.Edit7->setText(QStringLiteral("q2"));
            f.Edit8->setText(QStringLiteral("A two"));
            f.BitBtn1->click();
            EXPECT_EQ(seams.prompter.last(), QStringLiteral("新用户 [Ann] 创建成功！"));
            // A successful creation empties the boxes and leaves the dialog open for the next
            // account. That is why Ben below gets an empty password and no recovery data although
            // nothing here clears them.
            EXPECT_TRUE(f.Edit8->text().isEmpty());
            // Without recovery data, after confirming.
            f.Edit1->setText(QStringLiteral("Ben"));
            f.ComboBox1->setCurrentIndex(0);
            seams.prompter.yes();
            f.BitBtn1->click();
            // The question is the last text but one, because another message follows it once it
            // has been answered with Yes.
            EXPECT_EQ(seams.prompter.texts().at(seams.prompter.texts().size() - 2),
                      QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要创建此用户吗？"));
            // Leaving with Rejected loses nothing: both accounts were written when the button was
            // clicked, not when the dialog closes.
            return int(QDialog::Rejected);
        });
        tool(w, 1)->trigger();
        // The account dialog has put the new accounts into the open list itself; the list is not
        // reopened.
        const int ann = rowOf(w, "Ann");
        EXPECT_GE(ann, 0);
        // A fatal assertion cannot be used in a lambda that returns a value, so this condition
        // keeps item(-1) from being read when Ann is absent.
        if (ann >= 0) {
            const TUserInfo* i = w.ListView1->item(ann).dataAs<TUserInfo>();
            EXPECT_EQ(w.ListView1->item(ann).imageIndex, 1);
            // The item has to carry the key of the stored row, because the properties dialog is
            // opened for an account by that key.
            EXPECT_EQ(i->UserID, row(QStringLiteral("Ann"))["UserID"].toString());
            EXPECT_EQ(i->LoginState, QStringLiteral("未登录"));
            EXPECT_EQ(i->UserClass, QStringLiteral("系统管理员"));
            EXPECT_EQ(i->UserKind, QStringLiteral("自定义用户"));
            EXPECT_EQ(i->EnableState, QStringLiteral("已启用"));
        }
        EXPECT_GE(rowOf(w, "Ben"), 0);
        EXPECT_TRUE(dml->qyUsers.active());
        // ToolButton6 closes the list. The query is open up to here and has to be closed once
        // runWindow has returned.
        tool(w, 6)->trigger();
        return w.result();
    });
    fw::runWindow<TLUsersF>(LUsersF);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(LUsersF, nullptr);
    EXPECT_FALSE(dml->qyUsers.active());

    const QVariantMap ann = row(QStringLiteral("Ann"));
    EXPECT_EQ(ann["CanLogin"].toInt(), 1);
    EXPECT_EQ(ann["SuperUser"].toInt(), 1);
    // Both questions and both answers were filled in, so recovery is switched on; Ben, saved
    // without them, gets 0.
    EXPECT_EQ(ann["AutoFindPassWord"].toInt(), 1);
    EXPECT_EQ(ann["CertificateName"].toString(), QStringLiteral("工作证"));
    EXPECT_TRUE(matches(ann["PassWord"], QStringLiteral("Pw!")));
    EXPECT_TRUE(matches(ann["Answer1"], QStringLiteral("A one")));
    EXPECT_TRUE(matches(ann["Answer2"], QStringLiteral("A two")));
    const QVariantMap ben = row(QStringLiteral("Ben"));
    EXPECT_EQ(ben["CanLogin"].toInt(), 1);
    EXPECT_EQ(ben["AutoFindPassWord"].toInt(), 0);
    // An account may be created without a password; it then matches the empty text.
    EXPECT_TRUE(matches(ben["PassWord"], QString()));
}

TEST_F(Users, SavingPropertiesEnablesTheAccountAndKeepsItsSecrets)
{
    TLUsersF w;
    LUsersF = &w; // as its creator does; the account dialog updates the list through it
    select(w, {"Sys2"});
    // No handler is queued yet, because the refusal has to come before any account dialog opens.
    w.properties();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("此用户是系统内建用户，不能查看属性！"));

    seams.modal.once(QStringLiteral("TLAddUserF"), [&](QDialog& a) {
        auto& f = static_cast<TLAddUserF&>(a);
        EXPECT_EQ(f.IsNewUser, 0);
        EXPECT_EQ(f.EditUserID, row(QStringLiteral("Boss"))["UserID"].toString());
        EXPECT_EQ(f.BitBtn1->text(), QStringLiteral("保存(&S)"));
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("Boss"));
        // An existing account's name and password cannot be changed here, so the password box is
        // empty without meaning that the password should be cleared.
        EXPECT_TRUE(f.Edit1->isReadOnly() && f.Edit2->isReadOnly() && f.Edit3->isReadOnly());
        EXPECT_EQ(f.ComboBox1->currentIndex(), 1);
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("工作证"));
        EXPECT_EQ(f.Edit5->text(), QStringLiteral("q1"));
        // No password and no answer is shown.
        EXPECT_TRUE(f.Edit2->text().isEmpty() && f.Edit6->text().isEmpty() && f.Edit8->text().isEmpty());
        // Turns Boss from an administrator into an operator, which has to show in the row, the
        // picture and the panels.
        f.ComboBox1->setCurrentIndex(0);
        f.Edit8->setText(QStringLiteral("new two"));
        f.BitBtn1->click(); // empty answer one keeps the stored one: complete, nothing asked
        return f.result();
    });
    select(w, {"Boss"});
    // Emits the signal by hand, so the double click is tested as a second way into the same dialog
    // as properties().
    emit w.ListView1->itemDoubleClicked(rowOf(w, "Boss"));
    // The one message is the earlier refusal for Sys2, so this save neither asked nor reported
    // anything.
    EXPECT_EQ(seams.prompter.shown().size(), 1u);
    const QVariantMap boss = row(QStringLiteral("Boss"));
    // Boss was disabled before; saving the properties switches the account on.
    EXPECT_EQ(boss["CanLogin"].toInt(), 1);
    EXPECT_EQ(boss["SuperUser"].toInt(), 0);
    EXPECT_EQ(boss["AutoFindPassWord"].toInt(), 1);
    // The plain values of the older database are kept, now in their stored form.
    EXPECT_TRUE(matches(boss["PassWord"], QStringLiteral("b")));
    EXPECT_TRUE(matches(boss["Answer1"], QStringLiteral("a1")));
    EXPECT_TRUE(matches(boss["Answer2"], QStringLiteral("new two")));
    const int r = rowOf(w, "Boss");
    // The picture goes from 1 to 0 in the list that is already open.
    EXPECT_EQ(w.ListView1->item(r).imageIndex, 0);
    EXPECT_EQ(panels(w), (QStringList{"用户状态：未登录", "用户类别：系统操作员", "用户类型：自定义用户", "启用状态：已启用"}));

    // An account without stored answers: empty boxes are incomplete data, and No keeps the row.
    seams.modal.once(QStringLiteral("TLAddUserF"), [&](QDialog& a) {
        auto& f = static_cast<TLAddUserF&>(a);
        seams.prompter.no();
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要保存此用户数据吗？"));
        return f.result();
    });
    // Saving would set CanLogin back to 1, so a 0 at the end proves that answering No wrote
    // nothing.
    dml->ADOConnSys.execute(QStringLiteral("Update LUsers set CanLogin=0 where UserName='Oper'"));
    select(w, {"Oper"});
    w.properties();
    EXPECT_EQ(row(QStringLiteral("Oper"))["CanLogin"].toInt(), 0);
    expectNothingInClear();
}

// Signs in one operator with a known password. Each attempt goes through a fresh dialog, so
// nothing typed in one carries over to the next.
class PasswordChange : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        addAccount({QStringLiteral("Oper"), QStringLiteral("old")});
        // Spelled in other letter case than the stored "Oper", so these tests also require the
        // signed-in user to be found regardless of case.
        dml->SetOnLine(QStringLiteral("OPER"));
    }
    // Runs the dialog with the three boxes filled and OK pressed; answers whether it closed.
    bool change(const QString& old, const QString& fresh, const QString& again)
    {
        TLEditPwdF d;
        EXPECT_TRUE(dml->qyUsers.active());
        // Shown without a modal loop, so control comes back here and isVisible() can tell whether
        // OK closed the dialog.
        d.show();
        d.Edit1->setText(old);
        d.Edit2->setText(fresh);
        d.Edit3->setText(again);
        d.BitBtn1->click();
        const bool closed = !d.isVisible();
        // The query is open exactly as long as the dialog: a refused change keeps both open for
        // another try, a successful one closes both.
        EXPECT_EQ(closed, !dml->qyUsers.active());
        return closed;
    }
};

TEST_F(PasswordChange, ChangeNeedsTheOldPasswordAndTheNewOneTwice)
{
    const QString before = row(QStringLiteral("Oper"))["PassWord"].toString();
    struct Case { const char* old; const char* fresh; const char* again; const char* message; };
    // The first case differs from the right password in letter case alone, the second in one
    // trailing space, so both comparisons have to be exact and must not trim.
    const Case refused[] = {
        {"Old", "n", "n", "旧密码不正确，请重新输入！"},
        {"old", "new", "new ", "新密码和确认新密码不一致，请重新输入！"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(change(QString::fromUtf8(c.old), QString::fromUtf8(c.fresh), QString::fromUtf8(c.again)));
        EXPECT_EQ(seams.prompter.last(), QString::fromUtf8(c.message));
        // The stored text is the same as before, so a refusal has not rewritten the password in
        // any form.
        EXPECT_EQ(row(QStringLiteral("Oper"))["PassWord"].toString(), before);
    }
    // An empty new password is accepted and stored hashed.
    EXPECT_TRUE(change(QStringLiteral("old"), QString(), QString()));
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(matches(row(QStringLiteral("Oper"))["PassWord"], QString()));
    expectNothingInClear();
}

TEST_F(PasswordChange, TypedAtTheKeyboardEnterGoesDownAndTheLastPressesOk)
{
    TLEditPwdF d;
    d.show();
    d.activateWindow();
    // Without an active window there is no focus widget, and the keys below would have nowhere to
    // go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.Edit1->setFocus();
    // The words are typed into whatever has the focus, which is asked for anew on each pass. They
    // match the three boxes only if Enter moves from the old password to the new one and then to
    // its repetition; the third Enter has to press OK.
    for (const char* typed : {"old", "new", "new"}) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClicks(at, typed);
        QTest::keyClick(at, Qt::Key_Return);
    }
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("密码修改成功！"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(matches(row(QStringLiteral("Oper"))["PassWord"], QStringLiteral("new")));
}

TEST_F(PasswordChange, RefusedPostGoesToTheErrorBoxAndTheDialogStaysOpen)
{
    const QString before = row(QStringLiteral("Oper"))["PassWord"].toString();
    // The trigger makes every update of the table fail inside the database, after the dialog's own
    // checks have passed.
    dml->ADOConnSys.execute(
        QStringLiteral("Create Trigger NoChange Before Update On LUsers Begin Select Raise(Abort, 'LUsers is locked'); End"));
    // The old password is right and both new ones agree, so only the failing update can keep the
    // dialog open.
    EXPECT_FALSE(change(QStringLiteral("old"), QStringLiteral("n"), QStringLiteral("n")));
    ASSERT_EQ(seams.prompter.shown().size(), 1u);
    EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
    // the engine's text goes to the log, the box says it in Chinese
    EXPECT_FALSE(seams.prompter.last().contains(QStringLiteral("LUsers is locked")));
    EXPECT_EQ(seams.prompter.last(), db::Error(QString(), QString(), 1).userMessage());
    EXPECT_EQ(row(QStringLiteral("Oper"))["PassWord"].toString(), before);
}
