/*
 * Lets the user fill in one arriving student's values in the frame's grid and enters that student
 * on Button1. Picking a class from the popup stores its id and name through PickClass, apart from
 * the text in the grid. Execute gathers and checks the values through collect, asks for
 * confirmation, hands them to EnterArrivingStudent, shows the result list and puts the
 * placeholders back. The database work and its transaction lie in EnterArrivingStudent, not in the
 * window.
 */
#include "student/changes/DArrival.h"

#include "framework/startup/LDml.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <optional>

namespace rolvane {

namespace {

bool isColumn(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

TDArrivalF::TDArrivalF(ChangeTexts texts, ArrivalTexts arrivalTexts, ArrivalRules rules, QWidget* owner)
    : TDChangeFrameF(std::move(texts), nullptr, owner), arrivalTexts_(std::move(arrivalTexts)),
      rules_(std::move(rules))
{
    // No students are selected: the head holds only the instruction.
    Label1->hide();
    Label3->hide();
    // Name has to stay the first row: Execute takes the first collected value as the student's
    // name. Sex is left out of the collected values, so InDate follows directly after Name there.
    AddPropertyRow(QStringLiteral("姓名"), QStringLiteral("Name"));
    AddPropertyRow(QStringLiteral("性别"), QStringLiteral("Sex"));
    AddPropertyRow(arrivalTexts_.dateCaption, QStringLiteral("InDate"));
    AddPropertyRow(QStringLiteral("来自学校"), QStringLiteral("From"));
    AddPropertyRow(arrivalTexts_.classCaption, QStringLiteral("ToClass"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));

    Button1->setText(arrivalTexts_.button);
    Button2->setText(QStringLiteral("关闭(&C)"));
    // Drops whatever is already connected to the click, so that it runs this class's Execute and
    // nothing else.
    disconnect(Button1, &QPushButton::clicked, nullptr, nullptr);
    ConnectRun(Button1, this, [this] { Execute(); });
}

// Id and name are set together because the id is what gets stored, while the name goes into the
// journal. Id 0 counts as no class picked.
void TDArrivalF::PickClass(int id, const QString& name)
{
    pickedId_ = id;
    pickedName_ = name;
}

void TDArrivalF::addPopupEntries()
{
    // F3 of the current grid row holds the column name, so the classes are offered on the ToClass
    // row alone.
    if (ClientDataSet1.isEmpty() || !LDmlF || !isColumn(ClientDataSet1.fieldByName(QStringLiteral("F3")).asString(), "ToClass"))
        return;
    table().insertClassEntries(PopupMenu1, arrivalTexts_.classHint, [](const ClassEntry& e) { return QVariant(e.id); },
                               [this](const ClassEntry& e) { PickClass(e.id, e.name); });
}

bool TDArrivalF::offersToday(const QString& column) const { return isColumn(column, "InDate"); }

bool TDArrivalF::collect(CollectedValues& out)
{
    // The sex goes into the student row, not the detail row.
    if (!table().collect({Placeholder(), texts().word, true, QStringLiteral("Sex")}, out))
        return false;
    // A typed class name alone does not say which class it is; the student would get none.
    if (pickedId_ == 0) {
        ui::info(QStringLiteral("请从弹出列表中选择") + arrivalTexts_.classCaption + QStringLiteral("！"));
        DBGrid1->setFocus();
        return false;
    }
    return table().datesAreDates(rules_.detailTable, out, texts().dateMessage);
}

bool TDArrivalF::Execute()
{
    if (!LDmlF)
        return false;
    ChangeRun run(this, ClientDataSet1, {&TLDmlF::AdoQyRCMlg, &TLDmlF::ADOQyTemp, &TLDmlF::AdoQyUnConvty});
    std::optional<ui::WaitCursor>& wait = run.wait;

    ArrivingStudent s;
    s.sex = PropertyValue(QStringLiteral("Sex"));
    if (!collect(s.values))
        return false;
    s.classId = pickedId_;
    s.className = pickedName_;
    const QString name = s.values.values.value(0);
    // The wait cursor is lifted while a question or the result window waits for the user, and set
    // again for the work in between.
    wait.reset();
    if (!ui::ask(texts().confirmation))
        return false;
    wait.emplace();

    AddInfoLine(arrivalTexts_.header.arg(name), 0);
    AddInfoLine(QStringLiteral(" "), -1);
    // If this raises, the steps below are skipped, so the entered values are not reset and can be
    // used for another try.
    EnterArrivingStudent(&LDmlF->ADOConnShared, rules_, s);
    AddInfoLine(texts().successLine.arg(name), 1);
    AddInfoLine(QStringLiteral(" "), -1);
    AddInfoLine(arrivalTexts_.closing.arg(name), 0);
    wait.reset();
    ui::showModal(run.info());

    // ChooseValue acts on the current row, so the grid is walked from top to bottom to reset each
    // value.
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next())
        ChooseValue(Placeholder());
    ClientDataSet1.first();
    return true;
}

} // namespace rolvane
