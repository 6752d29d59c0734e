/*
 * Opens the shared recording window with the kind set to reward.
 */
#include "student/changes/DHortt.h"

namespace rolvane {

TDHorttF* DHorttF = nullptr;

TDHorttF::TDHorttF(ui::ListView* students, QWidget* owner) : TDRecordingF(RecordingKind::Reward, students, owner) {}

} // namespace rolvane
