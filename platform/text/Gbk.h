#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace text {

// GBK (code page 936) is how files from older installations and other programs store Chinese text.
QByteArray toGbk(const QString& s);         // a character GBK lacks becomes '?'
QString fromGbk(const QByteArray& bytes);   // an invalid sequence becomes U+FFFD

// Bytes the text takes in GBK: ASCII counts 1, every other character 2 (also one GBK lacks).
int gbkLength(const QString& s);

// The longest prefix of s that fits into maxBytes GBK bytes, never splitting a character.
QString cutToGbkBytes(const QString& s, int maxBytes);

// Writes the lines as a text file the way the old installations wrote them: GBK, each line ended
// by CR LF, replacing the file. The file is written whole or not at all (an existing one stays as it
// was when writing fails). False when it cannot be written.
bool writeGbkLines(const QString& path, const QStringList& lines);

} // namespace text
