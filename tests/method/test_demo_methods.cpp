// The methods the demo folder is set up with read without a fault, pass the
// save checks, and the tray method may start a run on the demo rack: a demo
// that opens with an error box shows nothing of the program.
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "core/plate_file.h"
#include "method/method_checks.h"
#include "method/method_file.h"
#include "run/tray_run.h"
#include "support/qstring_print.h"
#include "support/scripted_platform.h"

namespace kobrix::test {
namespace {

QString Demo(const char* name) { return QStringLiteral(KOBRIX_DEMO_DIR "/") + QLatin1String(name); }

TEST(DemoMethods, ReadPassTheirChecksAndTheTrayMayStart)
{
    for (const char* name : {"Demo Cuvette.mth", "Demo Tray.mth"}) {
        SCOPED_TRACE(name);
        KOB1::ResetState();
        ScriptedPlatform sys;  // any box fails the test
        ASSERT_TRUE(ReadTrayGeometryFile(Demo("RACK48.TGF")));
        const Integer racks = KOB1::CurMethod.ASSettings.TrayMaxPos;
        KOB1::MethodReadError = False;
        ASSERT_TRUE(ReadMethodFile(Demo(name)));
        EXPECT_FALSE(IsSet(KOB1::MethodReadError));
        KOB1::CurMethod.ASSettings.TrayMaxPos = racks;
        KOB1::FileMethod = KOB1::CurMethod;  // as the opened method
        const MethodCheckFailure f = FirstFailingMethodCheck(QStringLiteral("Set"));
        EXPECT_EQ(f.check, 0) << f.message.toStdString();
        if (KOB1::CurMethod.DeliveryMethod == 2) {
            EXPECT_EQ(TrayStartRefusal(KOB1::CurMethod.ASSettings), QString());
        }
    }
    KOB1::ResetState();
}

}  // namespace
}  // namespace kobrix::test
