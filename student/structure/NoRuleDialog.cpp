/*
 * Implements a dialog for a unit's start date, years of schooling and ordered list of student
 * number rules. showSelectedNode loads the first two from the unit selected in the structure
 * window, setRules fills the list, and rules reads it back in its present order. The list rows
 * themselves hold the rules, so adding, dragging and deleting work directly on them. On OK, accept
 * runs checkInput and passes the date and years to save, closing the dialog if no exception comes
 * back.
 */
#include "student/structure/NoRuleDialog.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/DialogRows.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "student/structure/LRoleInfo.h"
#include "student/structure/LUnitSet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace rolvane {

namespace {

// More than a label: rules() recognises a fixed rule by comparing the type column with this text,
// so writing and reading must share the constant.
const QString FixedKind = QStringLiteral("固定规则");
const QString CustomKind = QStringLiteral("自定义规则");

struct FixedRule {
    const char* name;
    int len;
};
// The context menu is built from this table and addFixedRule takes the length from it, so a new
// entry needs no further code. The names are UTF-8 and must be converted before comparing.
const FixedRule FixedRules[] = {{"开班时间", 2}, {"毕业时间", 2}, {"学校代码", 2}, {"性别代码", 1}, {"顺序号", 4}};

} // namespace

// The order at the end counts: addOkCancel sets Button1, which updateButtons uses at once.
TNoRuleDialog::TNoRuleDialog(QWidget* parent) : QDialog(parent)
{
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Edit1 = fw::newLineEdit(this, "Edit1");
    Edit1->setMaxLength(10);
    Edit2 = fw::newLineEdit(this, "Edit2");
    Edit2->setMaxLength(1);
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), Edit2));
    form->addRow(QStringLiteral("开班时间："), Edit1);
    Label3 = new QLabel(QStringLiteral("日期格式示例：") + text::shortDate(ui::Clock::today()), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    form->addRow(QString(), Label3);
    form->addRow(QStringLiteral("学制（年）："), Edit2);
    l->addLayout(form);

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("规则名称"), QStringLiteral("规则长度"), QStringLiteral("规则取值"),
                           QStringLiteral("规则类型")},
                          {110, 70, 80, 90});
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_FileDialogDetailedView)});
    ListView1->setDragEnabled(true);
    ListView1->acceptDropsFrom(ListView1); // a dragged rule moves before the rule it is dropped on
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(ListView1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_AddRule = PopupMenu1->addMenu(QStringLiteral("增加规则(&G)"));
    N_AddRule->setObjectName(QStringLiteral("N_AddRule"));
    for (const FixedRule& r : FixedRules) {
        // Converted once and captured by value, so the handler does not depend on the loop
        // variable.
        const QString name = QString::fromUtf8(r.name);
        QAction* a = N_AddRule->addAction(name);
        connect(a, &QAction::triggered, this, [this, name] { addFixedRule(name); });
    }
    N_Custom = PopupMenu1->addAction(QStringLiteral("自定义…(&C)"));
    N_Custom->setObjectName(QStringLiteral("N_Custom"));
    PopupMenu1->addSeparator();
    N_DelRule = PopupMenu1->addAction(QStringLiteral("删除规则(&D)"));
    N_DelRule->setObjectName(QStringLiteral("N_DelRule"));
    connect(N_Custom, &QAction::triggered, this, &TNoRuleDialog::addCustomRule);
    connect(N_DelRule, &QAction::triggered, this, &TNoRuleDialog::deleteRule);
    // Evaluated each time the menu opens, so deleting is offered just when a rule is selected.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { N_DelRule->setEnabled(ListView1->selectedCount() > 0); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, &TNoRuleDialog::showRule);

    fw::addOkCancel(this, l, Button1, Button2);
    connect(Edit1, &QLineEdit::textChanged, this, &TNoRuleDialog::updateButtons);
    connect(Edit2, &QLineEdit::textChanged, this, &TNoRuleDialog::updateButtons);
    updateButtons();
    resize(440, 380);
}

// OK needs both fields filled; whether the date is valid is decided later in checkInput.
void TNoRuleDialog::updateButtons() { Button1->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty()); }

// Defines the column layout that rules() relies on: sub-item 0 is the length, 1 the value, 2 the
// type text. Kind 0 is fixed, and other kinds are shown as custom.
void TNoRuleDialog::setRuleItem(ui::ListView* list, int row, const NoRule& r)
{
    ui::ListItem& it = list->item(row);
    it.caption = r.name;
    it.imageIndex = r.kind == 0 ? 0 : 1;
    it.subItems = QStringList{QString::number(r.len), r.value, r.kind == 0 ? FixedKind : CustomKind};
    list->itemChanged(row);
}

// Rows follow the order of the vector; just the rule part of an entry is used.
void TNoRuleDialog::setRules(const std::vector<IndexedRule>& rules)
{
    ListView1->clear();
    for (const IndexedRule& r : rules) {
        const int row = ListView1->addItem(ui::ListItem{});
        setRuleItem(ListView1, row, r.rule);
    }
}

