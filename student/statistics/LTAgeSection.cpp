/*
 * Counts students per unit and age section and puts the table into a new statistics tab. The
 * wizard's second page gathers the student states and the sections; a section row carries its two
 * bounds as data, so nothing parses the captions again. Button4Click insists on a checked state
 * and a section, then has runIntoCentre run Compute, which reads the lists back, defines the
 * columns and fills the rows. Section i stands in field i + 1 throughout, so both steps must get
 * the same section list.
 */
#include "student/statistics/LTAgeSection.h"

#include "framework/startup/LDml.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/TotalsStats.h"
#include "student/structure/UnitCodes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

namespace rolvane {

QDate AgeReferenceDate(const QDate& today) { return QDate(today.year(), 8, 31); }

// One to three digits pass, so toInt cannot fail or overflow; empty text, a sign or "6.5" gives
// nothing. Typed the wrong way round, "12" and "6" still come back as (6, 12), and AddSections
// relies on that order when it loops from low to high.
std::optional<std::pair<int, int>> ParseAgeBounds(const QString& from, const QString& to)
{
    static const QRegularExpression whole(QStringLiteral("^\\d{1,3}$"));
    const QString a = from.trimmed(), b = to.trimmed();
    if (!whole.match(a).hasMatch() || !whole.match(b).hasMatch())
        return std::nullopt;
    const int x = a.toInt(), y = b.toInt();
    return std::make_pair(qMin(x, y), qMax(x, y));
}

QString RangeCaption(int low, int high)
{
    return QString::number(low) + QStringLiteral("到") + QString::number(high) + QStringLiteral("岁");
}

QString YearCaption(int age) { return QString::number(age) + QStringLiteral("岁"); }

// Lets the database do the age arithmetic. For r = 31 August 2024 a student born in September 2015
// has 107 months, about 8.9 years, and counts as 8; one born in August 2015 has 108 and counts as
// 9.
qint64 CountAgeSection(db::Query& q, const QString& unitCode, const QList<int>& stateIds, int low, int high,
                       const QDate& r)
{
    // With no state nothing can match, and the SQL would be left with an empty "in()" list.
    if (stateIds.isEmpty())
        return 0;
    QStringList states;
    for (int id : stateIds)
        states << QString::number(id);
    // Int() rounds down, so a birth month after r's month (a negative count) is not age 0.
    const QString age = QStringLiteral("Int(DateDiff('m', BornDate, :RefDate) / 12.0)");
    if (q.active())
        q.close();
    // The five texts go in with one arg() call, so %1 is filled at both places and a percent sign
    // inside the unit condition is not taken for a place marker.
    q.setSql(QStringLiteral("Select Count(ID) From XStudents where BornDate Is Not Null and %1 >= %2 and %1 <= %3 "
                            "and State in(%4) and %5")
                 .arg(age, QString::number(low), QString::number(high), states.join(QLatin1Char(',')),
                      UnitClassesCondition(unitCode)));
    q.paramByName(QStringLiteral("RefDate")).setValue(r);
    q.open();
    const qint64 n = q.isEmpty() ? 0 : q.field(0).asLargeInt();
    q.close();
    return n;
}

// Captions become field names, so two sections must not share one; AddSections keeps them
// distinct.
void DefineAgeColumns(ds::MemTable& t, const std::vector<AgeSection>& sections, int unitWidth)
{
    t.clearFieldDefs();
    t.addFieldDef(QStringLiteral("统计单位名称"), db::FieldType::String, unitWidth);
    for (const AgeSection& s : sections)
        t.addFieldDef(s.caption, db::FieldType::String, 10);
    t.createDataset();
}

// Builds a table of class, age and head count from a single query, then adds up for each unit the
// classes whose code begins with the unit's code. Rows follow the order of the units, and a unit
// without students gets zeros. The step callback may be empty; otherwise it runs once per field
// written.
void FillAgeRows(db::Query& q, ds::MemTable& t, const TotalsUnits& units, const QList<int>& stateIds,
                 const std::vector<AgeSection>& sections, const QDate& r, const std::function<void()>& step)
{
    auto advance = [&] {
        if (step)
            step();
    };
    for (const QString& code : units.codes)
        UnitBranchCondition(code); // refuses a code that is not digits, as each unit's count would
    // One grouped pass counts the students per class and age, computed as CountAgeSection does; each
    // unit then sums the classes of its branch. A count per unit and section scanned the students again
    // for every cell.
    struct ClassAges {
        QString code;
        std::map<int, qint64> byAge;
    };
    // Keyed by class ID. It stays empty when no state is given, and the rows below then come out
    // as zeros.
    std::map<qint64, ClassAges> classes;
    if (!stateIds.isEmpty()) {
        QStringList states;
        for (int id : stateIds)
            states << QString::number(id);
        if (q.active())
            q.close();
        // The inner join drops students whose ClassID matches no class, since without a UnitCode
        // they could not be assigned to a unit.
        q.setSql(QStringLiteral("Select s.ClassID, Int(DateDiff('m', s.BornDate, :RefDate) / 12.0) As Age, Count(s.ID) As N, "
                                "c.UnitCode From XStudents s Inner Join XClassStru c On c.ID = s.ClassID "
                                "Where s.BornDate Is Not Null and s.State in(%1) Group By s.ClassID, Age, c.UnitCode")
                     .arg(states.join(QLatin1Char(','))));
        q.paramByName(QStringLiteral("RefDate")).setValue(r);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            ClassAges& c = classes[q.field(0).value().toLongLong()];
            c.code = q.field(3).asString();
            c.byAge[int(q.field(1).value().toDouble())] += q.field(2).asLargeInt();
        }
        q.close();
    }
    for (int u = 0; u < units.count(); ++u) {
        const QString& code = units.codes.at(u);
        std::vector<qint64> counts(sections.size(), 0);
        for (const auto& [id, c] : classes) {
            // Unit "0101" takes in class "010103" and a class coded "0101", but not "0102". If a
            // listed unit lies inside another listed one, its students count in both rows.
            if (!c.code.startsWith(code, Qt::CaseInsensitive))
                continue;
            // Sections may overlap: with 6 to 8 and 7 to 7 listed, five students aged 7 add 5 to
            // both counts.
            for (const auto& [age, n] : c.byAge)
                for (size_t i = 0; i < sections.size(); ++i)
                    if (age >= sections[i].low && age <= sections[i].high)
                        counts[i] += n;
        }
        t.append();
        t.field(0).setValue(units.names.value(u));
        advance();
        // With the step for the name above, a row takes one step per field, which is what Compute
        // sets the progress maximum by.
        for (size_t i = 0; i < sections.size() && int(i) + 1 < t.fieldCount(); ++i) {
            t.field(int(i) + 1).setValue(QString::number(counts[i]));
            advance();
        }
        t.post();
    }
}

