#pragma once
#include "framework/startup/LDml.h"
#include "grade/shell/LMain.h"

#include <memory>

namespace markvane {

// What start-up leaves for the message loop: the data module and the main window. Both are null
// when the program must end (a database that cannot be reached or a cancelled login).
struct Session {
    std::unique_ptr<TLDmlF> dml;
    std::unique_ptr<TLMainF> main;
};

// Splash, data module, main window, the splash's pause and the login.
Session startUp(const QString& exeDir, int pumpCount = 1000001);

// Ends a session in the order of the program's end: the main window first, then the data module.
void shutDown(Session& s);

} // namespace markvane
