#include "student/changes/DSkipGrade.h"

namespace rolvane {

TDSkipGradeF* DSkipGradeF = nullptr;

namespace {

ChangeTexts moveTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生跳级处理");
    t.word = QStringLiteral("跳级");
    t.instruction = QStringLiteral("设置好学生跳级属性，按确定对指定学生进行跳级处理。");
    t.studentsLabel = QStringLiteral("跳级学生：");
    t.valueTitle = QStringLiteral("录入学生跳级属性");
    t.confirmation = QStringLiteral("真的要对所选学生进行跳级处理吗？");
    t.headerLine = QStringLiteral("开始对 %1 个学生进行跳级处理……");
    t.footerLine = QStringLiteral("%1 个学生跳级处理结束！");
    return t;
}

} // namespace

TDSkipGradeF::TDSkipGradeF(ui::ListView* students, QWidget* owner)
    : TDClassMoveF(moveTexts(), {MoveKind::SkipGrade, QStringLiteral("XSkipGrade"), QStringLiteral("跳级")},
                   {QStringLiteral("跳级日期"), QStringLiteral("跳至班级"),
                    QStringLiteral("所选跳级后班级毕业时间迟于学生 [%1 ]所在班级毕业时间，不进行跳级处理！"),
                    QStringLiteral("")},
                   students, owner)
{
    setObjectName(QStringLiteral("DSkipGradeF"));
}

} // namespace rolvane