TLTAgeSectionF::TLTAgeSectionF(QWidget* owner)
    : TUnitWizardF(QStringLiteral("LTAgeSectionF"), QStringLiteral("学生年龄分段统计"), QString(), owner)
{
    Step2Layout->addWidget(new QLabel(QStringLiteral("第二步，设置参与统计的学生状态类型，配置年龄分段。"), Step2));
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral(" 学生状态"), Step2));
    ListView2 = new ui::ListView(Step2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setColumns({QString()}, {200});
    ListView2->setCheckBoxes(true);
    left->addWidget(ListView2, 1);
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral(" 年龄分段"), Step2));
    ListView3 = new ui::ListView(Step2);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView3->setColumns({QString()}, {200});
    ListView3->setMultiSelect(true);
    if (LDmlF)
        ListView3->setImages(LDmlF->ClassTreeImageList);
    right->addWidget(ListView3, 1);
    row->addLayout(right, 1);
    for (ui::ListView* l : {ListView2, ListView3})
        l->reportView()->setHeaderHidden(true);
    Step2Layout->addLayout(row, 1);

    PopupMenu2 = new QMenu(this);
    D2 = PopupMenu2->addAction(QStringLiteral("删除年龄段(&D)"));
    D2->setObjectName(QStringLiteral("D2"));
    A2 = PopupMenu2->addAction(QStringLiteral("删除全部年龄段(&A)"));
    A2->setObjectName(QStringLiteral("A2"));
    ListView3->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a point in the list's own coordinates, while popup() wants a screen
    // position.
    connect(ListView3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ListView3->mapToGlobal(p)); });

    GroupBox1 = new QGroupBox(QStringLiteral("年龄分段设置"), Step2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QHBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setMaxLength(3);
        e->setMaximumWidth(60);
        e->installEventFilter(this);
    }
    g->addWidget(new QLabel(QStringLiteral("从"), GroupBox1));
    g->addWidget(Edit1);
    g->addWidget(new QLabel(QStringLiteral("岁到"), GroupBox1));
    g->addWidget(Edit2);
    g->addWidget(new QLabel(QStringLiteral("岁"), GroupBox1));
    Button6 = new QPushButton(QStringLiteral("直接加入年龄段(&Z)"), GroupBox1);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button7 = new QPushButton(QStringLiteral("分点加入年龄段(&D)"), GroupBox1);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button6->setEnabled(false);
    Button7->setEnabled(false);
    g->addWidget(Button6);
    g->addWidget(Button7);
    g->addStretch();
    Step2Layout->addWidget(GroupBox1);
    addStep2Buttons();

    connect(Edit1, &QLineEdit::textChanged, this, &TLTAgeSectionF::updateAddButtons);
    connect(Edit2, &QLineEdit::textChanged, this, &TLTAgeSectionF::updateAddButtons);
    connect(Button6, &QPushButton::clicked, this, [this] { AddSections(0); });
    connect(Button7, &QPushButton::clicked, this, [this] { AddSections(1); });
    connect(D2, &QAction::triggered, this, [this] { DeleteSections(0); });
    connect(A2, &QAction::triggered, this, [this] { DeleteSections(1); });
    connect(Button4, &QPushButton::clicked, this, &TLTAgeSectionF::Button4Click);

    // The states are loaded last; without LDmlF the list stays empty and Button4Click refuses to
    // run.
    if (!LDmlF)
        return;
    db::Query& codes = LDmlF->ADOQyCodes;
    if (codes.active())
        codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("学生状态"));
    codes.open();
    for (codes.first(); !codes.eof(); codes.next()) {
        ui::ListItem it;
        it.caption = codes.fieldByName(QStringLiteral("CodeValue")).asString();
        // Checked from the start, so an untouched page counts students of every listed state.
        it.checked = true;
        it.data = std::make_shared<int>(codes.fieldByName(QStringLiteral("ID")).asInteger());
        ListView2->addItem(it);
    }
    codes.close();
}

