/*
 * Runs a two-page wizard that writes the same values into several columns for many students at
 * once. Page one moves students between two lists; NextPage then builds a value table with one row
 * for each column on offer, which page two shows in a grid. Execute keeps the rows whose value was
 * changed from the skip marker, checks them, asks for confirmation and lets writeValues edit the
 * chosen records through a filter on ID. The caller's dataset has its controls disabled from the
 * constructor to the destructor, so it must outlive the window.
 */
#include "framework/batch/LMultIpt.h"

#include "framework/helpers/DataDict.h"
#include "framework/batch/ValueTable.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool offered(db::FieldType t)
{
    // A typed text can become neither a picture nor a flag, and keys number themselves.
    return t != db::FieldType::Boolean && t != db::FieldType::AutoInc && !db::isBlobType(t);
}

// Float and Currency are in this group too, so their values pass through the whole-number parse:
// "85" is accepted and "85.5" is refused.
bool needsInteger(db::FieldType t)
{
    using T = db::FieldType;
    return t == T::SmallInt || t == T::Integer || t == T::Word || t == T::Float || t == T::Currency
        || t == T::LargeInt;
}

bool needsDate(db::FieldType t) { return t == db::FieldType::Date || t == db::FieldType::DateTime; }

} // namespace

// A row that still holds this marker at execution is filtered out, and its column is left
// untouched in every student.
QString TLMultIptF::SkipValue() { return wizard::skipValue(); }

TLMultIptF::TLMultIptF(ui::DBGrid* target, db::Dataset* dict, db::Connection* codes, QWidget* owner)
    : TLMultIptF(target, dict, codes, owner, Options())
{
}

