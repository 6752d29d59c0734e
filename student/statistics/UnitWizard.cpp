/*
 * Builds the two pages of a statistic wizard: the first gathers units into ListView1, the second
 * holds controls a subclass adds around the ready-made buttons. Button1 and Button3 only switch
 * pages, while Button2 and Button5 reject the dialog. A subclass passes its computation to
 * runIntoCentre, which finds the centre, runs the computation there and closes the wizard only
 * when it succeeds.
 */
#include "student/statistics/UnitWizard.h"

#include "framework/helpers/StepPages.h"
#include "framework/startup/LDml.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTotals.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TUnitWizardF::TUnitWizardF(const QString& objectName, const QString& caption, const QString& welcome, QWidget* owner,
                           bool centred)
    : QDialog(owner), ADOQuery1(LDmlF ? &LDmlF->ADOConnShared : nullptr)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    Notebook1 = fw::NewStepPages(this);

    Step1 = fw::AddStepPage(Notebook1, "Step1");
    auto* p1 = new QVBoxLayout(Step1);
    if (!welcome.isEmpty()) {
        auto* w = new QLabel(welcome, Step1);
        w->setWordWrap(true);
        p1->addWidget(w);
    }
    p1->addWidget(new QLabel(QStringLiteral("第一步，请设置要参加统计的班级单位。"), Step1));
    auto* lists = new QHBoxLayout;
    // Both the chooser and the delete menu get updateNext as their callback, so the next button
    // follows the list whichever of them changes it.
    AddUnitChooser(Step1, lists, 240, *this, [this] { updateNext(); });
    p1->addLayout(lists, 1);
    addUnitListMenu(this, [this] { updateNext(); });
    addUnitButtons(Step1, p1, QStringLiteral("下一步&>>"), false);

    Step2 = fw::AddStepPage(Notebook1, "Step2");
    // Button3 to Button5 get no place in the layout yet; addStep2Buttons puts them in, so its row
    // comes below whatever the subclass added before.
    Step2Layout = new QVBoxLayout(Step2);
    Button3 = new QPushButton(QStringLiteral("<&<上一步"), Step2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("执行(&E)"), Step2);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("取消(&C)"), Step2);
    Button5->setObjectName(QStringLiteral("Button5"));

    connect(Button1, &QPushButton::clicked, this, [this] { Notebook1->setCurrentWidget(Step2); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Notebook1->setCurrentWidget(Step1); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);

    FillUnitTree(*TreeView1);
    if (!centred)
        return;
    // Centred on the desktop.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The size must be set before the move, since rect() supplies half of it. On a 1920x1080
        // area at the origin the centre is (959, 539), less (309, 229), giving a top left corner
        // of (650, 310).
        resize(620, 460);
        move(s->availableGeometry().center() - rect().center());
    }
}

void TUnitWizardF::addStep2Buttons()
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(Button3);
    b->addWidget(Button4);
    b->addWidget(Button5);
    Step2Layout->addLayout(b);
}

TLTotalsF* TUnitWizardF::centre() const
{
    if (LTotalsF)
        return LTotalsF;
    return qobject_cast<TLTotalsF*>(parent());
}

void TUnitWizardF::runIntoCentre(const std::function<void(TLTotalsF*)>& compute)
{
    // Without a centre compute is not called and the wizard stays open.
    TLTotalsF* c = centre();
    if (!c)
        return;
    {
        ui::WaitCursor wait;
        try {
            compute(c);
        } catch (const std::exception& e) {
            // The progress display is ended here because a throw may have left compute halfway.
            // Returning before accept() keeps the chosen units for another try.
            c->ShowProgress(false);
            c->ShowActiveTab(true);
            ui::error(QString::fromUtf8(e.what()));
            return;
        }
    }
    c->ShowActiveTab(true);
    accept();
}

void TUnitWizardF::updateNext() { Button1->setEnabled(ListView1->count() > 0); }

} // namespace rolvane
