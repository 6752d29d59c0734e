/*
 * Ties a validator to a line edit's rejection signal: the validator refuses a text and notes
 * whether length was the reason, and the signal's handler reads that note to decide on a tip.
 */
#include "platform/ui/TextLimit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>
#include <QValidator>

namespace ui {

namespace {

class LengthValidator : public QValidator {
public:
    LengthValidator(int maxChars, const QString& pattern, QObject* parent)
        : QValidator(parent), max_(maxChars),
          pattern_(pattern.isEmpty() ? QRegularExpression()
                                     : QRegularExpression(QRegularExpression::anchoredPattern(pattern)))
    {
    }
    // Intermediate is never returned, so a pattern has to match each partial text on the way to
    // the final one: with \d{3}, typing the first digit is already refused.
    State validate(QString& input, int&) const override
    {
        if (pattern_.isValid() && !pattern_.pattern().isEmpty() && !pattern_.match(input).hasMatch())
            return Invalid;
        if (input.size() > max_) {
            tooLong_ = true;
            return Invalid;
        }
        return Acceptable;
    }
    // Reading clears the flag, so a later refusal by the pattern does not show the length tip.
    bool takeTooLong() const
    {
        const bool was = tooLong_;
        tooLong_ = false;
        return was;
    }

private:
    int max_;
    QRegularExpression pattern_;
    mutable bool tooLong_ = false;
};

} // namespace

QString tooLongTip(int maxChars) { return QStringLiteral("最多只能录入 %1 个字符！").arg(maxChars); }

void limitText(QLineEdit* edit, int maxChars, const QString& pattern)
{
    edit->setMaxLength(32767); // the validator refuses instead of cutting
    auto* v = new LengthValidator(maxChars, pattern, edit);
    edit->setValidator(v);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, v, maxChars] {
        if (v->takeTooLong())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tooLongTip(maxChars), edit);
    });
}

} // namespace ui
