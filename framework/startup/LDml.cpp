#include "framework/startup/LDml.h"

#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Files.h"
#include "platform/excel/Application.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>

TLDmlF* LDmlF = nullptr;

namespace {

const QString ConfigMessage = QStringLiteral("数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");
const QString SysConfigMessage = QStringLiteral("用户数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");

void setLines(db::Query& q, std::initializer_list<const char*> lines)
{
    q.sql().clear();
    for (const char* l : lines)
        q.sql().add(QString::fromUtf8(l));
}

} // namespace

QString TLDmlF::connectionString(const QString& file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
        + QStringLiteral(";Persist Security Info=False");
}

TLDmlF::TLDmlF(fw::Program program, const QString& exeDir, QObject* parent) : QObject(parent), program_(program)
{
    setObjectName(QStringLiteral("LDmlF"));
    LDmlF = this;
    ExePath = QDir(exeDir).absolutePath() + QLatin1Char('/');
    SystemPath = ExePath + QStringLiteral("System/");
    DatasPath = ExePath + QStringLiteral("Datas/");
    TempPath = ExePath + QStringLiteral("Temp/");
    ImagePath = ExePath + QStringLiteral("Image/");
    TotalsPath = ExePath + QStringLiteral("Totals/");
    GradeTotalsPath = ExePath + QStringLiteral("GradeTotals/");
    DataBakupPath = ExePath + QStringLiteral("DataBakup/");
    DBOutPath = ExePath + QStringLiteral("DBOut/");
    ReportsPath = ExePath + QStringLiteral("Reports/");
    SkinFile = ExePath + QStringLiteral("Skins/xp_blue.mskn");
    excel::Application::setTempFolder(TempPath);
    // Unsealed copies and files in the making of a program that died are removed at the next start;
    // the program's own databases are never the target of a transfer or a backup.
    db::setTempRoot(TempPath);
    db::removeStaleTempFolders();
    db::removeStaleFiles(DataBakupPath);
    db::removeStaleFiles(DBOutPath);
    db::setReservedFolders({DatasPath, SystemPath});
    if (QFileInfo(DatasPath + QStringLiteral("HVCompact.MDB")).isFile()) // the scratch copy of older versions
        QFile::remove(DatasPath + QStringLiteral("HVCompact.MDB"));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ui::loadSkin(*app, SkinFile);
    const QString help = ExePath + fw::programName(program) + QStringLiteral(".chm");
    if (QFileInfo(help).isFile())
        HelpFile = help;

    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyle* s = app->style();
        ClassTreeImageList = {s->standardIcon(QStyle::SP_DirIcon), s->standardIcon(QStyle::SP_DirClosedIcon),
                              s->standardIcon(QStyle::SP_FileIcon), s->standardIcon(QStyle::SP_FileDialogDetailedView),
                              s->standardIcon(QStyle::SP_ComputerIcon)};
    }
    setStatements();
}

void TLDmlF::setStatements()
{
    qyUsers.setSql(QStringLiteral("Select * From LUsers"));
    setLines(ADOQyCodes, {"Select * ", "From XCodeData", "where CodeTypeName =:ACodeTypeName and ",
                          "      CodeValue <> '#Keep Kind#'"});
    setLines(ADOQyCodeKind, {"Select * from XCodeData", "where CodeValue='#Keep Kind#'", "order by CodeKind"});
    LQyExams.setSql(QStringLiteral("Select * from CExam"));
    setLines(ADOQyClassSet, {"Select * From XClassStru", "Where CodeKind<>1"});
    ADOQyClassSet.setFiltered(true);
    setLines(ADOQyRole, {"Select * From XStudentNoRole", "Where UnitID=:AUnitID"});
    setLines(LQyDataDict_TblInfo, {"Select * from XDataDict", "Where TableName=:ATableName", "Order by FieldIndex"});
    ADOQyToSchl.setSql(QStringLiteral("Select * From XToSchool"));
    ADOQyToSchl.setFiltered(true);
    AdoQyStudent.setSql(QStringLiteral("Select * from XStudents"));
    setLines(LQyStates, {"Select * from XCodeData",
                         "where CodeTypeName = '学生状态' and CodeValue<>'#Keep Kind#'"});
    LQyStateSet.setSql(QStringLiteral("Select * from XStateSet"));
    ADOQyStuKp.setSql(QStringLiteral("Select * from XStudents"));
    setLines(LQySubjects, {"Select * From CSubjects where ExamID=:AExamID", "order by SubjectIndex"});
    setLines(LTeachers, {"Select * From CTeachers", "where ExamID = :AExamID"});
    LTeacherSet.setSql(QStringLiteral("Select * from CTeacherCode"));
    DQySigns.setSql(QStringLiteral("Select * from ZSign"));
}

