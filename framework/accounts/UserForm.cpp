/*
 * Builds the account form that derived dialogs complete with their own okClicked(): basic
 * properties, password protection and a row of buttons. Changes to the name or class run
 * updateOk(), which decides whether BitBtn1 can be pressed. The event filter makes Enter walk
 * through the fields in the sequence held in order_. protectionComplete() and clearFields() are
 * helpers for the derived dialogs to call when they save.
 */
#include "framework/accounts/UserForm.h"

#include "framework/helpers/DialogRows.h"
#include "platform/ui/TextLimit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using fw::newButton;
using fw::newLineEdit;

TUserForm::TUserForm(const QString& objectName, const QString& caption, const QString& okCaption,
                     const QString& basicNote, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);

    Edit1 = newLineEdit(this, "Edit1");
    ui::limitText(Edit1, 20);
    Edit2 = newLineEdit(this, "Edit2", true);
    Edit3 = newLineEdit(this, "Edit3", true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The sequence matters: TLNewUserf stores the index as SuperUser, so operator must stay 0 and
    // administrator 1.
    ComboBox1->addItems({QStringLiteral("系统操作员"), QStringLiteral("系统管理员")});
    // Adding items to an empty combo box selects the first one. Clearing that makes the user
    // choose a class, as updateOk() requires an index of at least 0.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // Other certificate names may be typed, but they are not added to the list.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->addItems({QStringLiteral("身份证"), QStringLiteral("驾驶证"), QStringLiteral("工作证")});
    ComboBox2->setCurrentIndex(-1);
    ui::limitText(ComboBox2->lineEdit(), 20);
    Edit4 = newLineEdit(this, "Edit4");
    ui::limitText(Edit4, 30);
    Edit5 = newLineEdit(this, "Edit5");
    ui::limitText(Edit5, 100);
    // Answers are secrets like the password: masked while typed.
    Edit6 = newLineEdit(this, "Edit6", true);
    Edit7 = newLineEdit(this, "Edit7");
    ui::limitText(Edit7, 100);
    Edit8 = newLineEdit(this, "Edit8", true);

    BitBtn1 = newButton(this, "BitBtn1", okCaption);
    BitBtn2 = newButton(this, "BitBtn2", QStringLiteral("返回(&R)"));
    BitBtn3 = newButton(this, "BitBtn3", QStringLiteral("帮助(&H)"));
    BitBtn3->setEnabled(false); // there is no help to show

    Label1 = new QLabel(basicNote, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("定义密码保护的相关属性。Halvern建议你认真填写。如果不填这些数据，将不能使用“取回密码”功能。"),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);

    auto* basic = new QGroupBox(QStringLiteral("基本属性"), this);
    auto* bl = new QFormLayout(basic);
    bl->addRow(Label1);
    bl->addRow(QStringLiteral("用户名称："), Edit1);
    bl->addRow(QStringLiteral("用户密码："), Edit2);
    bl->addRow(QStringLiteral("确认密码："), Edit3);
    bl->addRow(QStringLiteral("用户类别："), ComboBox1);
    auto* guard = new QGroupBox(QStringLiteral("密码保护"), this);
    auto* gl = new QFormLayout(guard);
    gl->addRow(Label2);
    gl->addRow(QStringLiteral("证件类型："), ComboBox2);
    gl->addRow(QStringLiteral("证件号码："), Edit4);
    gl->addRow(QStringLiteral("问题一："), Edit5);
    gl->addRow(QStringLiteral("答案一："), Edit6);
    gl->addRow(QStringLiteral("问题二："), Edit7);
    gl->addRow(QStringLiteral("答案二："), Edit8);
    auto* l = new QVBoxLayout(this);
    l->addWidget(basic);
    l->addWidget(guard);
    fw::addButtonRow(l, {BitBtn1, BitBtn2, BitBtn3});

    // Follows the layout from top to bottom, and eventFilter() takes its next field from here. A
    // new field must be added at its place, or Enter will not move on from it.
    order_ = {Edit1, Edit2, Edit3, ComboBox1, ComboBox2, Edit4, Edit5, Edit6, Edit7, Edit8};
    for (QWidget* w : order_)
        w->installEventFilter(this);
    ComboBox2->lineEdit()->installEventFilter(this);

    connect(Edit1, &QLineEdit::textChanged, this, &TUserForm::updateOk);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TUserForm::updateOk);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The signals were connected after the fields got their first values, so the button's initial
    // state has to be set by hand.
    updateOk();
}

void TUserForm::updateOk()
{
    BitBtn1->setEnabled(!Edit1->text().trimmed().isEmpty() && ComboBox1->currentIndex() >= 0);
}

// Texts of blanks only count as missing. A kept flag lets the matching answer field be empty, for
// an answer that is already stored: with answer1Kept set, Edit6 may be blank, but its question in
// Edit5 is still required.
bool TUserForm::protectionComplete(bool answer1Kept, bool answer2Kept) const
{
    auto filled = [](const QString& s) { return !s.trimmed().isEmpty(); };
    return filled(ComboBox2->currentText()) && filled(Edit4->text()) && filled(Edit5->text())
        && (answer1Kept || filled(Edit6->text())) && filled(Edit7->text()) && (answer2Kept || filled(Edit8->text()));
}

void TUserForm::clearFields()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        e->clear();
    ComboBox2->setCurrentIndex(-1);
    // Typed text that matches no list entry can be present while the index is already -1; setting
    // the index would then leave it standing.
    ComboBox2->clearEditText();
    ComboBox1->setCurrentIndex(-1);
    Edit1->setFocus();
}

bool TUserForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The combo box's inner line edit is not in order_, so a key caught there is treated
            // as the combo box's own.
            QObject* w = watched == ComboBox2->lineEdit() ? ComboBox2 : watched;
            const int i = int(order_.indexOf(static_cast<QWidget*>(w)));
            if (i >= 0) {
                // Enter in Edit3, index 2, moves to ComboBox1 at 3. Edit8 is index 9 of 10, so
                // Enter there goes to BitBtn1, or back to Edit1 while the name or class is
                // missing.
                if (i + 1 < order_.size())
                    order_[i + 1]->setFocus();
                else if (BitBtn1->isEnabled())
                    BitBtn1->setFocus();
                else
                    Edit1->setFocus();
                // Consuming the key keeps it from reaching QDialog, where Enter would press the
                // default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
