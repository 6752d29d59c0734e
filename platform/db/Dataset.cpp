/*
 * Keeps a table in memory: rows as packed blocks in m_rows, and m_view as the filtered and sorted
 * list of their indexes through which cursor, search and grid access go. The loadRows, writeRow,
 * deleteRow and fetchBlob hooks join it to a source of data. open() loads rows, rebuilds the view
 * and puts the cursor on the first one; edit() or an insert fills a buffer that post() passes to
 * writeRow before the stored row changes, while cancel() drops it. Moving the cursor first settles
 * a pending edit through checkBrowseMode(). Observers hear of changes, or get one reset after a
 * disabled spell.
 */
#include "platform/db/Dataset.h"

#include "platform/db/Filter.h"
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"

#include <cmath>
#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <limits>

namespace db {

namespace {
// How a cell's payload is to be read. TLazy holds just the 8-byte length of a blob whose content
// fetchBlob() brings later; TUnassigned reads as null but marks a column nobody set in an inserted
// row. cellKind() casts these numbers straight to CellKind, so the two lists must stay in step.
enum Tag : uint8_t { TNull, TInt, TReal, TText, TBlob, TLazy, TUnassigned };

// Cuts a list such as "A; B,C" into A, B and C; empty parts are dropped, so a trailing separator
// does no harm. A name that itself contains a comma or semicolon cannot be passed through here.
QStringList splitNames(const QString& s)
{
    QStringList out;
    for (QString p : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (!p.isEmpty())
            out << p;
    }
    return out;
}
} // namespace

// 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' (tm stays invalid without a time or at midnight)
static bool parseStoredDate(const char* p, quint32 n, QDate* d, QTime* tm)
{
    // A character below '0' wraps to a huge unsigned number, so one comparison covers both ends of
    // the range.
    auto dig = [p](int i) { return unsigned(p[i] - '0') <= 9; };
    auto num = [p](int i, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k)
            v = v * 10 + (p[i + k] - '0');
        return v;
    };
    // The length is tested first, so no index below reads past the cell, which has no terminating
    // zero.
    if ((n != 10 && n != 19) || p[4] != '-' || p[7] != '-' || !dig(0) || !dig(1) || !dig(2) || !dig(3) || !dig(5)
        || !dig(6) || !dig(8) || !dig(9))
        return false;
    *d = QDate(num(0, 4), num(5, 2), num(8, 2));
    // Well-formed digits can still name no day, such as 2023-02-30; the caller then falls back to
    // the general text parser.
    if (!d->isValid())
        return false;
    if (n == 19) {
        if (p[10] != ' ' || p[13] != ':' || p[16] != ':' || !dig(11) || !dig(12) || !dig(14) || !dig(15) || !dig(17)
            || !dig(18))
            return false;
        const QTime t(num(11, 2), num(14, 2), num(17, 2));
        if (!t.isValid())
            return false;
        if (t != QTime(0, 0))
            *tm = t;
    }
    return true;
}

// ---- RowBuilder ----

void Dataset::RowBuilder::begin(int columns)
{
    // Clearing keeps the allocated room, so building many rows with one builder seldom allocates.
    // The column count is just a reservation; the cells added decide the row's real width.
    m_tags.clear();
    m_offs.clear();
    m_data.clear();
    m_tags.reserve(columns);
    m_offs.reserve(columns + 1);
}

// The offset is noted before the payload is appended, so it marks the cell's start; the end is the
// next cell's offset. A cell without payload shares its offset with the one after it.
void Dataset::RowBuilder::addCell(uint8_t tag, const void* p, int n)
{
    m_tags.push_back(tag);
    m_offs.push_back(quint32(m_data.size()));
    if (n > 0)
        m_data.append(static_cast<const char*>(p), size_t(n));
}

void Dataset::RowBuilder::addNull() { addCell(TNull, nullptr, 0); }
void Dataset::RowBuilder::addInteger(qint64 v) { addCell(TInt, &v, sizeof v); }
void Dataset::RowBuilder::addReal(double v) { addCell(TReal, &v, sizeof v); }
void Dataset::RowBuilder::addText(const char* utf8, int bytes) { addCell(TText, utf8, bytes); }
void Dataset::RowBuilder::addText(const QString& s)
{
    // Encoded straight into the row's buffer, without a byte array of its own.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    m_tags.push_back(TText);
    m_offs.push_back(quint32(m_data.size()));
    const size_t at = m_data.size();
    // requiredSpace is an upper bound, so the buffer is grown to it and then cut back to the bytes
    // really written. Without the cut the next cell's offset would be too far on.
    m_data.resize(at + size_t(utf8.requiredSpace(s.size())));
    char* end = utf8.appendToBuffer(m_data.data() + at, s);
    m_data.resize(size_t(end - m_data.data()));
}
void Dataset::RowBuilder::addBlob(const void* data, int bytes) { addCell(TBlob, data, bytes); }
// The payload is the length, not the content, so the size can be told without a fetch.
void Dataset::RowBuilder::addLazyBlob(qint64 length) { addCell(TLazy, &length, sizeof length); }
void Dataset::RowBuilder::addUnassigned() { addCell(TUnassigned, nullptr, 0); }

// Texts for columns other than blobs skip storageValue(). On that path an empty or even a null
// QString becomes a text of zero bytes, not a null cell; other null values become TNull.
void Dataset::RowBuilder::addVariant(FieldType t, const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && !isBlobType(t)) // stored as it is
        return addText(*static_cast<const QString*>(v.constData()));
    const QVariant s = storageValue(t, v);
    if (!s.isValid() || s.isNull())
        return addNull();
    switch (s.typeId()) {
    case QMetaType::LongLong:
        return addInteger(s.toLongLong());
    case QMetaType::Double:
        return addReal(s.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = s.toByteArray();
        return addBlob(b.constData(), int(b.size()));
    }
    // Whatever storageValue() gives that is no 64-bit integer, real or byte array is kept as its
    // text, dates among them.
    default:
        return addText(s.toString());
    }
}

// Block layout: [n tags][pad to 4][n+1 offsets][payload]
static char* allocRow(const std::vector<uint8_t>& tags, const std::vector<quint32>& offs, const std::string& data)
{
    const size_t n = tags.size();
    const size_t tagBytes = (n + 3) & ~size_t(3);
    const size_t total = tagBytes + (n + 1) * sizeof(quint32) + data.size();
    char* p = new char[total ? total : 1];
    if (n)
        std::memcpy(p, tags.data(), n);
    auto* o = reinterpret_cast<quint32*>(p + tagBytes);
    for (size_t i = 0; i < n; ++i)
        o[i] = offs[i];
    // The extra offset closes the last cell, so cell() can take any length as the difference of
    // two neighbours.
    o[n] = quint32(data.size());
    if (!data.empty())
        std::memcpy(p + tagBytes + (n + 1) * sizeof(quint32), data.data(), data.size());
    return p;
}

