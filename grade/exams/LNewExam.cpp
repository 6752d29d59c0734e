#include "grade/exams/LNewExam.h"
#include "grade/exams/GradeHelpers.h"

#include "framework/ClassTree.h"
#include "framework/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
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

const QString Title = QStringLiteral("提示");

QLabel* header(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    l->setWordWrap(true);
    return l;
}

// The code values of a code type, each with its ID, in the query's order.
QList<std::pair<QString, int>> codes(const QString& type)
{
    db::Query& q = LDmlF->ADOQyCodes;
    q.close();
    q.paramByName(QStringLiteral("ACodeTypeName")).setValue(type);
    q.open();
    QList<std::pair<QString, int>> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("CodeValue")).asString(), q.fieldByName(QStringLiteral("ID")).asInteger()});
    q.close();
    return out;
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
    if (selected)
        *selected = 3;
    return out;
}

TLNewExamF::TLNewExamF(QWidget* parent, ExamProgress progress) : QDialog(parent), progress_(std::move(progress))
{
    ui::WaitCursor wait;
    setObjectName(QStringLiteral("LNewExamF"));
    setWindowTitle(QStringLiteral("新建考试"));
    resize(560, 440);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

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
    TreeView1 = new ui::TreeView(p2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setDragEnabled(true);
    BtnAdd = new QPushButton(QStringLiteral(">>"), p2);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnAdd->setToolTip(QStringLiteral("加入选中的班级单位"));
    ListView2 = new ui::ListView(p2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setColumns({QStringLiteral("确定要参考的班级")}, {150});
    ListView2->setImages(LDmlF->ClassTreeImageList);
    ListView2->setMultiSelect(true);
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("删除选中班级(&D)"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence::Delete);
    N1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    N2 = PopupMenu1->addAction(QStringLiteral("删除所有班级(&A)"));
    N2->setObjectName(QStringLiteral("N2"));
    ListView2->addAction(N1);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(ListView2->mapToGlobal(p)); });
    connect(N1, &QAction::triggered, this, [this] { DeleteSelectedUnits(); });
    connect(N2, &QAction::triggered, this, [this] { DeleteAllUnits(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { AddSelectedUnit(); });
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(header(QStringLiteral("选择要参加考试的班级。"), p2));
    auto* row = new QHBoxLayout;
    row->addWidget(TreeView1, 1);
    row->addWidget(BtnAdd);
    row->addWidget(ListView2, 1);
    l2->addLayout(row, 1);
    PageControl1->addTab(p2, QStringLiteral("参考班级"));

    // Page 3: the student states taking part.
    auto* p3 = new QWidget;
    ListView1 = new ui::ListView(p3);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("学生状态")}, {450});
    ListView1->setCheckBoxes(true);
    PopupMenu2 = new QMenu(this);
    N3 = PopupMenu2->addAction(QStringLiteral("全    选(&A)"));
    N4 = PopupMenu2->addAction(QStringLiteral("全    清(&D)"));
    N5 = PopupMenu2->addAction(QStringLiteral("反向选择(&N)"));
    N3->setObjectName(QStringLiteral("N3"));
    N4->setObjectName(QStringLiteral("N4"));
    N5->setObjectName(QStringLiteral("N5"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->exec(ListView1->mapToGlobal(p)); });
    int mode = 0;
    for (QAction* a : {N3, N4, N5}) {
        connect(a, &QAction::triggered, this, [this, mode] {
            SetListChecks(ListView1, mode);
            UpdateOK();
        });
        ++mode;
    }
    chbxHasHomeAddress = new QCheckBox(QStringLiteral("成绩库包含学生家庭地址"), p3);
    chbxHasHomeAddress->setObjectName(QStringLiteral("chbxHasHomeAddress"));
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(header(QStringLiteral("确定哪几类状态的学生可以参加考试。"), p3));
    l3->addWidget(ListView1, 1);
    l3->addWidget(chbxHasHomeAddress);
    PageControl1->addTab(p3, QStringLiteral("参考学生类型"));

    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // Opening: the lists, then the tree.
    PageControl1->setCurrentIndex(0);
    int selected = 0;
    ComboBox1->addItems(AcademicYears(ui::Clock::today(), &selected));
    ComboBox1->setCurrentIndex(selected);
    for (const auto& [value, id] : codes(QStringLiteral("学期")))
        ComboBox2->addItem(value);
    ComboBox2->setCurrentIndex(-1);
    for (const auto& [value, id] : codes(QStringLiteral("考试类型")))
        ComboBox3->addItem(value);
    ComboBox3->setCurrentIndex(-1);
    for (const auto& [value, id] : codes(QStringLiteral("学生状态"))) {
        ui::ListItem it;
        it.caption = value;
        it.data = std::make_shared<int>(id);
        ListView1->addItem(it);
    }
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1, false);
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
    // Dropping a tree node onto the unit list adds it, like the button.
    ListView2->view()->viewport()->installEventFilter(this);
    ListView2->view()->viewport()->setAcceptDrops(true);

    for (QComboBox* c : {ComboBox1, ComboBox2, ComboBox3})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            ComposeName();
            UpdateOK();
        });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(ListView1, &ui::ListView::itemCheckChanged, this, [this] { UpdateOK(); });
    UpdateOK();
}

