#include "student/registry/Startup.h"

#include "framework/LLogin.h"
#include "framework/LStart.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>

namespace rolvane {
namespace {

// The login dialog; true when the user logged in. It enables user management for administrators.
bool login(TLMainF& main)
{
    auto dialog = std::make_unique<TLLoginF>([&main](bool superUser) {
        main.U1->setEnabled(superUser);
        if (QAction* t = main.findChild<QAction*>(QStringLiteral("ToolButton1")))
            t->setEnabled(superUser);
    });
    ui::showModal(*dialog);
    return dialog->LoginSucceeded == 1;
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

    if (!login(*s.main)) {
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