// ---- Dataset ----

Dataset::Dataset() = default;

// Walks over a copy of the list, because an observer may take itself off while it is being told.
// The row blocks are freed by hand afterwards.
Dataset::~Dataset()
{
    for (auto* o : std::vector<DatasetObserver*>(m_observers))
        o->datasetDestroyed(*this);
    for (auto& r : m_rows)
        freeRow(r);
}

// The blocks are raw arrays, so a row must pass through here before it is erased from m_rows, or
// its memory is lost. The pointer is cleared so that a second call does nothing.
void Dataset::freeRow(StoredRow& r)
{
    delete[] r.data;
    r.data = nullptr;
}

// Finds a cell by the layout of allocRow(), taking the column count from m_fields. The block must
// therefore have been built with exactly that many cells. The returned pointer leads into the
// block and is dead once the row is rebuilt or freed.
Dataset::Cell Dataset::cell(const StoredRow& r, int col) const
{
    const size_t n = m_fields.size();
    const size_t tagBytes = (n + 3) & ~size_t(3);
    const auto* o = reinterpret_cast<const quint32*>(r.data + tagBytes);
    const char* payload = r.data + tagBytes + (n + 1) * sizeof(quint32);
    return Cell{uint8_t(r.data[col]), payload + o[col], o[col + 1] - o[col]};
}

// Turns a stored cell into a value, led by both the tag and the column's declared type, since the
// two may disagree: an integer stored in a text column comes out as its digits. Content that does
// not fit the type is given back as it is rather than lost.
QVariant Dataset::cellValue(const StoredRow& r, int col) const
{
    const Cell c = cell(r, col);
    const FieldType t = m_fields[size_t(col)]->dataType();
    switch (c.tag) {
    case TNull:
    case TUnassigned:
        return {};
    case TInt: {
        qint64 v;
        std::memcpy(&v, c.p, sizeof v);
        if (t == FieldType::Boolean)
            return v != 0;
        if (isFloatType(t))
            return double(v);
        if (t == FieldType::LargeInt)
            return qlonglong(v);
        if (isIntegerType(t)) // a value wider than its column is shown as it is, not wrapped
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? QVariant(int(v))
                                                                                                : QVariant(qlonglong(v));
        if (isTextType(t))
            return QString::number(v);
        return qlonglong(v);
    }
    case TReal: {
        double v;
        std::memcpy(&v, c.p, sizeof v);
        if (t == FieldType::Boolean)
            return v != 0;
        // A whole number within 64 bits (one beyond them stays a real: converting it has no result).
        if (isIntegerType(t) && std::fabs(v) < 9223372036854775808.0 && v == std::trunc(v)) {
            const qint64 n = qint64(v);
            return t != FieldType::LargeInt && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()
                       ? QVariant(int(n))
                       : QVariant(qlonglong(n));
        }
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 reads "0.3",
        // where seventeen digits would show 0.30000000000000004.
        if (isTextType(t))
            return QString::number(v, 'g', 15);
        return v;
    }
    case TText: {
        if (t == FieldType::Date || t == FieldType::DateTime) {
            // the stored forms, read without a detour through QString
            QDate d;
            QTime tm;
            if (parseStoredDate(c.p, c.n, &d, &tm)) {
                // A date-time at midnight is handed out as a plain QDate, so readers of a DateTime
                // column must expect either type.
                if (t == FieldType::Date || !tm.isValid())
                    return d;
                return QDateTime(d, tm);
            }
        }
        const QString s = QString::fromUtf8(c.p, qsizetype(c.n));
        switch (t) {
        // Reached when the text is not in the exact stored form; if this parser fails too, the
        // original text is returned.
        case FieldType::Date: {
            const QDate d = text::dateFromStorage(s);
            return d.isValid() ? QVariant(d) : QVariant(s);
        }
        case FieldType::DateTime: {
            const QDateTime dt = text::dateTimeFromStorage(s);
            if (dt.isValid() && dt.time() == QTime(0, 0))
                return dt.date();
            return dt.isValid() ? QVariant(dt) : QVariant(s);
        }
        // A Time column may also hold a full date and time, of which just the time part is used.
        case FieldType::Time: {
            QTime tm = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
            if (!tm.isValid()) {
                const QDateTime dt = text::dateTimeFromStorage(s);
                tm = dt.time();
            }
            return tm.isValid() ? QVariant(tm) : QVariant(s);
        }
        case FieldType::Blob:
        case FieldType::Graphic:
            return QByteArray(c.p, qsizetype(c.n));
        default:
            return s;
        }
    }
    case TBlob:
        if (isTextType(t))
            return QString::fromUtf8(c.p, qsizetype(c.n));
        return QByteArray(c.p, qsizetype(c.n));
    case TLazy: {
        qint64 len;
        std::memcpy(&len, c.p, sizeof len);
        // An empty blob needs no fetch; the value is an empty array that is not null, so it still
        // differs from a null cell.
        if (len == 0)
            return QByteArray("");
        // One slot remembers the last blob fetched, keyed by row and column: row 3, column 2 gives
        // 3 * 65536 + 2 = 196610. Key 0 marks the slot as empty, as bookmark 0 stands for no row.
        const quint64 key = (quint64(r.id) << 16) | quint64(col);
        if (m_blobCache.first != key) {
            // The key is set after the fetch, so when fetchBlob() throws, the slot still holds the
            // content that belongs to its old key.
            m_blobCache.second = const_cast<Dataset*>(this)->fetchBlob(r.id, col);
            m_blobCache.first = key;
        }
        return m_blobCache.second;
    }
    }
    return {};
}

// Null when there is no current row, and also on the row being inserted, whose view entry is -1
// until post() stores it.
const Dataset::StoredRow* Dataset::currentStored() const
{
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    const int si = m_view[size_t(m_cur)];
    return si < 0 ? nullptr : &m_rows[size_t(si)];
}

// Fetches a blob left unread by startBuffer() the first time it is asked for. This does not mark
// the column as changed, but post() then treats the content as an ordinary value and stores it in
// the row, unless writeRow() gives a lazy length for it.
QVariant Dataset::bufferValue(int col) const
{
    if (m_bufUnread[size_t(col)]) {
        auto* self = const_cast<Dataset*>(this);
        const StoredRow* r = currentStored();
        self->m_buf[size_t(col)] = r ? cellValue(*r, col) : QVariant();
        self->m_bufUnread[size_t(col)] = false;
    }
    return m_buf[size_t(col)];
}

