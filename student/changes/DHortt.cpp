#include "student/changes/DHortt.h"

namespace rolvane {

TDHorttF* DHorttF = nullptr;

namespace {

RecordingTexts formTexts()
{
    RecordingTexts t;
    t.title = QStringLiteral("学生奖励管理");
    t.word = QStringLiteral("奖励");
    t.table = QStringLiteral("XHortation");
    t.instruction = QStringLiteral("设置好奖励属性，按确定对学生进行奖励。");
    t.studentsLabel = QStringLiteral("奖励学生：");
    t.dateColumn = QStringLiteral("HortationDate");
    t.kindCaption = QStringLiteral("奖励种类");
    t.unitCaption = QStringLiteral("奖励单位");
    t.dateCaption = QStringLiteral("奖励日期");
    t.confirmation = QStringLiteral("真的要执行奖励吗？");
    return t;
}

} // namespace

TDHorttF::TDHorttF(ui::ListView* students, QWidget* owner) : TDRecordingF(formTexts(), students, owner)
{
    setObjectName(QStringLiteral("DHorttF"));
}

} // namespace rolvane
