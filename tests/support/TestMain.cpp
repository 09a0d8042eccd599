// Every test program runs inside one application object on the offscreen
// platform, so widgets can be made and driven without a display, and what
// escapes an event handler reaches the application's exception event as it
// does in the program.
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VclApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
