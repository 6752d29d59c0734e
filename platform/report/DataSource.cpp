#include "platform/report/DataSource.h"

namespace report {

bool isNumeric(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::AutoIncrement:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

VectorDataSource::VectorDataSource(const QStringList& fields, std::vector<std::vector<QVariant>> rows,
                                   const std::vector<FieldType>& types)
    : rows_(std::move(rows))
{
    setFields(fields, types);
}

void VectorDataSource::setFields(const QStringList& fields, const std::vector<FieldType>& types)
{
    fields_ = fields;
    types_ = types;
    types_.resize(fields.size(), FieldType::Unknown);
    index_.clear();
    for (int i = 0; i < fields.size(); ++i)
        index_.insert(fields[i].toLower(), i);
}

void VectorDataSource::addRow(std::vector<QVariant> row)
{
    rows_.push_back(std::move(row));
}

int VectorDataSource::indexOf(const QString& field) const
{
    return index_.value(field.toLower(), -1);
}

QVariant VectorDataSource::value(int row, const QString& field) const
{
    const int c = indexOf(field);
    if (row < 0 || row >= rowCount() || c < 0 || c >= int(rows_[size_t(row)].size()))
        return {};
    return rows_[size_t(row)][size_t(c)];
}

FieldType VectorDataSource::fieldType(const QString& field) const
{
    const int c = indexOf(field);
    return c < 0 ? FieldType::Unknown : types_[size_t(c)];
}

} // namespace report
