/*
 * Runs the login window. It opens qyUsers, offers the names remembered in System.Ini, and
 * okClicked checks name, enabled flag and password in that order before marking the user online
 * and setting LoginSucceeded. A fold-out panel leads to registration and to the password wizard,
 * during which the login window is hidden without ending its modal loop. qyUsers stays open for
 * the life of the dialog and is closed in done() or, at the latest, in the destructor.
 */
#include "framework/accounts/LLogin.h"

#include "framework/startup/LDml.h"
#include "framework/accounts/LGetPwd.h"
#include "framework/accounts/LNewUser.h"
#include "framework/accounts/Accounts.h"
#include "framework/accounts/Password.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Widths.h"

#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Minimum heights without and with the fold-out panel; fitHeight goes higher when the wrapped
// texts need it.
constexpr int CompactHeight = 210;
constexpr int OpenHeight = 340;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Enter from pressing a button by itself, so the returnPressed handlers decide what it
    // does.
    b->setAutoDefault(false);
    return b;
}

QPushButton* link(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* b = button(parent, name, caption);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{color:#0000ff;text-decoration:underline;border:none;}"));
    return b;
}

QLabel* label(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QString systemIni() { return LDmlF->SystemPath + QStringLiteral("System.Ini"); }

} // namespace

TLoginNameBox::TLoginNameBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed names do not enter the list on Enter; fillUserNames fills it from names that have an
    // account.
    setInsertPolicy(QComboBox::NoInsert);
    setDropDown(false);
}

void TLoginNameBox::setDropDown(bool on)
{
    dropDown_ = on;
    // This hides the arrow; showPopup() must still refuse, because the keyboard can open the list
    // too.
    setStyleSheet(on ? QString() : QStringLiteral("QComboBox::drop-down{width:0px;border:0px;}"));
}

void TLoginNameBox::showPopup()
{
    if (dropDown_)
        QComboBox::showPopup();
}

