#pragma once

class QDateEdit;

namespace ui {

// Gives a date box its drop-down calendar, tall enough for the month's six weeks under any skin
// (the calendar's own size leaves the last week cut when the skin pads its cells).
void useCalendarPopup(QDateEdit* edit);

} // namespace ui
