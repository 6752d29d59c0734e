#include "student/changes/DStuPunish.h"

namespace rolvane {

TDStuPunishF* DStuPunishF = nullptr;

TDStuPunishF::TDStuPunishF(ui::ListView* students, QWidget* owner) : TDRecordingF(RecordingKind::Punishment, students, owner) {}

} // namespace rolvane
