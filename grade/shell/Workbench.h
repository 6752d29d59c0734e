#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QString>

namespace markvane {

// What the registration and the exam workbench share: the status bar with its panel and progress
// bar, the commands found by name, and the open dialog (ToolButton2) offered as soon as the window
// is first shown.
class TWorkbenchF : public QDialog {
    Q_OBJECT
public:
    explicit TWorkbenchF(QWidget* parent = nullptr);

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr; // the first panel: messages and the student count
    QProgressBar* ProgressBar1 = nullptr;

    QAction* command(const QString& name) const; // "ToolButtonN" or a popup item's name

    void StepProgress(int step);
    void setStatusText(const QString& text);
    QString statusText() const;

protected:
    // Builds the status bar; the workbench places it at its foot.
    void buildStatus();
    void showEvent(QShowEvent* e) override;

private:
    bool activated_ = false;
};

} // namespace markvane
