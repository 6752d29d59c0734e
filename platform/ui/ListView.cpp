/*
 * Shows one list of items as large icons or as a table, with a thin model between the items and
 * two Qt views. The items, columns and flags live in the list widget; the model keeps no copy and
 * reads them on request, so a change of rows must run between the model's begin and end calls or
 * the views go stale. Both views share model and selection, so switching style keeps what is
 * selected. Edits come back through setData() to finishEdit(). A drag carries its source list's
 * address, and by default the drop moves that list's selection.
 */
#include "platform/ui/ListView.h"
#include "platform/ui/Widths.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QStackedLayout>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <cstring>

namespace ui {

// ---- ListModel

ListModel::ListModel(ListView* owner) : QAbstractTableModel(owner), owner_(owner) {}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a row, and rows have no children. Otherwise the tree
    // view would find the whole list again beneath each item.
    return parent.isValid() ? 0 : owner_->count();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    // At least one column even before setColumns(), because captions live in column 0 and a model
    // without columns would show nothing.
    return parent.isValid() ? 0 : std::max<int>(1, int(owner_->columns_.size()));
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= owner_->count())
        return {};
    const ListItem& it = owner_->item(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return col == 0 ? it.caption : it.subItem(col - 1);
    case Qt::DecorationRole:
        if (col == 0 && it.imageIndex >= 0 && it.imageIndex < owner_->images_.size())
            return owner_->images_.at(it.imageIndex);
        return {};
    case Qt::CheckStateRole:
        if (col == 0 && owner_->checkBoxes_)
            return it.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0)
        return false;
    const int row = index.row();
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        owner_->item(row).checked = on;
        emit dataChanged(index, index, {role});
        emit owner_->itemCheckChanged(row, on);
        return true;
    }
    if (role == Qt::EditRole)
        return owner_->finishEdit(row, value.toString());
    return false;
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < owner_->columns_.size())
        return owner_->columns_.at(section);
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // An invalid index stands for the blank area of the view, which must take drops too so that
    // items can be dropped past the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (owner_->dragEnabled_)
        f |= Qt::ItemIsDragEnabled;
    if (index.column() == 0) {
        if (owner_->captionEditing_)
            f |= Qt::ItemIsEditable;
        if (owner_->checkBoxes_)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

Qt::DropActions ListModel::supportedDropActions() const { return Qt::MoveAction; }
Qt::DropActions ListModel::supportedDragActions() const { return Qt::MoveAction; }
QStringList ListModel::mimeTypes() const { return {QString::fromLatin1(ListView::MimeType)}; }

QMimeData* ListModel::mimeData(const QModelIndexList&) const
{
    // Records which list the drag began in, not which rows: the indexes are ignored, and the
    // default drop reads the source's selection when it happens.
    auto* m = new QMimeData;
    const quintptr src = reinterpret_cast<quintptr>(owner_);
    m->setData(QString::fromLatin1(ListView::MimeType),
               QByteArray(reinterpret_cast<const char*>(&src), sizeof src));
    return m;
}

ListView* ListView::dragSourceOf(const QMimeData* data)
{
    if (!data)
        return nullptr;
    const QByteArray b = data->data(QString::fromLatin1(ListView::MimeType));
    if (b.size() != sizeof(quintptr))
        return nullptr;
    quintptr p;
    std::memcpy(&p, b.constData(), sizeof p);
    return reinterpret_cast<ListView*>(p);
}

bool ListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return owner_->acceptsFrom(ListView::dragSourceOf(data));
}

bool ListModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent)
{
    ListView* src = ListView::dragSourceOf(data);
    if (!owner_->acceptsFrom(src))
        return false;
    // A drop between rows arrives with row set; a drop onto an item arrives with row -1 and that
    // item as parent. On blank space neither is set and target stays -1, which moveRows() takes as
    // the end.
    int target = row;
    if (target < 0 && parent.isValid())
        target = parent.row();
    owner_->dropFrom(src, target);
    return false; // the items were moved by us; the view must not remove anything
}

// ---- ListView

