#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace excel {

// The parts of an Open Packaging (zip) file by name. Parts nobody replaces are written back with the
// bytes they were read with.
class Package {
public:
    // Reads every part of the zip at path; throws excel::Error (naming `shownName`) when it is no zip,
    // is damaged, or a part is implausibly large.
    static Package read(const QString& path, const QString& shownName);

    bool has(const QString& name) const { return index_.contains(name); }
    QByteArray part(const QString& name) const;
    void setPart(const QString& name, const QByteArray& bytes);
    void removePart(const QString& name);
    QStringList names() const;

    // Writes the zip to a temporary file beside path and renames it over path, so a failed save
    // leaves the old file as it was. Throws excel::Error.
    void write(const QString& path, const QString& shownName) const;

    // "xl/worksheets/sheet1.xml" -> "xl/worksheets/_rels/sheet1.xml.rels".
    static QString relsName(const QString& part);
    // A relationship target resolved against the part that holds it ("../media/a.png" -> "xl/media/a.png").
    static QString resolve(const QString& fromPart, const QString& target);
    // The reverse: the target to write in fromPart's relationships to reach toPart.
    static QString relativeTarget(const QString& fromPart, const QString& toPart);

private:
    std::vector<std::pair<QString, QByteArray>> parts_;
    QHash<QString, size_t> index_;
};

} // namespace excel
