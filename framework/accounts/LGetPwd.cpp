/*
 * Recovers a forgotten password in three modal windows: user name, then certificate number and two
 * answers, then the new password. The windows are created anew for each step, so what was typed
 * travels in TGetPassWordInfo, which runStep copies in and out. A window ends through leave(),
 * whose Step value tells the caller's loop what to show next; -1 ends the wizard. The steps share
 * qyUsers and locate the user's row again before they read it. The last step repeats the checks
 * before it writes the password.
 */
#include "framework/accounts/LGetPwd.h"

#include "framework/startup/LDml.h"
#include "framework/accounts/Accounts.h"
#include "framework/accounts/Password.h"
#include "framework/helpers/DialogRows.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The record must be in place before the window is shown, because showEvent fills the boxes from
// it. The dialog's result is ignored; the Step copied back decides what follows.
template <class T>
void runStep(QWidget* owner, TGetPassWordInfo& info)
{
    auto w = std::make_unique<T>(owner);
    w->PassWordInfo = info;
    ui::showModal(*w);
    info = w->PassWordInfo;
}

QLabel* text(QWidget* parent, const QString& s, const char* name = nullptr)
{
    auto* l = new QLabel(s, parent);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Opens the shared query on demand, so a step works whether or not its caller left it open.
db::Query& users()
{
    db::Query& q = LDmlF->qyUsers;
    if (!q.active())
        q.open();
    return q;
}

// Letter case counts, unlike at login. A hit also makes the user's row current, which the field
// reads after it depend on.
bool findExactly(const QString& name) { return users().locate(QStringLiteral("UserName"), name); }

void refuse(const QString& message, QLineEdit* box)
{
    ui::info(message);
    box->setFocus();
}

} // namespace

// A caller that loops until Step is -1 would spin on another value outside 1 to 3, so the step
// windows must not leave one.
void RunPasswordWizard(QWidget* owner, TGetPassWordInfo& info)
{
    switch (info.Step) {
    case 1: runStep<TLGetPwd1F>(owner, info); break;
    case 2: runStep<TLGetPwd2F>(owner, info); break;
    case 3: runStep<TLGetPwd3F>(owner, info); break;
    default: break;
    }
}

int CheckRecoveryRecord(const TGetPassWordInfo& info)
{
    // The lookup comes first because the reads after it use the current row. The result 1 can be
    // passed straight to leave() to ask for the name again.
    if (!findExactly(info.UserName) || fw::userNumber(users(), QStringLiteral("AutoFindPassWord")) == 0)
        return 1;
    db::Query& q = users();
    // The tests stop at the first mismatch, so the second answer is not checked, or its hash
    // renewed, when the first is wrong.
    if (info.CertificateNo != fw::userText(q, QStringLiteral("CertificateNo"))
        || !fw::checkSecret(q, QStringLiteral("Answer1"), info.Answer1)
        || !fw::checkSecret(q, QStringLiteral("Answer2"), info.Answer2))
        return 2;
    return 0;
}

// ---- shared frame