bool TLDmlF::open()
{
    // The database settings must name both values; they are not used otherwise.
    const text::IniFile info(SystemPath + QStringLiteral("DBInfo.Ini"));
    if (info.readString(QStringLiteral("Database Info"), QStringLiteral("Server Name")).isEmpty()
        || info.readString(QStringLiteral("Database Info"), QStringLiteral("Database Name")).isEmpty()) {
        ui::error(ConfigMessage);
        terminated_ = true;
        return false;
    }
    try {
        ADOConnSys.close();
        ADOConnSys.setConnectionString(connectionString(SystemPath + QStringLiteral("HVSystem.mdb")));
        ADOConnSys.open();
        // A file that opens but lacks the accounts (or their columns) is as unusable as a missing one.
        qyUsers.close();
        qyUsers.open();
        qyUsers.close();
    } catch (const std::exception&) {
        if (ADOConnSys.connected())
            ADOConnSys.close();
        // The grade program shows one message for every failure.
        ui::error(program_ == fw::Program::Student ? SysConfigMessage : ConfigMessage);
        terminated_ = true;
        return false;
    }
    try {
        ADOConnShared.close();
        ADOConnShared.setConnectionString(connectionString(DatasPath + QStringLiteral("HVShared.mdb")));
        ADOConnShared.open();
    } catch (const std::exception&) {
        ui::error(ConfigMessage);
        terminated_ = true;
        return false;
    }
    // Errors of the schema steps go to the error box; start-up goes on.
    try {
        if (program_ == fw::Program::Student)
            SetRootCodeKind(&ADOConnShared, -1);
        if (program_ == fw::Program::Student)
            EnsureRuntimeTables(&LClearData, &ADOConnShared);
        else
            EnsureRuntimeTables(&ADOCmdCreateExpr, &ADOConnShared, true);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
    return true;
}

TLDmlF::~TLDmlF()
{
    try {
        SetOffLine(CurrentUserName);
    } catch (const std::exception&) {
        // The program is ending; an account left marked on-line is cleared at its next login.
    }
    if (ADOConnSys.connected())
        ADOConnSys.close();
    if (ADOConnShared.connected())
        ADOConnShared.close();
    if (LDmlF == this)
        LDmlF = nullptr;
}

void TLDmlF::setOnLineFlag(const QString& userName, int value)
{
    if (!ADOConnSys.connected())
        return;
    const bool wasOpen = qyUsers.active();
    if (!wasOpen)
        qyUsers.open();
    if (qyUsers.locate(QStringLiteral("UserName"), userName, db::Dataset::CaseInsensitive)) {
        qyUsers.edit();
        qyUsers.fieldByName(QStringLiteral("OnLine")).setAsInteger(value);
        qyUsers.post();
    }
    if (!wasOpen)
        qyUsers.close();
}

void TLDmlF::SetOnLine(const QString& userName)
{
    CurrentUserName = userName;
    setOnLineFlag(userName, 1);
}

void TLDmlF::SetOffLine(const QString& userName) { setOnLineFlag(userName, 0); }

void SetRootCodeKind(db::Connection* connection, int value)
{
    if (!connection || (value != -1 && value != -2))
        return;
    db::Command cmd(connection);
    cmd.setCommandText(value == -1 ? QStringLiteral("Update XClassStru Set CodeKind= -1 Where CodeLevel = 1")
                                   : QStringLiteral("Update XClassStru Set CodeKind= -2 Where CodeLevel = 1"));
    cmd.execute();
}