// Returning true swallows a key. Enter moves from Edit1 to Edit2 and on to Button6, and being
// swallowed it does not go on to the dialog, where it could press a default button.
bool TLTAgeSectionF::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == Edit1 || watched == Edit2) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else
                Button6->setFocus();
            return true;
        }
        // Backspace can carry a control character as its text, which the digit test below would
        // swallow.
        if (k->key() == Qt::Key_Backspace)
            return false;
        const QString t = k->text();
        if (t.isEmpty()) // navigation and editing keys without text
            return false;
        // A dot is let through, so "6.5" can be typed; ParseAgeBounds is what turns it down when a
        // button is clicked.
        for (QChar c : t)
            if (!c.isDigit() && c != QLatin1Char('.'))
                return true;
        return false;
    }
    return TUnitWizardF::eventFilter(watched, e);
}

void TLTAgeSectionF::updateAddButtons()
{
    const bool on = !Edit1->text().trimmed().isEmpty() && !Edit2->text().trimmed().isEmpty();
    Button6->setEnabled(on);
    Button7->setEnabled(on);
}

// Sections() reads the bounds back as the same pair type, so the two places must change together.
void TLTAgeSectionF::addSection(const QString& caption, int low, int high)
{
    ui::ListItem it;
    it.caption = caption;
    it.imageIndex = 1;
    it.data = std::make_shared<std::pair<int, int>>(low, high);
    ListView3->addItem(it);
}

