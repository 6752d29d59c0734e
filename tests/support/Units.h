#pragma once
#include <QDate>
#include <QString>

namespace db { class Connection; }

namespace testsupport {

// One unit of the school tree with the keys the structure window stores; returns its ID. Without a
// valid date OverDate stays unset.
int addUnit(db::Connection& c, const QString& code, const QString& name, const QString& parent, int level, int kind,
            const QDate& over = {});

} // namespace testsupport
