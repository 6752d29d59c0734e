#include "grade/exams/LOpenExam.h"
#include "grade/exams/ExamWork.h"

#include "framework/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Widths.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace markvane {

TLOpenExamF* LOpenExamF = nullptr;

namespace {
const QString Title = QStringLiteral("提示");
int idOf(const ui::ListItem& it) { return it.data ? *it.dataAs<int>() : -2; }
} // namespace

TLOpenExamF::TLOpenExamF(QWidget* parent, QList<int> openExams) : QDialog(parent), openExams_(std::move(openExams))
{
    setObjectName(QStringLiteral("LOpenExamF"));
    setWindowTitle(QStringLiteral("打开考试"));
    resize(ui::scaledWidth(560, ui::widthScale(font())), 400); // the list's columns scale with the font

    auto* header = new QLabel(
        QStringLiteral("打开已存在的考试。如果您想要新建一个考试，请在下面的列表中选择第一项，点击“确定”按钮。"), this);
    header->setObjectName(QStringLiteral("Label1"));
    header->setWordWrap(true);

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("考试名称"), QStringLiteral("学年"), QStringLiteral("学期"),
                           QStringLiteral("考试类型")},
                          {200, 100, 80, 120});
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                          style()->standardIcon(QStyle::SP_FileDialogDetailedView)});

    Label2 = new QLabel(QStringLiteral("<a href=\"#\">删除考试…</a>"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    connect(Label2, &QLabel::linkActivated, this, [this] { DeleteClick(); });

    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &ui::ListView::selectionChanged, this,
            [this] { Button1->setEnabled(ListView1->selectedCount() > 0); });
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int) {
        if (ListView1->selectedCount() > 0)
            OKClick();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    loadList();
}

void TLOpenExamF::loadList()
{
    ListView1->clear();
    ui::ListItem first;
    first.caption = QStringLiteral("新建考试…");
    first.imageIndex = 0;
    first.data = std::make_shared<int>(-1);
    ListView1->addItem(first);
    db::Query& q = LDmlF->LQyExams;
    if (!q.active())
        q.open();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("ExamName")).asString();
        it.subItems = {q.fieldByName(QStringLiteral("AcademicYear")).asString(),
                       q.fieldByName(QStringLiteral("Term")).asString(),
                       q.fieldByName(QStringLiteral("ExamKind")).asString()};
        it.imageIndex = 1;
        it.data = std::make_shared<int>(q.fieldByName(QStringLiteral("ID")).asInteger());
        ListView1->addItem(it);
    }
}

void TLOpenExamF::OKClick()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty())
        return;
    SelectedExamID = idOf(ListView1->item(rows.first()));
    accept();
}

void TLOpenExamF::DeleteClick()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty() || rows.first() == 0)
        return;
    const int row = rows.first();
    const int id = idOf(ListView1->item(row));
    if (openExams_.contains(id)) {
        ui::info(QStringLiteral("此考试已打开，不能删除！"), Title);
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要删除所选定的考试吗？"), Title))
        return;
    try {
        ui::WaitCursor wait;
        DeleteExam(LDmlF->ADOConnShared, id);
        LDmlF->LQyExams.requery();
        ListView1->removeItem(row);
        Button1->setEnabled(ListView1->selectedCount() > 0);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

} // namespace markvane
