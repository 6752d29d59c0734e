/*
 * Shows the existing exams under an entry for a new one and hands the choice back in
 * SelectedExamID. The list behaviour comes from the OpenList functions: SetUpOpenList prepares it,
 * FillOpenList loads it from the shared query LQyExams, and DeleteSelectedEntry runs a deletion.
 * The button and a double-click both end in OKClick; the dialog itself opens or creates nothing.
 */
#include "grade/exams/LOpenExam.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/OpenList.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Widths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

TLOpenExamF* LOpenExamF = nullptr;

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

    Label2 = new QLabel(QStringLiteral("<a href=\"#\">删除考试…</a>"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    connect(Label2, &QLabel::linkActivated, this, [this] { DeleteClick(); });

    const fw::DialogButtons buttons = fw::MakeDialogButtons(this);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    connect(Button1, &QPushButton::clicked, this, [this] { OKClick(); });
    // The column titles must keep the order in which loadList supplies the values: the caption
    // field first, then the three further fields.
    SetUpOpenList(ListView1, Button1,
                  {QStringLiteral("考试名称"), QStringLiteral("学年"), QStringLiteral("学期"), QStringLiteral("考试类型")},
                  {200, 100, 80, 120}, [this] { OKClick(); });

    buttons.row->insertWidget(0, Label2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons.row);

    loadList();
}

void TLOpenExamF::loadList()
{
    FillOpenList(ListView1, QStringLiteral("新建考试…"), LDmlF->LQyExams, QStringLiteral("ExamName"),
                 {QStringLiteral("AcademicYear"), QStringLiteral("Term"), QStringLiteral("ExamKind")});
}

void TLOpenExamF::OKClick()
{
    // Without a selection the dialog stays open and SelectedExamID keeps -2, so a caller can tell
    // that nothing was chosen.
    if (ListView1->selectedCount() == 0)
        return;
    SelectedExamID = SelectedOpenID(ListView1);
    accept();
}

void TLOpenExamF::DeleteClick()
{
    // The values fill OpenListDelete in the order of its fields. The test for an open exam looks
    // in the IDs given to the constructor, so that list has to be current when the dialog is made.
    DeleteSelectedEntry(ListView1, Button1,
                        {QStringLiteral("此考试已打开，不能删除！"), QStringLiteral("您真的要删除所选定的考试吗？"),
                         [this](int id) { return openExams_.contains(id); },
                         [](int id) { DeleteExam(LDmlF->ADOConnShared, id); }, &LDmlF->LQyExams});
}

} // namespace markvane
