/*
 * Turns Esc in a dialog into a click on its cancel button. An application-wide event filter waits
 * until the key reaches the dialog itself, asks cancelButton for the button and consumes the key
 * whether or not one was found.
 */
#include "platform/ui/Escape.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

const char* const CancelProperty = "hvCancelButton";

// "取消(&C)" -> "取消"
QString plainCaption(QString text)
{
    text.remove(QLatin1Char('&'));
    const int bracket = text.indexOf(QLatin1Char('('));
    // The tail is cut only when short: "取消(C)" has 3 characters from the bracket on and loses
    // them, while a longer bracketed remark stays. A caption that starts with the bracket is kept
    // whole.
    if (bracket > 0 && text.endsWith(QLatin1Char(')')) && text.size() - bracket <= 4)
        text.truncate(bracket);
    return text.trimmed();
}

bool captionCancels(const QString& text)
{
    const QString t = plainCaption(text);
    return t.startsWith(QStringLiteral("取消")) || t == QStringLiteral("关闭") || t == QStringLiteral("返回");
}

// Leaves out buttons of dialogs nested in d and those hidden within it.
bool usable(const QAbstractButton* b, const QDialog& d) { return b->window() == &d && b->isVisibleTo(&d); }

class EscapeRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType())
            return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        // Esc with Shift, Ctrl or Alt is left alone; the keypad flag does not count.
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* d = qobject_cast<QDialog*>(obj);
        if (!d || qobject_cast<QMessageBox*>(d))
            return false;
        // Here Esc has come up to the dialog itself: no editor, list or box on the way took it.
        k->accept();
        if (QAbstractButton* b = cancelButton(*d)) {
            if (b->isEnabled())
                b->click();
        }
        // Consuming the key keeps QDialog's own handling from rejecting the dialog, even when the
        // button is missing or disabled.
        return true;
    }
};

} // namespace

QAbstractButton* cancelButton(QDialog& d)
{
    // Three passes give the order of preference, so a marked button wins over a caption found
    // earlier in the list.
    const QList<QAbstractButton*> buttons = d.findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->property(CancelProperty).toBool() && usable(b, d))
            return b;
    for (QAbstractButton* b : buttons)
        if (qobject_cast<QPushButton*>(b) && usable(b, d) && captionCancels(b->text()))
            return b;
    for (QDialogButtonBox* box : d.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole && usable(b, d))
                return b;
    return nullptr;
}

void markCancelButton(QAbstractButton* b)
{
    if (b)
        b->setProperty(CancelProperty, true);
}

void installEscapeRule(QApplication& app)
{
    const QString name = QStringLiteral("hvEscapeRule");
    // The object name makes a repeated call harmless; a second filter is not installed.
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* rule = new EscapeRule(&app);
    rule->setObjectName(name);
    app.installEventFilter(rule);
}

} // namespace ui
