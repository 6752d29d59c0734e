#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct zip; // libzip's archive

namespace excel {

// The parts of an Open Packaging (zip) file by name. Parts nobody replaces are written back with the
// bytes they were read with. Small parts are read at once; large ones stay in the file, which is held
// open, and are read when asked for (a sheet piece by piece).
class Package {
public:
    // Reads the zip at path; throws excel::Error (naming `shownName`) when it is no zip, is damaged,
    // or a part unpacks to a size out of proportion to its packed size.
    static Package read(const QString& path, const QString& shownName);

    bool has(const QString& name) const { return index_.contains(name); }
    // The whole part; throws excel::Error for a damaged part or one too large to be read whole.
    QByteArray part(const QString& name) const;
    quint64 partSize(const QString& name) const;
    // The part in pieces, in order, each passed to `sink`; throws excel::Error for a damaged part.
    void readPart(const QString& name, const std::function<void(const char*, size_t)>& sink) const;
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
    struct Entry {
        QByteArray bytes;
        qint64 index = -1; // in source_ while the part is not read
        quint64 size = 0;
    };
    std::vector<std::pair<QString, Entry>> parts_;
    QHash<QString, size_t> index_;
    std::shared_ptr<zip> source_;
    QString shown_;
};

} // namespace excel
