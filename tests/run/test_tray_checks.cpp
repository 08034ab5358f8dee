// What the tray run looks at before it moves anything, and the tube range
// entered from the run window before and during a run, through the real
// windows and serial code against the simulators.
#include <functional>
#include <memory>

#include "run/run_work.h"
#include "run/tray_fixture.h"
#include "sampler/asdilutor.h"

namespace kobrix::test {
namespace {

// Drives the run window through refused starts and through menu commands given before and during a
// tray run. A test sets up the tray and the method, opens the window, queues the answers to the
// boxes it expects, and then starts the run or triggers the menu. Afterwards it compares the arm
// and pump commands, the log, the window's texts and the stored records with what the run should
// have left. The expectations go in first because the boxes are answered while the action runs.
// Commands in mid-run come from a watcher that picks its moment by KOB1::CurrentTube and RunWork.
const QString kRangeTitle = QStringLiteral("Tube Range Reset");
const QString kStartPrompt = QStringLiteral("Enter starting tube number ");
const QString kEndPrompt = QStringLiteral("Enter ending tube number ");

// One reason to refuse a start. The change is applied after SetTray has filled the method, so a
// row states just its difference from tubes 5 to 7 with the standard in tube 1; refusal is the
// whole text of the box.
struct StartRow {
    const char* name;
    std::function<void(AutosamplerSettings&)> change;
    const char* refusal;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartRow; without it a failing row would be printed as raw bytes.
void PrintTo(const StartRow& r, std::ostream* os) { *os << r.name; }

class TrayStartTest : public TrayTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(TrayStartTest, RefusedWithOneMessageAndNothingMoves)
{
    const StartRow& r = GetParam();
    SetTray(7, 2);
    KOB1::ASSetupOpened = False;  // the dialog was never opened from the main window
    r.change(KOB1::CurMethod.ASSettings);
    // Copied after the change, so the comparisons below show that the refusal did not repair the
    // bad values.
    const AutosamplerSettings before = KOB1::CurMethod.ASSettings;
    SAMPLING& s = OpenTray();
    // Taken once the window is open, so that pump commands sent up to then do not count against
    // the refused start.
    const QString pumpBefore = PumpCommands();
    // A marker: finding 7 again afterwards shows that the refused start left SampleSteps alone.
    KOB1::SampleSteps = 7;

    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QString::fromLatin1(r.refusal), vbOKOnly, vbOK);
    Read();
    sys.VerifyDone();

