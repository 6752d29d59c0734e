/*
 * Holds what the statistics dialogs have in common: choosing an exam, collecting class units from
 * a tree, and handing the result to the caller. A subclass constructor calls buildUnits(), then
 * buildButtons(), then start(), which loads the exams and applies the first one. Each exam change
 * passes through ComboBox1Change to the subclass's examChanged and then to UpdateOk. Confirming
 * asks acceptChoices first and only then fills UnitCodes and UnitNames. The free functions serve
 * the subject lists of the dialogs.
 */
#include "grade/statistics/DSelUnits.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "framework/helpers/UnitPicker.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/statistics/DTotals.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString NoExam = QStringLiteral("没有提供统计分析的考试，请先建立考试后再统计");
} // namespace

void AttachPopup(ui::ListView* list, QMenu* menu)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the context object, so the connection ends with it and the handler cannot use a
    // deleted menu.
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](const QPoint& p) { menu->popup(list->mapToGlobal(p)); });
}

// The callback runs after a menu action or a double-click, once the checks have been changed, so
// it can read the new state. It may be empty.
QMenu* AddCheckActions(QWidget* owner, ui::ListView* list, const std::function<void()>& changed)
{
    auto* menu = new QMenu(owner);
    int mode = 0;
    for (const char* caption : {"全    选(&A)", "全    清(&D)", "反向选择(&N)"}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        // Captures mode by value, so each action keeps its own number (0, 1 or 2) although the
        // loop goes on counting.
        QObject::connect(a, &QAction::triggered, owner, [list, mode, changed] {
            SetListChecks(list, mode);
            if (changed)
                changed();
        });
        ++mode;
    }
    AttachPopup(list, menu);
    QObject::connect(list, &ui::ListView::itemDoubleClicked, owner, [list, changed](int row) {
        if (row < 0 || row >= list->count())
            return;
        // Writing the field does not redraw or notify by itself, so the row is refreshed and the
        // signal sent by hand for listeners such as a second list that follows the checks.
        list->item(row).checked = !list->item(row).checked;
        list->itemChanged(row);
        emit list->itemCheckChanged(row, list->item(row).checked);
        if (changed)
            changed();
    });
    return menu;
}

ui::ListView* NewCheckList(QWidget* owner, const QString& name, const QString& caption)
{
    auto* list = new ui::ListView(owner);
    list->setObjectName(name);
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setCheckBoxes(true);
    list->setColumns({caption}, {168});
    return list;
}

QStringList CheckedCaptions(const ui::ListView* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i).checked)
            out << list->item(i).caption;
    return out;
}

void LoadExamSubjects(ui::ListView* list, int examId, int kind, int computed, bool points)
{
    // The loader leaves a list as it was when the query finds no rows, so the subjects of the
    // previous exam are cleared here first.
    list->clear();
    db::Connection* shared = LDmlF ? &LDmlF->ADOConnShared : nullptr;
    if (points)
        TDTotalsF::LoadSubjectItemsWithPoints(shared, list, examId, kind, computed);
    else
        TDTotalsF::LoadSubjectItems(shared, list, examId, kind, computed);
}

QString LoadNumericSubjectChoice(QComboBox* names, int examId)
{
    names->clear(); // an exam without such subjects offers none
    // The value -1 leaves out the InputKind condition, so subjects are listed whatever their
    // InputKind.
    TDTotalsF::LoadNumericSubjectNames(LDmlF ? &LDmlF->ADOConnShared : nullptr, names, examId, -1);
    if (names->count() == 0)
        return {};
    // The loader ends with no entry selected; the first one is chosen here so that the returned
    // name matches what the box shows.
    names->setCurrentIndex(0);
    return names->currentText();
}

TDSelUnitsBase::TDSelUnitsBase(QWidget* owner) : QDialog(owner) {}

