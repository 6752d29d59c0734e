/*
 * Holds a whole INI file in memory as ordered sections and entries, filled by reload when the
 * object is built. Reads search this copy and never touch the disk. A change edits the copy and
 * has save() write all of it out, and a failed save puts the previous copy back. Comment lines and
 * lines that don't parse are not loaded, so the next write leaves them out of the file. Changes
 * another program made since the last load are likewise overwritten unless reload() runs first.
 */
#include "platform/text/IniFile.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace text {

IniFile::IniFile(const QString& path) : path_(path) { reload(); }

void IniFile::reload()
{
    sections_.clear();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty
    QByteArray bytes = f.readAll();
    // The byte order mark goes before decoding, so it cannot end up in the first section header
    // whichever encoding is used.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString content;
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when its result is assigned to the string, so hasError() means
    // something only after this line.
    content = utf8.decode(bytes);
    if (utf8.hasError())
        content = fromGbk(bytes); // a file written by an older installation
    Section* cur = nullptr;
    const auto lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A section header that appears again continues the first one, so its keys are merged
            // there.
            cur = find(name);
            if (!cur) {
                sections_.push_back({name, {}});
                // push_back may move the sections, so the pointer is taken anew after it.
                cur = &sections_.back();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' or nothing before it, and entries above the first header. The
        // first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        if (eq <= 0 || !cur)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        // For a repeated key the last value wins but stays in the first one's place.
        for (auto& e : cur->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = value; replaced = true; break; }
        if (!replaced)
            cur->entries.push_back({key, value});
    }
}

IniFile::Section* IniFile::find(const QString& section)
{
    for (auto& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    return const_cast<IniFile*>(this)->find(section);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    // A missing key reads as an empty string, which is no number and so ends in def.
    const QString v = readString(section, key);
    bool ok = false;
    int n = v.toInt(&ok);
    // Decimal is tried first, so "010" is 10; "0x1F" fails there and is read as hexadecimal,
    // giving 31.
    if (!ok && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = v.mid(2).toInt(&ok, 16);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true. Words such as "true" are not numbers and give def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const auto& s : sections_)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const auto& e : s->entries)
            out << e.key;
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Copied before the section may be added, so a failed save undoes that too.
    const auto before = sections_;
    Section* s = find(section);
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    bool done = false;
    QString clean = value;
    // A line break would split the entry in two at the next load. "a\r\nb" becomes "a b".
    clean.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    for (auto& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) { e.value = clean; done = true; break; }
    if (!done)
        s->entries.push_back({key, clean});
    if (save())
        return true;
    sections_ = before;
    return false;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    // Nothing to delete counts as success and leaves the file alone; a missing key in an existing
    // section still rewrites it.
    if (!s)
        return true;
    const auto before = sections_;
    std::erase_if(s->entries, [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    if (save())
        return true;
    sections_ = before;
    return false;
}

bool IniFile::eraseSection(const QString& section)
{
    const auto before = sections_;
    std::erase_if(sections_, [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    if (save())
        return true;
    sections_ = before;
    return false;
}

bool IniFile::save() const
{
    QString out;
    for (const auto& s : sections_) {
        // Puts a blank line between sections but not before the first.
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto& e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Output is UTF-8 even when the file was read as GBK. QSaveFile remembers a failed write and
    // commit() then returns false, so the result is not checked here.
    f.write(out.toUtf8());
    return f.commit();
}

} // namespace text
