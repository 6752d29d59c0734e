/*
 * Runs a three-page wizard that collects class units, a numbering order and a number format, then
 * hands them to GenerateExamNumbers as one request. ExamNumWizard owns the pages and the flow:
 * Button1Click leads to the second page, Button3Click to the third, and ExcuteClick checks the
 * input, runs the numbering and closes the dialog. A derived class supplies the exams to choose
 * from and the table to number; TLExamNumF does so for the exam open in the workbench. ComboBox1
 * and ExamIDs must grow together, because an exam's ID is looked up by its combo index.
 */
#include "grade/exams/LExamNum.h"
#include "grade/exams/ExamWork.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/exams/LExamMang.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/StepPages.h"
#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");

// Auto-default is switched off so that Enter in a line edit does not press a button; eventFilter
// gives that key its own meaning.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A page: its heading, its body and a row of buttons at the foot.
QVBoxLayout* page(QWidget* w, const QString& heading)
{
    // The layout is installed on the page widget and returned, so the caller appends the body and
    // the foot below this heading.
    auto* v = new QVBoxLayout(w);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(w);
    icon->setPixmap(w->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(heading, w);
    text->setWordWrap(true);
    head->addWidget(text, 1);
    v->addLayout(head);
    return v;
}

// The stretch goes in first and takes the spare width, which pushes the buttons to the right edge.
QHBoxLayout* foot(std::initializer_list<QPushButton*> buttons)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    for (QPushButton* b : buttons)
        h->addWidget(b);
    return h;
}
} // namespace

