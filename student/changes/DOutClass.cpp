/*
 * Sets up the window that lends students to another school, as texts, rules and three property
 * rows handed to TDLeavingChangeF. Students keep their row and their place in the hub's list.
 */
#include "student/changes/DOutClass.h"

namespace rolvane {

TDOutClassF* DOutClassF = nullptr;

namespace {

ChangeTexts windowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生借出管理");
    t.word = QStringLiteral("借出");
    t.instruction = QStringLiteral("设置好借出属性，按确定对指定学生进行借出处理。");
    t.studentsLabel = QStringLiteral("借出学生：");
    t.footerLine = QStringLiteral("对 [%1] 个学生借出结束！");
    return t;
}

LeavingRules windowRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XOutClassJ");
    r.unconvKind = QStringLiteral("借出");
    r.actionCode = QStringLiteral("JC");
    // After a successful run the item shows the new state, so running again passes over it
    // silently. Kinds 2 and 3 below are refused with a line instead.
    r.passOverSameState = true;
    r.refusedKinds = {QStringLiteral("2"), QStringLiteral("3")};
    r.dstClassColumn = QStringLiteral("To");
    r.newKind = 3;
    r.todayColumns = {QStringLiteral("OutDate")};
    return r;
}

} // namespace

TDOutClassF::TDOutClassF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(windowTexts(), windowRules(), students, owner)
{
    setObjectName(QStringLiteral("DOutClassF"));
    AddPropertyRow(QStringLiteral("借出日期"), QStringLiteral("OutDate"));
    AddPropertyRow(QStringLiteral("借读学校"), QStringLiteral("To"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
