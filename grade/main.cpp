/*
 * Runs the grade program from locale and appearance setup through the session to the event loop,
 * then ends the session before returning the loop's exit code.
 */
#include "framework/startup/AppInfo.h"
#include "grade/shell/Startup.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv)
{
    ui::useChineseLocale();
    ui::Application app(argc, argv);
    app.setApplicationName(fw::programName(fw::Program::Grade));
    ui::Application::setTitle(fw::programTitle(fw::Program::Grade));
    ui::setupAppearance(app);

    markvane::Session s = markvane::startUp(QCoreApplication::applicationDirPath());
    // A session without a main window ends the program with exit code 0.
    if (!s.main)
        return 0;
    s.main->show();
    const int rc = app.exec();
    markvane::shutDown(s);
    return rc;
}
