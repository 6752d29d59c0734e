/*
 * Keeps numbered texts in one UTF-8 buffer and finds equal ones by hash. A new text is first
 * staged past the last recorded end, looked up there against the indexed entries, and then either
 * committed, which records its end, or cut off again. Both ways in make room in the index before
 * the lookup, because the slot it reports is a position in the current table.
 */
#include "platform/excel/SharedStrings.h"

#include "platform/excel/Xml.h"

#include <QHashFunctions>

#include <cstring>

namespace excel {

QString SharedStrings::text(int index) const
{
    if (index < 0 || index >= size())
        return {};
    return QString::fromUtf8(utf8_.data() + begin(index), qsizetype(length(index)));
}

uint32_t SharedStrings::stage(QStringView text)
{
    const size_t at = utf8_.size();
    // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair four for its two
    // units, so this room suffices; the unused tail is cut off below.
    utf8_.resize(at + size_t(text.size()) * 3);
    char* end = encoder_.appendToBuffer(utf8_.data() + at, text);
    utf8_.resize(size_t(end - utf8_.data()));
    return uint32_t(qHashBits(utf8_.data() + at, utf8_.size() - at, 0));
}

int SharedStrings::lookup(uint32_t hash, size_t& slot) const
{
    if (slots_.empty()) {
        slot = 0;
        return -1;
    }
    const size_t at = starts_.back(), n = utf8_.size() - at;
    const size_t mask = slots_.size() - 1;
    // The probe ends because at least half the slots are free.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t e = slots_[i];
        if (!e) {
            slot = i;
            return -1;
        }
        const int k = int(e - 1);
        if (hashes_[size_t(k)] == hash && length(k) == n && std::memcmp(utf8_.data() + begin(k), utf8_.data() + at, n) == 0)
            return k;
    }
}

void SharedStrings::grow()
{
    // Kept at most half full, so probes stay short.
    std::vector<uint32_t> table(std::max<size_t>(1024, slots_.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (uint32_t e : slots_) {
        if (!e)
            continue;
        size_t i = hashes_[e - 1] & mask;
        while (table[i])
            i = (i + 1) & mask;
        table[i] = e;
    }
    slots_ = std::move(table);
}

int SharedStrings::commit(uint32_t hash, size_t slot, bool index)
{
    const int k = size();
    starts_.push_back(utf8_.size());
    hashes_.push_back(hash);
    // An unindexed entry has a number but is not found by lookups, so the first of equal texts
    // stays the one they return.
    if (index) {
        slots_[slot] = uint32_t(k + 1);
        ++indexed_;
    }
    return k;
}

int SharedStrings::add(QStringView text)
{
    if ((indexed_ + 1) * 2 > slots_.size())
        grow();
    const uint32_t hash = stage(text);
    size_t slot = 0;
    const int found = lookup(hash, slot);
    if (found >= 0) {
        // Drops the staged bytes, so the buffer ends at the last entry again.
        utf8_.resize(starts_.back());
        return found;
    }
    return commit(hash, slot, true);
}

void SharedStrings::addRead(QStringView text, std::string markup)
{
    if ((indexed_ + 1) * 2 > slots_.size())
        grow();
    const uint32_t hash = stage(text);
    size_t slot = 0;
    const bool known = lookup(hash, slot) >= 0;
    // Entries without markup get an empty string, so positions in markup_ match entry numbers.
    markup_.resize(size_t(size()));
    markup_.push_back(std::move(markup));
    commit(hash, slot, !known);
}

void SharedStrings::appendXml(QByteArray& out) const
{
    out.reserve(out.size() + qsizetype(utf8_.size() + size_t(size()) * 16));
    for (int i = 0; i < size(); ++i) {
        if (size_t(i) < markup_.size() && !markup_[size_t(i)].empty()) {
            out.append(markup_[size_t(i)].data(), qsizetype(markup_[size_t(i)].size()));
            continue;
        }
        const char* s = utf8_.data() + begin(i);
        const size_t n = length(i);
        if (xml::edgeSpace(s, n))
            out.append("<si><t xml:space=\"preserve\">", 28);
        else
            out.append("<si><t>", 7);
        xml::appendEscaped(out, s, n);
        out.append("</t></si>", 9);
    }
}

} // namespace excel
