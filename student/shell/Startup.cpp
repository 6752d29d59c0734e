/*
 * Brings the student program up in order: splash, data module, main window, login. A data module
 * that does not open or a failed login yields a session with both pointers null, which callers
 * must test.
 */
#include "student/shell/Startup.h"

#include "framework/startup/StartupSteps.h"

namespace rolvane {

Session startUp(const QString& exeDir, int pumpCount)
{
    Session s;
    auto splash = fw::showSplash(fw::Program::Student);

    s.dml = std::make_unique<TLDmlF>(fw::Program::Student, exeDir);
    if (!s.dml->open()) {
        s.dml.reset();
        return s;
    }
    s.main = std::make_unique<TLMainF>();

    fw::pumpEvents(pumpCount);
    splash.reset();

    // Administrators get user management.
    TLMainF& main = *s.main;
    const bool loggedIn = fw::logIn([&main](bool superUser) { main.enableUserManagement(superUser); });
    if (!loggedIn) {
        s.dml.reset();
        s.main.reset();
    }
    return s;
}

void shutDown(Session& s)
{
    // The window goes first, while the data module still exists.
    s.main.reset();
    s.dml.reset();
}

} // namespace rolvane
