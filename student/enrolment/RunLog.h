#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QIcon>
#include <QList>
#include <QString>

namespace rolvane {

// The lower part of an enrolment run's window: the list of its lines ("处理信息", of that width, with
// those pictures), the progress bar and a row with the button "关闭(&C)" on the right.
struct RunLog {
    ui::ListView* list;
    QProgressBar* progress;
    QPushButton* close;

    // Builds the part into `l`, its widgets in `parent`; the close button takes `closeName`.
    RunLog(QVBoxLayout* l, QWidget* parent, int width, const QList<QIcon>& images, const QString& closeName);
};

// Appends a line to a run's list (image -1 none), scrolls to it and repaints its window while the
// run goes on.
void AddRunLine(ui::ListView* list, const QString& text, int image);

} // namespace rolvane
