// Test main of the window-free tests: an event loop of Qt Core (the serial
// ports' notifiers run in it), no window system, no platform until a test
// installs the scripted one.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
