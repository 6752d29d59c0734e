#include "student/changes/DHortt.h"

namespace rolvane {

TDHorttF* DHorttF = nullptr;

TDHorttF::TDHorttF(ui::ListView* students, QWidget* owner)
    : TDRecordingF(RecordingTexts::of(QStringLiteral("奖励"), QStringLiteral("XHortation"), QStringLiteral("HortationDate"),
                                     QStringLiteral("真的要执行奖励吗？")),
                   students, owner)
{
    setObjectName(QStringLiteral("DHorttF"));
}

} // namespace rolvane