// The order of sources matters: the edit buffer first, then the row a filter is looking at, then
// the cursor's row. passes() sets the state to Browse while it works, so that its row wins over a
// pending edit.
QVariant Dataset::currentValue(int col) const
{
    if (col < 0 || col >= int(m_fields.size()))
        return {};
    if (m_state == State::Edit || m_state == State::Insert)
        return bufferValue(col);
    if (m_evalRow >= 0)
        return cellValue(m_rows[size_t(m_evalRow)], col);
    const StoredRow* r = currentStored();
    return r ? cellValue(*r, col) : QVariant();
}

bool Dataset::currentIsNull(int col) const
{
    if (m_state == State::Edit || m_state == State::Insert) {
        // The tag alone answers for an unread blob, so asking for null does not load it.
        if (m_bufUnread[size_t(col)]) {
            const StoredRow* r = currentStored();
            return !r || cell(*r, col).tag == TNull;
        }
        const QVariant& v = m_buf[size_t(col)];
        return !v.isValid() || v.isNull();
    }
    const StoredRow* r = m_evalRow >= 0 ? &m_rows[size_t(m_evalRow)] : currentStored();
    if (!r)
        return true;
    const uint8_t t = cell(*r, col).tag;
    return t == TNull || t == TUnassigned;
}

// Tells a column nobody has set from one set to null. During an insert that means untouched so
// far; on a stored row it depends on the TUnassigned tag, which a changed column in the edit
// buffer overrides.
bool Dataset::isUnassigned(int col) const
{
    if (m_state == State::Insert)
        return !m_bufChanged[size_t(col)];
    const StoredRow* r = currentStored();
    if (m_state == State::Edit && m_bufChanged[size_t(col)])
        return false;
    return r && cell(*r, col).tag == TUnassigned;
}

// The size of a blob not loaded yet, without loading it; -1 for a cell of another kind, for a row
// being inserted and for positions out of range. It looks at the stored row, not at the edit
// buffer.
qint64 Dataset::unreadBlobLength(int row, int col) const
{
    if (row < 0 || row >= int(m_view.size()) || col < 0 || col >= int(m_fields.size()))
        return -1;
    const int si = m_view.at(size_t(row));
    if (si < 0)
        return -1;
    const Cell c = cell(m_rows[size_t(si)], col);
    if (c.tag != TLazy)
        return -1;
    qint64 len;
    std::memcpy(&len, c.p, sizeof len);
    return len;
}

// The row is checked by at(), which throws std::out_of_range; the column must be valid.
Dataset::CellKind Dataset::cellKind(int row, int col) const
{
    const int si = m_view.at(size_t(row));
    if (si < 0)
        return CellNull;
    return CellKind(cell(m_rows[size_t(si)], col).tag);
}

Field& Dataset::field(int i) const
{
    if (i < 0 || i >= int(m_fields.size()))
        throw Error(QStringLiteral("字段序号 %1 超出范围。").arg(i));
    return *m_fields[size_t(i)];
}

// Compares without regard to case; where two columns share a name, the first is found.
Field* Dataset::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw Error(QStringLiteral("没有找到字段 [%1]。").arg(name));
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields)
        out << f->fieldName();
    return out;
}

// A single name gives the bare value, several give a list in the order of the names. An unknown
// name throws.
QVariant Dataset::fieldValues(const QString& names) const
{
    const QStringList ns = splitNames(names);
    if (ns.size() == 1)
        return fieldByName(ns[0]).value();
    QVariantList out;
    for (const auto& n : ns)
        out << fieldByName(n).value();
    return out;
}

// The rows go first, because cell() works out the block layout from the number of fields.
void Dataset::setFieldDefs(const std::vector<FieldDef>& defs)
{
    if (!m_rows.empty())
        clearRows();
    // the same columns again (a reopened statement): the fields stay, with their labels and formats
    bool same = defs.size() == m_fields.size();
    for (size_t k = 0; same && k < defs.size(); ++k)
        same = defs[k].name.compare(m_fields[k]->fieldName(), Qt::CaseInsensitive) == 0;
    // Names must match in the same order. The Field objects then survive, and so do references to
    // them, while type, size and flags come from the new definitions; otherwise all fields are
    // replaced and old references are dead.
    if (same) {
        for (size_t k = 0; k < defs.size(); ++k) {
            Field& f = *m_fields[k];
            f.m_def = defs[k];
            f.m_readOnly = defs[k].readOnly;
            f.m_required = defs[k].required;
        }
        return;
    }
    m_fields.clear();
    int i = 0;
    for (const auto& d : defs)
        m_fields.push_back(std::make_unique<Field>(*this, i++, d));
}

void Dataset::setReadOnly(bool ro, const QString& reason)
{
    m_readOnly = ro;
    m_readOnlyReason = reason;
}

bool Dataset::canModify() const { return !m_readOnly; }

// The bookmark counter is not reset, so a bookmark from before does not match a row loaded later.
// State and edit buffer are left to the caller.
void Dataset::clearRows()
{
    for (auto& r : m_rows)
        freeRow(r);
    m_rows.clear();
    m_view.clear();
    m_cur = -1;
    m_blobCache = {0, {}};
}

// Stores what the builder holds, filling missing columns with nulls; more cells than fields would
// break the layout cell() expects. Bookmarks rise with each row, so appending keeps m_rows in the
// order storeIndexOf() searches by. The row becomes visible when the view is next rebuilt.
Dataset::Bookmark Dataset::addBuiltRow()
{
    while (m_builder.m_tags.size() < m_fields.size())
        m_builder.addNull();
    const Bookmark id = m_nextId++;
    m_rows.push_back({id, allocRow(m_builder.m_tags, m_builder.m_offs, m_builder.m_data)});
    return id;
}

