/*
 * Maps a program to its title and base name; a value other than Student gets the grade program's
 * strings.
 */
#include "framework/startup/AppInfo.h"

namespace fw {

QString programTitle(Program p)
{
    return p == Program::Student ? QStringLiteral("Halvern学籍信息管理系统") : QStringLiteral("Halvern成绩管理系统");
}

QString programName(Program p)
{
    return p == Program::Student ? QStringLiteral("Rolvane") : QStringLiteral("Markvane");
}

} // namespace fw
