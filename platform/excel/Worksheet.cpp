/*
 * Holds one worksheet in memory: reads its XML, answers and changes cells, sizes, merges, page
 * breaks and pictures, and writes the XML back. loadFrom just notes the source; the first use runs
 * ensureLoaded, where Reader streams the rows into sorted cells and the rest of the markup becomes
 * doc_. Columns and merges are lifted out of doc_ into vectors of their own, and serialize puts
 * them back and splices the rows in at a marker. Styles, shared texts and the date system belong
 * to the workbook, which is told of changes through sheetChanged. Range passes its calls on to the
 * sheet with a fixed rectangle.
 */
#include "platform/excel/Worksheet.h"

#include "platform/excel/Error.h"
#include "platform/excel/Package.h"
#include "platform/excel/Styles.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Xml.h"
#include "platform/text/Dates.h"
#include "platform/text/Numbers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace excel {

// Tells which union member of a cell is in use and how the value is written back. Text and
// FormulaText both index localTexts_, but Text goes out as an inline string and FormulaText as a
// formula's result of type str.
enum class Kind : uint8_t { Blank, Number, Shared, Text, Bool, Error, FormulaText };

// 16 bytes: a large export holds a million of them. The few formulas of a template are kept
// beside the cells, by position.
struct Worksheet::Cell {
    // kind decides which member counts: reading number from a Shared or Text cell would take an
    // index for a double. Set kind and the matching member together.
    union {
        double number = 0; // Number; Bool as 0/1
        int text;          // shared string index (Shared) or local text index (Text, Error, FormulaText)
    };
    // 0 counts as no format: a cleared cell with style 0 is removed by setValue and skipped by
    // serialize.
    int style = 0;
    // Counts from 1 and is the sort key within a row.
    uint16_t column = 0;
    Kind kind = Kind::Blank;
    bool formula = false; // formulas_[formulaAt_[position(row, column)]]
};
// 8 bytes of union, 4 of style, 2 of column and 1 each for kind and formula make 16. One more
// field would pad the cell to 24 bytes and make CellCost, on which the reading bound rests, too
// low.
static_assert(sizeof(Worksheet::Cell) <= 16);
static_assert(MaxColumns <= 0xFFFF);

struct Worksheet::Row {
    // Strictly ascending, with no column twice: find and touch search it by halves, and usedRange
    // takes the first and last cell as the row's extent.
    std::vector<Cell> cells; // by column
    double height = -1;      // points; -1: the sheet's default
    // -1: none, and cells created in the row take the column's format. From 0 up it wins over the
    // column's.
    int style = -1;          // a row format (customFormat)
    // A hidden row keeps its stored height, while rowHeight reports 0.
    bool hidden = false;
    // Ready to be appended inside a tag: rawAttrs puts a space before each attribute and escapes
    // the values.
    std::string attrs;       // other attributes, as read
};

struct Worksheet::Column {
    double width = -1;       // file units (characters plus padding); -1: default
    // -1: none; cells created here then start from style 0 unless their row has a format.
    int style = -1;
    bool hidden = false;
    std::string attrs;
};

namespace {

// An inch is 72 points or 914,400 EMU, so a point is 12,700.
constexpr double EmuPerPoint = 12700.0;
// 2,097,152 cells: the bound for operations that visit or create a cell at each position of a
// rectangle.
constexpr int MaxCellsPerFormat = 1 << 21;

// The schema's order of a worksheet's children.
const std::initializer_list<const char*> SheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};

QString damagedSheet(const QString& file, const QString& sheet)
{
    return QStringLiteral("Excel文件“%1”中的工作表“%2”已损坏，无法读取。").arg(file, sheet);
}

QString beyondLimits(const QString& file, const QString& sheet)
{
    return QStringLiteral("Excel文件“%1”中的工作表“%2”已损坏，无法读取：其中有单元格超出了工作表的范围（最多1048576行、16384列）。")
        .arg(file, sheet);
}

QString tooLarge(const QString& file, const QString& sheet)
{
    return QStringLiteral("Excel文件“%1”中的工作表“%2”内容太多，无法读取。").arg(file, sheet);
}

// Rows are parsed this much markup at a time, and a row longer than that by its cells.
constexpr size_t ReadPiece = 2 << 20;
// A sheet's markup beside its rows (columns, merges, page setup), and one cell's (whose text holds
// 32,767 characters at most).
constexpr size_t MaxShell = 32 << 20;
constexpr size_t MaxCellMarkup = 4 << 20;
// What the cells and texts read from one workbook may take: some four million cells.
constexpr size_t MaxKept = 96 << 20;
constexpr size_t RowCost = 160;     // a row of the map, as measured
// At 24 bytes a cell, the 96 MiB of MaxKept are used up by 4,194,304 cells, before rows and texts
// are counted.
constexpr size_t CellCost = 24; // the cell and its share of its row's spare room

// What may follow a complete element name. Without this test a search for row would also stop at
// rowBreaks, and one for c at cols.
bool endsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// The first start of the element `open` ("<x:row") at or after `from`; npos when there is none,
// or when the text ends before the name does.
size_t findStart(const std::string& b, const std::string& open, size_t from)
{
    // A match whose next byte has not arrived does not count, so a name cut off at the end of a
    // piece is not taken for a whole one; the caller searches again when there is more.
    for (size_t p = b.find(open, from); p != std::string::npos; p = b.find(open, p + 1))
        if (p + open.size() < b.size() && endsName(b[p + open.size()]))
            return p;
    return std::string::npos;
}

// The last such start after the beginning.
size_t findLastStart(const std::string& b, const std::string& open)
{
    // Position 0 is left out: the caller parses what lies before the start found, and a cut at 0
    // would give it nothing to parse and no progress.
    for (size_t p = b.rfind(open); p != std::string::npos && p > 0; p = b.rfind(open, p - 1))
        if (p + open.size() < b.size() && endsName(b[p + open.size()]))
            return p;
    return std::string::npos;
}

// The '>' that ends the tag starting at `p`, outside quoted values.
size_t tagEnd(const std::string& b, size_t p)
{
    // The open quote character, or 0 outside a value. XML allows a bare > inside a quoted value,
    // so a plain search could cut the tag short.
    char quote = 0;
    for (size_t i = p; i < b.size(); ++i) {
        const char ch = b[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            return i;
        }
    }
    return std::string::npos;
}

// "AB12" -> column 28, row 12; false for anything else, with `beyond` set for a well-formed
// reference past the sheet's limits.
bool parseRef(const char* s, int& row, int& column, bool& beyond)
{
    int c = 0, r = 0;
    const char* p = s;
    beyond = false;
    while (*p >= 'A' && *p <= 'Z') {
        // Capping at one past the limit keeps a long run of letters from overflowing the int and
        // still marks it as too far: XFE gives 16385, and ZZZZZZ stops there too.
        c = std::min(c * 26 + (*p - 'A' + 1), MaxColumns + 1);
        ++p;
    }
    while (*p >= '0' && *p <= '9') {
        r = std::min(r * 10 + (*p - '0'), MaxRows + 1);
        ++p;
    }
    // Both halves must be there and nothing may follow. A, 12, a1, $A$1 and A0 are refused with
    // beyond left false, so the caller reports damage and not a cell out of bounds.
    if (*p || c == 0 || r == 0)
        return false;
    if (c > MaxColumns || r > MaxRows) {
        beyond = true;
        return false;
    }
    row = r;
    column = c;
    return true;
}

// A part's bytes built by hand: appends without the per-call bookkeeping of QByteArray.
class Sink {
public:
    // buf_.size() is the room at hand and len_ the bytes written; the two differ until take trims
    // the buffer.
    explicit Sink(qsizetype reserve) { buf_.resize(std::max<qsizetype>(reserve, 4096)); }
    qsizetype size() const { return len_; }
    void append(const char* s, qsizetype n)
    {
        if (len_ + n > buf_.size())
            grow(n);
        std::memcpy(buf_.data() + len_, s, size_t(n));
        len_ += n;
    }
    // For string literals: N counts the closing zero byte, which is left out.
    template <size_t N>
    Sink& operator+=(const char (&s)[N]) { append(s, qsizetype(N - 1)); return *this; }
    Sink& operator+=(const QByteArray& b) { append(b.constData(), b.size()); return *this; }
    Sink& operator+=(char c)
    {
        if (len_ == buf_.size())
            grow(1);
        buf_.data()[len_++] = c;
        return *this;
    }
    // Ends the sink's use: the buffer is moved out while len_ stays, so nothing may be appended
    // afterwards.
    QByteArray take()
    {
        buf_.resize(len_);
        buf_.squeeze();
        return std::move(buf_);
    }

private:
    // Adds half the present size, or more when one append needs it: from 4096 full bytes, one more
    // byte gives 6144 and a 10,000-byte append gives 14,096.
    void grow(qsizetype n) { buf_.resize(std::max(buf_.size() + buf_.size() / 2, len_ + n)); }
    QByteArray buf_;
    qsizetype len_ = 0;
};

