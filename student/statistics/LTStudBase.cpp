/*
 * Builds a table of basic student data per unit from columns the user picks, and writes it into a
 * new statistics tab. The constructor fills the column list from the data dictionary, each row
 * showing the caption and carrying the field name. Compute turns the checked rows into columns in
 * list order, measures their widths, defines the data set and lets FillBasicRows write what
 * BasicRowsOfUnits returns. That one order links the queried fields, the table's columns and the
 * cells of a row.
 */
#include "student/statistics/LTStudBase.h"

#include "framework/startup/LDml.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Jet.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/TotalsStats.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace rolvane {

// Leaves out system fields and, whatever their case, Photo and NoteText. The dictionary query
// stays open on return; the dialog's destructor closes it.
std::vector<BasicColumn> BasicStatisticColumns(db::Query& dictionary)
{
    if (dictionary.active())
        dictionary.close();
    dictionary.paramByName(QStringLiteral("ATableName")).setValue(QStringLiteral("XStudents"));
    dictionary.open();
    std::vector<BasicColumn> out;
    for (dictionary.first(); !dictionary.eof(); dictionary.next()) {
        const QString name = dictionary.fieldByName(QStringLiteral("FieldName")).asString();
        if (dictionary.fieldByName(QStringLiteral("SystemField")).asInteger() != 0 ||
            name.compare(QStringLiteral("Photo"), Qt::CaseInsensitive) == 0 ||
            name.compare(QStringLiteral("NoteText"), Qt::CaseInsensitive) == 0)
            continue;
        out.push_back({name, dictionary.fieldByName(QStringLiteral("FieldName_c")).asString()});
    }
    return out;
}

// Needs at least one column, which Button4Click makes sure of, because the select list would
// otherwise be empty.
void SizeBasicColumns(db::Query& q, std::vector<BasicColumn>& columns)
{
    QStringList quoted;
    for (const BasicColumn& c : columns)
        quoted << db::quoteName(c.fieldName);
    if (q.active())
        q.close();
    // "Where 1=0" returns no rows, yet the opened query still knows its fields and their sizes.
    // Field i is columns[i], as the select list was built in that order; a size of 50 gives width
    // 50, a size of 10 gives 20.
    q.setSql(QStringLiteral("Select %1 From XStudents Where 1=0").arg(quoted.join(QLatin1Char(','))));
    q.open();
    for (size_t i = 0; i < columns.size() && int(i) < q.fieldCount(); ++i)
        columns[i].width = qMax(20, q.field(int(i)).size());
    q.close();
}

// FillBasicRows writes by position, the unit name in field 0 and a row's cells from field 1 on, so
// a column moved here must move there too.
void DefineBasicColumns(ds::MemTable& t, const std::vector<BasicColumn>& columns, int unitWidth)
{
    t.clearFieldDefs();
    t.addFieldDef(QStringLiteral("统计单位名称"), db::FieldType::String, unitWidth);
    for (const BasicColumn& c : columns)
        t.addFieldDef(c.caption, db::FieldType::String, c.width);
    t.addFieldDef(QStringLiteral("人数"), db::FieldType::String, 15);
    t.createDataset();
}

void FillBasicRows(db::Query& q, ds::MemTable& t, const std::vector<BasicColumn>& columns, const TotalsUnits& units,
                   const std::function<void()>& step)
{
    QStringList names;
    for (const BasicColumn& c : columns)
        names << c.fieldName;
    auto advance = [&] {
        if (step)
            step();
    };
    // The first index is the unit, in the order of units.codes; then come its rows, each a list of
    // cells.
    const std::vector<std::vector<QStringList>> rows = BasicRowsOfUnits(q, names, units.codes);
    for (int u = 0; u < units.count(); ++u) {
        const QString unitName = units.names.value(u);
        // A unit without rows still appears, once, with its name and the placeholder in the other
        // fields, so it is not missing from the result.
        if (rows[size_t(u)].empty()) {
            t.append();
            t.field(0).setValue(unitName);
            advance();
            for (int i = 1; i < t.fieldCount(); ++i) {
                t.field(i).setValue(QStringLiteral("没有数据"));
                advance();
            }
            t.post();
        }
        for (const QStringList& cells : rows[size_t(u)]) {
            t.append();
            t.field(0).setValue(unitName);
            advance();
            for (int i = 0; i < cells.size() && i + 1 < t.fieldCount(); ++i) {
                t.field(i + 1).setValue(cells.at(i));
                advance();
            }
            t.post();
        }
    }
}

