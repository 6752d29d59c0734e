#pragma once
#include "student/changes/KpTableQuery.h"

#include <array>
#include <vector>

namespace db {
class Query;
}

namespace rolvane {

// A table the status-change query offers: its entry (by its tag, the position) and the table.
struct SurprizeTable {
    const char* entry;
    const char* table;
};
const std::array<SurprizeTable, 14>& SurprizeTables();

// A grid column from the data dictionary, and whether it is offered for sorting.
struct DictColumn {
    QString fieldName;
    QString title;
    int width = -1; // -1: the grid's default
    bool canIndex = false;
};
// The dictionary rows of the table in FieldIndex order that are shown: SystemField 0 and
// FieldVisibled 1. Reads through the data module's dictionary query (closed afterwards).
std::vector<DictColumn> SurprizeColumns(db::Query& dictionary, const QString& table);

// "学生异动查询": the journal XUnconvty or one of the thirteen detail tables of the status changes,
// rows of the selected branch of the class tree, read-only, columns from the data dictionary.
class TDSurprizeF : public TKpTableQueryF {
    Q_OBJECT
public:
    explicit TDSurprizeF(QWidget* owner = nullptr);

    // The table entry of that tag: same node, that table's rows ordered by student number.
    void PickTable(int tag);
    // Rebuilds the grid's columns and the sort entries from the dictionary of the current table.
    void BuildColumns();

    QLabel* Panel1; // 〖caption〗
    ui::DBGrid* DBGrid1;
    std::array<QAction*, 14> TableEntries{};

protected:
    QString reportCaption() const override;
};

extern TDSurprizeF* DSurprizeF;

} // namespace rolvane