// The letters come out last first, so they are gathered in buf and written backwards. The 1 is
// taken off because the letters have no zero: for 28, 27 % 26 = 1 gives B, then 27 / 26 = 1 gives
// A, hence AB.
template <typename Out>
void appendRef(Out& out, int row, int column)
{
    char buf[8];
    int n = 0;
    while (column > 0) {
        buf[n++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (n)
        out += buf[--n];
    char num[16];
    auto res = std::to_chars(num, num + sizeof num, row);
    out.append(num, res.ptr - num);
}

// Without a precision to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 stays 0.1. Infinity and NaN would come out as words; addCell and
// setValue keep them out of the cells.
template <typename Out>
void appendNumber(Out& out, double v)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

template <typename Out>
void appendInt(Out& out, long long v)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

// Day 0 of each date system. 1899-12-30 fits serials from 61 on, that is from 1 March 1900;
// toSerial and fromSerial correct the earlier ones.
QDate epoch(bool date1904) { return date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30); }

// Serial day numbers count 1900 as a leap year, as the first spreadsheet programs did.
double toSerial(const QDate& d, bool date1904)
{
    // 1 January 1900 lies 2 days after the epoch and becomes 1, 28 February lies 60 days after it
    // and becomes 59, and 1 March stays 61. 60, a 29 February that did not exist, is not produced.
    qint64 n = epoch(date1904).daysTo(d);
    if (!date1904 && n < 61)
        n -= 1;
    return double(n);
}

QDate fromSerial(qint64 days, bool date1904)
{
    // Undoes toSerial: 59 gives 28 February 1900 and 61 gives 1 March. 60 has no real date and
    // lands on 1 March as well.
    if (!date1904 && days < 61)
        return QDate(1899, 12, 31).addDays(days);
    return epoch(date1904).addDays(days);
}

QString textOf(const pugi::xml_node& is)
{
    // Plain <t>, or rich-text runs <r><t>; phonetic runs (<rPh>) are not part of the value.
    QString s;
    // Runs are joined in document order and their formatting is dropped. A missing element has no
    // children and gives an empty string.
    for (auto c : is.children()) {
        if (xml::is(c, "t"))
            s += xml::unescapeText(c.text().get());
        else if (xml::is(c, "r"))
            s += xml::unescapeText(xml::child(c, "t").text().get());
    }
    return s;
}

// Gathers the attributes that have no field of their own, so that they survive saving. Those in
// skip are written from fields or, like a row's spans, dropped, as added cells could make them
// untrue.
std::string rawAttrs(const pugi::xml_node& n, std::initializer_list<const char*> skip)
{
    std::string out;
    for (auto a : n.attributes()) {
        bool known = false;
        for (const char* k : skip)
            known = known || std::strcmp(a.name(), k) == 0;
        if (known)
            continue;
        out += ' ';
        out += a.name();
        out += "=\"";
        xml::appendEscaped(out, QByteArray(a.value()));
        out += '"';
    }
    return out;
}

} // namespace

// The book pointer is used throughout, so the workbook must outlive the sheet.
Worksheet::Worksheet(Workbook* book, const QString& name, const QString& part) : book_(book), name_(name), part_(part) {}

Worksheet::~Worksheet() = default;

// Counts from 1, as Workbook::sheet does.
int Worksheet::index() const { return book_->indexOf(this) + 1; }

void Worksheet::setName(const QString& name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    // The length counts UTF-16 units. An apostrophe is refused just at either end, since it is the
    // quote around sheet names in references. The checks come before the change, so a refused name
    // leaves the sheet as it was.
    if (name.trimmed().isEmpty() || name.size() > 31 || name.contains(bad) || name.startsWith('\'') || name.endsWith('\''))
        throw Error(QStringLiteral("工作表名称“%1”无效：名称不能为空、不能超过31个字符，且不能含有 [ ] : * ? / \\ 。").arg(name));
    // The sheet itself is passed as the exception, so setting the name it already has gets past
    // this test to the quiet return below.
    if (book_->nameTaken(name, this))
        throw Error(QStringLiteral("工作表名称“%1”已被同一工作簿中的其他工作表使用。").arg(name));
    if (name == name_)
        return;
    name_ = name;
    book_->renamed(this);
}

// ---------------------------------------------------------------- loading

void Worksheet::initEmpty()
{
    // The same state ensureLoaded leaves behind: no cols or mergeCells in the document and an
    // empty sheetData, since serialize fills those from the members.
    doc_ = std::make_unique<pugi::xml_document>();
    xml::load(*doc_, QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"13.5\"/><sheetData/>"
        "<pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>"
        "</worksheet>"));
    // Repeats the value in the markup above: with loaded_ set, ensureLoaded returns at once and
    // does not read sheetFormatPr.
    defaultRowHeight_ = 13.5;
    loaded_ = true;
    dirty_ = true;
}

void Worksheet::loadFrom(const QByteArray& bytes)
{
    // Just notes the bytes. Parsing waits for ensureLoaded, so damage shows as an Error at the
    // first use of the sheet and not here.
    source_ = bytes;
    package_ = nullptr;
    loaded_ = false;
}

void Worksheet::loadFrom(const Package& package)
{
    // Keeps a pointer and not the part's bytes, so the package must still exist when the sheet is
    // first used. source_ has to be empty, as ensureLoaded prefers it to the package.
    source_.clear();
    package_ = &package;
    loaded_ = false;
}

// Reads a sheet's markup as it arrives, piece by piece: the rows go into cells a few megabytes at
// a time (a long row by its cells), so what the reading takes is bounded by what it keeps. The rest
// of the markup (the shell) is kept for the sheet's document.
struct Worksheet::Reader {
    // Cells go straight into this sheet's members, so ensureLoaded has to clear them when the
    // reading fails.
    Worksheet& ws;
    // Head waits for the sheetData start tag, Rows takes rows and cells, Tail collects the rest.
    // WholeShell is for a sheet whose sheetData is absent or self-closed: all its markup lands in
    // head.
    enum Phase { Head, Rows, Tail, WholeShell } phase = Head;
    // buf holds what has arrived and is not used up. head ends with the sheetData start tag and
    // tail begins with its end tag, so joined they form a complete sheet without rows.
    std::string buf, head, tail;
    // The root's prefix with its colon, or empty, and the end tag built from it. Rows and cells
    // take theirs from the first element inside sheetData.
    std::string prefix, dataClose;
    bool prefixKnown = false;
    std::string rowOpen, rowClose, cellOpen;
    bool rowPrefixKnown = false;
    // True from the start tag of a row read by its cells until its end tag; row and r then tell
    // addCell where it is.
    bool inRow = false;
    Row* row = nullptr;
    // nextRow and nextCol number the rows and cells that carry no r attribute: one after the
    // previous, starting at 1.
    int r = 0, nextRow = 1, nextCol = 1;
    // What this reading has cost. It joins the workbook's total once the reading succeeds, so a
    // failed attempt is not charged.
    size_t kept = 0;
    pugi::xml_document frag;
    // Writers that put every text inline repeat the same few texts many times: each is kept once.
    QHash<QString, int> seen;

    explicit Reader(Worksheet& w) : ws(w) {}

    [[noreturn]] void damaged() const { throw Error(damagedSheet(ws.book_->name(), ws.name_)); }
    [[noreturn]] void beyond() const { throw Error(beyondLimits(ws.book_->name(), ws.name_)); }
    void checkKept() const
    {
        // The first sum spans the sheets read from this workbook so far, the second the markup
        // outside the rows. The test follows each parsed piece, so memory can pass the bound by
        // what one piece yields.
        if (ws.book_->keptBytes() + kept > MaxKept || head.size() + tail.size() > MaxShell)
            throw Error(tooLarge(ws.book_->name(), ws.name_));
    }

    void feed(const char* d, size_t n)
    {
        // A piece may end anywhere, even inside a tag or a character; what cannot be used yet
        // stays in buf for the next call.
        buf.append(d, n);
        run(false);
    }
    std::string finish()
    {
        // With last set, a step that would wait for more input reports damage instead. Call this
        // once, after the last feed, as head may be moved out.
        run(true);
        if (phase == Head || phase == Rows)
            damaged();
        return phase == WholeShell ? std::move(head) : head + tail;
    }

    void run(bool last)
    {
        // Steps until a phase needs more input. A step returns true when it used up input or
        // changed the phase, so the loop moves on each time and one feed can pass from Head
        // through Rows to Tail.
        for (;;) {
            switch (phase) {
            case Head:
                if (!readHead(last))
                    return;
                break;
            case Rows:
                if (!(inRow ? readCells(last) : readRows(last)))
                    return;
                break;
            case Tail:
                tail += buf;
                buf.clear();
                checkKept();
                return;
            case WholeShell:
                head += buf;
                buf.clear();
                checkKept();
                return;
            }
        }
    }

    // Up to the sheetData start tag; the root element's prefix names it.
    bool readHead(bool last)
    {
        auto wait = [&] {
            // Waiting has two ends: the input is over, or the markup ahead of the rows has passed
            // MaxShell.
            if (buf.size() > MaxShell)
                throw Error(tooLarge(ws.book_->name(), ws.name_));
            if (last)
                damaged();
            return false;
        };
        if (!prefixKnown) {
            size_t p = 0;
            while ((p = buf.find('<', p)) != std::string::npos && p + 1 < buf.size() && (buf[p + 1] == '?' || buf[p + 1] == '!'))
                ++p;
            if (p == std::string::npos || p + 1 >= buf.size())
                return wait();
            size_t nameEnd = p + 1;
            // If the piece ends within the name, the prefix could be cut short, so the byte after
            // the name must have arrived.
            while (nameEnd < buf.size() && !QChar(buf[nameEnd]).isSpace() && buf[nameEnd] != '>' && buf[nameEnd] != '/')
                ++nameEnd;
            if (nameEnd == buf.size())
                return wait();
            const std::string rootName = buf.substr(p + 1, nameEnd - p - 1);
            const size_t colon = rootName.find(':');
            // x:worksheet gives x: with its colon, ready to be put before a name; worksheet gives
            // an empty prefix.
            prefix = colon != std::string::npos ? rootName.substr(0, colon + 1) : std::string();
            prefixKnown = true;
        }
        const size_t s = findStart(buf, "<" + prefix + "sheetData", 0);
        if (s == std::string::npos) {
            if (last) {
                phase = WholeShell; // a sheet without rows
                return true;
            }
            return wait();
        }
        const size_t te = buf.find('>', s);
        if (te == std::string::npos)
            return wait();
        // Self-closed: there is no end tag to look for, and buf stays whole for WholeShell to
        // take.
        if (buf[te - 1] == '/') {
            phase = WholeShell;
            return true;
        }
        // The start tag stays in head, so that the end tag opening the tail has its partner.
        head = buf.substr(0, te + 1);
        buf.erase(0, te + 1);
        dataClose = "</" + prefix + "sheetData>";
        phase = Rows;
        return true;
    }