TLTStudBaseF::TLTStudBaseF(QWidget* owner)
    : TUnitWizardF(QStringLiteral("LTStudBaseF"), QStringLiteral("学生基本情况数据统计"),
                   QStringLiteral("欢迎使用学生基本情况统计向导！在此向导中，您可以根据您的需要统计学生基本情况数据。"),
                   owner, false)
{
    // Page 2: the columns.
    Step2Layout->addWidget(new QLabel(QStringLiteral("第二步，选择参与统计的数据列。"), Step2));
    ListView2 = new ui::ListView(Step2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setColumns({QStringLiteral("数据列")}, {510});
    ListView2->setCheckBoxes(true);
    Step2Layout->addWidget(ListView2, 1);
    PopupMenu2 = new QMenu(this);
    N1 = PopupMenu2->addAction(QStringLiteral("全部选择"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu2->addAction(QStringLiteral("反向选择"));
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu2->addAction(QStringLiteral("全部不选"));
    N3->setObjectName(QStringLiteral("N3"));
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ListView2->mapToGlobal(p)); });
    addStep2Buttons();
    // The page's buttons are made before its list; keep the list first in the focus chain.
    setTabOrder(ListView2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);

    connect(Button4, &QPushButton::clicked, this, &TLTStudBaseF::Button4Click);
    connect(N1, &QAction::triggered, this, [this] { SetChecks(0); });
    connect(N2, &QAction::triggered, this, [this] { SetChecks(1); });
    connect(N3, &QAction::triggered, this, [this] { SetChecks(2); });

    // Without LDmlF the column list stays empty and Button4Click refuses to run.
    if (LDmlF)
        for (const BasicColumn& c : BasicStatisticColumns(LDmlF->LQyDataDict_TblInfo)) {
            ui::ListItem it;
            it.caption = c.caption;
            // The field name travels with the row because the query needs it while the list shows
            // the caption; Compute reads it back as QString.
            it.data = std::make_shared<QString>(c.fieldName);
            ListView2->addItem(it);
        }
}

// The query belongs to LDmlF, not to the dialog, so it is closed here rather than left open after
// the dialog has gone.
TLTStudBaseF::~TLTStudBaseF()
{
    if (LDmlF && LDmlF->LQyDataDict_TblInfo.active())
        LDmlF->LQyDataDict_TblInfo.close();
}

// Tag 0 checks every row, 1 inverts the checks and 2 clears them. The row is edited in place
// through the reference, so itemChanged has to tell the list about it.
void TLTStudBaseF::SetChecks(int tag)
{
    for (int i = 0; i < ListView2->count(); ++i) {
        ui::ListItem& it = ListView2->item(i);
        it.checked = tag == 0 ? true : tag == 1 ? !it.checked : false;
        ListView2->itemChanged(i);
    }
}

void TLTStudBaseF::Button4Click()
{
    bool any = false;
    for (int i = 0; i < ListView2->count() && !any; ++i)
        any = ListView2->item(i).checked;
    if (!any) {
        ui::info(QStringLiteral("您至少要选择一个数据列！"));
        return;
    }
    runIntoCentre([this](TLTotalsF*) { Compute(); });
}

// SizeBasicColumns runs before DefineBasicColumns, which takes over its widths, and it has closed
// ADOQuery1 by the time FillBasicRows uses the same query.
void TLTStudBaseF::Compute()
{
    TLTotalsF* c = centre();
    std::vector<BasicColumn> columns;
    for (int i = 0; i < ListView2->count(); ++i) {
        const ui::ListItem& it = ListView2->item(i);
        if (it.checked && it.data)
            columns.push_back({*it.dataAs<QString>(), it.caption});
    }
    TotalsUnits units;
    ListedUnits(*ListView1, units.codes, units.names);
    c->NewStatisticTab(QStringLiteral("学生基本情况统计表"), true);
    SizeBasicColumns(ADOQuery1, columns);
    DefineBasicColumns(*c->CurrentDataSet, columns, UnitColumnWidth(units.names));
    c->ShowProgress(true);
    c->SetProgressMax(units.count() * c->CurrentDataSet->fieldCount());
    {
        TTotalsFrameF::Filling fill(*c);
        FillBasicRows(ADOQuery1, *c->CurrentDataSet, columns, units, [c] { c->StepProgress(); });
    }
    c->ShowProgress(false);
}

} // namespace rolvane
