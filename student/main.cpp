/*
 * Sets locale, application and appearance before startUp() builds the session; without a main
 * window it ends with 0, otherwise it runs the event loop and then shutDown().
 */
#include "framework/startup/AppInfo.h"
#include "platform/ui/Application.h"
#include "student/shell/Startup.h"

int main(int argc, char** argv)
{
    ui::useChineseLocale();
    ui::Application app(argc, argv);
    app.setApplicationName(fw::programName(fw::Program::Student));
    ui::Application::setTitle(QStringLiteral("Halvern学籍管理信息系统"));
    ui::setupAppearance(app);

    rolvane::Session s = rolvane::startUp(QCoreApplication::applicationDirPath());
    if (!s.main)
        return 0;
    s.main->show();
    const int rc = app.exec();
    rolvane::shutDown(s);
    return rc;
}
