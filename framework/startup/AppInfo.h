#pragma once
#include <QString>

namespace fw {

enum class Program { Student, Grade };

// The titles users know the two programs by.
QString programTitle(Program p);
// The executable's base name ("Rolvane", "Markvane"): the help file is this name with ".chm".
QString programName(Program p);

} // namespace fw
