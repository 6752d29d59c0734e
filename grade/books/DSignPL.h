#pragma once
#include "framework/batch/LMultIpt.h"

namespace markvane {

class TDSignMangF;

// "批量录入向导" of the registration workbench: picks candidates of the listed unit, then a value
// per editable column of the workbench's grid, and writes them into the book's rows at once.
class TDSignPLF : public ::TLMultIptF {
    Q_OBJECT
public:
    explicit TDSignPLF(TDSignMangF* owner);

    // The registration category set in this wizard, which decides the wishes offered.
    QString SignTypeValue() const;
    // A column's pick list, or for a wish the codes of SignTypeValue (none without one); then the
    // marker, after a separator when there is something before it.
    QStringList CodeChoices(int row) override;

protected:
    bool writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& ids) override;

private:
    QString valueOf(int row, const char* field) const;
    TDSignMangF* owner_;
};

} // namespace markvane
