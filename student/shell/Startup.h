/*
 * Starts and ends the student program by handing its main window type to the shared
 * program-session functions.
 */
#pragma once
#include "framework/shell/Session.h"
#include "student/shell/LMain.h"

namespace rolvane {

using Session = fw::ProgramSession<TLMainF>;

inline Session startUp(const QString& exeDir, int pumpCount = 500001)
{
    return fw::startProgram<TLMainF>(fw::Program::Student, exeDir, pumpCount, false);
}

inline void shutDown(Session& s) { fw::endProgram(s); }

} // namespace rolvane
