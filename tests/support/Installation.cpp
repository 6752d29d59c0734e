/*
 * Builds a throwaway installation on disk for a test: the folder set, then the shipped files, then
 * the pristine tree from the build, then whichever pictures exist. Later trees replace files of
 * earlier ones, so the order of the copies decides which version a test sees. Missing databases
 * stop the construction with an exception, missing pictures do not.
 */
#include "support/Installation.h"

#include "platform/text/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testsupport {
namespace {

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // Plain concatenation, so the target folder has to end in a slash.
        const QString dst = to + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        // QFile::copy refuses to overwrite, so an existing file must go first.
        QFile::remove(dst);
        if (!QFile::copy(src, dst))
            throw std::runtime_error(("cannot copy " + src).toStdString());
        // A copy inherits the source's permissions; a read-only source would otherwise leave a
        // database that cannot be written.
        QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace

QStringList Installation::folders()
{
    return {"System", "Datas", "Temp", "Image", "Skins", "Totals", "GradeTotals", "DataBakup", "DBOut", "Reports",
            "SysExcel", "UserExcel"};
}

Installation::Installation()
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
    path_ = dir_.path() + QLatin1Char('/');
    for (const QString& f : folders())
        QDir().mkpath(path_ + f);
    copyTree(QStringLiteral(HV_SOURCE_DIR "/install/files/"), path_);
    copyTree(QStringLiteral(HV_BINARY_DIR "/pristine/"), path_);
    for (const QString& pic : {QStringLiteral("System/XJStart.bmp"), QStringLiteral("System/CJStart.bmp"),
                               QStringLiteral("System/Background.bmp"), QStringLiteral("Image/ZoomIn.ico"),
                               QStringLiteral("Image/ZoomOut.Ico"),
                               QStringLiteral("SysExcel/小学学籍卡片.Xls"), QStringLiteral("SysExcel/学籍卡片.xls"),
                               QStringLiteral("SysExcel/学生照片.xls"), QStringLiteral("SysExcel/健康卡.xls")}) {
        const QString src = QStringLiteral(HV_BINARY_DIR "/dist/") + pic;
        if (QFileInfo::exists(src))
            QFile::copy(src, path_ + pic);
    }
    if (!QFileInfo::exists(sharedDb()) || !QFileInfo::exists(systemDb()))
        throw std::runtime_error("the shipped databases are not built (build the dist_databases target)");
}

QString setupValue(const QString& section, const QString& key)
{
    // Reads the setup file in the source tree, so it works without an Installation.
    return text::IniFile(QStringLiteral(HV_SOURCE_DIR "/install/setup.ini")).readString(section, key);
}

} // namespace testsupport