// The row order is the result, so dragging a rule changes the number's layout. A row 顺序号, 4, 自动,
// 固定规则 comes back as kind 0, length 4, value 自动.
std::vector<NoRule> TNoRuleDialog::rules() const
{
    std::vector<NoRule> out;
    for (int i = 0; i < ListView1->count(); ++i) {
        const ui::ListItem& it = ListView1->item(i);
        out.push_back({it.caption, it.subItem(2) == FixedKind ? 0 : 1, it.subItem(0).toInt(), it.subItem(1)});
    }
    return out;
}

// A fixed rule may occur once, checked by its caption. The length comes from FixedRules, for
// example 4 for 顺序号.
void TNoRuleDialog::addFixedRule(const QString& name)
{
    if (ListViewHasCaption(name, ListView1)) {
        ui::info(QStringLiteral("规则已经存在，不能再增加此规则！"));
        return;
    }
    int len = 0;
    for (const FixedRule& r : FixedRules)
        if (name == QString::fromUtf8(r.name))
            len = r.len;
    const int row = ListView1->addItem(ui::ListItem{});
    setRuleItem(ListView1, row, {name, 0, len, QStringLiteral("自动")});
}

// Row -1 stands for no existing rule; showRule passes a real row to the same window.
void TNoRuleDialog::addCustomRule() { fw::runWindow<TLRoleInfoF>(LRoleInfoF, ListView1, -1, nullptr); }

void TNoRuleDialog::showRule(int row)
{
    if (row < 0 || row >= ListView1->count())
        return;
    // The opened rule is made the sole selection before its window appears.
    ListView1->clearSelection();
    ListView1->setSelected(row, true);
    fw::runWindow<TLRoleInfoF>(LRoleInfoF, ListView1, row, nullptr);
}

void TNoRuleDialog::deleteRule()
{
    const QList<int> rows = ListView1->selectedRows();
    if (!rows.isEmpty())
        ListView1->removeItem(rows.first());
}

// Without the structure window or a selected unit, unitId_ and unitCode_ keep their earlier values
// and the title is the prefix alone.
void TNoRuleDialog::showSelectedNode(const QString& captionPrefix)
{
    QString name;
    if (LUnitSetF) {
        if (const TClassTreeNodeInfo* info = LUnitSetF->selectedItemInfo()) {
            unitId_ = info->ID;
            unitCode_ = info->UnitCode;
        }
        name = LUnitSetF->selectedItemCaption();
    }
    setWindowTitle(captionPrefix + name);
    // The row among the structure window's listed children; read by ID when it is not there.
    db::Query& set = LDmlF->ADOQyClassSet;
    QDate start;
    QString years;
    // locate also moves the dataset's cursor to the unit, which is what lets the two fields be
    // read directly. An inactive dataset must not be searched, so it goes to the query.
    if (set.active() && set.locate(QStringLiteral("ID"), unitId_)) {
        start = set.fieldByName(QStringLiteral("ClassStartDate")).asDate();
        years = set.fieldByName(QStringLiteral("LengthOfSchooling")).asString();
    } else {
        db::Query q(&LDmlF->ADOConnShared);
        q.setSql(QStringLiteral("Select ClassStartDate, LengthOfSchooling from XClassStru where ID=:AID"));
        q.paramByName(QStringLiteral("AID")).setValue(unitId_);
        q.open();
        // A missing row leaves the date invalid and the years empty, which clears both boxes and
        // so disables OK.
        if (!q.isEmpty()) {
            start = q.field(0).asDate();
            years = q.field(1).asString();
        }
    }
    Edit1->setText(start.isValid() ? text::shortDate(start) : QString());
    // The box takes a single digit, so the first character of the stored text is kept.
    Edit2->setText(years.left(1));
}

// Returns the parsed date, or nothing when the dialog is to stay open. The date is checked before
// the rules.
std::optional<QDate> TNoRuleDialog::checkInput()
{
    const std::optional<QDate> date = text::parseDate(Edit1->text().trimmed());
    if (!date) {
        ui::info(QStringLiteral("录入的日期有错，请重新录入！"));
        Edit1->setFocus();
        return std::nullopt;
    }
    if (ListView1->isEmpty()) {
        // An empty list is permitted: Yes returns to the dialog to define rules, No carries on
        // without them.
        if (ui::ask(QStringLiteral("您没有定义此班级关于学生学号的编码规则，要定义吗？")))
            return std::nullopt;
        return date;
    }
    // Dragging can put the rules in any order, so this is checked on OK: 毕业时间 then 顺序号 passes, the
    // reverse is refused.
    if (ListView1->item(ListView1->count() - 1).caption != QStringLiteral("顺序号")) {
        ui::info(QStringLiteral("您定义的学生学号编码规则，有误，[顺序号]必须是编码规则的最后一项！"));
        return std::nullopt;
    }
    return date;
}

// An exception from save is shown and the dialog stays open with the entries intact;
// QDialog::accept is reached after a successful save.
void TNoRuleDialog::accept()
{
    const std::optional<QDate> date = checkInput();
    if (!date)
        return;
    try {
        save(*date, Edit2->text().toInt());
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return;
    }
    QDialog::accept();
}

} // namespace rolvane
