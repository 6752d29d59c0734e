#pragma once
#include "framework/backup/DatabaseFileWindow.h"

#include <QString>

namespace db { class Connection; }

namespace fw {

// Whether two names reach one file (links and letter case as the file system resolves them).
bool sameDatabaseFile(const QString& a, const QString& b);

// Copies the school database into `target` through the engine's online backup, so the database may
// stay open, here and in other copies of the program, while it runs. `live` is used when connected,
// the file `liveFile` otherwise. With replaceExisting false an existing `target` stays as it is and
// the backup fails. Never writes onto the database itself. db::Error on failure; `target` is then as
// it was.
void backupSchoolDatabase(db::Connection& live, const QString& liveFile, const QString& target, bool replaceExisting);

} // namespace fw

// The backup window: the school database into a file the user names.
class TLBakDBF : public fw::DatabaseFileWindow {
    Q_OBJECT
public:
    explicit TLBakDBF(QWidget* parent = nullptr);

    // The grade program's backup never replaces an existing file; set from the data module's program.
    bool KeepExistingFile = false;

    // BitBtn1 "备份数据(&B)", BitBtn2 "取消备份(&C)"
    void chooseFile() override;
    void okClicked() override;
};

// The window while it is open.
extern TLBakDBF* LBakDBF;