Dataset::Bookmark Dataset::addRow(const std::vector<QVariant>& values)
{
    m_builder.begin(int(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_builder.addVariant(m_fields[i]->dataType(), i < values.size() ? values[i] : QVariant());
    return addBuiltRow();
}

// Entry k of fields names the source column for column k here. A stored row is copied cell by cell
// without conversion; the row the source is editing is taken from its buffer instead, so unposted
// input is copied too.
Dataset::Bookmark Dataset::addRowFrom(const Dataset& source, int row, const std::vector<int>& fields)
{
    m_builder.begin(int(m_fields.size()));
    const bool editing = row == source.m_cur && (source.m_state == State::Edit || source.m_state == State::Insert);
    const int si = row >= 0 && row < int(source.m_view.size()) ? source.m_view[size_t(row)] : -1;
    for (size_t k = 0; k < fields.size() && k < m_fields.size(); ++k) {
        if (editing || si < 0) {
            m_builder.addVariant(m_fields[k]->dataType(), source.valueAt(row, fields[k]));
            continue;
        }
        const Cell c = source.cell(source.m_rows[size_t(si)], fields[k]);
        // The mark for an untouched column has meaning in the row it was inserted with, so the
        // copy holds a plain null.
        m_builder.addCell(c.tag == TUnassigned ? uint8_t(TNull) : c.tag, c.p, int(c.n));
    }
    return addBuiltRow();
}

// Empty when the bookmark is gone, which differs from a row of nulls. Unread blobs are fetched.
std::vector<QVariant> Dataset::rowValues(Bookmark b) const
{
    std::vector<QVariant> out;
    const int si = storeIndexOf(b);
    if (si < 0)
        return out;
    for (size_t i = 0; i < m_fields.size(); ++i)
        out.push_back(cellValue(m_rows[size_t(si)], int(i)));
    return out;
}

// The defaults do nothing: without hooks of its own a dataset opens empty, and its edits stay in
// memory.
void Dataset::loadRows() {}
void Dataset::writeRow(RowWrite&) {}
void Dataset::deleteRow(const std::vector<QVariant>&, Bookmark) {}
QByteArray Dataset::fetchBlob(Bookmark, int) { return {}; }

void Dataset::checkValue(const Field& f, const QVariant& v) const
{
    if (!isTextType(f.dataType()) || f.size() <= 0 || f.dataType() == FieldType::Memo || v.isNull())
        return;
    const QString s = v.toString();
    // In GBK a Chinese character counts as two bytes: with size 4, two of them fit, and two with
    // one letter after them make 5 and are refused. Otherwise the limit counts UTF-16 units.
    const int len = f.def().sizeInGbkBytes ? text::gbkLength(s) : int(s.size());
    if (len > f.size()) {
        if (f.def().sizeInGbkBytes)
            throw Error(QStringLiteral("字段 [%1] 的内容太长：最多 %2 个字节（一个汉字占两个字节），“%3”有 %4 个字节。")
                            .arg(f.displayLabel(), QString::number(f.size()), s, QString::number(len)));
        throw Error(QStringLiteral("字段 [%1] 的内容太长：最多 %2 个字符，“%3”有 %4 个字符。")
                        .arg(f.displayLabel(), QString::number(f.size()), s, QString::number(len)));
    }
}

// ---- life cycle ----

void Dataset::open()
{
    if (active())
        return;
    m_pendingReset = false;
    clearRows();
    try {
        loadRows();
        m_state = State::Browse;
        m_filterExpr.reset(); // the fields may differ from the last open
        // Sort keys hold column indexes, which the new fields may have shifted, so they are worked
        // out again from the text. This is also where a sort set before there were fields takes
        // effect.
        if (!m_sortText.trimmed().isEmpty())
            m_sortKeys = sortKeysOf(m_sortText);
        rebuildView();
    } catch (...) {
        m_state = State::Inactive;
        clearRows();
        throw;
    }
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    notifyState();
    if (afterOpen)
        afterOpen(*this);
    scrolled();
}

// A pending edit is dropped, not posted. The state changes before anyone is told, so observers and
// afterClose see a closed dataset.
void Dataset::close()
{
    if (!active())
        return;
    m_state = State::Inactive;
    m_buf.clear();
    m_bufChanged.clear();
    m_bufUnread.clear();
    m_bufModifiedAny = false;
    clearRows();
    m_eof = m_bof = true;
    rowsClosed();
    notifyReset();
    notifyState();
    if (afterClose)
        afterClose(*this);
}

// Reloads the rows and looks for the old current row by its key fields, since reloaded rows get
// new bookmarks. A pending edit is settled first and may be posted.
void Dataset::refresh()
{
    checkActive();
    checkBrowseMode();
    const std::vector<QVariant> keyVals = [&] {
        std::vector<QVariant> v;
        if (m_cur >= 0)
            for (const auto& f : m_fields)
                if (f->def().key)
                    v.push_back(f->value());
        return v;
    }();
    const int pos = m_cur;
    clearRows();
    loadRows();
    rebuildView();
    // Used when there are no key fields or the row is gone: at index 7 with 5 rows left, the
    // cursor lands on index 4.
    m_cur = m_view.empty() ? -1 : std::clamp(pos, 0, int(m_view.size()) - 1);
    if (!keyVals.empty()) {
        for (int i = 0; i < int(m_view.size()); ++i) {
            bool same = true;
            size_t k = 0;
            // k follows the key fields in the order in which keyVals was filled. Once a value
            // differs k stops advancing, which is harmless because the row is already out.
            for (const auto& f : m_fields)
                if (f->def().key)
                    same = same && detail::compareValues(cellValue(m_rows[size_t(m_view[size_t(i)])], f->index()), keyVals[k++], false) == 0;
            if (same) {
                m_cur = i;
                break;
            }
        }
    }
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    notifyReset();
    scrolled();
}

void Dataset::checkActive() const
{
    if (!active())
        throw Error(QStringLiteral("数据集没有打开。"));
}

void Dataset::checkEditing() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("数据集不在编辑或插入状态，不能修改字段的值。"));
}

// Settles a pending edit before the cursor or view moves: one with changes is posted, one without
// is cancelled. post() may throw, and then the caller's move does not happen. Cancelling an insert
// takes its entry out of m_view, so positions worked out before this call may be stale.
void Dataset::checkBrowseMode()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_bufModifiedAny)
            post();
        else
            cancel();
    }
}

// ---- cursor ----