    bool readRows(bool last)
    {
        if (!rowPrefixKnown) {
            // The rows' prefix, from the first element inside sheetData.
            const size_t lt = buf.find('<');
            if (lt == std::string::npos || lt + 1 >= buf.size()) {
                if (last)
                    damaged();
                return false;
            }
            size_t q = lt + 1;
            // Stops at a colon too, so x:row gives x: and row gives no prefix. In an empty
            // sheetData the first tag is its own end tag: the slash stops the search at once and
            // the prefix stays empty.
            while (q < buf.size() && buf[q] != ' ' && buf[q] != '>' && buf[q] != '/' && buf[q] != ':')
                ++q;
            if (q == buf.size()) {
                if (last)
                    damaged();
                return false;
            }
            const std::string pre = buf[q] == ':' ? buf.substr(lt + 1, q - lt) : std::string();
            rowOpen = "<" + pre + "row";
            rowClose = "</" + pre + "row>";
            cellOpen = "<" + pre + "c";
            rowPrefixKnown = true;
        }
        const size_t sd = buf.find(dataClose);
        // Waits until a piece is worth parsing or the end of the data is in sight, so that small
        // feeds do not each cause a parse.
        if (sd == std::string::npos && !last && buf.size() < ReadPiece)
            return false;
        const size_t limit = sd == std::string::npos ? buf.size() : sd;
        // Whole rows, a piece at a time.
        size_t e = 0;
        for (size_t pos = 0;;) {
            // Moves e to the end of the last whole row that fits in ReadPiece. The first row is
            // taken even when it is longer, or the reading would stand still.
            const size_t k = buf.find(rowClose, pos);
            if (k == std::string::npos || k >= limit)
                break;
            const size_t end = k + rowClose.size();
            if (e > 0 && end > ReadPiece)
                break;
            e = pos = end;
        }
        if (e > 0) {
            parseRows(e);
            return true;
        }
        if (sd != std::string::npos) {
            parseRows(sd); // rows without cells, if any
            // buf now starts with the end tag of sheetData, which goes to tail with what follows
            // it.
            phase = Tail;
            return true;
        }
        // The input is over and sheetData was not closed.
        if (last)
            damaged();
        // Rows without cells (no closing tag to find), all of those at hand in one go; then a row
        // longer than a piece: its start tag now, then its cells.
        size_t p = 0, te = 0, empty = 0;
        for (;;) {
            p = findStart(buf, rowOpen, empty);
            te = p == std::string::npos ? p : tagEnd(buf, p);
            // A self-closed row ends with its start tag, so the search goes on behind it. p and te
            // are left at the first row that is open or cut off.
            if (te == std::string::npos || buf[te - 1] != '/')
                break;
            empty = te + 1;
        }
        if (empty > 0) {
            parseRows(empty);
            return true;
        }
        if (p == std::string::npos) {
            // More than 6 MiB, ReadPiece plus MaxCellMarkup, without the start of a row is taken
            // as damage instead of being piled up.
            if (buf.size() > ReadPiece + MaxCellMarkup)
                damaged();
            return false;
        }
        if (te == std::string::npos) {
            // The row's start tag has not ended yet; one that passes 4 MiB is refused.
            if (buf.size() - p > MaxCellMarkup)
                damaged();
            return false;
        }
        // Uses up what precedes the row, so that its tag starts at 0 for the cuts below.
        if (p > 0)
            parseRows(p);
        // A start tag alone does not parse, so an end tag is lent to it; the real one is still in
        // the input, and readCells looks for it.
        std::string start = buf.substr(0, te + 1 - p) + rowClose;
        buf.erase(0, te + 1 - p);
        if (!frag.load_buffer(start.data(), start.size(), xml::ParseFlags | pugi::parse_fragment, pugi::encoding_utf8))
            damaged();
        pugi::xml_node rn = frag.first_child();
        if (rn.type() != pugi::node_element || !xml::is(rn, "row"))
            damaged();
        // beginRow copies what it needs from rn, as the next load replaces the contents of frag.
        beginRow(rn);
        inRow = true;
        return true;
    }

    bool readCells(bool last)
    {
        const size_t k = buf.find(rowClose);
        // The row ends within buf: its remaining cells are parsed, then the end tag, now at the
        // front, is dropped.
        if (k != std::string::npos) {
            parseCells(k);
            buf.erase(0, rowClose.size());
            inRow = false;
            return true;
        }
        if (last)
            damaged();
        if (buf.size() < ReadPiece)
            return false;
        // Parses up to the last cell start. The cell that begins there may be incomplete and stays
        // in buf for the next round.
        const size_t p = findLastStart(buf, cellOpen);
        if (p == std::string::npos) {
            // A single cell fills buf; it may grow to MaxCellMarkup before it counts as damage.
            if (buf.size() > MaxCellMarkup)
                damaged();
            return false;
        }
        parseCells(p);
        return true;
    }

    // The first n bytes of buf as a fragment of rows, or of the open row's cells; then dropped.
    void load(size_t n)
    {
        // load_buffer copies the bytes, so dropping them from buf leaves the nodes valid until the
        // next load. parse_fragment allows several rows or cells side by side without a root.
        if (!frag.load_buffer(buf.data(), n, xml::ParseFlags | pugi::parse_fragment, pugi::encoding_utf8))
            damaged();
        buf.erase(0, n);
    }

    void parseRows(size_t n)
    {
        load(n);
        for (auto rn : frag.children()) {
            if (rn.type() != pugi::node_element || !xml::is(rn, "row"))
                continue;
            // Sets row, r and nextCol, which addCell relies on, so it has to come before the
            // cells.
            beginRow(rn);
            for (auto cn : rn.children())
                addCell(cn);
        }
        checkKept();
    }

    void parseCells(size_t n)
    {
        load(n);
        for (auto cn : frag.children())
            addCell(cn);
        checkKept();
    }

    int local(const QString& t)
    {
        // A text already seen gives its earlier index and costs nothing. A new one is charged 64
        // bytes plus 4 per character, so 10 characters cost 104.
        auto it = seen.constFind(t);
        if (it != seen.cend())
            return *it;
        ws.localTexts_ << t;
        const int i = int(ws.localTexts_.size() - 1);
        seen.insert(t, i);
        kept += 64 + 4 * size_t(t.size());
        return i;
    }

    void beginRow(const pugi::xml_node& rn)
    {
        // Without r the row follows the one before: after row 5 comes 6. An r that is no number
        // reads as 0 and is refused as damage.
        const int rr = rn.attribute("r").as_int(nextRow);
        if (rr < 1)
            damaged();
        if (rr > MaxRows)
            beyond();
        nextRow = rr + 1;
        // A row number that comes twice meets its earlier entry: the cells join those already
        // there, and RowCost is not charged again.
        auto [it, fresh] = ws.rows_.try_emplace(rr);
        if (fresh)
            kept += RowCost;
        Row& rw = it->second;
        // A height counts when customHeight marks it as set; otherwise -1 stays and the row takes
        // the default. In the same way s counts when customFormat is set.
        if (rn.attribute("ht") && rn.attribute("customHeight").as_bool())
            rw.height = std::clamp(rn.attribute("ht").as_double(), 0.0, 409.5);
        if (rn.attribute("customFormat").as_bool())
            rw.style = rn.attribute("s").as_int();
        rw.hidden = rn.attribute("hidden").as_bool();
        rw.attrs = rawAttrs(rn, {"r", "ht", "customHeight", "s", "customFormat", "hidden", "spans"});
        kept += rw.attrs.size();
        row = &rw;
        r = rr;
        nextCol = 1;
    }