TGetPwdStep::TGetPwdStep(const QString& objectName, const QString& nextCaption, const QString& cancelQuestion,
                         QWidget* parent)
    : QDialog(parent), cancelQuestion_(cancelQuestion)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("取回密码向导"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter in a text box would press one of the buttons, since push buttons in a
        // dialog are auto-default.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn2 = button("BitBtn2", QStringLiteral("&<<上一步"));
    BitBtn1 = button("BitBtn1", nextCaption);
    BitBtn3 = button("BitBtn3", QStringLiteral("取消(&C)"));
    auto* l = new QVBoxLayout(this);
    // Stays empty here; the constructors of the step windows fill it through body().
    body_ = new QVBoxLayout;
    l->addLayout(body_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    l->addLayout(buttons);
    // The lambdas call the virtual functions, so each step's own next() and back() run.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { next(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { back(); });
    connect(BitBtn3, &QPushButton::clicked, this, &TGetPwdStep::cancel);
    resize(440, 300);
}

void TGetPwdStep::leave(int step, int result)
{
    // Set before done(), because runStep copies the record out once the modal window has ended.
    PassWordInfo.Step = step;
    done(result);
}

void TGetPwdStep::cancel()
{
    // Answering no keeps the window open with its contents.
    if (ui::ask(cancelQuestion_))
        leave(-1, Rejected);
}

// ---- step 1

TLGetPwd1F::TLGetPwd1F(QWidget* parent)
    : TGetPwdStep(QStringLiteral("LGetPwd1F"), QStringLiteral("下一步>&>"),
                  QStringLiteral("取回密码工作还没有完成，真的要退出向导吗？"), parent)
{
    body()->addWidget(text(this, QStringLiteral("欢迎使用取回密码向导！")));
    body()->addWidget(text(this, QStringLiteral("本向导将引导您回答注册时设置的密码保护问题，全部回答正确后即可设置新的密码。"
                                                "请先输入您的用户名称。")));
    Edit1 = fw::newLineEdit(this, "Edit1", false);
    Edit1->setMaxLength(20);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), Edit1);
    body()->addLayout(form);
    body()->addStretch();
}

// The constructor is too early for this: runStep assigns the record after it. Coming back from
// step 2 shows the earlier name again.
void TLGetPwd1F::showEvent(QShowEvent* e)
{
    Edit1->setText(PassWordInfo.UserName);
    TGetPwdStep::showEvent(e);
}

void TLGetPwd1F::next()
{
    const QString name = Edit1->text();
    // Spaces alone count as empty, but the name is looked up exactly as typed.
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("请输入用户名称！"), Edit1);
    if (!findExactly(name))
        return refuse(QStringLiteral("没有此用户，请重新录入用户名！"), Edit1);
    if (fw::userNumber(users(), QStringLiteral("AutoFindPassWord")) == 0)
        return refuse(QStringLiteral("此用户没有申请密码保护功能，请重新录入用户名！"), Edit1);
    PassWordInfo.UserName = name;
    // From step 1 this gives 2, the questions.
    leave(PassWordInfo.Step + 1, Accepted);
}

// ---- step 2

TLGetPwd2F::TLGetPwd2F(QWidget* parent)
    : TGetPwdStep(QStringLiteral("LGetPwd2F"), QStringLiteral("下一步>&>"),
                  QStringLiteral("取回密码工作还没有完成，真的要退出向导吗？"), parent)
{
    body()->addWidget(text(this, QStringLiteral("请回答下面的问题：")));
    Label1 = text(this, QString(), "Label1");
    Label2 = text(this, QString(), "Label2");
    Label3 = text(this, QString(), "Label3");
    // The answers are secrets like the password: typed and shown masked.
    Edit1 = fw::newLineEdit(this, "Edit1", false);
    Edit2 = fw::newLineEdit(this, "Edit2", true);
    Edit3 = fw::newLineEdit(this, "Edit3", true);
    for (auto [label, edit] : {std::pair{Label1, Edit1}, {Label2, Edit2}, {Label3, Edit3}}) {
        body()->addWidget(label);
        body()->addWidget(edit);
    }
    body()->addStretch();
}

void TLGetPwd2F::showEvent(QShowEvent* e)
{
    // Locates the row for the reads below. If the account has gone, the questions stay blank and
    // next() sends the user back to step 1.
    found_ = findExactly(PassWordInfo.UserName);
    const QString kind = found_ ? fw::userText(users(), QStringLiteral("CertificateName")) : QString();
    // The kind of certificate completes the question: "身份证" gives "您的身份证号码？".
    Label1->setText(QStringLiteral("您的") + kind + QStringLiteral("号码？"));
    Label2->setText(found_ ? fw::userText(users(), QStringLiteral("Question1")) : QString());
    Label3->setText(found_ ? fw::userText(users(), QStringLiteral("Question2")) : QString());
    Edit1->setText(PassWordInfo.CertificateNo);
    Edit2->setText(PassWordInfo.Answer1);
    Edit3->setText(PassWordInfo.Answer2);
    TGetPwdStep::showEvent(e);
}