bool TLNewExamF::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1 && e->type() == QEvent::FocusIn)
        ComposeName();
    if (ListView2 && o == ListView2->view()->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->source() == TreeView1) {
                d->acceptProposedAction();
                return true;
            }
            d->ignore();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->source() == TreeView1) {
                d->acceptProposedAction();
                AddSelectedUnit();
            }
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TLNewExamF::ComposeName()
{
    Edit1->setText(ComboBox1->currentText() + ComboBox2->currentText() + ComboBox3->currentText() +
                   QStringLiteral("考试"));
}

void TLNewExamF::UpdateOK()
{
    bool checked = false;
    for (int r = 0; r < ListView1->count(); ++r)
        checked = checked || ListView1->item(r).checked;
    Button1->setEnabled(checked && ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0 &&
                        ComboBox3->currentIndex() >= 0 && !Edit1->text().trimmed().isEmpty() &&
                        ListView2->count() > 0 && !ListView2->hasPlaceholder());
}

void TLNewExamF::AddSelectedUnit()
{
    ui::TreeNode* node = TreeView1->currentNode();
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return;
    for (int r = 0; r < ListView2->count(); ++r) {
        const auto* code = ListView2->item(r).dataAs<QString>();
        if (code && *code == info->UnitCode) {
            ui::info(QStringLiteral("不能加入已在列表中的班级单位！"), Title);
            return;
        }
    }
    ui::ListItem it;
    it.caption = node->text(0);
    it.imageIndex = TreeView1->imageIndex(node);
    it.data = std::make_shared<QString>(info->UnitCode);
    ListView2->addItem(it);
    UpdateOK();
}

void TLNewExamF::DeleteSelectedUnits()
{
    const QList<int> rows = ListView2->selectedRows();
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        ListView2->removeItem(rows.at(i));
    UpdateOK();
}

void TLNewExamF::DeleteAllUnits()
{
    ListView2->clear();
    UpdateOK();
}

void TLNewExamF::OKClick()
{
    NewExamRequest r;
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i).checked && ListView1->item(i).data)
            r.States << *ListView1->item(i).dataAs<int>();
    r.ExamName = Edit1->text().trimmed();
    r.AcademicYear = ComboBox1->currentText();
    r.Term = ComboBox2->currentText();
    r.ExamKind = ComboBox3->currentText();
    for (int i = 0; i < ListView2->count(); ++i)
        if (const auto* code = ListView2->item(i).dataAs<QString>())
            r.UnitCodes << *code;
    r.HasHomeAddress = chbxHasHomeAddress->isChecked();
    try {
        if (ExamNameExists(LDmlF->ADOConnShared, r.ExamName)) {
            ui::info(QStringLiteral("[") + Edit1->text() + QStringLiteral("] 已存在,不能创建！"), Title);
            return;
        }
        ui::WaitCursor wait;
        Button1->setEnabled(false);
        NewExamID = CreateExam(LDmlF->ADOConnShared, r, progress_);
        if (LDmlF->LQyExams.active())
            LDmlF->LQyExams.requery();
    } catch (const std::exception& e) {
        // Nothing of the exam was kept; the user may correct the subjects or the choice and retry.
        if (progress_.status)
            progress_.status(QString());
        Button1->setEnabled(true);
        ui::Application::showException(e);
        return;
    }
    accept();
}

} // namespace markvane
