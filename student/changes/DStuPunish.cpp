#include "student/changes/DStuPunish.h"

namespace rolvane {

TDStuPunishF* DStuPunishF = nullptr;

namespace {

RecordingTexts formTexts()
{
    RecordingTexts t;
    t.title = QStringLiteral("学生处罚管理");
    t.word = QStringLiteral("处罚");
    t.table = QStringLiteral("XPunish");
    t.instruction = QStringLiteral("设置好处罚属性，按确定对学生进行处罚。");
    t.studentsLabel = QStringLiteral("处罚学生：");
    t.dateColumn = QStringLiteral("PunishDate");
    t.kindCaption = QStringLiteral("处罚种类");
    t.unitCaption = QStringLiteral("处罚单位");
    t.dateCaption = QStringLiteral("处罚日期");
    t.confirmation = QStringLiteral("真的要对所选学生执行处罚吗？");
    return t;
}

} // namespace

TDStuPunishF::TDStuPunishF(ui::ListView* students, QWidget* owner) : TDRecordingF(formTexts(), students, owner)
{
    setObjectName(QStringLiteral("DStuPunishF"));
}

} // namespace rolvane
