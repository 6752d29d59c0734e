#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Dataset;

// The field types callers branch on, as the old data components reported them.
enum class FieldType {
    Unknown,
    String,     // Text(n), VarChar(n)
    FixedChar,  // Char(n)
    WideString, // NVarChar(n), NChar(n)
    Memo,       // Memo, LongText, Text without a width
    SmallInt,   // Short, SmallInt
    Integer,    // Int, Integer, Long
    Word,       // Byte, TinyInt
    LargeInt,   // BigInt
    AutoInc,    // Counter, AutoIncrement, IDENTITY, INTEGER PRIMARY KEY AUTOINCREMENT
    Float,      // Float, Double, Single, Real
    Currency,   // Currency, Money
    BCD,        // Numeric(p,s), Decimal(p,s)
    Boolean,    // Bit, YesNo, Logical (stored -1/0)
    Date,       // Date ('YYYY-MM-DD')
    Time,       // Time ('HH:MM:SS')
    DateTime,   // DateTime ('YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS')
    Blob,       // LongBinary, OLEObject, Blob, Binary
    Graphic,    // Image
};

bool isTextType(FieldType t);    // String, FixedChar, WideString, Memo
bool isIntegerType(FieldType t); // SmallInt, Integer, Word, LargeInt, AutoInc
bool isFloatType(FieldType t);   // Float, Currency, BCD
bool isDateType(FieldType t);    // Date, Time, DateTime
bool isBlobType(FieldType t);    // Blob, Graphic
QString fieldTypeName(FieldType t);

// A column's declared type read as a field type; `size` gets the text width (0 = none) or a BCD's scale.
FieldType fieldTypeFromDeclared(const QString& declared, int* size = nullptr);

// A value in the form it is stored in: QString, qlonglong, double, QByteArray or null. Dates become
// 'YYYY-MM-DD' (a QDate, or a QDateTime at midnight given to a Date field), date-times
// 'YYYY-MM-DD HH:MM:SS', booleans -1/0.
QVariant storageValue(FieldType t, const QVariant& value);

// What a field's definition says; datasets build their fields from these.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;              // text width in characters (or GBK bytes, below); BCD scale
    bool sizeInGbkBytes = false;
    bool required = false;     // NOT NULL without a default
    bool readOnly = false;
    bool key = false;          // part of the base table's primary key
    QString baseTable;         // where a query's column comes from (empty for an expression)
    QString baseColumn;
};

// One field of a dataset, owned by it. Reads see the current row (or the edit buffer while editing);
// writes need the dataset in Edit or Insert state.
class Field {
public:
    Field(Dataset& ds, int index, FieldDef def);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Dataset& dataset() const { return m_ds; }
    int index() const { return m_index; }
    const FieldDef& def() const { return m_def; }
    const QString& fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    bool isBlob() const { return isBlobType(m_def.type); }

    QString displayLabel() const { return m_label.isEmpty() ? m_def.name : m_label; }
    void setDisplayLabel(const QString& s) { m_label = s; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& s) { m_format = s; }
    int displayWidth() const { return m_width; }
    void setDisplayWidth(int w) { m_width = w; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool required() const { return m_required; }
    void setRequired(bool v) { m_required = v; }

    bool isNull() const;
    // QString, int/qlonglong, double, bool, QDate, QTime, QDateTime, QByteArray, or null. A DateTime
    // field holding a date without a time part gives a QDate (QVariant converts it to a QDateTime).
    QVariant value() const;
    QVariant oldValue() const; // the value as loaded (before the current edit)
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QString displayText() const; // with the display format; dates in the short date format
    // What a grid or a detail list shows for a blob that holds a value: a word, never the bytes.
    static QString blobDisplayText();

    // Converts to the field's type; a value the field cannot take raises db::Error.
    void setValue(const QVariant& v);
    void setAsString(const QString& s) { setValue(s); }
    void setAsInteger(qint64 v) { setValue(QVariant::fromValue(v)); }
    void setAsFloat(double v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDate(const QDate& d) { setValue(d); }
    void setAsDateTime(const QDateTime& d) { setValue(d); }
    void setAsBytes(const QByteArray& b) { setValue(b); }
    void clear() { setValue(QVariant()); }

    // The value converted for this field, or db::Error (used by setValue and by filters/locate).
    QVariant convert(const QVariant& v) const;
    // Text as the field shows a value of its type (no display format).
    QString textOf(const QVariant& v) const;
    QString displayTextOf(const QVariant& v) const;

private:
    friend class Dataset;
    Dataset& m_ds;
    int m_index;
    FieldDef m_def;
    QString m_label, m_format;
    int m_width = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
};

// Formats a date or date-time by an old-style mask ("yyyy-mm-dd", "yyyy年m月d日", "hh:nn:ss").
QString formatDateMask(const QDateTime& dt, const QString& mask);

} // namespace db
