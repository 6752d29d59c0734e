/*
 * Records one reward or punishment row per selected student, with both forms driven by one small
 * table of texts chosen by kind. The constructor gives the base frame its wording, adds four
 * property rows and points the OK button at Record. Record collects and checks the entered values,
 * asks for confirmation and hands them to the base's runSelection; processStudent turns a list row
 * into a StudentRef for RecordStudent to write. A run needs the data module and leaves its
 * AdoQyRCMlg query open on the table.
 */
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

// The %1 marks stay unfilled here because the count or name is known only during the run. With the
// word 奖励, successLine becomes "学生 [%1] 已成功进行奖励！" and processStudent puts the name in.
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

// Reward takes row 0 and any other kind row 1, so a third kind would need its own row and a wider
// choice here.
RecordingTexts RecordingTexts::of(RecordingKind kind)
{
    struct Row {
        const char* objectName;
        const char* word;
        const char* table;
        const char* dateColumn;
        const char* confirmation;
    };
    static const Row rows[] = {
        {"DHorttF", "奖励", "XHortation", "HortationDate", "真的要执行奖励吗？"},
        {"DStuPunishF", "处罚", "XPunish", "PunishDate", "真的要对所选学生执行处罚吗？"},
    };
    const Row& r = rows[kind == RecordingKind::Reward ? 0 : 1];
    RecordingTexts t;
    const QString word = QString::fromUtf8(r.word);
    t.objectName = QString::fromLatin1(r.objectName);
    t.title = QStringLiteral("学生") + word + QStringLiteral("管理");
    t.word = word;
    t.table = QString::fromLatin1(r.table);
    t.instruction = QStringLiteral("设置好") + word + QStringLiteral("属性，按确定对学生进行") + word + QStringLiteral("。");
    t.studentsLabel = word + QStringLiteral("学生：");
    t.dateColumn = QString::fromLatin1(r.dateColumn);
    t.kindCaption = word + QStringLiteral("种类");
    t.unitCaption = word + QStringLiteral("单位");
    t.dateCaption = word + QStringLiteral("日期");
    t.confirmation = QString::fromUtf8(r.confirmation);
    return t;
}

// ClassID is read from the student's row at the time of writing, not taken from the list, which
// may have been filled earlier.
int RecordStudent(db::Connection* c, const QString& table, const StudentRef& s, const QStringList& names,
                  const QStringList& values)
{
    const std::optional<QVariantMap> student = ReadStudentRow(c, s.id);
    if (!student)
        throw db::Error(QStringLiteral("学生已不在学籍表中。"));
    return AppendStudentDetail(c, table, s, student->value(QStringLiteral("ClassID")), {}, names, values);
}

// The texts are built twice because the base class is constructed before rtexts_ exists and so
// cannot be given that member.
TDRecordingF::TDRecordingF(RecordingKind kind, ui::ListView* students, QWidget* owner)
    : TDChangeFrameF(frameTexts(RecordingTexts::of(kind)), students, owner), rtexts_(RecordingTexts::of(kind))
{
    setObjectName(rtexts_.objectName);
    AddPropertyRow(rtexts_.kindCaption, QStringLiteral("Kind"));
    AddPropertyRow(rtexts_.unitCaption, QStringLiteral("ByUnit"));
    AddPropertyRow(rtexts_.dateCaption, rtexts_.dateColumn);
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
    // The frame's run is the status changes'; this form records instead.
    disconnect(Button1, &QPushButton::clicked, nullptr, nullptr);
    // Must follow the disconnect, which drops the connections of the clicked signal and would take
    // this one too.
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
    // AdoQyRCMlg stays open: the hub shows the table after the form has closed.
    ChangeRun run(this, ClientDataSet1, {&TLDmlF::ADOQyTemp});
    // A reference to the run's own cursor, dropped before a question or the result list is shown
    // and set again for the work.
    std::optional<ui::WaitCursor>& wait = run.wait;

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

    runSelection(false, values, wait);
    // The table as it now stands, for the hub's lower panel.
    records.requery();
    records.last();
    wait.reset();
    ui::showModal(run.info());
    accept();
}

// The item must carry its ID, since data is dereferenced unchecked; sub-item 0 is the student
// number, as the hub's FillList lays it out.
void TDRecordingF::processStudent(int, ui::ListItem& item, const CollectedValues& values)
{
    StudentRef s;
    s.id = *item.dataAs<int>();
    s.name = item.caption;
    s.studentNo = item.subItem(0);
    RecordStudent(&LDmlF->ADOConnShared, rtexts_.table, s, values.names, values.values);
    // Reached only when RecordStudent did not throw, so a success line stands for a written row.
    AddInfoLine(texts().successLine.arg(s.name), 1);
}

} // namespace rolvane
