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

// Escapes a text for an XML text node or attribute value.
template <typename Out>
inline void appendEscaped(Out& out, const QByteArray& utf8)
{
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0; Excel writes them as _xHHHH_.
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
                char buf[16];
                std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(static_cast<unsigned char>(ch)));
                out += static_cast<const char*>(buf);
            } else {
                out += ch;
            }
        }
    }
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
