/*
 * Checks the helpers that create a dialog's buttons and edits: their object names, captions and
 * Enter behaviour, and that the buttons end in accept or reject. The dialogs are shown without
 * blocking or not shown at all, so the tests click and inspect them directly.
 */
#include "framework/helpers/DialogRows.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A dialog whose own check decides whether 确定 closes it.
class CheckedDialog : public QDialog {
public:
    bool allow = false;
    bool checked = false;
    // The OK button has to reach this override through the virtual call. Closing happens in
    // QDialog::accept, so leaving it out keeps the dialog open.
    void accept() override
    {
        checked = true;
        if (allow)
            QDialog::accept();
    }
};

} // namespace

TEST(DialogRows, OkRunsTheDialogsOwnCheckAndCancelRejects)
{
    CheckedDialog d;
    auto* l = new QVBoxLayout(&d);
    QPushButton *ok = nullptr, *cancel = nullptr;
    fw::addOkCancel(&d, l, ok, cancel);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->objectName(), QStringLiteral("Button1"));
    EXPECT_EQ(ok->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(cancel->objectName(), QStringLiteral("Button2"));
    EXPECT_EQ(cancel->text(), QStringLiteral("取消(&C)"));
    EXPECT_TRUE(ok->isDefault());

    // open() returns at once, unlike exec(), so the test itself can press the buttons.
    d.open();
    ok->click();
    EXPECT_TRUE(d.checked);
    EXPECT_TRUE(d.isVisible()); // the check refused
    d.allow = true;
    ok->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // The accepted dialog is hidden by now and is shown again for the Cancel button.
    d.open();
    cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(DialogRows, WhereEnterMovesOnNeitherButtonTakesIt)
{
    QDialog d;
    auto* l = new QVBoxLayout(&d);
    QPushButton *ok = nullptr, *cancel = nullptr;
    fw::addOkCancel(&d, l, ok, cancel, fw::EnterKey::MovesOn);
    for (QPushButton* b : {ok, cancel}) {
        EXPECT_FALSE(b->isDefault());
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one even though neither is the default.
        EXPECT_FALSE(b->autoDefault());
    }
}

TEST(DialogRows, NamedEditsAndButtons)
{
    QDialog d;
    QLineEdit* plain = fw::newLineEdit(&d, "Edit1");
    QLineEdit* masked = fw::newLineEdit(&d, "Edit2", true);
    EXPECT_EQ(plain->objectName(), QStringLiteral("Edit1"));
    EXPECT_EQ(plain->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(masked->echoMode(), QLineEdit::Password);
    QPushButton* b = fw::newButton(&d, "BitBtn1", QStringLiteral("确定(&O)"));
    EXPECT_EQ(b->objectName(), QStringLiteral("BitBtn1"));
    EXPECT_FALSE(b->autoDefault());
    auto* l = new QVBoxLayout(&d);
    fw::addButtonRow(l, {b});
    // Putting the button into a row must leave it a child of the dialog, or the lookup by name
    // would depend on some other parent.
    EXPECT_EQ(b->parentWidget(), &d);
    EXPECT_EQ(d.findChild<QPushButton*>(QStringLiteral("BitBtn1")), b);
}