    void addCell(const pugi::xml_node& cn)
    {
        if (cn.type() != pugi::node_element || !xml::is(cn, "c"))
            return;
        // A cell without a reference stands right of the previous one. A reference that names
        // another row than the one around it is damage.
        int cr = r, cc = nextCol;
        if (auto ref = cn.attribute("r")) {
            bool past = false;
            if (!parseRef(ref.value(), cr, cc, past)) {
                if (past)
                    beyond();
                damaged();
            }
            if (cr != r)
                damaged();
        }
        if (cc > MaxColumns)
            beyond();
        nextCol = cc + 1;
        Cell cell;
        cell.column = uint16_t(cc);
        // A missing or negative style index becomes 0.
        cell.style = std::max(0, cn.attribute("s").as_int());
        const char* t = cn.attribute("t").value();
        pugi::xml_node v = xml::child(cn, "v");
        // The formula is kept as markup, attributes included, and written back as it stands. The
        // branches below still read the stored result, which is what value and text show.
        if (pugi::xml_node f = xml::child(cn, "f")) {
            xml::ByteWriter w;
            f.print(w, "", pugi::format_raw);
            ws.formulas_.emplace_back(w.out.constData(), size_t(w.out.size()));
            // The cell's formula flag decides whether this entry counts: setValue and copy clear
            // the flag and leave the entry in place.
            ws.formulaAt_.insert(position(r, cc), int(ws.formulas_.size() - 1));
            cell.formula = true;
            kept += 96 + size_t(w.out.size());
        }
        // No type means a number. Without a v element the cell stays Blank but keeps its style and
        // formula.
        if (!*t || !std::strcmp(t, "n")) {
            if (v) {
                cell.kind = Kind::Number;
                cell.number = std::strtod(v.text().get(), nullptr);
                // strtod takes inf and nan and turns 1e999 into infinity; 0 stands in for them, as
                // the file has no numeric form for such values.
                if (!std::isfinite(cell.number))
                    cell.number = 0;
            }
        } else if (!std::strcmp(t, "s")) {
            cell.kind = Kind::Shared;
            cell.text = v.text().as_int(-1);
        } else if (!std::strcmp(t, "inlineStr")) {
            cell.kind = Kind::Text;
            cell.text = local(textOf(xml::child(cn, "is")));
        } else if (!std::strcmp(t, "str")) {
            cell.kind = Kind::FormulaText;
            cell.text = local(xml::unescapeText(v.text().get()));
        } else if (!std::strcmp(t, "b")) {
            cell.kind = Kind::Bool;
            cell.number = v.text().as_int() ? 1 : 0;
        } else if (!std::strcmp(t, "e")) {
            cell.kind = Kind::Error;
            cell.text = local(QString::fromUtf8(v.text().get()));
        } else if (!std::strcmp(t, "d")) {
            // ISO dates become serials, so later code meets one form of date: 2023-03-15T18:00:00
            // gives 45000.75 in the 1900 system. A text that does not parse leaves the cell Blank.
            const QDateTime dt = QDateTime::fromString(QString::fromUtf8(v.text().get()), Qt::ISODate);
            if (dt.isValid()) {
                cell.kind = Kind::Number;
                cell.number = toSerial(dt.date(), ws.book_->date1904()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
            }
        }
        auto& cells = row->cells;
        if (!cells.empty() && cells.back().column >= cc) {
            // Out of order (hand-made files): keep the columns sorted.
            auto it = std::lower_bound(cells.begin(), cells.end(), cc, [](const Cell& a, int c) { return a.column < c; });
            if (it != cells.end() && it->column == cc) {
                *it = cell;
                return;
            }
            cells.insert(it, cell);
        } else {
            cells.push_back(cell);
        }
        kept += CellCost;
    }
};

void Worksheet::ensureLoaded() const
{
    if (loaded_)
        return;
    // Loading on first use fills members without changing what the sheet holds for its caller, so
    // const methods may set it off.
    auto* self = const_cast<Worksheet*>(this);
    std::string shell;
    {
        // Lives in a block of its own, so its buffers and text table are freed before the document
        // is parsed.
        Reader reader(*self);
        try {
            if (package_ && source_.isEmpty())
                package_->readPart(part_, [&](const char* d, size_t n) { reader.feed(d, n); });
            else
                reader.feed(source_.constData(), size_t(source_.size()));
            shell = reader.finish();
        } catch (...) {
            // Nothing half-read stays: a later use reads the sheet again and fails the same way.
            self->rows_.clear();
            // It points into rows_, which has just been emptied.
            self->lastRow_ = nullptr;
            self->localTexts_.clear();
            self->formulas_.clear();
            self->formulaAt_.clear();
            throw;
        }
        // The charge lasts, so each sheet read leaves less room for the next.
        book_->keptBytes() += reader.kept;
    }
    // Parsed apart and moved into doc_ once the root has proved to be a worksheet.
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_buffer(shell.data(), shell.size(), xml::ParseFlags, pugi::encoding_auto)
        || !xml::is(doc->document_element(), "worksheet"))
        throw Error(damagedSheet(book_->name(), name_));
    shell.clear();
    self->doc_ = std::move(doc);
    pugi::xml_node root = doc_->document_element();

    // -1 stands for an attribute that is absent; defaultRowHeight and columnPixels then work out
    // the size from the font.
    if (auto fmt = xml::child(root, "sheetFormatPr")) {
        self->defaultRowHeight_ = fmt.attribute("defaultRowHeight").as_double(-1);
        self->defaultColWidth_ = fmt.attribute("defaultColWidth").as_double(-1);
        self->baseColWidth_ = fmt.attribute("baseColWidth").as_double(8);
    }
    if (auto cols = xml::child(root, "cols")) {
        for (auto c : cols.children()) {
            if (!xml::is(c, "col"))
                continue;
            // Both ends are inclusive and count from 1. Clamping max from below by min leaves at
            // least one column, and the upper clamp bounds the size of columns_.
            int min = std::clamp(c.attribute("min").as_int(), 1, MaxColumns);
            int max = std::clamp(c.attribute("max").as_int(), min, MaxColumns);
            Column col;
            if (c.attribute("width"))
                col.width = std::clamp(c.attribute("width").as_double(), 0.0, 255.0);
            if (c.attribute("style"))
                col.style = c.attribute("style").as_int();
            col.hidden = c.attribute("hidden").as_bool();
            col.attrs = rawAttrs(c, {"min", "max", "width", "customWidth", "style", "hidden"});
            // A col from 2 to 5 sets indexes 1 to 4. Index 0, if no other col covers it, keeps the
            // defaults of Column and is not written at saving.
            if (max > int(columns_.size()))
                self->columns_.resize(size_t(max));
            for (int i = min; i <= max; ++i)
                self->columns_[size_t(i - 1)] = col;
        }
        // From here on columns_ and merges_ hold the truth, and serialize builds both elements
        // anew from them.
        root.remove_child(cols);
    }
    if (auto mc = xml::child(root, "mergeCells")) {
        for (auto m : mc.children())
            if (auto r = parseRange(xml::attr(m, "ref")))
                self->merges_.push_back(*r);
        root.remove_child(mc);
    }
    // The prefix of the id attribute can differ from file to file, so just its ending is compared.
    // The element itself stays in doc_.
    if (auto dr = xml::child(root, "drawing")) {
        for (auto a : dr.attributes())
            if (QByteArray(a.name()).endsWith(":id"))
                self->drawingRel_ = QString::fromUtf8(a.value());
    }
    self->loaded_ = true;
    // The cells and the document hold copies of their own, so the bytes can go.
    self->source_.clear();
}

// ---------------------------------------------------------------- cells

void Worksheet::checkCell(int row, int column) const
{
    // Called ahead of changes, so that a bad position leaves no row or column entry behind.
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw Error(QStringLiteral("单元格位置无效：第%1行第%2列。").arg(row).arg(column));
}

const Worksheet::Cell* Worksheet::find(int row, int column) const
{
    // nullptr means that no cell is stored, which differs from a stored Blank cell that carries a
    // format. The pointer holds until the row's cells are added to or removed.
    ensureLoaded();
    auto r = rows_.find(row);
    if (r == rows_.end())
        return nullptr;
    const auto& cells = r->second.cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& a, int c) { return a.column < c; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

Worksheet::Cell* Worksheet::find(int row, int column)
{
    return const_cast<Cell*>(static_cast<const Worksheet*>(this)->find(row, column));
}

const Worksheet::Column* Worksheet::columnAt(int column) const
{
    ensureLoaded();
    // Columns past the last stored one have no entry; callers take nullptr as all defaults.
    return column >= 1 && column <= int(columns_.size()) ? &columns_[size_t(column - 1)] : nullptr;
}

Worksheet::Column& Worksheet::columnInfo(int column)
{
    ensureLoaded();
    // Growing may move the vector, so references from earlier calls do not survive. The column
    // must be at least 1.
    if (column > int(columns_.size()))
        columns_.resize(size_t(column));
    return columns_[size_t(column - 1)];
}

int Worksheet::defaultStyle(int row, int column) const
{
    // Searches instead of using the index operator, so asking for a format does not create a row.
    auto r = rows_.find(row);
    return defaultStyle(r != rows_.end() ? &r->second : nullptr, column);
}

int Worksheet::defaultStyle(const Row* row, int column) const
{
    // The row comes before the column, and 0 is the last resort: with row style 3 and column style
    // 5 a new cell gets 3.
    if (row && row->style >= 0)
        return row->style;
    const Column* c = columnAt(column);
    return c && c->style >= 0 ? c->style : 0;
}

Worksheet::Row& Worksheet::rowAt(int row)
{
    // Cells are mostly written row by row: the last row is found without a search. Rows are never
    // removed from rows_, so the pointer stays valid.
    if (!lastRow_ || lastRowNumber_ != row) {
        lastRow_ = &rows_[row];
        lastRowNumber_ = row;
    }
    return *lastRow_;
}

Worksheet::Cell& Worksheet::touch(int row, int column)
{
    // Gives the cell for writing, creating it when needed, and marks sheet and book as changed. A
    // new cell is Blank, in the format of its row or column, until the caller sets kind and value.
    // The reference holds until the next insertion in the same row.
    checkCell(row, column);
    ensureLoaded();
    dirty_ = true;
    book_->sheetChanged();
    Row& r = rowAt(row);
    auto& cells = r.cells;
    // Right of the last cell, as when a row is filled from left to right: appended without a
    // search.
    if (cells.empty() || cells.back().column < column) {
        // A grid's rows are as wide as the one before: sized once instead of grown by doubling.
        if (cells.empty() && widthHint_ > 1)
            cells.reserve(widthHint_);
        Cell c;
        c.column = uint16_t(column);
        c.style = defaultStyle(&r, column);
        cells.push_back(c);
        // Updated with each append, so when a row is finished it equals the row's width. After a
        // row of 20 cells the next empty row starts with room for 20.
        widthHint_ = cells.size();
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& a, int c) { return a.column < c; });
    if (it != cells.end() && it->column == column)
        return *it;
    Cell c;
    c.column = uint16_t(column);
    c.style = defaultStyle(&r, column);
    return *cells.insert(it, c);
}

