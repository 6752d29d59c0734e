#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// An empty database file in a private temporary folder, with a connection open on it.
struct ScratchDb {
    explicit ScratchDb(const QString& name = QStringLiteral("HVShared.mdb"));
    QTemporaryDir dir;
    QString file;
    db::Connection conn;
};

} // namespace testsupport
