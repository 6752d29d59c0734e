/*
 * Registers a new account from the fields that TUserForm lays out. The constructor makes sure
 * qyUsers is open, and okClicked() checks the two password entries, the protection fields and the
 * name before it appends a record. A check that fails returns with the fields still filled in, so
 * the user can correct them and press the button again.
 */
#include "framework/accounts/LNewUser.h"

#include "framework/startup/LDml.h"
#include "framework/accounts/Accounts.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QLineEdit>

TLNewUserf::TLNewUserf(QWidget* parent)
    : TUserForm(QStringLiteral("LNewUserf"), QStringLiteral("新用户注册"), QStringLiteral("注册(&C)"),
                QStringLiteral("您可以在此定义要注册的用户的基本属性。用户密码可以不填，但Halvern建议你填写它。"), parent)
{
    // An already open query is left as it is; okClicked() needs it open for locate() and append().
    if (!LDmlF->qyUsers.active())
        LDmlF->qyUsers.open();
}

void TLNewUserf::okClicked()
{
    if (Edit2->text().trimmed() != Edit3->text().trimmed()) {
        ui::info(QStringLiteral("登录密码和确认密码不一致，请重新输入！"));
        Edit2->setFocus();
        return;
    }
    const bool complete = protectionComplete();
    if (!complete && !ui::ask(QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要注册此用户吗？")))
        return;
    db::Query& users = LDmlF->qyUsers;
    const QString name = Edit1->text();
    // Letter case is ignored, so "anna" is refused once "Anna" exists.
    if (users.locate(QStringLiteral("UserName"), name, db::Dataset::CaseInsensitive)) {
        ui::info(QStringLiteral("此用户已存在，请更改用户名称！"));
        Edit1->setFocus();
        return;
    }
    // CanLogin, OnLine and SysUser keep the table's defaults: disabled, off-line, not built in.
    const bool posted = fw::guarded(users, [&] {
        users.append();
        users.fieldByName(QStringLiteral("UserName")).setAsString(name);
        fw::setSecret(users, QStringLiteral("PassWord"), Edit2->text());
        // The list index is the stored value: 0 for an operator, 1 for an administrator. It is not
        // -1 here, because updateOk() keeps the button disabled until a class is chosen.
        users.fieldByName(QStringLiteral("SuperUser")).setAsInteger(ComboBox1->currentIndex());
        users.fieldByName(QStringLiteral("AutoFindPassWord")).setAsInteger(complete ? 1 : 0);
        users.fieldByName(QStringLiteral("CertificateName")).setAsString(ComboBox2->currentText());
        users.fieldByName(QStringLiteral("CertificateNo")).setAsString(Edit4->text());
        users.fieldByName(QStringLiteral("Question1")).setAsString(Edit5->text());
        users.fieldByName(QStringLiteral("Question2")).setAsString(Edit7->text());
        // An empty answer stays empty: there is nothing to protect, and it tells "no answer" apart.
        if (!Edit6->text().isEmpty())
            fw::setSecret(users, QStringLiteral("Answer1"), Edit6->text());
        if (!Edit8->text().isEmpty())
            fw::setSecret(users, QStringLiteral("Answer2"), Edit8->text());
        users.post();
    });
    if (!posted)
        return;
    ui::info(QStringLiteral("新用户 [") + name + QStringLiteral("] 注册成功！"));
    // The form stays open for another registration; emptying the name also disables BitBtn1
    // through updateOk().
    clearFields();
}