// The options are moved into opt_ first, so the later initialisers and the body read opt_ and not
// the parameter. Explicit rows take precedence over the target grid's dataset; the grid then only
// supplies the columns.
TLMultIptF::TLMultIptF(ui::DBGrid* target, db::Dataset* dict, db::Connection* codes, QWidget* owner, Options options)
    : QDialog(owner), opt_(std::move(options)), target_(target),
      data_(opt_.rows ? opt_.rows : target ? target->dataset() : nullptr), dict_(dict), codes_(codes)
{
    setObjectName(QStringLiteral("LMultIptF"));
    setWindowTitle(QStringLiteral("批量录入向导"));
    auto* l = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    l->addWidget(PageControl1);

    // Page one: the students.
    Step1 = new QWidget(PageControl1);
    Step1->setObjectName(QStringLiteral("Step1"));
    auto* p1 = new QVBoxLayout(Step1);
    Label1 = new QLabel(QStringLiteral("欢迎使用数据批量录入向导！在此向导中，您可以选择多个学生，对他们进行多列数据录入工作。"), Step1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请在下面的列表中选择要录入数据的学生。"), Step1);
    Label2->setObjectName(QStringLiteral("Label2"));
    // The page's texts, beside the header icon where there is one.
    auto head = [this](QWidget* page, QVBoxLayout* into, std::initializer_list<QLabel*> texts) {
        // Without an icon the labels go straight into the page's own layout; with one, column is
        // redirected to the layout inside the band.
        QVBoxLayout* column = into;
        if (!opt_.headerIcon.isNull()) {
            // a white band across the page's top
            auto* header = new QWidget(page);
            header->setObjectName(QStringLiteral("HeaderBand"));
            header->setAutoFillBackground(true);
            QPalette pal = header->palette();
            pal.setColor(QPalette::Window, Qt::white);
            header->setPalette(pal);
            header->setMinimumHeight(45);
            auto* band = new QHBoxLayout(header);
            auto* icon = new QLabel(header);
            icon->setPixmap(opt_.headerIcon.pixmap(32, 32));
            band->addWidget(icon, 0, Qt::AlignTop);
            column = new QVBoxLayout;
            band->addLayout(column, 1);
            into->addWidget(header);
        }
        for (QLabel* t : texts)
            column->addWidget(t);
    };
    head(Step1, p1, {Label1, Label2});
    auto* lists = new QHBoxLayout;
    // The label and list arrive as references to the member pointers, so each call also sets the
    // members that the code below relies on.
    auto side = [this](QLabel*& label, ui::ListView*& list, const char* labelName, const char* listName,
                       const QString& caption) {
        auto* col = new QVBoxLayout;
        label = new QLabel(caption, Step1);
        label->setObjectName(QString::fromLatin1(labelName));
        list = new ui::ListView(Step1);
        list->setObjectName(QString::fromLatin1(listName));
        list->setViewStyle(ui::ListView::ViewStyle::Report);
        list->setColumns({caption}, {200});
        list->reportView()->setHeaderHidden(true);
        list->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
        list->setMultiSelect(true);
        list->setDragEnabled(true);
        col->addWidget(label);
        col->addWidget(list, 1);
        return col;
    };
    lists->addLayout(side(Label3, ListView1, "Label3", "ListView1", QStringLiteral("可供录入的学生名单")), 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise a dialog lets a focused button take the Enter key; the default button is
        // chosen explicitly in NextPage.
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button(Step1, "Button1", QStringLiteral(">"));
    Button2 = button(Step1, "Button2", QStringLiteral(">>"));
    Button3 = button(Step1, "Button3", QStringLiteral("<"));
    Button4 = button(Step1, "Button4", QStringLiteral("<<"));
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        moves->addWidget(b);
    moves->addStretch();
    lists->addLayout(moves);
    lists->addLayout(side(Label4, ListView2, "Label4", "ListView2", QStringLiteral("确定录入的学生名单")), 1);
    p1->addLayout(lists, 1);
    auto* row1 = new QHBoxLayout;
    row1->addStretch();
    Button5 = button(Step1, "Button5", QStringLiteral("下一步&>>"));
    // Stays off until MoveSelectedItems finds someone in the right-hand list.
    Button5->setEnabled(false);
    Button6 = button(Step1, "Button6", QStringLiteral("取消(&C)"));
    row1->addWidget(Button5);
    row1->addWidget(Button6);
    p1->addLayout(row1);
    PageControl1->addWidget(Step1);

    // Each list takes drops from the other only.
    ListView1->acceptDropsFrom(ListView2);
    ListView2->acceptDropsFrom(ListView1);
    // Drops use the same routine as the buttons, so the state of Button5 follows either way of
    // moving.
    ListView1->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView1); };
    ListView2->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView2); };

    // Page two: the values.
    Step2 = new QWidget(PageControl1);
    Step2->setObjectName(QStringLiteral("Step2"));
    auto* p2 = new QVBoxLayout(Step2);
    Label5 = new QLabel(QStringLiteral("设置要进行录入列，以及要在列中录入的值。"), Step2);
    Label5->setObjectName(QStringLiteral("Label5"));
    head(Step2, p2, {Label5});
    DBGrid1 = new ui::DBGrid(Step2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Each row stands for one column of the target grid, so the user may change values but neither
    // add nor remove rows.
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setEnterMode(ui::DBGrid::EnterMode::Down);
    DBGrid1->setEnterWrapColumn(ui::DBGrid::FirstEditable);
    // Item views receive their mouse events on the viewport, so the filter has to sit there and
    // not on the grid itself.
    DBGrid1->viewport()->installEventFilter(this);
    p2->addWidget(DBGrid1, 1);
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    Button7 = button(Step2, "Button7", QStringLiteral("执行(&E)"));
    Button8 = button(Step2, "Button8", QStringLiteral("取消(&C)"));
    row2->addWidget(Button7);
    row2->addWidget(Button8);
    p2->addLayout(row2);
    PageControl1->addWidget(Step2);

    connect(Button1, &QPushButton::clicked, this, &TLMultIptF::MoveRight);
    connect(Button2, &QPushButton::clicked, this, &TLMultIptF::MoveAllRight);
    connect(Button3, &QPushButton::clicked, this, &TLMultIptF::MoveLeft);
    connect(Button4, &QPushButton::clicked, this, &TLMultIptF::MoveAllLeft);
    connect(Button5, &QPushButton::clicked, this, ui::guarded(this, &TLMultIptF::NextPage));
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button7, &QPushButton::clicked, this, ui::guarded(this, &TLMultIptF::Execute));
    connect(Button8, &QPushButton::clicked, this, &QDialog::reject);
    // Column 0 holds the caption; only a double click on the value column opens the choices.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            showCodeMenu(index.row());
    });

    resize(560, 420);
    PageControl1->setCurrentWidget(Step1);
    // Listing the students and writing the values both move the record position, which attached
    // controls would otherwise follow. The destructor enables them again.
    if (data_)
        data_->disableControls();
    listStudents();
}

