#include "student/changes/ChangeFrame.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace rolvane {

void ChangeTexts::complete()
{
    auto fill = [](QString& s, const QString& v) {
        if (s.isEmpty())
            s = v;
    };
    fill(captionTitle, word + QStringLiteral("属性"));
    fill(valueTitle, QStringLiteral("录入") + word + QStringLiteral("属性值"));
    fill(dateMessage, QStringLiteral("您录入的日期型数据有误，请重新录入！"));
    fill(confirmation, QStringLiteral("真的要对所选学生进行") + word + QStringLiteral("吗？"));
    fill(headerLine, QStringLiteral("开始对 [%1 ] 个学生进行") + word + QStringLiteral("处理……"));
    fill(refusalLine, QStringLiteral("学生 [%1] 不为当前就读学生，不能进行") + word + QStringLiteral("处理！"));
    fill(successLine, QStringLiteral("学生 [%1] 已成功进行") + word + QStringLiteral("处理！"));
    fill(footerLine, QStringLiteral("对 [%1] 个学生") + word + QStringLiteral("处理结束！"));
}

TDChangeFrameF::TDChangeFrameF(ChangeTexts texts, ui::ListView* students, QWidget* owner)
    : QDialog(owner), texts_(std::move(texts)), students_(students)
{
    ui::WaitCursor wait;
    texts_.complete();
    setWindowTitle(texts_.title);
    auto* l = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Label1 = new QLabel(texts_.studentsLabel, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    head->addWidget(Label1, 0, Qt::AlignTop);
    head->addWidget(Label3, 1);
    l->addLayout(head);
    Label2 = new QLabel(texts_.instruction, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    l->addWidget(Label2);

    // 1. The names of the selected students, in list order.
    Label3->setText(SelectedNames(students_));

    // 2. The property table, in the order rows are added.
    table_ = new PropertyTable(ClientDataSet1, this, texts_.captionTitle, texts_.valueTitle,
                               [this] { return BuildValuePopup(); });
    DBGrid1 = table_->grid();
    l->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { addPopupEntries(); });

    const fw::DialogButtons buttons = fw::MakeDialogButtons(this);
    Button1 = buttons.ok;
    Button2 = buttons.cancel;
    l->addLayout(buttons.row);
    ConnectRun(Button1, this, [this] { Execute(); });
    resize(460, 340);
}

TDChangeFrameF::~TDChangeFrameF()
{
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
}

QString TDChangeFrameF::Placeholder() const
{
    return QStringLiteral("[未录入") + texts_.word + QStringLiteral("属性]");
}

void TDChangeFrameF::AddPropertyRow(const QString& caption, const QString& column)
{
    table_->addRow(caption, column, Placeholder());
    ClientDataSet1.first();
}

QString TDChangeFrameF::PropertyValue(const QString& column) { return table_->value(column); }

void TDChangeFrameF::SetPropertyValue(const QString& column, const QString& value)
{
    table_->setValue(column, value);
}

QMenu* TDChangeFrameF::BuildValuePopup()
{
    if (DBGrid1->columnFieldName(DBGrid1->selectedIndex()) == QLatin1String("F1") || ClientDataSet1.isEmpty())
        return nullptr;
    table_->beginPopup(PopupMenu1);
    if (offersToday(ClientDataSet1.fieldByName(QStringLiteral("F3")).asString())) {
        table_->addChoice(PopupMenu1, text::shortDate(ui::Clock::today()));
        PopupMenu1->addSeparator();
    }
    table_->addChoice(PopupMenu1, Placeholder());
    addPopupEntries();
    return PopupMenu1;
}

QMenu* TDChangeFrameF::PopupFor(const QString& column)
{
    if (!ClientDataSet1.locate(QStringLiteral("F3"), column))
        return nullptr;
    DBGrid1->setSelectedIndex(1);
    return BuildValuePopup();
}

void TDChangeFrameF::ChooseValue(const QString& caption) { table_->choose(caption); }

void TDChangeFrameF::Execute()
{
    if (!LDmlF)
        return;
    ChangeRun run(this, ClientDataSet1,
                  {&TLDmlF::AdoQyRCMlg, &TLDmlF::ADOQyTemp, &TLDmlF::DTempQuery, &TLDmlF::AdoQyUnConvty});
    std::optional<ui::WaitCursor>& wait = run.wait;

    CollectedValues values;
    if (!table_->collect({Placeholder(), texts_.word, true, {}}, values)
        || !table_->datesAreDates(detailTable(), values, texts_.dateMessage))
        return;
    if (!checkInput())
        return;
    wait.reset();
    // the values stay shown while the clerk confirms them
    ClientDataSet1.enableControls();
    const bool go = ui::ask(texts_.confirmation);
    ClientDataSet1.disableControls();
    if (!go)
        return;
    wait.emplace();

    if (!prepareRun())
        return;
    // from the last selected item to the first
    runSelection(true, values, wait);
    wait.reset();
    ui::showModal(run.info());
    afterResult();
    accept();
}

void TDChangeFrameF::runSelection(bool lastFirst, const CollectedValues& values, std::optional<ui::WaitCursor>& wait)
{
    const QList<int> selected = students_ ? students_->selectedRows() : QList<int>();
    const int n = int(selected.size());
    const QList<BatchUnit> units = StudentUnits(
        students_, selected, lastFirst, [this, &values](int row, ui::ListItem& item) { processStudent(row, item, values); });
    RunStudentBatch(texts_.headerLine.arg(n), texts_.footerLine.arg(n), units, wait);
}

} // namespace rolvane
