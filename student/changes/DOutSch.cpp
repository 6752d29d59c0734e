/*
 * Sets up the window that transfers students out, as texts, rules and three property rows handed
 * to TDLeavingChangeF. Their rows are deleted, so no action code or new kind is given.
 */
#include "student/changes/DOutSch.h"

namespace rolvane {

TDOutSchF* DOutSchF = nullptr;

namespace {

ChangeTexts windowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生转出管理");
    t.word = QStringLiteral("转学");
    t.instruction = QStringLiteral("设置好学生转学属性，按确定对指定学生进行学生转出处理。");
    t.studentsLabel = QStringLiteral("转出学生：");
    t.dateMessage = QStringLiteral("你录入的日期型数据有误，请重新录入！");
    return t;
}

LeavingRules windowRules()
{
    LeavingRules r;
    r.detailTable = QStringLiteral("XOutClassZ");
    r.unconvKind = QStringLiteral("转出");
    r.refusedKinds = {QStringLiteral("2")};
    // The school typed in the "To" row also becomes the journal's DstClass; both names must stay
    // the same.
    r.dstClassColumn = QStringLiteral("To");
    r.deleteStudent = true;
    r.removeItems = true;
    r.todayColumns = {QStringLiteral("OutDate")};
    return r;
}

} // namespace

TDOutSchF::TDOutSchF(ui::ListView* students, QWidget* owner)
    : TDLeavingChangeF(windowTexts(), windowRules(), students, owner)
{
    setObjectName(QStringLiteral("DOutSchF"));
    AddPropertyRow(QStringLiteral("转出日期"), QStringLiteral("OutDate"));
    AddPropertyRow(QStringLiteral("转至学校"), QStringLiteral("To"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

} // namespace rolvane
