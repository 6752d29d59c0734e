#include "student/changes/PropertyTable.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/startup/LDml.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Error.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/ClassPlacement.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

#include <QAction>
#include <QChildEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace rolvane {

int CollectedValues::indexOf(const QString& column) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

bool isColumn(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

PropertyTable::PropertyTable(ds::MemTable& set, QWidget* parent, const QString& captionTitle,
                             const QString& valueTitle, std::function<QMenu*()> popup)
    : QObject(parent), set_(set), popup_(std::move(popup))
{
    set_.addFieldDef(QStringLiteral("FID"), db::FieldType::AutoInc);
    set_.addFieldDef(QStringLiteral("F1"), db::FieldType::String, 30);
    set_.addFieldDef(QStringLiteral("F2"), db::FieldType::String, 50);
    set_.addFieldDef(QStringLiteral("F3"), db::FieldType::String, 30);
    set_.addIndex(QStringLiteral("Index1"), QStringLiteral("FID"));
    set_.createDataset();
    set_.setIndexName(QStringLiteral("Index1"));

    grid_ = new ui::DBGrid(parent);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setDataset(&set_);
    ui::GridColumn caption;
    caption.fieldName = QStringLiteral("F1");
    caption.title = captionTitle;
    caption.width = 150;
    caption.readOnly = true;
    caption.color = QColor(0xE0, 0xE0, 0xE0);
    ui::GridColumn value;
    value.fieldName = QStringLiteral("F2");
    value.title = valueTitle;
    value.width = 260;
    grid_->setColumns({caption, value});
    // The value column takes the room left, so the grid never scrolls sideways and the captions
    // stay in view whatever cell the cursor moves to.
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid holds exactly the window's rows: nothing is added or deleted there.
    grid_->setAllowInsert(false);
    grid_->setAllowDelete(false);
    grid_->setEnterMode(ui::DBGrid::EnterMode::Down);
    grid_->setEnterWrapColumn(ui::DBGrid::FirstEditable);
    grid_->viewport()->installEventFilter(this);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { showPopup(); });
}

void PropertyTable::addRow(const QString& caption, const QString& column, const QString& placeholder)
{
    set_.append();
    set_.fieldByName(QStringLiteral("F1")).setValue(caption);
    set_.fieldByName(QStringLiteral("F2")).setValue(placeholder);
    set_.fieldByName(QStringLiteral("F3")).setValue(column);
    set_.post();
    // Typing starts in the value column: the captions take no input.
    if (set_.recordCount() == 1)
        grid_->setSelectedIndex(ValueColumn);
}

QString PropertyTable::value(const QString& column)
{
    return set_.lookup(QStringLiteral("F3"), column, QStringLiteral("F2")).toString();
}

void PropertyTable::setValue(const QString& column, const QString& value)
{
    if (!set_.locate(QStringLiteral("F3"), column))
        throw db::Error(QStringLiteral("没有属性“%1”。").arg(column));
    choose(value);
}

void PropertyTable::choose(const QString& value)
{
    if (set_.isEmpty())
        return;
    set_.edit();
    set_.fieldByName(QStringLiteral("F2")).setValue(value);
    set_.post();
}

void PropertyTable::addChoice(QMenu* menu, const QString& text)
{
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, text] { choose(text); });
}

void PropertyTable::insertClassEntries(QMenu* menu, const QString& hint,
                                       const std::function<QVariant(const ClassEntry&)>& data,
                                       const std::function<void(const ClassEntry&)>& pick)
{
    static const char* const ClassEntryProperty = "classEntry";
    if (!LDmlF)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions)
        if (a->property(ClassEntryProperty).toBool())
            return; // already there
    QAction* before = nullptr;
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i)->isSeparator()) {
            before = actions.value(i + 1);
            break;
        }
    for (const ClassEntry& e : CurrentClassEntries(&LDmlF->ADOConnShared)) {
        auto* a = new QAction(e.name, menu);
        a->setProperty(ClassEntryProperty, true);
        a->setData(data(e));
        if (!hint.isEmpty()) {
            a->setStatusTip(hint + e.name + QStringLiteral("]。"));
            a->setToolTip(hint + e.name + QStringLiteral("]。"));
        }
        connect(a, &QAction::triggered, this, [this, e, pick] {
            choose(e.name);
            pick(e);
        });
        menu->insertAction(before, a);
    }
    menu->insertSeparator(before);
}

void PropertyTable::beginPopup(QMenu* menu)
{
    menu->clear();
    if (LDmlF) {
        db::Query& codes = LDmlF->ADOQyCodes;
        codes.close();
        codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(set_.fieldByName(QStringLiteral("F1")).asString());
        codes.open();
        for (codes.first(); !codes.eof(); codes.next())
            addChoice(menu, codes.fieldByName(QStringLiteral("CodeValue")).asString());
        codes.close();
    }
    menu->addSeparator();
}

void PropertyTable::showPopup()
{
    QMenu* m = popup_ ? popup_() : nullptr;
    if (!m)
        return;
    const QPoint at = releaseRecorded_ ? lastRelease_ : QCursor::pos();
    releaseRecorded_ = false;
    m->popup(at);
}

