/*
 * Drives the login, self-registration and password recovery dialogs by filling fields and clicking
 * buttons, then checks messages, account rows and the ini file. The Login fixture builds login
 * dialogs and records what they pass to the main window; Recovery adds two accounts for the
 * wizard. Nested dialogs are met by handlers queued in seams.modal under the dialog's class name,
 * which must be in place before the click that opens them. seams.prompter collects the messages
 * and takes the yes or no answers ahead of a click. State runs on within a test, so the order of
 * logins and clicks counts.
 */
#include "AccountsFixture.h"

#include "framework/accounts/LGetPwd.h"
#include "framework/accounts/LLogin.h"
#include "framework/accounts/LNewUser.h"
#include "platform/text/IniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString NoUser = QStringLiteral("用户名不存在，请重新输入！");
// Also met by a fresh registration, which stays disabled until someone enables it.
const QString Disabled = QStringLiteral("此用户被禁用(或是一个未启用的新用户)，请重新输入用户名称和密码进行登录！");
const QString WrongPassword = QStringLiteral("登录密码不正确，确认您是否按了Caps Lock键，再重新输入密码进行登录！");

} // namespace

// Base for the dialog tests. A successful login appends one entry to enabled and a refused one
// appends nothing, so the list shows both how often and with which value the main window was told.
class Login : public AccountsTest {
protected:
    QList<bool> enabled; // what the login passed to the main window
    QString ini() const { return inst.file(QStringLiteral("System/System.Ini")); }

    std::unique_ptr<TLLoginF> dialog()
    {
        // The callback holds this, so a dialog must not outlive the fixture. The name list is read
        // while the dialog is built, so the ini file has to be written before this call.
        return std::make_unique<TLLoginF>([this](bool on) { enabled << on; });
    }
    // Types name and password and presses OK; answers LoginSucceeded.
    int logIn(TLLoginF& d, const QString& name, const QString& password)
    {
        d.Edit1->setEditText(name);
        d.Edit2->setText(password);
        d.BitBtn1->click();
        return d.LoginSucceeded;
    }
    // The temporary dialog lives until the inner call has returned its int, so nothing dangles.
    int logIn(const QString& name, const QString& password) { return logIn(*dialog(), name, password); }
};

TEST_F(Login, BuiltInAdministratorLogsInAndIsRemembered)
{
    {
        auto d = dialog();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Halvern登录"));
        EXPECT_TRUE(dml->qyUsers.active());
        EXPECT_EQ(d->Edit2->echoMode(), QLineEdit::Password);
        // OK follows the name alone: it is off without a name and on from the first letter, with
        // the password still empty.
        EXPECT_FALSE(d->BitBtn1->isEnabled());
        d->Edit1->setEditText(QStringLiteral("a"));
        EXPECT_TRUE(d->BitBtn1->isEnabled());
        EXPECT_EQ(logIn(*d, admin("Name"), admin("Password")), 1);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // The dialog opens the user query when it is built, and a successful login closes it
        // again.
        EXPECT_FALSE(dml->qyUsers.active());
    }
    EXPECT_TRUE(seams.prompter.shown().empty()) << seams.prompter.last().toStdString();
    EXPECT_EQ(dml->CurrentUserName, admin("Name"));
    EXPECT_TRUE(dml->IsSuperUser);
    EXPECT_EQ(enabled, QList<bool>{true});
    EXPECT_EQ(row(admin("Name"))["OnLine"].toInt(), 1);
    const text::IniFile f(ini());
    // A new name is numbered by the list size plus one; the list was empty, so 0 + 1 gives User1.
    EXPECT_EQ(f.keys(QStringLiteral("UserNames")), QStringList{QStringLiteral("User1")});
    EXPECT_EQ(f.readString(QStringLiteral("UserNames"), QStringLiteral("User1")), admin("Name"));
    EXPECT_EQ(f.readString(QStringLiteral("CurUserName"), QStringLiteral("UserName")), admin("Name"));

    // The next login offers the name in a plain edit line, with OK enabled.
    auto again = dialog();
    EXPECT_EQ(again->Edit1->currentText(), admin("Name"));
    EXPECT_FALSE(again->Edit1->dropDown());
    EXPECT_TRUE(again->BitBtn1->isEnabled());
    expectNothingInClear();
}