TLMultIptF::~TLMultIptF()
{
    // The grid is a child widget and is deleted only by the base class, after the member table has
    // gone, so it must let go of the table here.
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
    if (data_)
        data_->enableControls();
}

void TLMultIptF::listStudents()
{
    if (!data_ || !data_->active())
        return;
    db::Field& id = data_->fieldByName(QStringLiteral("ID"));
    // The number column is looked up only when the option asks for it, so rows without such a
    // column can still be listed.
    db::Field* no = opt_.numberInCaption ? &data_->fieldByName(QStringLiteral("StudentNo")) : nullptr;
    db::Field& name = data_->fieldByName(opt_.nameField);
    for (data_->first(); !data_->eof(); data_->next()) {
        ui::ListItem it;
        // With number 12 and name Li the caption reads "[12]Li"; without the option it is just
        // "Li".
        it.caption = no ? QStringLiteral("[") + no->asString() + QStringLiteral("]") + name.asString() : name.asString();
        it.imageIndex = 0;
        // The record's ID travels with the list item, and chosenIds reads it back from the
        // right-hand list. The captions need not be unique.
        it.data = std::make_shared<qlonglong>(id.asLargeInt());
        ListView1->addItem(std::move(it));
    }
}

void TLMultIptF::MoveSelectedItems(ui::ListView* from, ui::ListView* to)
{
    if (from && to && from != to) {
        // The rows are noted before the move, since afterwards the selection no longer tells where
        // they were.
        const QList<int> picked = from->selectedRows();
        from->moveSelectedTo(*to);
        if (opt_.reselect && !picked.isEmpty()) {
            from->clearSelection();
            if (from->count() > 0) {
                // The selection lands on the row that took the first picked one's place, or on the
                // last row. With five rows and rows 1 and 2 moved, three remain and min(1, 2)
                // selects row 1; with only row 4 moved, min(4, 3) selects row 3.
                const int at = std::min(picked.first(), from->count() - 1);
                from->setSelected(at, true);
                from->setCurrentRow(at);
            }
        }
    }
    // Runs even when nothing was moved, so the button reflects the list after every call.
    Button5->setEnabled(ListView2->count() > 0);
}

void TLMultIptF::MoveRight() { MoveSelectedItems(ListView1, ListView2); }

void TLMultIptF::MoveAllRight()
{
    ListView1->selectAll();
    MoveSelectedItems(ListView1, ListView2);
}

void TLMultIptF::MoveLeft() { MoveSelectedItems(ListView2, ListView1); }

void TLMultIptF::MoveAllLeft()
{
    ListView2->selectAll();
    MoveSelectedItems(ListView2, ListView1);
}

QList<qlonglong> TLMultIptF::chosenIds() const
{
    QList<qlonglong> ids;
    // An item without an ID attached is passed over.
    for (int i = 0; i < ListView2->count(); ++i)
        if (const auto* id = ListView2->item(i).dataAs<qlonglong>())
            ids << *id;
    return ids;
}

