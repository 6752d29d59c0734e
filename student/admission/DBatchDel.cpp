/*
 * Moves students between a left list (ListView1) and a right list (ListView2) and deletes those on
 * the right through a query the caller lends. InitDeleteList comes first: it stores the query,
 * table and field names and fills the left list, each item holding its key as data. Buttons and
 * drops both end in the member MoveSelectedItems, which moves the items with the free function of
 * that name and then brings captions and Button5 in line. DeleteChosen collects the keys with
 * ListKeys, borrows the query for the delete, puts its statement back and fills the left list
 * anew.
 */
#include "student/admission/DBatchDel.h"

#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace rolvane {

// An item without qlonglong data is passed over, so the result can be shorter than the list and
// its positions need not match the rows.
QList<qlonglong> ListKeys(const ui::ListView* list)
{
    QList<qlonglong> keys;
    for (int i = 0; i < list->count(); ++i)
        if (const auto* id = list->item(i).dataAs<qlonglong>())
            keys << *id;
    return keys;
}

void MoveSelectedItems(ui::ListView* from, ui::ListView* to, QProgressBar* progress)
{
    // The same list on both sides is refused: taking and inserting in one list would shift the
    // positions still to be taken.
    if (!from || !to || from == to)
        return;
    // The positions are expected in ascending order; both the taking from the end and the use of
    // the first one as the topmost row rest on that.
    const QList<int> rows = from->selectedRows();
    if (rows.isEmpty())
        return;
    ui::WaitCursor wait;
    const bool showProgress = progress && rows.size() >= 100;
    if (showProgress) {
        progress->setRange(0, int(rows.size()));
        progress->setValue(0);
        progress->show();
    }
    const int first = rows.first();
    // Every item goes in at the same place, the old end of the target. With 4 items there and rows
    // 2, 5, 7 moving, row 7 goes in at 4-0, row 5 at 5-1 and row 2 at 6-2, each time position 4,
    // so they end up as 2, 5, 7.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        // Taken from the end so the positions before stay valid; put back in list order.
        to->insertItem(to->count() - (int(rows.size()) - 1 - i), from->takeItem(rows.at(i)));
        if (showProgress)
            progress->setValue(int(rows.size()) - i);
    }
    if (showProgress)
        progress->hide();
    from->clearSelection();
    if (from->count() > 0) {
        // The item that slid into the first gap is selected, or the last one when the gap was at
        // the end: of 5 items with rows 3 and 4 moved, 3 remain and min(3, 2) selects row 2.
        // Repeated clicks on a move button can thus work down the list.
        const int again = std::min(first, from->count() - 1);
        from->setSelected(again, true);
        from->setCurrentRow(again);
    }
}

namespace {

// Both sides are built here so that they look and behave alike. The column header is hidden
// because the label above each list carries the title together with the count.
ui::ListView* makeList(QWidget* parent, const char* name, const QString& caption, QStyle* style)
{
    auto* list = new ui::ListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setColumns({caption}, {220});
    list->reportView()->setHeaderHidden(true);
    list->setImages({style->standardIcon(QStyle::SP_FileIcon)});
    list->setMultiSelect(true);
    list->setDragEnabled(true);
    return list;
}

// An empty list shows the bare title; 12 items give the title followed by [12].
QString header(const QString& title, int count)
{
    return count > 0 ? title + QStringLiteral("[") + QString::number(count) + QStringLiteral("]") : title;
}

} // namespace

TDBatchDelF::TDBatchDelF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DBatchDelF"));
    setWindowTitle(QStringLiteral("批量删除"));
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("请在下面的列表中选择要删除的学生。"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("当前学生数："));
    Label2->setObjectName(QStringLiteral("Label2"));
    top->addWidget(Label1);
    top->addWidget(Label2);
    auto* lists = new QHBoxLayout;
    auto* l = new QVBoxLayout;
    Label3 = new QLabel(QStringLiteral("现有学生列表"));
    Label3->setObjectName(QStringLiteral("Label3"));
    ListView1 = makeList(this, "ListView1", QStringLiteral("现有学生列表"), style());
    l->addWidget(Label3);
    l->addWidget(ListView1, 1);
    lists->addLayout(l, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, QDialog would let Enter press one of these buttons, which could move or
        // delete students by accident.
        b->setAutoDefault(false);
        return b;
    };
    Button1 = button("Button1", QStringLiteral(">"));
    Button2 = button("Button2", QStringLiteral(">>"));
    Button3 = button("Button3", QStringLiteral("<"));
    Button4 = button("Button4", QStringLiteral("<<"));
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        moves->addWidget(b);
    moves->addStretch();
    lists->addLayout(moves);
    auto* r = new QVBoxLayout;
    Label4 = new QLabel(QStringLiteral("确定要删除的学生列表"));
    Label4->setObjectName(QStringLiteral("Label4"));
    ListView2 = makeList(this, "ListView2", QStringLiteral("确定要删除的学生列表"), style());
    r->addWidget(Label4);
    r->addWidget(ListView2, 1);
    lists->addLayout(r, 1);
    top->addLayout(lists, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    top->addWidget(ProgressBar1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Button5 = button("Button5", QStringLiteral("确定(&O)"));
    // Nothing is chosen yet; the member MoveSelectedItems enables the button once the right list
    // has items.
    Button5->setEnabled(false);
    Button6 = button("Button6", QStringLiteral("取消(&C)"));
    bottom->addWidget(Button5);
    bottom->addWidget(Button6);
    top->addLayout(bottom);

    // Each list takes drops from the other one only. The drop position is ignored, and the items
    // go to the end just as with the buttons. Going through the member function keeps counts and
    // Button5 right after a drop too.
    ListView1->acceptDropsFrom(ListView2);
    ListView2->acceptDropsFrom(ListView1);
    ListView1->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView1); };
    ListView2->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView2); };
    connect(Button1, &QPushButton::clicked, this, &TDBatchDelF::MoveRight);
    connect(Button2, &QPushButton::clicked, this, &TDBatchDelF::MoveAllRight);
    connect(Button3, &QPushButton::clicked, this, &TDBatchDelF::MoveLeft);
    connect(Button4, &QPushButton::clicked, this, &TDBatchDelF::MoveAllLeft);
    connect(Button5, &QPushButton::clicked, this, &TDBatchDelF::DeleteChosen);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 480);
}

