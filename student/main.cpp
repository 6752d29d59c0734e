#include "framework/AppInfo.h"
#include "framework/LDml.h"
#include "framework/LStart.h"
#include "platform/ui/Application.h"
#include "student/registry/LMain.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(fw::programName(fw::Program::Student));
    app.setApplicationDisplayName(QStringLiteral("Halvern学籍管理信息系统"));
    ui::setupAppearance(app);

    auto splash = std::make_unique<TLStartF>(fw::Program::Student);
    splash->show();
    splash->repaint();

    auto dml = std::make_unique<TLDmlF>(fw::Program::Student, QCoreApplication::applicationDirPath());
    auto mainWindow = std::make_unique<rolvane::TLMainF>();

    // Keeps the splash up for a moment.
    for (int i = 0; i < 500001; ++i)
        QCoreApplication::processEvents();
    splash.reset();

    mainWindow->show();
    const int rc = app.exec();
    mainWindow.reset();
    dml.reset();
    return rc;
}