TEST_F(Login, RefusalsLeaveTheDialogOpenAndWriteNothing)
{
    addAccount({QStringLiteral("Oper"), QStringLiteral("Secret9")});
    Account off{QStringLiteral("Off"), QStringLiteral("pw")};
    off.canLogin = 0;
    addAccount(off);
    struct Case {
        const char* name;
        const char* password;
        QString message;
        bool focusOnName;
    };
    const Case cases[] = {
        {"Nobody", "Secret9", NoUser, true},
        {"Oper", "secret9", WrongPassword, false}, // letter case counts
        {"Oper", "", WrongPassword, false},
        {"Off", "pw", Disabled, true},
        {"off", "wrong", Disabled, true}, // disabled wins over a wrong password
    };
    // Each case gets a new dialog and an empty message list, so text, focus and count of messages
    // come from this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.clear();
        auto d = dialog();
        d->show();
        EXPECT_EQ(logIn(*d, QString::fromUtf8(c.name), QString::fromUtf8(c.password)), 0);
        ASSERT_EQ(seams.prompter.shown().size(), 1u);
        EXPECT_EQ(seams.prompter.shown()[0].text, c.message);
        EXPECT_EQ(seams.prompter.shown()[0].title, QStringLiteral("提示"));
        EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Information);
        EXPECT_TRUE(d->isVisible());
        // After a wrong password the focus is in Edit2; after the other refusals it is not. For
        // Nobody focusOnName is true, so the left side has to be false.
        EXPECT_EQ(d->focusWidget() == d->Edit2, !c.focusOnName);
    }
    EXPECT_TRUE(enabled.isEmpty());
    EXPECT_TRUE(dml->CurrentUserName.isEmpty());
    EXPECT_EQ(dml->ADOConnSys.scalar(QStringLiteral("Select Count(*) from LUsers where OnLine=1")).toInt(), 0);
    EXPECT_FALSE(text::IniFile(ini()).sectionExists(QStringLiteral("UserNames")));
}

TEST_F(Login, OperatorInOtherLetterCaseLogsInWithoutUserManagement)
{
    addAccount({QStringLiteral("Oper"), QStringLiteral("Secret9")});
    // Stands in the list before the login, so a comparison by exact letters would add OPER as a
    // second entry.
    text::IniFile(ini()).writeString(QStringLiteral("UserNames"), QStringLiteral("User1"), QStringLiteral("Oper"));
    EXPECT_EQ(logIn(QStringLiteral("OPER"), QStringLiteral("Secret9")), 1);
    // The name is kept as typed, not as stored in the account row.
    EXPECT_EQ(dml->CurrentUserName, QStringLiteral("OPER"));
    EXPECT_FALSE(dml->IsSuperUser);
    EXPECT_EQ(enabled, QList<bool>{false});
    EXPECT_EQ(row(QStringLiteral("Oper"))["OnLine"].toInt(), 1);
    // The list had the name in another letter case: no new entry.
    const text::IniFile f(ini());
    EXPECT_EQ(f.keys(QStringLiteral("UserNames")), QStringList{QStringLiteral("User1")});
    EXPECT_EQ(f.readString(QStringLiteral("CurUserName"), QStringLiteral("UserName")), QStringLiteral("OPER"));
    // An on-line account may log in again.
    EXPECT_EQ(logIn(QStringLiteral("Oper"), QStringLiteral("Secret9")), 1);
}

