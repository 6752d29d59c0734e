/*
 * Collects the settings of the two score-band statistics. The shared base adds a band editor to
 * the exam and unit controls: two bounds are parsed into a band, shown as a row of ListView3, and
 * read back from those rows by Bands(). One dialog then takes any number of ticked subjects, the
 * other a single subject from a combo box. Each constructor creates its subject control, passes it
 * to build() and calls start() last, because start() already fills that control.
 */
#include "grade/statistics/DSelSubject.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "grade/shell/GradeHelpers.h"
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

TDSelBandsBase::TDSelBandsBase(QWidget* owner) : TDSelUnitsBase(owner) {}

// Runs between the two halves of the base layout: buildUnits() supplies the row that takes the
// subject and band boxes, and buildButtons() must follow it because it appends to the layout made
// there.
void TDSelBandsBase::build(QWidget* subjects)
{
    QHBoxLayout* lists = buildUnits(
        QStringLiteral("请在下面的列表中添加要参加分数段统计的科目、参加统计的单位并设置统计分数段。"), 260);

    auto* subjectBox = new QGroupBox(QStringLiteral("选择要统计的科目"), this);
    auto* subjectLayout = new QVBoxLayout(subjectBox);
    subjects->setParent(subjectBox);
    // A combo box needs one line, so a stretch below keeps it at the top; a list takes the whole
    // height of the box.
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
    // The validator admits digits and dots only and may still pass text that is no whole number,
    // so Button3Click parses the bounds again.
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
    AttachPopup(ListView3, PopupMenu3);
    lists->addWidget(bandBox, 1);
    buildButtons();

    // An added band needs both bounds, so the button follows the two texts; Button3Click repeats
    // the test because Enter in Edit2 reaches it without the button.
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
}

// The rows of ListView3 are the only store of the bands. The lower bound is the caption and the
// upper one is sub item 1, since sub item 0 holds the ～ sign; a row that does not parse is left
// out.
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
            // Enter walks through the input: from the lower bound to the upper one, then it adds
            // the band, after which Button3Click puts the focus back on the lower bound.
            if (o == Edit1)
                Edit2->setFocus();
            else
                Button3Click();
            // Returning true ends the key event here, which is what keeps the dialog from being
            // confirmed.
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
    // The row shows the parsed numbers, not the typed text. Bounds 60 and 79 give the caption 60
    // and the sub items ～ and 79, the layout Bands() expects.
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
    // Removing a row shifts those below it, so the selection is walked backwards: with rows 1 and
    // 3 selected in that order, row 3 goes first and index 1 still fits.
    for (auto r = rows.crbegin(); r != rows.crend(); ++r)
        ListView3->removeItem(*r);
    UpdateOk();
}

// Replaces the base rule with a stricter one: at least one band is needed besides units and an
// exam. The subject choice is tested later, in acceptChoices.
void TDSelBandsBase::UpdateOk()
{
    Button4->setEnabled(ListView3->count() > 0);
    Button1->setEnabled(ListView1->count() > 0 && ListView3->count() > 0 && ComboBox1->count() > 0);
}

// ---------------------------------------------------------------- TDSelSubjectF

TDSelSubjectF::TDSelSubjectF(QWidget* owner) : TDSelBandsBase(owner)
{
    setObjectName(QStringLiteral("DSelSubjectF"));
    setWindowTitle(QStringLiteral("科目分数段统计"));
    ListView2 = NewCheckList(this, QStringLiteral("ListView2"), QStringLiteral("选择统计科目"));
    build(ListView2);
    PopupMenu2 = AddCheckActions(this, ListView2);
    start();
}

void TDSelSubjectF::examChanged()
{
    LoadExamSubjects(ListView2, ExamID.toInt(), 0, 1);
    // Mode 0 is the one behind the menu entry 全选, so a new exam starts with its subjects ticked.
    SetListChecks(ListView2, 0);
}

QStringList TDSelSubjectF::CheckedSubjects() const { return CheckedCaptions(ListView2); }

bool TDSelSubjectF::acceptChoices()
{
    // The count is kept because the caller uses it as the number of table rows when it sizes the
    // progress bar.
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
    // QComboBox emits activated only for a choice by the user, so examChanged has to set
    // ChosenSubject itself for the preselected entry.
    connect(ComboBox2, &QComboBox::activated, this, [this] { ChosenSubject = ComboBox2->currentText(); });
    start();
}

void TDSelProjectMarkF::examChanged()
{
    ChosenSubject = LoadNumericSubjectChoice(ComboBox2, ExamID.toInt());
}

bool TDSelProjectMarkF::acceptChoices()
{
    // An exam without numeric subjects leaves the choice empty; the dialog then stays open without
    // a message.
    if (ChosenSubject.isEmpty())
        return false;
    // The subject ID depends on the exam as well as the name, so it is resolved here, when both
    // are final.
    ChosenSubjectID = LDmlF ? GetSubjectID(LDmlF->ADOConnShared, ExamID, ChosenSubject) : QString();
    return true;
}

} // namespace markvane
