/*
 * Lets the logged-in user replace his own password. The constructor reopens qyUsers and places it
 * on the current user's row; okClicked then checks the old password against that row, compares the
 * two new entries and posts the new hash. The cursor must stay on that row while the dialog is
 * open, because okClicked does not search again.
 */
#include "framework/accounts/LEditPwd.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "framework/accounts/Accounts.h"
#include "framework/accounts/Password.h"
#include "platform/ui/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLEditPwdF::TLEditPwdF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LEditPwdF"));
    setWindowTitle(QStringLiteral("修改密码"));
    Label1 = new QLabel(QStringLiteral("您可以在此修改您的个人密码。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = fw::newLineEdit(this, "Edit1", true);
    Edit2 = fw::newLineEdit(this, "Edit2", true);
    Edit3 = fw::newLineEdit(this, "Edit3", true);
    BitBtn1 = fw::newButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = fw::newButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    BitBtn3 = fw::newButton(this, "BitBtn3", QStringLiteral("帮助(&H)"));
    BitBtn3->setEnabled(false); // there is no help to show

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧  密  码："), Edit1);
    form->addRow(QStringLiteral("新  密  码："), Edit2);
    form->addRow(QStringLiteral("确认新密码："), Edit3);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addLayout(form);
    fw::addButtonRow(l, {BitBtn1, BitBtn2, BitBtn3});

    connect(BitBtn1, &QPushButton::clicked, this, &TLEditPwdF::okClicked);
    // Enter moves down the boxes and, in the last, presses 确定
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, Edit3, [this] { Edit3->setFocus(); });
    connect(Edit3, &QLineEdit::returnPressed, BitBtn1, &QPushButton::click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    db::Query& users = LDmlF->qyUsers;
    // Closing first makes open() run the query afresh, so the check uses the stored password of
    // this moment.
    users.close();
    users.open();
    // If the user is not found, the dialog still opens, but okClicked then answers as for a wrong
    // old password.
    found_ = users.locate(QStringLiteral("UserName"), LDmlF->CurrentUserName, db::Dataset::CaseInsensitive);
}

TLEditPwdF::~TLEditPwdF()
{
    // The data module may already be gone here, hence the test. This also covers a dialog
    // destroyed without passing through done().
    if (LDmlF)
        LDmlF->qyUsers.close();
}

void TLEditPwdF::done(int r)
{
    // accept() and reject() both end in done(), so the dataset is closed on either way out.
    LDmlF->qyUsers.close();
    QDialog::done(r);
}

void TLEditPwdF::okClicked()
{
    db::Query& users = LDmlF->qyUsers;
    // verifySecret is enough here: checkSecret would also renew an outdated hash, which the new
    // password replaces anyway.
    if (!found_ || !fw::verifySecret(fw::userText(users, QStringLiteral("PassWord")), Edit1->text())) {
        ui::info(QStringLiteral("旧密码不正确，请重新输入！"));
        Edit1->setFocus();
        return;
    }
    if (Edit2->text() != Edit3->text()) {
        ui::info(QStringLiteral("新密码和确认新密码不一致，请重新输入！"));
        Edit2->setFocus();
        return;
    }
    // A refused post leaves the old password in force and the dialog open for another try.
    const bool posted = fw::guarded(users, [&] {
        users.edit();
        fw::setSecret(users, QStringLiteral("PassWord"), Edit2->text());
        users.post();
    });
    if (!posted)
        return;
    ui::info(QStringLiteral("密码修改成功！"));
    accept();
}
