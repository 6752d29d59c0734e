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

void addOkCancel(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel, EnterKey enter)
{
    if (enter == EnterKey::MovesOn) {
        ok = newButton(dialog, "Button1", QStringLiteral("确定(&O)"));
        cancel = newButton(dialog, "Button2", QStringLiteral("取消(&C)"));
    } else {
        ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
        ok->setObjectName(QStringLiteral("Button1"));
        ok->setDefault(true);
        cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
        cancel->setObjectName(QStringLiteral("Button2"));
    }
    addButtonRow(layout, {ok, cancel});
    // accept is virtual: a dialog's own checks run on 确定.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace fw
