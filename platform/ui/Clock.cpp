/*
 * A valid fixed time replaces the system clock for both now() and today() until reset() clears it.
 */
#include "platform/ui/Clock.h"

namespace ui {
namespace { QDateTime g_fixed; }

QDate Clock::today() { return now().date(); }
QDateTime Clock::now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
void Clock::set(const QDateTime& fixed) { g_fixed = fixed; }
void Clock::reset() { g_fixed = QDateTime(); }

} // namespace ui
