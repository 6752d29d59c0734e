#pragma once
#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

namespace excel {

// The workbook's shared string table. A large export adds a million texts: they are held as UTF-8
// back to back in one buffer, with an open-addressing index over it, so a text costs its bytes and
// a few integers rather than a string object and a hash node; writing the part is then a copy.
class SharedStrings {
public:
    int size() const { return int(starts_.size()) - 1; }
    // The text at index; empty outside the table.
    QString text(int index) const;
    // The index of text, appended when the table has none equal.
    int add(QStringView text);
    // An entry read from the part: always appended (a file may repeat a text), with the <si> markup
    // it is written back with. Lookups find the first of equal texts.
    void addRead(QStringView text, std::string markup);

    // The <si> entries in order, as the part's content.
    void appendXml(QByteArray& out) const;

private:
    size_t begin(int i) const { return starts_[size_t(i)]; }
    size_t length(int i) const { return starts_[size_t(i) + 1] - starts_[size_t(i)]; }
    // Appends text's UTF-8 to the buffer as a pending entry; returns its hash.
    uint32_t stage(QStringView text);
    // The entry equal to the pending one, or -1; `slot` receives where a new one goes.
    int lookup(uint32_t hash, size_t& slot) const;
    int commit(uint32_t hash, size_t slot, bool index);
    void grow();

    std::string utf8_;                 // every text, back to back
    std::vector<size_t> starts_{0};    // entry i is utf8_[starts_[i], starts_[i + 1])
    std::vector<uint32_t> hashes_;     // per entry
    std::vector<uint32_t> slots_;      // entry index + 1, 0 for free; size a power of two
    size_t indexed_ = 0;               // entries in slots_
    std::vector<std::string> markup_;  // the original <si> of each read entry (read entries come first)
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace excel
