#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QString>
#include <Qt>

// The report generator and its preview open as maximized top-level windows with minimize, maximize
// and close buttons.
inline constexpr Qt::WindowFlags ReportWindowFlags =
    Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Names, captions and maximizes a report window and lays it out as a column without margins whose
// first row is a new tool bar "ToolBar1" (set in `toolBar`); returns the column.
QVBoxLayout* LayOutReportWindow(QDialog& window, const QString& name, const QString& title, QToolBar*& toolBar);