TLLoginF::TLLoginF(std::function<void(bool)> enableUserManagement, QWidget* parent)
    : QDialog(parent), enableUserManagement_(std::move(enableUserManagement))
{
    setObjectName(QStringLiteral("LLoginF"));
    setWindowTitle(QStringLiteral("Halvern登录"));

    Edit1 = new TLoginNameBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->lineEdit()->setMaxLength(20);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("高级&>>>"));

    auto* top = new QVBoxLayout(this);
    // Leaves the window's size to fitHeight instead of the layout's own minimum.
    top->setSizeConstraint(QLayout::SetNoConstraint);
    top->addWidget(label(this, QStringLiteral("感谢你选择Halvern软件系列！")));
    top->addWidget(label(this, QStringLiteral("请在下面的录入框里面，录入用户名称和密码，点击“确定”铵钮进行登录。")));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), Edit1);
    form->addRow(QStringLiteral("用户密码："), Edit2);
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    top->addLayout(buttons);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* more = new QVBoxLayout(Panel2);
    NewUserLink = link(Panel2, "NewUserLink", QStringLiteral("新用户注册"));
    GetPwdLink = link(Panel2, "GetPwdLink", QStringLiteral("取回密码"));
    more->addWidget(label(Panel2, QStringLiteral("新用户？")));
    more->addWidget(label(Panel2, QStringLiteral("点击“新用户注册”，注册一个新用户，由系统管理员开通即可登录！")));
    more->addWidget(NewUserLink, 0, Qt::AlignLeft);
    more->addWidget(label(Panel2, QStringLiteral("忘记密码？")));
    more->addWidget(label(Panel2, QStringLiteral("点击“取回密码”，在取回密码向导中找回您的密码吧！")));
    more->addWidget(GetPwdLink, 0, Qt::AlignLeft);
    top->addWidget(Panel2);
    top->addStretch();
    Panel2->hide();
    // The width comes first, since the height of wrapped text depends on it. Panel2 is already
    // hidden, so it adds nothing to the height, and centring follows once the size is known.
    resize(ui::scaledWidth(400, ui::widthScale(font())), CompactHeight);
    fitHeight();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(Edit1, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { BitBtn1->setEnabled(!t.isEmpty()); });
    connect(Edit1->lineEdit(), &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // Enter submits when there is a name, and otherwise leads back to the missing name.
    connect(Edit2, &QLineEdit::returnPressed, this, [this] {
        if (!Edit1->currentText().isEmpty())
            BitBtn1->click();
        else
            Edit1->setFocus();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TLLoginF::okClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TLLoginF::toggleFoldOut);
    connect(NewUserLink, &QPushButton::clicked, this, &TLLoginF::newUser);
    connect(GetPwdLink, &QPushButton::clicked, this, &TLLoginF::getPassword);

    // Reopening runs the query afresh. It must happen before fillUserNames, which looks the
    // remembered names up in it.
    LDmlF->qyUsers.close();
    LDmlF->qyUsers.open();
    LoginSucceeded = 0;
    fillUserNames();
    // Needed besides the signal, which does not fire when the text was empty and stays empty.
    BitBtn1->setEnabled(!Edit1->currentText().isEmpty());
    // The last user's name is already there: the password is what is left to type.
    if (!Edit1->currentText().isEmpty())
        Edit2->setFocus();
    else
        Edit1->setFocus();
}

TLLoginF::~TLLoginF() { closeUsers(); }

void TLLoginF::closeUsers()
{
    // The dialog can outlive the data module, so the pointer is tested. Closing twice, from done()
    // and the destructor, is expected.
    if (LDmlF)
        LDmlF->qyUsers.close();
}

void TLLoginF::done(int r)
{
    closeUsers();
    QDialog::done(r);
}

// Also tidies System.Ini: a remembered name without an account is removed from it, so it is not
// offered again.
void TLLoginF::fillUserNames()
{
    Edit1->clear();
    text::IniFile ini(systemIni());
    const QString section = QStringLiteral("UserNames");
    db::Query& users = LDmlF->qyUsers;
    for (const QString& key : ini.keys(section)) {
        const QString name = ini.readString(section, key);
        if (name.isEmpty())
            continue;
        if (users.locate(QStringLiteral("UserName"), name))
            Edit1->addItem(name);
        else
            ini.deleteKey(section, key);
    }
    // A combo box selects the first item added to it when empty. Clearing that leaves the box
    // blank unless the last user's name is in the list.
    Edit1->setCurrentIndex(-1);
    Edit1->clearEditText();
    const int cur = Edit1->findText(ini.readString(QStringLiteral("CurUserName"), QStringLiteral("UserName")));
    if (cur >= 0)
        Edit1->setCurrentIndex(cur);
    // With fewer than two names there is nothing to choose, so the box acts as a plain text field.
    Edit1->setDropDown(Edit1->count() >= 2);
}

void TLLoginF::okClicked()
{
    db::Query& users = LDmlF->qyUsers;
    const QString name = Edit1->currentText();
    const QString password = Edit2->text();
    // Selects the faulty text so that typing replaces it.
    auto refuse = [](const QString& message, QWidget* box, QLineEdit* edit) {
        ui::info(message);
        edit->selectAll();
        box->setFocus();
    };
    // A hit makes the row current, and the reads of CanLogin, PassWord and SuperUser below all use
    // that row.
    if (!users.locate(QStringLiteral("UserName"), name, db::Dataset::CaseInsensitive))
        return refuse(QStringLiteral("用户名不存在，请重新输入！"), Edit1, Edit1->lineEdit());
    if (fw::userNumber(users, QStringLiteral("CanLogin")) == 0)
        return refuse(QStringLiteral("此用户被禁用(或是一个未启用的新用户)，请重新输入用户名称和密码进行登录！"), Edit1,
                      Edit1->lineEdit());
    // Tells a wrong password from an error: checkSecret may post a renewed hash, and if that is
    // refused guarded has already shown the message.
    bool matched = false;
    if (!fw::guarded(users, [&] { matched = fw::checkSecret(users, QStringLiteral("PassWord"), password); }))
        return;
    if (!matched)
        return refuse(QStringLiteral("登录密码不正确，确认您是否按了Caps Lock键，再重新输入密码进行登录！"), Edit2, Edit2);

    // Taken while the user's row is current, before SetOnLine runs.
    const bool superUser = fw::userNumber(users, QStringLiteral("SuperUser")) == 1;
    const QString previousUser = LDmlF->CurrentUserName;
    // If going online fails, the name from before the attempt is put back and the window stays
    // open. IsSuperUser is untouched, as it is set after this point.
    if (!fw::guarded(users, [&] { LDmlF->SetOnLine(name); })) {
        LDmlF->CurrentUserName = previousUser;
        return;
    }
    LDmlF->IsSuperUser = superUser;
    if (enableUserManagement_)
        enableUserManagement_(superUser);
    // The caller reads this flag after the window closes, so it is set before accept().
    LoginSucceeded = 1;
    rememberName(name);
    accept();
}

void TLLoginF::rememberName(const QString& name)
{
    const QString path = systemIni();
    if (!QFile::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    bool listed = false;
    // Compares without regard to case, as the login lookup does, so another spelling of a listed
    // name adds no second entry.
    for (int i = 0; i < Edit1->count(); ++i)
        listed = listed || Edit1->itemText(i).compare(name, Qt::CaseInsensitive) == 0;
    text::IniFile ini(path);
    if (!listed)
        ini.writeString(QStringLiteral("UserNames"), QStringLiteral("User") + QString::number(Edit1->count() + 1), name);
    ini.writeString(QStringLiteral("CurUserName"), QStringLiteral("UserName"), name);
}

void TLLoginF::fitHeight()
{
    // The texts wrap at the window's width: never shorter than they need in this font.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // folded_ is true while the panel is open. Open with 300 needed gives 340; with 380 needed it
    // gives 380.
    resize(width(), std::max(folded_ ? OpenHeight : CompactHeight, needed));
}

void TLLoginF::toggleFoldOut()
{
    folded_ = !folded_;
    // The panel changes before fitHeight, because the layout leaves hidden widgets out of its
    // height.
    Panel2->setVisible(folded_);
    fitHeight();
    BitBtn3->setText(folded_ ? QStringLiteral("高级&<<<") : QStringLiteral("高级&>>>"));
}

void TLLoginF::hideForChild()
{
    // QDialog::setVisible(false) would end a running exec(); the login goes on after the child.
    hiddenForChild_ = isVisible();
    if (hiddenForChild_)
        QWidget::setVisible(false);
}

void TLLoginF::showAfterChild()
{
    if (hiddenForChild_)
        QWidget::setVisible(true);
    hiddenForChild_ = false;
}

void TLLoginF::newUser()
{
    hideForChild();
    {
        TLNewUserf dialog(this);
        ui::showModal(dialog);
    }
    showAfterChild();
}

void TLLoginF::getPassword()
{
    hideForChild();
    // This record outlives the step windows and carries the entries between them. The loop ends
    // when a step sets Step to -1, after success or a confirmed cancel.
    TGetPassWordInfo info;
    info.Step = 1;
    while (info.Step != -1)
        RunPasswordWizard(this, info);
    // Drops the typed answers before the login window returns.
    info = TGetPassWordInfo{};
    showAfterChild();
}
