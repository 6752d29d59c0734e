/*
 * Opens, edits and saves a workbook as a set of package parts, rewriting those that changed and
 * leaving the others as bytes. Loading follows relationships from the package root to the workbook
 * part, then to styles, shared strings and worksheets. The workbook and content type parts stay
 * parsed, with flags that tell the save to write them back, while relationship parts are updated
 * in the package at once. sheets_ and sheetRels_ run in parallel and tie a worksheet to its
 * element by relationship id. Saving puts changed parts into the package, content types last, and
 * then writes it.
 */
#include "platform/excel/Workbook.h"

#include "platform/excel/Error.h"
#include "platform/excel/Package.h"
#include "platform/excel/Styles.h"
#include "platform/excel/Xml.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace excel {

namespace {

const char* const NsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const NsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const NsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const QString RelWorksheet = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString RelStyles = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
const QString RelStrings = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
const QString RelDrawing = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing");
const QString RelImage = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
const QString TypeSheet = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString TypeStrings = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
const QString TypeStyles = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString TypeDrawing = QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml");

QString damaged(const QString& shown)
{
    return QStringLiteral("无法打开Excel文件“%1”：文件已损坏或不是Excel工作簿。").arg(shown);
}

// A relationship with its target already resolved to a part name, so it can be passed to Package
// as it is.
struct Rel {
    QString id, type, target;
};

std::vector<Rel> readRels(const Package& p, const QString& part)
{
    std::vector<Rel> out;
    pugi::xml_document doc;
    // A relationships part that does not parse counts as having no entries; the callers decide
    // whether they can do without.
    if (!xml::load(doc, p.part(Package::relsName(part))))
        return out;
    for (auto r : doc.document_element().children())
        if (xml::is(r, "Relationship") && QByteArray(r.attribute("TargetMode").value()) != "External")
            out.push_back({xml::attr(r, "Id"), xml::attr(r, "Type"), Package::resolve(part, xml::attr(r, "Target"))});
    return out;
}

QString relAttr(const pugi::xml_node& n)
{
    // A file may bind any prefix to the relationships namespace, so the suffix is matched. sheetId
    // has no colon and is not taken for it.
    for (auto a : n.attributes())
        if (QByteArray(a.name()).endsWith(":id"))
            return QString::fromUtf8(a.value());
    return {};
}

QString textOfSi(const pugi::xml_node& si)
{
    QString s;
    // A plain entry has its text in t, a formatted one in runs, whose texts are joined: runs ab
    // and c give abc. Other children, such as phonetic guides, add nothing.
    for (auto c : si.children()) {
        if (xml::is(c, "t"))
            s += xml::unescapeText(c.text().get());
        else if (xml::is(c, "r"))
            s += xml::unescapeText(xml::child(c, "t").text().get());
    }
    return s;
}

QString uniquePart(const Package& p, const QString& stem, const QString& ext)
{
    // Takes the first free number, so with sheet1.xml and sheet3.xml present the result is
    // sheet2.xml. The name is not reserved here: a caller must set the part before asking for the
    // next one.
    for (int i = 1;; ++i) {
        QString name = stem + QString::number(i) + ext;
        if (!p.has(name))
            return name;
    }
}

} // namespace

Workbook::Workbook() : package_(std::make_unique<Package>()), styles_(std::make_unique<Styles>()) {}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::create(int sheets)
{
    std::unique_ptr<Workbook> wb(new Workbook());
    // A request for zero or fewer sheets still gives one.
    wb->initNew(std::max(1, sheets));
    wb->changed_ = true;
    return wb;
}