void TLMultIptF::createValueTable()
{
    // The grid must not stay attached to a table that is about to be rebuilt.
    DBGrid1->setDataset(nullptr);
    // A value as long as the widest column takes fits the cell, so a longer one is refused by name
    // at execution rather than cut while typing.
    int widest = 50;
    // Room is left for one character too many, so that refusal can see the excess. A column of 100
    // GBK bytes asks for 101; one of 60 characters asks for 2 * 60 + 2 = 122, which holds 61
    // two-byte characters. The result is never below 50, and the call below caps it at 4000.
    if (target_)
        for (int i = 0; i < target_->columnCount(); ++i)
            if (db::Field* f = target_->columnField(i); f && db::isTextType(f->dataType()) && f->size() > 0)
                widest = std::max(widest, f->def().sizeInGbkBytes ? f->size() + 1 : 2 * f->size() + 2);
    wizard::createValueTable(ClientDataSet1, building_, std::min(widest, 4000));
}

// The three texts end up in F1, F2 and F3 in this order, which is how Execute reads them back.
void TLMultIptF::AddValueRow(const QString& caption, const QString& value, const QString& fieldName)
{
    wizard::addValueRow(ClientDataSet1, building_, caption, value, fieldName);
}

void TLMultIptF::NextPage()
{
    if (ListView2->count() == 0)
        return;
    ui::WaitCursor wait;
    // The table is made and filled before the grid is attached, so the grid first sees it complete
    // and positioned on its first row.
    createValueTable();
    addValueRows();
    ClientDataSet1.first();
    DBGrid1->setDataset(&ClientDataSet1);
    ui::GridColumn caption;
    caption.fieldName = QStringLiteral("F1");
    caption.title = QStringLiteral("列名");
    caption.readOnly = true;
    caption.width = opt_.captionWidth;
    caption.color = opt_.captionColor;
    ui::GridColumn value;
    value.fieldName = QStringLiteral("F2");
    value.title = QStringLiteral("录入值");
    value.width = opt_.valueWidth;
    // F3, the field name, gets no grid column; it stays in the table for Execute without being
    // shown.
    DBGrid1->setColumns({caption, value});
    // the values take the room left: the grid never scrolls the captions out of view
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PageControl1->setCurrentWidget(Step2);
    Button7->setDefault(true);
}

void TLMultIptF::addValueRows()
{
    if (!target_)
        return;
    // A column is offered only if it is bound to a field, visible, writable, of a type that typed
    // text can fill and not excluded by the options. The exclusion ignores letter case.
    for (int i = 0; i < target_->columnCount(); ++i) {
        db::Field* f = target_->columnField(i);
        if (!f || !target_->columnVisible(i) || target_->columnReadOnly(i) || !offered(f->dataType())
            || opt_.neverOffered.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        // Starting from the skip marker means that a row the user never touches writes nothing.
        AddValueRow(target_->columnTitle(i), SkipValue(), f->fieldName());
    }
}

QStringList TLMultIptF::CodeChoices(int row)
{
    if (row < 0 || row >= ClientDataSet1.recordCount())
        return {};
    const int f1 = ClientDataSet1.fieldByName(QStringLiteral("F1")).index();
    // A choices function in the options replaces the dictionary altogether: its answer is returned
    // as it is, even when empty, and nothing is appended.
    if (opt_.choices)
        return opt_.choices(ClientDataSet1.valueAt(row, f1).toString());
    if (!dict_)
        return {};
    // The dictionary is searched by the column's caption and not by its field name, so a retitled
    // grid column can lose its choices.
    const QStringList codes = CodeValuesForCaption(codes_, *dict_, ClientDataSet1.valueAt(row, f1).toString());
    if (codes.isEmpty())
        return {};
    // Besides the codes the menu offers a blank entry and the skip marker, which lets the user
    // take a column out of the run again.
    return codes + QStringList{QString(), SkipValue()};
}

void TLMultIptF::PickValue(int row, const QString& text) { wizard::pickValue(ClientDataSet1, row, text); }

void TLMultIptF::showCodeMenu(int row)
{
    const QStringList items = CodeChoices(row);
    if (items.isEmpty())
        return;
    // The menu opens where the mouse was last released. That position is used up once; a call with
    // no release since then reuses the place of the previous menu.
    const QPoint at = mouseUpSeen_ ? lastMouseUp_ : lastMenuAt_;
    mouseUpSeen_ = false;
    lastMenuAt_ = at;
    const QString chosen = execChoiceMenu(items, at);
    if (!chosen.isEmpty())
        PickValue(row, chosen);
}

QString TLMultIptF::execChoiceMenu(const QStringList& items, const QPoint& at)
{
    return wizard::execChoiceMenu(this, items, at);
}

bool TLMultIptF::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        // Only notes the position; the event still goes on to its normal handling.
        lastMouseUp_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        mouseUpSeen_ = true;
    }
    return QDialog::eventFilter(o, e);
}

