#include "student/changes/DStuPunish.h"

namespace rolvane {

TDStuPunishF* DStuPunishF = nullptr;

TDStuPunishF::TDStuPunishF(ui::ListView* students, QWidget* owner)
    : TDRecordingF(RecordingTexts::of(QStringLiteral("处罚"), QStringLiteral("XPunish"), QStringLiteral("PunishDate"),
                                     QStringLiteral("真的要对所选学生执行处罚吗？")),
                   students, owner)
{
    setObjectName(QStringLiteral("DStuPunishF"));
}

} // namespace rolvane
