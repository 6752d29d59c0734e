#include "grade/exams/Startup.h"

#include "framework/LLogin.h"
#include "framework/LStart.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>

namespace markvane {
namespace {

// The login dialog; true when the user logged in. It opens user management to administrators.
bool login(TLMainF& main)
{
    auto dialog = std::make_unique<TLLoginF>([&main](bool superUser) { main.enableUserManagement(superUser); });
    ui::showModal(*dialog);
    return dialog->LoginSucceeded == 1;
}

} // namespace

Session startUp(const QString& exeDir, int pumpCount)
{
    Session s;
    auto splash = std::make_unique<TLStartF>(fw::Program::Grade);
    splash->show();
    splash->repaint();

    s.dml = std::make_unique<TLDmlF>(fw::Program::Grade, exeDir);
    const bool opened = s.dml->open();
    s.main = std::make_unique<TLMainF>();

    // Keeps the splash up for a moment; pointless once the program is ending.
    if (opened) {
        for (int i = 0; i < pumpCount; ++i)
            QCoreApplication::processEvents();
    }
    splash.reset();

    // A program that is ending treats the login as cancelled without showing it.
    if (!opened || !login(*s.main)) {
        s.dml.reset();
        s.main.reset();
    }
    return s;
}

void shutDown(Session& s)
{
    s.main.reset();
    s.dml.reset();
}

} // namespace markvane