// Widgets are created first, signals connected after them and the starting state set last.
// fillExams is pure virtual here and cannot run from this constructor, so the exam list waits for
// Button1Click.
ExamNumWizard::ExamNumWizard(QWidget* owner, const QString& caption, NumberHost host)
    : QDialog(owner), host_(std::move(host))
{
    setWindowTitle(caption);
    Notebook1 = fw::NewStepPages(this);

    Step1 = fw::AddStepPage(Notebook1, "Step1");
    QVBoxLayout* p1 = page(Step1, QStringLiteral("第一步：选择要设置考号的班级单位。在左边的单位树中选择单位，点击“>”按钮或把它拖到右边的列表中。"));
    auto* units = new QHBoxLayout;
    TreeView1 = new ui::TreeView(Step1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setImages(LDmlF->ClassTreeImageList);
    SpeedButton1 = button(Step1, "SpeedButton1", QStringLiteral(">"));
    SpeedButton1->setFixedWidth(40);
    ListView1 = new ui::ListView(Step1);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    const QString listTitle = QStringLiteral("确定参加考号设置的班级");
    // The column is at least 150 pixels wide and grows with the font: a title measuring 180 pixels
    // gives 180 + 24 = 204.
    ListView1->setColumns({listTitle}, {std::max(150, fontMetrics().horizontalAdvance(listTitle) + 24)});
    ListView1->setImages(LDmlF->ClassTreeImageList);
    ListView1->setMultiSelect(true);
    units->addWidget(TreeView1, 1);
    units->addWidget(SpeedButton1);
    units->addWidget(ListView1, 1);
    p1->addLayout(units, 1);
    Button1 = button(Step1, "Button1", QStringLiteral("下一步&>>"));
    Button1->setEnabled(false);
    Button2 = button(Step1, "Button2", QStringLiteral("取消(&C)"));
    p1->addLayout(foot({Button1, Button2}));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    D1 = PopupMenu1->addAction(QStringLiteral("删除选中班级(&D)"));
    D1->setObjectName(QStringLiteral("D1"));
    D1->setShortcut(QKeySequence::Delete);
    // Delete acts only while the list or one of its children has the focus. For that the action
    // must also belong to the list itself, hence the addAction on ListView1 below.
    D1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    A1 = PopupMenu1->addAction(QStringLiteral("删除所有班级(&A)"));
    A1->setObjectName(QStringLiteral("A1"));
    ListView1->addAction(D1);
    // The signal connected next is emitted only under this policy.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(ListView1->mapToGlobal(p)); });

    Step2 = fw::AddStepPage(Notebook1, "Step2");
    QVBoxLayout* p2 = page(Step2, QStringLiteral("第二步：选择生成考号的顺序。"));
    const char* orders[] = {"按学生学号的升序生成考号。", "按学生学号的降序生成考号。", "按某次考试某科目成绩的升序生成考号。",
                            "按某次考试某科目成绩的降序生成考号。", "随机生成考号。", "根据班级交叉生成考号。"};
    // Addresses of the members, so the loop can create each button and store it in its own field.
    // Index 0 gives RadioButton1 and the first caption, index 5 RadioButton6 and the last.
    QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4, &RadioButton5, &RadioButton6};
    // The common parent Step2 makes these buttons exclude one another, which order() relies on.
    for (int i = 0; i < 6; ++i) {
        *radios[i] = new QRadioButton(QString::fromUtf8(orders[i]), Step2);
        (*radios[i])->setObjectName(QStringLiteral("RadioButton") + QString::number(i + 1));
        p2->addWidget(*radios[i]);
    }
    RadioButton1->setChecked(true);
    auto* g = new QGridLayout;
    Label8 = new QLabel(QStringLiteral("考试："), Step2);
    Label8->setObjectName(QStringLiteral("Label8"));
    ComboBox1 = new QComboBox(Step2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label9 = new QLabel(QStringLiteral("科目："), Step2);
    Label9->setObjectName(QStringLiteral("Label9"));
    ComboBox2 = new QComboBox(Step2);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    g->addWidget(Label8, 0, 0);
    g->addWidget(ComboBox1, 0, 1);
    g->addWidget(Label9, 1, 0);
    g->addWidget(ComboBox2, 1, 1);
    g->setColumnStretch(1, 1);
    g->setContentsMargins(24, 0, 0, 0);
    p2->addLayout(g);
    p2->addStretch();
    Button5 = button(Step2, "Button5", QStringLiteral("<&<上一步"));
    Button3 = button(Step2, "Button3", QStringLiteral("下一步&>>"));
    Button4 = button(Step2, "Button4", QStringLiteral("取消(&C)"));
    p2->addLayout(foot({Button5, Button3, Button4}));

    Step3 = fw::AddStepPage(Notebook1, "Step3");
    QVBoxLayout* p3 = page(Step3, QStringLiteral("第三步：设置考号的固定部分和可变部分长度。考号由固定部分和按顺序编排的可变部分组成，"
                                                 "总长度不能大于15（一个汉字占两位）。"));
    auto* g3 = new QGridLayout;
    Edit1 = new QLineEdit(Step3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // This limit counts characters, while ExcuteClick counts GBK places: seven Chinese characters
    // are well within 14 here but already take 14 of the 15 places there.
    Edit1->setMaxLength(14);
    Edit2 = new QLineEdit(Step3);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(2);
    g3->addWidget(new QLabel(QStringLiteral("固定部分："), Step3), 0, 0);
    g3->addWidget(Edit1, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("可变部分长度："), Step3), 1, 0);
    g3->addWidget(Edit2, 1, 1);
    g3->setColumnStretch(1, 1);
    p3->addLayout(g3);
    p3->addStretch();
    Button6 = button(Step3, "Button6", QStringLiteral("<&<上一步"));
    Button7 = button(Step3, "Button7", QStringLiteral("执行(&E)"));
    Button7->setEnabled(false);
    Button8 = button(Step3, "Button8", QStringLiteral("取消(&C)"));
    p3->addLayout(foot({Button6, Button7, Button8}));
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    // toggled fires for the button switched off as well as for the one switched on. The handler
    // reads the current state and not the sender, so the last of the two calls settles the result.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        connect(r, &QRadioButton::toggled, this, [this] { RadioButton1Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        // The button can be pressed while no unit is current in the tree; nothing is added then.
        if (TreeView1->currentNode())
            AddSelectedUnit();
    });
    AcceptTreeDrops(ListView1, TreeView1, [this] { AddSelectedUnit(); });
    connect(D1, &QAction::triggered, this, [this] { D1Click(); });
    connect(A1, &QAction::triggered, this, [this] { A1Click(); });
    connect(Button1, &QPushButton::clicked, this, ui::guarded(this, &ExamNumWizard::Button1Click));
    // activated reports the user's choices only, so resetting the index from code does not start a
    // subject query.
    connect(ComboBox1, &QComboBox::activated, this, ui::guarded(this, &ExamNumWizard::ComboBox1Change));
    connect(Button5, &QPushButton::clicked, this, [this] { Notebook1->setCurrentWidget(Step1); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Notebook1->setCurrentWidget(Step2); });
    connect(Button7, &QPushButton::clicked, this, [this] { ExcuteClick(); });
    for (QPushButton* b : {Button2, Button4, Button8})
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    resize(560, 420);
    Notebook1->setCurrentWidget(Step1);
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1, false);
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
    // RadioButton1 was checked before its signal was connected, so this call is what first
    // disables the exam and subject boxes.
    RadioButton1Click();
}

ExamNumWizard::~ExamNumWizard() = default;

QStringList ExamNumWizard::unitCodes() const { return ListedUnitCodes(ListView1); }

