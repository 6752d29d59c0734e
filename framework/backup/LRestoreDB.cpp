#include "framework/backup/LRestoreDB.h"

#include "framework/startup/LDml.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Error.h"
#include "platform/db/Files.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QLineEdit>
#include <QPushButton>

TLRestoreDBF* LRestoreDBF = nullptr;

namespace fw {

bool backupHasLiveTables(db::Connection& candidate, db::Query& schoolUnits, const QStringList& liveTables,
                         bool requireSchoolUnit)
{
    if (liveTables.isEmpty())
        return false;
    const QStringList names = candidate.tableNames();
    for (const QString& name : liveTables) {
        if (requireSchoolUnit && name == QLatin1String("XClassStru")) {
            schoolUnits.close();
            schoolUnits.open();
            const bool none = schoolUnits.isEmpty();
            schoolUnits.close();
            if (none)
                return false;
        }
        if (name.startsWith(QLatin1String("CG")) || name.startsWith(QLatin1String("ZS")))
            continue;
        if (!names.contains(name, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace fw

namespace {

// The check's connection string; a file name that the string's syntax cannot carry (both ";" and "=")
// gives none, and the file is refused.
QString candidateConnection(const QString& file)
{
    if (!file.contains(QLatin1Char(';')))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
            + QStringLiteral(";Persist Security Info=False");
    if (!file.contains(QLatin1Char('=')))
        return file; // a plain path
    return QString();
}

} // namespace

TLRestoreDBF::TLRestoreDBF(QWidget* parent)
    : DatabaseFileWindow(
          {QStringLiteral("LRestoreDBF"), QStringLiteral("数据恢复"),
           QStringLiteral("在此可以恢复整个用户数据库。在恢复数据库时，请先将当前用户数据库作一个备份，以防止丢失当前用户数据。"),
           QStringLiteral("请您选择要恢复的Halvern数据库文件。"), QStringLiteral("恢复数据(&B)"), QStringLiteral("取消恢复(&C)")},
          parent)
{
    SkipSchoolUnitTest = LDmlF && LDmlF->program() == fw::Program::Grade;
    if (LDmlF && LDmlF->ADOConnShared.connected())
        liveTables_ = LDmlF->ADOConnShared.tableNames();
    ADOQuery1.sql().add(QStringLiteral("Select * From XClassStru"));
    ADOQuery1.sql().add(QStringLiteral("Where CodeLevel=1 and CodeKind=-1"));
}

TLRestoreDBF::~TLRestoreDBF() { ADOConnection1.close(); }

void TLRestoreDBF::chooseFile()
{
    const QString name = ui::Prompter::current().openFile(QString(), QStringLiteral("Access Database Files(*.mdb)|*.mdb"),
                                                          LDmlF ? LDmlF->DataBakupPath : QString());
    if (!name.isEmpty())
        Edit1->setText(name);
}

bool TLRestoreDBF::IsValidBackup(const QString& file)
{
    bool valid = false;
    try {
        const QString cs = candidateConnection(file);
        if (!cs.isEmpty()) {
            ADOConnection1.open(cs);
            valid = fw::backupHasLiveTables(ADOConnection1, ADOQuery1, liveTables_, !SkipSchoolUnitTest);
        }
    } catch (const std::exception&) {
        valid = false;
    }
    ADOQuery1.close();
    ADOConnection1.close();
    return valid;
}

void TLRestoreDBF::okClicked()
{
    const QString file = chosenFile(QStringLiteral("您所选择的是正在使用的用户数据库，不能用它自身来恢复！"));
    if (file.isEmpty())
        return;
    bool copied = false;
    QString afterwards; // what went wrong on reconnecting
    {
        ui::WaitCursor wait;
        if (!IsValidBackup(file)) {
            ui::info(QStringLiteral("您所选择的数据库不是Halvern数据库，不能恢复！"));
            return;
        }
        BitBtn1->setEnabled(false);
        db::Connection& shared = LDmlF->ADOConnShared;
        // Closing the connection closes every dataset open on it; their windows open them again.
        shared.close();
        try {
            // in one transaction of the live file: other copies of the program wait, then see the backup
            db::replaceDatabase(file, liveFile());
            copied = true;
        } catch (const std::exception&) {
        }
        try {
            shared.open();
            // a backup from before the registration books were made lacks them (and the grade
            // program's columns); both programs make them at start-up, so make them now
            if (copied)
                EnsureRuntimeTables(&LDmlF->LClearData, &shared, LDmlF->program() == fw::Program::Grade);
        } catch (const db::Error& e) {
            afterwards = e.userMessage();
        }
    }
    ui::info(copied ? QStringLiteral("已成功恢复用户数据库！") : QStringLiteral("数据库恢复失败！请重试。"));
    if (!afterwards.isEmpty())
        ui::error(afterwards);
    accept();
}
