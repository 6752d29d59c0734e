#pragma once
#include "framework/batch/LMultIpt.h"

namespace db { class Query; }

namespace rolvane {

// The codes offered for a column: XCodeData rows of the type named like the column's title.
QStringList AdmissionCodeChoices(db::Query& codes, const QString& caption);

// "批量录入向导" of the admission list: the registry's wizard over the admission list's rows (each
// named by Name alone, Name never offered), every column picking from the code type named by its
// title. The values are written to XToSchool through the list's query reselected by the students'
// IDs, each student on its own; the list's statement is put back afterwards.
class TDCommentSetF : public ::TLMultIptF {
    Q_OBJECT
public:
    // grid: the admission grid (its columns are offered); list: its query. The grid stops
    // following the query while the wizard exists.
    TDCommentSetF(ui::DBGrid* grid, db::Query* list, QWidget* owner = nullptr);

protected:
    bool writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& ids) override;

private:
    db::Query* list_;
};

} // namespace rolvane
