/*
 * Counts twelve kinds of student status change per unit over a period, next to two head counts,
 * and writes them into a new statistics tab. ChangeTableList drives it: one entry supplies the
 * table and date field for the SQL, the caption of a column and the slot in ChangeCounts, and
 * these must agree by position. Button4Click checks the period and has runIntoCentre run Compute,
 * which defines the columns and then has FillChangeRows write one row per unit.
 */
#include "student/statistics/LTExceptDtl.h"

#include "platform/dataset/MemTable.h"
#include "platform/text/Dates.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/TotalsStats.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rolvane {

// The text ends inside the where clause, so a caller can append further " and ..." conditions, as
// CountStatusChanges does with the unit. Both parameters must be set before the query is opened.
QString ChangeCountSql(const ChangeTableEntry& kind, const QString& what)
{
    const QString table = QString::fromLatin1(kind.table);
    const QString date = QString::fromLatin1(kind.dateField);
    QString sql = QStringLiteral("Select ") + what + QStringLiteral(" From ") + table + QStringLiteral(" where ") + date +
                  QStringLiteral(" >= :StartDate and ") + date + QStringLiteral(" < :EndNext");
    if (table == QLatin1String("XLost"))
        sql += QStringLiteral(" and IsUnLost=0");
    else if (table == QLatin1String("XStopClass"))
        sql += QStringLiteral(" and IsResume=0");
    return sql;
}

// Entry i belongs to changes[i] and to the i-th change column, so a new kind also needs the array
// size raised here and in ChangeCounts.
const std::array<ChangeTableEntry, 12>& ChangeTableList()
{
    static const std::array<ChangeTableEntry, 12> list{{
        {"XInClassZ", "转入人数", "InDate"},
        {"XOutClassZ", "转出人数", "OutDate"},
        {"XInClassJ", "借入人数", "InDate"},
        {"XOutClassJ", "借出人数", "OutDate"},
        {"XDegrade", "降级人数", "ChgDate"},
        {"XSkipGrade", "跳级人数", "ChgDate"},
        {"XStopClass", "休学人数", "StopDate"},
        {"XResumeClass", "复学人数", "ResumeDate"},
        {"XLost", "流失人数", "LostDate"},
        {"XUnLost", "流失回收人数", "UnLostDate"},
        {"XLeaveSchool", "退学人数", "LeaveDate"},
        {"XDied", "死亡人数", "DieDate"},
    }};
    return list;
}

// Adds records, not people: a student transferred out and later back in within the period counts
// twice.
qint64 ChangeCounts::total() const
{
    qint64 n = 0;
    for (qint64 c : changes)
        n += c;
    return n;
}

namespace {
qint64 count(db::Query& q, const QString& sql, const std::vector<std::pair<QString, QVariant>>& params = {})
{
    if (q.active())
        q.close();
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.paramByName(name).setValue(value);
    q.open();
    const qint64 n = q.isEmpty() ? 0 : q.field(0).asLargeInt();
    q.close();
    return n;
}
} // namespace

// Runs fifteen queries for the unit: two for opened, one for present and one per change kind. The
// period does not touch opened, and present looks at the end date alone.
ChangeCounts CountStatusChanges(db::Query& q, const QString& unitCode, const QDate& s, const QDate& e)
{
    const QString unit = UnitClassesCondition(unitCode);
    // A stored date may carry a time of day: "on or before e" is "before the day after e".
    const QDate after = e.addDays(1);
    ChangeCounts r;
    r.opened = count(q, QStringLiteral("Select Count(ID) from XStudents where StudentKind=0 and ") + unit)
               + count(q, QStringLiteral("Select Count(ID) from XUnconvty where ChangeKind=1 and ") + unit);
    // For e = 30 June the limit is before 1 July, so an admission stamped 30 June 15:20 still
    // counts.
    r.present = count(q,
                      QStringLiteral("Select Count(ID) as StudentCount From XStudents where StudentKind in (0,1) and "
                                     "InSchoolDate < :EndNext and ")
                          + unit,
                      {{QStringLiteral("EndNext"), after}});
    const auto& list = ChangeTableList();
    for (size_t i = 0; i < list.size(); ++i) {
        const QString sql =
            ChangeCountSql(list[i], QStringLiteral("Count(ID) as StudentCount")) + QStringLiteral(" and ") + unit;
        r.changes[i] = count(q, sql, {{QStringLiteral("StartDate"), s}, {QStringLiteral("EndNext"), after}});
    }
    return r;
}