    EXPECT_EQ(ArmCommands(), QStringList());
    EXPECT_EQ(PumpCommands(), pumpBefore);
    // A run that gets going logs "AS Run Started", so an empty tail means the refusal came before
    // that entry.
    EXPECT_EQ(LogTail(), QStringList());
    EXPECT_FALSE(s.AbortMsg->isVisible());
    EXPECT_TRUE(s.OK_Frame->isVisible());
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Read Sample"));
    // Nothing corrected, no dialog over the run window.
    const AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    EXPECT_EQ(a.StartingTube, before.StartingTube);
    EXPECT_EQ(a.EndingTube, before.EndingTube);
    EXPECT_EQ(a.StandardTube, before.StandardTube);
    EXPECT_EQ(a.BlankTube, before.BlankTube);
    EXPECT_EQ(KOB1::SampleSteps, 7);
    // An assertion rather than an expectation, so that the test stops here instead of asking for a
    // form that is not loaded.
    ASSERT_TRUE(Forms::IsLoaded<ASDILUTOR>());
    EXPECT_FALSE(Forms::Get<ASDILUTOR>().isVisible());
    EXPECT_EQ(Records("FIX", 19), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TrayStartTest,
    ::testing::Values(
        StartRow{"StandardAmongTheSamples",
                 [](AutosamplerSettings& a) {
                     a.StartingTube = 1;
                     a.EndingTube = 7;
                 },
                 "You have the Standard located in the Sample section."},
        StartRow{"EndBeforeStartWithAStandard", [](AutosamplerSettings& a) { a.EndingTube = 4; },
                 "The Ending Tube number is less than the Starting Tube number."},
        StartRow{"EndBeforeStartWithABlankOnly",
                 [](AutosamplerSettings& a) {
                     // With the standard off and the blank in tube 2, outside the samples, the
                     // order of the tubes is the one thing left to refuse.
                     a.HasStandard = False;
                     a.HasBlank = True;
                     a.BlankTube = 2;
                     a.EndingTube = 4;
                 },
                 "The Ending Tube number is less than the Starting Tube number."},
        StartRow{"BlankAmongTheSamples",
                 [](AutosamplerSettings& a) {
                     // Tube 6 lies inside the sample range 5 to 7.
                     a.HasBlank = True;
                     a.BlankTube = 6;
                 },
                 "You have the Blank located in the Sample section."},
        StartRow{"SampleVolumeBeyondTheSyringe", [](AutosamplerSettings& a) { a.SampleVolume = 12000; },
                 "Sample volume must be between 0 and 10000."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayTest, TubeRangeOverTheStandardIsRefusedAndTheRunKeepsItsTubes)
{
    SetTray(7, 0);
    SAMPLING& s = OpenTray();
    sys.ExpectInputBox(kRangeTitle, kStartPrompt, QStringLiteral("1"));
    sys.ExpectInputBox(kRangeTitle, kEndPrompt, QStringLiteral("7"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"),
                     QStringLiteral("Tubes 1 - 7 include the Standard in tube 1.  The tube range stays 5 - 7."),
                     vbOKOnly, vbOK);
    s.TubeRange->trigger();
    sys.VerifyDone();
    // The answers 1 and 7 were both valid numbers, but the pair is taken or dropped as a whole:
    // the start stays 5 and does not become 1.
    EXPECT_EQ(KOB1::CurMethod.ASSettings.StartingTube, 5);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.EndingTube, 7);

    // The run then starts without a word and reads tubes 5 to 7.
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"
                                             "S3\t7\t12.346\t12.346\r"));
}

TEST_F(TrayTest, TubeRangeDuringTheRunIsTakenButTheRunningLoopKeepsItsTubes)
{
    SetTray(7, 0);
    SAMPLING& s = OpenTray();
    // The menu is tried inside a reading (where it does nothing: an input
    // box there would fail the test) and at one of the run's own points
    // during tube 6, where it is served.
    struct Seen {
        bool insideReading = false;
        bool served = false;
    };
    // Shared between the watcher, which holds its own copy of the pointer, and the checks after
    // the run.
    auto seen = std::make_shared<Seen>();
    AtEvents watch([&s, seen] {
        if (!RunWork::Busy())
            return true;  // the run is over
        if (!RunWork::AtEventPoint() && !seen->insideReading && KOB1::CurrentTube == 5) {
            // Set before the trigger, so that a nested call of the watcher while the menu is
            // handled cannot fire it a second time; the branch for tube 6 does the same.
            seen->insideReading = true;
            s.TubeRange->trigger();
        } else if (RunWork::AtEventPoint() && !seen->served && KOB1::CurrentTube == 6) {
            seen->served = true;
            s.TubeRange->trigger();
        }
        return seen->insideReading && seen->served;
    });
    // One pair of answers for two triggers: the one inside the reading must ask for nothing.
    sys.ExpectInputBox(kRangeTitle, kStartPrompt, QStringLiteral("20"));
    sys.ExpectInputBox(kRangeTitle, kEndPrompt, QStringLiteral("30"));
    Read();
    sys.VerifyDone();
    EXPECT_TRUE(seen->insideReading);
    EXPECT_TRUE(seen->served);

    EXPECT_EQ(KOB1::CurMethod.ASSettings.StartingTube, 20);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.EndingTube, 30);
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"
                                             "S3\t7\t12.346\t12.346\r"));
    // Tube n of this tray lies at X 10 + n, so X 30 would be tube 20, the start of the new range.
    EXPECT_EQ(ArmCommands().filter(QStringLiteral("SETM ABSPOS=30,20")).size(), 0);
    const QStringList info = s.TimeInfoLines();
    ASSERT_EQ(info.size(), 4);
    // Opening control, tubes 5, 6 and 7, closing control: five readings. The total was not
    // recounted for tubes 20 to 30.
    EXPECT_TRUE(info[0].endsWith(QLatin1String("    Completed (5 / 5)")));
}

TEST_F(TrayTest, AutoHeightWorksAtTheRunsEventPointsButNotInsideAReading)
{
    // A scan-only tray: C, S5, closing C; every value 12.3456.
    SetTray(5, 0);
    KOB1::CurMethod.Fixed = False;
    KOB1::CurMethod.Synch = True;
    SAMPLING& s = OpenTray();
    // A disabled action ignores trigger(), which would let the check inside the reading pass
    // without testing anything.
    ASSERT_TRUE(s.AutoHeight->isEnabled());
    struct Seen {
        // An empty text doubles as "not tried yet", which the watcher relies on to try each case
        // once.
        QString insideBefore, insideAfter, atPoint;
    };
    auto seen = std::make_shared<Seen>();
    AtEvents watch([&s, seen] {
        if (!RunWork::Busy())
            return true;
        if (KOB1::CurrentTube == 5 && !RunWork::AtEventPoint() && seen->insideBefore.isEmpty()) {
            seen->insideBefore = s.YMax->text();
            s.AutoHeight->trigger();
            seen->insideAfter = s.YMax->text();
        } else if (KOB1::CurrentTube == 5 && RunWork::AtEventPoint() && seen->atPoint.isEmpty()) {
            s.AutoHeight->trigger();
            seen->atPoint = s.YMax->text();
        }
        return !seen->insideBefore.isEmpty() && !seen->atPoint.isEmpty();
    });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    // Without this the next comparison would also pass on two empty texts, when the watcher never
    // met a reading.
    EXPECT_FALSE(seen->insideBefore.isEmpty());
    EXPECT_EQ(seen->insideAfter, seen->insideBefore);
    EXPECT_EQ(seen->atPoint, QStringLiteral("20"));
}

}  // namespace
}  // namespace kobrix::test