QVariant Worksheet::valueOf(const Cell& c) const
{
    switch (c.kind) {
    case Kind::Blank: return {};
    case Kind::Shared: return book_->sharedText(c.text);
    case Kind::Text:
    case Kind::FormulaText:
    case Kind::Error: return localTexts_.value(c.text);
    case Kind::Bool: return c.number != 0;
    case Kind::Number: break;
    }
    const Styles& st = book_->styles();
    // 45000 and 15 March 2023 are the same number; the format alone tells them apart. Without a
    // date or time format the double is returned.
    if (!st.isDate(c.style))
        return c.number;
    const double v = c.number;
    // Serials below 0 or past the end of the year 9999, day 2958465, come back as plain numbers.
    if (v < 0 || v > 2958465.9999)
        return v;
    const qint64 days = qint64(std::floor(v));
    // Rounding to milliseconds hides the error of the binary fraction but can reach a full day:
    // 0.9999999999 gives 86400000. QTime has no such value, so the time is capped first, then set
    // to midnight of the next day.
    const qint64 ms = std::llround((v - double(days)) * 86400000.0);
    QDate d = fromSerial(days, book_->date1904());
    QTime t = QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, 86399999)));
    if (ms >= 86400000) {
        d = d.addDays(1);
        t = QTime(0, 0);
    }
    // With a time-only format the day is dropped: 1.5 gives 12:00.
    if (!st.hasDate(c.style))
        return t;
    // A time part is returned even when the format shows the date alone, so it is not lost:
    // 45000.5 gives a QDateTime at 12:00.
    if (st.hasTime(c.style) || ms != 0)
        return QDateTime(d, t);
    return d;
}

QVariant Worksheet::value(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? valueOf(*c) : QVariant();
}

QString Worksheet::text(int row, int column) const
{
    const Cell* c = find(row, column);
    if (!c)
        return {};
    const QVariant v = valueOf(*c);
    switch (v.typeId()) {
    case QMetaType::QDate: return text::shortDate(v.toDate());
    case QMetaType::QDateTime: return text::shortDateTime(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("H:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Matches codes made of digits, commas and decimals, such as 0, 0.00 and #,##0.00. Others,
        // for example with a percent sign, go on to the general form below.
        static const QRegularExpression simple(QStringLiteral("^[#,]*0*(\\.[0#]+)?$"));
        const QString code = book_->styles().numberFormat(c->style);
        if (code != "General" && code != "@" && simple.match(code).hasMatch())
            return text::formatFloat(code, d);
        // Whole numbers print without an exponent, and the bound keeps the cast in range. Other
        // values get 15 significant digits, which shows 0.1 + 0.2 as 0.3.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default: return v.toString();
    }
}

void Worksheet::setValue(int row, int column, const QVariant& v)
{
    checkCell(row, column);
    // Null clears the value and keeps the format. A null QString counts as null too, while an
    // empty one that is not null reaches the default branch below.
    if (!v.isValid() || v.isNull()) {
        if (Cell* c = find(row, column)) {
            c->kind = Kind::Blank;
            c->formula = false;
            if (c->style == 0) { // nothing left of it
                // c points into this vector, so its distance from data() is its index; it must not
                // be used after the erase.
                auto& cells = rows_[row].cells;
                cells.erase(cells.begin() + (c - cells.data()));
            }
            dirty_ = true;
            book_->sheetChanged();
        }
        return;
    }
    // Tested before touch, so a refused text leaves the cell as it was. The length counts UTF-16
    // units.
    if (v.typeId() == QMetaType::QString && v.toString().size() > 32767)
        throw Error(QStringLiteral("单元格 %1 的文字超过了32767个字符，无法写入。").arg(cellName(row, column)));
    Cell& c = touch(row, column);
    // The written value takes the place of the formula, whose text stays unused in formulas_.
    c.formula = false;
    Styles& st = book_->styles();
    switch (v.typeId()) {
    case QMetaType::Bool:
        c.kind = Kind::Bool;
        c.number = v.toBool() ? 1 : 0;
        return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: {
        // The format is left alone, so a number written to a date-formatted cell reads back as a
        // date. Integers beyond 2^53 may lose their last digits in a double.
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            c.kind = Kind::Error;
            localTexts_ << QStringLiteral("#NUM!");
            c.text = int(localTexts_.size() - 1);
            return;
        }
        c.kind = Kind::Number;
        c.number = d;
        return;
    }
    case QMetaType::QDate:
        c.kind = Kind::Number;
        c.number = toSerial(v.toDate(), book_->date1904());
        // A format that shows dates is kept. With another the cell would show a bare number such
        // as 45000, so yyyy-m-d is set.
        if (!st.isDate(c.style) || !st.hasDate(c.style))
            c.style = st.withNumberFormat(c.style, QStringLiteral("yyyy-m-d"));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        c.kind = Kind::Number;
        c.number = toSerial(dt.date(), book_->date1904()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        // Date and time must both show: a cell formatted for dates alone would hide the time, so
        // it gets the full format.
        if (!st.hasTime(c.style) || !st.hasDate(c.style))
            c.style = st.withNumberFormat(c.style, QStringLiteral("yyyy-m-d h:mm:ss"));
        return;
    }
    case QMetaType::QTime:
        c.kind = Kind::Number;
        // A fraction of a day: 6:00 is 0.25.
        c.number = v.toTime().msecsSinceStartOfDay() / 86400000.0;
        if (!st.hasTime(c.style))
            c.style = st.withNumberFormat(c.style, QStringLiteral("h:mm:ss"));
        return;
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            c.kind = Kind::Blank;
            return;
        }
        c.kind = Kind::Shared;
        // The workbook keeps the text and the cell its index. The cut matters for types other than
        // QString, which the length test above does not cover.
        c.text = book_->addShared(s.left(32767));
        return;
    }
    }
}

CellRange Worksheet::usedRange() const
{
    ensureLoaded();
    CellRange r{0, 0, 0, 0};
    bool any = false;
    for (const auto& [n, row] : rows_) {
        // Rows kept for a height or a format, or left without cells, do not count; stored Blank
        // cells do.
        if (row.cells.empty())
            continue;
        const int c1 = row.cells.front().column, c2 = row.cells.back().column;
        if (!any) {
            r = {n, c1, n, c2};
            any = true;
        } else {
            // rows_ runs in ascending order, so the first row met is the top and each later one
            // the new bottom.
            r.lastRow = n;
            r.firstColumn = std::min(r.firstColumn, c1);
            r.lastColumn = std::max(r.lastColumn, c2);
        }
    }
    // A merge counts even where it covers no stored cell.
    for (const CellRange& m : merges_) {
        if (!any) {
            r = m;
            any = true;
        } else {
            r = {std::min(r.firstRow, m.firstRow), std::min(r.firstColumn, m.firstColumn),
                 std::max(r.lastRow, m.lastRow), std::max(r.lastColumn, m.lastColumn)};
        }
    }
    // Nothing is used: the last row lies before the first, so rows() comes to 0, which isEmpty and
    // serialize test for.
    if (!any)
        r = {1, 1, 0, 0};
    return r;
}

bool Worksheet::isEmpty() const { return usedRange().rows() <= 0; }

QString Worksheet::numberFormat(int row, int column) const
{
    // For a position without a cell this is the format that a cell written there would start with.
    const Cell* c = find(row, column);
    return book_->styles().numberFormat(c ? c->style : defaultStyle(row, column));
}

void Worksheet::setNumberFormat(const CellRange& r, const QString& code)
{
    ensureLoaded();
    Styles& styles = book_->styles();
    // A sheet uses few formats: each is derived once, not once per cell.
    QHash<int, int> derived;
    auto derive = [&](int xf) {
        auto it = derived.constFind(xf);
        if (it != derived.cend())
            return *it;
        const int r = styles.withNumberFormat(xf, code);
        derived.insert(xf, r);
        return r;
    };
    dirty_ = true;
    book_->sheetChanged();
    // Existing cells of the range take the format; whole columns and rows carry it as their own
    // format for cells written later.
    for (auto& [n, row] : rows_) {
        if (n < r.firstRow || n > r.lastRow)
            continue;
        for (Cell& c : row.cells)
            if (c.column >= r.firstColumn && c.column <= r.lastColumn)
                c.style = derive(c.style);
        if (row.style >= 0 && r.wholeRows())
            row.style = derive(row.style);
    }
    if (r.wholeColumns()) {
        for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
            Column& c = columnInfo(col);
            // -1, no format, is taken as style 0 before the code is applied.
            c.style = derive(std::max(0, c.style));
        }
        return;
    }
    if (r.wholeRows()) {
        for (int n = r.firstRow; n <= r.lastRow; ++n) {
            Row& row = rows_[n];
            row.style = derive(std::max(0, row.style));
        }
        return;
    }
    if (qint64(r.rows()) * r.columns() > MaxCellsPerFormat)
        throw Error(QStringLiteral("区域 %1 太大，无法设置格式。").arg(r.name()));
    // In a plain rectangle a cell is created at each position, so that blank ones carry the format
    // too.
    for (int n = r.firstRow; n <= r.lastRow; ++n)
        for (int col = r.firstColumn; col <= r.lastColumn; ++col) {
            Cell& c = touch(n, col);
            c.style = derive(c.style);
        }
}

// ---------------------------------------------------------------- sizes

