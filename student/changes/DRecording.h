#pragma once
#include "student/changes/ChangeFrame.h"

#include <QString>
#include <QStringList>

namespace db { class Connection; }

namespace rolvane {

struct StudentRef;

enum class RecordingKind { Reward, Punishment };

// What tells a reward form from a punishment form.
struct RecordingTexts {
    QString objectName;    // "DHorttF"
    QString title;         // "学生奖励管理"
    QString word;          // "奖励"
    QString table;         // "XHortation"
    QString instruction;   // Label2
    QString studentsLabel; // Label1
    QString dateColumn;    // "HortationDate"
    QString kindCaption;   // "奖励种类"
    QString unitCaption;   // "奖励单位"
    QString dateCaption;   // "奖励日期"
    QString confirmation;  // "真的要执行奖励吗？"

    // The texts of the form of that kind, most of them worded from its word.
    static RecordingTexts of(RecordingKind kind);
};

// One reward or punishment row of one student: Name, StudentNo, the ClassID of the student's row
// and the collected columns (a date column takes its text as a date). Raises db::Error when the
// student's row is gone; nothing is written then. Answers the new ID.
int RecordStudent(db::Connection* c, const QString& table, const StudentRef& student, const QStringList& names,
                  const QStringList& values);

// A form that records a reward or a punishment for every selected student of the hub's list, from
// the first to the last; no student is refused and nothing but the one row changes. The table
// stays open in the data module's AdoQyRCMlg from the run on, so that the hub can show it.
class TDRecordingF : public TDChangeFrameF {
    Q_OBJECT
public:
    TDRecordingF(RecordingKind kind, ui::ListView* students, QWidget* owner = nullptr);
    const RecordingTexts& recordingTexts() const { return rtexts_; }

    // "确定(&O)": the recording run. Closes the form when it completed.
    void Record();

protected:
    QString detailTable() const override { return rtexts_.table; }
    bool offersToday(const QString& column) const override;
    void processStudent(int row, ui::ListItem& item, const CollectedValues& values) override;

private:

    RecordingTexts rtexts_;
};

} // namespace rolvane
