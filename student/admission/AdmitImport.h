#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db { class Connection; class Query; }

namespace rolvane {

// What the two admission imports share: the fields offered for pairing, the in-memory staging
// table, the conversion of a source value and the move of staged rows into XToSchool.

// A data dictionary row of XToSchool offered for pairing.
struct TSystemField {
    QString name;    // FieldName
    QString caption; // FieldName_c
    QString type;    // FieldDataType ("文本", "日期", "数值", ...)
    int width = -1;  // FieldColWidth
};

// A pairing of a source column (Excel column number or external field name) with a system field.
struct TImportPair {
    QString source; // the external field's name, or the column number as text
    int column = 0; // Excel column number (0 for the other databases)
    QString field;  // system field name
    QString caption;
    QString type;
};

// The dictionary rows of XToSchool (the query's order) without ID and ClassID, read through q.
QList<TSystemField> LoadSystemFields(db::Query& q);

// An empty staging table with the columns of XToSchool (names, types, sizes), opened.
void CreateStagingTable(ds::MemTable& staging, db::Connection& c);

// The fields' captions become their labels, so messages about a value name the field as users know it.
void LabelStagingFields(ds::MemTable& staging, const QList<TSystemField>& fields);

// What a trial run did with the worksheet rows.
struct TTrialResult {
    bool ok = true;      // false: the rows could not be read at all; nothing stays staged
    int staged = 0;
    QStringList refused; // "第5行：..." for every row left out
};

// Stages the source rows first..last, value(row, pair) giving each cell (row and column 0 do not
// exist and fail the whole run). A row whose value a field cannot take, a row without a name (when
// the name is paired) and a row that repeats a staged one or one already in XToSchool (every paired
// value alike) are left out and named; the other rows are staged. Any other failure empties the
// staging table and answers ok false.
TTrialResult StageSourceRows(ds::MemTable& staging, db::Connection& c, const QList<TImportPair>& pairs, int first,
                             int last, const std::function<QVariant(int row, const TImportPair&)>& value,
                             const std::function<void(int)>& progress = {});

// The trial run's closing message: success, or the rows left out (the first twenty of them).
QString TrialMessage(const TTrialResult& r);

// The value a "日期" pair stores: a date or date-time as it is, a text read as a date (short date
// format, also with a time part); null for anything else.
QVariant DateOfSource(const QVariant& v);

// Appends one staged row from a source row: for each pair, value(pair) is stored, a "日期" pair
// through DateOfSource. A value the field cannot take raises db::Error (the row is cancelled).
void StageRow(ds::MemTable& staging, const QList<TImportPair>& pairs,
              const std::function<QVariant(const TImportPair&)>& value);

// What the import did with one staged row.
struct TImportRow {
    int row = 0;        // position in the staging table when the import began, from 1
    QString name;       // the staged Name, for the report
    bool ok = false;
    QString error;      // why it was not written
};

struct TImportResult {
    QList<TImportRow> rows;
    int imported() const;
    int failed() const;
    bool ok() const { return failed() == 0; }
    // "第3行【张三】：..." for every failed row, one line each.
    QString failureLines() const;
};

// Moves every staged row into XToSchool through list (the admission list's query, opened when
// closed): the paired fields receive the staged values; ClassID and StudentNo take their defaults.
// Each row is its own unit of work: written in a transaction and removed from the staging table
// only when written; a row that fails stays staged and the import goes on with the next one.
// progress(done) is called after every row.
TImportResult ImportStagedRows(ds::MemTable& staging, db::Query& list, const QList<TImportPair>& pairs,
                               const std::function<void(int)>& progress = {});

// The import button of both windows: runs ImportStagedRows with progress shown on bar, stores the
// outcome in last (left as it was when the admission list does not open), calls changed() and
// reports; focus goes to onSuccess when every row was written.
void RunStagedImport(ds::MemTable& staging, db::Query& list, const QList<TImportPair>& pairs,
                     QProgressBar* bar, QWidget* onSuccess, TImportResult& last,
                     const std::function<void()>& changed);

// The title of the trial run's and the import's message boxes.
QString ImportTitle();

} // namespace rolvane
