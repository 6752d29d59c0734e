#pragma once
#include "framework/AppInfo.h"

#include <QObject>
#include <QString>

// The data module: one per program, created before the main window and destroyed after it. It
// owns the folder paths, both database connections, the shared datasets and the current user.
class TLDmlF : public QObject {
    Q_OBJECT
public:
    // exeDir: the folder of the program file (the installation folder).
    TLDmlF(fw::Program program, const QString& exeDir, QObject* parent = nullptr);
    ~TLDmlF() override;

    fw::Program program() const { return program_; }

    QString CurrentUserName;
    bool IsSuperUser = false;

    // Folder paths, each ending with a separator.
    QString ExePath, SystemPath, DatasPath, TempPath, ImagePath, TotalsPath, GradeTotalsPath, DataBakupPath,
        DBOutPath, ReportsPath;
    QString SkinFile;
    // The program's help file when it exists, empty otherwise.
    QString HelpFile;

private:
    fw::Program program_;
};

// The program's data module while it exists.
extern TLDmlF* LDmlF;
