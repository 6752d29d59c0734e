#include "framework/backup/LRestoreDB.h"

#include "framework/backup/LBakDB.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Error.h"
#include "platform/db/Files.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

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

TLRestoreDBF::TLRestoreDBF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LRestoreDBF"));
    setWindowTitle(QStringLiteral("数据恢复"));
    SkipSchoolUnitTest = LDmlF && LDmlF->program() == fw::Program::Grade;
    if (LDmlF && LDmlF->ADOConnShared.connected())
        liveTables_ = LDmlF->ADOConnShared.tableNames();
    ADOQuery1.sql().add(QStringLiteral("Select * From XClassStru"));
    ADOQuery1.sql().add(QStringLiteral("Where CodeLevel=1 and CodeKind=-1"));

    Label1 = new QLabel(
        QStringLiteral("在此可以恢复整个用户数据库。在恢复数据库时，请先将当前用户数据库作一个备份，以防止丢失当前用户数据。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请您选择要恢复的Halvern数据库文件。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(QStringLiteral("恢复数据(&B)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消恢复(&C)"), this);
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
    connect(SpeedButton1, &QToolButton::clicked, this, &TLRestoreDBF::chooseFile);
    connect(BitBtn1, &QPushButton::clicked, this, &TLRestoreDBF::okClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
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
    const QString file = Edit1->text();
    if (file.isEmpty() || !LDmlF)
        return;
    const QString liveFile = LDmlF->DatasPath + QStringLiteral("HVShared.mdb");
    if (fw::sameDatabaseFile(liveFile, file)) {
        ui::info(QStringLiteral("您所选择的是正在使用的用户数据库，不能用它自身来恢复！"));
        return;
    }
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
            db::replaceDatabase(file, liveFile);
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