// At most one button is checked, so the order of the tests does not matter. Student number
// ascending is the fallback, which covers RadioButton1.
NumberOrder ExamNumWizard::order() const
{
    if (RadioButton2->isChecked())
        return NumberOrder::StudentNoDescending;
    if (RadioButton3->isChecked())
        return NumberOrder::ScoreAscending;
    if (RadioButton4->isChecked())
        return NumberOrder::ScoreDescending;
    if (RadioButton5->isChecked())
        return NumberOrder::Random;
    if (RadioButton6->isChecked())
        return NumberOrder::ClassRotation;
    return NumberOrder::StudentNoAscending;
}

// Shared by the button and by drops from the tree. The next button follows the count afterwards,
// whether or not the call added an item.
void ExamNumWizard::AddSelectedUnit()
{
    AddSelectedUnitToList(TreeView1, ListView1);
    Button1->setEnabled(ListView1->count() > 0);
}

void ExamNumWizard::D1Click()
{
    RemoveSelectedItems(ListView1);
    // Units that were not selected stay listed, so the button is disabled only when the removal
    // emptied the list.
    Button1->setEnabled(ListView1->count() > 0);
}

void ExamNumWizard::A1Click()
{
    ListView1->clear();
    Button1->setEnabled(false);
}

void ExamNumWizard::Button1Click()
{
    Notebook1->setCurrentWidget(Step2);
    // Filled on the first visit only, so going back to the first page and forward again keeps the
    // chosen exam and subject. If no exam was found, the count is still 0 and the next visit tries
    // again.
    if (ComboBox1->count() == 0) {
        fillExams();
        // The first item added to an empty combo box becomes current by itself. Clearing the index
        // forces a deliberate choice, which Button3Click checks for.
        ComboBox1->setCurrentIndex(-1);
    }
}

void ExamNumWizard::RadioButton1Click()
{
    const bool score = RadioButton3->isChecked() || RadioButton4->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label9), static_cast<QWidget*>(ComboBox1),
                       static_cast<QWidget*>(ComboBox2)})
        w->setEnabled(score);
}

void ExamNumWizard::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    // The previous exam's subjects must go first, or a name foreign to the new exam could be
    // picked.
    ComboBox2->clear();
    // This query is shared through LDmlF, so it is closed before the new statement is set and
    // again once the names are read.
    db::Query& q = LDmlF->ADOQyTemp;
    q.close();
    q.setSql(QStringLiteral("Select SubjectName_c From CSubjects where SubjectKind=0 and ExamID=:E order by SubjectIndex"));
    q.paramByName(QStringLiteral("E")).setValue(ExamIDs.value(ComboBox1->currentIndex()).toInt());
    q.open();
    for (q.first(); !q.eof(); q.next())
        ComboBox2->addItem(q.field(0).asString());
    q.close();
    ComboBox2->setCurrentIndex(-1);
}

// An exam and a subject are demanded for the two score orders only. A choice left over from
// switching to another order does no more than stay in the boxes, as ExcuteClick does not copy it
// then.
void ExamNumWizard::Button3Click()
{
    if ((RadioButton3->isChecked() || RadioButton4->isChecked()) &&
        (ComboBox1->currentIndex() < 0 || ComboBox2->currentIndex() < 0)) {
        ui::info(QStringLiteral("如果要按某次考试某科目成绩生成考号，请选择考试及科目！"), Title);
        return;
    }
    Notebook1->setCurrentWidget(Step3);
}

// Judges only whether both fields hold something other than blanks; format and length wait for
// ExcuteClick, which also calls this after a failure.
void ExamNumWizard::Edit1Change()
{
    Button7->setEnabled(!Edit1->text().trimmed().isEmpty() && !Edit2->text().trimmed().isEmpty());
}

bool ExamNumWizard::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == Edit1 || o == Edit2)) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter walks from the fixed part to the width and then to the run button, if that is
        // enabled. The key is swallowed in each case, so the dialog's own Enter handling does not
        // see it.
        if (enter) {
            if (o == Edit1)
                Edit2->setFocus();
            else if (Button7->isEnabled())
                Button7->setFocus();
            return true;
        }
        // The width takes digits and the point only; editing keys pass.
        const QString t = k->text();
        // isDigit also accepts digits of other scripts and full-width ones, so the limit of 128
        // keeps this to 0 to 9. Pasted text does not come through here character by character,
        // which is why ExcuteClick still parses the width.
        if (o == Edit2 && !t.isEmpty() && t.at(0).isPrint() && !(t.at(0).isDigit() && t.at(0).unicode() < 128) &&
            t != QLatin1String("."))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// Every early return and a failed run leave the dialog open with its input; accept is reached only
