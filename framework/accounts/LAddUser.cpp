/*
 * Creates an account or saves changes to an existing one, both through okClicked, with IsNewUser
 * choosing the path. loadAccount switches to edit mode and fills the boxes from the row of
 * EditUserID. Saving checks the passwords, warns about incomplete recovery data, then writes the
 * row inside fw::guarded and updates the user manager's list if that window exists. After
 * creating, the dialog stays open for the next account; after editing, it closes.
 */
#include "framework/accounts/LAddUser.h"

#include "framework/startup/LDml.h"
#include "framework/accounts/LUsers.h"
#include "framework/accounts/Accounts.h"
#include "platform/db/Error.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Moves the cursor of qyUsers to the account as well as reporting it. An empty or non-numeric ID
// fails the conversion and counts as not found.
bool findUser(db::Query& users, const QString& userID)
{
    bool ok = false;
    const qint64 id = userID.toLongLong(&ok);
    return ok && users.active() && users.locate(QStringLiteral("UserID"), id);
}

} // namespace

TLAddUserF::TLAddUserF(QWidget* parent)
    : TUserForm(QStringLiteral("LAddUserF"), QStringLiteral("创建新用户"), QStringLiteral("创建(&C)"),
                QStringLiteral("您可以在此定义要创建的用户的基本属性。用户密码可以不填，但Halvern建议你填写它。"), parent)
{
}

bool TLAddUserF::loadAccount(const QString& userID)
{
    // okClicked takes its mode and the row to write from these two values.
    IsNewUser = 0;
    EditUserID = userID;
    BitBtn1->setText(QStringLiteral("保存(&S)"));
    db::Query& users = LDmlF->qyUsers;
    if (!findUser(users, userID))
        return false;
    Edit1->setText(fw::userText(users, QStringLiteral("UserName")));
    // The combo index doubles as the stored class: 1 is a super user, and a stored value other
    // than 1 is shown as index 0.
    ComboBox1->setCurrentIndex(fw::userNumber(users, QStringLiteral("SuperUser")) == 1 ? 1 : 0);
    ComboBox2->setEditText(fw::userText(users, QStringLiteral("CertificateName")));
    Edit4->setText(fw::userText(users, QStringLiteral("CertificateNo")));
    Edit5->setText(fw::userText(users, QStringLiteral("Question1")));
    Edit7->setText(fw::userText(users, QStringLiteral("Question2")));
    // Edit mode does not write the name or the typed password, so these boxes must not look
    // editable.
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("QLineEdit{background-color:silver;}"));
    }
    return true;
}

void TLAddUserF::okClicked()
{
    const bool create = IsNewUser == 1;
    if (Edit2->text().trimmed() != Edit3->text().trimmed()) {
        ui::info(QStringLiteral("登录密码和确认密码不一致，请重新输入！"));
        Edit2->setFocus();
        return;
    }
    db::Query& users = LDmlF->qyUsers;
    bool kept1 = false, kept2 = false;
    // The answer boxes start empty in edit mode, so answers already stored are noted here and
    // handed to protectionComplete. For a new account both flags stay false.
    if (!create && findUser(users, EditUserID)) {
        kept1 = !fw::userText(users, QStringLiteral("Answer1")).isEmpty();
        kept2 = !fw::userText(users, QStringLiteral("Answer2")).isEmpty();
    }
    const bool complete = protectionComplete(kept1, kept2);
    // Incomplete recovery data is allowed after a confirmation; the account is then saved with
    // AutoFindPassWord 0.
    if (!complete
        && !ui::ask(create ? QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要创建此用户吗？")
                           : QStringLiteral("你没有填写密码保护属性或是填写不完全！\r\r真的要保存此用户数据吗？")))
        return;
    const QString name = Edit1->text();
    // Login looks names up without regard to case, so "Li" and "li" would be the same account
    // there. Editing skips the test because the name is read-only.
    if (create && users.locate(QStringLiteral("UserName"), name, db::Dataset::CaseInsensitive)) {
        ui::info(QStringLiteral("此用户已存在，请更改用户名称！"));
        Edit1->setFocus();
        return;
    }
    const int userClass = ComboBox1->currentIndex();
    // If a step in here throws, the pending edit is cancelled, the error is shown, and the dialog
    // stays open with the typed values.
    const bool posted = fw::guarded(users, [&] {
        if (create) {
            users.append();
            users.fieldByName(QStringLiteral("UserName")).setAsString(name);
            fw::setSecret(users, QStringLiteral("PassWord"), Edit2->text());
        } else {
            // Finds the row again, since edit() works on the current row and the account may have
            // gone since the dialog was filled. The exception takes the same way out as a refused
            // post.
            if (!findUser(users, EditUserID))
                throw db::Error(QStringLiteral("此用户已不存在。"));
            users.edit();
            // Name and password stay; a plain one left by an older database is stored hashed now.
            fw::hashPlainSecret(users, QStringLiteral("PassWord"));
        }
        users.fieldByName(QStringLiteral("SuperUser")).setAsInteger(userClass);
        // The recovery wizard turns away an account whose flag is 0.
        users.fieldByName(QStringLiteral("AutoFindPassWord")).setAsInteger(complete ? 1 : 0);
        users.fieldByName(QStringLiteral("CertificateName")).setAsString(ComboBox2->currentText());
        users.fieldByName(QStringLiteral("CertificateNo")).setAsString(Edit4->text());
        users.fieldByName(QStringLiteral("Question1")).setAsString(Edit5->text());
        users.fieldByName(QStringLiteral("Question2")).setAsString(Edit7->text());
        const QString answers[] = {Edit6->text(), Edit8->text()};
        const QString fields[] = {QStringLiteral("Answer1"), QStringLiteral("Answer2")};
        for (int i = 0; i < 2; ++i) {
            // When creating, an empty answer box leaves its field unset.
            if (!answers[i].isEmpty())
                fw::setSecret(users, fields[i], answers[i]);
            else if (!create)
                fw::hashPlainSecret(users, fields[i]); // an empty box keeps the stored answer
        }
        users.fieldByName(QStringLiteral("CanLogin")).setAsInteger(1);
        users.post();
    });
    if (!posted)
        return;

    if (create) {
        if (LUsersF) {
            TUserInfo info;
            // The ID is read back from the posted row, because this code does not assign it.
            info.UserID = fw::userText(users, QStringLiteral("UserID"));
            info.LoginState = fw::userNumber(users, QStringLiteral("OnLine")) == 1 ? QStringLiteral("已登录")
                                                                                : QStringLiteral("未登录");
            info.UserClass = TUserInfo::className(userClass);
            info.UserKind = QStringLiteral("自定义用户");
            info.EnableState = QStringLiteral("已启用");
            LUsersF->addUserItem(name, userClass == 1 ? 1 : 0, info);
        }
        ui::info(QStringLiteral("新用户 [") + name + QStringLiteral("] 创建成功！"));
        clearFields();
    } else {
        if (LUsersF)
            LUsersF->selectedUserSaved(userClass);
        accept();
    }
}
