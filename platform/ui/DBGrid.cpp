/*
 * Keeps the view's cursor and the dataset's current record in step, and carries typed text into
 * the record. A move in the view reaches the dataset through currentChanged(), a move of the
 * dataset reaches the view through followDataset(), and m_syncing stops one from setting off the
 * other. An editor's text passes through the delegate to the model, which remembers a refused cell
 * until takeRefusedCell() collects it. Public column numbers go through logical() before they
 * reach the model or the header. The model holds unscaled widths, the header scaled ones.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/Field.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Widths.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QValidator>

namespace ui {

namespace {

// Refuses text longer than a width counted in GBK bytes, so a double-byte character is never split.
class GbkWidthValidator : public QValidator {
public:
    GbkWidthValidator(int bytes, QObject* parent) : QValidator(parent), m_bytes(bytes) {}
    State validate(QString& input, int&) const override
    {
        // Invalid, not Intermediate, makes the line edit drop the keystroke at once. With a width
        // of 4, two Chinese characters or four Latin letters fit, and one more of either is
        // refused.
        return text::gbkLength(input) <= m_bytes ? Acceptable : Invalid;
    }

private:
    int m_bytes;
};

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

bool refusedByFilter(const GridColumn& c, const QKeyEvent* k)
{
    // Keys without text and Ctrl or Alt shortcuts are let through, and below only printable
    // characters are tested, so Backspace and the like work whatever the filter says.
    if (!c.keyFilter || k->text().isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    for (const QChar ch : k->text())
        if (ch.isPrint() && !c.keyFilter(ch))
            return true;
    return false;
}

} // namespace

// Editors of the grid: a line, or a drop-down for a column with a pick list; both limited to the
// field's width and the column's key filter. Enter takes the text into the row and moves on.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const GridColumn& c = m_grid->m_model->column(index.column());
        m_grid->m_model->takeRefusedCell(nullptr, nullptr); // a new edit: an older refusal is over
        QWidget* editor;
        QLineEdit* line;
        if (!c.pickList.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(c.pickList);
            combo->setMaxVisibleItems(std::max(1, c.dropDownRows));
            combo->setInsertPolicy(QComboBox::NoInsert);
            // The list drops down as wide as its longest item, however narrow the column.
            int widest = 0;
            for (const QString& item : c.pickList)
                widest = std::max(widest, combo->fontMetrics().horizontalAdvance(item));
            combo->view()->setMinimumWidth(widest + 2 * combo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 24);
            line = combo->lineEdit();
            editor = combo;
        } else {
            line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
        }
        // setMaxLength() counts characters, so a field sized in GBK bytes needs the validator
        // instead. Memo fields and fields of size 0 get no limit.
        if (db::Field* f = m_grid->m_model->fieldOf(index.column())) {
            if (db::isTextType(f->dataType()) && f->dataType() != db::FieldType::Memo && f->size() > 0) {
                if (f->def().sizeInGbkBytes)
                    line->setValidator(new GbkWidthValidator(f->size(), line));
                else
                    line->setMaxLength(f->size());
            }
        }
        // The model's column, not the display position. It is set on the line and on the editor,
        // so that eventFilter() finds it on whichever of the two receives the key.
        line->setProperty("hvColumn", index.column());
        // The keyboard focus of an editable drop-down is in its inner line, while the view filters
        // only the editor it was given. Without this, Enter and the key filter would not work in
        // pick-list columns. The cast is needed because createEditor() is const.
        if (line != editor)
            line->installEventFilter(const_cast<DBGridDelegate*>(this));
        editor->setProperty("hvColumn", index.column());
        // Kept for DBGrid::postEdit(). The QPointer turns null by itself when the view deletes the
        // editor.
        m_open = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text;
        // The text is taken, not the chosen item, so a value outside the pick list can be typed
        // too.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        model->setData(index, text, Qt::EditRole);
    }

    QWidget* openEditor() const { return m_open; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            auto* w = qobject_cast<QWidget*>(obj);
            // For a drop-down the key arrives at its inner line, but the signals below must name
            // the editor the view knows, which is the line's parent.
            QWidget* editor = w && qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
            const int col = obj->property("hvColumn").toInt();
            if (col >= 0 && col < m_grid->m_model->columnCount()) {
                if (refusedByFilter(m_grid->m_model->column(col), k))
                    return true;
            }
            if (isEnter(k) && editor) {
                // Forgets an older refusal, so that the check after the commit sees only what this
                // commit caused. The commit must come before the close, and the cursor moves only
                // once both are done.
                m_grid->m_model->takeRefusedCell(nullptr, nullptr);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // A refused text keeps the cursor on its cell, so the correction lands there; the
                // message box took the keyboard with it, so the grid takes it back.
                if (!m_grid->m_model->takeRefusedCell(nullptr, nullptr))
                    m_grid->pressEnter();
                else
                    m_grid->setFocus(Qt::OtherFocusReason);
                return true;
            }
            // The base filter takes the object it is given for the editor to commit or close, so
            // these keys are passed on in the drop-down's name, not in that of its inner line.
            if (editor != w && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab))
                return QStyledItemDelegate::eventFilter(editor, ev);
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

private:
    DBGrid* m_grid;
    mutable QPointer<QWidget> m_open;
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setModel(m_model);
    setItemDelegate(new DBGridDelegate(this));
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(SelectedClicked | AnyKeyPressed | EditKeyPressed);
    setWordWrap(false);
    setTabKeyNavigation(true);
    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setDefaultSectionSize(scaledWidth(m_defaultWidth, widthScale()));
    h->setMinimumSectionSize(4);
    QHeaderView* v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(fontMetrics().height() + 6);
    v->setDefaultAlignment(Qt::AlignCenter);
    v->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 10);

    connect(m_model, &DatasetModel::currentRowChanged, this, &DBGrid::followDataset);
    connect(m_model, &DatasetModel::columnsReset, this, &DBGrid::applyColumns);
    // After a reload the old positions may stand for other rows, so the selection is dropped
    // before the cursor is put back on the dataset's row.
    connect(m_model, &DatasetModel::rowsReset, this, [this] {
        if (selectionModel())
            selectionModel()->clearSelection();
        if (db::Dataset* ds = dataset())
            followDataset(ds->currentRow());
        fitValueColumns();
    });
    // A value written later (a pick, a typed code) widens its column as well.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!m_fitFields.isEmpty() && from.isValid() && to.isValid())
            fitValueColumns(from.row(), to.row());
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int size) {
        if (logicalIndex < 0 || logicalIndex >= m_model->columnCount())
            return;
        if (size == 0) // hiding a section: it keeps its width for when it shows again
            return;
        // This runs for resizes made by code as well as by the user. Code that shows a column
        // wider than its given width must therefore write the given width back after
        // resizeSection(), as setColumn() and applyColumns() do; otherwise the widened value
        // becomes the stored one.
        m_model->column(logicalIndex).width = unscaledWidth(size, widthScale());
        emit columnResized(visual(logicalIndex), size);
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        if (!m_programMove)
            emit columnMoved(from, to);
    });
}

DBGrid::~DBGrid()
{
    // The dataset is not owned and may live on, while the model, a child object, is destroyed only
    // after this body. Detaching here happens while the grid is still whole.
    m_model->setDataset(nullptr);
}

void DBGrid::setDataset(db::Dataset* ds)
{
    m_model->setDataset(ds);
    if (ds)
        followDataset(ds->currentRow());
}

db::Dataset* DBGrid::dataset() const { return m_model->dataset(); }

// ---- columns ----

int DBGrid::logical(int v) const { return horizontalHeader()->logicalIndex(v); }
int DBGrid::visual(int l) const { return horizontalHeader()->visualIndex(l); }

double DBGrid::widthScale() const { return ui::widthScale(font()); }

int DBGrid::shownWidth(int l, int width) const
{
    // A negative width means the default, while 0 stays 0 and is not widened for the title. If the
    // default of 64 scales to 80 and the title needs 90, the column shows at 90.
    if (width < 0)
        width = m_defaultWidth;
    const int px = scaledWidth(width, widthScale());
    if (width == 0)
        return 0;
    return std::max(px, titleFits(l));
}

int DBGrid::titleFits(int l) const
{
    const GridColumn& c = m_model->column(l);
    // A column's own title font takes precedence over the header's, so a bold title, for one, is
    // measured as bold.
    const QFont f = c.titleFont ? *c.titleFont : horizontalHeader()->font();
    // what the header's style asks for the title (a skin's padding included), and at least our measure
    return std::max(horizontalHeader()->sectionSizeHint(l), titleWidth(*horizontalHeader(), m_model->titleOf(l), &f));
}

void DBGrid::applyColumns()
{
    QHeaderView* h = horizontalHeader();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // A copy, because resizeSection() makes the resize handler overwrite the width in the
        // model. The given width is restored from it at the end of the loop body.
        const GridColumn c = m_model->column(i);
        h->resizeSection(i, shownWidth(i, c.width));
        h->setSectionHidden(i, !c.visible);
        m_model->column(i).width = c.width;
    }
    fitValueColumns();
}

void DBGrid::setValueFittedColumns(const QStringList& fieldNames)
{
    m_fitFields = fieldNames;
    fitValueColumns();
}

// Widens the listed columns to their values and never narrows them, so a user's wider column
// stays. Hidden columns are skipped, since they have no size on screen to compare.
void DBGrid::fitValueColumns(int firstRow, int lastRow)
{
    if (m_fitFields.isEmpty())
        return;
    const QFontMetrics fm(font());
    // the cell's text margins and the grid line
    const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    // Without a given last row, at most the first 1000 rows are measured: 5000 rows end at index
    // 999, 50 rows at 49. With no rows the end is -1, the row loop does not run, and only the pick
    // list counts.
    if (lastRow < 0)
        lastRow = std::min(m_model->rowCount(), 1000) - 1;
    lastRow = std::min(lastRow, m_model->rowCount() - 1);
    QHeaderView* h = horizontalHeader();
    for (int l = 0; l < m_model->columnCount(); ++l) {
        const GridColumn& c = m_model->column(l);
        if (!m_fitFields.contains(c.fieldName, Qt::CaseInsensitive) || h->isSectionHidden(l))
            continue;
        int widest = 0;
        for (const QString& item : c.pickList)
            widest = std::max(widest, fm.horizontalAdvance(item));
        for (int r = std::max(0, firstRow); r <= lastRow; ++r)
            widest = std::max(widest, fm.horizontalAdvance(m_model->data(m_model->index(r, l)).toString()));
        const int want = widest + pad;
        if (widest > 0 && want > h->sectionSize(l)) {
            // Read before the resize, since c refers to the model's own column, which the resize
            // handler changes.
            const int given = c.width;
            h->resizeSection(l, want);
            m_model->column(l).width = given; // as given, not as shown
        }
    }
}

void DBGrid::setColumns(std::vector<GridColumn> columns) { m_model->setColumns(std::move(columns)); }

void DBGrid::addColumn(const GridColumn& column)
{
    std::vector<GridColumn> cols;
    for (int i = 0; i < columnCount(); ++i)
        cols.push_back(this->column(i));
    // Automatic columns, one per field, are not kept: the first column added explicitly replaces
    // them all, and later ones are appended.
    if (m_model->hasDefaultColumns())
        cols.clear();
    cols.push_back(column);
    setColumns(std::move(cols));
}

void DBGrid::clearColumns() { m_model->clearColumns(); }

int DBGrid::columnCount() const { return m_model->columnCount(); }

GridColumn DBGrid::column(int i) const
{
    GridColumn c = m_model->column(logical(i));
    // The header knows the present width and visibility, so both are overlaid on the model's copy.
    c.width = columnWidth(i);
    c.visible = columnVisible(i);
    return c;
}

void DBGrid::setColumn(int i, const GridColumn& column)
{
    const int l = logical(i);
    // The column goes into the model first, because shownWidth() measures the title and title font
    // from there.
    m_model->column(l) = column;
    m_model->columnChanged(l);
    horizontalHeader()->resizeSection(l, shownWidth(l, column.width));
    horizontalHeader()->setSectionHidden(l, !column.visible);
    m_model->column(l).width = column.width; // as given, not as shown
}

int DBGrid::columnOfField(const QString& fieldName) const
{
    // Searches in display order, so if a field appears in two columns the leftmost one is
    // returned.
    for (int i = 0; i < columnCount(); ++i)
        if (m_model->column(logical(i)).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DBGrid::columnTitle(int i) const { return m_model->titleOf(logical(i)); }
QString DBGrid::columnFieldName(int i) const { return m_model->column(logical(i)).fieldName; }
db::Field* DBGrid::columnField(int i) const { return m_model->fieldOf(logical(i)); }

int DBGrid::columnWidth(int i) const
{
    const int l = logical(i);
    // The header reports size 0 for a hidden section, so the stored width is used, or the default
    // when that is negative.
    if (horizontalHeader()->isSectionHidden(l)) {
        const int w = m_model->column(l).width;
        return w >= 0 ? w : m_defaultWidth;
    }
    return unscaledWidth(horizontalHeader()->sectionSize(l), widthScale());
}

void DBGrid::setColumnWidth(int i, int width)
{
    const int l = logical(i);
    // For a hidden column this is all that happens, and the width takes effect when it is shown.
    // For a visible one it is stored again below, after the resize handler has replaced it.
    m_model->column(l).width = width;
    if (!horizontalHeader()->isSectionHidden(l)) {
        horizontalHeader()->resizeSection(l, shownWidth(l, width));
        m_model->column(l).width = width;
    }
}

int DBGrid::columnPixelWidth(int i) const
{
    const int l = logical(i);
    if (horizontalHeader()->isSectionHidden(l))
        return shownWidth(l, m_model->column(l).width);
    return horizontalHeader()->sectionSize(l);
}

void DBGrid::setColumnPixelWidth(int i, int pixels)
{
    const int l = logical(i);
    // 0 is let through without the title's minimum.
    if (pixels > 0)
        pixels = std::max(pixels, titleFits(l)); // a title is never cut
    if (horizontalHeader()->isSectionHidden(l))
        m_model->column(l).width = unscaledWidth(pixels, widthScale());
    else
        horizontalHeader()->resizeSection(l, pixels);
}

bool DBGrid::columnVisible(int i) const { return !horizontalHeader()->isSectionHidden(logical(i)); }

void DBGrid::setColumnVisible(int i, bool on)
{
    const int l = logical(i);
    m_model->column(l).visible = on;
    horizontalHeader()->setSectionHidden(l, !on);
    if (on) {
        // Read before the resize and written back after it, so hiding and showing a column leaves
        // its given width unchanged.
        const int w = m_model->column(l).width;
        horizontalHeader()->resizeSection(l, shownWidth(l, w));
        m_model->column(l).width = w;
    }
}

bool DBGrid::columnReadOnly(int i) const
{
    const int l = logical(i);
    if (m_model->column(l).readOnly)
        return true;
    db::Field* f = m_model->fieldOf(l);
    return f && f->readOnly();
}

void DBGrid::setColumnReadOnly(int i, bool on)
{
    const int l = logical(i);
    m_model->column(l).readOnly = on;
    m_model->columnChanged(l);
}

void DBGrid::setColumnColor(int i, const QColor& c)
{
    const int l = logical(i);
    m_model->column(l).color = c;
    m_model->columnChanged(l);
}

void DBGrid::moveColumn(int from, int to)
{
    // The header emits sectionMoved during the call, and the flag keeps columnMoved for moves made
    // by the user.
    m_programMove = true;
    horizontalHeader()->moveSection(from, to);
    m_programMove = false;
}

QStringList DBGrid::visualFieldOrder() const
{
    QStringList out;
    for (int i = 0; i < columnCount(); ++i)
        out << columnFieldName(i);
    return out;
}

std::vector<int> DBGrid::columnWidths() const
{
    std::vector<int> out;
    for (int i = 0; i < columnCount(); ++i)
        out.push_back(columnWidth(i));
    return out;
}

void DBGrid::setDefaultColumnWidth(int w)
{
    m_defaultWidth = w;
    horizontalHeader()->setDefaultSectionSize(scaledWidth(w, widthScale()));
}

int DBGrid::selectedIndex() const
{
    const QModelIndex c = currentIndex();
    // Without a current cell the first column counts as selected, and -1 is returned only when
    // there are no columns.
    return c.isValid() ? visual(c.column()) : (columnCount() > 0 ? 0 : -1);
}

void DBGrid::setSelectedIndex(int i)
{
    if (i < 0 || i >= columnCount())
        return;
    db::Dataset* ds = dataset();
    // The row is the view's, else the dataset's, else the first. With no rows at all the call does
    // nothing.
    int row = currentIndex().isValid() ? currentIndex().row() : (ds ? ds->currentRow() : -1);
    if (row < 0)
        row = 0;
    if (row >= m_model->rowCount())
        return;
    moveTo(row, i);
}

db::Field* DBGrid::selectedField() const
{
    const int i = selectedIndex();
    return i >= 0 ? columnField(i) : nullptr;
}

// ---- options ----

void DBGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    // The triggers restored here must match the constructor's, or a grid that was read-only for a
    // time would open its editors differently.
    setEditTriggers(on ? NoEditTriggers : (SelectedClicked | AnyKeyPressed | EditKeyPressed));
}

bool DBGrid::isReadOnly() const { return m_model->readOnly(); }

void DBGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    setSelectionBehavior(on ? SelectRows : SelectItems);
}

void DBGrid::setMultiSelect(bool on)
{
    m_multi = on;
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

void DBGrid::setIndicator(bool on) { verticalHeader()->setVisible(on); }

void DBGrid::setTitleFont(const QFont& f) { horizontalHeader()->setFont(f); }
QFont DBGrid::titleFont() const { return horizontalHeader()->font(); }

// ---- rows ----

std::vector<int> DBGrid::selectedRowNumbers() const
{
    std::vector<int> out;
    if (!selectionModel())
        return out;
    // Selection ranges follow the order of the clicks and several may touch one row. One mark per
    // row gives each row once, in ascending order: 5 picked first and then 2 to 3 comes out as 2,
    // 3, 5.
    std::vector<char> mark(size_t(m_model->rowCount()), 0);
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom() && row < int(mark.size()); ++row)
            mark[size_t(row)] = 1;
    for (int i = 0; i < int(mark.size()); ++i)
        if (mark[size_t(i)])
            out.push_back(i);
    return out;
}

int DBGrid::selectedRowCount() const { return int(selectedRowNumbers().size()); }

std::vector<db::Dataset::Bookmark> DBGrid::selectedBookmarks()
{
    std::vector<db::Dataset::Bookmark> out;
    db::Dataset* ds = dataset();
    const std::vector<int> rows = selectedRowNumbers();
    if (!ds || !ds->active() || rows.empty())
        return out;
    // A bookmark is read from the current record, so the dataset has to visit each selected row.
    // The counter holds the grid's cursor still meanwhile.
    ++m_syncing;
    guardedRun([&] {
        // Pending changes are settled before the dataset moves: a modified record is posted, an
        // untouched one is cancelled. If the post fails, the error is shown and the list stays
        // empty.
        if (ds->state() != db::Dataset::State::Browse)
            ds->modified() ? ds->post() : ds->cancel();
        const db::Dataset::Bookmark keep = ds->bookmark();
        for (int r : rows) {
            // Settling the edit can shorten the dataset after the row numbers were taken.
            if (r >= ds->recordCount())
                continue;
            // Record numbers start at 1, grid rows at 0.
            ds->setRecNo(r + 1);
            out.push_back(ds->bookmark());
        }
        if (keep && ds->bookmarkValid(keep))
            ds->gotoBookmark(keep);
    });
    --m_syncing;
    return out;
}

void DBGrid::selectAllRows()
{
    if (m_model->rowCount() == 0 || m_model->columnCount() == 0)
        return;
    selectionModel()->select(QItemSelection(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1)),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool DBGrid::guardedRun(const std::function<void()>& f)
{
    // Only database errors are shown and turned into false. Other exceptions travel on to the
    // caller.
    try {
        f();
        return true;
    } catch (const db::Error& e) {
        ui::error(e.userMessage());
        return false;
    }
}

bool DBGrid::postEdit()
{
    auto* d = static_cast<DBGridDelegate*>(itemDelegate());
    // A closed editor may exist a little longer before it is deleted, so the pointer alone does
    // not prove that a cell is being edited.
    if (QWidget* ed = d->openEditor(); ed && state() == EditingState) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
        m_model->takeRefusedCell(nullptr, nullptr); // shown already; nothing to go back to
    }
    db::Dataset* ds = dataset();
    // In Browse state nothing is pending, which counts as success.
    if (!ds || !ds->active() || ds->state() == db::Dataset::State::Browse)
        return true;
    return guardedRun([&] { ds->post(); });
}

void DBGrid::followDataset(int row)
{
    if (m_syncing || !selectionModel())
        return;
    // Setting the current index calls currentChanged(), which would otherwise post and move the
    // dataset that has just moved by itself.
    ++m_syncing;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    } else {
        // Only the row follows the dataset. The cursor's column is kept, or the first displayed
        // one is taken when there was none.
        int col = currentIndex().isValid() ? currentIndex().column() : logical(0);
        if (col < 0)
            col = 0;
        const QModelIndex idx = m_model->index(row, col);
        QItemSelectionModel::SelectionFlags fl = QItemSelectionModel::NoUpdate;
        // With several rows selectable, the selection belongs to the user and is left alone;
        // otherwise it follows the cursor.
        if (!m_multi) {
            fl = QItemSelectionModel::ClearAndSelect;
            if (m_rowSelect)
                fl |= QItemSelectionModel::Rows;
        }
        selectionModel()->setCurrentIndex(idx, fl);
    }
    --m_syncing;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous); // takes an open editor's text into the row first
    int refusedRow = -1, refusedColumn = -1;
    if (m_model->takeRefusedCell(&refusedRow, &refusedColumn) && current.isValid() &&
        (current.row() != refusedRow || current.column() != refusedColumn)) {
        // The text typed there was refused: the cursor goes back once the move has ended.
        QMetaObject::invokeMethod(
            this,
            [this, refusedRow, refusedColumn] {
                if (refusedRow < m_model->rowCount() && refusedColumn < m_model->columnCount()) {
                    moveTo(refusedRow, visual(refusedColumn));
                    setFocus(Qt::OtherFocusReason);
                }
            },
            Qt::QueuedConnection);
    }
    if (m_syncing)
        return;
    // After a reset there is no previous cell, so the last reported column stands in and no false
    // exit or entry is signalled.
    const int oldCol = previous.isValid() ? visual(previous.column()) : m_lastColumn;
    const int newCol = current.isValid() ? visual(current.column()) : -1;
    db::Dataset* ds = dataset();
    if (ds && ds->active() && current.isValid() && current.row() != ds->currentRow()) {
        int target = current.row();
        ++m_syncing;
        const bool ok = guardedRun([&] {
            // An example: the new row is at 3 and the user clicks row 5. Cancelling drops row 3,
            // the wanted record moves up to 4, and setRecNo() gets 5. A target above the new row
            // keeps its number.
            if (ds->state() == db::Dataset::State::Insert && !ds->modified()) {
                // leaving an untouched new row drops it, and the rows below move up
                if (target > ds->currentRow())
                    --target;
                ds->cancel();
            } else if (ds->state() != db::Dataset::State::Browse) {
                ds->post();
            }
            ds->setRecNo(target + 1);
        });
        --m_syncing;
        // When the post was refused, or the target moved up, the view's cursor no longer matches
        // the dataset and is placed again. After a refusal the column signals are skipped too, and
        // m_lastColumn stays as it was.
        if (!ok || target != current.row()) {
            followDataset(ds->currentRow());
            if (!ok) {
                setFocus(Qt::OtherFocusReason); // back from the message, on the row kept
                return;
            }
        }
    }
    if (newCol != oldCol) {
        if (oldCol >= 0)
            emit columnExited(oldCol);
        if (newCol >= 0)
            emit columnEntered(newCol);
    }
    m_lastColumn = newCol;
}

void DBGrid::moveTo(int row, int visualColumn)
{
    // Positions outside the grid are ignored. A valid move goes through currentChanged(), so
    // moving to another row posts the one being left.
    if (row < 0 || row >= m_model->rowCount() || visualColumn < 0 || visualColumn >= columnCount())
        return;
    QItemSelectionModel::SelectionFlags fl = QItemSelectionModel::NoUpdate;
    if (!m_multi) {
        fl = QItemSelectionModel::ClearAndSelect;
        if (m_rowSelect)
            fl |= QItemSelectionModel::Rows;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, logical(visualColumn)), fl);
}

int DBGrid::wrapColumn() const
{
    const int last = columnCount() - 1;
    int c = 0;
    if (m_wrapColumn >= 0) {
        // A fixed column beyond the end is cut to the last one.
        c = std::min(m_wrapColumn, last);
    } else {
        // past the read-only head of the row; a read-only column further right is not part of it
        while (c <= last && (columnReadOnly(c) || !columnVisible(c)))
            ++c;
        // With columns 0 and 1 read-only and 2 editable, the search stops at 2. When no visible
        // column can be edited, it falls back to 0.
        if (c > last)
            c = 0;
    }
    // Steps right past hidden columns but never beyond the last.
    while (c < last && !columnVisible(c))
        ++c;
    return c;
}

void DBGrid::pressEnter()
{
    if (m_enterMode == EnterMode::None || columnCount() == 0 || m_model->rowCount() == 0)
        return;
    const int s = selectedIndex();
    const int last = columnCount() - 1;
    const int rows = m_model->rowCount();
    const int r = currentIndex().isValid() ? currentIndex().row() : std::max(0, dataset() ? dataset()->currentRow() : 0);
    int n = s + 1;
    while (n <= last && !columnVisible(n))
        ++n;
    // The range test comes first, so columnReadOnly() is not asked about a column past the end.
    const bool endOfRow = n > last || (m_stopAtReadOnly && columnReadOnly(n));
    if (m_enterMode == EnterMode::Right) {
        if (!endOfRow)
            moveTo(r, n);
        else
            moveTo(r + 1 < rows ? r + 1 : 0, wrapColumn());
    } else if (r + 1 < rows) {
        moveTo(r + 1, s);
    } else {
        // Moving down has reached the last row, so it goes on at the top of the next visible
        // column, or of the wrap column when the row ends there.
        moveTo(0, endOfRow ? wrapColumn() : n);
    }
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    db::Dataset* ds = dataset();
    const bool editable = ds && ds->active() && ds->canModify() && !isReadOnly();
    // Enter stops here even in mode None, so the base view does not see it.
    if (isEnter(e)) {
        pressEnter();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
        e->accept();
        // The question comes last in the condition, so the user is asked only when the deletion
        // can go ahead. The key is taken either way.
        if (m_allowDelete && editable && !ds->isEmpty() && ui::ask(QStringLiteral("删除这条记录吗？")))
            guardedRun([&] { ds->remove(); });
        return;
    }
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (m_allowInsert && editable)
            guardedRun([&] { ds->insert(); });
        return;
    }
    // In an empty grid the current row and the last row are both -1, so Down starts the first
    // record there. On a row already being inserted it adds no second one.
    if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier && ds && ds->active()
        && currentIndex().row() == m_model->rowCount() - 1) {
        e->accept();
        if (m_allowInsert && editable && ds->state() != db::Dataset::State::Insert)
            guardedRun([&] { ds->append(); });
        return;
    }
    // Esc drops the pending changes of the whole record. In Browse state it falls through to the
    // base view.
    if (e->key() == Qt::Key_Escape && ds && ds->active() && ds->state() != db::Dataset::State::Browse) {
        e->accept();
        guardedRun([&] { ds->cancel(); });
        return;
    }
    const int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // A typed character opens the editor and becomes its first text, before the delegate's filter
    // can see it, so the column's filter is applied here as well.
    if (col >= 0 && refusedByFilter(m_model->column(col), e)) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

} // namespace ui