QHBoxLayout* TDSelUnitsBase::buildUnits(const QString& intro, int treeHeight)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(intro, this));
    auto* examRow = new QHBoxLayout;
    examRow->addWidget(new QLabel(QStringLiteral("选择考试名称"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    examRow->addWidget(ComboBox1, 1);
    layout->addLayout(examRow);

    auto* lists = new QHBoxLayout;
    TreeView1 = fw::NewUnitTree(this, 200, treeHeight);
    lists->addWidget(TreeView1, 1);
    auto* arrows = new QVBoxLayout;
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral(">"));
    SpeedButton1->setToolTip(QStringLiteral("确定你所选择的单位"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral(">>"));
    SpeedButton2->setToolTip(QStringLiteral("全选所有单位。"));
    arrows->addStretch();
    arrows->addWidget(SpeedButton1);
    arrows->addWidget(SpeedButton2);
    arrows->addStretch();
    lists->addLayout(arrows);
    auto* unitBox = new QGroupBox(QStringLiteral("选择参加统计的单位"), this);
    auto* unitLayout = new QVBoxLayout(unitBox);
    ListView1 = new ui::ListView(unitBox);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("确定参加统计的班级单位")}, {168});
    ListView1->setMultiSelect(true);
    if (LDmlF)
        ListView1->setImages(LDmlF->ClassTreeImageList);
    unitLayout->addWidget(ListView1);
    lists->addWidget(unitBox, 1);
    addUnitListMenu(this, [this] { UpdateOk(); });
    layout->addLayout(lists, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // A refused unit, such as one already listed, changes nothing, so the OK state is left
        // alone.
        if (TreeView1->currentNode() && TDTotalsF::AddUnitsFromTree(TreeView1, ListView1, false))
            UpdateOk();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        TDTotalsF::AddUnitsFromTree(TreeView1, ListView1, true);
        UpdateOk();
    });
    connect(ComboBox1, &QComboBox::activated, this, &TDSelUnitsBase::ComboBox1Change);
    return lists;
}

void TDSelUnitsBase::buildButtons(QWidget* below)
{
    // The cast relies on buildUnits() having installed a QVBoxLayout on this dialog, so that call
    // must come first.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (below) {
        below->setParent(this);
        layout->addWidget(below);
    }
    addUnitButtons(this, layout, QStringLiteral("确定(&E)"));
    connect(Button1, &QPushButton::clicked, this, &TDSelUnitsBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Must be the last step of a subclass constructor. The virtual calls it leads to reach the
// overrides of the class under construction, and these use its own widgets and Button1.
void TDSelUnitsBase::start()
{
    db::Connection* shared = LDmlF ? &LDmlF->ADOConnShared : nullptr;
    fw::FillUnitTree(*TreeView1);
    TDTotalsF::LoadExamChoices(shared, ComboBox1, GradeTableNames, ExamIDs);
    if (ComboBox1->count() > 0)
        ComboBox1Change();
    else
        ui::info(NoExam, QStringLiteral("提示"));
}

void TDSelUnitsBase::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    if (ComboBox1->count() == 0 || i < 0)
        return;
    // ExamIDs and GradeTableNames are filled in step with the combo box, so one index serves all
    // three.
    ExamID = ExamIDs.value(i);
    GradeTableName = GradeTableNames.value(i);
    ExamName = ComboBox1->currentText();
    // examChanged reads the ExamID set above and may refill the lists, so UpdateOk has to come
    // after it.
    examChanged();
    UpdateOk();
}

void TDSelUnitsBase::UpdateOk() { Button1->setEnabled(ListView1->count() > 0 && ComboBox1->count() > 0); }

void TDSelUnitsBase::Button1Click()
{
    if (ComboBox1->count() == 0) {
        ui::info(NoExam, QStringLiteral("提示"));
        return;
    }
    if (!acceptChoices())
        return;
    UnitCodes.clear();
    UnitNames.clear();
    for (int i = 0; i < ListView1->count(); ++i) {
        const QString* code = ListView1->item(i).dataAs<QString>();
        // A unit without a code still adds an empty entry, which keeps UnitCodes and UnitNames
        // aligned by index.
        UnitCodes << (code ? *code : QString());
        UnitNames << ListView1->item(i).caption;
    }
    // The caller tests this flag after the dialog closes; on every other way out it stays false.
    Confirmed = true;
    accept();
}

} // namespace markvane
