#include "student/statistics/LNewTolal.h"

#include "framework/totals/TotalsFrame.h"
#include "platform/ui/ListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace rolvane {

TLNewTolalF::TLNewTolalF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LNewTolalF"));
    auto* layout = new QVBoxLayout(this);
    const char* const kinds[][2] = {
        {"学生基本情况统计", "统计学生基本情况数据。"},
        {"学生学籍状态统计", "根据学生状态统计学生人数。"},
        {"学生年龄分段统计", "按年龄段统计学生人数。"},
        {"学生异动情况统计", "按异动类型统计异动人数。"},
        {"学生异动比率统计", "统计学生异动直升率、巩固率及流失率。"},
        {"学生获奖情况统计", "按学生获奖类型统计学生人数。"},
        {"学生处罚情况统计", "按学生处罚类型统计学生人数。"},
    };
    ListView1 = fw::NewStatisticKindList(this, layout, kinds, int(std::size(kinds)), 200, 300);
    for (int i = 0; i < int(std::size(kinds)); ++i)
        available_ << true;
    ListView1->setMinimumSize(520, 190);
    layout->addWidget(ListView1, 1);

    fw::AddStatisticKindButtons(this, layout, Button1, Button2, Button3);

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