TEST_F(Login, HistoryDropsUnknownNamesAndNumbersNewOnesByTheListSize)
{
    addAccount({QStringLiteral("Oper"), QStringLiteral("x")});
    addAccount({QStringLiteral("Clerk"), QStringLiteral("y")});
    {
        text::IniFile f(ini());
        f.writeString(QStringLiteral("UserNames"), QStringLiteral("User1"), QStringLiteral("oper")); // case differs
        f.writeString(QStringLiteral("UserNames"), QStringLiteral("User2"), QStringLiteral("Clerk"));
        f.writeString(QStringLiteral("UserNames"), QStringLiteral("User3"), QString()); // empty: passed over, kept
        f.writeString(QStringLiteral("CurUserName"), QStringLiteral("UserName"), QStringLiteral("Ghost"));
    }
    auto d = dialog();
    // The entry oper is dropped because the history is matched to the accounts with letter case,
    // unlike the login itself. User3 gives no item, so Clerk is the only one.
    EXPECT_EQ(d->Edit1->count(), 1);
    EXPECT_EQ(d->Edit1->itemText(0), QStringLiteral("Clerk"));
    EXPECT_TRUE(d->Edit1->currentText().isEmpty()); // the last user is not in the list
    EXPECT_FALSE(d->Edit1->dropDown());
    // The dropped name is also erased from the file, while the empty User3 stays.
    EXPECT_EQ(text::IniFile(ini()).keys(QStringLiteral("UserNames")), (QStringList{"User2", "User3"}));

    // One name in the list: the new name goes under User2, in place of Clerk.
    EXPECT_EQ(logIn(*d, QStringLiteral("Oper"), QStringLiteral("x")), 1);
    const text::IniFile f(ini());
    EXPECT_EQ(f.readString(QStringLiteral("UserNames"), QStringLiteral("User2")), QStringLiteral("Oper"));

    // Two names offered: a drop-down list.
    text::IniFile(ini()).writeString(QStringLiteral("UserNames"), QStringLiteral("User4"), QStringLiteral("Clerk"));
    auto two = dialog();
    // The file now holds User2 = Oper, User3 empty and User4 = Clerk, which makes two items.
    EXPECT_EQ(two->Edit1->count(), 2);
    EXPECT_TRUE(two->Edit1->dropDown());
    EXPECT_EQ(two->Edit1->currentText(), QStringLiteral("Oper"));
}

TEST_F(Login, PlainPasswordOfAnOlderDatabaseIsHashedAtItsFirstLogin)
{
    Account old{QStringLiteral("Old"), QStringLiteral("Abc123")};
    old.hashed = false;
    addAccount(old);
    // A failed login must not convert the entry: the stored text is still the plain one.
    EXPECT_EQ(logIn(QStringLiteral("Old"), QStringLiteral("abc123")), 0);
    EXPECT_EQ(row(QStringLiteral("Old"))["PassWord"].toString(), QStringLiteral("Abc123"));
    EXPECT_EQ(logIn(QStringLiteral("Old"), QStringLiteral("Abc123")), 1);
    const QString stored = row(QStringLiteral("Old"))["PassWord"].toString();
    EXPECT_TRUE(matches(stored, QStringLiteral("Abc123")));
    // Now the hash is what counts: the password still works, the stored text itself does not.
    EXPECT_EQ(logIn(QStringLiteral("Old"), QStringLiteral("Abc123")), 1);
    // The conversion happens once; a later login leaves the stored hash as it is.
    EXPECT_EQ(row(QStringLiteral("Old"))["PassWord"].toString(), stored);
    // With a plain comparison still in force, the stored text typed as a password would match
    // itself.
    EXPECT_EQ(logIn(QStringLiteral("Old"), stored), 0);
    expectNothingInClear();
}