void Workbook::initNew(int sheets)
{
    // Lays down the smallest set of parts and then reads them back through loadParts(), so a new
    // workbook reaches the same state as an opened one. The sheet list begins empty and is filled
    // by addSheet(), whose first relationship becomes rId2 since the styles hold rId1.
    Package& p = *package_;
    p.setPart("[Content_Types].xml", QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>"));
    p.setPart("_rels/.rels", QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>"));
    p.setPart("xl/workbook.xml", QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets/></workbook>"));
    p.setPart("xl/_rels/workbook.xml.rels", QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "</Relationships>"));
    p.setPart("xl/styles.xml", Styles::newPart());
    loadParts(QStringLiteral("Book1"));
    for (int i = 0; i < sheets; ++i)
        addSheet();
}

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    const QString shown = QFileInfo(path).fileName();
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Excel文件“%1”不存在或无法读取。").arg(path));
    // The kind of file is decided by its first bytes, not by its extension.
    const QByteArray head = f.read(8);
    std::unique_ptr<Workbook> wb(new Workbook());
    wb->path_ = path;
    if (head.startsWith("PK\x03\x04")) {
        f.close();
        wb->loadXlsx(path, shown);
    } else if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) {
        // An OLE compound file: an .xls, or an .xlsx encrypted with a password.
        f.seek(0);
        // The marker is looked for in the first 4 MiB (4 << 20 bytes); a file without it there
        // goes on to the .xls reader.
        const QByteArray all = f.read(4 << 20);
        f.close();
        static const QByteArray encrypted = QByteArray::fromHex("45006E0063007200790070007400650064005000610063006B00610067006500");
        if (all.contains(encrypted))
            throw Error(QStringLiteral("Excel文件“%1”设有打开密码，不能读取。请在电子表格程序中取消密码后再试。").arg(shown));
        wb->loadXls(path, shown);
    } else {
        throw Error(QStringLiteral("文件“%1”不是Excel工作簿。").arg(shown));
    }
    wb->path_ = path;
    wb->changed_ = false;
    return wb;
}

void Workbook::loadXlsx(const QString& path, const QString& shown)
{
    *package_ = Package::read(path, shown);
    loadParts(shown);
    // loadParts() keeps worksheets and passes over other kinds, so a workbook made up of chart
    // sheets alone is refused here as well.
    if (sheets_.empty())
        throw Error(damaged(shown));
    // The sheet users see first is read now, so a damaged one is refused at once.
    if (Worksheet* s = activeSheet())
        s->load();
}

void Workbook::loadParts(const QString& shown)
{
    Package& p = *package_;
    typesDoc_ = std::make_unique<pugi::xml_document>();
    if (!xml::load(*typesDoc_, p.part("[Content_Types].xml")) || !xml::is(typesDoc_->document_element(), "Types"))
        throw Error(damaged(shown));
    // An empty part name stands for the package itself, whose relationships name the workbook
    // part. The type is matched by its ending, whatever namespace comes before it.
    for (const Rel& r : readRels(p, QString()))
        if (r.type.endsWith("/officeDocument"))
            workbookPart_ = r.target;
    workbookDoc_ = std::make_unique<pugi::xml_document>();
    if (workbookPart_.isEmpty() || !xml::load(*workbookDoc_, p.part(workbookPart_))
        || !xml::is(workbookDoc_->document_element(), "workbook"))
        throw Error(damaged(shown));
    const pugi::xml_node root = workbookDoc_->document_element();
    date1904_ = xml::child(root, "workbookPr").attribute("date1904").as_bool();

    const std::vector<Rel> rels = readRels(p, workbookPart_);
    for (const Rel& r : rels) {
        if (r.type == RelStyles || r.type.endsWith("/styles"))
            stylesPart_ = r.target;
        else if (r.type.endsWith("/sharedStrings"))
            sstPart_ = r.target;
    }
    // There are two cases. Without a relationship, the part, the relationship and the content type
    // are all added. With a relationship to an absent part, the part alone is filled in under the
    // name the file gives.
    if (stylesPart_.isEmpty() || !p.has(stylesPart_)) {
        if (stylesPart_.isEmpty()) {
            stylesPart_ = QStringLiteral("xl/styles.xml");
            addRelationship(workbookPart_, RelStyles, Package::relativeTarget(workbookPart_, stylesPart_));
            addContentOverride(stylesPart_, TypeStyles);
        }
        p.setPart(stylesPart_, Styles::newPart());
    }
    if (!styles_->load(p.part(stylesPart_)))
        throw Error(damaged(shown));

    if (!sstPart_.isEmpty() && p.has(sstPart_))
        readSharedStrings(shown);

    // activeTab counts sheets of every kind, while sheets_ holds worksheets alone, so two counters
    // run here. With a worksheet, a chart sheet and a worksheet, activeTab 2 gives tab 1. When the
    // active tab is no worksheet, the first one is used.
    int tab = 0, position = 0, activePos = xml::child(xml::child(root, "bookViews"), "workbookView").attribute("activeTab").as_int();
    for (auto s : xml::child(root, "sheets").children()) {
        if (!xml::is(s, "sheet"))
            continue;
        const QString id = relAttr(s);
        auto rel = std::find_if(rels.begin(), rels.end(), [&](const Rel& r) { return r.id == id; });
        // Sheets of other kinds stay in the workbook's XML untouched but get no Worksheet.
        if (rel != rels.end() && rel->type == RelWorksheet) {
            if (!p.has(rel->target))
                throw Error(damaged(shown));
            auto ws = std::make_unique<Worksheet>(this, xml::attr(s, "name"), rel->target);
            ws->loadFrom(p);
            if (position == activePos)
                tab = int(sheets_.size());
            sheets_.push_back(std::move(ws));
            sheetRels_.push_back(id);
        }
        ++position;
    }
    active_ = tab;
}

