/*
 * Builds and fills the in-memory table behind a wizard's value grid and shows the menu its values
 * are picked from. The layout comes first, then rows are appended and F2 is changed row by row;
 * the caller's building flag, read by the new-record hook, decides whether an insert survives.
 */
#include "framework/batch/ValueTable.h"

#include "platform/dataset/MemTable.h"

#include <QAction>
#include <QMenu>

namespace wizard {

QString skipValue() { return QStringLiteral("[此列不录入]"); }

void createValueTable(ds::MemTable& t, const bool& building, int valueBytes)
{
    t.close();
    t.clearFieldDefs();
    t.clearIndexes();
    t.setSizesInGbkBytes(true);
    t.addFieldDef(QStringLiteral("FID"), db::FieldType::AutoInc);
    t.addFieldDef(QStringLiteral("F1"), db::FieldType::String, 30);
    t.addFieldDef(QStringLiteral("F2"), db::FieldType::String, valueBytes);
    t.addFieldDef(QStringLiteral("F3"), db::FieldType::String, 30);
    t.addIndex(QStringLiteral("Index1"), QStringLiteral("FID"));
    t.createDataset();
    t.setIndexName(QStringLiteral("Index1"));
    // Captures the flag by reference, so the flag must outlive the hook, and its value at the
    // moment of the insert counts.
    t.onNewRecord = [&building](db::Dataset& d) {
        if (!building)
            d.cancel();
    };
}

void addValueRow(ds::MemTable& t, bool& building, const QString& f1, const QString& f2, const QString& f3)
{
    // Restoring the earlier value lets a caller hold the flag true across several calls.
    const bool was = building;
    building = true;
    t.append();
    t.fieldByName(QStringLiteral("F1")).setAsString(f1);
    t.fieldByName(QStringLiteral("F2")).setAsString(f2);
    t.fieldByName(QStringLiteral("F3")).setAsString(f3);
    t.post();
    building = was;
}

void pickValue(ds::MemTable& t, int row, const QString& text)
{
    if (row < 0 || row >= t.recordCount())
        return;
    // Record numbers start at 1, so row 0 is record 1.
    t.setRecNo(row + 1);
    t.edit();
    t.fieldByName(QStringLiteral("F2")).setAsString(text);
    t.post();
}
QString execChoiceMenu(QWidget* parent, const QStringList& items, const QPoint& at)
{
    QMenu menu(parent);
    for (const QString& s : items) {
        if (s.isEmpty())
            menu.addSeparator();
        else
            menu.addAction(s);
    }
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->text() : QString();
}

} // namespace wizard
