#pragma once
#include "platform/db/Error.h"
#include "platform/db/Field.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Dataset;
namespace detail {
struct FilterNode;
}

// What a view over a dataset (the grid's model) learns of. Row numbers are positions in the dataset's
// current order (filter and sort applied), counting a row being inserted.
class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetReset(Dataset&) {}           // opened, closed, filtered, sorted, refreshed
    virtual void rowChanged(Dataset&, int /*row*/) {} // values of a row changed (edit, post, cancel)
    virtual void rowInserted(Dataset&, int /*row*/) {}
    virtual void rowRemoved(Dataset&, int /*row*/) {}
    virtual void currentChanged(Dataset&, int /*row*/) {} // the cursor moved (-1: no row)
    virtual void stateChanged(Dataset&) {}
    // The dataset is going away: forget it (a window's query may die before the window's grid).
    virtual void datasetDestroyed(Dataset&) {}
};

// Rows held in memory with fields, a cursor, bookmarks, locate, an in-memory filter, sorting and an
// edit buffer. Subclasses supply the rows (loadRows) and write posted rows and deletions (writeRow,
// deleteRow); blob values may be left unread and fetched on demand (fetchBlob).
class Dataset {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    using Bookmark = quint32; // 0 is never a valid bookmark

    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // Life cycle
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    State state() const { return m_state; }
    virtual void refresh(); // re-reads the rows, keeping the cursor on the same row when it still exists

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int i) const;
    Field* findField(const QString& name) const; // case-insensitive; null when absent
    Field& fieldByName(const QString& name) const; // db::Error when absent
    QStringList fieldNames() const;
    QVariant fieldValues(const QString& names) const; // "A;B": a QVariantList for several fields

    // Cursor (recNo counts from 1; 0 when there is no row)
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // answers how far it moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_cur + 1; }
    void setRecNo(int n);
    int recordCount() const; // rows in the current order, without a row being inserted
    bool isEmpty() const { return recordCount() == 0; }

    // Bookmarks
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // db::Error when the row is gone or filtered out

    // Locate: fields "A;B", values one QVariant or a QVariantList; searches from the first row. A failed
    // locate leaves the cursor where it was.
    bool locate(const QString& fields, const QVariant& values, int options = 0);
    // The value of resultFields on the first row matching, without moving; null when none matches.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Filter (=, <>, <, >, <=, >=, and, or, not, brackets, 'texts', numbers, #dates#, in (...), = Null,
    // <> Null, is [not] null, like 'x%'); a bad expression raises db::Error when set while filtered.
    void setFilter(const QString& expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on) { m_filterNoCase = on; }
    // A row test of the caller's own, applied together with the filter (null clears it).
    void setFilterFunction(std::function<bool(Dataset&)> accept);

    // Sorting: "A;B DESC" (also "A DESC, B"); empty returns to the load order.
    void setSort(const QString& fields);
    QString sort() const { return m_sortText; }
    // Text values that read as numbers sort by their value ("40" before "101"), ahead of other
    // texts; for tables of figures kept in text columns.
    void setNumericTextSort(bool on);
    bool numericTextSort() const { return m_numericTextSort; }

    // Editing
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void remove();
    bool modified() const { return m_bufModifiedAny; }
    bool canModify() const;     // false for a read-only dataset
    QString readOnlyReason() const { return m_readOnlyReason; }

    // Events
    std::function<void(Dataset&)> beforePost, afterPost, beforeDelete, afterDelete, afterScroll,
        onNewRecord, afterOpen, afterClose, afterCancel, beforeEdit, afterEdit, afterInsert;

    // Attached views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);

    // Access by position in the current order without moving the cursor (grids, reports, exports).
    int rowCount() const { return int(m_view.size()); } // counts a row being inserted
    int currentRow() const { return m_cur; }
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    bool isNullAt(int row, int fieldIndex) const;
    // The length of a blob left unread at that position, -1 when the cell holds no unread blob.
    qint64 unreadBlobLength(int row, int fieldIndex) const;

