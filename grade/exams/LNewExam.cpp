/*
 * Lays out a three-page wizard and turns its choices into one creation request. The constructor
 * builds the pages, fills the lists and only then connects the signals that keep the name and the
 * OK button current. Changes to the units, the states, the three pick lists and the name lead to
 * UpdateOK, which tests whether the choices are complete. OKClick gathers the widgets into a
 * NewExamRequest and leaves the order of name check, creation and error handling to
 * CreateUnderName. NewExamID carries the result to the caller.
 */
#include "grade/exams/LNewExam.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/exams/TakingPart.h"

#include "framework/startup/LDml.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace markvane {

TLNewExamF* LNewExamF = nullptr;

namespace {

QLabel* header(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    l->setWordWrap(true);
    return l;
}

QComboBox* pickList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(false);
    return c;
}

} // namespace

QStringList TLNewExamF::AcademicYears(const QDate& today, int* selected)
{
    QStringList out;
    const int y = today.year();
    for (int i = y - 4; i <= y + 3; ++i)
        out << QString::number(i) + QLatin1Char('-') + QString::number(i + 1);
    // The span is fixed, so the index is too: for a day in 2024 the list runs from 2020-2021 to
    // 2027-2028, and index 3 is 2023-2024. Moving the loop's start moves this index with it.
    if (selected)
        *selected = 3;
    return out;
}

TLNewExamF::TLNewExamF(QWidget* parent, ExamProgress progress)
    : TTakingPartDialog(parent, "LNewExamF", QStringLiteral("新建考试")), progress_(std::move(progress))
{
    ui::WaitCursor wait;

    // Page 1: the exam's attributes.
    auto* p1 = new QWidget;
    ComboBox1 = pickList(p1, "ComboBox1");
    ComboBox2 = pickList(p1, "ComboBox2");
    ComboBox3 = pickList(p1, "ComboBox3");
    Edit1 = new QLineEdit(QStringLiteral("新考试"), p1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("学年    ："), ComboBox1);
    form->addRow(QStringLiteral("学期    ："), ComboBox2);
    form->addRow(QStringLiteral("考试类型："), ComboBox3);
    form->addRow(QStringLiteral("考试名称："), Edit1);
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(header(QStringLiteral("设置考试属性。选择考试学年、学期及考试类型，并录入考试名称。"), p1));
    l1->addLayout(form);
    l1->addStretch();
    PageControl1->addTab(p1, QStringLiteral("考试属性"));

    // Page 2: the units taking part.
    auto* p2 = new QWidget;
    const UnitChoice units = makeUnits(p2, "BtnAdd", "N1", "N2", [this] { AddSelectedUnit(); });
    BtnAdd = units.add;
    BtnAdd->setToolTip(QStringLiteral("加入选中的班级单位"));
    N1 = units.removeSelected;
    N2 = units.removeAll;
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(header(QStringLiteral("选择要参加考试的班级。"), p2));
    l2->addLayout(units.row, 1);
    PageControl1->addTab(p2, QStringLiteral("参考班级"));

    // Page 3: the student states taking part.
    auto* p3 = new QWidget;
    const StateChoice states = makeStates(p3, "N3", "N4", "N5");
    N3 = states.checkAll;
    N4 = states.clearAll;
    N5 = states.invert;
    chbxHasHomeAddress = new QCheckBox(QStringLiteral("成绩库包含学生家庭地址"), p3);
    chbxHasHomeAddress->setObjectName(QStringLiteral("chbxHasHomeAddress"));
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(header(QStringLiteral("确定哪几类状态的学生可以参加考试。"), p3));
    l3->addWidget(ListView1, 1);
    l3->addWidget(chbxHasHomeAddress);
    PageControl1->addTab(p3, QStringLiteral("参考学生类型"));

    // Comes before the states are filled: a check signal from ListView1 leads to UpdateOK, which
    // uses Button1 without a null test.
    layOutButtons([this] { OKClick(); });

    // Opening: the lists, then the tree.
    PageControl1->setCurrentIndex(0);
    int selected = 0;
    ComboBox1->addItems(AcademicYears(ui::Clock::today(), &selected));
    ComboBox1->setCurrentIndex(selected);
    for (const auto& [value, id] : CodesOfType(QStringLiteral("学期")))
        ComboBox2->addItem(value);
    // An empty combo box makes the first item added to it current. Going back to -1 forces a
    // deliberate choice, because UpdateOK asks for an index of at least 0.
    ComboBox2->setCurrentIndex(-1);
    for (const auto& [value, id] : CodesOfType(QStringLiteral("考试类型")))
        ComboBox3->addItem(value);
    ComboBox3->setCurrentIndex(-1);
    FillStates(ListView1, -1);

    // Connected after the filling, so that setting the initial indexes does not replace the
    // starting text of Edit1 with a composed name.
    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            ComposeName();
            UpdateOK();
        });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    UpdateOK();
}

bool TLNewExamF::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1 && e->type() == QEvent::FocusIn)
        ComposeName();
    // The focus event is only observed; passing it on lets Edit1 handle it as usual.
    return QDialog::eventFilter(o, e);
}

// A list at index -1 has an empty text and adds nothing: with 2023-2024 chosen and the other two
// open, the name becomes 2023-2024考试. A changed text also fires textChanged and so reaches
// UpdateOK.
void TLNewExamF::ComposeName()
{
    Edit1->setText(ComboBox1->currentText() + ComboBox2->currentText() + ComboBox3->currentText() +
                   QStringLiteral("考试"));
}

void TLNewExamF::UpdateOK()
{
    // A name of blanks counts as empty here, in line with the trimmed name that OKClick puts into
    // the request.
    Button1->setEnabled(UnitsAndStatesChosen(ListView2, ListView1) && ComboBox1->currentIndex() >= 0 &&
                        ComboBox2->currentIndex() >= 0 && ComboBox3->currentIndex() >= 0 &&
                        !Edit1->text().trimmed().isEmpty());
}

void TLNewExamF::AddSelectedUnit()
{
    if (AddSelectedUnitToList(TreeView1, ListView2))
        UpdateOK();
}

void TLNewExamF::OKClick()
{
    NewExamRequest r;
    r.States = CheckedStates(ListView1);
    r.ExamName = Edit1->text().trimmed();
    r.AcademicYear = ComboBox1->currentText();
    r.Term = ComboBox2->currentText();
    r.ExamKind = ComboBox3->currentText();
    r.UnitCodes = ListedUnitCodes(ListView2);
    r.HasHomeAddress = chbxHasHomeAddress->isChecked();
    // The callbacks may hold r by reference because CreateUnderName runs them before it returns.
    // The message about a taken name shows the text as typed, while the test uses the trimmed
    // name.
    const bool created = CreateUnderName(
        Button1, Edit1->text(), [&r] { return ExamNameExists(LDmlF->ADOConnShared, r.ExamName); },
        [this, &r] {
            // Assigned only when CreateExam returns; if it throws, the ID keeps its earlier value,
            // at first -2.
            NewExamID = CreateExam(LDmlF->ADOConnShared, r, progress_);
            // A closed query needs no refresh, since FillOpenList opens it when it next fills the
            // list.
            if (LDmlF->LQyExams.active())
                LDmlF->LQyExams.requery();
        },
        [this] {
            if (progress_.status)
                progress_.status(QString());
            // CreateUnderName disabled the button before creating, so a retry needs it enabled
            // again.
            Button1->setEnabled(true);
        });
    if (created)
        accept();
}

} // namespace markvane
