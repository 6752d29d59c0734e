#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

// Readers of the tables that admitted students are imported from: a table of an Access database,
// a Paradox table file, a dBase/FoxPro table file.
//
// A table is read completely when it opens and the file is closed again, so nothing stays locked
// while the user pairs fields; the source tables of an import are a few thousand rows at most.
// Values: texts QString, whole numbers qlonglong, other numbers and currency double, logicals
// bool, dates QDate, date-times QDateTime, times QTime, binary data QByteArray; an empty value
// is a null QVariant.
namespace legacy {

// Every failure: a text users can read (Chinese), naming the file.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

enum class Kind { Access = 1, Paradox = 2, FoxPro = 3 };

enum class FieldType { String, Memo, Integer, Float, Currency, Boolean, Date, Time, DateTime, AutoInc, Blob };

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;     // width in the file (characters of a text, bytes otherwise), 0 when not known
    int decimals = 0; // for dBase numbers
};

class Table {
public:
    virtual ~Table() = default;

    // Opens a table. Access: `table` names one of tableNames(), empty opens the first user table.
    // Paradox, FoxPro: the file is the table, `table` is ignored. Throws Error; a failed open
    // leaves the table closed.
    void open(const QString& path, const QString& table = {});
    void close();
    bool isOpen() const { return open_; }

    // The tables of the open file: Access its user tables (system tables left out), the others
    // the file's name up to its first ".".
    const QStringList& tableNames() const { return tables_; }
    const QString& tableName() const { return table_; }

    const QList<Field>& fields() const { return fields_; }
    QStringList fieldNames() const;
    int rowCount() const { return int(rows_.size()); }

    // The rows in table order (deleted rows left out). next() gives the row after the last one
    // given and false after the last row; rewind() starts again at the first.
    bool next(QVariantList& row);
    void rewind() { pos_ = 0; }
    const QList<QVariantList>& rows() const { return rows_; }

protected:
    // Reads the whole table into tables_, table_, fields_ and rows_; throws Error.
    virtual void load(const QString& path, const QString& table) = 0;

    QStringList tables_;
    QString table_;
    QList<Field> fields_;
    QList<QVariantList> rows_;

private:
    bool open_ = false;
    int pos_ = 0;
};

// A reader for a source kind (1 Access, 2 Paradox, 3 FoxPro); null for any other number.
std::unique_ptr<Table> makeTable(Kind kind);
std::unique_ptr<Table> makeTable(int kind);

// The table a Paradox or FoxPro file holds: its file name up to the first ".".
QString tableNameOfFile(const QString& path);

// Reads a file whole, or throws the Error for a missing or unreadable one.
QByteArray readWholeFile(const QString& path);

// The name of an open table's file as messages show it.
QString shownName(const QString& path);

} // namespace legacy