namespace {

// Shared strings beyond this are read piece by piece, entry by entry.
constexpr qsizetype WholeStrings = 4 << 20;
// Bytes gathered before a piece is parsed, so that parsing does not run for each small chunk the
// package delivers.
constexpr size_t StringsPiece = 2 << 20;
// Bounds what is buffered while waiting for a tag to close; beyond it the part is taken as
// damaged.
constexpr size_t MaxEntryMarkup = 4 << 20;
constexpr size_t MaxKeptBytes = 96 << 20; // as for the sheets' cells

} // namespace

// Fills the string table from its part. A small part is parsed whole; a larger one is cut at entry
// ends and parsed piece by piece, which keeps the parsed tree small. Either way the entries are
// added in file order, because cells refer to them by position.
void Workbook::readSharedStrings(const QString& shown)
{
    const Package& p = *package_;
    auto keep = [&](const pugi::xml_node& si) {
        // The entry is kept as raw markup, so its formatting runs survive a save, and as bare text
        // for reading and lookups.
        xml::ByteWriter w;
        si.print(w, "", pugi::format_raw);
        sst_.addRead(textOfSi(si), std::string(w.out.constData(), size_t(w.out.size())));
        // The fixed share makes many tiny entries count too: 786,432 entries reach the 96 MiB
        // limit by their 128 bytes alone.
        kept_ += 128 + 3 * size_t(w.out.size()); // the markup, the text, its index entries and their spare room
    };
    auto tooMany = [&] {
        if (kept_ > MaxKeptBytes)
            throw Error(QStringLiteral("无法打开Excel文件“%1”：文件中的内容太多，不能读取。").arg(shown));
    };
    if (p.partSize(sstPart_) < quint64(WholeStrings)) {
        pugi::xml_document sst;
        if (!xml::load(sst, p.part(sstPart_)))
            throw Error(damaged(shown));
        // Entries are written back with the prefix they were read with, so writeTo() needs it to
        // declare the namespace.
        sstPrefix_ = QString::fromStdString(xml::prefixOf(sst.document_element()));
        for (auto si : sst.document_element().children())
            if (xml::is(si, "si"))
                keep(si);
        tooMany();
        return;
    }
    // A large table: its entries a piece at a time, never the whole as one tree.
    std::string buf, prefix, siClose, sstClose;
    bool started = false, ended = false;
    pugi::xml_document frag;
    // Parses the first n bytes as a fragment without a root element. n must fall at the end of an
    // entry, or the parse fails. load_buffer works on its own copy, so the bytes can be erased
    // before the entries are visited.
    auto consume = [&](size_t n) {
        if (!frag.load_buffer(buf.data(), n, xml::ParseFlags | pugi::parse_fragment, pugi::encoding_utf8))
            throw Error(damaged(shown));
        buf.erase(0, n);
        for (auto si : frag.children())
            if (si.type() == pugi::node_element && xml::is(si, "si"))
                keep(si);
        tooMany();
    };
    // Runs after each chunk, and once more with last set when the part has been read. It first
    // finds the root tag, then hands over complete entries. Returning early means waiting for more
    // bytes, which the last run cannot do.
    auto step = [&](bool last) {
        if (!started) {
            // Skips the declaration, comments and a document type to reach the root element. A '<'
            // that is the last byte so far ends the loop, and the missing '>' below then makes the
            // step wait.
            size_t p0 = 0;
            while ((p0 = buf.find('<', p0)) != std::string::npos && p0 + 1 < buf.size() && (buf[p0 + 1] == '?' || buf[p0 + 1] == '!'))
                ++p0;
            const size_t te = p0 == std::string::npos ? p0 : buf.find('>', p0);
            if (te == std::string::npos) {
                if (last || buf.size() > MaxEntryMarkup)
                    throw Error(damaged(shown));
                return;
            }
            // For a root named x:sst the prefix is x: with its colon, and the closing tags
            // searched for carry it too. Without a colon the prefix is empty.
            size_t nameEnd = p0 + 1;
            while (nameEnd < te && !QChar(buf[nameEnd]).isSpace() && buf[nameEnd] != '/')
                ++nameEnd;
            const std::string root = buf.substr(p0 + 1, nameEnd - p0 - 1);
            const size_t colon = root.find(':');
            prefix = colon == std::string::npos ? std::string() : root.substr(0, colon + 1);
            sstPrefix_ = QString::fromStdString(prefix);
            siClose = "</" + prefix + "si>";
            sstClose = "</" + prefix + "sst>";
            // A root tag that closes itself is an empty table, so nothing after it is read.
            ended = buf[te - 1] == '/';
            buf.erase(0, te + 1);
            started = true;
        }
        if (ended) {
            buf.clear();
            return;
        }
        // Once the closing tag is in the buffer, the entries before it are the last ones, and
        // whatever follows is discarded.
        const size_t end = buf.find(sstClose);
        if (end != std::string::npos) {
            consume(end);
            ended = true;
            buf.clear();
            return;
        }
        // The part ran out before its closing tag.
        if (last)
            throw Error(damaged(shown));
        if (buf.size() < StringsPiece)
            return;
        // Cuts after the last complete entry. The rest, perhaps half an entry, stays in the buffer
        // and is completed by later chunks.
        const size_t cut = buf.rfind(siClose);
        if (cut == std::string::npos) {
            if (buf.size() > MaxEntryMarkup)
                throw Error(damaged(shown));
            return;
        }
        consume(cut + siClose.size());
    };
    p.readPart(sstPart_, [&](const char* d, size_t n) {
        buf.append(d, n);
        step(false);
    });
    step(true);
}