TEST_F(Login, FoldOutAndKeyboard)
{
    auto d = dialog();
    d->show();
    // Folded height 210 and unfolded 340: the 130 pixels between make room for Panel2.
    EXPECT_EQ(d->height(), 210);
    EXPECT_FALSE(d->Panel2->isVisible());
    d->BitBtn3->click();
    EXPECT_EQ(d->height(), 340);
    EXPECT_EQ(d->BitBtn3->text(), QStringLiteral("高级&<<<"));
    EXPECT_TRUE(d->Panel2->isVisible());
    d->BitBtn3->click();
    EXPECT_EQ(d->height(), 210);
    EXPECT_EQ(d->BitBtn3->text(), QStringLiteral("高级&>>>"));

    // Enter in the password box: without a name it goes to the name, with one it logs in.
    QTest::keyClick(d->Edit2, Qt::Key_Return);
    EXPECT_TRUE(seams.prompter.shown().empty());
    EXPECT_EQ(d->LoginSucceeded, 0);
    d->Edit1->setEditText(admin("Name"));
    d->Edit2->setText(admin("Password"));
    QTest::keyClick(d->Edit2, Qt::Key_Return);
    EXPECT_EQ(d->LoginSucceeded, 1);
}

TEST_F(Login, SelfRegistrationMakesADisabledAccount)
{
    auto d = dialog();
    d->show();
    // The handler takes the place of the modal loop: it gets the dialog, works its controls and
    // returns the dialog result.
    seams.modal.once(QStringLiteral("TLNewUserf"), [&](QDialog& w) {
        auto& f = static_cast<TLNewUserf&>(w);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新用户注册"));
        EXPECT_FALSE(f.BitBtn1->isEnabled());
        f.Edit1->setText(QStringLiteral("Neo"));
        EXPECT_FALSE(f.BitBtn1->isEnabled()); // no class chosen yet
        // The index decides the kind of account: 1 gives SuperUser 1 for Neo, 0 gives SuperUser 0
        // for Bare below.
        f.ComboBox1->setCurrentIndex(1);
        EXPECT_TRUE(f.BitBtn1->isEnabled());
        // The leading space tests two rules: the two entries are compared trimmed, but the hash is
        // made from the text with the space, so the login at the end has to type it as well.
        f.Edit2->setText(QStringLiteral(" pw1"));
        f.Edit3->setText(QStringLiteral("pw2"));
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("登录密码和确认密码不一致，请重新输入！"));
        f.Edit3->setText(QStringLiteral("pw1")); // equal after trimming; stored as typed
        f.ComboBox2->setEditText(QStringLiteral("身份证"));
        f.Edit4->setText(QStringLiteral("110"));
        f.Edit5->setText(QStringLiteral("颜色？"));
        f.Edit6->setText(QStringLiteral("红色"));
        f.Edit7->setText(QStringLiteral("宠物？"));
        f.Edit8->setText(QStringLiteral("Tom"));
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("新用户 [Neo] 注册成功！"));
        EXPECT_TRUE(f.Edit1->text().isEmpty());
        EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
        EXPECT_TRUE(f.ComboBox2->currentText().isEmpty());

        // The same name in other letter case; then incomplete protection data, refused and confirmed.
        f.Edit1->setText(QStringLiteral("NEO"));
        f.ComboBox1->setCurrentIndex(0);
        // The protection data is incomplete after the reset, which raises a question; the answer
        // has to be ready before the click. Even with a yes, NEO is refused because of Neo.
        seams.prompter.yes();
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("此用户已存在，请更改用户名称！"));
        f.Edit1->setText(QStringLiteral("Bare"));
        seams.prompter.no();
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要注册此用户吗？"));
        EXPECT_TRUE(row(QStringLiteral("Bare")).isEmpty());
        seams.prompter.yes();
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("新用户 [Bare] 注册成功！"));
        return int(QDialog::Rejected);
    });
    d->NewUserLink->click();
    EXPECT_TRUE(d->isVisible());

    const QVariantMap neo = row(QStringLiteral("Neo"));
    // Registration leaves CanLogin at 0 even for Neo, whose class gives SuperUser 1.
    EXPECT_EQ(neo["CanLogin"].toInt(), 0);
    EXPECT_EQ(neo["OnLine"].toInt(), 0);
    EXPECT_EQ(neo["SysUser"].toInt(), 0);
    EXPECT_EQ(neo["SuperUser"].toInt(), 1);
    EXPECT_EQ(neo["AutoFindPassWord"].toInt(), 1);
    EXPECT_EQ(neo["CertificateNo"].toString(), QStringLiteral("110"));
    EXPECT_TRUE(matches(neo["PassWord"], QStringLiteral(" pw1")));
    EXPECT_TRUE(matches(neo["Answer1"], QStringLiteral("红色")));
    EXPECT_TRUE(matches(neo["Answer2"], QStringLiteral("Tom")));
    const QVariantMap bare = row(QStringLiteral("Bare"));
    EXPECT_EQ(bare["AutoFindPassWord"].toInt(), 0);
    EXPECT_EQ(bare["SuperUser"].toInt(), 0);
    EXPECT_TRUE(matches(bare["PassWord"], QString()));
    expectNothingInClear();

    // The new administrator cannot log in until enabled.
    seams.prompter.clear();
    // Name and password are right and SuperUser is 1, yet CanLogin decides.
    EXPECT_EQ(logIn(*d, QStringLiteral("Neo"), QStringLiteral(" pw1")), 0);
    EXPECT_EQ(seams.prompter.last(), Disabled);
}

