#include "grade/statistics/DSelSubject.h"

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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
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

TDSelBandsBase::TDSelBandsBase(QWidget* owner) : QDialog(owner) {}

void TDSelBandsBase::build(QWidget* subjects)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("请在下面的列表中添加要参加分数段统计的科目、参加统计的单位并设置统计分数段。"), this));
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

    auto* subjectBox = new QGroupBox(QStringLiteral("选择要统计的科目"), this);
    auto* subjectLayout = new QVBoxLayout(subjectBox);
    subjects->setParent(subjectBox);
    if (qobject_cast<QComboBox*>(subjects)) {
        subjectLayout->addWidget(subjects);
        subjectLayout->addStretch();
    } else {
        subjectLayout->addWidget(subjects, 1);
    }
    lists->addWidget(subjectBox, 1);

    auto* bandBox = new QGroupBox(QStringLiteral("设置统计分数段"), this);
    auto* bandLayout = new QVBoxLayout(bandBox);
    auto* bounds = new QHBoxLayout;
    Edit1 = new QLineEdit(bandBox);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(bandBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* e : {Edit1, Edit2}) {
        e->setMaxLength(4);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    }
    bounds->addWidget(new QLabel(QStringLiteral("设置下限："), bandBox));
    bounds->addWidget(Edit1);
    bounds->addWidget(new QLabel(QStringLiteral("设置上限："), bandBox));
    bounds->addWidget(Edit2);
    bandLayout->addLayout(bounds);
    auto* bandButtons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("添加(&A)"), bandBox);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false);
    Button4 = new QPushButton(QStringLiteral("删除(&D)"), bandBox);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setEnabled(false);
    bandButtons->addWidget(Button3);
    bandButtons->addWidget(Button4);
    bandLayout->addLayout(bandButtons);
    ListView3 = new ui::ListView(bandBox);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView3->setColumns({QStringLiteral("下限"), QStringLiteral("～"), QStringLiteral("上限")}, {50, 30, 50});
    ListView3->setMultiSelect(true);
    bandLayout->addWidget(ListView3, 1);
    PopupMenu3 = new QMenu(this);
    MenuItem4 = PopupMenu3->addAction(QStringLiteral("删除分数段(&D)"));
    MenuItem5 = PopupMenu3->addAction(QStringLiteral("清空分数列表(&S)"));
    popup(ListView3, PopupMenu3);
    lists->addWidget(bandBox, 1);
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
    auto edits = [this] { Button3->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty()); };
    connect(Edit1, &QLineEdit::textChanged, this, edits);
    connect(Edit2, &QLineEdit::textChanged, this, edits);
    // Enter belongs to the bound edits: it never reaches the dialog's default button.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Button3, &QPushButton::clicked, this, &TDSelBandsBase::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TDSelBandsBase::deleteBands);
    connect(MenuItem4, &QAction::triggered, this, &TDSelBandsBase::deleteBands);
    connect(MenuItem5, &QAction::triggered, this, [this] {
        ListView3->clear();
        UpdateOk();
    });
    connect(Button1, &QPushButton::clicked, this, &TDSelBandsBase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::activated, this, &TDSelBandsBase::ComboBox1Change);
}

void TDSelBandsBase::start()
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

void TDSelBandsBase::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    if (ComboBox1->count() == 0 || i < 0)
        return;
    ExamID = ExamIDs.value(i);
    GradeTableName = GradeTableNames.value(i);
    ExamName = ComboBox1->currentText();
    examChanged();
}

QList<ScoreBand> TDSelBandsBase::Bands() const
{
    QList<ScoreBand> out;
    for (int i = 0; i < ListView3->count(); ++i) {
        ScoreBand b;
        if (MakeScoreBand(ListView3->item(i).caption, ListView3->item(i).subItem(1), b))
            out << b;
    }
    return out;
}

bool TDSelBandsBase::eventFilter(QObject* o, QEvent* e)
{
    if ((o == Edit1 || o == Edit2) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == Edit1)
                Edit2->setFocus();
            else
                Button3Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TDSelBandsBase::Button3Click()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        Edit1->setFocus();
        return;
    }
    ScoreBand b;
    if (!MakeScoreBand(Edit1->text(), Edit2->text(), b)) {
        ui::error(QStringLiteral("分数段的上下限必须是整数。"));
        return;
    }
    ui::ListItem it;
    it.caption = QString::number(b.lower);
    it.subItems << QStringLiteral("～") << QString::number(b.upper);
    it.data = std::make_shared<int>(0);
    ListView3->addItem(it);
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
    UpdateOk();
}

