/*
 * Prepares a dialog as a report window; the dialog owns the layout and the tool bar as its
 * children, and rows added to the returned layout land below the bar.
 */
#include "framework/reports/ReportWindow.h"

#include <QDialog>
#include <QToolBar>
#include <QVBoxLayout>

QVBoxLayout* LayOutReportWindow(QDialog& window, const QString& name, const QString& title, QToolBar*& toolBar)
{
    window.setObjectName(name);
    window.setWindowTitle(title);
    window.setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = new QToolBar(&window);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(toolBar);
    return layout;
}
