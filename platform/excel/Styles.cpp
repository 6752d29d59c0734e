/*
 * Reads a style sheet into a list of number format ids, one per cell format, and answers from it
 * what a style index shows. The parsed document is kept beside that list, and deriving a format
 * extends both in step, so a position in the list is also the position of the xf element that
 * cells refer to. Codes defined by the file are looked up before the built-in ids, and a code is
 * judged to be a date or time by scanning its letters.
 */
#include "platform/excel/Styles.h"

#include "platform/excel/Xml.h"

#include <cmath>

namespace excel {

namespace {

// The built-in number formats whose codes are fixed (the locale-dependent date ids map to our
// short date forms).
QString builtinCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("yyyy-m-d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy-m-d h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default:
        // The East Asian built-in dates (27-36, 50-58).
        if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
            return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
        return QStringLiteral("General");
    }
}

int builtinId(const QString& code)
{
    // The date ids 14 to 17 and 22 are absent, so a code such as yyyy-m-d gets a custom format
    // that spells it out, instead of a built-in id that a program may show differently by locale.
    static const int ids[] = {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 18, 19, 20, 21, 37, 38, 39, 40, 45, 46, 47, 48, 49};
    for (int id : ids)
        if (builtinCode(id) == code)
            return id;
    return -1;
}

} // namespace

Styles::Styles() = default;

bool Styles::codeIsDate(const QString& code, bool* time, bool* date)
{
    // Letters count when they stand outside quotes, escapes and brackets. So yyyy-m-d h:mm has
    // both a date and a time, while 0.00"d" has neither.
    bool y = false, m = false, d = false, h = false, s = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == '"') { // a quoted literal
            int j = code.indexOf('"', i + 1);
            // An unclosed quote runs to the end of the code, which ends the scan.
            i = j < 0 ? code.size() : j;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') { // an escaped, spacing or fill character
            ++i;
            continue;
        }
        if (c == '[') { // a colour or condition, or elapsed time ([h], [mm], [ss])
            int j = code.indexOf(']', i + 1);
            const QString inner = code.mid(i + 1, (j < 0 ? code.size() : j) - i - 1).toLower();
            // The content must be one letter repeated: [hh] is elapsed time, but [Magenta] is not,
            // although it begins with m.
            if (!inner.isEmpty() && (inner[0] == 'h' || inner[0] == 'm' || inner[0] == 's')
                && inner.count(inner[0]) == inner.size())
                h = true;
            i = j < 0 ? code.size() : j;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'y': case 'e': y = true; break;
        case 'm': m = true; break;
        case 'd': d = true; break;
        case 'h': h = true; break;
        case 's': s = true; break;
        case ';': i = code.size(); break; // the first section decides
        default: break;
        }
    }
    // The e in General was taken for a year above, so the word is ruled out here. This return
    // leaves *time and *date unwritten; callers set them to false beforehand.
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    const bool hasTime = h || s;
    // An m means minutes beside hours or seconds and months otherwise: mm:ss has no date, mmm-yy
    // has one.
    const bool hasDate = y || d || (m && !hasTime);
    if (time)
        *time = hasTime;
    if (date)
        *date = hasDate;
    return hasTime || hasDate;
}

QByteArray Styles::newPart()
{
    // The one cellXfs entry is index 0, which withNumberFormat() falls back to for an index
    // outside the list.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"\xE5\xAE\x8B\xE4\xBD\x93\"/><family val=\"3\"/><charset val=\"134\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\"/>"
        "</styleSheet>");
}

bool Styles::load(const QByteArray& bytes)
{
    if (!xml::load(doc_, bytes))
        return false;
    pugi::xml_node root = doc_.document_element();
    if (!xml::is(root, "styleSheet"))
        return false;
    xfNumFmt_.clear();
    customCodes_.clear();
    if (auto fmts = xml::child(root, "numFmts"))
        for (auto f : fmts.children())
            if (xml::is(f, "numFmt"))
                customCodes_.insert(f.attribute("numFmtId").as_int(), xml::attr(f, "formatCode"));
    // Elements other than xf are passed over, and withNumberFormat() counts the same way when it
    // looks for the element of an index.
    if (auto xfs = xml::child(root, "cellXfs"))
        for (auto xf : xfs.children())
            if (xml::is(xf, "xf"))
                xfNumFmt_.push_back(xf.attribute("numFmtId").as_int());
    // Index 0 exists even when the part lists no formats, and stands for General.
    if (xfNumFmt_.empty())
        xfNumFmt_.push_back(0);
    if (auto fonts = xml::child(root, "fonts")) {
        if (auto font = xml::child(fonts, "font")) {
            // The first font is taken as the default one. A missing size reads as 11, and a size
            // outside the range leaves the earlier value in place.
            double sz = xml::child(font, "sz").attribute("val").as_double(11);
            if (sz > 0 && sz < 410)
                fontSize_ = sz;
        }
    }
    // The default font's digit width in whole pixels at 96 dpi: half its em, as the common
    // spreadsheet fonts have it (Calibri 11 and 宋体 11: 7, 宋体 12: 8).
    mdw_ = std::max(1, int(std::lround(fontSize_ * 96.0 / 72.0 / 2.0)));
    return true;
}

