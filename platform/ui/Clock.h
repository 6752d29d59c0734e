#pragma once
#include <QDate>
#include <QDateTime>

namespace ui {

// Today and now for the whole program; tests fix them.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    static void set(const QDateTime& fixed);
    static void reset();
};

} // namespace ui
