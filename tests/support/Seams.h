#pragma once
#include "platform/ui/Scripted.h"

#include <gtest/gtest.h>

namespace testsupport {

// A scripted prompter and modal script whose surprises fail the running test with their text.
struct Seams {
    ui::ScriptedPrompter prompter;
    ui::ModalScript modal;
    Seams()
    {
        prompter.onUnexpected = [](const QString& what) {
            ADD_FAILURE() << what.toStdString();
            throw ui::ScriptError(what);
        };
        modal.onUnexpected = prompter.onUnexpected;
    }
};

} // namespace testsupport
