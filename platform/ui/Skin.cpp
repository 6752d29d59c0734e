/*
 * Reads a UTF-8 style sheet and applies it only after the text passes the checks, so a rejected
 * file changes nothing.
 */
#include "platform/ui/Skin.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>

namespace ui {

bool loadSkin(QApplication& app, const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so hasError means something only after it.
    const QString sheet = utf8.decode(bytes);
    if (utf8.hasError() || bytes.contains('\0') || sheet.trimmed().isEmpty())
        return false;
    app.setStyleSheet(sheet);
    return true;
}

} // namespace ui
