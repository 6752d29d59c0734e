#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QString>
#include <QStringList>

namespace db { class Connection; class Dataset; class Field; class Query; }

// The data dictionary (XDataDict) and the list columns built from it.

// The colour of the highlighted key columns: red 228, green 230, blue 204.
constexpr qint64 KeyColumnColor = 13428452;

// Opens the dictionary query (the data module's LQyDataDict_TblInfo) on one table's rows.
void OpenDataDict(db::Query& dict, const QString& tableName);

// What a list window's columns follow.
struct TDictGridRules {
    // The StudentNo and Name rows give a column whatever SystemField and FieldVisibled say.
    bool keyColumnsAlways = false;
    // Read-only, in the key colour and the grid's title font.
    QStringList highlighted{QStringLiteral("StudentNo")};
    // Read-only only.
    QStringList readOnly;
    // Date and date-time columns take typed text only as a date ("日期格式不对，请重新录入！").
    bool dateCheck = false;
    // Columns whose row names a code type (FieldDataCode > 0) offer its codes as a pick list.
    bool codePickLists = false;
    // The two sort menus (null: the window does not sort). Their items run SortByMenuItem.
    QToolButton* sortButton = nullptr;
    QMenu* sortMenu = nullptr;
};

// The list windows built from the dictionary, each with its own rules.
enum class TDictGridWindow {
    Registry,     // TLStuMangF: StudentNo highlighted, Name read-only, date check, sorts
    Graduates,    // TLOverStuDF: StudentNo highlighted, sorts (the window makes the grid read-only)
    StudentQuery, // TDStuMangQyF: StudentNo and Name highlighted, sorts
    ChangeQuery,  // TDSurprizeF: shown rows only, StudentNo and Name highlighted, sorts
    DailyHub,     // TDSduMlgF: shown rows only, StudentNo and Name highlighted, no sorting
};
// The rules of a window; the sort menus are the window's own (ignored for the hub).
TDictGridRules DictGridRulesFor(TDictGridWindow window, QToolButton* sortButton = nullptr, QMenu* sortMenu = nullptr);

// Clears the grid's columns and both sort menus, reopens the dictionary rows and builds them anew:
// in FieldIndex order, one column per shown non-system row (the key rows too when the rules say so),
// titled FieldName_c, FieldColWidth as its width unless -1; one sort item per row with CanIndex and
// FieldVisibled set, tagged with its column's index; both menus then radio groups, the first checked.
void BuildGridColumns(ui::DBGrid* grid, db::Query& dict, const TDictGridRules& rules);

// Writes each grid column's position (from 0, display order) and width to the dictionary row of its
// field, under the hourglass. Rows without a column keep their values.
void SaveGridLayout(const ui::DBGrid* grid, db::Dataset& dict);

// Sorts the grid's dataset by the field of the column titled as the item and checks that item's tag
// in both menus; an item matching no column changes nothing.
void SortByMenuItem(ui::DBGrid* grid, QToolButton* button, QMenu* menu, const QAction* item);

// The set-text check of date columns: the text must parse as a date in the system's short date
// format, else "日期格式不对，请重新录入！" and the field is cleared.
void CheckDateText(db::Field& field, const QString& text);

// The code values of the code type whose marker row ("#Keep Kind#") has the ID kindId, in table
// order; empty for kindId <= 0 or a type that is gone.
QStringList CodeValuesOfKind(db::Connection* connection, int kindId);
// The code values for a column caption: the open dictionary row whose FieldName_c equals the
// caption gives the type; empty when no row matches or the row is free input.
QStringList CodeValuesForCaption(db::Connection* connection, db::Dataset& dict, const QString& caption);