QByteArray Styles::save() const
{
    return xml::save(doc_);
}

int Styles::numberFormatId(int xf) const
{
    if (xf < 0 || xf >= int(xfNumFmt_.size()))
        return 0;
    return xfNumFmt_[size_t(xf)];
}

QString Styles::numberFormat(int xf) const
{
    const int id = numberFormatId(xf);
    // A code in the file wins over the built-in meaning of the same id; an id known to neither
    // reads as General.
    auto it = customCodes_.constFind(id);
    return it != customCodes_.cend() ? *it : builtinCode(id);
}

bool Styles::isDate(int xf) const
{
    const int id = numberFormatId(xf);
    if (!customCodes_.contains(id))
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
    return codeIsDate(customCodes_.value(id));
}

bool Styles::hasTime(int xf) const
{
    const int id = numberFormatId(xf);
    if (!customCodes_.contains(id))
        return (id >= 18 && id <= 22) || (id >= 45 && id <= 47);
    bool t = false;
    codeIsDate(customCodes_.value(id), &t);
    return t;
}

bool Styles::hasDate(int xf) const
{
    const int id = numberFormatId(xf);
    if (!customCodes_.contains(id))
        return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
    bool t = false, d = false;
    codeIsDate(customCodes_.value(id), &t, &d);
    return d;
}

int Styles::withNumberFormat(int xf, const QString& code)
{
    if (xf < 0 || xf >= count())
        xf = 0;
    if (numberFormat(xf) == code)
        return xf;
    // Remembers the derived format, so formatting a thousand cells alike adds one xf. The
    // separator keeps format 1 with code 10 apart from format 11 with code 0, which would both
    // give 110 without it.
    const QString key = QString::number(xf) + '\x1f' + code;
    auto it = derived_.constFind(key);
    if (it != derived_.cend())
        return *it;

    pugi::xml_node root = doc_.document_element();
    const std::string pre = xml::prefixOf(root);
    int id = builtinId(code);
    if (id < 0) {
        for (auto i = customCodes_.cbegin(); i != customCodes_.cend(); ++i)
            if (i.value() == code)
                id = i.key();
    }
    if (id < 0) {
        // Custom ids start at 164, the ids below being reserved for built-in formats. With 164 and
        // 176 taken, the new one is 177.
        id = 164;
        for (auto i = customCodes_.cbegin(); i != customCodes_.cend(); ++i)
            id = std::max(id, i.key() + 1);
        pugi::xml_node fmts = xml::child(root, "numFmts");
        // The schema wants numFmts as the first child of the style sheet, hence the prepend.
        if (!fmts)
            fmts = root.prepend_child((pre + "numFmts").c_str());
        pugi::xml_node f = fmts.append_child((pre + "numFmt").c_str());
        f.append_attribute("numFmtId") = id;
        f.append_attribute("formatCode") = code.toUtf8().constData();
        // The count is taken afresh from the elements, so a wrong one in the file is not carried
        // on.
        int n = 0;
        for (auto c : fmts.children())
            n += xml::is(c, "numFmt");
        if (!fmts.attribute("count"))
            fmts.append_attribute("count");
        fmts.attribute("count") = n;
        customCodes_.insert(id, code);
    }

    pugi::xml_node xfs = xml::child(root, "cellXfs");
    if (!xfs) {
        xfs = xml::insertOrdered(root, "cellXfs", {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                                  "cellStyles", "dxfs", "tableStyles", "colors", "extLst"});
        // load() gave a part without cellXfs one entry for id 0. This element stands for it, so
        // the format added next is at index 1 in the document and in xfNumFmt_ alike.
        pugi::xml_node base = xfs.append_child((pre + "xf").c_str());
        base.append_attribute("numFmtId") = 0;
    }
    pugi::xml_node source;
    int i = 0;
    for (auto c : xfs.children()) {
        if (!xml::is(c, "xf"))
            continue;
        if (i++ == xf)
            source = c;
    }
    // The copy brings along the font, fill, border and alignment of the source; the number format
    // alone is replaced.
    pugi::xml_node copy = source ? xfs.append_copy(source) : xfs.append_child((pre + "xf").c_str());
    if (!copy.attribute("numFmtId"))
        copy.append_attribute("numFmtId");
    copy.attribute("numFmtId") = id;
    // Tells a reading program to use the number format of this xf rather than that of its cell
    // style.
    if (!copy.attribute("applyNumberFormat"))
        copy.append_attribute("applyNumberFormat");
    copy.attribute("applyNumberFormat") = 1;
    int n = 0;
    for (auto c : xfs.children())
        n += xml::is(c, "xf");
    if (!xfs.attribute("count"))
        xfs.append_attribute("count");
    xfs.attribute("count") = n;
    xfNumFmt_.push_back(id);
    const int result = count() - 1;
    derived_.insert(key, result);
    dirty_ = true;
    return result;
}

} // namespace excel
