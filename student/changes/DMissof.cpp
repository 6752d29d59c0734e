/*
 * Sets up the window for students who drop out, as texts, rules and two property rows handed to
 * TDLeavingChangeF. The student row is kept with a new state and kind, while the item leaves the
 * hub's list.
 */
#include "student/changes/DMissof.h"

namespace rolvane {

TDMissofF* DMissofF = nullptr;

namespace {

ChangeTexts windowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生流失管理");
    t.word = QStringLiteral("流失");
    t.instruction = QStringLiteral("设置好学生流失属性，按确定对指定学生进行流失处理。");
    t.studentsLabel = QStringLiteral("流失学生：");
    t.valueTitle = QStringLiteral("录入学生流失属性");
    t.confirmation = QStringLiteral("真的要对所选学生进行流失处理吗？");
    return t;
}

LeavingRules windowRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XLost");
    r.unconvKind = QStringLiteral("流失");
    r.actionCode = QStringLiteral("LS");
    // Kind 2 is also the kind this change sets, so a student already recorded as dropped out is
    // refused instead of getting a second XLost row.
    r.refusedKinds = {QStringLiteral("2")};
    r.copied = {{QStringLiteral("HomeAddr"), QStringLiteral("HomeAddress")}, {QStringLiteral("HomeTel"), QStringLiteral("Tel")}};
    // Written with the same value for every student, not entered in the window.
    r.fixed = {{QStringLiteral("IsUnLost"), QStringLiteral("0")}};
    r.newKind = 2;
    r.removeItems = true;
    r.todayColumns = {QStringLiteral("LostDate")};
    return r;
}

} // namespace

TDMissofF::TDMissofF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(windowTexts(), windowRules(), students, owner)
{
    setObjectName(QStringLiteral("DMissofF"));
    AddPropertyRow(QStringLiteral("流失日期"), QStringLiteral("LostDate"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
