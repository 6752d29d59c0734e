/*
 * Builds the foot buttons as children of the dialog, in a row without a parent that the caller
 * must add to its own layout. Only the cancel button is connected here, so the caller also has to
 * connect `ok`.
 */
#include "framework/helpers/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons MakeDialogButtons(QDialog* owner, bool help)
{
    DialogButtons b;
    b.ok = new QPushButton(QStringLiteral("确定(&O)"), owner);
    b.ok->setObjectName(QStringLiteral("Button1"));
    b.cancel = new QPushButton(QStringLiteral("取消(&C)"), owner);
    b.cancel->setObjectName(QStringLiteral("Button2"));
    QObject::connect(b.cancel, &QPushButton::clicked, owner, &QDialog::reject);
    b.row = new QHBoxLayout;
    b.row->addStretch();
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
