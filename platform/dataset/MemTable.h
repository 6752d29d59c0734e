#pragma once
#include "platform/db/Dataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

namespace db {
class Connection;
}

namespace ds {

// A named sort order of a table. `descFields` names those of `fields` that sort descending.
struct IndexDef {
    QString name;
    QString fields;     // "A;B"
    QString descFields; // "B"
};

// The in-memory table: rows held by db::Dataset, plus field definitions, an auto-increment field,
// indexes, a change log with undo, the log as a dataset (delta), copies of other datasets and
// binary packets (filter and statistics files).
class MemTable : public db::Dataset {
public:
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

    MemTable();
    ~MemTable() override;

    // ---- Field definitions (for createDataset; loads and copies bring their own) ----
    void clearFieldDefs();
    db::FieldDef& addFieldDef(const QString& name, db::FieldType type, int size = 0, bool required = false);
    void addFieldDef(const db::FieldDef& def);
    const std::vector<db::FieldDef>& fieldDefs() const { return m_defs; }
    // Text sizes of the definitions count GBK bytes (a Chinese character takes two).
    void setSizesInGbkBytes(bool on) { m_gbkSizes = on; }
    // An empty table of the definitions, opened. Its auto-increment fields number new rows.
    void createDataset();
    // Drops every row and the change log; stays open.
    void emptyDataset();

    // ---- Indexes ----
    void addIndex(const IndexDef& def);
    void addIndex(const QString& name, const QString& fields, const QString& descFields = {});
    const std::vector<IndexDef>& indexes() const { return m_indexes; }
    void clearIndexes();
    // The order of a named index ("" returns to the load order); db::Error when there is none of the name.
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // The order of the fields "A;B" (a field may carry " DESC").
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // ---- Change log ----
    bool logChanges() const { return m_logChanges; }
    void setLogChanges(bool on) { m_logChanges = on; }
    int changeCount() const { return int(m_log.size()); }
    // Takes back the last posted change (a pending edit counts as the last change and is cancelled).
    // With followChange the cursor moves to the row it touched. False when there was nothing to undo.
    bool undoLastChange(bool followChange = true);
    // Takes back every change since the last merge.
    void cancelUpdates();
    // Accepts every change: the rows as they are become the rows as loaded.
    void mergeChangeLog();
    // The change log as a table of the same fields: an inserted row once (its latest values), a deleted
    // row once (its values as loaded), a modified row as two rows, the values as loaded followed by the
    // changed values (fields not changed are unassigned). updateStatus() tells the rows apart.
    std::unique_ptr<MemTable> delta() const;
    UpdateStatus updateStatus() const; // of the current row
    // A field of the current row holds no value at all (not even null): kept apart from null.
    bool fieldIsUnassigned(int fieldIndex) const;
    bool isUnassignedAt(int row, int fieldIndex) const;

    // ---- Data ----
    // Fields and rows of any dataset (its rows in their current order, filter applied); from a MemTable
    // also its change log, row states and indexes. Opens this table.
    void copyFrom(const db::Dataset& source);
    // Only some fields of any dataset (positions there, with these definitions) and its rows in their
    // current order, a row being inserted left out: the stored values are copied as they are, without
    // a copy of their own in between, and a blob left unread there reads as null here. No change log,
    // no indexes. Opens this table.
    void copyColumns(const db::Dataset& source, const std::vector<int>& fields, const std::vector<db::FieldDef>& defs);
    // Appends a row and posts it; values by field position (shorter lists leave the rest unassigned).
    void appendRecord(const QVariantList& values);
    // A MemTable re-reads nothing on refresh unless it loads from a connection.
    void refresh() override;

    // ---- Binary packets (.Flt, .HVT) ----
    // A pending edit is posted first.
    QByteArray saveToBytes();
    // Replaces fields, indexes, rows and change log by those of the packet and opens the table. A damaged,
    // truncated or foreign packet raises db::Error and leaves the table as it was.
    void loadFromBytes(const QByteArray& packet);
    void saveToFile(const QString& path);
    void loadFromFile(const QString& path);

    // ---- Loading through a connection (the provider) and applying the log ----
    void setConnection(db::Connection* c) { m_conn = c; }
    db::Connection* connection() const { return m_conn; }
    void setCommandText(const QString& sql) { m_commandText = sql; }
    QString commandText() const { return m_commandText; }
    void setParams(const QVariantMap& params) { m_params = params; }
    // Applies the change log to `table` by `keyFields` in one transaction and merges it on success; on
    // failure nothing is written, the log stays and db::Error goes on. Fields in skipFields, and fields
    // the table lacks, are not written; a new row's auto-increment key comes back into the table.
    void applyUpdates(db::Connection& conn, const QString& table, const QStringList& keyFields,
                      const QStringList& skipFields = {});

