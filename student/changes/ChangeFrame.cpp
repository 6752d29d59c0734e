#include "student/changes/ChangeFrame.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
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

#include <QChildEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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

int CollectedValues::indexOf(const QString& column) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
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
    QStringList names;
    if (students_)
        for (int row : students_->selectedRows())
            names << students_->item(row).caption;
    Label3->setText(names.join(QLatin1Char(',')));

    // 2. The property table, in the order rows are added.
    ClientDataSet1.addFieldDef(QStringLiteral("FID"), db::FieldType::AutoInc);
    ClientDataSet1.addFieldDef(QStringLiteral("F1"), db::FieldType::String, 30);
    ClientDataSet1.addFieldDef(QStringLiteral("F2"), db::FieldType::String, 50);
    ClientDataSet1.addFieldDef(QStringLiteral("F3"), db::FieldType::String, 30);
    ClientDataSet1.addIndex(QStringLiteral("Index1"), QStringLiteral("FID"));
    ClientDataSet1.createDataset();
    ClientDataSet1.setIndexName(QStringLiteral("Index1"));

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&ClientDataSet1);
    ui::GridColumn caption;
    caption.fieldName = QStringLiteral("F1");
    caption.title = texts_.captionTitle;
    caption.width = 150;
    caption.readOnly = true;
    caption.color = QColor(0xE0, 0xE0, 0xE0);
    ui::GridColumn value;
    value.fieldName = QStringLiteral("F2");
    value.title = texts_.valueTitle;
    value.width = 260;
    DBGrid1->setColumns({caption, value});
    // The value column takes the room left, so the grid never scrolls sideways and the captions
    // stay in view whatever cell the cursor moves to.
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid holds exactly the window's rows: nothing is added or deleted there.
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setEnterMode(ui::DBGrid::EnterMode::Down);
    DBGrid1->setEnterWrapColumn(ui::DBGrid::FirstEditable);
    DBGrid1->viewport()->installEventFilter(this);
    l->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] {
        try {
            Execute();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { showValuePopup(); });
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
    ClientDataSet1.append();
    ClientDataSet1.fieldByName(QStringLiteral("F1")).setValue(caption);
    ClientDataSet1.fieldByName(QStringLiteral("F2")).setValue(Placeholder());
    ClientDataSet1.fieldByName(QStringLiteral("F3")).setValue(column);
    ClientDataSet1.post();
    ++ownRows_;
    ClientDataSet1.first();
}

QString TDChangeFrameF::PropertyValue(const QString& column)
{
    return ClientDataSet1.lookup(QStringLiteral("F3"), column, QStringLiteral("F2")).toString();
}

void TDChangeFrameF::SetPropertyValue(const QString& column, const QString& value)
{
    if (!ClientDataSet1.locate(QStringLiteral("F3"), column))
        throw db::Error(QStringLiteral("没有属性“%1”。").arg(column));
    ChooseValue(value);
}

QMenu* TDChangeFrameF::BuildValuePopup()
{
    if (DBGrid1->columnFieldName(DBGrid1->selectedIndex()) == QLatin1String("F1") || ClientDataSet1.isEmpty())
        return nullptr;
    PopupMenu1->clear();
    const QString caption = ClientDataSet1.fieldByName(QStringLiteral("F1")).asString();
    const QString column = ClientDataSet1.fieldByName(QStringLiteral("F3")).asString();
    auto add = [this](const QString& text) {
        QAction* a = PopupMenu1->addAction(text);
        connect(a, &QAction::triggered, this, [this, text] { ChooseValue(text); });
    };
    if (LDmlF) {
        db::Query& codes = LDmlF->ADOQyCodes;
        codes.close();
        codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(caption);
        codes.open();
        for (codes.first(); !codes.eof(); codes.next())
            add(codes.fieldByName(QStringLiteral("CodeValue")).asString());
        codes.close();
    }
    PopupMenu1->addSeparator();
    if (offersToday(column)) {
        add(text::shortDate(ui::Clock::today()));
        PopupMenu1->addSeparator();
    }
    add(Placeholder());
    return PopupMenu1;
}

void TDChangeFrameF::ChooseValue(const QString& caption)
{
    if (ClientDataSet1.isEmpty())
        return;
    ClientDataSet1.edit();
    ClientDataSet1.fieldByName(QStringLiteral("F2")).setValue(caption);
    ClientDataSet1.post();
}

