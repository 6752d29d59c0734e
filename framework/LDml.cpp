/*
 * Builds the program's shared data module: it derives the working folders from the installation
 * folder, loads the skin, looks for a help file and, as its last step, publishes itself through
 * LDmlF.
 */
#include "framework/LDml.h"

#include "platform/ui/Skin.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

TLDmlF* LDmlF = nullptr;

TLDmlF::TLDmlF(fw::Program program, const QString& exeDir, QObject* parent) : QObject(parent), program_(program)
{
    setObjectName(QStringLiteral("LDmlF"));
    // absolutePath() drops a trailing slash, so one is added back: "/opt/app/" becomes "/opt/app"
    // and then "/opt/app/". The subfolder paths below rely on it.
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
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ui::loadSkin(*app, SkinFile);
    const QString help = ExePath + fw::programName(program) + QStringLiteral(".chm");
    if (QFileInfo(help).isFile())
        HelpFile = help;
    LDmlF = this;
}

TLDmlF::~TLDmlF()
{
    // A newer module that has taken over LDmlF keeps it.
    if (LDmlF == this)
        LDmlF = nullptr;
}