// The order has to match the values FillChangeRows puts together. The end date becomes part of a
// field name, so that column is named differently from one period to the next.
void DefineChangeColumns(ds::MemTable& t, const QDate& e, int unitWidth)
{
    t.clearFieldDefs();
    t.addFieldDef(QStringLiteral("统计单位名称"), db::FieldType::String, unitWidth);
    t.addFieldDef(QStringLiteral("开班人数"), db::FieldType::String, 10);
    t.addFieldDef(QStringLiteral("到") + text::shortDate(e) + QStringLiteral("人数"), db::FieldType::String, 15);
    t.addFieldDef(QStringLiteral("异动总人数"), db::FieldType::String, 10);
    for (const ChangeTableEntry& c : ChangeTableList())
        t.addFieldDef(QString::fromUtf8(c.column), db::FieldType::String, 10);
    t.createDataset();
    if (!t.active())
        t.open();
}

void FillChangeRows(db::Query& q, ds::MemTable& t, const TotalsUnits& units, const QDate& s, const QDate& e,
                    const std::function<void()>& step)
{
    // All units are counted before the first row is added, so the steps mark the writing of rows,
    // not the counting. The loop needs one result per code, in the order of units.codes.
    const std::vector<ChangeCounts> counts = CountStatusChangesOfUnits(q, units.codes, s, e);
    for (int u = 0; u < units.count(); ++u) {
        const ChangeCounts& r = counts[size_t(u)];
        // Four leading values and twelve changes give sixteen, one per column defined.
        QStringList values{units.names.value(u), QString::number(r.opened), QString::number(r.present),
                           QString::number(r.total())};
        for (qint64 c : r.changes)
            values << QString::number(c);
        t.append();
        for (int i = 0; i < values.size() && i < t.fieldCount(); ++i) {
            t.field(i).setValue(values.at(i));
            if (step)
                step();
        }
        t.post();
    }
}

// Both pickers start on today, a period Button4Click refuses, so at least one date has to be
// changed before the statistic runs.
TLTExceptDtlF::TLTExceptDtlF(QWidget* owner)
    : TUnitWizardF(QStringLiteral("LTExceptDtlF"), QStringLiteral("学生异动情况统计"),
                   QStringLiteral("欢迎使用学生异动明细统计向导！在此向导中，您可以根据您的需要统计学生异动明细数据。"), owner)
{
    Step2Layout->addWidget(new QLabel(QStringLiteral("第二步，设置统计的时间段。"), Step2));
    auto* g = new QGridLayout;
    DateTimePicker1 = new QDateEdit(ui::Clock::today(), Step2);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(ui::Clock::today(), Step2);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        ui::useCalendarPopup(d);
        d->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    }
    g->addWidget(new QLabel(QStringLiteral("异动开始日期："), Step2), 0, 0);
    g->addWidget(DateTimePicker1, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("异动结束日期："), Step2), 2, 0);
    g->addWidget(DateTimePicker2, 3, 0);
    g->setColumnStretch(1, 1);
    Step2Layout->addLayout(g);
    Step2Layout->addStretch();
    addStep2Buttons();
    connect(Button4, &QPushButton::clicked, this, &TLTExceptDtlF::Button4Click);
}

void TLTExceptDtlF::Button4Click()
{
    // Equal dates are refused as well, so the shortest period is two days: 10 March to 11 March,
    // both counted.
    if (DateTimePicker2->date() <= DateTimePicker1->date()) {
        ui::info(QStringLiteral("结束日期应该大于开始日期！"));
        return;
    }
    runIntoCentre([this](TLTotalsF* c) {
        c->ShowProgress(true);
        Compute();
        c->ShowProgress(false);
    });
}

// Leaves it to Button4Click to switch the progress display on and off. The columns come before the
// maximum, which needs their number: three units make 3 * 16 = 48 steps.
void TLTExceptDtlF::Compute()
{
    TLTotalsF* c = centre();
    TotalsUnits units;
    ListedUnits(*ListView1, units.codes, units.names);
    const QDate s = DateTimePicker1->date(), e = DateTimePicker2->date();
    c->NewStatisticTab(QStringLiteral("学生异动情况统计表"), true);
    int width = 20;
    for (const QString& n : units.names)
        width = qMax(width, int(n.size()));
    DefineChangeColumns(*c->CurrentDataSet, e, width);
    c->SetProgressMax(units.count() * c->CurrentDataSet->fieldCount());
    {
        TTotalsFrameF::Filling fill(*c);
        FillChangeRows(ADOQuery1, *c->CurrentDataSet, units, s, e, [c] { c->StepProgress(); });
    }
}

} // namespace rolvane
