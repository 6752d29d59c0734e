#pragma once
#include "platform/ui/WidgetsFwd.h"

namespace fw {

// The frame of a step wizard: its pages "Notebook1" fill the window, one page per step, named as
// the form names it (Step1, Step2, ...) and in the order made.
QStackedWidget* NewStepPages(QWidget* window);
QWidget* AddStepPage(QStackedWidget* pages, const char* name);

} // namespace fw
