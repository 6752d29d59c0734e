/*
 * Gives the workbench windows their status bar, lookup of commands by object name, and an open
 * command that runs itself on first showing. A derived window must call buildStatus before using
 * the progress or status text methods, whose pointers are null until then.
 */
#include "grade/shell/Workbench.h"

#include "grade/shell/GradeHelpers.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

namespace markvane {

TWorkbenchF::TWorkbenchF(QWidget* parent) : QDialog(parent) {}

void TWorkbenchF::buildStatus()
{
    const WorkbenchStatus status = NewWorkbenchStatus(this);
    StatusBar1 = status.bar;
    StatusPanel0 = status.panel;
    ProgressBar1 = status.progress;
}

QAction* TWorkbenchF::command(const QString& name) const
{
    // Returns the first match, or null when no action has that name.
    for (QAction* a : findChildren<QAction*>(name))
        return a;
    return nullptr;
}

void TWorkbenchF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The way in: the open dialog as soon as the window is there.
    if (!activated_) {
        activated_ = true;
        // The zero timer delays the command until control returns to the event loop, after this
        // show event.
        QTimer::singleShot(0, this, [this] { command(QStringLiteral("ToolButton2"))->trigger(); });
    }
}

void TWorkbenchF::StepProgress(int step) { ProgressBar1->setValue(ProgressBar1->value() + step); }

void TWorkbenchF::setStatusText(const QString& text)
{
    StatusPanel0->setText(text);
    StatusBar1->repaint();
}

QString TWorkbenchF::statusText() const { return StatusPanel0->text(); }

} // namespace markvane
