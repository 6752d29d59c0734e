#include "grade/statistics/DSelSubjectTarget.h"

#include "framework/ClassTree.h"
#include "framework/LDml.h"
#include "grade/exams/GradeHelpers.h"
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

void popup(ui::ListView* list, QMenu* menu)
{
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](const QPoint& p) { menu->popup(list->mapToGlobal(p)); });
}
} // namespace

SubjectPoints PointsOfItem(const ui::ListItem& item)
{
    return {item.caption,     item.subItem(0), item.subItem(1), item.subItem(2),
            item.subItem(3),  item.subItem(4), item.subItem(5)};
}

ui::ListView* NewPointsList(QWidget* owner, const QString& name, bool checks)
{
    auto* list = new ui::ListView(owner);
    list->setObjectName(name);
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setCheckBoxes(checks);
    list->setColumns({QStringLiteral("科目"), QStringLiteral("满分"), QStringLiteral("优"), QStringLiteral("良"),
                      QStringLiteral("中"), QStringLiteral("及格"), QStringLiteral("差")},
                     {80, 40, 40, 40, 40, 40, 40});
    return list;
}

QMenu* AddCheckActions(QWidget* owner, ui::ListView* list, const std::function<void()>& changed)
{
    auto* menu = new QMenu(owner);
    int mode = 0;
    for (const char* caption : {"全    选(&A)", "全    清(&D)", "反向选择(&N)"}) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        QObject::connect(a, &QAction::triggered, owner, [list, mode, changed] {
            SetListChecks(list, mode);
            if (changed)
                changed();
        });
        ++mode;
    }
    popup(list, menu);
    QObject::connect(list, &ui::ListView::itemDoubleClicked, owner, [list, changed](int row) {
        if (row < 0 || row >= list->count())
            return;
        list->item(row).checked = !list->item(row).checked;
        list->itemChanged(row);
        emit list->itemCheckChanged(row, list->item(row).checked);
        if (changed)
            changed();
    });
    return menu;
}

TDSelTargetBase::TDSelTargetBase(QWidget* owner) : QDialog(owner) {}

void TDSelTargetBase::build(QWidget* subjects)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("请在下面的列表中添加要参加统计的单位并设置优秀、及格、差分等统计指标。"), this));
    auto* examRow = new QHBoxLayout;
    examRow->addWidget(new QLabel(QStringLiteral("选择考试名称"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    examRow->addWidget(ComboBox1, 1);
    layout->addLayout(examRow);

    auto* lists = new QHBoxLayout;
    TreeView1 = new ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    if (LDmlF)
        TreeView1->setImages(LDmlF->ClassTreeImageList);
    TreeView1->setMinimumSize(200, 260);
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
    PopupMenu1 = new QMenu(this);
    D1 = PopupMenu1->addAction(QStringLiteral("删除选中班级(&D)"));
    A1 = PopupMenu1->addAction(QStringLiteral("删除所有班级(&A)"));
    popup(ListView1, PopupMenu1);
    subjects->setParent(this);
    lists->addWidget(subjects, 2);
    layout->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定(&E)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (TreeView1->currentNode() && TDTotalsF::AddUnitsFromTree(TreeView1, ListView1, false))
            UpdateOk();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        TDTotalsF::AddUnitsFromTree(TreeView1, ListView1, true);
        UpdateOk();
    });
    connect(D1, &QAction::triggered, this, [this] {
        const QList<int> rows = ListView1->selectedRows();
        for (auto r = rows.crbegin(); r != rows.crend(); ++r)
            ListView1->removeItem(*r);
        UpdateOk();
    });
    connect(A1, &QAction::triggered, this, [this] {
        ListView1->clear();
        UpdateOk();
    });
    connect(Button1, &QPushButton::clicked, this, &TDSelTargetBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::activated, this, &TDSelTargetBase::ComboBox1Change);
}

void TDSelTargetBase::start()
{
    db::Connection* shared = LDmlF ? &LDmlF->ADOConnShared : nullptr;
    if (shared && shared->connected()) {
        BuildClassTree(shared, TreeView1, 1);
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->topLevelItem(0)->setExpanded(true);
    }
    TDTotalsF::LoadExamChoices(shared, ComboBox1, GradeTableNames, ExamIDs);
    if (ComboBox1->count() > 0)
        ComboBox1Change();
    else
        ui::info(NoExam, QStringLiteral("提示"));
}

void TDSelTargetBase::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    if (ComboBox1->count() == 0 || i < 0)
        return;
    ExamID = ExamIDs.value(i);
    GradeTableName = GradeTableNames.value(i);
    ExamName = ComboBox1->currentText();
    examChanged();
    UpdateOk();
}

void TDSelTargetBase::Button1Click()
{
    if (ComboBox1->count() == 0 || !acceptChoices())
        return;
    UnitCodes.clear();
    UnitNames.clear();
    for (int i = 0; i < ListView1->count(); ++i) {
        const QString* code = ListView1->item(i).dataAs<QString>();
        UnitCodes << (code ? *code : QString());
        UnitNames << ListView1->item(i).caption;
    }
    Confirmed = true;
    accept();
}

// ---------------------------------------------------------------- TDSelSubjectTargetF

TDSelSubjectTargetF::TDSelSubjectTargetF(QWidget* owner) : TDSelTargetBase(owner)
{
    setObjectName(QStringLiteral("DSelSubjectTargetF"));
    setWindowTitle(QStringLiteral("科目成绩指标统计"));
    auto* box = new QGroupBox(QStringLiteral("选择要统计的科目及各项指标"));
    auto* boxLayout = new QVBoxLayout(box);
    ListView2 = NewPointsList(box, QStringLiteral("ListView2"), true);
    boxLayout->addWidget(ListView2);
    build(box);
    PopupMenu2 = AddCheckActions(this, ListView2);
    start();
}

void TDSelSubjectTargetF::examChanged()
{
    ListView2->clear(); // an exam without such subjects lists none
    TDTotalsF::LoadSubjectItemsWithPoints(LDmlF ? &LDmlF->ADOConnShared : nullptr, ListView2, ExamID.toInt(), 0, 1);
    SetListChecks(ListView2, 0);
}

void TDSelSubjectTargetF::UpdateOk() { Button1->setEnabled(ListView1->count() > 0 && ComboBox1->count() > 0); }

QList<SubjectPoints> TDSelSubjectTargetF::CheckedSubjects() const
{
    QList<SubjectPoints> out;
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).checked)
            out << PointsOfItem(ListView2->item(i));
    return out;
}

bool TDSelSubjectTargetF::acceptChoices()
{
    CheckedCount = int(CheckedSubjects().size());
    if (CheckedCount == 0) {
        ui::info(QStringLiteral("你没有选择参加统计的科目，请选择！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

} // namespace markvane
