#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Query; }

// The list of the dialogs that open an exam or a registration book: the first item asks for a new
// one (ID -1, picture 0), each further item is one row of the list's query (picture 1), holding its ID.
namespace markvane {

// A single-selection report list with the two pictures; `ok` is enabled while an item is selected,
// and a double-click on a selection runs `run`.
void SetUpOpenList(ui::ListView* list, QPushButton* ok, const QStringList& columns, const QList<int>& widths,
                   std::function<void()> run);

// The list afresh: the new-item, then one item per row of `rows` (opened when closed): caption
// `captionField`, further columns `subFields`, data the row's ID.
void FillOpenList(ui::ListView* list, const QString& newCaption, db::Query& rows, const QString& captionField,
                  const QStringList& subFields);

// The ID of the first selected item; -2 when none is selected.
int SelectedOpenID(const ui::ListView* list);

// Deleting the selected entry: never the new-item; one that is open is refused with `refusedOpen`;
// after `confirm` is answered Yes, `remove` runs under the hourglass, `rows` is read again and the
// item leaves the list. A failure shows its message and keeps the item.
struct OpenListDelete {
    QString refusedOpen;
    QString confirm;
    std::function<bool(int id)> isOpen;
    std::function<void(int id)> remove;
    db::Query* rows = nullptr;
};
void DeleteSelectedEntry(ui::ListView* list, QPushButton* ok, const OpenListDelete& d);

} // namespace markvane
