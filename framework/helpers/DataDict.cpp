/*
 * Turns data dictionary rows into grid columns and sort menus, and writes the layout back to those
 * rows. OpenDataDict binds the query to a table; BuildGridColumns later reopens it and applies a
 * window's rules from DictGridRulesFor, giving sortable rows a menu item that carries its column's
 * index. A click runs SortByMenuItem, which finds the column by title, sorts by its field and
 * moves the check marks by the carried index. The code value functions supply the pick lists.
 */
#include "framework/helpers/DataDict.h"

#include "framework/helpers/Helpers.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// A missing field and a null both read as 0, which the callers take as "not set": no pick list for
// FieldDataCode, no sort item for CanIndex.
int intOf(db::Dataset& d, const char* name)
{
    db::Field* f = d.findField(QString::fromLatin1(name));
    return f && !f->isNull() ? f->asInteger() : 0;
}

QString textOf(db::Dataset& d, const char* name)
{
    db::Field* f = d.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

bool isKeyName(const QString& fieldName)
{
    return fieldName.compare(QLatin1String("StudentNo"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
}

bool listed(const QStringList& names, const QString& fieldName)
{
    return names.contains(fieldName, Qt::CaseInsensitive);
}

void clearMenu(QMenu* menu)
{
    // Items the menu owns go with it.
    if (menu)
        menu->clear();
}

} // namespace

void OpenDataDict(db::Query& dict, const QString& tableName)
{
    // Closed first so that the open below runs the statement with the new table name.
    dict.close();
    dict.paramByName(QStringLiteral("ATableName")).setValue(tableName);
    dict.open();
}

TDictGridRules DictGridRulesFor(TDictGridWindow window, QToolButton* sortButton, QMenu* sortMenu)
{
    // The defaults already highlight StudentNo, so each case sets only what differs, and `<<` adds
    // Name beside StudentNo instead of replacing it.
    TDictGridRules r;
    r.sortButton = sortButton;
    r.sortMenu = sortMenu;
    switch (window) {
    case TDictGridWindow::Registry:
        r.keyColumnsAlways = true;
        r.readOnly = QStringList{QStringLiteral("Name")};
        r.dateCheck = true;
        break;
    case TDictGridWindow::Graduates:
        r.keyColumnsAlways = true;
        break;
    case TDictGridWindow::StudentQuery:
        r.keyColumnsAlways = true;
        r.highlighted << QStringLiteral("Name");
        break;
    case TDictGridWindow::ChangeQuery:
        r.highlighted << QStringLiteral("Name");
        break;
    case TDictGridWindow::DailyHub:
        r.highlighted << QStringLiteral("Name");
        r.sortButton = nullptr;
        r.sortMenu = nullptr;
        break;
    }
    return r;
}

void CheckDateText(db::Field& field, const QString& text)
{
    if (const auto d = text::parseDate(text.trimmed())) {
        field.setAsDate(*d);
        return;
    }
    ui::info(QStringLiteral("日期格式不对，请重新录入！"));
    field.clear();
}

void BuildGridColumns(ui::DBGrid* grid, db::Query& dict, const TDictGridRules& rules)
{
    if (!grid)
        return;
    QMenu* dropDown = nullptr;
    if (rules.sortButton) {
        dropDown = rules.sortButton->menu();
        if (!dropDown) {
            // Created on the first build and owned by the button; later builds find it through
            // menu() and refill it.
            dropDown = new QMenu(rules.sortButton);
            rules.sortButton->setMenu(dropDown);
        }
    }
    grid->clearColumns();
    // The old items must go with the old columns, because their tags are column indexes of the
    // previous build.
    clearMenu(dropDown);
    clearMenu(rules.sortMenu);
    // Reopening reads the rows afresh, including widths and positions saved since the last open;
    // the table name bound earlier still applies.
    dict.close();
    dict.open();

    db::Dataset* data = grid->dataset();
    db::Connection* codes = dict.connection();
    std::vector<ui::GridColumn> cols;
    const bool sorts = rules.sortButton || rules.sortMenu;
    for (dict.first(); !dict.eof(); dict.next()) {
        const QString fieldName = textOf(dict, "FieldName");
        const QString caption = textOf(dict, "FieldName_c");
        const bool visible = intOf(dict, "FieldVisibled") != 0;
        // `shown` wants FieldVisibled to be exactly 1 in a non-system row, while `visible` accepts
        // any nonzero value. A system row with FieldVisibled 1 and CanIndex set therefore gets a
        // sort item but, unless it is a key row, no column, and its tag stays -1.
        const bool shown = (intOf(dict, "SystemField") == 0 && intOf(dict, "FieldVisibled") == 1)
            || (rules.keyColumnsAlways && isKeyName(fieldName));
        int columnIndex = -1;
        if (shown) {
            ui::GridColumn c;
            c.fieldName = fieldName;
            c.title = caption;
            if (const int w = intOf(dict, "FieldColWidth"); w != -1)
                c.width = w;
            // Highlighting is tested first, so a name in both lists gets the key colour and title
            // font as well as being read-only.
            if (listed(rules.highlighted, fieldName)) {
                c.readOnly = true;
                c.color = ui::colorFromWin(KeyColumnColor);
                c.font = grid->titleFont();
            } else if (listed(rules.readOnly, fieldName)) {
                c.readOnly = true;
            }
            // The field type comes from the grid's dataset, not the dictionary: without a dataset,
            // or without that field in it, the column gets no date check. Time fields are left out
            // because CheckDateText accepts only dates.
            db::Field* f = data ? data->findField(fieldName) : nullptr;
            if (rules.dateCheck && f && db::isDateType(f->dataType()) && f->dataType() != db::FieldType::Time)
                c.setText = CheckDateText;
            if (rules.codePickLists)
                c.pickList = CodeValuesOfKind(codes, intOf(dict, "FieldDataCode"));
            // Counts columns, not dictionary rows: if the second of three rows is not shown, the
            // third row's column gets index 1.
            columnIndex = int(cols.size());
            cols.push_back(std::move(c));
        }
        if (sorts && intOf(dict, "CanIndex") != 0 && visible) {
            const QString hint = QStringLiteral("对数据按 [") + caption + QStringLiteral("] 排序。");
            for (QMenu* m : {dropDown, rules.sortMenu}) {
                if (!m)
                    continue;
                QAction* a = m->addAction(caption);
                a->setStatusTip(hint);
                a->setToolTip(hint);
                a->setData(columnIndex);
                // Grid, button and menu are captured as plain pointers, so they must still exist
                // whenever an item is triggered. With m as context, the connection ends when that
                // menu is destroyed.
                QObject::connect(a, &QAction::triggered, m, [grid, button = rules.sortButton, menu = rules.sortMenu, a] {
                    SortByMenuItem(grid, button, menu, a);
                });
            }
        }
    }
    dict.first();
    grid->setColumns(std::move(cols));
    // Grouping comes after the loop because it takes in only the items already in the menu.
    if (rules.sortButton)
        SetDropdownRadio(rules.sortButton);
    if (rules.sortMenu)
        SetMenuRadio(rules.sortMenu);
}

void SaveGridLayout(const ui::DBGrid* grid, db::Dataset& dict)
{
    if (!grid || !dict.active())
        return;
    ui::WaitCursor wait;
    for (int i = 0; i < grid->columnCount(); ++i) {
        // Rows are found by field name, so the dictionary's own row order doesn't matter; a grid
        // column without a dictionary row is skipped.
        if (!dict.locate(QStringLiteral("FieldName"), grid->columnFieldName(i), db::Dataset::CaseInsensitive))
            continue;
        // Each row is posted by itself, so an exception midway leaves the earlier columns already
        // posted.
        dict.edit();
        dict.fieldByName(QStringLiteral("FieldIndex")).setAsInteger(i);
        dict.fieldByName(QStringLiteral("FieldColWidth")).setAsInteger(grid->columnWidth(i));
        dict.post();
    }
}

void SortByMenuItem(ui::DBGrid* grid, QToolButton* button, QMenu* menu, const QAction* item)
{
    if (!grid || !item)
        return;
    // Matched by title because the item's tag is the index from build time, which stops fitting
    // once columns change places. If two columns share a title, the first one wins.
    int column = -1;
    for (int i = 0; i < grid->columnCount() && column < 0; ++i)
        if (grid->columnTitle(i) == item->text())
            column = i;
    db::Dataset* data = grid->dataset();
    if (column < 0 || !data)
        return;
    const QString fieldName = grid->columnFieldName(column);
    if (auto* table = dynamic_cast<ds::MemTable*>(data))
        table->setIndexFieldNames(fieldName);
    else
        data->setSort(fieldName);
    // Reached only after a sort was set, and updates both menus whichever one was clicked, so they
    // show the same choice.
    CheckItemsByTag(button, menu, item->data().toInt());
}

QStringList CodeValuesOfKind(db::Connection* connection, int kindId)
{
    QStringList out;
    if (!connection || kindId <= 0)
        return out;
    // Two steps: the marker row with this ID yields the type's name, then the rows sharing that
    // name yield the values. The marker row carries the same type name and must be filtered out
    // below, or it would show up as a choice.
    const QVariant type = connection->scalar(
        QStringLiteral("Select CodeTypeName from XCodeData where ID=:AID and CodeValue='#Keep Kind#'"), {{"AID", kindId}});
    if (type.isNull())
        return out;
    db::Query q(connection);
    q.sql().add(QStringLiteral("Select CodeValue from XCodeData"));
    q.sql().add(QStringLiteral("where CodeTypeName =:ACodeTypeName and CodeValue <> '#Keep Kind#'"));
    q.sql().add(QStringLiteral("order by ID"));
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(type.toString());
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

QStringList CodeValuesForCaption(db::Connection* connection, db::Dataset& dict, const QString& caption)
{
    if (!dict.active())
        return {};
    const QVariant kind = dict.lookup(QStringLiteral("FieldName_c"), caption, QStringLiteral("FieldDataCode"));
    // Null covers both a caption without a row and a row without a code type; a stored 0 is turned
    // away inside CodeValuesOfKind.
    return kind.isNull() ? QStringList() : CodeValuesOfKind(connection, kind.toInt());
}