// after the numbering has gone through.
void ExamNumWizard::ExcuteClick()
{
    bool ok = false;
    const int width = Edit2->text().trimmed().toInt(&ok);
    // toInt fails on text such as "1.5", which the key filter lets through; a negative width can
    // arrive by pasting.
    if (!ok || width < 0) {
        ui::info(QStringLiteral("可变部分长度设置有误！"), Title);
        Edit2->setFocus();
        return;
    }
    const QString fixed = Edit1->text().trimmed();
    // Places are counted in GBK, two for a Chinese character: "高一A" takes 2 + 2 + 1 = 5, so a
    // width of 10 just fits and 11 is refused.
    if (text::gbkLength(fixed) + width > ExamNumberWidth) {
        ui::info(QStringLiteral("固定部分的长度加上可变部分长度不能大于15！"), Title);
        Edit1->setFocus();
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要按此设置生成考号吗？"), Title))
        return;
    NumberRequest r;
    r.order = order();
    r.unitCodes = unitCodes();
    r.fixedPart = fixed;
    r.width = width;
    // The index is valid here because Button3Click let a score order pass only with both boxes
    // chosen.
    if (r.order == NumberOrder::ScoreAscending || r.order == NumberOrder::ScoreDescending) {
        r.otherExamId = ExamIDs.value(ComboBox1->currentIndex()).toInt();
        r.subject = ComboBox2->currentText();
    }
    // Each callback tests its part of the host, since a wizard built without an owner has an empty
    // NumberHost and then runs without showing progress.
    NumberProgress p;
    p.start = [this](int rows) {
        if (host_.status)
            host_.status(QStringLiteral("正在生成学生考号……"));
        if (host_.bar) {
            host_.bar->setValue(0);
            host_.bar->setMaximum(rows);
            host_.bar->show();
        }
    };
    p.step = [this] {
        if (host_.stepProgress)
            host_.stepProgress(1);
    };
    p.done = [this] {
        if (host_.bar)
            host_.bar->hide();
        if (host_.status)
            host_.status(QStringLiteral("学生考号生成完毕。"));
    };
    // Neither a second run nor a step back can be started from these buttons while the numbers are
    // being generated.
    Button7->setEnabled(false);
    Button6->setEnabled(false);
    try {
        // Declared inside the try block, so it is destroyed before the handler shows the error.
        ui::WaitCursor wait;
        GenerateExamNumbers(LDmlF->ADOConnShared, target(), r, p);
    } catch (const std::exception& e) {
        // Nothing was written: the choices stay for another try.
        Button6->setEnabled(true);
        // Enables Button7 again by the usual rule, as both fields still hold their text.
        Edit1Change();
        ui::Application::showException(e);
        return;
    }
    // Set before accept, so the caller can read it once the dialog returns; a cancelled or failed
    // run does not set it.
    NumbersGenerated = true;
    ui::info(QStringLiteral("学生考号生成完成！"), Title);
    accept();
}

// The callbacks keep the plain owner pointer. The owner is also the dialog's Qt parent and deletes
// it as a child, so the pointer stays valid for the dialog's life.
TLExamNumF::TLExamNumF(TLExamMangF* owner)
    : ExamNumWizard(owner, QStringLiteral("学生考号设置向导"),
                    owner ? NumberHost{[owner](const QString& t) { owner->setStatusText(t); }, owner->ProgressBar1,
                                       [owner](int step) { owner->StepProgress(step); }}
                          : NumberHost{}),
      owner_(owner)
{
    setObjectName(QStringLiteral("LExamNumF"));
}

// Opens the shared exam query if needed and leaves it open. Name and ID are appended in the same
// pass, and a skipped exam enters neither list, so the indexes keep matching.
void TLExamNumF::fillExams()
{
    db::Query& exams = LDmlF->LQyExams;
    if (!exams.active())
        exams.open();
    const int current = owner_ ? owner_->CurExam.ID : -2;
    for (exams.first(); !exams.eof(); exams.next()) {
        const int id = exams.fieldByName(QStringLiteral("ID")).asInteger();
        // The exam being numbered is not offered as the source of its own order.
        if (id == current)
            continue;
        ComboBox1->addItem(exams.fieldByName(QStringLiteral("ExamName")).asString());
        ExamIDs << QString::number(id);
    }
}

// The numbers go into the working copy, so they reach the grade table only when the workbench
// saves the exam. Without an owner the table name is empty.
NumberTarget TLExamNumF::target() const
{
    return {owner_ ? WorkingCopyName(owner_->CurExam) : QString(), QString(), QVariant(), QStringLiteral("StudentID")};
}

} // namespace markvane
