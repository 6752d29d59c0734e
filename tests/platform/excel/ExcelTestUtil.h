/*
 * Gives the workbook tests raw access to files on disk and to single parts inside an .xlsx
 * package, and parses such bytes as XML.
 */
#pragma once
#include "platform/excel/Package.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <pugixml.hpp>

namespace exceltest {

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray partOf(const QString& xlsx, const QString& part)
{
    return excel::Package::read(xlsx, xlsx).part(part);
}

inline bool parse(pugi::xml_document& doc, const QByteArray& bytes)
{
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()));
}

} // namespace exceltest
