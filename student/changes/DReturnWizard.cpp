/*
 * Brings students back from suspension, drop-out or lending by closing records the user picks from
 * a list. The constructor builds both pages and fills the left list with open records; each item
 * carries its record ID, which travels with it to the right list and is what the batch works on.
 * Resume and Recover go on through NextPage to the property table and then runResume, while
 * ReturnLent skips that page and goes straight to runReturn. Both prepare one ReturnInput and hand
 * a per-record function to runBatch, which closes the wizard after showing the results.
 */
#include "student/changes/DReturnWizard.h"
#include "student/changes/PropertyTable.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/ClassPlacement.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

#include <QTreeView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace rolvane {

TDReClassF* DReClassF = nullptr;
TDcallbackF* DcallbackF = nullptr;
TDReSchoolF* DReSchoolF = nullptr;

namespace {

// Several texts are fragments that callers join around a count or name, with the brackets split
// between both sides. For three resumed students, "开始对 [" + "3" + header gives "开始对 [3 ]
// 个学生进行复学处理……". Changing a bracket here means changing the caller too.
struct WizardTexts {
    const char* title;
    const char* welcome;
    const char* prompt;
    const char* leftTitle;
    const char* rightTitle;
    const char* srcTitle;
    const char* secondTitle;
    const char* dateCaption;
    const char* word;          // placeholder and unset value: "[未录入" + word + "属性]"
    const char* unsetWord;
    const char* head;
    const char* captionTitle;
    const char* valueTitle;
    const char* classHint;     // before the name
    const char* confirmation;
    const char* header;        // after "开始对 [" and the count
    const char* success;       // after "学生 [" / "借读学生 [" and the name
    const char* footer;        // after "[" and the count
};

// The texts are function statics, so the returned reference stays valid for the callers that keep
// it through a whole run. ReturnLent leaves the switch by break, which makes the last return cover
// it and any value outside the enum.
const WizardTexts& textsOf(ReturnKind k)
{
    static const WizardTexts resume{
        "学生复学管理", "欢迎使用复学向导！在此向导中，您可以选择多个学生，对其进行批量复学工作。",
        "请在下面的列表中选择要复学的学生。", "休学学生名单", "需复学学生名单", "原班级", "休学结束时间", "复学日期",
        "复学", "复学", "设置好复学属性，按确定对休学学生进行复学处理。", "复学属性", "复学属性值", "转入到班级[",
        "真的要对当前所选休学学生进行复学处理吗？", " ] 个学生进行复学处理……", "] 已成功进行复学处理！新编学号为 [",
        "] 个学生复学处理结束！"};
    static const WizardTexts recover{
        "学生流失回收管理", "欢迎使用流失学生回收向导！在此向导中，您可以选择多个学生，对其进行回收。",
        "请在下面的列表中选择要回收的学生。", "流失学生名单", "需回收学生名单", "就读班级", "流失日期", "流失回收日期",
        "流失回收", "流失回收", "设置好流失学生回收属性，按确定对流失学生进行回收。", "流失学生回收属性",
        "流失学生回收属性值", "编入班级[", "真的要对当前所选流失学生进行回收吗？", " ] 个流失学生进行回收……",
        "] 已成功进行回收！新编学号为 [", "] 个学生回收结束！"};
    // The empty strings belong to the property page, which is built for this kind too but never
    // shown.
    static const WizardTexts lent{
        "借出学生返校管理", "欢迎使用借出学生返校向导！在此向导中，您可以选择多个学生，对其进行批量返校工作。",
        "请在下面的列表中选择要返校的学生。", "借出学生名单", "需返校学生名单", "在校班级", "借读学校", "", "", "", "",
        "", "", "", "真的要对当前所选借出学生进行返校处理吗？", " ] 个借出学生进行返校处理……", "] 已成功进行返校处理！",
        "] 个借读学生返校处理结束！"};
    switch (k) {
    case ReturnKind::Resume: return resume;
    case ReturnKind::Recover: return recover;
    case ReturnKind::ReturnLent: break;
    }
    return lent;
}

QString u(const char* s) { return QString::fromUtf8(s); }

// The second list column holds a date for suspensions and drop-outs but a school for lendings, so
// the type of the value decides the format, not the kind of wizard.
QString cellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return text::shortDate(v.toDate());
    return v.toString();
}

} // namespace

