/*
 * Drives a list whose row 0 stands for a new entry and whose further rows each hold a database ID.
 * SetUpOpenList comes first, FillOpenList then loads the rows, and SelectedOpenID and
 * DeleteSelectedEntry read the ID back from the selected item. Results are plain numbers: -1 for
 * the new entry, -2 for no usable selection.
 */
#include "grade/exams/OpenList.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QPushButton>
#include <QStyle>

namespace markvane {

namespace {
int idOf(const ui::ListItem& it) { return it.data ? *it.dataAs<int>() : -2; }
} // namespace

void SetUpOpenList(ui::ListView* list, QPushButton* ok, const QStringList& columns, const QList<int>& widths,
                   std::function<void()> run)
{
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setColumns(columns, widths);
    QStyle* style = list->style();
    list->setImages({style->standardIcon(QStyle::SP_FileDialogNewFolder),
                     style->standardIcon(QStyle::SP_FileDialogDetailedView)});
    ok->setDefault(true);
    // Nothing is selected at the start; from here on selectionChanged keeps the button in step.
    ok->setEnabled(false);
    QObject::connect(list, &ui::ListView::selectionChanged, ok, [list, ok] { ok->setEnabled(list->selectedCount() > 0); });
    QObject::connect(list, &ui::ListView::itemDoubleClicked, ok, [list, run = std::move(run)](int) {
        if (list->selectedCount() > 0)
            run();
    });
}

void FillOpenList(ui::ListView* list, const QString& newCaption, db::Query& rows, const QString& captionField,
                  const QStringList& subFields)
{
    list->clear();
    ui::ListItem first;
    first.caption = newCaption;
    first.imageIndex = 0;
    first.data = std::make_shared<int>(-1);
    list->addItem(first);
    // A query that is already open is read as it stands, without a requery, so code that changes
    // the table must refresh it. It stays open afterwards.
    if (!rows.active())
        rows.open();
    for (rows.first(); !rows.eof(); rows.next()) {
        ui::ListItem it;
        it.caption = rows.fieldByName(captionField).asString();
        for (const QString& f : subFields)
            it.subItems << rows.fieldByName(f).asString();
        it.imageIndex = 1;
        it.data = std::make_shared<int>(rows.fieldByName(QStringLiteral("ID")).asInteger());
        list->addItem(it);
    }
}

int SelectedOpenID(const ui::ListView* list)
{
    const QList<int> rows = list->selectedRows();
    return rows.isEmpty() ? -2 : idOf(list->item(rows.first()));
}

void DeleteSelectedEntry(ui::ListView* list, QPushButton* ok, const OpenListDelete& d)
{
    const QString title = QStringLiteral("提示");
    const QList<int> rows = list->selectedRows();
    // Row 0 is recognised by its position, so FillOpenList must keep adding the new entry first.
    if (rows.isEmpty() || rows.first() == 0)
        return;
    const int row = rows.first();
    const int id = idOf(list->item(row));
    if (d.isOpen && d.isOpen(id)) {
        ui::info(d.refusedOpen, title);
        return;
    }
    if (!ui::ask(d.confirm, title))
        return;
    try {
        ui::WaitCursor wait;
        // The item leaves the list last: an exception from the removal or the requery skips that
        // step and goes to the handler.
        d.remove(id);
        if (d.rows)
            d.rows->requery();
        list->removeItem(row);
        // Removing the item can change the selection, so the button is set from the current count.
        ok->setEnabled(list->selectedCount() > 0);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

} // namespace markvane