TDBatchDelF::~TDBatchDelF() = default;

void TDBatchDelF::renewHeaders()
{
    Label3->setText(header(QStringLiteral("现有学生列表"), ListView1->count()));
    Label4->setText(header(QStringLiteral("确定要删除的学生列表"), ListView2->count()));
}

// Only the left list is cleared and filled; the right list and Button5 stay as they are, so a
// caller that refills after a change must reset those itself, as DeleteChosen does. A null or
// closed query gives an empty left list and a count of 0.
void TDBatchDelF::InitDeleteList(db::Query* query, const QString& tableName, const QString& noField,
                                 const QString& nameField, const QString& keyField)
{
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ListView1->clear();
    query_ = query;
    table_ = tableName;
    noField_ = noField;
    nameField_ = nameField;
    keyField_ = keyField;
    if (query_ && query_->active()) {
        // Bound views stop following the query while the loop runs through it; the matching
        // enableControls comes after the cursor is back on the first row.
        query_->disableControls();
        // The fields are looked up once and the references read the current row on each pass,
        // which saves a search by name per student.
        db::Field& no = query_->fieldByName(noField);
        db::Field& name = query_->fieldByName(nameField);
        db::Field& key = query_->fieldByName(keyField);
        for (query_->first(); !query_->eof() && ListView1->count() < MaxListed; query_->next()) {
            ui::ListItem it;
            it.caption = QStringLiteral("[") + no.asString() + QStringLiteral("]") + name.asString();
            it.imageIndex = 0;
            // The key travels with the item when it changes lists, so the delete needs neither the
            // caption nor the row position.
            it.data = std::make_shared<qlonglong>(key.asLargeInt());
            ListView1->addItem(std::move(it));
            // The total is not known to the bar, so it wraps within its range of 0 to 1000: item
            // 1000 fills it and item 1001 starts again at 0.
            ProgressBar1->setValue(ListView1->count() % 1001);
        }
        query_->first();
        query_->enableControls();
    }
    renewHeaders();
    // This is the query's record count, not the list's, so it can exceed the number in the left
    // caption when the listing stops at MaxListed.
    Label2->setText(QStringLiteral("当前学生数：") +
                    QString::number(query_ && query_->active() ? query_->recordCount() : 0));
    ProgressBar1->hide();
}

void TDBatchDelF::MoveSelectedItems(ui::ListView* from, ui::ListView* to)
{
    // The qualification is needed: the member of the same name hides the free function that does
    // the moving.
    rolvane::MoveSelectedItems(from, to, ProgressBar1);
    renewHeaders();
    Button5->setEnabled(ListView2->count() > 0);
}

void TDBatchDelF::MoveRight() { MoveSelectedItems(ListView1, ListView2); }

void TDBatchDelF::MoveAllRight()
{
    // Moving everything is a selection of all rows followed by the ordinary move, so order,
    // progress and captions are handled in one place.
    ListView1->selectAll();
    MoveSelectedItems(ListView1, ListView2);
}

void TDBatchDelF::MoveLeft() { MoveSelectedItems(ListView2, ListView1); }

void TDBatchDelF::MoveAllLeft()
{
    ListView2->selectAll();
    MoveSelectedItems(ListView2, ListView1);
}

void TDBatchDelF::DeleteChosen()
{
    if (!query_ || ListView2->count() == 0)
        return;
    QStringList keys;
    // The keys are integers written as digits, so they can stand in the statement without quotes:
    // 7, 12 and 30 give "in (7,12,30)".
    for (qlonglong id : ListKeys(ListView2))
        keys << QString::number(id);
    const QString keyList = db::quoteName(keyField_) + QStringLiteral(" in (") + keys.join(QLatin1Char(',')) +
                            QStringLiteral(")");
    // The query belongs to the caller and is only borrowed: its statement is saved before it is
    // closed and replaced, and put back below whether or not the delete succeeds.
    const QString previous = query_->sql().text();
    query_->close();
    query_->setSql(QStringLiteral("Delete From ") + db::quoteName(table_) + QStringLiteral(" Where ") + keyList);
    bool ok = true;
    try {
        query_->execSQL();
    } catch (const std::exception&) {
        // The failure is only noted here, so that the query is restored before the user is told.
        ok = false;
    }
    query_->setSql(previous);
    try {
        query_->open();
    } catch (const std::exception&) {
        // A filter the database refuses now leaves the list closed, as the list itself would.
    }
    if (ok)
        ui::info(QStringLiteral("批量删除成功！"));
    else
        ui::info(QStringLiteral("批量删除失败，请重试！"));
    // The right list must be emptied before the refill, which does not touch it; otherwise its
    // caption would still count the old choice. After a failed delete the choice is dropped as
    // well, and the students still in the query appear on the left again.
    ListView2->clear();
    InitDeleteList(query_, table_, noField_, nameField_, keyField_);
    Button5->setEnabled(false);
}

} // namespace rolvane