ListView::ListView(QWidget* parent) : QWidget(parent)
{
    model_ = new ListModel(this);
    selection_ = new QItemSelectionModel(model_, this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    icons_ = new QListView(this);
    icons_->setViewMode(QListView::IconMode);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setWordWrap(true);
    icons_->setIconSize(QSize(32, 32));
    icons_->setGridSize(QSize(96, 72));
    // setModel() gives a view a selection model of its own, so the shared one has to be set after
    // it, here and for the table.
    icons_->setModel(model_);
    icons_->setSelectionModel(selection_);

    report_ = new QTreeView(this);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setModel(model_);
    report_->setSelectionModel(selection_);
    report_->header()->setStretchLastSection(false);

    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(icons_), static_cast<QAbstractItemView*>(report_)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        v->setDragDropMode(QAbstractItemView::DragDrop);
        // setDragDropMode() itself switches dragging and dropping on, so these two lines must
        // follow it; setDragEnabled() and acceptDropsFrom() turn them on later.
        v->setDragEnabled(false);
        v->setAcceptDrops(false);
        v->setDropIndicatorShown(true);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { emit itemDoubleClicked(i.row()); });
        connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit itemClicked(i.row()); });
    }
    // The first widget added becomes the stack's current one, which matches the initial
    // ViewStyle::Icon.
    stack_->addWidget(icons_);
    stack_->addWidget(report_);
    connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { emit selectionChanged(); });
    connect(selection_, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentChanged(cur.isValid() ? cur.row() : -1); });
}

ListView::~ListView() = default;

QAbstractItemView* ListView::view() const
{
    return style_ == ViewStyle::Icon ? static_cast<QAbstractItemView*>(icons_) : static_cast<QAbstractItemView*>(report_);
}

void ListView::setViewStyle(ViewStyle s)
{
    style_ = s;
    stack_->setCurrentWidget(view());
}

void ListView::setColumns(const QStringList& captions, const QList<int>& widths)
{
    // The column count may change, so the model is reset. That rebuilds the header's sections, so
    // widths are applied after endResetModel().
    model_->beginResetModel();
    columns_ = captions;
    widths_ = widths;
    model_->endResetModel();
    for (int i = 0; i < captions.size(); ++i) {
        if (i < widths.size())
            setColumnWidth(i, widths.at(i));
        else
            report_->setColumnWidth(i, std::max(report_->columnWidth(i), titleWidth(*report_->header(), captions.at(i))));
    }
}

// Widths are pixels of the old font, scaled as the grids scale theirs (ui/Widths.h).
void ListView::setColumnWidth(int column, int width)
{
    int px = scaledWidth(width, widthScale(report_->font()));
    // A positive width is raised until the title fits; zero or less skips this minimum.
    if (width > 0)
        px = std::max(px, titleWidth(*report_->header(), columns_.value(column)));
    report_->setColumnWidth(column, px);
}

QSize ListView::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (style_ != ViewStyle::Report || report_->header()->isHidden())
        return hint;
    int columns = 0;
    for (int i = 0; i < int(columns_.size()); ++i)
        if (!report_->isColumnHidden(i))
            columns += report_->columnWidth(i);
    // Room beyond the columns: both frame edges, a vertical scroll bar and 2 spare pixels. With
    // columns of 300, a frame of 1 and a scroll bar of 16 the width is at least 320.
    const int chrome = 2 * report_->frameWidth() + report_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    hint.setWidth(std::max(hint.width(), columns + chrome));
    return hint;
}

int ListView::columnWidth(int column) const
{
    return unscaledWidth(report_->columnWidth(column), widthScale(report_->font()));
}
void ListView::setIconSize(const QSize& s) { icons_->setIconSize(s); }

int ListView::addItem(ListItem it)
{
    insertItem(count(), std::move(it));
    // Counted again after the insert because a placeholder may have gone: with one showing,
    // count() passes row 1 but the item ends up at row 0.
    return count() - 1;
}

void ListView::insertItem(int row, ListItem it)
{
    if (placeholder_) {
        placeholder_ = false;
        // The caller's row counts the placeholder at row 0, so it drops by one as the placeholder
        // goes.
        if (row > 0)
            --row;
        removeItem(0);
    }
    row = std::clamp(row, 0, count());
    model_->beginInsertRows({}, row, row);
    items_.insert(items_.begin() + row, std::make_unique<ListItem>(std::move(it)));
    model_->endInsertRows();
}

