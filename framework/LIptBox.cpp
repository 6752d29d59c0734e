/*
 * Asks for one line of text whose length is limited in GBK bytes, not characters. InitBox sets the
 * caption, limit and starting text; typing then passes through textEdited, which trims the excess,
 * while updateButtons keeps 确定 disabled as long as the box is empty. GetInputText reads the box
 * afterwards.
 */
#include "framework/LIptBox.h"

#include "platform/text/Gbk.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLIptBoxF::TLIptBoxF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LIptBoxF"));
    setWindowTitle(QStringLiteral("输入数据"));
    auto* l = new QVBoxLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    l->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for typing but not for setText(), so the trimming slot does not call
    // itself. textChanged fires for both.
    connect(Edit1, &QLineEdit::textEdited, this, &TLIptBoxF::textEdited);
    connect(Edit1, &QLineEdit::textChanged, this, &TLIptBoxF::updateButtons);
    updateButtons();
    resize(320, 90);
}

void TLIptBoxF::InitBox(const QString& caption, const QString& text, int maxLength, int helpContext)
{
    setWindowTitle(caption);
    // Zero or a negative length selects the 32767 byte limit.
    maxBytes_ = maxLength > 0 ? maxLength : 32767;
    helpContext_ = helpContext;
    Edit1->setText(text::cutToGbkBytes(text, maxBytes_));
    updateButtons();
}

QString TLIptBoxF::GetInputText() const { return Edit1->text(); }

void TLIptBoxF::textEdited(const QString& t)
{
    // Typed text beyond the width is dropped, never a half character.
    if (text::gbkLength(t) <= maxBytes_)
        return;
    // Read before setText(), which moves the cursor to the end. With a limit of 5, three Chinese
    // characters (6 bytes) are cut to two, and a cursor at 3 is clamped to 2.
    const int cursor = Edit1->cursorPosition();
    const QString cut = text::cutToGbkBytes(t, maxBytes_);
    Edit1->setText(cut);
    Edit1->setCursorPosition(std::min(cursor, int(cut.size())));
}

void TLIptBoxF::updateButtons() { Button1->setEnabled(!Edit1->text().isEmpty()); }