void Dataset::scrolled()
{
    m_blobCache.first = 0;
    notifyCurrent();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::first()
{
    checkBrowseMode();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    scrolled();
}

void Dataset::last()
{
    checkBrowseMode();
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    scrolled();
}

// The end is flagged when a step past the last row is tried, not on arriving there, so a loop that
// runs until the end still handles the last row.
void Dataset::next()
{
    checkBrowseMode();
    if (m_cur + 1 < int(m_view.size())) {
        ++m_cur;
        m_eof = m_bof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkBrowseMode();
    if (m_cur > 0) {
        --m_cur;
        m_eof = m_bof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

// Gives back the distance really moved. With 10 rows and the cursor at index 7, a move by 5 stops
// at index 9, answers 2 and sets the end flag, since 12 is past the last row.
int Dataset::moveBy(int distance)
{
    checkBrowseMode();
    if (m_view.empty()) {
        m_eof = m_bof = true;
        return 0;
    }
    const int target = std::clamp(m_cur + distance, 0, int(m_view.size()) - 1);
    const int moved = target - m_cur;
    m_eof = distance > 0 && m_cur + distance >= int(m_view.size());
    m_bof = distance < 0 && m_cur + distance < 0;
    if (moved != 0) {
        m_cur = target;
        if (!m_eof && !m_bof)
            m_eof = m_bof = false;
        scrolled();
    }
    return moved;
}

// Counts from 1 and is held within the rows: 0 goes to the first, a number too large to the last.
void Dataset::setRecNo(int n)
{
    checkBrowseMode();
    if (m_view.empty())
        return;
    const int target = std::clamp(n - 1, 0, int(m_view.size()) - 1);
    if (target != m_cur) {
        m_cur = target;
        m_eof = m_bof = false;
        scrolled();
    }
}

// Counts the rows the filter lets through; the placeholder of a pending insert is left out.
int Dataset::recordCount() const
{
    int n = int(m_view.size());
    if (m_state == State::Insert)
        --n;
    return std::max(0, n);
}

// ---- bookmarks ----

Dataset::Bookmark Dataset::bookmark() const
{
    const StoredRow* r = currentStored();
    return r ? r->id : 0;
}

// Gives the index in m_rows, not the position in the view.
int Dataset::storeIndexOf(Bookmark b) const
{
    if (b == 0)
        return -1;
    // rows are kept in bookmark order, so a binary search finds one
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), b, [](const StoredRow& r, Bookmark x) { return r.id < x; });
    if (it != m_rows.end() && it->id == b)
        return int(it - m_rows.begin());
    return -1;
}

// A row that is stored but filtered out counts as not valid, and gotoBookmark() refuses it
// likewise.
bool Dataset::bookmarkValid(Bookmark b) const
{
    const int si = storeIndexOf(b);
    return si >= 0 && std::find(m_view.begin(), m_view.end(), si) != m_view.end();
}

void Dataset::gotoBookmark(Bookmark b)
{
    checkBrowseMode();
    const int si = storeIndexOf(b);
    auto it = si < 0 ? m_view.end() : std::find(m_view.begin(), m_view.end(), si);
    if (it == m_view.end())
        throw Error(QStringLiteral("书签指向的记录已不存在。"));
    m_cur = int(it - m_view.begin());
    m_eof = m_bof = false;
    scrolled();
}

// ---- locate ----

bool Dataset::rowMatches(int si, const std::vector<int>& cols, const QVariantList& vals, int options)
{
    const bool noCase = options & CaseInsensitive;
    for (size_t k = 0; k < cols.size(); ++k) {
        const Field& f = *m_fields[size_t(cols[k])];
        const QVariant have = cellValue(m_rows[size_t(si)], cols[k]);
        const QVariant& want = vals[qsizetype(k)];
        const bool haveNull = !have.isValid() || have.isNull();
        if (!want.isValid() || want.isNull()) {
            if (!haveNull)
                return false;
            continue;
        }
        if (haveNull)
            return false;
        if (isTextType(f.dataType()) || ((options & PartialKey) && k + 1 == cols.size())) {
            const QString h = f.textOf(have), w = want.toString();
            const Qt::CaseSensitivity cs = noCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if ((options & PartialKey) && k + 1 == cols.size()) {
                if (!h.startsWith(w, cs))
                    return false;
            } else if (h.compare(w, cs) != 0) {
                return false;
            }
            continue;
        }
        QVariant w;
        try {
            w = f.convert(want);
        } catch (const Error&) {
            // A value that cannot be converted to the column's type simply matches no row, so
            // searching a number column for a word finds nothing instead of failing.
            return false;
        }
        if (detail::compareValues(have, w, noCase) != 0)
            return false;
    }
    return true;
}

// A list is taken apart just when several fields are sought; for one field the value is passed on
// whole.
static QVariantList valueList(const QVariant& values, int n)
{
    if (n > 1 && values.typeId() == QMetaType::QVariantList)
        return values.toList();
    if (n > 1 && values.typeId() == QMetaType::QStringList) {
        QVariantList l;
        for (const auto& s : values.toStringList())
            l << s;
        return l;
    }
    return QVariantList{values};
}

// Searches the visible rows from the top, not from the cursor. When nothing is found the cursor
// stays, but a pending edit has been settled already.
bool Dataset::locate(const QString& fields, const QVariant& values, int options)
{
    checkBrowseMode();
    const QStringList names = splitNames(fields);
    std::vector<int> cols;
    for (const auto& n : names)
        cols.push_back(fieldByName(n).index());
    const QVariantList vals = valueList(values, int(cols.size()));
    if (vals.size() != qsizetype(cols.size()))
        throw Error(QStringLiteral("查找的字段和值的个数不一致。"));
    for (int i = 0; i < int(m_view.size()); ++i) {
        if (m_view[size_t(i)] >= 0 && rowMatches(m_view[size_t(i)], cols, vals, options)) {
            m_cur = i;
            m_eof = m_bof = false;
            scrolled();
            return true;
        }
    }
    return false;
}

// Leaves cursor and pending edit alone, so it compares stored values and not the edit buffer.
// Texts must match exactly, case included. The answer is an invalid value without a match, one
// value for one result field, and a list for several.
QVariant Dataset::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    checkActive();
    const QStringList names = splitNames(keyFields);
    std::vector<int> cols;
    for (const auto& n : names)
        cols.push_back(fieldByName(n).index());
    const QVariantList vals = valueList(keyValues, int(cols.size()));
    for (int si : m_view) {
        if (si >= 0 && rowMatches(si, cols, vals, 0)) {
            const QStringList rn = splitNames(resultFields);
            if (rn.size() == 1)
                return cellValue(m_rows[size_t(si)], fieldByName(rn[0]).index());
            QVariantList out;
            for (const auto& n : rn)
                out << cellValue(m_rows[size_t(si)], fieldByName(n).index());
            return out;
        }
    }
    return {};
}

// ---- filter and sort ----

void Dataset::setFilter(const QString& expression)
{
    std::shared_ptr<detail::FilterNode> parsed;
    if (!expression.trimmed().isEmpty() && (m_filtered || active()) && !m_fields.empty())
        parsed = detail::parseFilter(expression, [this](const QString& n) {
            Field* f = findField(n);
            return f ? f->index() : -1;
        });
    if (active())
        checkBrowseMode();
    m_filterText = expression;
    m_filterExpr = parsed;
    if (active() && m_filtered) {
        refilter();
    }
}

void Dataset::setFiltered(bool on)
{
    if (active())
        checkBrowseMode();
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (active()) {
        refilter();
    }
}

void Dataset::setFilterFunction(std::function<bool(Dataset&)> accept)
{
    if (active())
        checkBrowseMode();
    m_filterFn = std::move(accept);
    if (active() && m_filtered) {
        refilter();
    }
}

// The cursor goes to the first row, whereas setSort() and rowsReplaced() try to stay on the
// current one.
void Dataset::refilter()
{
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_eof = m_view.empty();
    m_bof = true;
    notifyReset();
    scrolled();
}

// Decides whether a stored row is shown; the expression is asked first, and the function just for
// rows it accepts.
bool Dataset::passes(int si)
{
    if (!m_filtered)
        return true;
    if (!m_filterExpr && !m_filterText.trimmed().isEmpty())
        m_filterExpr = detail::parseFilter(m_filterText, [this](const QString& n) {
            Field* f = findField(n);
            return f ? f->index() : -1;
        });
    if (!m_filterExpr && !m_filterFn)
        return true;
    const int saved = m_evalRow;
    const State savedState = m_state;
    // The filter function reads fields through the dataset itself, so for the length of the call
    // the dataset poses as browsing row si. Both values are put back on every way out, also when
    // the filter throws, or later reads would come from the wrong row.
    m_evalRow = si;
    m_state = State::Browse;
    bool ok = true;
    try {
        if (m_filterExpr)
            ok = detail::evalFilter(
                *m_filterExpr, [this](int i) -> const Field& { return *m_fields[size_t(i)]; },
                [this, si](int i) { return cellValue(m_rows[size_t(si)], i); }, m_filterNoCase);
        if (ok && m_filterFn)
            ok = m_filterFn(*this);
    } catch (...) {
        m_evalRow = saved;
        m_state = savedState;
        throw;
    }
    m_evalRow = saved;
    m_state = savedState;
    return ok;
}

// The view holds indexes into m_rows, so it must be rebuilt or renumbered whenever these shift.
// The -1 entry of a pending insert is not carried over.
void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (passes(i))
            m_view.push_back(i);
    sortView();
}

