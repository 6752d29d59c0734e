/*
 * Sets up the class move window for a change between classes that graduate together; the moving
 * itself is left to TDClassMoveF and the rules given to it.
 */
#include "student/changes/DChangeClass.h"

namespace rolvane {

TDChangeClassF* DChangeClassF = nullptr;

namespace {

// In headerLine and footerLine the %1 stands for the number of students.
ChangeTexts moveTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生转班管理");
    t.word = QStringLiteral("转班");
    t.instruction = QStringLiteral("设置好学生转班属性，按确定对指定学生进行转班处理。");
    t.studentsLabel = QStringLiteral("转班学生：");
    t.valueTitle = QStringLiteral("录入学生转班属性");
    t.confirmation = QStringLiteral("真的要对所选学生进行转班处理吗？");
    t.headerLine = QStringLiteral("开始对 %1 个学生进行转班处理……");
    t.footerLine = QStringLiteral("%1 个学生转班处理结束！");
    return t;
}

} // namespace

// MoveKind::ChangeClass makes CheckClassMove demand equal graduation dates and a different class
// name, which the two refusal texts here explain.
TDChangeClassF::TDChangeClassF(ui::ListView* students, QWidget* owner)
    : TDClassMoveF(moveTexts(), {MoveKind::ChangeClass, QStringLiteral("XChgClass"), QStringLiteral("转班")},
                   {QStringLiteral("转班日期"), QStringLiteral("目标班级"),
                    QStringLiteral("所选目标班级毕业时间不等于学生 [%1 ]所在班级毕业时间，不进行转班处理！"),
                    QStringLiteral("所选目标班级不能与学生 [%1 ]所在班级相同，不进行转班处理！")},
                   students, owner)
{
    setObjectName(QStringLiteral("DChangeClassF"));
}

} // namespace rolvane
