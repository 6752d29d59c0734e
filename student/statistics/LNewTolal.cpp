/*
 * Fills the shared statistics chooser with its table of kinds and keeps one availability flag per
 * kind.
 */
#include "student/statistics/LNewTolal.h"

#include <iterator>

namespace rolvane {

namespace {
// The row index is the kind number, so inserting a row shifts the numbers after it.
const char* const Kinds[][2] = {
    {"学生基本情况统计", "统计学生基本情况数据。"},
    {"学生学籍状态统计", "根据学生状态统计学生人数。"},
    {"学生年龄分段统计", "按年龄段统计学生人数。"},
    {"学生异动情况统计", "按异动类型统计异动人数。"},
    {"学生异动比率统计", "统计学生异动直升率、巩固率及流失率。"},
    {"学生获奖情况统计", "按学生获奖类型统计学生人数。"},
    {"学生处罚情况统计", "按学生处罚类型统计学生人数。"},
};
} // namespace

TLNewTolalF::TLNewTolalF(QWidget* owner)
    : TNewTotalBase(owner, Kinds, int(std::size(Kinds)), 200, 300, 520, 190)
{
    setObjectName(QStringLiteral("LNewTolalF"));
    for (int i = 0; i < int(std::size(Kinds)); ++i)
        available_ << true;
    addButtons();
}

void TLNewTolalF::setKindAvailable(int kind, bool on)
{
    if (kind >= 0 && kind < available_.size())
        available_[kind] = on;
    ListView1Click();
}

// value() returns false for a number outside the list, such as -1 for no row.
bool TLNewTolalF::kindAvailable(int kind) const { return available_.value(kind, false); }

} // namespace rolvane
