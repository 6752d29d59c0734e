#include "grade/statistics/DSelProject.h"

#include "framework/ClassTree.h"
#include "framework/LDml.h"
#include "grade/exams/GradeHelpers.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

TDSelProjectF::TDSelProjectF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DSelProjectF"));
    setWindowTitle(QStringLiteral("学生单科成绩排名"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请在下面的列表中添加要参加分数排名的科目、参加统计的单位及显示科目。"), this));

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
    TreeView1->setMinimumSize(200, 280);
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
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    D1 = PopupMenu1->addAction(QStringLiteral("删除选中班级(&D)"));
    A1 = PopupMenu1->addAction(QStringLiteral("删除所有班级(&A)"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });

    auto* subjectBox = new QGroupBox(QStringLiteral("选择显示和排名科目"), this);
    auto* subjectLayout = new QVBoxLayout(subjectBox);
    subjectLayout->addWidget(new QLabel(QStringLiteral("选择排名科目"), subjectBox));
    ComboBox2 = new QComboBox(subjectBox);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    subjectLayout->addWidget(ComboBox2);
    ListView2 = new ui::ListView(subjectBox);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setCheckBoxes(true);
    ListView2->setColumns({QStringLiteral("选择显示科目")}, {168});
    subjectLayout->addWidget(ListView2, 1);
    lists->addWidget(subjectBox, 1);
    layout->addLayout(lists, 1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    MenuItem1 = PopupMenu2->addAction(QStringLiteral("全    选(&A)"));
    MenuItem2 = PopupMenu2->addAction(QStringLiteral("全    清(&D)"));
    MenuItem3 = PopupMenu2->addAction(QStringLiteral("反向选择(&N)"));
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ListView2->mapToGlobal(p)); });

    auto* tieBox = new QGroupBox(QStringLiteral("排名方式"), this);
    auto* tieLayout = new QHBoxLayout(tieBox);
    RadioButton1 = new QRadioButton(QStringLiteral("同名次跳跃"), tieBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("同名次连续"), tieBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    tieLayout->addWidget(RadioButton1);
    tieLayout->addWidget(RadioButton2);
    layout->addWidget(tieBox);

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
            UnitsChanged();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        TDTotalsF::AddUnitsFromTree(TreeView1, ListView1, true);
        UnitsChanged();
    });
    connect(D1, &QAction::triggered, this, [this] {
        const QList<int> rows = ListView1->selectedRows();
        for (auto r = rows.crbegin(); r != rows.crend(); ++r)
            ListView1->removeItem(*r);
        UnitsChanged();
    });
    connect(A1, &QAction::triggered, this, [this] {
        ListView1->clear();
        UnitsChanged();
    });
    int mode = 0;
    for (QAction* a : {MenuItem1, MenuItem2, MenuItem3}) {
        connect(a, &QAction::triggered, this, [this, mode] { SetListChecks(ListView2, mode); });
        ++mode;
    }
    connect(ListView2, &ui::ListView::itemDoubleClicked, this, [this](int row) {
        if (row < 0 || row >= ListView2->count())
            return;
        ListView2->item(row).checked = !ListView2->item(row).checked;
        ListView2->itemChanged(row);
    });
    connect(Button1, &QPushButton::clicked, this, &TDSelProjectF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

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
        ui::info(QStringLiteral("没有提供统计分析的考试，请先建立考试后再统计"), QStringLiteral("提示"));
    connect(ComboBox1, &QComboBox::activated, this, &TDSelProjectF::ComboBox1Change);
    connect(ComboBox2, &QComboBox::activated, this, &TDSelProjectF::ComboBox2Change);
}

void TDSelProjectF::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    if (ComboBox1->count() == 0 || i < 0)
        return;
    ExamID = ExamIDs.value(i);
    GradeTableName = GradeTableNames.value(i);
    db::Connection* shared = LDmlF ? &LDmlF->ADOConnShared : nullptr;
    // An exam without subjects shows none rather than the previous exam's.
    ListView2->clear();
    ComboBox2->clear();
    RankSubject.clear();
    TDTotalsF::LoadSubjectItems(shared, ListView2, ExamID.toInt(), -1, -1);
    TDTotalsF::LoadNumericSubjectNames(shared, ComboBox2, ExamID.toInt(), -1);
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        ComboBox2Change();
    }
    SetListChecks(ListView2, 0);
    UnitsChanged();
}

void TDSelProjectF::ComboBox2Change() { RankSubject = ComboBox2->currentText(); }

void TDSelProjectF::UnitsChanged() { Button1->setEnabled(ListView1->count() > 0 && ComboBox1->count() > 0); }

QStringList TDSelProjectF::DisplaySubjects() const
{
    QStringList out;
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).checked)
            out << ListView2->item(i).caption;
    return out;
}

void TDSelProjectF::Button1Click()
{
    if (ComboBox1->count() == 0 || ComboBox2->count() == 0)
        return;
    RankSubjectID.clear();
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).caption == RankSubject) {
            if (auto* info = ListView2->item(i).dataAs<TSubjectListInfo>())
                RankSubjectID = info->ID;
            break;
        }
    for (int i = 0; i < ListView1->count(); ++i) {
        const QString* code = ListView1->item(i).dataAs<QString>();
        UnitCodes << (code ? *code : QString());
        UnitNames << ListView1->item(i).caption;
    }
    SkipTies = RadioButton1->isChecked();
    Confirmed = true;
    accept();
}

} // namespace markvane
