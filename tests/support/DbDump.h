#pragma once
#include <QString>

namespace testsupport {

// Everything a database file holds for its readers, as text, so that two files can be compared: the
// user version, every schema entry (tables, indexes, triggers, views with their SQL), the
// AUTOINCREMENT counters and each table's rows in row-id order with their row ids, storage types and
// values. Empty when the file cannot be read.
QString dumpDatabase(const QString& file);

} // namespace testsupport