void TLMultIptF::Execute()
{
    if (!data_ || !ClientDataSet1.active())
        return;
    // Text still in the cell editor belongs to the run, so it is posted first; if it cannot be
    // posted, the page stays as it is.
    if (DBGrid1->isEditing() && !DBGrid1->postEdit())
        return;
    // The row itself may still be in edit state. It is posted before the filter goes on, so that
    // the last value typed is judged like the others.
    if (ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.post();

    ui::WaitCursor wait;
    ClientDataSet1.disableControls();
    const int f2 = ClientDataSet1.fieldByName(QStringLiteral("F2")).index();
    ClientDataSet1.setFilterFunction([f2](db::Dataset& d) { return d.field(f2).asString() != SkipValue(); });
    ClientDataSet1.setFiltered(true);
    // Every way out below, including an exception, has to give the user the full list of columns
    // back. The filter is removed before the controls are enabled, so the grid does not redraw the
    // shortened table.
    struct Restore {
        ds::MemTable& t;
        ~Restore()
        {
            t.setFiltered(false);
            t.setFilterFunction(nullptr);
            t.enableControls();
        }
    } restore{ClientDataSet1};

    const QString& title = opt_.messageTitle;
    // The count covers the filtered rows only, so zero means that each column still holds the skip
    // marker.
    if (ClientDataSet1.recordCount() == 0) {
        ui::info(QStringLiteral("不能执行！您至少要设置一列的值。"), title);
        return;
    }
    // The values are copied out of the table, so checking and writing do not depend on its
    // position or filter.
    std::vector<ValuePair> pairs;
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next())
        pairs.push_back({ClientDataSet1.fieldByName(QStringLiteral("F3")).asString(),
                         ClientDataSet1.fieldByName(QStringLiteral("F2")).asString(),
                         ClientDataSet1.fieldByName(QStringLiteral("F1")).asString()});
    // All pairs are checked before the question and before the first write. The first refusal ends
    // the run with the page still open for correction.
    for (const ValuePair& p : pairs) {
        const QString refused = refusal(p);
        if (!refused.isEmpty()) {
            ui::info(refused, title);
            return;
        }
    }
    if (!ui::ask(QStringLiteral("真的要执行吗？"), title))
        return;
    // On failure writeValues has already shown the reason, and the window stays open with the
    // values in place.
    if (!writeValues(pairs, chosenIds()))
        return;
    ui::info(QStringLiteral("批量录入工作执行完成！"), title);
    accept();
}

