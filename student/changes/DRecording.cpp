#include "student/changes/DRecording.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

#include <QPushButton>

#include <optional>

namespace rolvane {

namespace {

ChangeTexts frameTexts(const RecordingTexts& r)
{
    ChangeTexts t;
    t.title = r.title;
    t.word = r.word;
    t.instruction = r.instruction;
    t.studentsLabel = r.studentsLabel;
    t.dateMessage = QStringLiteral("你录入的日期型数据有误，请重新录入！");
    t.confirmation = r.confirmation;
    t.headerLine = QStringLiteral("开始对 [%1 ] 个学生进行") + r.word + QStringLiteral("……");
    t.successLine = QStringLiteral("学生 [%1] 已成功进行") + r.word + QStringLiteral("！");
    t.footerLine = QStringLiteral("对 [%1] 个学生") + r.word + QStringLiteral("结束！");
    return t;
}

} // namespace

int RecordStudent(db::Connection* c, const QString& table, const StudentRef& s, const QStringList& names,
                  const QStringList& values)
{
    const std::optional<QVariantMap> student = ReadStudentRow(c, s.id);
    if (!student)
        throw db::Error(QStringLiteral("学生已不在学籍表中。"));
    const QVariant classId = student->value(QStringLiteral("ClassID"));
    QList<QPair<QString, QVariant>> row{{QStringLiteral("ClassID"), classId},
                                        {QStringLiteral("StudentNo"), s.studentNo},
                                        {QStringLiteral("Name"), s.name}};
    for (int i = 0; i < names.size(); ++i)
        row.append({names.at(i), values.value(i)});
    return AppendDetailRow(c, table, row);
}

TDRecordingF::TDRecordingF(RecordingTexts texts, ui::ListView* students, QWidget* owner)
    : TDChangeFrameF(frameTexts(texts), students, owner), rtexts_(std::move(texts))
{
    AddPropertyRow(rtexts_.kindCaption, QStringLiteral("Kind"));
    AddPropertyRow(rtexts_.unitCaption, QStringLiteral("ByUnit"));
    AddPropertyRow(rtexts_.dateCaption, rtexts_.dateColumn);
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
    // The frame's run is the status changes'; this form records instead.
    disconnect(Button1, &QPushButton::clicked, nullptr, nullptr);
    connect(Button1, &QPushButton::clicked, this, [this] {
        try {
            Record();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
}

bool TDRecordingF::offersToday(const QString& column) const
{
    return column.compare(rtexts_.dateColumn, Qt::CaseInsensitive) == 0;
}

bool TDRecordingF::collect(CollectedValues& out)
{
    DBGrid1->postEdit();
    if (ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.post();
    const QString placeholder = Placeholder();
    // Only the placeholder counts as unset: an emptied kind or unit is written empty.
    for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next()) {
        const QString column = ClientDataSet1.fieldByName(QStringLiteral("F3")).asString();
        if (column.compare(QLatin1String("Note"), Qt::CaseInsensitive) != 0
            && ClientDataSet1.fieldByName(QStringLiteral("F2")).asString() == placeholder) {
            ui::info(QStringLiteral("您必须设置备注外的各项") + texts().word + QStringLiteral("属性值!"));
            DBGrid1->setFocus();
            return false;
        }
    }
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
    return true;
}

void TDRecordingF::Record()
{
    if (!LDmlF)
        return;
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    TDProcessInfoF info(this);
    DProcessInfoF = &info;
    struct Cleanup {
        TDRecordingF* w;
        ~Cleanup()
        {
            // AdoQyRCMlg stays open: the hub shows the table after the form has closed.
            DProcessInfoF = nullptr;
            if (LDmlF)
                LDmlF->ADOQyTemp.close();
            w->ClientDataSet1.setFiltered(false);
            w->ClientDataSet1.enableControls();
        }
    } cleanup{this};
    ClientDataSet1.disableControls();

    CollectedValues values;
    if (!collect(values))
        return;
    db::Query& table = LDmlF->AdoQyRCMlg;
    table.close();
    table.setSql(QStringLiteral("Select * From ") + rtexts_.table);
    table.open();
    for (int i = 0; i < values.names.size(); ++i) {
        if (IsDateColumn(&LDmlF->ADOConnShared, rtexts_.table, values.names.at(i))
            && !text::parseDate(values.values.at(i))) {
            ui::info(texts().dateMessage);
            DBGrid1->setFocus();
            return;
        }
    }
    wait.reset();
    if (!ui::ask(texts().confirmation))
        return;
    wait.emplace();

    const QList<int> selected = students() ? students()->selectedRows() : QList<int>();
    const int n = int(selected.size());
    AddInfoLine(texts().headerLine.arg(n), 0);
    AddInfoLine(QStringLiteral(" "), -1);
    fw::BusyBatch busy;
    for (int row : selected) {
        if (busy.stopped())
            break;
        ui::ListItem& item = students()->item(row);
        if (!item.data)
            continue; // the placeholder line is no student
        try {
            processStudent(row, item, values);
        } catch (const std::exception& e) {
            // Nothing of this student was written; the others still get theirs.
            AddInfoLine(QStringLiteral("学生 [") + item.caption + QStringLiteral("] 处理失败：")
                            + QString::fromUtf8(e.what()),
                        2);
            busy.goOn(e, item.caption);
        }
    }
    AddInfoLine(QStringLiteral(" "), -1);
    AddInfoLine(texts().footerLine.arg(n), 0);
    // The table as it now stands, for the hub's lower panel.
    table.requery();
    table.last();
    wait.reset();
    ui::showModal(info);
    accept();
}

void TDRecordingF::processStudent(int, ui::ListItem& item, const CollectedValues& values)
{
    StudentRef s;
    s.id = *item.dataAs<int>();
    s.name = item.caption;
    s.studentNo = item.subItem(0);
    RecordStudent(&LDmlF->ADOConnShared, rtexts_.table, s, values.names, values.values);
    AddInfoLine(texts().successLine.arg(s.name), 1);
}

} // namespace rolvane