// For 6 and 8, tag 0 adds the single section "6到8岁" and tag 1 adds "6岁", "7岁" and "8岁".
void TLTAgeSectionF::AddSections(int tag)
{
    const auto bounds = ParseAgeBounds(Edit1->text(), Edit2->text());
    if (!bounds) {
        ui::info(QStringLiteral("年龄分段设置有误！"));
        return;
    }
    // Duplicates are judged by caption, not by bounds: "7到7岁" and "7岁" cover the same age and can
    // both be listed.
    auto listed = [this](const QString& caption) {
        for (int i = 0; i < ListView3->count(); ++i)
            if (ListView3->item(i).caption == caption)
                return true;
        return false;
    };
    const auto [low, high] = *bounds;
    if (tag == 0) {
        const QString caption = RangeCaption(low, high);
        if (listed(caption)) {
            ui::info(QStringLiteral("不能加入已在列表中的相同年龄段！"));
            return;
        }
        addSection(caption, low, high);
        return;
    }
    // Years already listed are passed over without a message, so a wider span can be added on top
    // of an existing one. Three-digit bounds keep this to 1000 rows at the most.
    for (int n = low; n <= high; ++n)
        if (!listed(YearCaption(n)))
            addSection(YearCaption(n), n, n);
}

void TLTAgeSectionF::DeleteSections(int tag)
{
    if (tag == 1) {
        ListView3->clear();
        return;
    }
    const QList<int> rows = ListView3->selectedRows();
    // Going from the last row up, a removal does not shift the rows still to be removed; this
    // needs selectedRows() in ascending order.
    for (auto r = rows.crbegin(); r != rows.crend(); ++r)
        ListView3->removeItem(*r);
}

std::vector<AgeSection> TLTAgeSectionF::Sections() const
{
    std::vector<AgeSection> out;
    for (int i = 0; i < ListView3->count(); ++i) {
        const ui::ListItem& it = ListView3->item(i);
        if (const auto* p = it.dataAs<std::pair<int, int>>())
            out.push_back({it.caption, p->first, p->second});
    }
    return out;
}

QList<int> TLTAgeSectionF::CheckedStates() const
{
    QList<int> out;
    for (int i = 0; i < ListView2->count(); ++i) {
        const ui::ListItem& it = ListView2->item(i);
        if (it.checked && it.data)
            out << *it.dataAs<int>();
    }
    return out;
}

void TLTAgeSectionF::Button4Click()
{
    if (CheckedStates().isEmpty()) {
        ui::info(QStringLiteral("至少要选择一种学生状态参与统计！"));
        return;
    }
    if (ListView3->count() == 0) {
        ui::info(QStringLiteral("你没有设置年龄段！"));
        return;
    }
    runIntoCentre([this](TLTotalsF*) { Compute(); });
}

// Keeps a fixed order: the new tab first, since its data set receives the columns, then the
// columns, since their number sets the progress maximum, then the rows.
void TLTAgeSectionF::Compute()
{
    TLTotalsF* c = centre();
    const QDate r = AgeReferenceDate(ui::Clock::today());
    const QList<int> states = CheckedStates();
    const std::vector<AgeSection> sections = Sections();
    TotalsUnits units;
    ListedUnits(*ListView1, units.codes, units.names);
    c->NewStatisticTab(QStringLiteral("学生年龄分段统计表"), true);
    int width = 20;
    for (const QString& n : units.names)
        width = qMax(width, int(n.size()));
    DefineAgeColumns(*c->CurrentDataSet, sections, width);
    c->ShowProgress(true);
    // Three units with two sections make 3 * 3 = 9 steps, the third field being the unit name.
    c->SetProgressMax(units.count() * c->CurrentDataSet->fieldCount());
    {
        TTotalsFrameF::Filling fill(*c);
        FillAgeRows(ADOQuery1, *c->CurrentDataSet, units, states, sections, r, [c] { c->StepProgress(); });
    }
    c->ShowProgress(false);
}

} // namespace rolvane