namespace {

// Empty values first, then numbers by value, then other texts: a total order, so the sort stays sound
// when a column mixes figures and words.
int compareNumericText(const QVariant& a, const QVariant& b)
{
    // rank 0: empty, 1: a number, 2: another text
    auto rank = [](const QVariant& v, double& n) {
        if (!v.isValid() || v.isNull())
            return 0;
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        n = t.toDouble(&ok);
        // "nan" parses as a number but is neither less nor greater than any other, which would
        // break the order; it and infinity are ranked as words.
        return ok && std::isfinite(n) ? 1 : 2;
    };
    double x = 0, y = 0;
    const int ra = rank(a, x), rb = rank(b, y);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1)
        return x < y ? -1 : (x > y ? 1 : 0);
    return ra == 0 ? 0 : detail::compareValues(a, b, true);
}

} // namespace

// Goes through setSort() with the same text, so the rows are ordered anew and the cursor keeps its
// row where it can.
void Dataset::setNumericTextSort(bool on)
{
    if (on == m_numericTextSort)
        return;
    m_numericTextSort = on;
    if (active() && !m_sortKeys.empty())
        setSort(m_sortText);
}

// The first key that differs decides, and DESC turns its result round. A result of 0 leaves the
// order to the stable sort.
int Dataset::compareRows(int a, int b) const
{
    for (const auto& k : m_sortKeys) {
        const QVariant x = cellValue(m_rows[size_t(a)], k.field), y = cellValue(m_rows[size_t(b)], k.field);
        const int c = m_numericTextSort && isTextType(m_fields[size_t(k.field)]->dataType())
            ? compareNumericText(x, y)
            : detail::compareValues(x, y, true);
        if (c != 0)
            return k.desc ? -c : c;
    }
    return 0;
}

void Dataset::sortView()
{
    if (m_sortKeys.empty())
        return;
    // Rows that tie stay in store order, as rebuildView() lists them, so sorting again does not
    // shuffle them.
    std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
}

// Reads a list such as "[Unit Price] DESC, Name". The last word counts as a direction only when
// another word precedes it, so a column called Desc can still be sorted by. Unknown names throw.
std::vector<Dataset::SortKey> Dataset::sortKeysOf(const QString& fields) const
{
    std::vector<SortKey> keys;
    for (const QString& part : splitNames(fields)) {
        QStringList w = part.split(' ', Qt::SkipEmptyParts);
        bool desc = false;
        if (w.size() > 1 && (w.last().compare("DESC", Qt::CaseInsensitive) == 0 || w.last().compare("ASC", Qt::CaseInsensitive) == 0)) {
            desc = w.last().compare("DESC", Qt::CaseInsensitive) == 0;
            w.removeLast();
        }
        const QString name = w.join(' ').remove('[').remove(']');
        keys.push_back({fieldByName(name).index(), desc});
    }
    return keys;
}

void Dataset::setSort(const QString& fields)
{
    // The names are resolved before anything is changed, so an unknown field leaves the old sort
    // in place. Without fields just the text is kept, for open() to resolve.
    std::vector<SortKey> keys;
    if (!m_fields.empty())
        keys = sortKeysOf(fields);
    if (active())
        checkBrowseMode();
    // Taken after the pending edit is settled, so a row just posted has its bookmark and is found
    // again in the new order.
    const Bookmark keep = active() ? bookmark() : 0;
    m_sortText = fields;
    m_sortKeys = keys;
    if (active()) {
        rebuildView();
        const int si = storeIndexOf(keep);
        auto it = std::find(m_view.begin(), m_view.end(), si);
        m_cur = it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
        notifyReset();
        scrolled();
    }
}

// ---- editing ----

void Dataset::startBuffer(bool fromCurrent)
{
    const size_t n = m_fields.size();
    m_buf.assign(n, QVariant());
    m_bufChanged.assign(n, false);
    m_bufUnread.assign(n, false);
    m_bufModifiedAny = false;
    if (!fromCurrent)
        return;
    const StoredRow* r = currentStored();
    for (size_t i = 0; i < n && r; ++i) {
        if (cell(*r, int(i)).tag == TLazy)
            m_bufUnread[i] = true; // read when asked
        else
            m_buf[i] = cellValue(*r, int(i));
    }
}

// A column counts as changed as soon as it is set, even to the value it had. Setting a blob also
// clears its unread flag, so bufferValue() does not overwrite the new content with the stored one.
void Dataset::setBufferValue(int col, const QVariant& v)
{
    m_buf[size_t(col)] = v;
    m_bufUnread[size_t(col)] = false;
    m_bufChanged[size_t(col)] = true;
    m_bufModifiedAny = true;
    if (m_cur >= 0)
        notifyRowChanged(m_cur);
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    notifyState();
}

