#include "framework/codes/LIptBox.h"

#include "framework/helpers/DialogRows.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Prompter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// An edit that makes the line longer than the width is refused whole (a key as well as a paste), so
// nothing is ever cut; shortening an over-long starting text is always allowed.
class WidthValidator : public QValidator {
public:
    WidthValidator(QLineEdit* edit, const int& maxBytes) : QValidator(edit), maxBytes_(maxBytes)
    {
        // the line's text is already the proposed one while it is validated: keep the one before
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }
    // A text set from outside is valid as it stands (the line validates it before it is changed).
    void allow(const QString& text) { last_ = text; }
    State validate(QString& input, int&) const override
    {
        const int bytes = text::gbkLength(input);
        return bytes <= maxBytes_ || bytes <= text::gbkLength(last_) ? Acceptable : Invalid;
    }

private:
    const int& maxBytes_;
    QString last_;
};

} // namespace

class TLIptBoxF::Validator : public WidthValidator {
    using WidthValidator::WidthValidator;
};

TLIptBoxF::TLIptBoxF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LIptBoxF"));
    setWindowTitle(QStringLiteral("输入数据"));
    auto* l = new QVBoxLayout(this);
    Edit1 = fw::newLineEdit(this, "Edit1");
    l->addWidget(Edit1);
    fw::addOkCancel(this, l, Button1, Button2);
    validator_ = new Validator(Edit1, maxBytes_);
    Edit1->setValidator(validator_);
    connect(Edit1, &QLineEdit::textChanged, this, &TLIptBoxF::updateButtons);
    updateButtons();
    resize(320, 90);
}

void TLIptBoxF::InitBox(const QString& caption, const QString& text, int maxLength, int helpContext)
{
    setWindowTitle(caption);
    maxBytes_ = maxLength > 0 ? maxLength : 32767;
    helpContext_ = helpContext;
    // A starting text longer than the width stays whole: cutting it would store a value the user
    // never chose. OK refuses it until it fits (or leaves it as it came).
    initial_ = text;
    validator_->allow(text);
    Edit1->setText(text);
    updateButtons();
}

void TLIptBoxF::accept()
{
    const QString t = Edit1->text();
    if (t != initial_ && text::gbkLength(t) > maxBytes_) {
        ui::info(QStringLiteral("输入的内容太长，最多只能有%1个字节（%2个汉字），请重新输入！")
                     .arg(QString::number(maxBytes_), QString::number(maxBytes_ / 2)));
        Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

QString TLIptBoxF::GetInputText() const { return Edit1->text(); }



void TLIptBoxF::updateButtons() { Button1->setEnabled(!Edit1->text().isEmpty()); }
