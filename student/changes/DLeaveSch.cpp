/*
 * Sets up the window for students who withdraw, as texts, rules and three property rows handed to
 * TDLeavingChangeF. The student row is deleted, so no action code or new kind is set.
 */
#include "student/changes/DLeaveSch.h"

namespace rolvane {

TDLeaveSchF* DLeaveSchF = nullptr;

namespace {

ChangeTexts windowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生退学管理");
    t.word = QStringLiteral("退学");
    t.instruction = QStringLiteral("设置好退学属性，按确定对指定学生进行退学处理。");
    t.studentsLabel = QStringLiteral("退学学生：");
    return t;
}

LeavingRules windowRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XLeaveSchool");
    r.unconvKind = QStringLiteral("退学");
    // The reason for leaving also goes to the journal's DstClass. The name must match the
    // LeaveCause row added in the constructor, because LeavingChangeOf() looks the value up by it.
    r.dstClassColumn = QStringLiteral("LeaveCause");
    r.copied = {{QStringLiteral("HomeAddr"), QStringLiteral("HomeAddress")}};
    r.deleteStudent = true;
    r.removeItems = true;
    r.todayColumns = {QStringLiteral("LeaveDate")};
    return r;
}

} // namespace

TDLeaveSchF::TDLeaveSchF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(windowTexts(), windowRules(), students, owner)
{
    setObjectName(QStringLiteral("DLeaveSchF"));
    AddPropertyRow(QStringLiteral("退学日期"), QStringLiteral("LeaveDate"));
    AddPropertyRow(QStringLiteral("退学原因"), QStringLiteral("LeaveCause"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
