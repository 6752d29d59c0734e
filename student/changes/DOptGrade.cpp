/*
 * Sets up the demotion window, as texts, the move kind with its table and journal word, and row
 * captions handed to TDClassMoveF, which does the work.
 */
#include "student/changes/DOptGrade.h"

namespace rolvane {

TDOptGradeF* DOptGradeF = nullptr;

namespace {

// %1 is a number of students in the header and footer lines: for three, the header reads 开始对 3
// 个学生进行降级处理……. In the date refusal below it is the student's name.
ChangeTexts moveTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生降级管理理");
    t.word = QStringLiteral("降级");
    t.instruction = QStringLiteral("设置好学生降级属性，按确定对指定学生进行降级处理。");
    t.studentsLabel = QStringLiteral("降级学生：");
    t.valueTitle = QStringLiteral("录入学生降级属性");
    t.confirmation = QStringLiteral("真的要对所选学生进行降级处理吗？");
    t.headerLine = QStringLiteral("开始对 %1 个学生进行降级处理……");
    t.footerLine = QStringLiteral("%1 个学生降级处理结束！");
    return t;
}

} // namespace

TDOptGradeF::TDOptGradeF(ui::ListView* students, QWidget* owner)
    : TDClassMoveF(moveTexts(), {MoveKind::Demotion, QStringLiteral("XDegrade"), QStringLiteral("降级")},
                   {QStringLiteral("降级日期"), QStringLiteral("降至班级"),
                    QStringLiteral("所选降级后班级毕业时间早于学生 [%1 ]所在班级毕业时间，不进行降级处理！"),
                    QStringLiteral("")},
                   students, owner)
{
    setObjectName(QStringLiteral("DOptGradeF"));
}

} // namespace rolvane
