/*
 * Keeps a table in memory together with a log of its changes, so that they can be undone,
 * cancelled, merged or handed on as a delta. Each row has a slot in m_slots whose number stays the
 * same when its bookmark changes; m_slotOf maps bookmarks to slots, and log entries name slots.
 * The hooks writeRow() and deleteRow() fill the log as rows are posted or deleted. To install new
 * content, a Snapshot is staged, open() reaches loadRows(), and installNow() rebuilds fields,
 * rows, log and order.
 */
#include "platform/dataset/MemTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>

#include <algorithm>
#include <tuple>
#include <utility>
#include <unordered_set>

namespace ds {

namespace {
// A blob the source left unread, carried in a row image until the row is stored.
struct UnreadBlob {
    // Only the length travels; addImage() passes it to addLazyBlob(), so copying a row need not
    // read the blob.
    qint64 length = 0;
};
} // namespace


using db::Error;
using db::FieldType;

QString updateStatusName(MemTable::UpdateStatus s)
{
    switch (s) {
    case MemTable::UpdateStatus::Modified: return QStringLiteral("modified");
    case MemTable::UpdateStatus::Inserted: return QStringLiteral("inserted");
    case MemTable::UpdateStatus::Deleted: return QStringLiteral("deleted");
    default: return QStringLiteral("unmodified");
    }
}

MemTable::MemTable() = default;
MemTable::~MemTable() = default;

// ---- field definitions ----

void MemTable::clearFieldDefs() { m_defs.clear(); }

db::FieldDef& MemTable::addFieldDef(const QString& name, FieldType type, int size, bool required)
{
    db::FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.required = required;
    m_defs.push_back(d);
    return m_defs.back();
}

void MemTable::addFieldDef(const db::FieldDef& def) { m_defs.push_back(def); }

void MemTable::createDataset()
{
    if (m_defs.empty())
        throw Error(QStringLiteral("没有字段定义，不能建立数据表。"));
    // All checks work on this copy, so a refused definition leaves the present table as it was.
    Snapshot s;
    s.fields = m_defs;
    QSet<QString> seen;
    for (auto& d : s.fields) {
        // Names are compared without case: "Name" and "NAME" count as duplicates.
        if (d.name.trimmed().isEmpty() || seen.contains(d.name.toLower()))
            throw Error(QStringLiteral("字段名 [%1] 为空或重复。").arg(d.name));
        seen.insert(d.name.toLower());
        if (m_gbkSizes && db::isTextType(d.type))
            d.sizeInGbkBytes = true;
    }
    s.indexes = m_indexes;
    s.indexName = m_indexName;
    s.indexFieldNames = m_indexFieldNames;
    s.assignAutoInc = true;
    install(std::move(s));
}

void MemTable::emptyDataset()
{
    if (!active())
        return;
    cancel();
    // The removed rows are not logged as deletions, so undoLastChange() cannot bring them back.
    m_log.clear();
    m_slots.clear();
    m_slotOf.clear();
    m_unassigned.clear();
    // writeRow() adds one before use, so its numbering starts again at 1.
    m_autoIncSeed = 0;
    clearRows();
    rowsReplaced();
}

// ---- indexes ----

void MemTable::addIndex(const IndexDef& def)
{
    for (const auto& i : m_indexes)
        if (i.name.compare(def.name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("索引 [%1] 已经存在。").arg(def.name));
    m_indexes.push_back(def);
}

void MemTable::addIndex(const QString& name, const QString& fields, const QString& descFields)
{
    addIndex(IndexDef{name, fields, descFields});
}

void MemTable::clearIndexes()
{
    m_indexes.clear();
    if (!m_indexName.isEmpty())
        setIndexName({});
}

// Splits on semicolons and commas and drops blank parts: "A; B,,C" gives A, B and C.
static QStringList names(const QString& s)
{
    QStringList out;
    for (const QString& p : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

// With fields "Class;Score" and descFields "score" the result is "Class;Score DESC"; a descending
// field that is not among the fields has no effect.
static QString sortTextOf(const IndexDef& d)
{
    const QStringList desc = names(d.descFields);
    QStringList parts;
    for (const QString& f : names(d.fields)) {
        const bool isDesc = std::any_of(desc.begin(), desc.end(), [&](const QString& x) { return x.compare(f, Qt::CaseInsensitive) == 0; });
        parts << (isDesc ? f + QStringLiteral(" DESC") : f);
    }
    return parts.join(';');
}

void MemTable::setIndexName(const QString& name)
{
    if (!name.isEmpty()) {
        auto it = std::find_if(m_indexes.begin(), m_indexes.end(), [&](const IndexDef& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
        // Thrown before anything is changed, so the former order stays in force.
        if (it == m_indexes.end())
            throw Error(QStringLiteral("没有名为 [%1] 的索引。").arg(name));
        // Without fields there is nothing to sort; the name is only remembered and applyOrder()
        // uses it when the table opens.
        if (fieldCount() > 0)
            setSort(sortTextOf(*it));
    } else if (fieldCount() > 0) {
        setSort({});
    }
    m_indexName = name;
    m_indexFieldNames.clear();
}

void MemTable::setIndexFieldNames(const QString& fields)
{
    if (fieldCount() > 0)
        setSort(fields);
    m_indexFieldNames = fields;
    m_indexName.clear();
}

// A name that matches no index falls through to m_indexFieldNames; if that is empty too, setSort()
// gets an empty order.
void MemTable::applyOrder()
{
    if (!m_indexName.isEmpty()) {
        for (const auto& d : m_indexes)
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                return setSort(sortTextOf(d));
    }
    setSort(m_indexFieldNames);
}

// ---- rows and slots ----

MemTable::RowImage MemTable::imageOf(Bookmark b) const
{
    RowImage img;
    const std::vector<QVariant> v = rowValues(b);
    img.values.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        img.values.push_back(db::storageValue(field(int(i)).dataType(), v[i]));
    auto it = m_unassigned.find(b);
    // addImage() makes an entry only for rows with an unassigned cell, so a missing one means
    // there is none.
    if (it != m_unassigned.end())
        img.unassigned = it->second;
    return img;
}

// Puts a row image into the table as a new row. Unassigned cells, unread blobs and plain values
// each need their own builder call, and a value missing from a short image becomes null. The
// caller must record the returned bookmark in m_slots and m_slotOf.
MemTable::Bookmark MemTable::addImage(const RowImage& img)
{
    RowBuilder& rb = rowBuilder();
    const int n = fieldCount();
    rb.begin(n);
    bool anyUnassigned = false;
    for (int i = 0; i < n; ++i) {
        if (img.isUnassigned(size_t(i))) {
            rb.addUnassigned();
            anyUnassigned = true;
        } else if (size_t(i) < img.values.size() && img.values[size_t(i)].metaType() == QMetaType::fromType<UnreadBlob>()) {
            rb.addLazyBlob(img.values[size_t(i)].value<UnreadBlob>().length);
        } else {
            rb.addVariant(field(i).dataType(), size_t(i) < img.values.size() ? img.values[size_t(i)] : QVariant());
        }
    }
    const Bookmark b = addBuiltRow();
    // writeRow() takes this as the bookmark of the next inserted row, so code that adds rows has
    // to keep it current.
    m_expectNext = b + 1;
    if (anyUnassigned)
        m_unassigned[b] = img.unassigned;
    return b;
}

int MemTable::slotOfCurrent() const
{
    const Bookmark b = bookmark();
    auto it = m_slotOf.find(b);
    return it == m_slotOf.end() ? -1 : it->second;
}

// Finds the net status from the log. An Insert followed by a Modify is Inserted, because the
// Insert comes first in the log; a Modify followed by a Delete is Deleted. A slot without entries
// reports recorded, which delta() sets for its rows.
MemTable::UpdateStatus MemTable::statusOfSlot(int slot) const
{
    bool modified = false;
    for (const auto& c : m_log) {
        if (c.slot != slot)
            continue;
        if (c.kind == Change::Insert)
            return UpdateStatus::Inserted;
        if (c.kind == Change::Delete)
            return UpdateStatus::Deleted;
        modified = true;
    }
    return modified ? UpdateStatus::Modified : m_slots[size_t(slot)].recorded;
}

MemTable::UpdateStatus MemTable::updateStatus() const
{
    const int s = slotOfCurrent();
    if (s < 0)
        return state() == State::Insert ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
    return statusOfSlot(s);
}

bool MemTable::fieldIsUnassigned(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount() || currentRow() < 0)
        return false;
    return isUnassigned(fieldIndex);
}

bool MemTable::isUnassignedAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return false;
    if (row == currentRow() && (state() == State::Edit || state() == State::Insert))
        return isUnassigned(fieldIndex);
    return cellKind(row, fieldIndex) == CellUnassigned;
}

// ---- hooks ----

void MemTable::installNow(Snapshot& s)
{
    // Must come first: addImage() and the AutoInc search below go by the new fields.
    setFieldDefs(s.fields);
    m_defs = s.fields;
    m_indexes = s.indexes;
    m_indexName = s.indexName;
    m_indexFieldNames = s.indexFieldNames;
    m_assignAutoInc = s.assignAutoInc;
    m_autoIncSeed = s.autoIncSeed;
    m_slots.clear();
    m_slotOf.clear();
    m_unassigned.clear();
    m_log.clear();
    m_slots.reserve(s.rows.size());
    std::vector<int> autoInc;
    for (int i = 0; i < fieldCount(); ++i)
        if (field(i).dataType() == FieldType::AutoInc)
            autoInc.push_back(i);
    for (const auto& r : s.rows) {
        Slot slot;
        slot.recorded = r.recorded;
        // A row that is not live was deleted but is still named by the log; it gets a slot without
        // a bookmark so that slot numbers equal snapshot row numbers.
        if (r.live) {
            slot.b = addImage(r.image);
            m_slotOf[slot.b] = int(m_slots.size());
            // Lifts the seed to the highest stored number: a seed of 5 with a row numbered 12
            // becomes 12, so the next row numbered here gets 13.
            for (int i : autoInc)
                if (size_t(i) < r.image.values.size() && r.image.values[size_t(i)].isValid())
                    m_autoIncSeed = std::max(m_autoIncSeed, qint64(r.image.values[size_t(i)].toLongLong()));
        }
        m_slots.push_back(slot);
    }
    for (auto& e : s.log)
        m_log.push_back(Change{Change::Kind(e.kind), e.row, std::move(e.before), std::move(e.changed)});
    applyOrder();
}

MemTable::Snapshot MemTable::snapshotOf(const db::Dataset& source, bool keepUnread)
{
    Snapshot s;
    for (int i = 0; i < source.fieldCount(); ++i)
        s.fields.push_back(source.field(i).def());
    const int skip = source.state() == State::Insert ? source.currentRow() : -1;
    s.rows.reserve(size_t(source.rowCount()));
    for (int r = 0; r < source.rowCount(); ++r) {
        if (r == skip)
            continue;
        Snapshot::Row row;
        row.image.values.reserve(size_t(source.fieldCount()));
        for (int c = 0; c < source.fieldCount(); ++c) {
            // A length of 0 or more stands for a blob not yet read; it goes in as a marker instead
            // of being fetched through valueAt().
            const qint64 unread = keepUnread ? source.unreadBlobLength(r, c) : -1;
            row.image.values.push_back(unread >= 0 ? QVariant::fromValue(UnreadBlob{unread})
                                                   : db::storageValue(source.field(c).dataType(), source.valueAt(r, c)));
        }
        s.rows.push_back(std::move(row));
    }
    return s;
}

void MemTable::loadRows()
{
    if (m_staged) {
        // Taken out of m_staged, so a later reopen does not install the same snapshot again.
        std::unique_ptr<Snapshot> s = std::move(m_staged);
        installNow(*s);
        // For copyColumns() the snapshot holds fields only and the rows come straight from the
        // source. The exchange clears the pointer at once, so no later open can use a source that
        // may be gone.
        if (const db::Dataset* src = std::exchange(m_copySource, nullptr)) {
            std::vector<int> autoInc;
            for (int i = 0; i < fieldCount(); ++i)
                if (field(i).dataType() == FieldType::AutoInc)
                    autoInc.push_back(i);
            const int skip = src->state() == State::Insert ? src->currentRow() : -1;
            m_slots.reserve(size_t(src->rowCount()));
            for (int r = 0; r < src->rowCount(); ++r) {
                if (r == skip)
                    continue;
                const Bookmark b = addRowFrom(*src, r, m_copyFields);
                m_expectNext = b + 1;
                m_slotOf[b] = int(m_slots.size());
                m_slots.push_back(Slot{b, false, UpdateStatus::Unmodified});
                // m_copyFields[i] is the source column of field i: with {3, 0}, field 0 reads
                // source column 3.
                for (int i : autoInc)
                    if (!src->isNullAt(r, m_copyFields[size_t(i)]))
                        m_autoIncSeed = std::max(m_autoIncSeed, qint64(src->valueAt(r, m_copyFields[size_t(i)]).toLongLong()));
            }
        }
        return;
    }
    if (m_conn && !m_commandText.trimmed().isEmpty()) {
        fetchFromConnection();
        return;
    }
    // reopened without data: an empty table of the last definitions
    setFieldDefs(m_defs);
    applyOrder();
}

void MemTable::rowsClosed()
{
    m_slots.clear();
    m_slotOf.clear();
    m_unassigned.clear();
    m_log.clear();
}

void MemTable::writeRow(RowWrite& w)
{
    const int n = fieldCount();
    if (w.inserting) {
        for (int i = 0; i < n; ++i) {
            if (field(i).dataType() != FieldType::AutoInc)
                continue;
            QVariant& v = w.newValues[size_t(i)];
            // With the seed at 7, an empty cell gets 8; a given value of 20 is kept and lifts the
            // seed to 20, so the next empty one gets 21.
            if ((!v.isValid() || v.isNull()) && m_assignAutoInc)
                v = qlonglong(++m_autoIncSeed);
            else if (v.isValid() && !v.isNull())
                m_autoIncSeed = std::max(m_autoIncSeed, qint64(v.toLongLong()));
        }
        // Takes the new row's bookmark from m_expectNext, so that count must match the one the row
        // is stored under.
        const Bookmark b = m_expectNext++;
        m_slotOf[b] = int(m_slots.size());
        m_slots.push_back(Slot{b, false, UpdateStatus::Unmodified});
        if (m_logChanges)
            m_log.push_back(Change{Change::Insert, int(m_slots.size()) - 1, {}, {}});
        return;
    }
    // A post that changed nothing leaves no entry. During undoInPlace() the entry has already been
    // popped, and logging the restored values would add a new one to undo.
    if (m_replaying || std::none_of(w.changed.begin(), w.changed.end(), [](bool c) { return c; }))
        return;
    auto it = m_slotOf.find(w.bookmark);
    if (it == m_slotOf.end())
        throw Error(QStringLiteral("内部错误：修改记录中找不到这一行。"));
    if (m_logChanges) {
        // before holds the whole row although only some columns changed, because rebuild()
        // replaces whole rows.
        Change c{Change::Modify, it->second, {}, w.changed};
        for (int i = 0; i < n; ++i) {
            // the log keeps whole rows: a blob still unread is read now
            const bool unread = size_t(i) < w.blobUnread.size() && w.blobUnread[size_t(i)];
            c.before.values.push_back(db::storageValue(field(i).dataType(),
                                                       unread ? unreadValue(w.bookmark, i) : w.oldValues[size_t(i)]));
        }
        auto u = m_unassigned.find(w.bookmark);
        if (u != m_unassigned.end())
            c.before.unassigned = u->second;
        m_log.push_back(std::move(c));
    }
    // the base class stores an unchanged unassigned cell of an edited row as null
    m_unassigned.erase(w.bookmark);
}

void MemTable::deleteRow(const std::vector<QVariant>& oldValues, Bookmark b)
{
    auto it = m_slotOf.find(b);
    if (it == m_slotOf.end())
        throw Error(QStringLiteral("内部错误：修改记录中找不到这一行。"));
    const int slot = it->second;
    const bool inserted = std::any_of(m_log.begin(), m_log.end(), [&](const Change& c) { return c.slot == slot && c.kind == Change::Insert; });
    if (inserted || !m_logChanges) {
        // a row inserted since the last merge leaves no trace
        m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [&](const Change& c) { return c.slot == slot; }), m_log.end());
        // gone means no log entry needs this slot any more, so rebuild(), snapshot() and
        // mergeChangeLog() skip it. An Insert, a Modify and a Delete of one row end with no
        // entries at all.
        m_slots[size_t(slot)].gone = true;
    } else {
        Change c{Change::Delete, slot, {}, {}};
        for (int i = 0; i < fieldCount(); ++i) {
            // A null in a blob column may just be a blob not yet read, so it is read now, while
            // the row still exists.
            const bool maybeUnread = oldValues[size_t(i)].isNull() && size_t(i) < m_blobColumns.size() &&
                                     !m_blobColumns[size_t(i)].isEmpty();
            c.before.values.push_back(
                db::storageValue(field(i).dataType(), maybeUnread ? unreadValue(b, i) : oldValues[size_t(i)]));
        }
        auto u = m_unassigned.find(b);
        if (u != m_unassigned.end())
            c.before.unassigned = u->second;
        m_log.push_back(std::move(c));
    }
    // Unless gone was set above, the slot waits without a bookmark so that undoing the Delete can
    // fill it again.
    m_slots[size_t(slot)].b = 0;
    m_slotOf.erase(b);
    m_unassigned.erase(b);
}

// ---- undo, cancel, merge ----

void MemTable::rebuild(const std::unordered_map<int, RowImage>& replaced, int followSlot)
{
    // Lays all rows anew in slot order. The images are collected before clearRows(), since
    // imageOf() reads through bookmarks that the clearing makes void. A slot gets its replacement
    // image if it has one, else its present row; a deleted slot with neither stays out.
    std::vector<std::pair<int, RowImage>> images;
    images.reserve(m_slots.size());
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const Slot& s = m_slots[size_t(i)];
        if (s.gone)
            continue;
        auto r = replaced.find(i);
        if (r != replaced.end())
            images.emplace_back(i, r->second);
        else if (s.b)
            images.emplace_back(i, imageOf(s.b));
    }
    const int keepSlot = followSlot >= 0 ? followSlot : slotOfCurrent();
    disableControls();
    clearRows();
    m_slotOf.clear();
    m_unassigned.clear();
    for (auto& s : m_slots)
        s.b = 0;
    for (auto& [slot, img] : images) {
        const Bookmark b = addImage(img);
        m_slots[size_t(slot)].b = b;
        m_slotOf[b] = slot;
    }
    rowsReplaced();
    if (keepSlot >= 0 && m_slots[size_t(keepSlot)].b && bookmarkValid(m_slots[size_t(keepSlot)].b))
        gotoBookmark(m_slots[size_t(keepSlot)].b);
    enableControls();
}

bool MemTable::undoInPlace(const Change& c, bool followChange)
{
    // A modified row that is in view takes its old values back through an edit of its own, so
    // bookmarks stay and nothing else is re-laid; the window's edit, post and scroll events stay quiet.
    const Bookmark b = m_slots[size_t(c.slot)].b;
    // A before image with unassigned cells is left to rebuild(), which restores those flags
    // through addImage().
    if (!b || !bookmarkValid(b) || std::any_of(c.before.unassigned.begin(), c.before.unassigned.end(), [](bool u) { return u; }))
        return false;
    const Bookmark keep = bookmark();
    auto saved = std::make_tuple(beforeEdit, afterEdit, beforePost, afterPost, afterScroll, afterCancel);
    beforeEdit = afterEdit = beforePost = afterPost = afterScroll = afterCancel = nullptr;
    auto restore = [&] { std::tie(beforeEdit, afterEdit, beforePost, afterPost, afterScroll, afterCancel) = saved; };
    m_replaying = true;
    bool ok = true;
    try {
        gotoBookmark(b);
        edit();
        for (int i = 0; i < fieldCount() && size_t(i) < c.changed.size(); ++i) {
            if (!c.changed[size_t(i)])
                continue;
            db::Field& f = field(i);
            const bool ro = f.readOnly();
            // The old value has to go back even into a read-only field, so the flag is lifted for
            // one assignment and put back on both ways out.
            f.setReadOnly(false);
            try {
                f.setValue(c.before.values[size_t(i)]);
            } catch (...) {
                f.setReadOnly(ro);
                throw;
            }
            f.setReadOnly(ro);
        }
        post();
    } catch (const Error&) {
        // A value refused along the way drops the whole edit, and false sends the caller to
        // rebuild().
        if (state() != State::Browse)
            cancel();
        ok = false;
    }
    m_replaying = false;
    if (ok && !followChange && keep && keep != b && bookmarkValid(keep))
        gotoBookmark(keep);
    restore();
    // Handlers were silent during the moves, so one afterScroll makes up for them if the current
    // row really differs.
    if (ok && bookmark() != keep && afterScroll)
        afterScroll(*this);
    return ok;
}

bool MemTable::undoLastChange(bool followChange)
{
    if (state() == State::Edit || state() == State::Insert) {
        cancel();
        return true;
    }
    if (m_log.empty() || !active())
        return false;
    Change c = std::move(m_log.back());
    m_log.pop_back();
    std::unordered_map<int, RowImage> replaced;
    int follow = -1;
    switch (c.kind) {
    case Change::Insert:
        // No later entry for this slot is left, since the log is undone from its end; rebuild()
        // then drops the row.
        m_slots[size_t(c.slot)].gone = true;
        break;
    case Change::Modify:
        if (undoInPlace(c, followChange))
            return true;
        [[fallthrough]];
    case Change::Delete:
        replaced[c.slot] = std::move(c.before);
        follow = followChange ? c.slot : -1;
        break;
    }
    rebuild(replaced, follow);
    return true;
}

void MemTable::cancelUpdates()
{
    if (!active())
        return;
    cancel();
    if (m_log.empty())
        return;
    std::unordered_map<int, RowImage> replaced;
    for (auto& c : m_log) {
        // The first entry of a slot holds its oldest values. A score changed from 60 to 70 to 80
        // logs 60 and then 70; 60 is taken and the later entry skipped.
        if (replaced.count(c.slot) || m_slots[size_t(c.slot)].gone)
            continue;
        if (c.kind == Change::Insert)
            m_slots[size_t(c.slot)].gone = true;
        else
            replaced[c.slot] = c.before;
    }
    m_log.clear();
    rebuild(replaced, -1);
}

void MemTable::mergeChangeLog()
{
    // The present rows become the new base. Slots are renumbered without the deleted ones, so
    // slots 0 and 2 around a deleted 1 become 0 and 1; the old log would no longer fit and has to
    // go.
    m_log.clear();
    std::vector<Slot> kept;
    kept.reserve(m_slots.size());
    m_slotOf.clear();
    for (const auto& s : m_slots) {
        if (s.gone || !s.b)
            continue;
        m_slotOf[s.b] = int(kept.size());
        kept.push_back(Slot{s.b, false, UpdateStatus::Unmodified});
    }
    m_slots = std::move(kept);
}

std::vector<MemTable::Pending> MemTable::pendingRows() const
{
    // Reduces the log to one entry per slot, in order of first change. first is the index of the
    // slot's first log entry, whose before image is the row as it was at the start.
    std::vector<Pending> out;
    std::unordered_map<int, size_t> at;
    for (int i = 0; i < int(m_log.size()); ++i) {
        const Change& c = m_log[size_t(i)];
        auto it = at.find(c.slot);
        if (it == at.end()) {
            it = at.emplace(c.slot, out.size()).first;
            out.push_back(Pending{c.slot, UpdateStatus::Modified, i, {}});
        }
        Pending& p = out[it->second];
        if (c.kind == Change::Insert) {
            p.status = UpdateStatus::Inserted;
        } else if (c.kind == Change::Delete) {
            if (p.status != UpdateStatus::Inserted)
                p.status = UpdateStatus::Deleted;
        } else {
            // Joins the changed columns of all modifications: {1,0,0} and {0,0,1} give {1,0,1}.
            p.changed.resize(std::max(p.changed.size(), c.changed.size()), false);
            for (size_t k = 0; k < c.changed.size(); ++k)
                if (c.changed[k])
                    p.changed[k] = true;
        }
    }
    return out;
}

std::unique_ptr<MemTable> MemTable::delta() const
{
    Snapshot s;
    if (active())
        for (int i = 0; i < fieldCount(); ++i)
            s.fields.push_back(field(i).def());
    else
        s.fields = m_defs;
    const size_t n = s.fields.size();
    for (const Pending& p : pendingRows()) {
        const Slot& sl = m_slots[size_t(p.slot)];
        switch (p.status) {
        case UpdateStatus::Inserted:
            s.rows.push_back({true, UpdateStatus::Inserted, imageOf(sl.b)});
            break;
        case UpdateStatus::Deleted:
            s.rows.push_back({true, UpdateStatus::Deleted, m_log[size_t(p.first)].before});
            break;
        default: {
            // A modified row becomes two rows: its original values, marked Unmodified, then its
            // present ones. In the second, untouched columns are unassigned; with only column 1 of
            // three changed, just that one carries a value.
            s.rows.push_back({true, UpdateStatus::Unmodified, m_log[size_t(p.first)].before});
            RowImage now = imageOf(sl.b);
            now.unassigned.resize(n, false);
            for (size_t i = 0; i < n; ++i)
                if (i >= p.changed.size() || !p.changed[i])
                    now.unassigned[i] = true;
            s.rows.push_back({true, UpdateStatus::Modified, std::move(now)});
        }
        }
    }
    auto d = std::make_unique<MemTable>();
    d->install(std::move(s));
    return d;
}

// ---- snapshots ----

MemTable::Snapshot MemTable::snapshot() const
{
    Snapshot s;
    if (active()) {
        for (int i = 0; i < fieldCount(); ++i)
            s.fields.push_back(field(i).def());
    } else {
        s.fields = m_defs;
    }
    s.indexes = m_indexes;
    s.indexName = m_indexName;
    s.indexFieldNames = m_indexFieldNames;
    s.assignAutoInc = m_assignAutoInc;
    s.autoIncSeed = m_autoIncSeed;
    // Slots marked gone are left out, so later ones move up: with slot 1 gone, slots 0 to 2 map to
    // 0, -1 and 1, and log entries are written with the mapped numbers.
    std::vector<int> rowOfSlot(m_slots.size(), -1);
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const Slot& sl = m_slots[size_t(i)];
        if (sl.gone)
            continue;
        rowOfSlot[size_t(i)] = int(s.rows.size());
        Snapshot::Row r;
        // Deleted rows that the log can bring back are kept, without an image.
        r.live = sl.b != 0;
        r.recorded = sl.recorded;
        if (r.live)
            r.image = imageOf(sl.b);
        s.rows.push_back(std::move(r));
    }
    for (const auto& c : m_log)
        s.log.push_back(Snapshot::LogEntry{int(c.kind), rowOfSlot[size_t(c.slot)], c.before, c.changed});
    return s;
}

