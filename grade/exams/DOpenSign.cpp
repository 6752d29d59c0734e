/*
 * Shows the registers in LDmlF->DQySigns as a list under a fixed first entry for creating a new
 * one, and reports the choice through SelectedSignID and accept(). The constructor fills the list
 * and gives each row its ID as item data; Button1Click and Label1Click read that ID back through
 * idOf, so neither needs the query's cursor to know what was picked. Deleting a register happens
 * inside the dialog and leaves it open. LDmlF has to exist before the dialog is built.
 */
#include "grade/exams/DOpenSign.h"
#include "grade/exams/SignWork.h"

#include "framework/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");
// The item data holds the register ID, with -1 for the create entry. The -2 keeps a row without
// data distinct from that entry.
int idOf(const ui::ListItem& it) { return it.data ? *it.dataAs<int>() : -2; }
} // namespace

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
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("招生报名登记名称"), QStringLiteral("招生报名考试名称")}, {200, 360});
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                          style()->standardIcon(QStyle::SP_FileDialogDetailedView)});

    Label1 = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue; font-weight:bold; text-decoration:underline\">"
                                       "删除招生报名登记…</a>"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    connect(Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });

    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // No row has been chosen yet, so the button waits for the selectionChanged handler below to
    // enable it.
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // there is no help to show
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &ui::ListView::selectionChanged, this,
            [this] { Button1->setEnabled(ListView1->selectedCount() > 0); });
    // Button1Click works from the selection and not from the row the signal passes, so the
    // selection is tested here.
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int) {
        if (ListView1->selectedCount() > 0)
            Button1Click();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);

    // This entry has to be added first: Label1Click recognises it by row 0, while SelectedSignID
    // reports it as -1.
    ui::ListItem first;
    first.caption = QStringLiteral("新建招生报名登记…");
    first.imageIndex = 0;
    first.data = std::make_shared<int>(-1);
    ListView1->addItem(first);
    db::Query& q = LDmlF->DQySigns;
    // A query that is already open is used as it stands, without a requery. The loop moves its
    // cursor to the end, which other users of DQySigns will notice.
    if (!q.active())
        q.open();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("SignName")).asString();
        it.subItems = {q.fieldByName(QStringLiteral("ExamName")).asString()};
        it.imageIndex = 1;
        it.data = std::make_shared<int>(q.fieldByName(QStringLiteral("ID")).asInteger());
        ListView1->addItem(it);
    }
}

void TDOpenSignF::Button1Click()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty())
        return;
    // Stored before accept(), so the ID is in place when the dialog reports success.
    SelectedSignID = idOf(ListView1->item(rows.first()));
    accept();
}

void TDOpenSignF::Label1Click()
{
    const QList<int> rows = ListView1->selectedRows();
    // Row 0 is the create entry and has no register behind it to delete.
    if (rows.isEmpty() || rows.first() == 0)
        return;
    const int row = rows.first();
    const int id = idOf(ListView1->item(row));
    // The register passed to the constructor as open is refused before the user is asked to
    // confirm.
    if (id == openSignId_) {
        ui::info(QStringLiteral("此招生报名登记册已打开，不能删除！"), Title);
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要删除所选定的招生报名登记册吗？"), Title))
        return;
    // The row leaves the list only after both the delete and the requery succeed. An exception
    // from either skips removeItem and is shown here instead of leaving the slot; wait is
    // destroyed before the handler runs.
    try {
        ui::WaitCursor wait;
        DeleteSignBook(LDmlF->ADOConnShared, id);
        LDmlF->DQySigns.requery();
        ListView1->removeItem(row);
        Button1->setEnabled(ListView1->selectedCount() > 0);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

} // namespace markvane