// On an empty view this starts an insert instead, so the caller may end up in Insert state.
// beforeEdit runs before the buffer is filled and can still stop the edit by throwing.
void Dataset::edit()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!canModify())
        throw Error(m_readOnlyReason.isEmpty() ? QStringLiteral("数据集是只读的，不能修改。") : m_readOnlyReason);
    if (m_view.empty()) {
        append();
        return;
    }
    if (beforeEdit)
        beforeEdit(*this);
    startBuffer(true);
    setState(State::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::beginInsert(int viewPos)
{
    checkBrowseMode();
    if (!canModify())
        throw Error(m_readOnlyReason.isEmpty() ? QStringLiteral("数据集是只读的，不能修改。") : m_readOnlyReason);
    startBuffer(false);
    // The caller worked out the position before the pending edit was settled. If that cancelled an
    // insert, the view is one shorter: 5 entries become 4, and an append at 5 is brought back to
    // 4.
    viewPos = std::clamp(viewPos, 0, int(m_view.size()));
    // -1 stands for a row without storage; m_rows is not touched until post(), so cancel() has
    // just this entry to take out.
    m_view.insert(m_view.begin() + viewPos, -1);
    m_cur = viewPos;
    m_eof = m_bof = false;
    setState(State::Insert);
    notifyRowInserted(viewPos);
    if (onNewRecord) {
        // Called in Insert state with the buffer ready, so default values can be set here.
        onNewRecord(*this);
    }
    if (afterInsert)
        afterInsert(*this);
    scrolled();
}

void Dataset::append() { checkActive(); beginInsert(int(m_view.size())); }
void Dataset::insert() { checkActive(); beginInsert(std::max(0, m_cur)); }

// Builds the block for a posted row from the first source that applies to each column: a lazy
// length set in the write, the old cell of an unread and unchanged blob, the unassigned mark, or
// the new value. The old row is just read; freeing it is the caller's task.
char* Dataset::buildFromValues(const RowWrite& w, const StoredRow* old)
{
    RowBuilder& b = m_builder; // its buffers stay allocated from row to row
    b.begin(int(m_fields.size()));
    for (size_t i = 0; i < m_fields.size(); ++i) {
        // writeRow() can ask this way for a blob to be kept as its length alone; the list may be
        // shorter than the fields.
        if (i < w.lazyLength.size() && w.lazyLength[i] >= 0) {
            b.addLazyBlob(w.lazyLength[i]);
        } else if (old && w.blobUnread[i] && !w.changed[i]) {
            const Cell c = cell(*old, int(i));
            b.addCell(c.tag, c.p, int(c.n));
        } else if (!w.changed[i] && w.inserting && !w.newValues[i].isValid() && m_keepUnassigned) {
            b.addUnassigned();
        } else {
            b.addVariant(m_fields[i]->dataType(), w.newValues[i]);
        }
    }
    return allocRow(b.m_tags, b.m_offs, b.m_data);
}

// Runs beforePost, checks the values, lets writeRow() save them, and then replaces the stored row.
// The view is neither filtered nor sorted again, so the row keeps its place even if it no longer
// fits there.
void Dataset::post()
{
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    const bool inserting = m_state == State::Insert;
    for (const auto& f : m_fields) {
        const int i = f->index();
        // An AutoInc column may be empty here. An unread blob is passed over as well, since
        // checking its buffer entry would take it for missing.
        if (f->required() && f->dataType() != FieldType::AutoInc && !m_bufUnread[size_t(i)]
            && (m_buf[size_t(i)].isNull() || !m_buf[size_t(i)].isValid()))
            throw Error(QStringLiteral("字段 [%1] 必须有值。").arg(f->displayLabel()));
        // Just changed columns are measured, so a row holding an older, overlong text can still be
        // saved when other columns change.
        if (!m_bufUnread[size_t(i)] && m_bufChanged[size_t(i)])
            checkValue(*f, m_buf[size_t(i)]);
    }
    RowWrite w;
    w.inserting = inserting;
    const StoredRow* old = inserting ? nullptr : currentStored();
    if (old) {
        w.bookmark = old->id;
        w.oldValues.reserve(m_fields.size());
        // An unread blob is reported as null rather than loaded, so writeRow() cannot take that
        // null for the stored content.
        for (size_t i = 0; i < m_fields.size(); ++i)
            w.oldValues.push_back(cell(*old, int(i)).tag == TLazy ? QVariant() : cellValue(*old, int(i)));
    }
    w.newValues = m_buf;
    w.changed = m_bufChanged;
    w.blobUnread = m_bufUnread;
    writeRow(w); // may throw: the edit stays pending
    // a hook may have filled values (a new key) or asked to keep a blob unread
    if (inserting) {
        // The highest bookmark goes to the end of m_rows, which keeps the store in bookmark order
        // while the view entry stays where the row was inserted.
        const Bookmark id = m_nextId++;
        m_rows.push_back({id, buildFromValues(w, nullptr)});
        m_view[size_t(m_cur)] = int(m_rows.size()) - 1;
    } else {
        const int si = m_view[size_t(m_cur)];
        StoredRow& r = m_rows[size_t(si)];
        // Built before the old block is freed, because unread blobs are copied from it.
        char* fresh = buildFromValues(w, &r);
        delete[] r.data;
        r.data = fresh;
    }
    // The write may have changed a blob of this row, so the cached content must not be used again.
    m_blobCache.first = 0;
    m_buf.clear();
    m_bufModifiedAny = false;
    m_state = State::Browse;
    notifyRowChanged(m_cur);
    notifyState();
    if (afterPost)
        afterPost(*this);
}

// For an insert the placeholder goes and the cursor stays at its position, now on the row that
// followed, or on the last row if none did. For an edit just the buffer is dropped, as the stored
// row was not changed.
void Dataset::cancel()
{
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool inserting = m_state == State::Insert;
    m_buf.clear();
    m_bufModifiedAny = false;
    m_state = State::Browse;
    if (inserting) {
        const int pos = m_cur;
        m_view.erase(m_view.begin() + pos);
        notifyRowRemoved(pos);
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
        m_eof = m_view.empty();
        m_bof = m_view.empty();
    } else {
        notifyRowChanged(m_cur);
    }
    notifyState();
    if (afterCancel)
        afterCancel(*this);
    if (inserting)
        scrolled();
}

// During an insert this just cancels it; during an edit the changes are dropped and the stored row
// is deleted.
void Dataset::remove()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_view.empty() || m_cur < 0)
        throw Error(QStringLiteral("没有可删除的记录。"));
    if (!canModify())
        throw Error(m_readOnlyReason.isEmpty() ? QStringLiteral("数据集是只读的，不能修改。") : m_readOnlyReason);
    if (beforeDelete)
        beforeDelete(*this);
    const int si = m_view[size_t(m_cur)];
    std::vector<QVariant> oldValues;
    for (size_t i = 0; i < m_fields.size(); ++i)
        oldValues.push_back(cell(m_rows[size_t(si)], int(i)).tag == TLazy ? QVariant() : cellValue(m_rows[size_t(si)], int(i)));
    // Called before anything in memory changes, so when it throws the row is still there.
    deleteRow(oldValues, m_rows[size_t(si)].id);
    freeRow(m_rows[size_t(si)]);
    m_rows.erase(m_rows.begin() + si);
    const int pos = m_cur;
    m_view.erase(m_view.begin() + pos);
    // Erasing moved the later rows down by one, so their indexes must follow: with row 2 deleted,
    // a view of 4, 2, 0 becomes 3, 0.
    for (int& v : m_view)
        if (v > si)
            --v;
    notifyRowRemoved(pos);
    if (m_cur >= int(m_view.size()))
        m_cur = int(m_view.size()) - 1;
    // After deleting the last visible row the cursor steps back but the end is flagged, so a loop
    // that deletes until the end stops there. With 3 rows, deleting index 2 leaves the cursor on 1
    // with the end set.
    m_eof = m_cur < 0 || (pos >= int(m_view.size()));
    m_bof = m_view.empty();
    m_blobCache.first = 0;
    if (afterDelete)
        afterDelete(*this);
    scrolled();
}