bool PropertyTable::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grid_->viewport() && e->type() == QEvent::MouseButtonRelease) {
        lastRelease_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        releaseRecorded_ = true;
    }
    // The cell editor takes the double click that would reach the grid: watch it as well.
    if (watched == grid_->viewport() && e->type() == QEvent::ChildAdded)
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            w->installEventFilter(this);
    if (watched != grid_->viewport() && e->type() == QEvent::MouseButtonDblClick
        && static_cast<QWidget*>(watched)->parentWidget() == grid_->viewport()) {
        // what was typed goes into the row first; the choice then replaces it
        if (grid_->postEdit()) {
            lastRelease_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            releaseRecorded_ = true;
            showPopup();
        }
        return true;
    }
    return QObject::eventFilter(watched, e);
}

bool PropertyTable::collect(const Rules& rules, CollectedValues& out)
{
    grid_->postEdit();
    if (set_.state() != db::Dataset::State::Browse)
        set_.post();
    const QString note = QStringLiteral("Note");
    for (set_.first(); !set_.eof(); set_.next()) {
        const QString column = set_.fieldByName(QStringLiteral("F3")).asString();
        const QString value = set_.fieldByName(QStringLiteral("F2")).asString();
        if (!isColumn(column, note) && (value == rules.placeholder || (rules.emptyIsUnset && value.isEmpty()))) {
            ui::info(QStringLiteral("您必须设置备注外的各项") + rules.word + QStringLiteral("属性值!"));
            focusValue();
            return false;
        }
    }
    for (set_.first(); !set_.eof(); set_.next()) {
        const QString column = set_.fieldByName(QStringLiteral("F3")).asString();
        const QString value = set_.fieldByName(QStringLiteral("F2")).asString();
        if (value == rules.placeholder || (!rules.leftOut.isEmpty() && isColumn(column, rules.leftOut)))
            continue;
        if (isColumn(column, note))
            out.noteIndex = int(out.names.size());
        out.names << column;
        out.values << value;
    }
    set_.first();
    return true;
}

void PropertyTable::focusValue()
{
    grid_->setSelectedIndex(ValueColumn);
    grid_->setFocus();
}

bool PropertyTable::datesAreDates(const QString& table, const CollectedValues& values, const QString& message)
{
    for (int i = 0; i < values.names.size(); ++i)
        if (IsDateColumn(&LDmlF->ADOConnShared, table, values.names.at(i)) && !text::parseDate(values.values.at(i))) {
            ui::info(message);
            set_.locate(QStringLiteral("F3"), values.names.at(i));
            focusValue();
            return false;
        }
    return true;
}

ResultList::ResultList(QWidget* owner) : info_(new TDProcessInfoF(owner)) { DProcessInfoF = info_; }

ResultList::~ResultList()
{
    DProcessInfoF = nullptr;
    delete info_;
}

ChangeRun::ChangeRun(QWidget* owner, ds::MemTable& set, std::initializer_list<db::Query TLDmlF::*> closed)
    : wait(std::in_place), results_(owner), set_(set), closed_(closed)
{
    set_.disableControls();
}

ChangeRun::~ChangeRun()
{
    if (LDmlF)
        for (db::Query TLDmlF::*q : closed_)
            (LDmlF->*q).close();
    set_.setFiltered(false);
    set_.enableControls();
}

QString SelectedNames(ui::ListView* students)
{
    QStringList names;
    if (students)
        for (int row : students->selectedRows())
            names << students->item(row).caption;
    return names.join(QLatin1Char(','));
}

void ConnectRun(QPushButton* button, QObject* context, std::function<void()> run)
{
    QObject::connect(button, &QPushButton::clicked, context, [run = std::move(run)] {
        try {
            run();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
}

QList<BatchUnit> StudentUnits(ui::ListView* students, const QList<int>& rows, bool lastFirst,
                              const std::function<void(int row, ui::ListItem& item)>& work)
{
    QList<BatchUnit> units;
    const int n = int(rows.size());
    for (int k = 0; k < n; ++k) {
        const int row = rows.at(lastFirst ? n - 1 - k : k);
        ui::ListItem& item = students->item(row);
        if (!item.data)
            continue; // the placeholder line is no student
        units.append({QStringLiteral("学生 [") + item.caption + QStringLiteral("]"), item.caption,
                      [work, row, &item] { work(row, item); }});
    }
    return units;
}

void RunStudentBatch(const QString& header, const QString& footer, const QList<BatchUnit>& units,
                     std::optional<ui::WaitCursor>& wait)
{
    AddInfoLine(header, 0);
    AddInfoLine(QStringLiteral(" "), -1);
    fw::BusyBatch busy;
    for (const BatchUnit& u : units) {
        if (busy.stopped())
            break;
        try {
            u.work();
        } catch (const std::exception& e) {
            AddInfoLine(u.who + QStringLiteral(" 处理失败：") + QString::fromUtf8(e.what()), 2);
            wait.reset();
            busy.goOn(e, u.caption);
            wait.emplace();
        }
    }
    AddInfoLine(QStringLiteral(" "), -1);
    AddInfoLine(footer, 0);
}

} // namespace rolvane