// Adds an account with password protection, disabled and stored in plain text, and one without
// protection, so that step 1 can be tested with both kinds.
class Recovery : public Login {
protected:
    void SetUp() override
    {
        // The base has to be set up first, since addAccount writes into the installation it
        // prepares.
        Login::SetUp();
        Account a = protectedAccount(QStringLiteral("Lost"), QStringLiteral("old"));
        a.canLogin = 0;
        a.hashed = false; // an older database: password and answers in the clear
        addAccount(a);
        Account bare{QStringLiteral("Bare"), QStringLiteral("x")};
        addAccount(bare);
    }
    // Runs the wizard from the login dialog as a user does.
    void run(TLLoginF& d)
    {
        d.GetPwdLink->click();
    }
};

TEST_F(Recovery, ThreeStepsWithWrongAndRightAnswers)
{
    auto d = dialog();
    d->show();
    auto step1 = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd1F&>(w);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(s.windowTitle(), QStringLiteral("取回密码向导"));
        struct Try { const char* name; const char* message; };
        // A blank counts as no name, letter case counts unlike at the login, and Bare has no
        // protection. Each refusal keeps Step at 1.
        for (const Try t : {Try{" ", "请输入用户名称！"}, Try{"lost", "没有此用户，请重新录入用户名！"},
                            Try{"Bare", "此用户没有申请密码保护功能，请重新录入用户名！"}}) {
            s.Edit1->setText(QString::fromUtf8(t.name));
            s.BitBtn1->click();
            EXPECT_EQ(seams.prompter.last(), QString::fromUtf8(t.message));
            EXPECT_EQ(s.PassWordInfo.Step, 1);
        }
        s.BitBtn2->click(); // nothing before step 1
        EXPECT_EQ(s.PassWordInfo.Step, 1);
        s.Edit1->setText(QStringLiteral("Lost"));
        s.BitBtn1->click();
        return s.result();
    };
    auto step2Wrong = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd2F&>(w);
        EXPECT_EQ(s.Label1->text(), QStringLiteral("您的身份证号码？"));
        EXPECT_EQ(s.Label2->text(), QStringLiteral("最喜欢的颜色？"));
        EXPECT_EQ(s.Label3->text(), QStringLiteral("宠物的名字？"));
        EXPECT_EQ(s.Edit2->echoMode(), QLineEdit::Password);
        struct Try { const char* no; const char* a1; const char* a2; const char* message; };
        // Each try is wrong in a single field, so each message belongs to one check. 红 shows that
        // a part of the answer does not do, tom that letter case counts.
        for (const Try t : {Try{"111", "红色", "Tom", "身份证号码不正确，不能取回密码！"},
                            Try{"110", "红", "Tom", "问题一的回答不正确，不能取回密码！"},
                            Try{"110", "红色", "tom", "问题二的回答不正确，不能取回密码！"}}) {
            s.Edit1->setText(QString::fromUtf8(t.no));
            s.Edit2->setText(QString::fromUtf8(t.a1));
            s.Edit3->setText(QString::fromUtf8(t.a2));
            s.BitBtn1->click();
            EXPECT_EQ(seams.prompter.last(), QString::fromUtf8(t.message));
            EXPECT_EQ(s.PassWordInfo.Step, 2);
        }
        // The last try left the number and the first answer right, so only the second answer needs
        // correcting.
        s.Edit3->setText(QStringLiteral("Tom"));
        s.BitBtn1->click();
        EXPECT_EQ(s.PassWordInfo.Step, 3);
        return s.result();
    };
    auto step3Back = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd3F&>(w);
        s.Edit1->setText(QStringLiteral("new1"));
        s.Edit2->setText(QStringLiteral("new2"));
        s.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("新密码和确认密码不一致，请重新录入！"));
        s.BitBtn2->click();
        return s.result();
    };
    auto step2Again = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd2F&>(w);
        // The entries travel between the pages in PassWordInfo, which holds name, number, both
        // answers and Step, so going back loses nothing.
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("110"));
        EXPECT_EQ(s.Edit2->text(), QStringLiteral("红色"));
        s.BitBtn2->click(); // back to the name, which is kept
        return s.result();
    };
    auto step1Again = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd1F&>(w);
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("Lost"));
        s.BitBtn1->click();
        return s.result();
    };
    auto step2Next = [&](QDialog& w) {
        static_cast<TLGetPwd2F&>(w).BitBtn1->click();
        return w.result();
    };
    auto step3Finish = [&](QDialog& w) {
        auto& s = static_cast<TLGetPwd3F&>(w);
        EXPECT_EQ(s.BitBtn1->text(), QStringLiteral("完成(&F)"));
        s.Edit1->setText(QStringLiteral("Fresh!"));
        s.Edit2->setText(QStringLiteral("Fresh!"));
        s.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("新的密码设置成功，请您好好保存您的密码！"));
        // A Step of -1 marks the wizard as finished, so no further page opens.
        EXPECT_EQ(s.PassWordInfo.Step, -1);
        return s.result();
    };
    // Handlers for the same class are used up in the order they are queued, giving the path 1, 2,
    // 3, 2, 1, 2, 3: seven dialogs.
    seams.modal.once(QStringLiteral("TLGetPwd1F"), step1)
        .once(QStringLiteral("TLGetPwd2F"), step2Wrong)
        .once(QStringLiteral("TLGetPwd3F"), step3Back)
        .once(QStringLiteral("TLGetPwd2F"), step2Again)
        .once(QStringLiteral("TLGetPwd1F"), step1Again)
        .once(QStringLiteral("TLGetPwd2F"), step2Next)
        .once(QStringLiteral("TLGetPwd3F"), step3Finish);
    run(*d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(seams.modal.opened().size(), 7);

    const QVariantMap lost = row(QStringLiteral("Lost"));
    EXPECT_TRUE(matches(lost["PassWord"], QStringLiteral("Fresh!")));
    // The plain answers matched once and are stored hashed now; nothing else changed.
    EXPECT_TRUE(matches(lost["Answer1"], QStringLiteral("红色")));
    EXPECT_TRUE(matches(lost["Answer2"], QStringLiteral("Tom")));
    EXPECT_EQ(lost["CanLogin"].toInt(), 0);
    EXPECT_EQ(lost["OnLine"].toInt(), 0);
    EXPECT_EQ(lost["SuperUser"].toInt(), 0);
    expectNothingInClear();
}

