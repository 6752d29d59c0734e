#pragma once
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"

#include <QHash>
#include <utility>
#include <vector>

namespace report {

// The rows of a db::Dataset (a query or an in-memory table) as a report's data: the dataset's rows in
// their current order, read by position without moving its cursor. Blob fields print nothing.
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(const db::Dataset* dataset = nullptr) : ds_(dataset) {}

    // Not owned; must outlive the layouts that print it.
    void setDataset(const db::Dataset* dataset);
    const db::Dataset* dataset() const { return ds_; }

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    FieldType fieldType(const QString& field) const override;

    // How a field of the database layer prints.
    static FieldType typeOf(db::FieldType t);

private:
    int indexOf(const QString& field) const;
    const db::Dataset* ds_;
    mutable QHash<QString, int> index_; // lower-case name -> field index, for the field list seen
    mutable std::vector<std::pair<QString, int>> recent_; // names as asked, exactly
    mutable QStringList seen_;
};

} // namespace report
