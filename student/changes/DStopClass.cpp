#include "student/changes/DStopClass.h"

namespace rolvane {

TDStopClassF* DStopClassF = nullptr;

namespace {

ChangeTexts stopTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生休学管理");
    t.word = QStringLiteral("休学");
    t.instruction = QStringLiteral("设置好休学属性，按确定对指定学生进行休学处理。");
    t.studentsLabel = QStringLiteral("休学学生：");
    return t;
}

LeavingRules stopRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XStopClass");
    r.unconvKind = QStringLiteral("休学");
    r.actionCode = QStringLiteral("XX");
    r.passOverSameState = true;
    r.refusedKinds = {QStringLiteral("2"), QStringLiteral("3")};
    r.newKind = 2;
    r.todayColumns = {QStringLiteral("StopDate"), QStringLiteral("BeginDate"), QStringLiteral("EndDate")};
    return r;
}

} // namespace

TDStopClassF::TDStopClassF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(stopTexts(), stopRules(), students, owner)
{
    setObjectName(QStringLiteral("DStopClassF"));
    AddPropertyRow(QStringLiteral("休学日期"), QStringLiteral("StopDate"));
    AddPropertyRow(QStringLiteral("休学开始日期"), QStringLiteral("BeginDate"));
    AddPropertyRow(QStringLiteral("休学结束日期"), QStringLiteral("EndDAte"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
