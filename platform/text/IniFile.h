#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace text {

// An INI file with sections and keys kept as written (keys may hold spaces: "Server Name").
// Look-ups ignore letter case, as the old platform's INI functions did. Every write replaces the
// file atomically, so a crash never leaves half a settings file behind.
class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& fileName() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes return false when the file cannot be written; the file on disk is then unchanged.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Re-reads the file from disk (another program may have written it).
    void reload();

private:
    struct Entry { QString key, value; };
    struct Section { QString name; std::vector<Entry> entries; };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    bool save() const;

    QString path_;
    std::vector<Section> sections_;
};

} // namespace text
