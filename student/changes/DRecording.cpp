#include "student/changes/DRecording.h"

#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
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
    ConnectRun(Button1, this, [this] { Record(); });
}

bool TDRecordingF::offersToday(const QString& column) const
{
    return column.compare(rtexts_.dateColumn, Qt::CaseInsensitive) == 0;
}

void TDRecordingF::Record()
{
    if (!LDmlF)
        return;
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    ResultList info(this);
    struct Cleanup {
        TDRecordingF* w;
        ~Cleanup()
        {
            // AdoQyRCMlg stays open: the hub shows the table after the form has closed.
            if (LDmlF)
                LDmlF->ADOQyTemp.close();
            w->ClientDataSet1.setFiltered(false);
            w->ClientDataSet1.enableControls();
        }
    } cleanup{this};
    ClientDataSet1.disableControls();

    CollectedValues values;
    // Only the placeholder counts as unset: an emptied kind or unit is written empty.
    if (!table().collect({Placeholder(), texts().word, false, {}}, values))
        return;
    db::Query& records = LDmlF->AdoQyRCMlg;
    records.close();
    records.setSql(QStringLiteral("Select * From ") + rtexts_.table);
    records.open();
    if (!table().datesAreDates(rtexts_.table, values, texts().dateMessage))
        return;
    wait.reset();
    if (!ui::ask(texts().confirmation))
        return;
    wait.emplace();

    const QList<int> selected = students() ? students()->selectedRows() : QList<int>();
    const int n = int(selected.size());
    QList<BatchUnit> units;
    for (int row : selected) {
        ui::ListItem& item = students()->item(row);
        if (!item.data)
            continue; // the placeholder line is no student
        units.append({QStringLiteral("学生 [") + item.caption + QStringLiteral("]"), item.caption,
                      [this, row, &item, &values] { processStudent(row, item, values); }});
    }
    RunStudentBatch(texts().headerLine.arg(n), texts().footerLine.arg(n), units, wait);
    // The table as it now stands, for the hub's lower panel.
    records.requery();
    records.last();
    wait.reset();
    ui::showModal(info.dialog());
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
