#include "platform/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFontMetrics>

namespace ui {

void useCalendarPopup(QDateEdit* edit)
{
    if (!edit)
        return;
    edit->setCalendarPopup(true);
    QCalendarWidget* c = edit->calendarWidget();
    c->ensurePolished();
    const QFontMetrics fm(c->font());
    const QWidget* nav = c->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    const int navHeight = nav ? nav->sizeHint().height() : fm.height() + 10;
    // the day names and six weeks, each a line with the cell's margins
    c->setMinimumHeight(navHeight + 7 * (fm.height() + 8) + 4);
}

} // namespace ui
