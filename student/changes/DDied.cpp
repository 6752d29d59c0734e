/*
 * Sets up the window that strikes deceased students off the register, as texts, rules and two
 * property rows handed to TDLeavingChangeF, which does the work. No action code is set, so
 * prepareRun() looks up no state.
 */
#include "student/changes/DDied.h"

namespace rolvane {

TDDiedF* DDiedF = nullptr;

namespace {

ChangeTexts windowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("死亡学生管理");
    t.word = QStringLiteral("死亡");
    t.instruction = QStringLiteral("设置好学生死亡情况，按确定对指定学生死亡进行处理。");
    t.studentsLabel = QStringLiteral("死亡学生：");
    t.valueTitle = QStringLiteral("录入学生死亡情况");
    t.confirmation = QStringLiteral("真的要对所选已死亡学生进行学籍注销吗？");
    t.headerLine = QStringLiteral("开始对 [%1 ] 个已死亡学生进行注销……");
    t.successLine = QStringLiteral("死亡学生 [%1] 已成功进行注销！");
    t.footerLine = QStringLiteral("对 [%1] 个已死亡学生注销结束！");
    return t;
}

LeavingRules windowRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XDied");
    r.unconvKind = QStringLiteral("死亡");
    // Each pair is detail column first, student column second: XDied.HomeAddr is taken from the
    // student's HomeAddress.
    r.copied = {{QStringLiteral("HomeAddr"), QStringLiteral("HomeAddress")}, {QStringLiteral("HomeTel"), QStringLiteral("Tel")}};
    r.deleteStudent = true;
    r.removeItems = true;
    // This name must match the column of the date row added in the constructor, or its popup stops
    // offering today's date.
    r.todayColumns = {QStringLiteral("DieDate")};
    return r;
}

} // namespace

TDDiedF::TDDiedF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(windowTexts(), windowRules(), students, owner)
{
    setObjectName(QStringLiteral("DDiedF"));
    AddPropertyRow(QStringLiteral("死亡日期"), QStringLiteral("DieDate"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
