/*
 * Copies the school database to a file the user names and drives the window for it. The window's
 * okClicked gets the target from chosenFile, runs backupSchoolDatabase under a wait cursor and
 * turns the outcome into one message. backupSchoolDatabase repeats the check against the live
 * file, so it also holds for callers that do not go through the window.
 */
#include "framework/backup/LBakDB.h"

#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Files.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

TLBakDBF* LBakDBF = nullptr;

namespace fw {

bool sameDatabaseFile(const QString& a, const QString& b)
{
    // Device and inode numbers match for two names of one file, whether through links or different
    // spellings. When either name cannot be examined, as with a target that does not exist yet,
    // the absolute paths are compared as text instead.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void backupSchoolDatabase(db::Connection& live, const QString& liveFile, const QString& target, bool replaceExisting)
{
    // An open connection may be on a file other than liveFile, so the target is compared with both
    // names before anything is written.
    const QString source = live.connected() ? live.fileName() : liveFile;
    if (sameDatabaseFile(source, target) || sameDatabaseFile(liveFile, target))
        throw db::Error(QStringLiteral("备份文件不能是用户数据库本身。"));
    db::checkTarget(target);
    // The copy is made in the program's private folder and reaches the target in one step; without
    // replaceExisting a file that appears there meanwhile is not replaced either.
    if (!replaceExisting && (QFileInfo::exists(target) || QFileInfo(target).isSymLink()))
        throw db::Error(QStringLiteral("文件“%1”已经存在。").arg(QDir::toNativeSeparators(target)));
    if (live.connected())
        db::backupDatabase(live, target, replaceExisting);
    else
        db::backupDatabase(liveFile, target, replaceExisting);
}

} // namespace fw

TLBakDBF::TLBakDBF(QWidget* parent)
    : DatabaseFileWindow({QStringLiteral("LBakDBF"), QStringLiteral("数据备份"),
                          QStringLiteral("备份整个用户数据库，当系统发生意外故障时，您可以用这些备份数据恢复系统。"),
                          QStringLiteral("请您选择备份文件的存放目录及文件名。"), QStringLiteral("备份数据(&B)"),
                          QStringLiteral("取消备份(&C)")},
                         parent)
{
    // Without the data module this stays false, and an existing target may be replaced.
    KeepExistingFile = LDmlF && LDmlF->program() == fw::Program::Grade;
}

void TLBakDBF::chooseFile()
{
    const QString name = ui::Prompter::current().saveFile(QString(), QStringLiteral("Access Database Files(*.mdb)|*.mdb"),
                                                          LDmlF ? LDmlF->DataBakupPath : QString(),
                                                          QStringLiteral("mdb"), QString(), !KeepExistingFile);
    if (!name.isEmpty())
        Edit1->setText(name);
}

void TLBakDBF::okClicked()
{
    const QString target = chosenFile(QStringLiteral("不能把用户数据库备份到它自身，请另选备份文件！"));
    if (target.isEmpty())
        return;
    bool done = false;
    QString refused;
    {
        // This inner scope ends before any message appears, so the wait cursor object is gone by
        // the time the user has to answer.
        ui::WaitCursor wait;
        BitBtn1->setEnabled(false);
        try {
            fw::backupSchoolDatabase(LDmlF->ADOConnShared, liveFile(), target, !KeepExistingFile);
            done = true;
        } catch (const db::RefusedTarget& e) {
            // A refused target carries its own explanation, which is shown as it is. Other
            // exceptions leave both done and refused unset and end in the general failure message.
            refused = e.message();
        } catch (const std::exception&) {
        }
    }
    if (!refused.isEmpty()) {
        ui::info(refused);
        enableAction();
        return;
    }
    if (done) {
        ui::info(QStringLiteral("已成功备份用户数据库！"));
        accept();
        return;
    }
    ui::info(QStringLiteral("备份失败！请重试。"));
    enableAction();
}