// Replaces a row in memory alone; writeRow() is not called. Missing values become null and surplus
// ones are cut off. A row hidden by the filter is changed too, without a notice.
void Dataset::setRowValues(Bookmark b, const std::vector<QVariant>& values)
{
    const int si = storeIndexOf(b);
    if (si < 0)
        throw Error(QStringLiteral("书签指向的记录已不存在。"));
    RowWrite w;
    w.newValues = values;
    w.newValues.resize(m_fields.size());
    w.changed.assign(m_fields.size(), true);
    w.blobUnread.assign(m_fields.size(), false);
    char* fresh = buildFromValues(w, nullptr);
    delete[] m_rows[size_t(si)].data;
    m_rows[size_t(si)].data = fresh;
    m_blobCache.first = 0;
    auto it = std::find(m_view.begin(), m_view.end(), si);
    if (it != m_view.end())
        notifyRowChanged(int(it - m_view.begin()));
}

// Takes a row out of memory without calling deleteRow() or the delete and scroll events; an
// unknown bookmark is ignored.
void Dataset::dropRow(Bookmark b)
{
    const int si = storeIndexOf(b);
    if (si < 0)
        return;
    freeRow(m_rows[size_t(si)]);
    m_rows.erase(m_rows.begin() + si);
    // The position must be found before the renumbering below, after which si would stand for the
    // next row.
    auto it = std::find(m_view.begin(), m_view.end(), si);
    int pos = -1;
    if (it != m_view.end()) {
        pos = int(it - m_view.begin());
        m_view.erase(it);
    }
    for (int& v : m_view)
        if (v > si)
            --v;
    m_blobCache.first = 0;
    if (pos >= 0) {
        notifyRowRemoved(pos);
        if (m_cur >= int(m_view.size()))
            m_cur = int(m_view.size()) - 1;
        m_eof = m_view.empty();
        m_bof = m_view.empty();
    }
}

// Changes just the definition; the stored cells stay as they are and cellValue() reads them by the
// new type from then on.
void Dataset::changeFieldType(int i, FieldType t, int size)
{
    Field& f = field(i);
    f.m_def.type = t;
    f.m_def.size = size;
}

// The stored value, not the edit buffer. An unread blob gives null here, as does an unknown row,
// so nothing is fetched.
QVariant Dataset::storedCell(Bookmark b, int col) const
{
    const int si = storeIndexOf(b);
    if (si < 0 || col < 0 || col >= int(m_fields.size()))
        return {};
    if (cell(m_rows[size_t(si)], col).tag == TLazy)
        return {};
    return cellValue(m_rows[size_t(si)], col);
}

// Makes rows added or changed behind the view visible. The cursor stays on its row by bookmark, or
// goes to the first if that row is no longer shown. Observers are told, but afterScroll is not
// called.
void Dataset::rowsReplaced()
{
    const Bookmark keep = bookmark();
    rebuildView();
    const int si = storeIndexOf(keep);
    auto it = std::find(m_view.begin(), m_view.end(), si);
    m_cur = it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    notifyReset();
    notifyCurrent();
}

// ---- grid access ----

QVariant Dataset::valueAt(int row, int col) const
{
    if (row < 0 || row >= int(m_view.size()) || col < 0 || col >= int(m_fields.size()))
        return {};
    if (row == m_cur && (m_state == State::Edit || m_state == State::Insert))
        return bufferValue(col);
    const int si = m_view[size_t(row)];
    return si < 0 ? QVariant() : cellValue(m_rows[size_t(si)], col);
}

bool Dataset::isNullAt(int row, int col) const
{
    if (row < 0 || row >= int(m_view.size()) || col < 0 || col >= int(m_fields.size()))
        return true;
    if (row == m_cur && (m_state == State::Edit || m_state == State::Insert))
        return currentIsNull(col);
    const int si = m_view[size_t(row)];
    if (si < 0)
        return true;
    const uint8_t t = cell(m_rows[size_t(si)], col).tag;
    return t == TNull || t == TUnassigned;
}

// For blobs the null test is enough, so painting a grid does not load their contents.
QString Dataset::displayTextAt(int row, int col) const
{
    if (col < 0 || col >= int(m_fields.size()))
        return {};
    const Field& f = *m_fields[size_t(col)];
    if (f.isBlob())
        return isNullAt(row, col) ? QString() : Field::blobDisplayText();
    return f.displayTextOf(valueAt(row, col));
}

// ---- views ----

void Dataset::disableControls() { ++m_disableCount; }

// Calls nest, and just the last one acts. A single reset stands in for all notices held back, so
// observers must read everything anew; row and state notices are not repeated one by one.
void Dataset::enableControls()
{
    if (m_disableCount > 0 && --m_disableCount == 0 && m_pendingReset) {
        m_pendingReset = false;
        for (auto* o : std::vector<DatasetObserver*>(m_observers))
            o->datasetReset(*this);
        notifyCurrent();
    }
}

// Null and a second registration are ignored, so nobody is told twice. The pointer is merely kept,
// so an observer must remove itself before it is destroyed.
void Dataset::addObserver(DatasetObserver* o)
{
    if (o && std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
        m_observers.push_back(o);
}

void Dataset::removeObserver(DatasetObserver* o)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

// Its return leaves the method it is used in, so nothing may follow it there. While controls are
// disabled a notice just asks for the later reset. The list is copied because an observer may add
// or remove observers during the call.
#define HV_NOTIFY(call)                                                                                          \
    do {                                                                                                         \
        if (m_disableCount > 0) {                                                                                \
            m_pendingReset = true;                                                                               \
            return;                                                                                              \
        }                                                                                                        \
        for (auto* o : std::vector<DatasetObserver*>(m_observers))                                               \
            o->call;                                                                                             \
    } while (0)

void Dataset::notifyReset() { HV_NOTIFY(datasetReset(*this)); }
void Dataset::notifyRowChanged(int row) { HV_NOTIFY(rowChanged(*this, row)); }
void Dataset::notifyRowInserted(int row) { HV_NOTIFY(rowInserted(*this, row)); }
void Dataset::notifyRowRemoved(int row) { HV_NOTIFY(rowRemoved(*this, row)); }
void Dataset::notifyCurrent() { HV_NOTIFY(currentChanged(*this, m_cur)); }
void Dataset::notifyState() { HV_NOTIFY(stateChanged(*this)); }

} // namespace db
