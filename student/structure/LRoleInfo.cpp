/*
 * Edits one number rule held as a row of the caller's list. The constructor fills the boxes from
 * that row, or leaves them empty for a new rule; updateButtons keeps Button1 in step with the
 * boxes, and accept writes them back through TNoRuleDialog. Only the list is changed here.
 */
#include "student/structure/LRoleInfo.h"

#include "framework/helpers/DialogRows.h"
#include "platform/ui/ListView.h"
#include "student/structure/NoRuleDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace rolvane {

TLRoleInfoF* LRoleInfoF = nullptr;

namespace {
const QString FixedKind = QStringLiteral("固定规则");
}

TLRoleInfoF::TLRoleInfoF(ui::ListView* list, int row, QWidget* parent) : QDialog(parent), list_(list), row_(row)
{
    setObjectName(QStringLiteral("LRoleInfoF"));
    setWindowTitle(row < 0 ? QStringLiteral("定义新规则") : QStringLiteral("查看规则属性"));
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The pattern also matches empty text, so a box can be cleared; updateButtons is what stops an
    // empty one from being accepted.
    auto digits = [](QLineEdit* e, int max) {
        e->setMaxLength(max);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    };
    Edit1 = fw::newLineEdit(this, "Edit1");
    Edit1->setMaxLength(30);
    Edit2 = fw::newLineEdit(this, "Edit2");
    digits(Edit2, 2);
    Edit3 = fw::newLineEdit(this, "Edit3");
    digits(Edit3, 20);
    Edit4 = new QLineEdit(QStringLiteral("自定义规则"), this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    form->addRow(QStringLiteral("规则名称："), Edit1);
    form->addRow(QStringLiteral("规则长度："), Edit2);
    form->addRow(QStringLiteral("规则取值："), Edit3);
    form->addRow(QStringLiteral("规则类型："), Edit4);
    l->addLayout(form);
    fw::addOkCancel(this, l, Button1, Button2);

    // A row outside the list fills nothing, and the type stays the custom one set above.
    if (list_ && row_ >= 0 && row_ < list_->count()) {
        const ui::ListItem& it = list_->item(row_);
        Edit1->setText(it.caption);
        Edit2->setText(it.subItem(0));
        // A fixed rule's value is "自动", which the digits-only box would not take.
        Edit3->setValidator(nullptr);
        Edit3->setText(it.subItem(1));
        Edit4->setText(it.subItem(2));
        if (it.subItem(2) == FixedKind) {
            Edit1->setReadOnly(true);
            Edit3->setReadOnly(true);
        } else {
            Edit3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit3));
        }
    }
    // Connected after the boxes are filled, hence the explicit updateButtons call that sets the
    // first state.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, &TLRoleInfoF::updateButtons);
    updateButtons();
}

void TLRoleInfoF::updateButtons()
{
    Button1->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty() && !Edit3->text().isEmpty()
                        && !Edit4->text().isEmpty());
}

void TLRoleInfoF::accept()
{
    // Repeats the button's condition for calls of accept() that do not come from a click.
    if (!Button1->isEnabled() || !list_)
        return;
    // The row is checked again against the present count; a negative one, or one past the end,
    // appends an empty item to be filled.
    int row = row_;
    if (row < 0 || row >= list_->count())
        row = list_->addItem(ui::ListItem{});
    // The kind goes in as 0 for a fixed rule and 1 for any other, and the length as a number, so
    // "08" is stored as 8.
    TNoRuleDialog::setRuleItem(list_, row,
                               {Edit1->text(), Edit4->text() == FixedKind ? 0 : 1, Edit2->text().toInt(), Edit3->text()});
    QDialog::accept();
}

} // namespace rolvane
