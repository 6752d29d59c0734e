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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>

TLBakDBF* LBakDBF = nullptr;

namespace fw {

bool sameDatabaseFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void backupSchoolDatabase(db::Connection& live, const QString& liveFile, const QString& target, bool replaceExisting)
{
    const QString source = live.connected() ? live.fileName() : liveFile;
    if (sameDatabaseFile(source, target) || sameDatabaseFile(liveFile, target))
        throw db::Error(QStringLiteral("备份文件不能是用户数据库本身。"));
    db::checkTarget(target);
    auto backup = [&](const QString& to) {
        if (live.connected())
            db::backupDatabase(live, to);
        else
            db::backupDatabase(liveFile, to);
    };
    if (replaceExisting) {
        backup(target);
        return;
    }
    if (QFileInfo::exists(target))
        throw db::Error(QStringLiteral("文件“%1”已经存在。").arg(QDir::toNativeSeparators(target)));
    // Made beside the target under a name of its own, then moved to the target only when that name
    // is still free: a file that appears meanwhile is not replaced either.
    QString temp;
    {
        QTemporaryFile t(QFileInfo(target).absolutePath() + QStringLiteral("/~hvbak-XXXXXX"));
        if (!t.open())
            throw db::Error(QStringLiteral("不能写入文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
        temp = t.fileName();
    }
    try {
        backup(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw db::Error(QStringLiteral("不能写入文件“%1”。").arg(QDir::toNativeSeparators(target)));
    }
}

} // namespace fw

TLBakDBF::TLBakDBF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LBakDBF"));
    setWindowTitle(QStringLiteral("数据备份"));
    KeepExistingFile = LDmlF && LDmlF->program() == fw::Program::Grade;

    Label1 = new QLabel(QStringLiteral("备份整个用户数据库，当系统发生意外故障时，您可以用这些备份数据恢复系统。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请您选择备份文件的存放目录及文件名。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(QStringLiteral("备份数据(&B)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消备份(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(Label2);
    l->addLayout(file);
    l->addStretch();
    l->addLayout(buttons);
    resize(420, 180);

    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { BitBtn1->setEnabled(!t.isEmpty()); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TLBakDBF::chooseFile);
    connect(BitBtn1, &QPushButton::clicked, this, &TLBakDBF::okClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TLBakDBF::chooseFile()
{
    const QString name = ui::Prompter::current().saveFile(QString(), QStringLiteral("Access Database Files(*.mdb)|*.mdb"),
                                                          LDmlF ? LDmlF->DataBakupPath : QString(),
                                                          QStringLiteral("mdb"), QString());
    if (!name.isEmpty())
        Edit1->setText(name);
}

void TLBakDBF::okClicked()
{
    const QString target = Edit1->text();
    if (target.isEmpty() || !LDmlF)
        return;
    const QString liveFile = LDmlF->DatasPath + QStringLiteral("HVShared.mdb");
    if (fw::sameDatabaseFile(liveFile, target)) {
        ui::info(QStringLiteral("不能把用户数据库备份到它自身，请另选备份文件！"));
        return;
    }
    bool done = false;
    QString refused;
    {
        ui::WaitCursor wait;
        BitBtn1->setEnabled(false);
        try {
            fw::backupSchoolDatabase(LDmlF->ADOConnShared, liveFile, target, !KeepExistingFile);
            done = true;
        } catch (const db::RefusedTarget& e) {
            refused = e.message();
        } catch (const std::exception&) {
        }
    }
    if (!refused.isEmpty()) {
        ui::info(refused);
        BitBtn1->setEnabled(!Edit1->text().isEmpty());
        return;
    }
    if (done) {
        ui::info(QStringLiteral("已成功备份用户数据库！"));
        accept();
        return;
    }
    ui::info(QStringLiteral("备份失败！请重试。"));
    BitBtn1->setEnabled(!Edit1->text().isEmpty());
}
