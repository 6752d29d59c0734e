#pragma once
#include "framework/startup/AppInfo.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// The data module: one per program, created before the main window and destroyed after it. It
// owns the folder paths, both database connections, the shared queries and the current user.
class TLDmlF : public QObject {
    Q_OBJECT
public:
    // exeDir: the folder of the program file (the installation folder). Computes the paths, applies
    // the skin and finds the help file; open() then does the rest of the start-up.
    TLDmlF(fw::Program program, const QString& exeDir, QObject* parent = nullptr);
    ~TLDmlF() override;

    fw::Program program() const { return program_; }

    // Checks DBInfo.Ini, opens both databases and brings the school database up to date. False when
    // the program must end (the message was shown).
    bool open();
    bool terminated() const { return terminated_; }

    void SetOnLine(const QString& userName);
    void SetOffLine(const QString& userName);

    QString CurrentUserName;
    bool IsSuperUser = false;

    // Folder paths, each ending with a separator.
    QString ExePath, SystemPath, DatasPath, TempPath, ImagePath, TotalsPath, GradeTotalsPath, DataBakupPath,
        DBOutPath, ReportsPath;
    QString SkinFile;
    QString HelpFile; // the program's help file when it exists, empty otherwise

    db::Connection ADOConnSys;
    db::Connection ADOConnShared;

    // Shared queries and commands of both programs.
    db::Query qyUsers{&ADOConnSys};
    db::Query ADOQyTemp{&ADOConnShared};
    db::Query ADOQyCodes{&ADOConnShared};
    db::Query ADOQyCodeKind{&ADOConnShared};
    db::Query LQyExams{&ADOConnShared};
    db::Command LClearData{&ADOConnShared};
    // Student program.
    db::Query ADOQyClassSet{&ADOConnShared};
    db::Query ADOQyRole{&ADOConnShared};
    db::Query ADOQyToShl{&ADOConnShared};
    db::Query ADOQyStudents{&ADOConnShared};
    db::Query LQyDataDict_TblInfo{&ADOConnShared};
    db::Query LQyOverStudents{&ADOConnShared};
    db::Query ADOQyToSchl{&ADOConnShared};
    db::Query AdoQyStudent{&ADOConnShared};
    db::Query ADOQyKpMg{&ADOConnShared};
    db::Query AdoQyRCMlg{&ADOConnShared};
    db::Query LQyStates{&ADOConnShared};
    db::Query LQyStateSet{&ADOConnShared};
    db::Query AdoQyUnConvty{&ADOConnShared};
    db::Query DTempQuery{&ADOConnShared};
    db::Query ADOQyStuKp{&ADOConnShared};
    db::Query DQueryTemp{&ADOConnShared};
    db::Query ADOQy_JKGL{&ADOConnShared};
    // Grade program.
    db::Query LQySubjects{&ADOConnShared};
    db::Command ADOCmdCreateExpr{&ADOConnShared};
    db::Query LTeachers{&ADOConnShared};
    db::Query LTeacherSet{&ADOConnShared};
    db::Query DQySignTable{&ADOConnShared};
    db::Query DQySigns{&ADOConnShared};

    // Node pictures of class trees, by the index BuildClassTree chooses.
    QList<QIcon> ClassTreeImageList;

    static QString connectionString(const QString& file);

private:
    void setStatements();
    void setOnLineFlag(const QString& userName, int value);
    fw::Program program_;
    bool terminated_ = false;
};

// The program's data module while it exists.
extern TLDmlF* LDmlF;

// Marks every top unit of the school tree: -1 (school) or -2; other values do nothing.
void SetRootCodeKind(db::Connection* connection, int value);
