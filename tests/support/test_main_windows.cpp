// Test main of the window tests: a QApplication (offscreen when CTest or the
// caller has not chosen a platform); under the scripted platforms the tests
// bring, the strict platform over the program's Qt one, and a modal window
// shown without a runner fails the test at once (and is hidden again).
#include <QApplication>
#include <gtest/gtest.h>

#include "core/forms.h"
#include "core/qt_platform.h"
#include "support/strict_platform.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    static kobrix::QtPlatform qt;
    static kobrix::test::StrictPlatform platform(&qt);
    kobrix::SetPlatform(&platform);
    kobrix::Forms::SetBaseModalRunner([](kobrix::Form& w) {
        ADD_FAILURE() << "the modal window " << w.metaObject()->className() << " was shown without a modal runner";
    });
    return RUN_ALL_TESTS();
}