void ListView::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    model_->beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    model_->endRemoveRows();
    if (items_.empty())
        placeholder_ = false;
}

ListItem ListView::takeItem(int row)
{
    // Moves the contents out before the row goes, since removeItem() destroys the ListItem. A bad
    // row throws from item() before anything has changed.
    ListItem it = std::move(item(row));
    removeItem(row);
    return it;
}

void ListView::clear()
{
    // A reset also empties the selection model, which does so without emitting its change signals.
    model_->beginResetModel();
    items_.clear();
    placeholder_ = false;
    model_->endResetModel();
}

void ListView::itemChanged(int row)
{
    if (row >= 0 && row < count())
        emit model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
}

void ListView::setPlaceholder(const QString& text)
{
    clear();
    ListItem it;
    it.caption = text;
    insertItem(0, std::move(it));
    // Set last: with the flag already up, insertItem() would take the new row for a real item and
    // clear the flag.
    placeholder_ = true;
}

bool ListView::hasPlaceholder() const { return placeholder_; }

void ListView::setMultiSelect(bool on)
{
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    icons_->setSelectionMode(mode);
    report_->setSelectionMode(mode);
}

void ListView::setCheckBoxes(bool on)
{
    checkBoxes_ = on;
    refreshAll();
}

void ListView::refreshAll()
{
    if (count() > 0)
        emit model_->dataChanged(model_->index(0, 0), model_->index(count() - 1, model_->columnCount() - 1));
}

QList<int> ListView::selectedRows() const
{
    // Read from the selection's ranges in one pass: the model's row test walks every range for every
    // row, quadratic when a sort has scattered the selection over thousands of ranges.
    const int n = count();
    const int lastColumn = model_->columnCount() - 1;
    std::vector<char> on(size_t(n), 0);
    for (const QItemSelectionRange& r : selection_->selection()) {
        if (!r.isValid() || r.parent().isValid())
            continue;
        const int top = std::max(r.top(), 0), bottom = std::min(r.bottom(), n - 1);
        // Rows are selected whole; a range over part of the columns counts only as the model says.
        const bool whole = r.left() <= 0 && r.right() >= lastColumn;
        for (int row = top; row <= bottom; ++row)
            if (!on[size_t(row)] && (whole || selection_->isRowSelected(row, {})))
                on[size_t(row)] = 1;
    }
    // Walking the marks upward gives ascending rows without duplicates, whatever order the ranges
    // came in: 5-6 and 1-2 give 1, 2, 5, 6.
    QList<int> rows;
    for (int row = 0; row < n; ++row)
        if (on[size_t(row)])
            rows << row;
    return rows;
}

