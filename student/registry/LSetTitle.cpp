/*
 * A dialog that lets the user choose which dictionary columns a grid shows and in what order. The
 * constructor fills a checkable, draggable list from the open dictionary rows, and the popup
 * commands change only the checks in that list. Nothing reaches the dataset until OkClick, which
 * walks the list from top to bottom and writes position, visibility and current width back to each
 * row, so cancelling leaves the dictionary as it was. The caller must have opened the rows
 * beforehand and can read Accepted afterwards.
 */
#include "student/registry/LSetTitle.h"

#include "framework/startup/LDml.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace rolvane {

// Rows given by the caller win over the data module's table. With neither, rows_ is null, the list
// stays empty and OkClick writes nothing.
TLSetTitleF::TLSetTitleF(QWidget* owner, db::Dataset* rows)
    : QDialog(owner), rows_(rows ? rows : (LDmlF ? &LDmlF->LQyDataDict_TblInfo : nullptr))
{
    setObjectName(QStringLiteral("LSetTitleF"));
    setWindowTitle(QStringLiteral("设置数据网络属性"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("设置数据网络属性，决定数据网格中要显示的列和显示顺序。要显示某一列，在下面的列表中相应列前打上勾，"
                                       "拖动选中的列到新的位置，可以更改显示顺序。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("数据列")}, {220});
    ListView1->setCheckBoxes(true);
    ListView1->setMultiSelect(true);
    // Drops come from the list itself only; the default drop moves the selected items before the
    // item under the drop point (to the end over no item).
    ListView1->setDragEnabled(true);
    ListView1->acceptDropsFrom(ListView1);
    layout->addWidget(ListView1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("全部选择"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("反向选择"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("全部不选"));
    N3->setObjectName(QStringLiteral("N3"));
    connect(N1, &QAction::triggered, this, &TLSetTitleF::SelectAllItems);
    connect(N2, &QAction::triggered, this, &TLSetTitleF::InvertItems);
    connect(N3, &QAction::triggered, this, &TLSetTitleF::SelectNoItems);
    QTreeView* report = ListView1->reportView();
    report->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(report, &QWidget::customContextMenuRequested, this,
            [this, report](const QPoint& p) { PopupMenu1->popup(report->viewport()->mapToGlobal(p)); });

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // there is no help to show
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TLSetTitleF::OkClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    if (rows_ && rows_->active()) {
        db::Field& id = rows_->fieldByName(QStringLiteral("ID"));
        db::Field& system = rows_->fieldByName(QStringLiteral("SystemField"));
        db::Field& caption = rows_->fieldByName(QStringLiteral("FieldName_c"));
        db::Field& visible = rows_->fieldByName(QStringLiteral("FieldVisibled"));
        for (int r = 0; r < rows_->recordCount(); ++r) {
            // System fields are not offered, so OkClick never touches their index or visibility.
            if (rows_->valueAt(r, system.index()).toInt() != 0)
                continue;
            ui::ListItem it;
            it.caption = rows_->valueAt(r, caption.index()).toString();
            it.checked = rows_->valueAt(r, visible.index()).toInt() != 0;
            // The ID ties the item to its dictionary row wherever it is dragged; captions could
            // repeat and positions change.
            it.data = std::make_shared<int>(rows_->valueAt(r, id.index()).toInt());
            ListView1->addItem(std::move(it));
        }
    }
    resize(320, 420);
}

void TLSetTitleF::setAllChecks(int how)
{
    for (int i = 0; i < ListView1->count(); ++i) {
        ui::ListItem& it = ListView1->item(i);
        // A negative value flips each check on its own, 1 sets it and 0 clears it: with -1, checks
        // of on, off, on become off, on, off.
        it.checked = how < 0 ? !it.checked : how == 1;
        ListView1->itemChanged(i);
    }
}

void TLSetTitleF::SelectAllItems() { setAllChecks(1); }
void TLSetTitleF::InvertItems() { setAllChecks(-1); }
void TLSetTitleF::SelectNoItems() { setAllChecks(0); }

// Writes one edit and post per list item, finding its row by ID because the list order no longer
// matches the dataset order.
void TLSetTitleF::OkClick()
{
    if (rows_ && rows_->active()) {
        ui::WaitCursor wait;
        for (int i = 0; i < ListView1->count(); ++i) {
            const ui::ListItem& it = ListView1->item(i);
            // An item whose row is not found is skipped but still uses up its number: if the
            // second of three is missing, the others get 1 and 3.
            if (!it.data || !rows_->locate(QStringLiteral("ID"), *it.dataAs<int>()))
                continue;
            rows_->edit();
            // The order is stored counting from 1. Dragging C to the top of A, B, C stores C as 1,
            // A as 2 and B as 3.
            rows_->fieldByName(QStringLiteral("FieldIndex")).setAsInteger(i + 1);
            rows_->fieldByName(QStringLiteral("FieldVisibled")).setAsInteger(it.checked ? 1 : 0);
            if (TargetGrid) {
                const int c = TargetGrid->columnOfField(rows_->fieldByName(QStringLiteral("FieldName")).asString());
                // A field that is not among the target grid's columns has no width to read, so its
                // stored width is kept.
                if (c >= 0)
                    rows_->fieldByName(QStringLiteral("FieldColWidth")).setAsInteger(TargetGrid->columnWidth(c));
            }
            rows_->post();
        }
    }
    Accepted = 1;
    accept();
}

} // namespace rolvane
