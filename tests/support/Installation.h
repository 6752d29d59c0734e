#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh installation folder in a temporary place: the program folder's sub-folders, the shipped
// databases (built once by the build) and the shipped files. Removed when the object goes.
class Installation {
public:
    Installation();
    // The folder with a trailing separator, as the data module's ExePath.
    QString path() const { return path_; }
    QString file(const QString& relative) const { return path_ + relative; }
    QString systemDb() const { return file(QStringLiteral("System/HVSystem.mdb")); }
    QString sharedDb() const { return file(QStringLiteral("Datas/HVShared.mdb")); }
    static QStringList folders();

private:
    QTemporaryDir dir_;
    QString path_;
};

// The settings the shipped installation was built with.
QString setupValue(const QString& section, const QString& key);

} // namespace testsupport
