#include "student/statistics/LNewTolal.h"

#include "platform/ui/ListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rolvane {

TLNewTolalF::TLNewTolalF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LNewTolalF"));
    setWindowTitle(QStringLiteral("构建统计"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("新构建一个统计表。请在下面的列表中选择统计表的类型。"), this));

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("统计类型"), QStringLiteral("说明")}, {200, 300});
    const char* const kinds[][2] = {
        {"学生基本情况统计", "统计学生基本情况数据。"},
        {"学生学籍状态统计", "根据学生状态统计学生人数。"},
        {"学生年龄分段统计", "按年龄段统计学生人数。"},
        {"学生异动情况统计", "按异动类型统计异动人数。"},
        {"学生异动比率统计", "统计学生异动直升率、巩固率及流失率。"},
        {"学生获奖情况统计", "按学生获奖类型统计学生人数。"},
        {"学生处罚情况统计", "按学生处罚类型统计学生人数。"},
    };
    for (const auto& k : kinds) {
        ui::ListItem it;
        it.caption = QString::fromUtf8(k[0]);
        it.subItems << QString::fromUtf8(k[1]);
        ListView1->addItem(it);
        available_ << true;
    }
    ListView1->setMinimumSize(520, 190);
    layout->addWidget(ListView1, 1);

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
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    layout->addLayout(buttons);

    connect(ListView1, &ui::ListView::selectionChanged, this, &TLNewTolalF::ListView1Click);
    connect(ListView1, &ui::ListView::itemClicked, this, &TLNewTolalF::ListView1Click);
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this] {
        if (selectable())
            Button1Click();
    });
    connect(Button1, &QPushButton::clicked, this, &TLNewTolalF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TLNewTolalF::setKindAvailable(int kind, bool on)
{
    if (kind >= 0 && kind < available_.size())
        available_[kind] = on;
    ListView1Click();
}

bool TLNewTolalF::selectable() const
{
    const QList<int> rows = ListView1->selectedRows();
    return !rows.isEmpty() && available_.value(rows.first(), false);
}

void TLNewTolalF::ListView1Click() { Button1->setEnabled(selectable()); }

void TLNewTolalF::Button1Click()
{
    if (!selectable())
        return;
    SelectedKind = ListView1->selectedRows().first();
    accept();
}

} // namespace rolvane