// An empty result means the value is accepted. A field that the dataset lacks is accepted as well,
// because setFieldValues skips it.
QString TLMultIptF::refusal(const ValuePair& p)
{
    db::Field* f = data_->findField(p.field);
    if (!f || (emptyValuesClear_ && p.value.trimmed().isEmpty()))
        return {};
    if (needsDate(f->dataType()) && !text::parseDate(p.value.trimmed()))
        return QStringLiteral("你录入的日期型数据有误，请重新录入！");
    if (db::isTextType(f->dataType()) && f->dataType() != db::FieldType::Memo && f->size() > 0) {
        const bool bytes = f->def().sizeInGbkBytes;
        const QString v = p.value;
        // Length is measured in the unit the column uses, and untrimmed because the text is also
        // written untrimmed. In a column of 10 GBK bytes five Chinese characters fit exactly,
        // while six need 12 and are refused; in a column of 10 characters all six fit.
        const int len = bytes ? text::gbkLength(v) : int(v.size());
        if (len > f->size())
            return QStringLiteral("【") + p.caption + QStringLiteral("】最多只能录入") + QString::number(f->size())
                + (bytes ? QStringLiteral("个字节（一个汉字占两个字节）") : QStringLiteral("个字符"))
                + QStringLiteral("，你录入的值有") + QString::number(len)
                + (bytes ? QStringLiteral("个字节") : QStringLiteral("个字符")) + QStringLiteral("，请重新录入！");
    }
    if (needsInteger(f->dataType())) {
        bool ok = false;
        // The option narrows the accepted range: 3000000000 passes as a 64-bit number but is
        // refused when int32 is set. A blank text fails either parse.
        if (opt_.int32)
            p.value.trimmed().toInt(&ok);
        else
            p.value.trimmed().toLongLong(&ok);
        if (!ok)
            return QStringLiteral("你录入的数值数据有误，请重新录入！");
    }
    return {};
}

// Writes the pairs into the record being edited; the caller has to call edit before and post
// after. The parsed date is dereferenced without a test, so a date pair must hold text that
// parseDate accepts, which is why refusal runs first.
void TLMultIptF::setFieldValues(db::Dataset& d, const std::vector<ValuePair>& pairs)
{
    for (const ValuePair& p : pairs) {
        db::Field* f = d.findField(p.field);
        if (!f)
            continue;
        if (needsDate(f->dataType()))
            f->setAsDate(*text::parseDate(p.value.trimmed()));
        else if (needsInteger(f->dataType()))
            f->setAsInteger(p.value.trimmed().toLongLong());
        else
            f->setAsString(p.value);
    }
}

bool TLMultIptF::writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& chosen)
{
    // Students 3 and 7 give the filter "ID in (3,7)". The list must not be empty, which NextPage
    // ensures by staying on page one until someone is chosen.
    QStringList ids;
    for (qlonglong id : chosen)
        ids << QString::number(id);
    // A MemTable counts its changes and can undo them, and the count taken here marks where this
    // run begins. For another kind of dataset log is null and the undo below is skipped.
    auto* log = dynamic_cast<ds::MemTable*>(data_);
    const int changesBefore = log ? log->changeCount() : 0;
    try {
        data_->setFilter(QStringLiteral("ID in (") + ids.join(QLatin1Char(',')) + QStringLiteral(")"));
        data_->setFiltered(true);
        for (data_->first(); !data_->eof(); data_->next()) {
            data_->edit();
            setFieldValues(*data_, pairs);
            data_->post();
        }
    } catch (const std::exception& e) {
        // A value the column cannot take: no student keeps part of the run.
        if (data_->state() != db::Dataset::State::Browse)
            data_->cancel();
        // Changes are taken back one at a time until the earlier count is reached, so edits made
        // before the wizard survive: with 12 changes before and 15 at the failure, three are
        // undone. The loop also ends if an undo reports false.
        if (log)
            while (log->changeCount() > changesBefore && log->undoLastChange(false)) {
            }
        // The filter is lifted on this path as on the successful one, since the dataset belongs to
        // the caller, who would otherwise see only the chosen students.
        data_->setFiltered(false);
        data_->setFilter(QString());
        ui::info(QString::fromUtf8(e.what()));
        return false;
    }
    data_->setFiltered(false);
    data_->setFilter(QString());
    return true;
}