void MemTable::install(Snapshot s)
{
    m_staged = std::make_unique<Snapshot>(std::move(s));
    if (active())
        close();
    open();
}

void MemTable::copyFrom(const db::Dataset& source)
{
    if (&source == this)
        return;
    if (auto* m = dynamic_cast<const MemTable*>(&source)) {
        // Another MemTable also hands over its change log, indexes and AutoInc state; any other
        // dataset gives only fields and posted rows.
        install(m->snapshot());
        return;
    }
    install(snapshotOf(source));
}

void MemTable::copyColumns(const db::Dataset& source, const std::vector<int>& fields,
                           const std::vector<db::FieldDef>& defs)
{
    // Copying from itself cannot work, as close() below drops the rows to be read.
    if (&source == this || fields.size() != defs.size())
        throw Error(QStringLiteral("内部错误：复制的字段与其定义不符。"));
    Snapshot s;
    s.fields = defs;
    m_staged = std::make_unique<Snapshot>(std::move(s));
    // Only a borrowed pointer: the source has to stay alive and open until open() returns.
    m_copySource = &source;
    m_copyFields = fields;
    if (active())
        close();
    try {
        open();
    } catch (...) {
        m_copySource = nullptr;
        throw;
    }
}

void MemTable::appendRecord(const QVariantList& values)
{
    append();
    try {
        for (int i = 0; i < fieldCount() && i < values.size(); ++i) {
            db::Field& f = field(i);
            // Left unset so that writeRow() can number it at post.
            if (f.dataType() == FieldType::AutoInc && values[i].isNull())
                continue;
            const bool ro = f.readOnly();
            f.setReadOnly(false);
            try {
                f.setValue(values[i]);
            } catch (...) {
                f.setReadOnly(ro);
                throw;
            }
            f.setReadOnly(ro);
        }
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

void MemTable::refresh()
{
    if (!active())
        return;
    if (m_conn && !m_commandText.trimmed().isEmpty()) {
        if (changeCount() > 0)
            throw Error(QStringLiteral("数据有未保存的修改，不能刷新。"));
        db::Dataset::refresh();
        return;
    }
    rowsReplaced();
}

// ---- packets and files ----

QByteArray MemTable::saveToBytes()
{
    if (!active())
        throw Error(QStringLiteral("数据集没有打开，不能保存。"));
    // The snapshot reads stored rows, so an open edit is settled first: posted if it changed
    // something, dropped if not.
    if (state() == State::Edit || state() == State::Insert)
        modified() ? post() : cancel();
    return detail::writePacket(snapshot());
}

void MemTable::loadFromBytes(const QByteArray& packet)
{
    // The packet is decoded in full before install() starts, so one that raises an error there
    // leaves the present table alone.
    install(detail::readPacket(packet));
}

void MemTable::saveToFile(const QString& path)
{
    const QByteArray bytes = saveToBytes();
    // QSaveFile writes beside the target and replaces it at commit(), so a failed save keeps the
    // old file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QStringLiteral("不能保存数据文件“%1”：%2").arg(path, f.errorString()));
}

void MemTable::loadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("不能打开数据文件“%1”：%2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    try {
        loadFromBytes(bytes);
    } catch (const Error& e) {
        throw Error(QStringLiteral("不能读取数据文件“%1”：%2").arg(path, e.message()));
    }
}

} // namespace ds