double Worksheet::defaultRowHeight() const
{
    ensureLoaded();
    if (defaultRowHeight_ > 0)
        return defaultRowHeight_;
    // A row fits the default font with some leading: Calibri 11 gives 20 pixels (15 points).
    const int px = int(std::lround(book_->styles().fontSize() * 96.0 / 72.0 * 1.36));
    // A pixel is 0.75 points. A 10-point font gives 18.13, so 18 pixels or 13.5 points.
    return px * 0.75;
}

double Worksheet::rowHeight(int row) const
{
    ensureLoaded();
    auto r = rows_.find(row);
    if (r == rows_.end())
        return defaultRowHeight();
    // Hidden comes before a stored height, which is kept for the file.
    if (r->second.hidden)
        return 0;
    return r->second.height >= 0 ? r->second.height : defaultRowHeight();
}

void Worksheet::setRowHeight(int row, double points)
{
    checkCell(row, 1);
    ensureLoaded();
    // Heights are whole pixels: multiples of 0.75 points, at most 409.5.
    const double h = std::clamp(std::round(points / 0.75) * 0.75, 0.0, 409.5);
    // h is now on the pixel grid: 20 points become 27 pixels, or 20.25 points. A result of 0, as
    // from 0.3, hides the row.
    Row& r = rows_[row];
    r.height = h;
    r.hidden = h == 0;
    dirty_ = true;
    book_->sheetChanged();
}

double Worksheet::columnPixels(int column) const
{
    // Widths in the file count digits of the default font, and mdw is the width of such a digit in
    // pixels.
    const int mdw = book_->styles().maxDigitWidth();
    const Column* c = columnAt(column);
    if (c && c->hidden)
        return 0;
    double w = c && c->width >= 0 ? c->width : defaultColWidth_;
    // With base width 8 and 7 pixels a digit, 61 / 8 rounds up to 8, which gives 64 pixels.
    if (w < 0) // the default column: base width plus padding, rounded up to 8 pixels
        return std::ceil((baseColWidth_ * mdw + 5) / 8.0) * 8;
    // A stored width of 10.7109375 at 7 pixels a digit gives (2742 + 18) / 256 * 7 = 75.47, cut to
    // 75.
    return std::trunc(((256.0 * w + std::trunc(128.0 / mdw)) / 256.0) * mdw);
}

double Worksheet::columnWidth(int column) const
{
    ensureLoaded();
    const int mdw = book_->styles().maxDigitWidth();
    const double px = columnPixels(column);
    if (px <= 0)
        return 0;
    // Takes the 5 pixels of padding off and rounds to hundredths: 75 pixels at 7 a digit give 10,
    // the figure setColumnWidth was given.
    return std::max(0.0, std::trunc((px - 5) / mdw * 100 + 0.5) / 100);
}

void Worksheet::setColumnWidth(int column, double characters)
{
    checkCell(1, column);
    ensureLoaded();
    const int mdw = book_->styles().maxDigitWidth();
    const double chars = std::clamp(characters, 0.0, 255.0);
    Column& c = columnInfo(column);
    // Adds 5 pixels of padding and cuts to 1/256 of a character: 10 at 7 pixels a digit is 75 / 7,
    // stored as 10.7109375. A width of 0 hides the column.
    c.width = chars == 0 ? 0 : std::trunc((chars * mdw + 5) / mdw * 256) / 256;
    c.hidden = chars == 0;
    dirty_ = true;
    book_->sheetChanged();
}

double Worksheet::columnWidthPoints(int column) const
{
    ensureLoaded();
    return columnPixels(column) * 0.75;
}

double Worksheet::cellLeft(int column) const
{
    ensureLoaded();
    double x = 0;
    for (int c = 1; c < column; ++c)
        x += columnPixels(c);
    return x * 0.75;
}

double Worksheet::cellTop(int row) const
{
    ensureLoaded();
    const double def = defaultRowHeight();
    // Takes the rows above as default height, then corrects for the stored ones, so the cost
    // depends on the rows stored and not on the row number. At 15 points, with row 2 at 30, row 4
    // starts at 45 + 15 = 60.
    double y = (row - 1) * def;
    for (auto it = rows_.begin(); it != rows_.end() && it->first < row; ++it)
        y += rowHeight(it->first) - def;
    return y;
}

// ---------------------------------------------------------------- page breaks

// The breaks live in the sheet's own <rowBreaks>, which is kept as read and written back as it stands.
void Worksheet::addRowBreak(int row)
{
    ensureLoaded();
    // Row 1 has no row above it, so there is nothing to break from.
    if (row < 2 || row > MaxRows)
        throw Error(QStringLiteral("分页符的行号 %1 无效。").arg(row));
    if (rowBreaks().contains(row))
        return;
    pugi::xml_node root = doc_->document_element();
    pugi::xml_node breaks = xml::child(root, "rowBreaks");
    if (!breaks)
        breaks = xml::insertOrdered(root, "rowBreaks", SheetOrder);
    // a <brk> names the last row above the break
    pugi::xml_node before;
    // Finds the first break at or below the new one; inserting before it keeps the ids ascending.
    for (pugi::xml_node b = breaks.first_child(); b && !before; b = b.next_sibling())
        if (b.type() == pugi::node_element && xml::is(b, "brk") && b.attribute("id").as_int() >= row - 1)
            before = b;
    const std::string tag = xml::prefixOf(root) + "brk";
    pugi::xml_node brk = before ? breaks.insert_child_before(tag.c_str(), before) : breaks.append_child(tag.c_str());
    // For a break above row 10 the id is 9. max is the last column counted from 0, so the break
    // spans the sheet, and man marks it as set by hand.
    brk.append_attribute("id") = row - 1;
    brk.append_attribute("max") = MaxColumns - 1;
    brk.append_attribute("man") = 1;
    // Both counts are taken anew from the elements, so they come out right even when the
    // attributes read were absent or off.
    int count = 0, manual = 0;
    for (pugi::xml_node b = breaks.first_child(); b; b = b.next_sibling())
        if (b.type() == pugi::node_element && xml::is(b, "brk")) {
            ++count;
            manual += b.attribute("man").as_bool() ? 1 : 0;
        }
    for (const char* a : {"count", "manualBreakCount"})
        if (!breaks.attribute(a))
            breaks.append_attribute(a);
    breaks.attribute("count") = count;
    breaks.attribute("manualBreakCount") = manual;
    dirty_ = true;
    book_->sheetChanged();
}

