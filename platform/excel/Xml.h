#pragma once
// Small helpers over pugixml for the package parts (internal to the workbook layer).
#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace excel::xml {

// Whitespace-only texts are kept: a cell text of one blank is a value.
constexpr unsigned ParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// The element name without its namespace prefix.
inline const char* localName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool is(const pugi::xml_node& n, const char* local) { return std::strcmp(localName(n), local) == 0; }

inline pugi::xml_node child(const pugi::xml_node& parent, const char* local)
{
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && is(c, local))
            return c;
    return {};
}

// The prefix of the root element ("x:" or ""), used for elements added beside the document's own.
inline std::string prefixOf(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, size_t(colon - name + 1)) : std::string();
}

// Loads bytes; false when they are no well-formed XML.
inline bool load(pugi::xml_document& doc, const QByteArray& bytes)
{
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), ParseFlags, pugi::encoding_auto);
}

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

inline QByteArray save(const pugi::xml_document& doc)
{
    ByteWriter w;
    if (doc.first_child().type() != pugi::node_declaration)
        w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

inline QString attr(const pugi::xml_node& n, const char* name) { return QString::fromUtf8(n.attribute(name).value()); }

// Inserts a new child named `name` into parent at the place the schema's element order requires.
inline pugi::xml_node insertOrdered(pugi::xml_node parent, const char* name, std::initializer_list<const char*> order)
{
    int want = -1, i = 0;
    for (const char* o : order) {
        if (std::strcmp(o, name) == 0)
            want = i;
        ++i;
    }
    const std::string full = prefixOf(parent) + name;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        int pos = 0, found = -1;
        for (const char* o : order) {
            if (is(c, o))
                found = pos;
            ++pos;
        }
        if (found > want)
            return parent.insert_child_before(full.c_str(), c);
    }
    return parent.append_child(full.c_str());
}

// Escapes a text for an XML text node or attribute value. Runs needing no escape are copied whole:
// a large sheet passes every text through here.
template <typename Out>
inline void appendEscaped(Out& out, const char* s, size_t n)
{
    size_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch > '>' || (ch >= 0x20 && ch != '&' && ch != '<' && ch != '>' && ch != '"'))
            continue;
        if (ch < 0x20 && (ch == '\t' || ch == '\n' || ch == '\r'))
            continue;
        out.append(s + run, decltype(out.size())(i - run));
        run = i + 1;
        switch (ch) {
        case '&': out.append("&amp;", 5); break;
        case '<': out.append("&lt;", 4); break;
        case '>': out.append("&gt;", 4); break;
        case '"': out.append("&quot;", 6); break;
        default: {
            // Control characters are not allowed in XML 1.0; Excel writes them as _xHHHH_.
            char buf[16];
            const int k = std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(ch));
            out.append(buf, decltype(out.size())(k));
        }
        }
    }
    out.append(s + run, decltype(out.size())(n - run));
}

template <typename Out>
inline void appendEscaped(Out& out, const QByteArray& utf8)
{
    appendEscaped(out, utf8.constData(), size_t(utf8.size()));
}

// Whether a UTF-8 text begins or ends with white space (QChar::isSpace), which xml:space must keep.
inline bool edgeSpace(const char* s, size_t n)
{
    if (n == 0)
        return false;
    auto decode = [&](size_t at) {
        const unsigned char b = static_cast<unsigned char>(s[at]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
        for (int k = 1; k <= extra && at + size_t(k) < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[at + size_t(k)]) & 0x3F);
        return cp;
    };
    size_t last = n - 1;
    while (last > 0 && (static_cast<unsigned char>(s[last]) & 0xC0) == 0x80)
        --last;
    return QChar::isSpace(decode(0)) || QChar::isSpace(decode(last));
}

// Undoes Excel's _xHHHH_ escapes in a text read from a part.
inline QString unescapeText(const char* s)
{
    QString t = QString::fromUtf8(s);
    if (!t.contains(QLatin1String("_x")))
        return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '_' && i + 6 < t.size() && t[i + 1] == 'x' && t[i + 6] == '_') {
            bool ok = false;
            uint v = t.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(v));
                i += 6;
                continue;
            }
        }
        out += t[i];
    }
    return out;
}

} // namespace excel::xml
