/*
 * Sets up the window that enters a student transferring in, as texts and a table, journal word and
 * state code handed to TDArrivalF, which does the work.
 */
#include "student/changes/DJoinSch.h"

namespace rolvane {

TDJoinSchF* DJoinSchF = nullptr;

namespace {

// The success line needs its %1, the place for the student.
ChangeTexts joinTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生转入管理");
    t.word = QStringLiteral("转入");
    t.instruction = QStringLiteral("设置好转入属性，按确定对借读学生进行转入处理。");
    t.captionTitle = QStringLiteral("转入属性");
    t.valueTitle = QStringLiteral("录入学生转入属性");
    t.confirmation = QStringLiteral("真的要对当前学生进行转入处理吗？");
    t.successLine = QStringLiteral("学生 [%1] 已成功进行转入处理！");
    return t;
}

// The class hint ends in an open bracket, so it is only the beginning of a text, while the header
// and closing lines are whole sentences with one %1 for the student.
ArrivalTexts joinArrival()
{
    ArrivalTexts t;
    t.button = QStringLiteral("转入(&O)");
    t.dateCaption = QStringLiteral("转入日期");
    t.classCaption = QStringLiteral("转入班级");
    t.classHint = QStringLiteral("转入到班级[");
    t.header = QStringLiteral("开始对学生 [%1 ] 进行转入处理……");
    t.closing = QStringLiteral("学生 [%1] 转入处理结束！");
    return t;
}

} // namespace

// The table is XInClassZ; the names of tables are matched without regard to case.
TDJoinSchF::TDJoinSchF(QWidget* owner)
    : TDArrivalF(joinTexts(), joinArrival(),
                 {QStringLiteral("XInClassZ"), QStringLiteral("转入"), QStringLiteral("ZR")}, owner)
{
    setObjectName(QStringLiteral("DJoinSchF"));
}

} // namespace rolvane
