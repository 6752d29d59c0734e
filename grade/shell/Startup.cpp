#include "grade/shell/Startup.h"

#include "framework/startup/StartupSteps.h"

namespace markvane {

Session startUp(const QString& exeDir, int pumpCount)
{
    Session s;
    auto splash = fw::showSplash(fw::Program::Grade);

    s.dml = std::make_unique<TLDmlF>(fw::Program::Grade, exeDir);
    const bool opened = s.dml->open();
    s.main = std::make_unique<TLMainF>();

    // The splash's pause is pointless once the program is ending.
    if (opened)
        fw::pumpEvents(pumpCount);
    splash.reset();

    // A program that is ending treats the login as cancelled without showing it.
    TLMainF& main = *s.main;
    if (!opened || !fw::logIn([&main](bool superUser) { main.enableUserManagement(superUser); })) {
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
