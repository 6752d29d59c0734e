#pragma once
#include "framework/backup/DatabaseFileWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace fw {

// Whether the open database `candidate` can stand in for the school database whose tables and views
// are `liveTables`: every live name but those beginning with "CG" or "ZS" (grade tables and
// registration books, which the programs make when they need them) is among the candidate's,
// without regard to case. With requireSchoolUnit, `schoolUnits` (a query on the candidate) must also
// find a row when the walk reaches "XClassStru". An empty live list passes nothing. db::Error when
// the candidate cannot be read.
bool backupHasLiveTables(db::Connection& candidate, db::Query& schoolUnits, const QStringList& liveTables,
                         bool requireSchoolUnit);

} // namespace fw

// The restore window: a backup checked and put in place of the school database.
class TLRestoreDBF : public fw::DatabaseFileWindow {
    Q_OBJECT
public:
    explicit TLRestoreDBF(QWidget* parent = nullptr);
    ~TLRestoreDBF() override;

    // The grade program's check does not look for the school unit; set from the data module's program.
    bool SkipSchoolUnitTest = false;

    // The check's own connection and its query of the top school units.
    db::Connection ADOConnection1;
    db::Query ADOQuery1{&ADOConnection1};

    // The school database's tables and views when the window was made.
    const QStringList& liveTables() const { return liveTables_; }

    // BitBtn1 "恢复数据(&B)", BitBtn2 "取消恢复(&C)"
    void chooseFile() override;
    void okClicked() override;
    bool IsValidBackup(const QString& file);

private:
    QStringList liveTables_;
};

// The window while it is open.
extern TLRestoreDBF* LRestoreDBF;
