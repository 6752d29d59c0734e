#pragma once
#include <QString>
#include <QStringList>

class QPoint;
class QWidget;

namespace ds { class MemTable; }

// The value table of the batch input wizards: one row per offered column with the fields FID, F1
// (the column's caption), F2 (the value to set, skipValue() when the column is left alone) and F3
// (what identifies the column to the wizard).
namespace wizard {

QString skipValue(); // "[此列不录入]"

// Lays the table out afresh, F2 `valueBytes` GBK bytes wide. Rows come only from the wizard: an
// insert while `building` is false is cancelled at once.
void createValueTable(ds::MemTable& t, const bool& building, int valueBytes = 50);
// Appends the row (f1, f2, f3) and posts it.
void addValueRow(ds::MemTable& t, bool& building, const QString& f1, const QString& f2, const QString& f3);
// Puts text into F2 of the row (0-based) and posts it; a row out of range is ignored.
void pickValue(ds::MemTable& t, int row, const QString& text);
// Shows items as a menu at `at` (an empty item is a separator) and returns the chosen text, or an
// empty text when none was chosen.
QString execChoiceMenu(QWidget* parent, const QStringList& items, const QPoint& at);

} // namespace wizard
