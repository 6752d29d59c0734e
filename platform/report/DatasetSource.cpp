#include "platform/report/DatasetSource.h"

namespace report {

void DatasetSource::setDataset(const db::Dataset* dataset)
{
    ds_ = dataset;
    index_.clear();
    recent_.clear();
    seen_.clear();
}

int DatasetSource::rowCount() const
{
    if (!ds_ || !ds_->active())
        return 0;
    // A row being inserted is not part of what prints.
    return ds_->state() == db::Dataset::State::Insert ? ds_->recordCount() : ds_->rowCount();
}

int DatasetSource::indexOf(const QString& field) const
{
    if (!ds_)
        return -1;
    // Fields change when the dataset is reopened with other columns.
    if (seen_.size() != ds_->fieldCount() || (ds_->fieldCount() > 0 && seen_.first() != ds_->field(0).fieldName())) {
        index_.clear();
        recent_.clear();
        seen_ = ds_->fieldNames();
    }
    // Layouts ask by the same few names for every cell: an exact match needs no case folding.
    for (const auto& [name, index] : recent_)
        if (name == field)
            return index;
    const QString key = field.toLower();
    auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        recent_.push_back({field, *it});
        return *it;
    }
    const db::Field* f = ds_->findField(field);
    const int i = f ? f->index() : -1;
    index_.insert(key, i);
    recent_.push_back({field, i});
    return i;
}

QVariant DatasetSource::value(int row, const QString& field) const
{
    const int c = indexOf(field);
    if (c < 0 || row < 0 || row >= rowCount())
        return {};
    if (ds_->field(c).isBlob())
        return {};
    return ds_->valueAt(row, c);
}

FieldType DatasetSource::fieldType(const QString& field) const
{
    const int c = indexOf(field);
    return c < 0 ? FieldType::Unknown : typeOf(ds_->field(c).dataType());
}

FieldType DatasetSource::typeOf(db::FieldType t)
{
    using T = db::FieldType;
    switch (t) {
    case T::String:
    case T::FixedChar:
    case T::WideString:
    case T::Memo:
        return FieldType::String;
    case T::SmallInt:
    case T::Integer:
    case T::Word:
    case T::LargeInt:
        return FieldType::Integer;
    case T::AutoInc:
        return FieldType::AutoIncrement;
    case T::Float:
        return FieldType::Float;
    case T::Currency:
        return FieldType::Currency;
    case T::BCD:
        return FieldType::Bcd;
    case T::Boolean:
        return FieldType::Boolean;
    case T::Date:
        return FieldType::Date;
    case T::Time:
        return FieldType::Time;
    case T::DateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Unknown;
    }
}

} // namespace report