protected:
    // A row's values as the hooks see them: Field::value() forms (QDate, bool, ...), null as QVariant().
    struct RowWrite {
        bool inserting = false;
        std::vector<QVariant> oldValues; // empty when inserting; an unread blob is null here
        std::vector<QVariant> newValues; // the hook may change them (a new key, defaults)
        std::vector<bool> changed;       // assigned during this edit
        std::vector<bool> blobUnread;    // blob not read into the buffer (unchanged, value not at hand)
        Bookmark bookmark = 0;           // 0 when inserting
        std::vector<qint64> lazyLength;  // the hook may set >= 0: keep that blob unread (of that length)
    };

    // Defines the fields and supplies the rows on open (the default has no rows and keeps the
    // fields defined with setFieldDefs).
    virtual void loadRows();
    // Writes a posted row; throw db::Error to refuse it (the edit stays pending).
    virtual void writeRow(RowWrite& row);
    // Removes a row; oldValues as in RowWrite. Throw db::Error to refuse.
    virtual void deleteRow(const std::vector<QVariant>& oldValues, Bookmark b);
    // The value of a blob left unread at load (see addLazyBlob).
    virtual QByteArray fetchBlob(Bookmark b, int fieldIndex);
    // Called after the rows are dropped on close.
    virtual void rowsClosed() {}
    // Checks a value before it is stored in the edit buffer (after conversion).
    virtual void checkValue(const Field& f, const QVariant& v) const;

    // For subclasses: field definitions (before or during loadRows) and rows. Defining the same
    // field names again keeps the Field objects (and what callers set on them).
    void setFieldDefs(const std::vector<FieldDef>& defs);
    void setReadOnly(bool ro, const QString& reason = {});
    // Fields an insert leaves unassigned are stored as "unassigned" rather than null.
    void setKeepUnassigned(bool on) { m_keepUnassigned = on; }
    class RowBuilder {
    public:
        void begin(int columns);
        void addNull();
        void addInteger(qint64 v);
        void addReal(double v);
        void addText(const char* utf8, int bytes);
        void addText(const QString& s);
        void addBlob(const void* data, int bytes);
        void addLazyBlob(qint64 length); // a blob of that length, fetched by fetchBlob when read
        void addUnassigned();            // a value never given (kept apart from null)
        void addVariant(FieldType t, const QVariant& v); // a Field::value() form
    private:
        friend class Dataset;
        void addCell(uint8_t tag, const void* p, int n);
        std::vector<uint8_t> m_tags;
        std::vector<quint32> m_offs;
        std::string m_data;
    };
    RowBuilder& rowBuilder() { return m_builder; }
    Bookmark addBuiltRow(); // stores the row made with rowBuilder(); answers its bookmark
    Bookmark addRow(const std::vector<QVariant>& values); // Field::value() forms
    // Appends the stored cells of another dataset's row (by position in its current order) for the
    // given fields, as they are, without converting them; a blob left unread stays unread. The row
    // being edited there gives its edited values.
    Bookmark addRowFrom(const Dataset& source, int row, const std::vector<int>& fields);
    void clearRows();
    std::vector<QVariant> rowValues(Bookmark b) const;
    bool isUnassigned(int fieldIndex) const; // current row
    // Cells of a stored row: which kind of value is there
    enum CellKind { CellNull, CellInteger, CellReal, CellText, CellBlob, CellLazyBlob, CellUnassigned };
    CellKind cellKind(int row, int fieldIndex) const;
    // Changes a stored row without the write hooks (an undo of a change log); Field::value() forms.
    void setRowValues(Bookmark b, const std::vector<QVariant>& values);
    // Drops a stored row without the delete hook.
    void dropRow(Bookmark b);
    // A field's type found only after the rows are read (an expression's column).
    void changeFieldType(int fieldIndex, FieldType t, int size);
    // A stored value as loaded, without reading an unread blob (null then).
    QVariant storedCell(Bookmark b, int fieldIndex) const;
    // After a change of the rows by a subclass outside open/post: rebuild order and tell views.
    void rowsReplaced();

private:
    friend class Field;
    struct StoredRow {
        Bookmark id;
        char* data;
    };
    struct Cell {
        uint8_t tag;
        const char* p;
        quint32 n;
    };
    struct SortKey {
        int field;
        bool desc;
    };

    Cell cell(const StoredRow& r, int col) const;
    QVariant cellValue(const StoredRow& r, int col) const;
    QVariant currentValue(int col) const;
    bool currentIsNull(int col) const;
    void setBufferValue(int col, const QVariant& canonical);
    QVariant bufferValue(int col) const;
    int storeIndexOf(Bookmark b) const;
    const StoredRow* currentStored() const;
    bool passes(int storeIndex);
    void rebuildView();
    // The view after the filter changed, the cursor on its first row.
    void refilter();
    void sortView();
    std::vector<SortKey> sortKeysOf(const QString& fields) const;
    int compareRows(int a, int b) const;
    void checkBrowseMode();
    void checkActive() const;
    void checkEditing() const;
    void startBuffer(bool fromCurrent);
    void beginInsert(int viewPos);
    void setState(State s);
    void scrolled();
    char* buildFromValues(const RowWrite& w, const StoredRow* old);
    void freeRow(StoredRow& r);
    // notifications
    void notifyReset();
    void notifyRowChanged(int row);
    void notifyRowInserted(int row);
    void notifyRowRemoved(int row);
    void notifyCurrent();
    void notifyState();
    bool rowMatches(int storeIndex, const std::vector<int>& cols, const QVariantList& vals, int options);

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<StoredRow> m_rows;
    std::vector<int> m_view; // store indices; -1 marks the row being inserted
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
    State m_state = State::Inactive;
    Bookmark m_nextId = 1;
    RowBuilder m_builder;

    // edit buffer
    std::vector<QVariant> m_buf;
    std::vector<bool> m_bufChanged;
    std::vector<bool> m_bufUnread; // lazy blob not yet fetched into the buffer
    bool m_bufModifiedAny = false;

    QString m_filterText;
    std::shared_ptr<detail::FilterNode> m_filterExpr;
    std::function<bool(Dataset&)> m_filterFn;
    bool m_filtered = false;
    bool m_filterNoCase = true;
    int m_evalRow = -1; // store index under test while filtering
    QString m_sortText;
    std::vector<SortKey> m_sortKeys;
    bool m_numericTextSort = false;

    bool m_readOnly = false;
    bool m_keepUnassigned = false;
    QString m_readOnlyReason;
    int m_disableCount = 0;
    bool m_pendingReset = false;
    std::vector<DatasetObserver*> m_observers;
    mutable std::pair<quint64, QByteArray> m_blobCache{0, {}}; // last fetched blob (bookmark<<16 | field)
};

} // namespace db
