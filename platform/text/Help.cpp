/*
 * Checks that the path names a file, then passes it to the desktop as an absolute URL.
 */
#include "platform/text/Help.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace text {

bool openHelpFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace text