TEST_F(Recovery, CancelAndTitleBarClose)
{
    auto d = dialog();
    const QString quit = QStringLiteral("取回密码工作还没有完成，真的要退出向导吗？");
    seams.modal
        .once(QStringLiteral("TLGetPwd1F"), [](QDialog&) { return int(QDialog::Rejected); }) // title bar: shown again
        .once(QStringLiteral("TLGetPwd1F"),
              [&](QDialog& w) {
                  auto& s = static_cast<TLGetPwd1F&>(w);
                  // No keeps the wizard on page 1, and the same dialog can go on.
                  seams.prompter.no();
                  s.BitBtn3->click();
                  EXPECT_EQ(s.PassWordInfo.Step, 1);
                  s.Edit1->setText(QStringLiteral("Lost"));
                  s.BitBtn1->click();
                  return s.result();
              })
        .once(QStringLiteral("TLGetPwd2F"),
              [&](QDialog& w) {
                  auto& s = static_cast<TLGetPwd2F&>(w);
                  s.Edit1->setText(QStringLiteral("110"));
                  s.Edit2->setText(QStringLiteral("红色"));
                  s.Edit3->setText(QStringLiteral("Tom"));
                  s.BitBtn1->click();
                  return s.result();
              })
        .once(QStringLiteral("TLGetPwd3F"), [&](QDialog& w) {
            // Page 3 asks with another text, as the questions are already answered; yes ends the
            // wizard with the password unchanged.
            seams.prompter.yes();
            static_cast<TLGetPwd3F&>(w).BitBtn3->click();
            return w.result();
        });
    run(*d);
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLGetPwd1F", "TLGetPwd1F", "TLGetPwd2F", "TLGetPwd3F"}));
    // Two messages for four dialogs: closing by the title bar asks nothing.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{quit, QStringLiteral("您已经回答了全部问题，但还没有设置新的密码，真的要退出向导吗？")}));
    EXPECT_EQ(row(QStringLiteral("Lost"))["PassWord"].toString(), QStringLiteral("old"));
}