QString Workbook::name() const
{
    return path_.isEmpty() ? QStringLiteral("Book1") : QFileInfo(path_).fileName();
}

bool Workbook::saved() const
{
    if (changed_)
        return false;
    // Cell edits are tracked by the sheets themselves, so both the workbook's flag and theirs are
    // asked.
    return std::none_of(sheets_.begin(), sheets_.end(), [](const auto& s) { return s->dirty(); });
}

Worksheet* Workbook::sheet(int index) const
{
    // Sheets are numbered from one here, while active_ and indexOf() count from zero.
    return index >= 1 && index <= sheetCount() ? sheets_[size_t(index - 1)].get() : nullptr;
}

Worksheet* Workbook::sheet(const QString& name) const
{
    for (const auto& s : sheets_)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

Worksheet* Workbook::activeSheet() const { return sheet(active_ + 1); }

int Workbook::indexOf(const Worksheet* s) const
{
    for (size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == s)
            return int(i);
    return -1;
}

pugi::xml_node Workbook::sheetNode(const Worksheet* s) const
{
    const int i = indexOf(s);
    if (i < 0)
        return {};
    // The element is found by relationship id, since positions differ from sheets_ when the
    // workbook also has chart sheets.
    for (auto n : xml::child(workbookDoc_->document_element(), "sheets").children())
        if (xml::is(n, "sheet") && relAttr(n) == sheetRels_[size_t(i)])
            return n;
    return {};
}

void Workbook::setActiveSheet(Worksheet* s)
{
    const int i = indexOf(s);
    if (i < 0 || i == active_)
        return;
    active_ = i;
    pugi::xml_node root = workbookDoc_->document_element();
    const std::string pre = xml::prefixOf(root);
    pugi::xml_node views = xml::child(root, "bookViews");
    if (!views)
        views = xml::insertOrdered(root, "bookViews", {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets"});
    pugi::xml_node view = xml::child(views, "workbookView");
    if (!view)
        view = views.append_child((pre + "workbookView").c_str());
    // The reverse of the count in loadParts(): elements of every kind before the sheet are
    // counted, so a worksheet behind a worksheet and a chart sheet is written as 2.
    int pos = 0;
    for (auto n : xml::child(root, "sheets").children()) {
        if (n == sheetNode(s))
            break;
        pos += xml::is(n, "sheet");
    }
    if (!view.attribute("activeTab"))
        view.append_attribute("activeTab");
    view.attribute("activeTab") = pos;
    workbookDirty_ = true;
    changed_ = true;
}

bool Workbook::nameTaken(const QString& name, const Worksheet* except) const
{
    // The sheet being renamed can be passed as except, so changing just the case of its own name
    // is no clash.
    Worksheet* s = sheet(name);
    return s && s != except;
}

namespace {

// A sheet name as formulas write it: quoted when it holds anything but letters, digits and '_'.
QString formulaSheetName(const QString& name)
{
    // A leading digit needs quotes as well: Data_1 stays as it is, 2024 becomes '2024', and It's
    // becomes 'It''s'.
    bool plain = !name.isEmpty() && !name.front().isDigit();
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == '_');
    if (plain)
        return name;
    return '\'' + QString(name).replace('\'', QLatin1String("''")) + '\'';
}

} // namespace

void Workbook::renamed(Worksheet* s)
{
    pugi::xml_node n = sheetNode(s);
    if (n) {
        // The element still has the old name at this point; it must be read before the next line
        // replaces it, since the references below are found by it.
        const QString old = xml::attr(n, "name");
        n.attribute("name") = s->name().toUtf8().constData();
        // Defined names (print areas, titles) follow the sheet, as in a spreadsheet program.
        const QString to = formulaSheetName(s->name()) + '!';
        // A reference may be written with or without quotes, so both forms are replaced. Renaming
        // Data to My Data turns Data!$A$1 and 'Data'!$A$1 both into 'My Data'!$A$1.
        const QString quoted = '\'' + QString(old).replace('\'', QLatin1String("''")) + QStringLiteral("'!");
        // The lookbehind keeps longer names intact: renaming Data does not touch OldData!$A$1.
        // Unicode properties make \w cover letters outside ASCII, such as Chinese ones.
        const QRegularExpression plain(QStringLiteral("(?<![\\w.'])") + QRegularExpression::escape(old) + '!',
                                       QRegularExpression::UseUnicodePropertiesOption);
        for (auto d : xml::child(workbookDoc_->document_element(), "definedNames").children()) {
            const QString text = QString::fromUtf8(d.text().get());
            QString changed = text;
            changed.replace(quoted, to);
            changed.replace(plain, to);
            // An empty old name would make the plain pattern match a bare exclamation mark, so
            // such results are dropped.
            if (!old.isEmpty() && changed != text)
                d.text().set(changed.toUtf8().constData());
        }
    }
    workbookDirty_ = true;
    changed_ = true;
}

Worksheet* Workbook::addSheet(const QString& name)
{
    QString n = name;
    if (n.isEmpty()) {
        // The counter goes on from earlier calls, and names already in use are passed over without
        // regard to case.
        do
            n = QStringLiteral("Sheet") + QString::number(newNumber_++);
        while (sheet(n));
    }
    const QString part = uniquePart(*package_, QStringLiteral("xl/worksheets/sheet"), QStringLiteral(".xml"));
    auto ws = std::make_unique<Worksheet>(this, QString(), part);
    ws->initEmpty();
    Worksheet* raw = ws.get();
    // The sheet enters both vectors before it is named, with an empty id to keep them in step. If
    // setName() throws, both entries are taken back, so a refused name leaves no half-added sheet.
    sheets_.push_back(std::move(ws));
    sheetRels_.push_back(QString());
    try {
        raw->setName(n);
    } catch (...) {
        sheets_.pop_back();
        sheetRels_.pop_back();
        throw;
    }
    package_->setPart(part, QByteArray()); // reserves the name; written at save
    const QString id = addRelationship(workbookPart_, RelWorksheet, Package::relativeTarget(workbookPart_, part));
    sheetRels_.back() = id;
    addContentOverride(part, TypeSheet);
    pugi::xml_node root = workbookDoc_->document_element();
    const std::string pre = xml::prefixOf(root);
    pugi::xml_node sheets = xml::child(root, "sheets");
    if (!sheets)
        sheets = xml::insertOrdered(root, "sheets", {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets"});
    // sheetId is an identity, not a position: with 1, 2 and 7 present the new sheet gets 8.
    int maxId = 0;
    for (auto s : sheets.children())
        maxId = std::max(maxId, s.attribute("sheetId").as_int());
    pugi::xml_node s = sheets.append_child((pre + "sheet").c_str());
    s.append_attribute("name") = n.toUtf8().constData();
    s.append_attribute("sheetId") = maxId + 1;
    // The id attribute below is written with the prefix r, so that very prefix must be declared,
    // even when the file has another one for the same namespace.
    bool hasR = false;
    for (auto a : root.attributes())
        hasR = hasR || (QByteArray(a.name()) == "xmlns:r");
    if (!hasR)
        root.append_attribute("xmlns:r") = NsRel;
    s.append_attribute("r:id") = id.toUtf8().constData();
    workbookDirty_ = true;
    changed_ = true;
    return raw;
}

QString Workbook::sharedText(int index) const { return sst_.text(index); }

int Workbook::addShared(QStringView text)
{
    const int before = sst_.size();
    const int i = sst_.add(text);
    // Adding a text the table already holds leaves its size as it was, and the part then need not
    // be rewritten.
    sstDirty_ = sstDirty_ || sst_.size() != before;
    return i;
}

QString Workbook::addRelationship(const QString& part, const QString& type, const QString& target)
{
    const QString relsPart = Package::relsName(part);
    pugi::xml_document doc;
    // Without a readable relationships part a new one is begun, and its extension is given a
    // content type.
    if (!package_->has(relsPart) || !xml::load(doc, package_->part(relsPart)) || !doc.document_element()) {
        doc.reset();
        doc.append_child("Relationships").append_attribute("xmlns") = NsPkgRel;
        addContentDefault(QStringLiteral("rels"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
    }
    pugi::xml_node root = doc.document_element();
    QString id;
    // Takes the lowest free number: beside rId1 and rId3 the new one is rId2. Ids already present
    // are not changed, because the part's XML refers to them.
    for (int n = 1;; ++n) {
        id = QStringLiteral("rId") + QString::number(n);
        bool used = false;
        for (auto r : root.children())
            used = used || xml::attr(r, "Id") == id;
        if (!used)
            break;
    }
    pugi::xml_node r = root.append_child((xml::prefixOf(root) + "Relationship").c_str());
    r.append_attribute("Id") = id.toUtf8().constData();
    r.append_attribute("Type") = type.toUtf8().constData();
    r.append_attribute("Target") = target.toUtf8().constData();
    // Stored at once, so a readRels() or another addRelationship() that follows sees the new
    // entry.
    package_->setPart(relsPart, xml::save(doc));
    return id;
}

void Workbook::addContentOverride(const QString& part, const QString& type)
{
    pugi::xml_node root = typesDoc_->document_element();
    // Part names have no leading slash in Package but do in the content types. They are compared
    // without case, and a part already listed keeps its type.
    const QString name = '/' + part;
    for (auto o : root.children())
        if (xml::is(o, "Override") && xml::attr(o, "PartName").compare(name, Qt::CaseInsensitive) == 0)
            return;
    pugi::xml_node o = root.append_child((xml::prefixOf(root) + "Override").c_str());
    o.append_attribute("PartName") = name.toUtf8().constData();
    o.append_attribute("ContentType") = type.toUtf8().constData();
    typesDirty_ = true;
}

void Workbook::addContentDefault(const QString& ext, const QString& type)
{
    if (!typesDoc_)
        return;
    pugi::xml_node root = typesDoc_->document_element();
    for (auto d : root.children())
        if (xml::is(d, "Default") && xml::attr(d, "Extension").compare(ext, Qt::CaseInsensitive) == 0)
            return;
    // Defaults go to the front, ahead of the overrides that addContentOverride() appends.
    pugi::xml_node d = root.prepend_child((xml::prefixOf(root) + "Default").c_str());
    d.append_attribute("Extension") = ext.toUtf8().constData();
    d.append_attribute("ContentType") = type.toUtf8().constData();
    typesDirty_ = true;
}

void Workbook::removeCalcChain()
{
    // The calculation chain lists formula cells; once cells changed it is dropped and rebuilt by the
    // spreadsheet program, which otherwise reports the file as damaged.
    const QString relsPart = Package::relsName(workbookPart_);
    pugi::xml_document doc;
    if (!xml::load(doc, package_->part(relsPart)))
        return;
    for (auto r : doc.document_element().children()) {
        if (!xml::attr(r, "Type").endsWith("/calcChain"))
            continue;
        const QString part = Package::resolve(workbookPart_, xml::attr(r, "Target"));
        // The relationship, the part and its content type go together, so none is left naming an
        // absent part. The target was resolved before its node is removed, and the function
        // returns after this one, so the loop does not step on from a removed node.
        doc.document_element().remove_child(r);
        package_->setPart(relsPart, xml::save(doc));
        package_->removePart(part);
        pugi::xml_node types = typesDoc_->document_element();
        for (auto o : types.children())
            if (xml::is(o, "Override") && xml::attr(o, "PartName") == '/' + part) {
                types.remove_child(o);
                typesDirty_ = true;
                break;
            }
        return;
    }
}

void Workbook::writePictures(Worksheet& s)
{
    // Pictures from earlier saves are already in the drawing; adding them again would show them
    // twice.
    std::vector<Picture*> pending;
    for (auto& p : s.pictures())
        if (!p->written)
            pending.push_back(p.get());
    if (pending.empty())
        return;
    QString drawingPart;
    if (!s.drawingRelation().isEmpty())
        for (const Rel& r : readRels(*package_, s.part()))
            if (r.id == s.drawingRelation() && r.type == RelDrawing)
                drawingPart = r.target;
    pugi::xml_document doc;
    // A sheet without a drawing gets a part, a relationship and a content type. One whose drawing
    // cannot be parsed keeps the part name and relationship, and its content starts again empty.
    if (drawingPart.isEmpty() || !xml::load(doc, package_->part(drawingPart)) || !doc.document_element()) {
        if (drawingPart.isEmpty()) {
            drawingPart = uniquePart(*package_, QStringLiteral("xl/drawings/drawing"), QStringLiteral(".xml"));
            s.setDrawingRelation(addRelationship(s.part(), RelDrawing, Package::relativeTarget(s.part(), drawingPart)));
            addContentOverride(drawingPart, TypeDrawing);
        }
        doc.reset();
        xml::load(doc, QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>"));
    }
    int nextId = 1;
    // Shape ids must be unique within a drawing. Matching by local name finds them under any
    // prefix; ids 1 and 5 give 6 as the next.
    for (auto n : doc.select_nodes("//*[local-name()='cNvPr']"))
        nextId = std::max(nextId, n.node().attribute("id").as_int() + 1);
    for (Picture* pic : pending) {
        const QString media = uniquePart(*package_, QStringLiteral("xl/media/image"), '.' + pic->extension);
        // Set before the next turn, so that uniquePart() gives the next picture another number.
        package_->setPart(media, pic->data);
        addContentDefault(pic->extension, QStringLiteral("image/") + pic->extension);
        const QString rid = addRelationship(drawingPart, RelImage, Package::relativeTarget(drawingPart, media));
        // The top left and bottom right corners, as a column or row and the offset inside it; the
        // flag is true for columns.
        int c1, r1, c2, r2;
        long long x1, y1, x2, y2;
        s.cellAt(pic->left, true, c1, x1);
        s.cellAt(pic->top, false, r1, y1);
        s.cellAt(pic->left + pic->width, true, c2, x2);
        s.cellAt(pic->top + pic->height, false, r2, y2);
        // One point is 12700 English Metric Units, so 72 points give 914400.
        auto emu = [](double pt) { return QString::number(std::llround(pt * 12700.0)); };
        // arg() fills the lowest marker still present, at each place it occurs, so the values must
        // follow the order of the markers. %9 is used for both the id and the name.
        const QString anchor = QStringLiteral(
            "<xdr:twoCellAnchor editAs=\"oneCell\" xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<xdr:from><xdr:col>%1</xdr:col><xdr:colOff>%2</xdr:colOff><xdr:row>%3</xdr:row><xdr:rowOff>%4</xdr:rowOff></xdr:from>"
            "<xdr:to><xdr:col>%5</xdr:col><xdr:colOff>%6</xdr:colOff><xdr:row>%7</xdr:row><xdr:rowOff>%8</xdr:rowOff></xdr:to>"
            "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"%9\" name=\"Picture %9\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
            "<xdr:blipFill><a:blip r:embed=\"%10\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
            "<xdr:spPr><a:xfrm><a:off x=\"%11\" y=\"%12\"/><a:ext cx=\"%13\" cy=\"%14\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>")
            .arg(c1).arg(x1).arg(r1).arg(y1).arg(c2).arg(x2).arg(r2).arg(y2).arg(nextId).arg(rid)
            .arg(emu(pic->left), emu(pic->top), emu(pic->width), emu(pic->height));
        ++nextId;
        // The anchor declares its own prefixes, so it parses alone and stays valid in a drawing
        // whose root uses different ones.
        pugi::xml_document frag;
        const QByteArray bytes = anchor.toUtf8();
        frag.load_buffer(bytes.constData(), size_t(bytes.size()));
        doc.document_element().append_copy(frag.document_element());
        // The drawing kept in the package now has the picture, so a save repeated after a failed
        // write does not add it again.
        pic->written = true;
    }
    package_->setPart(drawingPart, xml::save(doc));
}

QString Workbook::xlsxPath(const QString& requested)
{
    // Workbooks are written as .xlsx, so report.xls becomes report.xlsx; names with another ending
    // are returned unchanged.
    if (requested.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return requested.left(requested.size() - 4) + QStringLiteral(".xlsx");
    return requested;
}

QString Workbook::save()
{
    if (path_.isEmpty())
        throw Error(QStringLiteral("新建的工作簿还没有文件名，请用“另存为”保存。"));
    return saveAs(path_);
}

QString Workbook::saveAs(const QString& requested)
{
    const QString path = xlsxPath(requested);
    // Nothing below runs when the write throws, so the workbook keeps its old path and still
    // counts as unsaved.
    writeTo(path);
    path_ = path;
    fromXls_ = false;
    changed_ = false;
    for (auto& s : sheets_)
        s->markSaved();
    // The path may differ from the requested one, so callers should go on with this one.
    return path;
}

void Workbook::writeTo(const QString& path)
{
    const QString shown = QFileInfo(path).fileName();
    bool anySheet = false;
    std::vector<Worksheet*> serialized;
    for (auto& s : sheets_) {
        // A sheet that was not loaded still has its original bytes in the package. One listed in
        // stale_ has had them emptied by an earlier save, so it is serialized again even without
        // changes.
        if (!s->loaded() || (!s->dirty() && !stale_.contains(s->part())))
            continue;
        // Comes before serialize() because it can give the sheet a new drawing relation.
        writePictures(*s);
        package_->setPart(s->part(), s->serialize());
        serialized.push_back(s.get());
        anySheet = true;
    }
    if (anySheet)
        removeCalcChain();
    if (sstDirty_) {
        if (sstPart_.isEmpty()) {
            sstPart_ = QStringLiteral("xl/sharedStrings.xml");
            addRelationship(workbookPart_, RelStrings, Package::relativeTarget(workbookPart_, sstPart_));
            addContentOverride(sstPart_, TypeStrings);
        }
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
        out += NsMain;
        out += '"';
        // Entries read from the file carry its prefix, while those built by appendXml() have none.
        // The root therefore declares the namespace both ways: x: loses its colon and gives
        // xmlns:x next to the plain xmlns.
        if (!sstPrefix_.isEmpty()) {
            out += " xmlns:" + sstPrefix_.chopped(1).toUtf8() + "=\"";
            out += NsMain;
            out += '"';
        }
        out += " uniqueCount=\"" + QByteArray::number(sst_.size()) + "\">";
        sst_.appendXml(out);
        out += "</sst>";
        package_->setPart(sstPart_, out);
    }
    if (styles_->dirty())
        package_->setPart(stylesPart_, styles_->save());
    if (workbookDirty_)
        package_->setPart(workbookPart_, xml::save(*workbookDoc_));
    // Written after the other parts, since new pictures and a new string table may have added
    // content types above.
    if (typesDirty_)
        package_->setPart("[Content_Types].xml", xml::save(*typesDoc_));
    // The sheets' bytes are needed until this returns, so they are dropped afterwards; if it
    // throws, they stay in the package.
    package_->write(path, shown);
    // A sheet held as cells need not be held as XML too; it is written again at the next save.
    for (Worksheet* s : serialized) {
        package_->setPart(s->part(), QByteArray());
        stale_.insert(s->part());
    }
}

} // namespace excel
