/*
 * Base of the dialogs that pick a kind of statistic table. The constructor fills the list and
 * addButtons later puts the button row beneath it, so a derived dialog can add its own controls to
 * the layout in between. Selection then drives Button1, and a confirmed choice ends up in
 * SelectedKind.
 */
#include "framework/totals/NewTotalBase.h"

#include "platform/ui/ListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fw {

TNewTotalBase::TNewTotalBase(QWidget* owner, const char* const kinds[][2], int count, int captionWidth,
                             int noteWidth, int listWidth, int listHeight)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("构建统计"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("新构建一个统计表。请在下面的列表中选择统计表的类型。"), this));
    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("统计类型"), QStringLiteral("说明")}, {captionWidth, noteWidth});
    // The table must hold at least count pairs of UTF-8 strings, caption first and note second.
    for (int i = 0; i < count; ++i) {
        ui::ListItem it;
        it.caption = QString::fromUtf8(kinds[i][0]);
        it.subItems << QString::fromUtf8(kinds[i][1]);
        ListView1->addItem(it);
    }
    ListView1->setMinimumSize(listWidth, listHeight);
    layout->addWidget(ListView1, 1);
}

// Call once, after the constructor. The list's signals are connected here and not earlier because
// ListView1Click uses Button1, which exists only from this point.
void TNewTotalBase::addButtons()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // there is no help to show
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    // The cast relies on the QVBoxLayout set by the constructor still being the dialog's layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(ListView1, &ui::ListView::selectionChanged, this, &TNewTotalBase::ListView1Click);
    connect(ListView1, &ui::ListView::itemClicked, this, &TNewTotalBase::ListView1Click);
    // A double click bypasses the button's disabled state, so availability is tested here too.
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this] {
        if (selectable())
            Button1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &TNewTotalBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the first selected row counts; kindAvailable can still rule that kind out.
bool TNewTotalBase::selectable() const
{
    const QList<int> rows = ListView1->selectedRows();
    return !rows.isEmpty() && kindAvailable(rows.first());
}

void TNewTotalBase::ListView1Click() { Button1->setEnabled(selectable()); }

// acceptChoices is asked only for an available kind, and its refusal keeps the dialog open with
// SelectedKind unchanged. The kind is stored before accept, so it is set when the dialog closes.
void TNewTotalBase::Button1Click()
{
    if (!selectable() || !acceptChoices())
        return;
    SelectedKind = ListView1->selectedRows().first();
    accept();
}

} // namespace fw
