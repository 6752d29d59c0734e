#pragma once
#include "framework/startup/LDml.h"
#include "framework/startup/StartupSteps.h"

#include <memory>

namespace fw {

// What start-up leaves for the message loop: the data module and the main window. Both are null
// when the program must end (a database that cannot be reached or a cancelled login).
template <class Main>
struct ProgramSession {
    std::unique_ptr<TLDmlF> dml;
    std::unique_ptr<Main> main;
};

// Splash, data module, main window, the splash's pause and the login. The grade program builds its
// main window even when the database did not open (and drops it again); the student program does not.
template <class Main>
ProgramSession<Main> startProgram(Program program, const QString& exeDir, int pumpCount, bool mainWhenClosed)
{
    ProgramSession<Main> s;
    auto splash = showSplash(program);

    s.dml = std::make_unique<TLDmlF>(program, exeDir);
    const bool opened = s.dml->open();
    if (!opened && !mainWhenClosed) {
        s.dml.reset();
        return s;
    }
    s.main = std::make_unique<Main>();

    // The splash's pause is pointless once the program is ending.
    if (opened)
        pumpEvents(pumpCount);
    splash.reset();

    // A program that is ending treats the login as cancelled without showing it; administrators get
    // user management.
    Main& main = *s.main;
    if (!opened || !logIn([&main](bool superUser) { main.enableUserManagement(superUser); })) {
        s.dml.reset();
        s.main.reset();
    }
    return s;
}

// Ends a session in the order of the program's end: the main window first, then the data module.
template <class Main>
void endProgram(ProgramSession<Main>& s)
{
    s.main.reset();
    s.dml.reset();
}

} // namespace fw
