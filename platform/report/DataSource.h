#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

// What a field holds, as far as printing cares: masks format numbers and dates differently.
enum class FieldType { Unknown, String, Integer, AutoIncrement, Float, Currency, Bcd, Boolean, Date, Time, DateTime };

bool isNumeric(FieldType t);

// The rows a report prints. Random access by row number; the engine walks the rows in ascending order
// and reads every field it needs of a row before it moves on, so an adapter over a cursor-based dataset
// may position its cursor on the asked row (first, then next) and answer from the current record.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual int rowCount() const = 0;
    // The value of a field by name (case-insensitive); an unknown field or row gives an invalid QVariant.
    virtual QVariant value(int row, const QString& field) const = 0;
    // The field's type; Unknown lets the value's own QVariant type decide how it is shown.
    virtual FieldType fieldType(const QString& field) const { (void)field; return FieldType::Unknown; }
};

// Rows held in memory, for tests and small fixed reports.
class VectorDataSource : public DataSource {
public:
    VectorDataSource() = default;
    VectorDataSource(const QStringList& fields, std::vector<std::vector<QVariant>> rows,
                     const std::vector<FieldType>& types = {});

    void setFields(const QStringList& fields, const std::vector<FieldType>& types = {});
    void addRow(std::vector<QVariant> row);

    int rowCount() const override { return int(rows_.size()); }
    QVariant value(int row, const QString& field) const override;
    FieldType fieldType(const QString& field) const override;

private:
    int indexOf(const QString& field) const;
    QStringList fields_;
    std::vector<FieldType> types_;
    QHash<QString, int> index_;
    std::vector<std::vector<QVariant>> rows_;
};

} // namespace report
