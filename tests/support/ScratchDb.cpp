/*
 * Creates the database file before opening it, since the connection needs an existing file.
 */
#include "support/ScratchDb.h"

namespace testsupport {

ScratchDb::ScratchDb(const QString& name) : file(dir.filePath(name))
{
    db::Connection::createDatabase(file);
    conn.open(file);
}

} // namespace testsupport