void TDSelBandsBase::deleteBands()
{
    const QList<int> rows = ListView3->selectedRows();
    for (auto r = rows.crbegin(); r != rows.crend(); ++r)
        ListView3->removeItem(*r);
    UpdateOk();
}

void TDSelBandsBase::UpdateOk()
{
    Button4->setEnabled(ListView3->count() > 0);
    Button1->setEnabled(ListView1->count() > 0 && ListView3->count() > 0 && ComboBox1->count() > 0);
}

void TDSelBandsBase::Button1Click()
{
    if (ComboBox1->count() == 0) {
        ui::info(NoExam, QStringLiteral("提示"));
        return;
    }
    if (!acceptChoices())
        return;
    for (int i = 0; i < ListView1->count(); ++i) {
        const QString* code = ListView1->item(i).dataAs<QString>();
        UnitCodes << (code ? *code : QString());
        UnitNames << ListView1->item(i).caption;
    }
    Confirmed = true;
    accept();
}

// ---------------------------------------------------------------- TDSelSubjectF

TDSelSubjectF::TDSelSubjectF(QWidget* owner) : TDSelBandsBase(owner)
{
    setObjectName(QStringLiteral("DSelSubjectF"));
    setWindowTitle(QStringLiteral("科目分数段统计"));
    ListView2 = new ui::ListView(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setCheckBoxes(true);
    ListView2->setColumns({QStringLiteral("选择统计科目")}, {168});
    build(ListView2);
    PopupMenu2 = new QMenu(this);
    int mode = 0;
    for (const char* caption : {"全    选(&A)", "全    清(&D)", "反向选择(&N)"}) {
        QAction* a = PopupMenu2->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, mode] { SetListChecks(ListView2, mode); });
        ++mode;
    }
    popup(ListView2, PopupMenu2);
    connect(ListView2, &ui::ListView::itemDoubleClicked, this, [this](int row) {
        if (row < 0 || row >= ListView2->count())
            return;
        ListView2->item(row).checked = !ListView2->item(row).checked;
        ListView2->itemChanged(row);
    });
    start();
}

void TDSelSubjectF::examChanged()
{
    ListView2->clear(); // an exam without such subjects lists none
    TDTotalsF::LoadSubjectItems(LDmlF ? &LDmlF->ADOConnShared : nullptr, ListView2, ExamID.toInt(), 0, 1);
    SetListChecks(ListView2, 0);
}

QStringList TDSelSubjectF::CheckedSubjects() const
{
    QStringList out;
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).checked)
            out << ListView2->item(i).caption;
    return out;
}

bool TDSelSubjectF::acceptChoices()
{
    CheckedCount = int(CheckedSubjects().size());
    if (CheckedCount == 0) {
        ui::info(QStringLiteral("你没有选择参加分数统计的科目，请选择！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- TDSelProjectMarkF

TDSelProjectMarkF::TDSelProjectMarkF(QWidget* owner) : TDSelBandsBase(owner)
{
    setObjectName(QStringLiteral("DSelProjectMarkF"));
    setWindowTitle(QStringLiteral("班级单科分数段统计"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    build(ComboBox2);
    connect(ComboBox2, &QComboBox::activated, this, [this] { ChosenSubject = ComboBox2->currentText(); });
    start();
}

void TDSelProjectMarkF::examChanged()
{
    ComboBox2->clear();
    ChosenSubject.clear();
    TDTotalsF::LoadNumericSubjectNames(LDmlF ? &LDmlF->ADOConnShared : nullptr, ComboBox2, ExamID.toInt(), -1);
    if (ComboBox2->count() > 0) {
        ComboBox2->setCurrentIndex(0);
        ChosenSubject = ComboBox2->currentText();
    }
}

bool TDSelProjectMarkF::acceptChoices()
{
    if (ChosenSubject.isEmpty())
        return false;
    ChosenSubjectID = LDmlF ? GetSubjectID(LDmlF->ADOConnShared, ExamID, ChosenSubject) : QString();
    return true;
}

} // namespace markvane