TEST_F(Recovery, LastStepSetsNothingForARecordThatFailsTheQuestions)
{
    db::Query& users = dml->qyUsers;
    // No login dialog is built here, which otherwise opens this query.
    users.open();
    // Enters at step 3 with a wrong second answer, Jerry where the account has Tom, as if page 2
    // had been passed.
    TGetPassWordInfo info{QStringLiteral("Lost"), QStringLiteral("110"), QStringLiteral("红色"), QStringLiteral("Jerry"), 3};
    seams.modal.once(QStringLiteral("TLGetPwd3F"), [](QDialog& w) {
        auto& s = static_cast<TLGetPwd3F&>(w);
        s.Edit1->setText(QStringLiteral("mine"));
        s.Edit2->setText(QStringLiteral("mine"));
        s.BitBtn1->click();
        return s.result();
    });
    RunPasswordWizard(nullptr, info);
    // The last step checks the answers again before writing; the failure sets Step back to 2 and
    // shows no message.
    EXPECT_EQ(info.Step, 2);
    EXPECT_TRUE(seams.prompter.shown().empty());
    EXPECT_EQ(row(QStringLiteral("Lost"))["PassWord"].toString(), QStringLiteral("old"));
    // A step with no page of its own ends the wizard at once, so the count of opened dialogs stays
    // at 1.
    info.Step = 7;
    RunPasswordWizard(nullptr, info); // shows nothing
    EXPECT_EQ(seams.modal.opened().size(), 1);
}

