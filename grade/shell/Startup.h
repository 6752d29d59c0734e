/*
 * Starts and ends a grade session by passing the program and its main window type to the
 * framework's shared routines.
 */
#pragma once
#include "framework/shell/Session.h"
#include "grade/shell/LMain.h"

namespace markvane {

using Session = fw::ProgramSession<TLMainF>;

inline Session startUp(const QString& exeDir, int pumpCount = 1000001)
{
    return fw::startProgram<TLMainF>(fw::Program::Grade, exeDir, pumpCount, true);
}

inline void shutDown(Session& s) { fw::endProgram(s); }

} // namespace markvane
