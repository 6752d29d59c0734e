#include "student/registry/Startup.h"

#include "framework/LStart.h"

#include <QCoreApplication>

namespace rolvane {
namespace {

// Stands in for the login dialog until it is built: the built-in administrator logs in.
bool login(TLDmlF& dml, TLMainF& main)
{
    db::Query q(&dml.ADOConnSys);
    q.setSql(QStringLiteral("Select UserName, SuperUser from LUsers where SysUser=1 order by UserID"));
    q.open();
    if (q.isEmpty())
        return false;
    dml.SetOnLine(q.fieldByName(QStringLiteral("UserName")).asString());
    dml.IsSuperUser = q.fieldByName(QStringLiteral("SuperUser")).asInteger() == 1;
    main.U1->setEnabled(dml.IsSuperUser);
    if (QAction* t = main.findChild<QAction*>(QStringLiteral("ToolButton1")))
        t->setEnabled(dml.IsSuperUser);
    return true;
}

} // namespace

Session startUp(const QString& exeDir, int pumpCount)
{
    Session s;
    auto splash = std::make_unique<TLStartF>(fw::Program::Student);
    splash->show();
    splash->repaint();

    s.dml = std::make_unique<TLDmlF>(fw::Program::Student, exeDir);
    if (!s.dml->open()) {
        s.dml.reset();
        return s;
    }
    s.main = std::make_unique<TLMainF>();

    // Keeps the splash up for a moment.
    for (int i = 0; i < pumpCount; ++i)
        QCoreApplication::processEvents();
    splash.reset();

    if (!login(*s.dml, *s.main)) {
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

} // namespace rolvane
