// Test main of the window tests: a QApplication (offscreen when CTest or the
// caller has not chosen a platform) with the program's Qt platform installed
// under the scripted ones the tests bring, then every test.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/qt_platform.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    static kobrix::QtPlatform platform;
    kobrix::SetPlatform(&platform);
    return RUN_ALL_TESTS();
}