// Both pages are built for each kind, so members such as Label3 and DBGrid1 are valid even where
// page 2 is not used. Without the data module the wizard still opens, with an empty left list and
// the next button disabled.
TDReturnWizardF::TDReturnWizardF(ReturnKind kind, QWidget* owner) : QDialog(owner), kind_(kind)
{
    ui::WaitCursor wait;
    const WizardTexts& t = textsOf(kind);
    setWindowTitle(u(t.title));
    auto* l = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    l->addWidget(Pages);

    // List page.
    auto* page1 = new QWidget(Pages);
    auto* p1 = new QVBoxLayout(page1);
    Label1 = new QLabel(u(t.welcome), page1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(u(t.prompt), page1);
    Label2->setObjectName(QStringLiteral("Label2"));
    p1->addWidget(Label1);
    p1->addWidget(Label2);
    auto* lists = new QHBoxLayout;
    // Both lists are made by the same function because items move between them with their
    // sub-items unchanged: sub-item 0 must stay under srcTitle and sub-item 1 under secondTitle on
    // either side.
    auto list = [page1](const char* name, const QString& first, const WizardTexts& tt) {
        auto* v = new ui::ListView(page1);
        v->setObjectName(QLatin1String(name));
        v->setViewStyle(ui::ListView::ViewStyle::Report);
        v->setColumns({first, u(tt.srcTitle), u(tt.secondTitle)}, {130, 90, 100});
        // classes, schools and dates are shown whole
        v->reportView()->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        v->setMultiSelect(true);
        v->setDragEnabled(true);
        return v;
    };
    SourceView = list("SourceView", u(t.leftTitle), t);
    DesView = list("DesView", u(t.rightTitle), t);
    SourceView->acceptDropsFrom(DesView);
    DesView->acceptDropsFrom(SourceView);
    // The drop position is ignored, so dragging gives the same result as the arrow buttons: the
    // selected rows are moved by the same method, which also keeps the next button up to date.
    SourceView->onDrop = [this](ui::ListView* from, int) {
        if (from == DesView)
            move(*DesView, *SourceView, false);
    };
    DesView->onDrop = [this](ui::ListView* from, int) {
        if (from == SourceView)
            move(*SourceView, *DesView, false);
    };
    auto* mid = new QVBoxLayout;
    auto button = [page1](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page1);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnRight = button("BtnRight", QStringLiteral(">"));
    BtnAllRight = button("BtnAllRight", QStringLiteral(">>"));
    BtnLeft = button("BtnLeft", QStringLiteral("<"));
    BtnAllLeft = button("BtnAllLeft", QStringLiteral("<<"));
    mid->addStretch(1);
    for (QPushButton* b : {BtnRight, BtnAllRight, BtnLeft, BtnAllLeft}) {
        b->setFixedWidth(40);
        mid->addWidget(b);
    }
    mid->addStretch(1);
    lists->addWidget(SourceView, 1);
    lists->addLayout(mid);
    lists->addWidget(DesView, 1);
    p1->addLayout(lists, 1);
    auto* b1 = new QHBoxLayout;
    b1->addStretch(1);
    // For ReturnLent the list page is also the last one, so this button is labelled as OK and its
    // handler calls Execute instead of NextPage.
    BtnNext = button("BtnNext", hasPropertyPage() ? QStringLiteral("下一步&>>") : QStringLiteral("确定(&O)"));
    BtnNext->setEnabled(false);
    BtnCancel1 = button("BtnCancel1", QStringLiteral("取消(&C)"));
    b1->addWidget(BtnNext);
    b1->addWidget(BtnCancel1);
    p1->addLayout(b1);
    Pages->addWidget(page1);
    connect(BtnRight, &QPushButton::clicked, this, [this] { MoveRight(false); });
    connect(BtnAllRight, &QPushButton::clicked, this, [this] { MoveRight(true); });
    connect(BtnLeft, &QPushButton::clicked, this, [this] { MoveLeft(false); });
    connect(BtnAllLeft, &QPushButton::clicked, this, [this] { MoveLeft(true); });
    connect(BtnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    // Qt does not support exceptions leaving a slot, so errors from the page change or the run are
    // caught here and shown. The wizard then stays open, because accept comes last in runBatch.
    auto guarded = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    };
    connect(BtnNext, &QPushButton::clicked, this, [this, guarded] {
        guarded([this] { hasPropertyPage() ? NextPage() : Execute(); });
    });

    // Property page.
    auto* page2 = new QWidget(Pages);
    auto* p2 = new QVBoxLayout(page2);
    Label3 = new QLabel(u(t.head), page2);
    Label3->setObjectName(QStringLiteral("Label3"));
    p2->addWidget(Label3);
    // The table works on ClientDataSet1 and calls back for its popup when one is wanted. It has no
    // rows yet; NextPage adds them.
    table_ = new PropertyTable(ClientDataSet1, page2, u(t.captionTitle), u(t.valueTitle),
                               [this] { return BuildValuePopup(); });
    DBGrid1 = table_->grid();
    p2->addWidget(DBGrid1, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const fw::DialogButtons buttons = fw::MakeDialogButtons(this);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    p2->addLayout(buttons.row);
    Pages->addWidget(page2);
    connect(Button1, &QPushButton::clicked, this, [this, guarded] { guarded([this] { Execute(); }); });

    // The open records, in the order the query gives them.
    if (LDmlF) {
        const ReturnRules& r = ReturnRulesOf(kind_);
        db::Query q(&LDmlF->ADOConnShared);
        q.setSql(OpenRecordsSql(kind_));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // The caption reads "[number]name", for example "[1024]" followed by the name, and
            // runBatch uses it again to label the student in the batch.
            ui::ListItem it;
            it.caption = QStringLiteral("[") + q.fieldByName(QStringLiteral("StudentNo")).asString()
                + QStringLiteral("]") + q.fieldByName(QStringLiteral("Name")).asString();
            it.subItems << q.fieldByName(QStringLiteral("SrcClass")).asString()
                        << cellText(q.fieldByName(r.secondColumn).value());
            // This ID becomes the recordId of ReturnInput, so the query has to give the key of the
            // open record under the name ID.
            it.data = std::make_shared<int>(q.fieldByName(QStringLiteral("ID")).value().toInt());
            SourceView->addItem(std::move(it));
        }
        q.close();
    }
    resize(720, 420);
}

// ClientDataSet1 is a member and is destroyed before the QWidget base deletes the child grid.
// Detaching the grid first keeps it from holding a dataset that no longer exists.
TDReturnWizardF::~TDReturnWizardF()
{
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
}

void TDReturnWizardF::MoveRight(bool all) { move(*SourceView, *DesView, all); }
void TDReturnWizardF::MoveLeft(bool all) { move(*DesView, *SourceView, all); }

// Appends the selected rows to the other list and removes them here, relying on selectedRows being
// in ascending order. Choosing rows 0 and 2 of A, B, C adds C, then A, and leaves B. With nothing
// selected the lists stay as they are, and only the next button is updated.
void TDReturnWizardF::move(ui::ListView& from, ui::ListView& to, bool all)
{
    if (all)
        from.selectAll();
    const QList<int> rows = from.selectedRows();
    if (!rows.isEmpty()) {
        const int first = rows.first();
        // From the last to the first: a block arrives in reverse order.
        for (int k = int(rows.size()) - 1; k >= 0; --k) {
            const ui::ListItem& src = from.item(rows.at(k));
            // The copy takes over the shared record ID in data, so the ID lives on when the source
            // row is removed below.
            ui::ListItem copy;
            copy.caption = src.caption;
            copy.subItems = src.subItems;
            copy.imageIndex = src.imageIndex;
            copy.data = src.data;
            to.addItem(std::move(copy));
        }
        // Removal also runs from the highest index down, as removing a lower row first would shift
        // the ones still to go.
        for (int k = int(rows.size()) - 1; k >= 0; --k)
            from.removeItem(rows.at(k));
        // Selects the row that moved up into the first gap, so repeated clicks walk through the
        // list. If rows 3 and 4 of five were moved, first is 3 but only three rows remain, so row
        // 2 is selected.
        from.clearSelection();
        if (from.count() > 0)
            from.setSelected(first < from.count() ? first : from.count() - 1, true);
    }
    BtnNext->setEnabled(DesView->count() > 0);
}

// For Resume this gives "[未录入复学属性]". The same text is the starting value of a row, the popup entry
// that resets it and the mark by which collect knows an unset value, so the three must come from
// here.
QString TDReturnWizardF::Placeholder() const
{
    return QStringLiteral("[未录入") + u(textsOf(kind_).word) + QStringLiteral("属性]");
}

void TDReturnWizardF::addRow(const QString& caption, const QString& column)
{
    table_->addRow(caption, column, Placeholder());
}

// The rows are added on the first call only; a later call would just show the page and keep what
// was entered. The dataset goes back to the first row so that the grid starts at the date.
void TDReturnWizardF::NextPage()
{
    if (!hasPropertyPage())
        return;
    ui::WaitCursor wait;
    if (!rowsBuilt_) {
        addRow(u(textsOf(kind_).dateCaption), ReturnRulesOf(kind_).dateColumn);
        addRow(QStringLiteral("编入班级"), QStringLiteral("ToClass"));
        addRow(QStringLiteral("备注"), QStringLiteral("Note"));
        ClientDataSet1.first();
        rowsBuilt_ = true;
    }
    Pages->setCurrentIndex(1);
}

QString TDReturnWizardF::PropertyValue(const QString& column) { return table_->value(column); }

void TDReturnWizardF::SetPropertyValue(const QString& column, const QString& value)
{
    table_->setValue(column, value);
}

// Sets the visible name and the remembered class together. The run takes the class from pickedId_
// and pickedName_, so a class set through SetPropertyValue alone is not enough for runResume.
void TDReturnWizardF::PickClass(int id, const QString& name)
{
    SetPropertyValue(QStringLiteral("ToClass"), name);
    pickedId_ = id;
    pickedName_ = name;
}

// Field F3 of the current row names the column being edited and decides the choices: classes for
// ToClass, today for the date column, neither for the note. The placeholder comes last in each
// case, so a value can be reset. Null means there is nothing to pop up.
QMenu* TDReturnWizardF::BuildValuePopup()
{
    if (DBGrid1->columnFieldName(DBGrid1->selectedIndex()) == QLatin1String("F1") || ClientDataSet1.isEmpty()
        || !LDmlF)
        return nullptr;
    const QString column = ClientDataSet1.fieldByName(QStringLiteral("F3")).asString();
    table_->beginPopup(PopupMenu1);
    if (column == QLatin1String("ToClass")) {
        table_->insertClassEntries(
            PopupMenu1, u(textsOf(kind_).classHint), [](const ClassEntry& e) { return QVariant(e.id); },
            [this](const ClassEntry& e) { PickClass(e.id, e.name); });
    } else if (column == ReturnRulesOf(kind_).dateColumn) {
        table_->addChoice(PopupMenu1, text::shortDate(ui::Clock::today()));
        PopupMenu1->addSeparator();
    }
    table_->addChoice(PopupMenu1, Placeholder());
    return PopupMenu1;
}

void TDReturnWizardF::Execute()
{
    if (!LDmlF || DesView->count() == 0)
        return;
    if (hasPropertyPage())
        runResume();
    else
        runReturn();
}

// The checks and the question come before the first write, and each early return leaves the wizard
// open on its property page. The cursor is an optional so that it can be dropped before a message
// and set again afterwards.
void TDReturnWizardF::runResume()
{
    const WizardTexts& t = textsOf(kind_);
    const ReturnRules& r = ReturnRulesOf(kind_);
    db::Connection* c = &LDmlF->ADOConnShared;
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    ResultList info(this);

    CollectedValues values;
    wait.reset();
    // The date check works on the values collect has just filled, so it must stay second; the
    // short circuit skips it when collecting fails.
    if (!table_->collect({Placeholder(), u(t.unsetWord), true, {}}, values)
        || !table_->datesAreDates(r.detailTable, values, QStringLiteral("您录入的日期型数据有误，请重新录入！")))
        return;
    wait.emplace();
    ReturnInput in;
    in.names = values.names;
    in.values = values.values;
    in.noteIndex = values.noteIndex;
    // The class row may have been typed over; the change needs a class picked from its list.
    if (pickedId_ == 0) {
        wait.reset();
        ui::info(QStringLiteral("请从编入班级的列表中选择班级！"));
        DBGrid1->setFocus();
        return;
    }
    wait.reset();
    if (!ui::ask(u(t.confirmation)))
        return;
    wait.emplace();

    // Class and state are the same for the whole batch and are set once; only the record ID
    // differs from unit to unit.
    in.classId = pickedId_;
    in.className = pickedName_;
    in.stateId = GetStateID(c, r.actionCode);
    // The function refers to in and t of this method, which works because runBatch is done with it
    // before it returns. Each record gets its own copy of the input, so nothing set for one
    // student reaches the next.
    runBatch(QStringLiteral("学生 "), [c, this, &in, &t](int recordId) {
        ReturnInput one = in;
        one.recordId = recordId;
        const ReturnResult res = ApplyReturn(c, kind_, one);
        AddInfoLine(QStringLiteral("学生 [") + res.name + u(t.success) + res.studentNo + QStringLiteral("] 。"), 1);
    }, info.dialog(), wait);
}

// The counterpart of runResume for lent students: there are no properties to collect and no class
// to choose, so today's date goes in directly and confirming is the only step before the batch.
void TDReturnWizardF::runReturn()
{
    const WizardTexts& t = textsOf(kind_);
    db::Connection* c = &LDmlF->ADOConnShared;
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    // The result list has to exist before the batch starts, since AddInfoLine drops its lines when
    // there is none.
    ResultList info(this);
    wait.reset();
    if (!ui::ask(u(t.confirmation)))
        return;
    wait.emplace();
    ReturnInput in;
    in.stateId = GetStateID(c, ReturnRulesOf(kind_).actionCode);
    in.today = ui::Clock::today();
    runBatch(QStringLiteral("借读学生 "), [c, this, &in, &t](int recordId) {
        ReturnInput one = in;
        one.recordId = recordId;
        const ReturnResult res = ApplyReturn(c, kind_, one);
        AddInfoLine(QStringLiteral("借读学生 [") + res.name + u(t.success), 1);
    }, info.dialog(), wait);
}

// Turns each row of the right list into a unit with a label, a caption and the call to make. The
// units copy the record ID but refer to apply, so they must not outlive this call.
void TDReturnWizardF::runBatch(const QString& who, const std::function<void(int)>& apply, TDProcessInfoF& info,
                               std::optional<ui::WaitCursor>& wait)
{
    const WizardTexts& t = textsOf(kind_);
    const int k = DesView->count();
    QList<BatchUnit> units;
    for (int i = 0; i < k; ++i) {
        const ui::ListItem& item = DesView->item(i);
        const int recordId = *item.dataAs<int>();
        units.append({who + item.caption, item.caption, [&apply, recordId] { apply(recordId); }});
    }
    RunStudentBatch(QStringLiteral("开始对 [") + QString::number(k) + u(t.header),
                    QStringLiteral("[") + QString::number(k) + u(t.footer), units, wait);
    // The busy cursor goes before the result list opens. The wizard is accepted once that list is
    // closed, whether or not each student succeeded.
    wait.reset();
    ui::showModal(info);
    accept();
}

TDReClassF::TDReClassF(QWidget* owner) : TDReturnWizardF(ReturnKind::Resume, owner)
{
    setObjectName(QStringLiteral("DReClassF"));
}
TDcallbackF::TDcallbackF(QWidget* owner) : TDReturnWizardF(ReturnKind::Recover, owner)
{
    setObjectName(QStringLiteral("DcallbackF"));
}
TDReSchoolF::TDReSchoolF(QWidget* owner) : TDReturnWizardF(ReturnKind::ReturnLent, owner)
{
    setObjectName(QStringLiteral("DReSchoolF"));
}

} // namespace rolvane