QList<int> Worksheet::rowBreaks() const
{
    ensureLoaded();
    // Gives the first row below each break, so id 9 becomes 10, the number addRowBreak takes.
    // Sorted, as the file may list them in another order.
    QList<int> out;
    if (pugi::xml_node breaks = xml::child(doc_->document_element(), "rowBreaks"))
        for (pugi::xml_node b = breaks.first_child(); b; b = b.next_sibling())
            if (b.type() == pugi::node_element && xml::is(b, "brk"))
                out << b.attribute("id").as_int() + 1;
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- merges, copy

QList<CellRange> Worksheet::mergedCells() const
{
    ensureLoaded();
    return QList<CellRange>(merges_.begin(), merges_.end());
}

void Worksheet::unmerge(const CellRange& r)
{
    ensureLoaded();
    // One shared cell is enough to drop a merge whole, including the part outside r.
    std::erase_if(merges_, [&](const CellRange& m) { return m.intersects(r); });
    dirty_ = true;
    book_->sheetChanged();
}

void Worksheet::merge(const CellRange& r)
{
    // Clearing first means that the new merge overlaps no other. A single cell is not a merge, so
    // for it this does no more than unmerge. The values of covered cells stay.
    unmerge(r);
    if (r.rows() > 1 || r.columns() > 1)
        merges_.push_back(r);
}

void Worksheet::copy(const CellRange& src, const CellRange& dst)
{
    ensureLoaded();
    if (src.wholeColumns() || src.wholeRows())
        throw Error(QStringLiteral("不能复制整行或整列区域 %1。").arg(src.name()));
    // The source repeats when the target is a whole multiple of it both ways: 2 by 3 onto 4 by 3
    // gives two tiles down. Onto 5 by 3, or a single cell, it is copied once from the target's
    // first cell, whatever the target's size.
    int tilesDown = 1, tilesAcross = 1;
    if (dst.rows() % src.rows() == 0 && dst.columns() % src.columns() == 0 && !dst.wholeColumns() && !dst.wholeRows()) {
        tilesDown = dst.rows() / src.rows();
        tilesAcross = dst.columns() / src.columns();
    }
    // The extent is that of the tiles and not of dst, and the sums are made in 64 bits.
    if (dst.firstRow + qint64(tilesDown) * src.rows() - 1 > MaxRows
        || dst.firstColumn + qint64(tilesAcross) * src.columns() - 1 > MaxColumns)
        throw Error(QStringLiteral("复制的目标区域超出了工作表的范围。"));

    // Part of a snapshot, with rows counted from the top of the source. It is taken whole before
    // the first erase, as source and target may overlap.
    struct Source {
        int row;
        Cell cell;
    };
    std::vector<Source> cells;
    for (auto it = rows_.lower_bound(src.firstRow); it != rows_.end() && it->first <= src.lastRow; ++it)
        for (const Cell& c : it->second.cells)
            if (c.column >= src.firstColumn && c.column <= src.lastColumn)
                cells.push_back({it->first - src.firstRow, c});
    std::vector<CellRange> merges;
    // Merges wholly inside the source travel along; those that stick out do not. They are moved to
    // start at 0, so that each tile can shift them to its place.
    for (const CellRange& m : merges_)
        if (src.contains(m))
            merges.push_back(m.shifted(-src.firstRow, -src.firstColumn));
    std::vector<std::pair<double, bool>> heights;
    for (int r = src.firstRow; r <= src.lastRow; ++r) {
        auto it = rows_.find(r);
        // -1 for a row without an entry, which returns the target row to the default height.
        heights.emplace_back(it == rows_.end() ? -1 : it->second.height, it != rows_.end() && it->second.hidden);
    }

    for (int td = 0; td < tilesDown; ++td) {
        for (int ta = 0; ta < tilesAcross; ++ta) {
            const int r0 = dst.firstRow + td * src.rows(), c0 = dst.firstColumn + ta * src.columns();
            const CellRange area{r0, c0, r0 + src.rows() - 1, c0 + src.columns() - 1};
            // The tile is emptied first, so blank source cells clear their targets and the
            // insertion below meets no column twice.
            for (auto it = rows_.lower_bound(area.firstRow); it != rows_.end() && it->first <= area.lastRow; ++it)
                std::erase_if(it->second.cells, [&](const Cell& c) { return c.column >= area.firstColumn && c.column <= area.lastColumn; });
            std::erase_if(merges_, [&](const CellRange& m) { return m.intersects(area); });
            for (const Source& s : cells) {
                Cell c = s.cell;
                // With the source starting at column 3 and the tile at 6, a cell from column 4
                // lands in 7.
                c.column = uint16_t(c0 + (c.column - src.firstColumn));
                // Formulas are not re-addressed: the copy carries the value they showed.
                if (c.formula) {
                    c.formula = false;
                    // FormulaText is written as a formula's result; without the formula the text
                    // has to go out as an inline string. The index stays right, as the copy lies
                    // in the same sheet.
                    if (c.kind == Kind::FormulaText)
                        c.kind = Kind::Text;
                }
                auto& row = rows_[r0 + s.row].cells;
                auto pos = std::lower_bound(row.begin(), row.end(), c.column, [](const Cell& a, int col) { return a.column < col; });
                row.insert(pos, c);
            }
            for (const CellRange& m : merges)
                merges_.push_back(m.shifted(r0, c0));
            // Heights belong to whole rows, so they are set once for each row of tiles, and they
            // show in columns outside the target too.
            if (ta == 0) {
                for (int r = 0; r < src.rows(); ++r) {
                    Row& row = rows_[r0 + r];
                    row.height = heights[size_t(r)].first;
                    row.hidden = heights[size_t(r)].second;
                }
            }
        }
    }
    dirty_ = true;
    book_->sheetChanged();
}

Range Worksheet::range(const QString& address)
{
    auto r = parseRange(address);
    if (!r)
        throw Error(QStringLiteral("单元格区域“%1”无效。").arg(address));
    return Range(this, *r);
}

// ---------------------------------------------------------------- pictures

Picture& Worksheet::insertPicture(const QString& imageFile)
{
    QFile f(imageFile);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取图片文件“%1”。").arg(QFileInfo(imageFile).fileName()));
    // The bytes decide whether this is a picture; the name serves the message.
    return insertPictureData(f.readAll(), QFileInfo(imageFile).fileName());
}

Picture& Worksheet::insertPictureData(const QByteArray& bytes, const QString& shownName)
{
    const QString failed = QStringLiteral("无法读取图片“%1”。").arg(shownName);
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    // Format and size are asked for before decoding, so what is no picture is refused at little
    // cost.
    if (format.isEmpty() || !size.isValid())
        throw Error(failed);
    // Decoded once, so a damaged photo is refused here rather than shown broken later.
    const QImage img = reader.read();
    if (img.isNull())
        throw Error(failed);
    if (format != "jpeg" && format != "jpg" && format != "png") // BMP photos: stored as PNG, which every program shows
        return insertPicture(img);
    // JPEG and PNG keep their bytes as they came, so no second encoding costs quality.
    auto p = std::make_unique<Picture>();
    p->data = bytes;
    p->extension = format == "png" ? QStringLiteral("png") : QStringLiteral("jpeg");
    p->pixels = size;
    // Counts 96 pixels to the inch, whatever resolution the file states: 400 pixels give 300
    // points.
    p->width = size.width() * 0.75;
    p->height = size.height() * 0.75;
    pictures_.push_back(std::move(p));
    dirty_ = true;
    book_->sheetChanged();
    // The vector holds pointers, so this reference stays valid when more pictures are added.
    return *pictures_.back();
}

Picture& Worksheet::insertPicture(const QImage& image)
{
    if (image.isNull())
        throw Error(QStringLiteral("图片为空，无法插入。"));
    auto p = std::make_unique<Picture>();
    QBuffer buf(&p->data);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    p->extension = QStringLiteral("png");
    p->pixels = image.size();
    p->width = image.width() * 0.75;
    p->height = image.height() * 0.75;
    pictures_.push_back(std::move(p));
    dirty_ = true;
    book_->sheetChanged();
    return *pictures_.back();
}

QList<const Picture*> Worksheet::insertedPictures() const
{
    // The sheet keeps the ownership, so the pointers must not outlive it.
    QList<const Picture*> l;
    for (const auto& p : pictures_)
        l << p.get();
    return l;
}

void Worksheet::cellAt(double points, bool across, int& index, long long& offsetEmu) const
{
    // Finds the column or row, counted from 0, in which a distance from the sheet's edge falls,
    // and the remainder in EMU. With rows of 15 points, 50 points pass three rows and give index 3
    // and 5 * 12700 = 63500.
    ensureLoaded();
    double pos = 0;
    int i = 1;
    const int limit = across ? MaxColumns : MaxRows;
    while (i < limit) {
        const double size = across ? columnWidthPoints(i) : rowHeight(i);
        // Strictly greater: a point on a border belongs to the next cell with offset 0, and hidden
        // ones of size 0 are passed over. The last row or column takes whatever remains.
        if (pos + size > points)
            break;
        pos += size;
        ++i;
    }
    index = i - 1;
    offsetEmu = std::llround((points - pos) * EmuPerPoint);
}

// ---------------------------------------------------------------- saving

QByteArray Worksheet::serialize()
{
    // Works on doc_ in place: renews the elements held in members, saves the document with a
    // marker where the rows belong, then writes the rows by hand between its two halves.
    ensureLoaded();
    pugi::xml_node root = doc_->document_element();
    const std::string pre = xml::prefixOf(root);
    const CellRange used = usedRange();

    pugi::xml_node dim = xml::child(root, "dimension");
    if (!dim)
        dim = xml::insertOrdered(root, "dimension", SheetOrder);
    if (!dim.attribute("ref"))
        dim.append_attribute("ref");
    dim.attribute("ref") = (used.rows() > 0 ? used.name() : QStringLiteral("A1")).toUtf8().constData();

    // The format requires this attribute, so the height worked out from the font is written where
    // the file gave none.
    if (auto fmt = xml::child(root, "sheetFormatPr"); !fmt || !fmt.attribute("defaultRowHeight")) {
        if (!fmt)
            fmt = xml::insertOrdered(root, "sheetFormatPr", SheetOrder);
        fmt.append_attribute("defaultRowHeight") = defaultRowHeight();
    }

    // Columns: runs of equal columns become one <col>.
    if (auto cols = xml::child(root, "cols"))
        root.remove_child(cols);
    // Tells columns with something set from those that are just padding in the vector; the latter
    // get no element.
    auto present = [](const Column& c) { return c.width >= 0 || c.style >= 0 || c.hidden || !c.attrs.empty(); };
    auto same = [](const Column& a, const Column& b) {
        return a.width == b.width && a.style == b.style && a.hidden == b.hidden && a.attrs == b.attrs;
    };
    if (std::any_of(columns_.begin(), columns_.end(), present)) {
        pugi::xml_node cols = xml::insertOrdered(root, "cols", SheetOrder);
        // i starts a run and j ends on its last column: equal columns B to E become min 2, max 5.
        for (size_t i = 0; i < columns_.size();) {
            size_t j = i;
            while (j + 1 < columns_.size() && same(columns_[j + 1], columns_[i]))
                ++j;
            const Column& c = columns_[i];
            if (present(c)) {
                pugi::xml_node col = cols.append_child((pre + "col").c_str());
                col.append_attribute("min") = int(i + 1);
                col.append_attribute("max") = int(j + 1);
                // A column with only a format keeps the default width: the file width that gives the
                // default column's pixels back.
                const int mdw = book_->styles().maxDigitWidth();
                // With base width 8 and 7 pixels a digit the default is 64 pixels; 64 / 7 cut to
                // 1/256 is 9.140625, which columnPixels turns back into 64.
                const double defaultWidth = defaultColWidth_ > 0
                    ? defaultColWidth_
                    : std::trunc(std::ceil((baseColWidth_ * mdw + 5) / 8.0) * 8 / mdw * 256) / 256;
                col.append_attribute("width") = c.width >= 0 ? c.width : defaultWidth;
                if (c.style >= 0)
                    col.append_attribute("style") = c.style;
                if (c.hidden)
                    col.append_attribute("hidden") = 1;
                if (c.width >= 0)
                    col.append_attribute("customWidth") = 1;
                if (!c.attrs.empty()) {
                    // attrs is escaped text; a throwaway element turns it back into names and
                    // plain values, which are escaped again at saving.
                    pugi::xml_document tmp;
                    const std::string s = "<x" + c.attrs + "/>";
                    if (tmp.load_string(s.c_str()))
                        for (auto a : tmp.first_child().attributes())
                            col.append_attribute(a.name()) = a.value();
                }
            }
            i = j + 1;
        }
    }

    pugi::xml_node data = xml::child(root, "sheetData");
    if (!data)
        data = xml::insertOrdered(root, "sheetData", SheetOrder);
    data.remove_children();
    static const char Marker[] = "@@hv-sheet-rows-7f3a9c@@";
    // The marker holds no character that XML escapes, so it appears in the saved shell exactly as
    // it is here.
    data.append_child(pugi::node_pcdata).set_value(Marker);

    // Removed even when nothing follows, so a sheet whose last merge is gone ends up without the
    // element.
    if (auto mc = xml::child(root, "mergeCells"))
        root.remove_child(mc);
    if (!merges_.empty()) {
        pugi::xml_node mc = xml::insertOrdered(root, "mergeCells", SheetOrder);
        mc.append_attribute("count") = int(merges_.size());
        for (const CellRange& m : merges_)
            mc.append_child((pre + "mergeCell").c_str()).append_attribute("ref") = m.name().toUtf8().constData();
    }

    // For a sheet that was given a drawing and had none before. The r prefix has to be declared on
    // the root for the attribute to mean anything.
    if (!drawingRel_.isEmpty() && !xml::child(root, "drawing")) {
        if (!root.attribute("xmlns:r"))
            root.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        xml::insertOrdered(root, "drawing", SheetOrder).append_attribute("r:id") = drawingRel_.toUtf8().constData();
    }

    const QByteArray shell = xml::save(*doc_);
    const qsizetype at = shell.indexOf(Marker);
    // Built straight into the part's bytes: a large sheet's XML exists once.
    qsizetype cells = 0;
    for (const auto& [n, row] : rows_)
        cells += qsizetype(row.cells.size());
    // About what a text cell of a long sheet takes: <c r="K12345" s="1" t="s"><v>123456</v></c>
    Sink out(shell.size() + qsizetype(rows_.size()) * 32 + cells * 44);
    out.append(shell.constData(), at);

    const QByteArray rowTag = QByteArray::fromStdString(pre + "row"), cTag = QByteArray::fromStdString(pre + "c"),
                     vTag = QByteArray::fromStdString(pre + "v"), isTag = QByteArray::fromStdString(pre + "is"),
                     tTag = QByteArray::fromStdString(pre + "t");
    for (const auto& [n, row] : rows_) {
        // An entry left behind by cleared cells is not written at all; a row with just a height or
        // format becomes a self-closed tag.
        const bool custom = row.height >= 0 || row.style >= 0 || row.hidden || !row.attrs.empty();
        bool anyCell = false;
        for (const Cell& c : row.cells)
            anyCell = anyCell || c.kind != Kind::Blank || c.style != 0 || c.formula;
        if (!custom && !anyCell)
            continue;
        out += '<';
        out += rowTag;
        out += " r=\"";
        appendInt(out, n);
        out += '"';
        if (row.style >= 0) {
            out += " s=\"";
            appendInt(out, row.style);
            out += "\" customFormat=\"1\"";
        }
        if (row.height >= 0) {
            out += " ht=\"";
            appendNumber(out, row.height);
            out += "\" customHeight=\"1\"";
        }
        if (row.hidden)
            out += " hidden=\"1\"";
        out.append(row.attrs.data(), qsizetype(row.attrs.size()));
        if (!anyCell) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const Cell& c : row.cells) {
            // The same test as for anyCell, so a row opened above holds at least one cell.
            if (c.kind == Kind::Blank && c.style == 0 && !c.formula)
                continue;
            out += '<';
            out += cTag;
            out += " r=\"";
            appendRef(out, n, c.column);
            out += '"';
            if (c.style) {
                out += " s=\"";
                appendInt(out, c.style);
                out += '"';
            }
            switch (c.kind) {
            case Kind::Shared: out += " t=\"s\""; break;
            case Kind::Text:
                // A formula's text result is of type str and stands in a v element, so an inline
                // string that carries a formula changes its form here and in the value branch
                // below.
                if (c.formula)
                    out += " t=\"str\"";
                else
                    out += " t=\"inlineStr\"";
                break;
            case Kind::FormulaText: out += " t=\"str\""; break;
            case Kind::Bool: out += " t=\"b\""; break;
            case Kind::Error: out += " t=\"e\""; break;
            default: break;
            }
            // A formatted blank has a style and no content. A blank with a formula goes on, and
            // its formula is written without a value.
            if (c.kind == Kind::Blank && !c.formula) {
                out += "/>";
                continue;
            }
            out += '>';
            if (c.formula) {
                // The stored markup includes the formula's own tags and has to come before the
                // value, the order the format sets.
                const std::string& f = formulas_[size_t(formulaAt_.value(position(n, c.column)))];
                out.append(f.data(), qsizetype(f.size()));
            }
            auto value = [&](auto&& body) {
                out += '<';
                out += vTag;
                out += '>';
                body();
                out += "</";
                out += vTag;
                out += '>';
            };
            switch (c.kind) {
            case Kind::Blank: break;
            case Kind::Number: value([&] { appendNumber(out, c.number); }); break;
            case Kind::Shared: value([&] { appendInt(out, c.text); }); break;
            case Kind::Bool: value([&] { out += c.number != 0 ? '1' : '0'; }); break;
            case Kind::Error:
            case Kind::FormulaText: value([&] { xml::appendEscaped(out, localTexts_.value(c.text).toUtf8()); }); break;
            case Kind::Text:
                if (c.formula) {
                    value([&] { xml::appendEscaped(out, localTexts_.value(c.text).toUtf8()); });
                } else {
                    const QString s = localTexts_.value(c.text);
                    out += '<';
                    out += isTag;
                    out += "><";
                    out += tTag;
                    // Without this attribute a reader may trim the spaces at either end.
                    if (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()))
                        out += " xml:space=\"preserve\"";
                    out += '>';
                    xml::appendEscaped(out, s.toUtf8());
                    out += "</";
                    out += tTag;
                    out += "></";
                    out += isTag;
                    out += '>';
                }
                break;
            }
            out += "</";
            out += cTag;
            out += '>';
        }
        out += "</";
        out += rowTag;
        out += '>';
    }
    // sizeof counts the marker's closing zero byte, hence the - 1. What follows the marker starts
    // with the end tag of sheetData.
    out.append(shell.constData() + at + qsizetype(sizeof Marker - 1), shell.size() - at - qsizetype(sizeof Marker - 1));
    // Takes the marker out again, so that the sheet can be changed and saved once more.
    data.remove_children();
    return out.take();
}

