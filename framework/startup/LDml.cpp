#include "framework/startup/LDml.h"

#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Error.h"
#include "platform/db/Files.h"
#include "platform/excel/Application.h"
#include "platform/text/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Skin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>

TLDmlF* LDmlF = nullptr;

namespace {

const QString ConfigMessage = QStringLiteral("数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");
const QString SysConfigMessage = QStringLiteral("用户数据库属性配置不正确，系统不能连接到数据库！\r\r请与系统管理员联系！");

// A line on the splash (which the start-up sequence shows before the data module exists).
void splashStatus(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("LStartF") || !w->isVisible())
            continue;
        auto* label = w->findChild<QLabel*>(QStringLiteral("Label2"));
        if (!label) {
            label = new QLabel(w);
            label->setObjectName(QStringLiteral("Label2"));
            label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        }
        label->setText(text);
        label->adjustSize();
        label->move(12, w->height() - label->height() - 10);
        label->setVisible(!text.isEmpty());
        w->repaint();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A start-up step that may write. While another copy holds the write lock, the splash says so and
// the step is tried again, for as long as a statement would wait. An error goes to the error box;
// after one of a file still busy the next step is tried all the same (false after any other).
bool startupWrite(db::Connection& c, const std::function<void()>& step, bool& busyShown)
{
    const int usual = c.busyTimeout();
    struct Restore {
        db::Connection& c;
        int ms;
        ~Restore() { c.setBusyTimeout(ms); }
    } restore{c, usual};
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    c.setBusyTimeout(100);
    for (;;) {
        try {
            step();
            break;
        } catch (const std::exception& e) {
            if (!db::isBusy(e) || waited.elapsed() >= usual) {
                if (told)
                    splashStatus(QString());
                const bool busy = db::isBusy(e);
                if (!busy || !busyShown) // one box for a start that finds the file busy
                    ui::Application::showException(e);
                busyShown = busyShown || busy;
                return busy;
            }
            if (!told)
                splashStatus(QStringLiteral("其他用户正在修改数据库，正在等待……"));
            told = true;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    if (told)
        splashStatus(QString());
    return true;
}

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
    // Errors of the schema steps go to the error box; start-up goes on with the login.
    bool busyShown = false;
    if (program_ == fw::Program::Student) {
        if (startupWrite(ADOConnShared, [this] { SetRootCodeKind(&ADOConnShared, -1); }, busyShown))
            startupWrite(ADOConnShared, [this] { EnsureRuntimeTables(&LClearData, &ADOConnShared); }, busyShown);
    } else {
        startupWrite(ADOConnShared, [this] { EnsureRuntimeTables(&ADOCmdCreateExpr, &ADOConnShared, true); }, busyShown);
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
    // Written only when a top-level unit is not marked yet: a start takes no write lock it does not
    // need (the update waits for any other copy's write).
    const QString unmarked = QStringLiteral(" Where CodeLevel = 1 and (CodeKind <> %1 or CodeKind is null)").arg(value);
    if (connection->scalar(QStringLiteral("Select Count(*) From XClassStru") + unmarked).toInt() == 0)
        return;
    db::Command cmd(connection);
    cmd.setCommandText((value == -1 ? QStringLiteral("Update XClassStru Set CodeKind= -1")
                                    : QStringLiteral("Update XClassStru Set CodeKind= -2"))
                       + unmarked);
    cmd.execute();
}
