#include "framework/AppInfo.h"
#include "platform/ui/Application.h"

#include <QMainWindow>

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(fw::programName(fw::Program::Grade));
    ui::Application::setTitle(QStringLiteral("Halvern成绩管理信息系统"));
    ui::setupAppearance(app);
    QMainWindow w;
    w.setWindowTitle(fw::programTitle(fw::Program::Grade));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