// Both directions need this: going back and returning refills the boxes, and step 3 checks the
// same values again.
void TLGetPwd2F::keepBoxes()
{
    PassWordInfo.CertificateNo = Edit1->text();
    PassWordInfo.Answer1 = Edit2->text();
    PassWordInfo.Answer2 = Edit3->text();
}

void TLGetPwd2F::next()
{
    db::Query& q = users();
    // The account may have gone meanwhile (another copy of the program): back to the name.
    if (!findExactly(PassWordInfo.UserName)) {
        ui::info(QStringLiteral("没有此用户，请重新录入用户名！"));
        keepBoxes();
        return leave(1, Rejected);
    }
    // q is the same dataset that findExactly has just positioned.
    const QString kind = fw::userText(q, QStringLiteral("CertificateName"));
    if (Edit1->text() != fw::userText(q, QStringLiteral("CertificateNo")))
        return refuse(kind + QStringLiteral("号码不正确，不能取回密码！"), Edit1);
    bool ok = false;
    // checkSecret may post a renewed hash. If that post is refused, guarded shows the error and
    // the window stays; ok tells a wrong answer apart from such a failure.
    if (!fw::guarded(q, [&] { ok = fw::checkSecret(q, QStringLiteral("Answer1"), Edit2->text()); }))
        return;
    if (!ok)
        return refuse(QStringLiteral("问题一的回答不正确，不能取回密码！"), Edit2);
    if (!fw::guarded(q, [&] { ok = fw::checkSecret(q, QStringLiteral("Answer2"), Edit3->text()); }))
        return;
    if (!ok)
        return refuse(QStringLiteral("问题二的回答不正确，不能取回密码！"), Edit3);
    // Must come before leave(), which ends the window and lets the record be copied out.
    keepBoxes();
    leave(PassWordInfo.Step + 1, Accepted);
}

void TLGetPwd2F::back()
{
    keepBoxes();
    leave(PassWordInfo.Step - 1, Rejected);
}

// ---- step 3

TLGetPwd3F::TLGetPwd3F(QWidget* parent)
    : TGetPwdStep(QStringLiteral("LGetPwd3F"), QStringLiteral("完成(&F)"),
                  QStringLiteral("您已经回答了全部问题，但还没有设置新的密码，真的要退出向导吗？"), parent)
{
    body()->addWidget(text(this, QStringLiteral("您已经正确回答了全部问题。")));
    body()->addWidget(text(this, QStringLiteral("为了您的安全，系统不显示您原来的密码，请在下面设置一个新的密码。")));
    Edit1 = fw::newLineEdit(this, "Edit1", true);
    Edit2 = fw::newLineEdit(this, "Edit2", true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("新  密  码："), Edit1);
    form->addRow(QStringLiteral("确认新密码："), Edit2);
    body()->addLayout(form);
    body()->addStretch();
}

void TLGetPwd3F::next()
{
    if (Edit1->text() != Edit2->text())
        return refuse(QStringLiteral("新密码和确认密码不一致，请重新录入！"), Edit1);
    db::Query& q = users();
    // Two outcomes are kept apart: posted is false when an error was raised, while failed holds
    // the step whose check did not pass. If the second answer was changed meanwhile, failed is 2
    // and the wizard returns to the questions.
    int failed = 0;
    const bool posted = fw::guarded(q, [&] {
        // The new password is set only for a record that still passes the questions.
        failed = CheckRecoveryRecord(PassWordInfo);
        if (failed)
            return;
        // Starts after the checks, which may run an edit and post of their own on this row.
        q.edit();
        fw::setSecret(q, QStringLiteral("PassWord"), Edit1->text());
        q.post();
    });
    if (!posted)
        return;
    if (failed)
        return leave(failed, Rejected);
    ui::info(QStringLiteral("新的密码设置成功，请您好好保存您的密码！"));
    // The -1 ends the wizard after success, just as it does after a confirmed cancel.
    leave(-1, Accepted);
}

// The new password boxes are not carried along; the record has no place for them.
void TLGetPwd3F::back() { leave(PassWordInfo.Step - 1, Rejected); }