TEST_F(Login, RefusedPostsGoToTheErrorBoxAndTheDialogsStayOpen)
{
    db::Connection& sys = dml->ADOConnSys;
    // The triggers make the engine refuse each insert and update on LUsers while reading still
    // works, so passwords can be checked but nothing can be posted.
    sys.execute(QStringLiteral("Create Trigger NoInsert Before Insert On LUsers Begin Select Raise(Abort, 'no insert'); End"));
    sys.execute(QStringLiteral("Create Trigger NoUpdate Before Update On LUsers Begin Select Raise(Abort, 'no update'); End"));
    auto d = dialog();
    d->show();
    // The on-line mark cannot be written: no login.
    EXPECT_EQ(logIn(*d, admin("Name"), admin("Password")), 0);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(seams.prompter.shown().back().icon, ui::Icon::Error);
    EXPECT_EQ(seams.prompter.last(), db::Error(QString(), QString(), 1).userMessage()); // engine text goes to the log
    EXPECT_TRUE(enabled.isEmpty());
    EXPECT_TRUE(dml->CurrentUserName.isEmpty());
    // The refused edit has to be cancelled; a query left in edit state would carry the half-made
    // change into the next action.
    EXPECT_EQ(dml->qyUsers.state(), db::Dataset::State::Browse);

    seams.modal.once(QStringLiteral("TLNewUserf"), [&](QDialog& w) {
        auto& f = static_cast<TLNewUserf&>(w);
        // The handler replaces exec, so the form has to be shown by hand for isVisible to mean
        // anything below.
        f.show();
        f.Edit1->setText(QStringLiteral("Neo"));
        f.ComboBox1->setCurrentIndex(0);
        seams.prompter.yes();
        f.BitBtn1->click();
        EXPECT_EQ(seams.prompter.last(), db::Error(QString(), QString(), 1).userMessage());
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("Neo")); // nothing cleared
        EXPECT_TRUE(f.isVisible());
        return int(QDialog::Rejected);
    });
    d->NewUserLink->click();
    EXPECT_EQ(count(), 1);
}

TEST_F(Login, HidingForSelfRegistrationKeepsTheRunningLogin)
{
    auto d = dialog();
    bool hidden = false, closedByTimer = false;
    seams.modal.once(QStringLiteral("TLNewUserf"), [&](QDialog&) {
        hidden = !d->isVisible();
        return int(QDialog::Rejected);
    });
    // Runs once exec has entered its event loop. Hiding a QDialog normally ends its exec, which
    // would close the login as soon as the registration form opens.
    QTimer::singleShot(0, d.get(), [&] { d->NewUserLink->click(); });
    // Fires only if exec is still running 50 ms later; the dialog has to be visible again by then,
    // and reject ends the loop.
    QTimer::singleShot(50, d.get(), [&] {
        closedByTimer = d->isVisible();
        d->reject();
    });
    d->exec();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(closedByTimer);
}

TEST_F(Login, EnterMovesThroughTheRegistrationFields)
{
    TLNewUserf f;
    f.show();
    EXPECT_EQ(f.Edit6->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.Edit8->echoMode(), QLineEdit::Password);
    struct Step { QWidget* from; QWidget* to; };
    // ComboBox2 is editable and its focus sits in the inner line edit, so that is where Enter is
    // sent.
    const Step steps[] = {{f.Edit1, f.Edit2}, {f.Edit3, f.ComboBox1}, {f.ComboBox1, f.ComboBox2},
                          {f.ComboBox2->lineEdit(), f.Edit4}, {f.Edit8, f.Edit1}}; // Register disabled: back to the name
    for (const Step& s : steps) {
        s.from->setFocus();
        QTest::keyClick(s.from, Qt::Key_Return);
        EXPECT_EQ(f.focusWidget(), s.to) << s.from->objectName().toStdString();
    }
    // With name and class set the Register button is enabled, so Enter in the last field goes
    // there instead of back to the name.
    f.Edit1->setText(QStringLiteral("Neo"));
    f.ComboBox1->setCurrentIndex(0);
    f.Edit8->setFocus();
    QTest::keyClick(f.Edit8, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.BitBtn1);
    EXPECT_TRUE(seams.prompter.shown().empty()); // Enter never registers by itself
}
