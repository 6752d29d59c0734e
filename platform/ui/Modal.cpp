/*
 * Asks for a modal script on each call, else blocks in exec().
 */
#include "platform/ui/Modal.h"
#include "platform/ui/Scripted.h"

#include <QDialog>

namespace ui {

int showModal(QDialog& d)
{
    if (ModalScript* s = currentModalScript())
        return s->run(d);
    return d.exec();
}

} // namespace ui
