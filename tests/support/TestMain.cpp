/*
 * Runs the GoogleTest suite inside one application, offscreen unless the environment already names
 * a Qt platform.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ui::useChineseLocale();
    ui::Application app(argc, argv);
    ui::setupAppearance(app);
    return RUN_ALL_TESTS();
}
