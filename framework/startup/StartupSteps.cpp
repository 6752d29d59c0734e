#include "framework/startup/StartupSteps.h"

#include "framework/accounts/LLogin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>

namespace fw {

std::unique_ptr<TLStartF> showSplash(Program program)
{
    auto splash = std::make_unique<TLStartF>(program);
    splash->show();
    splash->repaint();
    return splash;
}

void pumpEvents(int pumpCount)
{
    for (int i = 0; i < pumpCount; ++i)
        QCoreApplication::processEvents();
}

bool logIn(std::function<void(bool isSuperUser)> enableUserManagement)
{
    // An account table that fails now (another copy rebuilding it, a damaged file) ends the program
    // with a message instead of an escaped error.
    try {
        auto dialog = std::make_unique<TLLoginF>(std::move(enableUserManagement));
        ui::showModal(*dialog);
        return dialog->LoginSucceeded == 1;
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return false;
    }
}

} // namespace fw