// ---------------------------------------------------------------- Range

QVariant Range::value() const { return sheet_->value(r_.firstRow, r_.firstColumn); }

// A range of several cells answers with its top-left one; the getters for value, format, row
// height and column width do the same.
QString Range::text() const { return sheet_->text(r_.firstRow, r_.firstColumn); }

void Range::setValue(const QVariant& v)
{
    // Checked before the loop, so a range that is too large changes nothing.
    if (qint64(r_.rows()) * r_.columns() > MaxCellsPerFormat)
        throw Error(QStringLiteral("区域 %1 太大，无法写入。").arg(r_.name()));
    for (int r = r_.firstRow; r <= r_.lastRow; ++r)
        for (int c = r_.firstColumn; c <= r_.lastColumn; ++c)
            sheet_->setValue(r, c, v);
}

QList<QVariantList> Range::values() const
{
    const CellRange used = sheet_->usedRange();
    // Cuts the range to the used part: a whole column on a sheet used down to row 10 gives 10
    // rows. The inner max keeps at least one row and one column, so a range wholly below and right
    // of the used part gives a single null value.
    const int lastRow = std::min(r_.lastRow, std::max(used.lastRow, r_.firstRow));
    const int lastCol = std::min(r_.lastColumn, std::max(used.lastColumn, r_.firstColumn));
    QList<QVariantList> out;
    for (int r = r_.firstRow; r <= lastRow; ++r) {
        QVariantList row;
        for (int c = r_.firstColumn; c <= lastCol; ++c)
            row << sheet_->value(r, c);
        out << row;
    }
    return out;
}

QString Range::numberFormat() const { return sheet_->numberFormat(r_.firstRow, r_.firstColumn); }
void Range::setNumberFormat(const QString& code) { sheet_->setNumberFormat(r_, code); }
double Range::rowHeight() const { return sheet_->rowHeight(r_.firstRow); }

void Range::setRowHeight(double points)
{
    if (r_.rows() > 65536 * 16)
        throw Error(QStringLiteral("区域 %1 太大，无法设置行高。").arg(r_.name()));
    for (int r = r_.firstRow; r <= r_.lastRow; ++r)
        sheet_->setRowHeight(r, points);
}

double Range::columnWidth() const { return sheet_->columnWidth(r_.firstColumn); }

void Range::setColumnWidth(double characters)
{
    for (int c = r_.firstColumn; c <= r_.lastColumn; ++c)
        sheet_->setColumnWidth(c, characters);
}

double Range::width() const
{
    double w = 0;
    for (int c = r_.firstColumn; c <= r_.lastColumn; ++c)
        w += sheet_->columnWidthPoints(c);
    return w;
}

double Range::height() const
{
    // The difference of two tops plus the last row, so a tall range needs no loop over its rows.
    return sheet_->cellTop(r_.lastRow) + sheet_->rowHeight(r_.lastRow) - sheet_->cellTop(r_.firstRow);
}

double Range::left() const { return sheet_->cellLeft(r_.firstColumn); }
double Range::top() const { return sheet_->cellTop(r_.firstRow); }
void Range::merge() { sheet_->merge(r_); }
void Range::unmerge() { sheet_->unmerge(r_); }

void Range::copy(const Range& destination) const
{
    // Cells hold indexes into the localTexts_ of their own sheet; in another sheet these would
    // point to other texts.
    if (destination.sheet_ != sheet_)
        throw Error(QStringLiteral("只能在同一工作表内复制区域。"));
    sheet_->copy(r_, destination.r_);
}

} // namespace excel