    // Storage forms (db::storageValue) of a row and its unassigned cells; used by copies and packets.
    struct RowImage {
        std::vector<QVariant> values;
        std::vector<bool> unassigned; // empty: none
        bool isUnassigned(size_t i) const { return i < unassigned.size() && unassigned[i]; }
    };

protected:
    void loadRows() override;
    void writeRow(RowWrite& row) override;
    void deleteRow(const std::vector<QVariant>& oldValues, Bookmark b) override;
    void rowsClosed() override;
    QByteArray fetchBlob(Bookmark b, int fieldIndex) override;

private:
    struct Slot {
        Bookmark b = 0;       // 0: deleted (its values are in the log) or gone
        bool gone = false;    // inserted and deleted again: not in the log at all
        UpdateStatus recorded = UpdateStatus::Unmodified; // a delta table's row state
    };
    struct Change {
        enum Kind { Insert, Modify, Delete } kind;
        int slot;
        RowImage before;           // Modify, Delete
        std::vector<bool> changed; // Modify
    };

public:
    // Everything a table holds, apart from the base class; what packets and copies carry.
    struct Snapshot {
        std::vector<db::FieldDef> fields;
        std::vector<IndexDef> indexes;
        QString indexName, indexFieldNames;
        bool assignAutoInc = false;
        qint64 autoIncSeed = 0;
        struct Row {
            bool live = true;
            UpdateStatus recorded = UpdateStatus::Unmodified;
            RowImage image; // empty for a deleted row
        };
        std::vector<Row> rows;
        struct LogEntry {
            int kind = 0; // Change::Kind
            int row = 0;
            RowImage before;
            std::vector<bool> changed;
        };
        std::vector<LogEntry> log;
    };
    Snapshot snapshot() const;
    // Installs a snapshot (validated by the caller) and opens the table.
    void install(Snapshot s);

private:
    void installNow(Snapshot& s);
    // With keepUnread, blobs the source left unread stay unread here (read by key when asked).
    static Snapshot snapshotOf(const db::Dataset& source, bool keepUnread = false);
    RowImage imageOf(Bookmark b) const;
    Bookmark addImage(const RowImage& img);
    void applyOrder();
    UpdateStatus statusOfSlot(int slot) const;
    // The rows the log touches, in the order of their first change, in one pass over the log.
    struct Pending {
        int slot;
        UpdateStatus status;
        int first;                 // the row's first log entry: its values as loaded, unless inserted
        std::vector<bool> changed; // fields any modification assigned
    };
    std::vector<Pending> pendingRows() const;
    int slotOfCurrent() const;
    // Re-lays the rows after an undo: images by slot (live rows only), the cursor on followSlot.
    void rebuild(const std::unordered_map<int, RowImage>& replaced, int followSlot);
    bool undoInPlace(const Change& c, bool followChange);
    void fetchFromConnection();

    std::vector<db::FieldDef> m_defs;
    bool m_gbkSizes = false;
    std::vector<IndexDef> m_indexes;
    QString m_indexName, m_indexFieldNames;
    bool m_assignAutoInc = false;
    qint64 m_autoIncSeed = 0;
    bool m_logChanges = true;
    bool m_replaying = false; // an undo writes the old values back: not a change of its own

    std::vector<Slot> m_slots; // natural order
    std::unordered_map<Bookmark, int> m_slotOf;
    std::unordered_map<Bookmark, std::vector<bool>> m_unassigned;
    std::vector<Change> m_log;
    Bookmark m_expectNext = 1; // the bookmark the base class gives the next row

    std::unique_ptr<Snapshot> m_staged; // installed by the next loadRows
    const db::Dataset* m_copySource = nullptr; // whose rows the next loadRows copies (copyColumns)
    std::vector<int> m_copyFields;
    db::Connection* m_conn = nullptr;
    // Where blobs left unread at load are read: the statement's base table, its key and blob columns.
    QString m_blobTable;
    std::vector<int> m_blobKeys;
    std::vector<QString> m_blobColumns; // per field; empty: not read by key
    QVariant unreadValue(Bookmark b, int fieldIndex); // the blob of an unread cell, null when none
    QString m_commandText;
    QVariantMap m_params;
};

QString updateStatusName(MemTable::UpdateStatus s);

namespace detail {
// The packet of a snapshot and back (the reader validates everything; db::Error when it cannot).
QByteArray writePacket(const MemTable::Snapshot& s);
MemTable::Snapshot readPacket(const QByteArray& bytes);
// Frames a packet body with the magic, version, length and checksum (for tests and the fuzzer).
QByteArray sealPacket(const QByteArray& body);
} // namespace detail

} // namespace ds