void ListView::setSelected(int row, bool on)
{
    if (row < 0 || row >= count())
        return;
    // Leaves the other rows as they are, even under single selection, since that mode binds the
    // views and not the selection model.
    selection_->select(model_->index(row, 0), (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                                  | QItemSelectionModel::Rows);
}

void ListView::setSelectedRows(const QList<int>& rows)
{
    // One selection of ranges: selecting row by row merges each into the model's ranges, quadratic in
    // the rows for a list of every student.
    QItemSelection sel;
    const int last = model_->columnCount() - 1;
    for (qsizetype i = 0; i < rows.size();) {
        // Gathers a run of consecutive rows: 2, 3, 4, 8 becomes the ranges 2-4 and 8-8. A run
        // reaching outside the list is left out whole, so callers must pass rows that exist.
        const int first = rows.at(i);
        int end = first;
        while (++i < rows.size() && rows.at(i) == end + 1)
            ++end;
        if (first >= 0 && end < count())
            sel.append(QItemSelectionRange(model_->index(first, 0), model_->index(end, std::max(last, 0))));
    }
    // The ranges span every column already: with the Rows flag the model would widen them again and
    // merge each into the others, quadratic in the ranges.
    selection_->select(sel, QItemSelectionModel::ClearAndSelect);
}

void ListView::selectAll()
{
    if (count() == 0)
        return;
    selection_->select(QItemSelection(model_->index(0, 0), model_->index(count() - 1, model_->columnCount() - 1)),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListView::clearSelection() { selection_->clearSelection(); }

int ListView::currentRow() const
{
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ListView::setCurrentRow(int row)
{
    if (row < 0 || row >= count()) {
        selection_->clearCurrentIndex();
        return;
    }
    selection_->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListView::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex i = view()->indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

void ListView::editCaption(int row)
{
    if (!captionEditing_ || row < 0 || row >= count())
        return;
    if (onEditing && !onEditing(row))
        return;
    view()->edit(model_->index(row, 0));
}

void ListView::commitPendingEdit()
{
    // the captions' editors are the only widgets the view puts on its viewport
    QAbstractItemView* v = view();
    for (QWidget* editor : v->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible())
            continue;
        // Commit comes before close, because closing releases the editor and its text. The
        // delegate hands the text to setData(), so finishEdit() and its onEdited hook run as
        // usual. Both slots are protected, hence the calls by name.
        QMetaObject::invokeMethod(v, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(v, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

bool ListView::finishEdit(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return false;
    QString t = text;
    if (onEdited && !onEdited(row, t))
        return false;
    item(row).caption = t;
    itemChanged(row);
    return true;
}

void ListView::setDragEnabled(bool on)
{
    // The model's flags() reads dragEnabled_ while each view has its own switch, and a drag needs
    // both.
    dragEnabled_ = on;
    icons_->setDragEnabled(on);
    report_->setDragEnabled(on);
}

void ListView::acceptDropsFrom(ListView* source)
{
    if (!acceptsFrom(source))
        dropSources_.push_back(source);
    icons_->setAcceptDrops(true);
    report_->setAcceptDrops(true);
    icons_->viewport()->setAcceptDrops(true);
    report_->viewport()->setAcceptDrops(true);
}

bool ListView::acceptsFrom(const ListView* source) const
{
    return source && std::find(dropSources_.begin(), dropSources_.end(), source) != dropSources_.end();
}

void ListView::dropFrom(ListView* source, int targetRow)
{
    if (!acceptsFrom(source))
        return;
    if (onDrop) {
        onDrop(source, targetRow);
        return;
    }
    if (source == this)
        moveRows(selectedRows(), targetRow);
    else
        source->moveSelectedTo(*this);
}

void ListView::moveRows(const QList<int>& rows, int targetRow)
{
    if (rows.isEmpty())
        return;
    if (targetRow < 0 || targetRow > count())
        targetRow = count();
    // Dropping onto one of the moved rows changes nothing, since that row cannot also mark the
    // place to insert.
    if (rows.contains(targetRow))
        return;
    std::vector<std::unique_ptr<ListItem>> moved;
    int before = 0; // moved rows that stood above the target
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const int r = rows.at(i);
        if (r < targetRow)
            ++before;
        // Runs from the bottom and puts each item in front, so moved keeps the list's order.
        // Emptied slots stay until the erase below, which keeps the remaining row numbers valid.
        // Access is unchecked: rows must exist and occur once.
        moved.insert(moved.begin(), std::move(items_[size_t(r)]));
    }
    model_->beginResetModel();
    std::erase_if(items_, [](const std::unique_ptr<ListItem>& p) { return !p; });
    // Taking out rows above the target shifts it up. Moving rows 1 and 3 before 4 in A B C D E
    // leaves A C E; before is 2, so at starts at 2 and the result is A C B D E.
    int at = targetRow - before;
    for (auto& m : moved)
        items_.insert(items_.begin() + at++, std::move(m));
    model_->endResetModel();
    // The reset dropped the selection, so the moved items are selected again at their new rows.
    for (int r = targetRow - before; r < at; ++r)
        setSelected(r, true);
}

void ListView::moveSelectedTo(ListView& target)
{
    const QList<int> rows = selectedRows();
    // Copies first and removes afterwards; the copy shares the data block, so it outlives the
    // source's item. A placeholder is skipped in both loops.
    for (int r : rows)
        if (!(placeholder_ && r == 0))
            target.addItem(item(r));
    // From the bottom up, so that removing one row does not shift those still to go.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (!(placeholder_ && rows.at(i) == 0))
            removeItem(rows.at(i));
}

} // namespace ui
