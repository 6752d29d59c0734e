/*
 * Supplies pieces of the program start: a splash window handed over to the caller, a given number
 * of event passes, and the modal login.
 */
#include "framework/StartupSteps.h"

#include "framework/LLogin.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>

namespace fw {

std::unique_ptr<TLStartF> showSplash(Program program)
{
    auto splash = std::make_unique<TLStartF>(program);
    splash->show();
    // Paints at once instead of waiting for an event loop.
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
    auto dialog = std::make_unique<TLLoginF>(std::move(enableUserManagement));
    ui::showModal(*dialog);
    // The flag decides, not the dialog's result code.
    return dialog->LoginSucceeded == 1;
}

} // namespace fw
