/*
 * Creates the named line edits and foot buttons of small input dialogs. addOkCancel takes its
 * buttons from MakeDialogButtons, settles what Enter does, places the row and connects 确定; callers
 * using MakeDialogButtons directly must do the last two themselves.
 */
#include "framework/helpers/DialogRows.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace fw {

QLineEdit* newLineEdit(QWidget* parent, const char* name, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons inside a dialog auto-default, so without this Enter in a line edit
    // could press one.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* addButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
    return row;
}

DialogButtons MakeDialogButtons(QDialog* owner, bool help)
{
    DialogButtons b;
    b.ok = new QPushButton(QStringLiteral("确定(&O)"), owner);
    b.ok->setObjectName(QStringLiteral("Button1"));
    b.cancel = new QPushButton(QStringLiteral("取消(&C)"), owner);
    b.cancel->setObjectName(QStringLiteral("Button2"));
    QObject::connect(b.cancel, &QPushButton::clicked, owner, &QDialog::reject);
    // Has no parent until it is added to a layout, which then takes ownership; the buttons belong
    // to `owner` from the start.
    b.row = new QHBoxLayout;
    b.row->addStretch(1);
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    if (help) {
        b.help = new QPushButton(QStringLiteral("帮助(&H)"), owner);
        b.help->setObjectName(QStringLiteral("Button3"));
        b.help->setEnabled(false);
        b.row->addWidget(b.help);
    }
    return b;
}

void addOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel, EnterKey enter)
{
    const DialogButtons b = MakeDialogButtons(dialog);
    ok = b.ok;
    cancel = b.cancel;
    // Both buttons must give up auto-default: with only 确定 changed, Enter could still press 取消 and
    // close the dialog.
    if (enter == EnterKey::MovesOn) {
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
    } else {
        ok->setDefault(true);
    }
    layout->addLayout(b.row);
    // accept is virtual: a dialog's own checks run on 确定.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
}

} // namespace fw
