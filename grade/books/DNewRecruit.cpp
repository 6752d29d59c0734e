/*
 * Collects a name, units and student states on two pages and creates a registration book from
 * them. Every change to the choices ends in CanCreateSign, which decides whether Button1 is
 * enabled. Button1Click copies the choices into a request, creates the book under a name check and
 * leaves its ID in NewSignID for the caller. Progress goes out through callbacks that may be
 * empty.
 */
#include "grade/books/DNewRecruit.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/books/SignWork.h"
#include "grade/exams/TakingPart.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace markvane {

TDNewRecruitF::TDNewRecruitF(QWidget* parent, SignProgress progress)
    : TTakingPartDialog(parent, "DNewRecruitF", QStringLiteral("新增招生报名登记册")), progress_(std::move(progress))
{
    ui::WaitCursor wait;

    // Page 1: the name and the units.
    auto* p1 = new QWidget;
    Edit1 = new QLineEdit(p1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    const UnitChoice units = makeUnits(p1, "SpeedButton1", "D1", "A1", [this] {
        if (TreeView1->currentNode())
            AddSelectedUnit();
    });
    SpeedButton1 = units.add;
    D1 = units.removeSelected;
    A1 = units.removeAll;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("招考名称："), p1));
    nameRow->addWidget(Edit1, 1);
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(nameRow);
    l1->addLayout(units.row, 1);
    PageControl1->addTab(p1, QStringLiteral("招考名称、班级"));

    // Page 2: the student states.
    auto* p2 = new QWidget;
    const StateChoice states = makeStates(p2, "MenuItem1", "MenuItem2", "MenuItem3");
    ListView1->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
    MenuItem1 = states.checkAll;
    MenuItem2 = states.clearAll;
    MenuItem3 = states.invert;
    // A double click on empty space gives a negative row. Writing checked only changes the item's
    // data, so the list is told with itemChanged and the button is judged again.
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int row) {
        if (row < 0)
            return;
        ListView1->item(row).checked = !ListView1->item(row).checked;
        ListView1->itemChanged(row);
        CanCreateSign();
    });
    auto* banner = new QLabel(QStringLiteral("确定哪几类状态的学生可以参加考试。"), p2);
    banner->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px;"));
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(banner);
    l2->addWidget(ListView1, 1);
    PageControl1->addTab(p2, QStringLiteral("参考学生类型"));

    Button3 = layOutButtons([this] { Button1Click(); }, true);

    PageControl1->setCurrentIndex(0);
    FillStates(ListView1, 0);
    // Comes last because it reads both lists and Edit1 and sets Button1, all of which must exist.
    CanCreateSign();
}

// Entering the name box proposes a name and leaving it rechecks the button. The event is then
// passed on, so the box still handles its own focus.
bool TDNewRecruitF::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1) {
        if (e->type() == QEvent::FocusIn)
            Edit1Enter();
        else if (e->type() == QEvent::FocusOut)
            CanCreateSign();
    }
    return QDialog::eventFilter(o, e);
}

void TDNewRecruitF::Edit1Enter()
{
    // In 2030 this proposes "2030年招生报名登记册". Text already there, even a single space, is kept.
    if (Edit1->text().isEmpty())
        Edit1->setText(QString::number(ui::Clock::today().year()) + QStringLiteral("年招生报名登记册"));
}

void TDNewRecruitF::AddSelectedUnit()
{
    AddSelectedUnitToList(TreeView1, ListView2);
    CanCreateSign();
}

void TDNewRecruitF::CanCreateSign()
{
    // The name is trimmed, so one made only of spaces counts as missing.
    Button1->setEnabled(UnitsAndStatesChosen(ListView2, ListView1) && !Edit1->text().trimmed().isEmpty());
}

void TDNewRecruitF::Button1Click()
{
    NewSignRequest r;
    r.States = CheckedStates(ListView1);
    r.SignName = Edit1->text().trimmed();
    r.UnitCodes = ListedUnitCodes(ListView2);
    // Calling an empty std::function throws, hence the test.
    auto bar = [this](bool on) {
        if (progress_.showBar)
            progress_.showBar(on);
    };
    // The callbacks hold r and bar by reference, so they must run before this method returns. They
    // test the name, create the book, and put the progress display and button back.
    const bool created = CreateUnderName(
        Button1, Edit1->text(), [&r] { return SignNameExists(LDmlF->ADOConnShared, r.SignName); },
        [this, &r, &bar] {
            bar(true);
            NewSignID = CreateSignBook(LDmlF->ADOConnShared, r, progress_.status);
            // An open book list is read again so that it includes the new book; a closed one is
            // left closed.
            if (LDmlF->DQySigns.active())
                LDmlF->DQySigns.requery();
        },
        [this, &bar] {
            bar(false);
            if (progress_.status)
                progress_.status(QString());
            CanCreateSign();
        });
    if (!created)
        return;
    bar(false);
    accept();
}

} // namespace markvane
