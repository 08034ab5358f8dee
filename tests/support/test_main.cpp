// Test main of the window-free tests: an event loop of Qt Core (the serial
// ports' notifiers run in it), no window system, and the strict platform
// under the scripted ones the tests bring.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/strict_platform.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    static kobrix::test::StrictPlatform platform;
    kobrix::SetPlatform(&platform);
    return RUN_ALL_TESTS();
}