void TDChangeFrameF::showValuePopup()
{
    QMenu* m = BuildValuePopup();
    if (!m)
        return;
    const QPoint at = releaseRecorded_ ? lastRelease_ : QCursor::pos();
    releaseRecorded_ = false;
    m->popup(at);
}

bool TDChangeFrameF::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGrid1->viewport() && e->type() == QEvent::MouseButtonRelease) {
        lastRelease_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        releaseRecorded_ = true;
    }
    // The cell editor takes the double click that would reach the grid: watch it as well.
    if (watched == DBGrid1->viewport() && e->type() == QEvent::ChildAdded)
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            w->installEventFilter(this);
    if (watched != DBGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick
        && static_cast<QWidget*>(watched)->parentWidget() == DBGrid1->viewport()) {
        // what was typed goes into the row first; the choice then replaces it
        if (DBGrid1->postEdit()) {
            lastRelease_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            releaseRecorded_ = true;
            showValuePopup();
        }
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

bool TDChangeFrameF::checkValues(CollectedValues& out)
{
    DBGrid1->postEdit();
    if (ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.post();
    const QString placeholder = Placeholder();
    // 2. Every row but the note must be set.
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next()) {
        const QString column = ClientDataSet1.fieldByName(QStringLiteral("F3")).asString();
        const QString value = ClientDataSet1.fieldByName(QStringLiteral("F2")).asString();
        if (column.compare(QLatin1String("Note"), Qt::CaseInsensitive) != 0
            && (value == placeholder || value.isEmpty())) {
            ui::info(QStringLiteral("您必须设置备注外的各项") + texts_.word + QStringLiteral("属性值!"));
            DBGrid1->setFocus();
            return false;
        }
    }
    // 3. What is set, in row order.
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next()) {
        const QString column = ClientDataSet1.fieldByName(QStringLiteral("F3")).asString();
        const QString value = ClientDataSet1.fieldByName(QStringLiteral("F2")).asString();
        if (value == placeholder)
            continue;
        if (column.compare(QLatin1String("Note"), Qt::CaseInsensitive) == 0)
            out.noteIndex = int(out.names.size());
        out.names << column;
        out.values << value;
    }
    ClientDataSet1.first();
    // 5. Dates must be dates.
    for (int i = 0; i < out.names.size(); ++i) {
        if (IsDateColumn(&LDmlF->ADOConnShared, detailTable(), out.names.at(i))
            && !text::parseDate(out.values.at(i))) {
            ui::info(texts_.dateMessage);
            DBGrid1->setFocus();
            return false;
        }
    }
    return true;
}

void TDChangeFrameF::Execute()
{
    if (!LDmlF)
        return;
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    TDProcessInfoF info(this);
    DProcessInfoF = &info;
    struct Cleanup {
        TDChangeFrameF* w;
        ~Cleanup()
        {
            DProcessInfoF = nullptr;
            if (LDmlF) {
                LDmlF->AdoQyRCMlg.close();
                LDmlF->ADOQyTemp.close();
                LDmlF->DTempQuery.close();
                LDmlF->AdoQyUnConvty.close();
            }
            w->ClientDataSet1.setFiltered(false);
            w->ClientDataSet1.enableControls();
        }
    } cleanup{this};
    ClientDataSet1.disableControls();

    CollectedValues values;
    if (!checkValues(values))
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

    const QList<int> selected = students_ ? students_->selectedRows() : QList<int>();
    const int n = int(selected.size());
    AddInfoLine(texts_.headerLine.arg(n), 0);
    AddInfoLine(QStringLiteral(" "), -1);
    if (!prepareRun())
        return;
    fw::BusyBatch busy;
    for (int k = n - 1; k >= 0 && !busy.stopped(); --k) {
        const int row = selected.at(k);
        ui::ListItem& item = students_->item(row);
        if (!item.data)
            continue; // the placeholder line is no student
        try {
            processStudent(row, item, values);
        } catch (const std::exception& e) {
            // The student's unit was rolled back; the batch goes on.
            AddInfoLine(QStringLiteral("学生 [") + item.caption + QStringLiteral("] 处理失败：")
                            + QString::fromUtf8(e.what()),
                        2);
            wait.reset();
            busy.goOn(e, item.caption);
            wait.emplace();
        }
    }
    AddInfoLine(QStringLiteral(" "), -1);
    AddInfoLine(texts_.footerLine.arg(n), 0);
    wait.reset();
    ui::showModal(info);
    afterResult();
    accept();
}


} // namespace rolvane
