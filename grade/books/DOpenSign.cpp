/*
 * Lets the user choose a registration book to open, or the first row to ask for a new one, and
 * delete books from the same list. The constructor prepares the list before filling it from the
 * shared DQySigns query, so LDmlF must exist by then. Both the button and the list's own callback
 * end in Button1Click, which leaves the choice in SelectedSignID for the caller to read once the
 * dialog is accepted.
 */
#include "grade/books/DOpenSign.h"
#include "grade/exams/OpenList.h"
#include "grade/books/SignWork.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

TDOpenSignF::TDOpenSignF(QWidget* parent, int openSignId) : QDialog(parent), openSignId_(openSignId)
{
    setObjectName(QStringLiteral("DOpenSignF"));
    setWindowTitle(QStringLiteral("打开招生报名登记"));
    resize(600, 400);

    auto* banner = new QLabel(QStringLiteral("打开已存在的登记册。如果您想要新建一个登记册，请在下面的列表中选择第一项，"
                                             "点击“确定”按钮。"),
                              this);
    banner->setWordWrap(true);

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));

    Label1 = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue; font-weight:bold; text-decoration:underline\">"
                                       "删除招生报名登记…</a>"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    connect(Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });

    const fw::DialogButtons buttons = fw::MakeDialogButtons(this, true);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    Button3 = buttons.help;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    SetUpOpenList(ListView1, Button1, {QStringLiteral("招生报名登记名称"), QStringLiteral("招生报名考试名称")},
                  {200, 360}, [this] { Button1Click(); });

    buttons.row->insertWidget(0, Label1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons.row);

    // The caption for a new book is passed separately, as it is not a row of the query.
    FillOpenList(ListView1, QStringLiteral("新建招生报名登记…"), LDmlF->DQySigns, QStringLiteral("SignName"),
                 {QStringLiteral("ExamName")});
}

void TDOpenSignF::Button1Click()
{
    // With nothing selected the dialog stays open and SelectedSignID is unchanged.
    if (ListView1->selectedCount() == 0)
        return;
    SelectedSignID = SelectedOpenID(ListView1);
    accept();
}

void TDOpenSignF::Label1Click()
{
    // The book with openSignId_, given at construction, is the one the first message is about:
    // with book 7 open, the test is true for 7 and false for the others. DQySigns is handed over
    // by address along with the delete callback.
    DeleteSelectedEntry(ListView1, Button1,
                        {QStringLiteral("此招生报名登记册已打开，不能删除！"),
                         QStringLiteral("您真的要删除所选定的招生报名登记册吗？"),
                         [this](int id) { return id == openSignId_; },
                         [](int id) { DeleteSignBook(LDmlF->ADOConnShared, id); }, &LDmlF->DQySigns});
}

} // namespace markvane
