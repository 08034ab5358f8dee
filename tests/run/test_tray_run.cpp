// The window-free half of the tray run: the schedule of readings, their
// numbers, the progress total and the progress panel's times.
#include <functional>

#include <gtest/gtest.h>

#include "core/kob1.h"
#include "run/tray_run.h"
#include "support/qstring_print.h"

namespace kobrix::test {
namespace {

// Checks the planning and timing functions of the tray run with plain values, without a window or
// a device. Plan builds the input for TraySchedule and TrayProgressTotal, and the schedule's steps
// are then fed in order to NumberTube, whose state carries over from one tube to the next. Words
// and Numbers turn the results into short strings, so that a whole run can be compared at once.
// The refusal checks start from one sound settings block and change it row by row, and the time
// checks pass the clock in, so no result depends on when the tests run.
constexpr Integer kStandard = 90;
// Both tubes lie above the sample ranges of nearly all the schedule rows, so C90 and B91 stand out
// from the samples in the word lists.
constexpr Integer kBlank = 91;

TrayPlan Plan(Integer start, Integer end, bool standard, Integer standardFreq, bool blank,
              Integer blankFreq, Integer pures, bool pending, bool building)
{
    TrayPlan p;
    p.AS.StartingTube = start;
    p.AS.EndingTube = end;
    p.AS.HasStandard = standard ? True : False;
    p.AS.StandardTube = kStandard;
    // Stored even when the standard is not in use, as is the blank's below: the progress total
    // counts the frequency of an unused type too, and some rows depend on that.
    p.AS.StandardFreq = standardFreq;
    p.AS.HasBlank = blank ? True : False;
    p.AS.BlankTube = kBlank;
    p.AS.BlankFreq = blankFreq;
    // Four different heights, so that a step which takes its height from the wrong entry shows up
    // in the height test.
    p.AS.ProbeHeight[2] = 40;   // standard
    p.AS.ProbeHeight[3] = 30;   // tubes
    p.AS.ProbeHeight[9] = 10;   // tube air
    p.AS.ProbeHeight[10] = 20;  // standard air
    p.NumPures = pures;
    p.PuresPending = pending;
    p.BuildingDBs = building;
    return p;
}

// The schedule as words: o/c for the opening and closing readings, then the
// type's letter and the tube.
QString Words(const std::vector<TrayStep>& steps)
{
    QStringList w;
    // A reading interleaved between the samples gets no prefix, so "oC90 S1 C90 S2 cC90" tells the
    // three kinds of control apart.
    for (const TrayStep& s : steps) {
        QString word;
        if (s.Phase == TrayPhase::Opening)
            word += QLatin1Char('o');
        else if (s.Phase == TrayPhase::Closing)
            word += QLatin1Char('c');
        word += s.Type.left(1) + QString::number(s.Tube);
        w << word;
    }
    return w.join(QLatin1Char(' '));
}

// The total is given beside the words because it is an estimate and not the number of words: the
// first row has 28 readings and a total of 36.
struct ScheduleRow {
    const char* name;
    TrayPlan plan;
    const char* words;
    Long total;
};

class TrayScheduleTest : public ::testing::TestWithParam<ScheduleRow> {};

// Both functions get the same plan, which pins down where the schedule and the estimate part ways.
TEST_P(TrayScheduleTest, ReadsInOrderAndCountsTheEstimate)
{
    const ScheduleRow& row = GetParam();
    EXPECT_EQ(Words(TraySchedule(row.plan)), QString::fromLatin1(row.words));
    EXPECT_EQ(TrayProgressTotal(row.plan), row.total);
}

// The estimate adds the tubes, the whole-number quotient of tubes by each frequency, and the
// opening and closing readings. For StandardEvery3BlankEvery4 that is 9 + 9/3 + 9/4 + 4 = 18, yet
// 17 readings are made: the control due after tube 9 is left out, since the closing ones follow at
// once. Interleaving counts from the first sample and not from the pures, so with three pures and
// a frequency of 2 the first control comes after tube 5.
INSTANTIATE_TEST_SUITE_P(
    Rows, TrayScheduleTest,
    ::testing::Values(
        // 12 tubes, standard and blank every 2 tubes, 3 pures first, databases
        // built: 28 readings against an estimate of 12 + 6 + 6 + 6 + 6.
        ScheduleRow{"TwelveTubesPuresBuilding", Plan(1, 12, true, 2, true, 2, 3, true, true),
                    "oC90 oB91 oC90 oB91 oC90 oB91 P1 P2 P3 S4 S5 C90 B91 S6 S7 C90 B91 S8 S9 "
                    "C90 B91 S10 S11 C90 B91 S12 cC90 cB91",
                    36},
        // Pures 1-3, samples from 4: one control, before tube 9.
        ScheduleRow{"ControlAfterFiveSamplesPastThePures", Plan(1, 10, true, 5, false, 5, 3, true, false),
                    "oC90 P1 P2 P3 S4 S5 S6 S7 S8 C90 S9 S10 cC90", 10 + 2 + 2 + 2},
        // Pures no longer pending: numbered from the starting tube.
        ScheduleRow{"NoPuresPending", Plan(3, 8, true, 5, false, 2, 3, false, false),
                    "oC90 S3 S4 S5 S6 S7 C90 S8 cC90", 6 + 2 + 1 + 3},
        // Different frequencies: the blank's quotient counts while it is unused.
        ScheduleRow{"StandardEvery3BlankEvery4", Plan(1, 9, true, 3, true, 4, 0, false, false),
                    "oC90 oB91 S1 S2 S3 C90 S4 B91 S5 S6 C90 S7 S8 B91 S9 cC90 cB91",
                    9 + 4 + 3 + 2},
        ScheduleRow{"UnusedBlankStillCountsItsFrequency", Plan(1, 4, true, 0, false, 2, 0, false, false),
                    "oC90 S1 S2 S3 S4 cC90", 4 + 2 + 2},
        // A frequency below 1 interleaves nothing and adds nothing.
        ScheduleRow{"FrequencyZero", Plan(1, 4, true, 0, true, 0, 0, false, false),
                    "oC90 oB91 S1 S2 S3 S4 cC90 cB91", 8},
        ScheduleRow{"FrequencyMinusOne", Plan(1, 4, true, -1, true, -1, 0, false, false),
                    "oC90 oB91 S1 S2 S3 S4 cC90 cB91", 8},
        // An empty range reads only the controls and blanks.
        ScheduleRow{"EndBeforeStart", Plan(5, 3, true, 2, true, 2, 0, false, false),
                    "oC90 oB91 cC90 cB91", 4},
        ScheduleRow{"EndBeforeStartBuilding", Plan(5, 3, true, 1, true, 1, 2, true, true),
                    "oC90 oB91 oC90 oB91 oC90 oB91 cC90 cB91", 12},
        // More pures than tubes: the whole range is pures.
        ScheduleRow{"AllPures", Plan(1, 3, false, 2, false, 2, 5, true, false), "P1 P2 P3", 3 + 1 + 1},
        ScheduleRow{"NothingInUseOneTube", Plan(7, 7, false, 0, false, 0, 0, false, false), "S7", 1},
        // The top of the tray: the loop ends without wrapping its counter.
        ScheduleRow{"TopOfTheRange", Plan(32766, 32767, false, 0, false, 0, 0, false, false),
                    "S32766 S32767", 2}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

TEST(TrayRunTest, StepsCarryTheirHeightsAndWhatIsPending)
{
    const std::vector<TrayStep> steps = TraySchedule(Plan(1, 3, true, 1, false, 0, 1, true, true));
    // Must be an assertion: it fixes the number of steps at eight, the length of the pending table
    // that the last loop indexes.
    ASSERT_EQ(Words(steps), QStringLiteral("oC90 oC90 oC90 P1 S2 C90 S3 cC90"));
    for (const TrayStep& s : steps) {
        const bool standard = s.Type == QLatin1String("Control");
        EXPECT_EQ(s.ExtractHeight, standard ? 40 : 30) << s.Type.toStdString() << s.Tube;
        EXPECT_EQ(s.AirHeight, standard ? 20 : 10) << s.Type.toStdString() << s.Tube;
        // With databases being built the opening control is read three times; those passes carry
        // the flag, the closing control does not.
        EXPECT_EQ(s.Building, s.Phase == TrayPhase::Opening);
    }
    // Pending through the opening passes and the pure tube; cleared from the
    // first sample tube on.
    const bool pending[] = {true, true, true, true, false, false, false, false};
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].PuresPendingBefore, pending[i]) << i;
    // Start tube 1 plus one pending pure gives 2, the same tube as the S2 in the words above.
    EXPECT_EQ(FirstSampleTube(Plan(1, 3, true, 1, false, 0, 1, true, true)), 2);
}

// Numbers a whole schedule as the tube cycles do: a "Sample" tube ends the
// run's set-up.
QString Numbers(const std::vector<TrayStep>& steps, TrayNumbering state, Integer start,
                QString* slits = nullptr)
{
    // The state comes in by value, so the numbering here leaves the caller's copy untouched and
    // the same starting state can serve several schedules.
    QStringList out;
    for (const TrayStep& s : steps) {
        // Changes the state and also reports whether the slits are to be made undetermined for
        // this tube; the two must be taken from the same call, as a second one would number the
        // tube again.
        const bool undetermine = NumberTube(state, s.Type, start);
        if (slits)
            *slits += undetermine ? QLatin1Char('u') : QLatin1Char('.');
        out << s.Type.left(1) + QString::number(state.CurrentSample);
        // Cleared after the sample has been numbered, so the first sample still counts as part of
        // the set-up and takes the start number; cleared earlier, it would go on from the
        // control's number.
        if (s.Type == QLatin1String("Sample"))
            state.ScanSetupPending = False;
    }
    return out.join(QLatin1Char(' '));
}

TEST(TrayRunTest, ControlsCarryTheNumberOfTheSampleBeforeThem)
{
    TrayNumbering fresh;
    fresh.ScanSetupPending = True;
    fresh.ResetPureNumber = True;
    // Differs from the start number 20, so a number derived from it is easy to recognise in the
    // results.
    fresh.CurrentSample = 7;  // whatever the cuvette flow left

    QString slits;
    // During the set-up the opening control and blank take the start number 20, and so does the
    // first sample. From then on a sample adds one, while a control or blank repeats the number
    // before it: S20, S21, C21, S22, B22.
    EXPECT_EQ(Numbers(TraySchedule(Plan(1, 7, true, 2, true, 3, 0, false, false)), fresh, 20, &slits),
              QStringLiteral("C20 B20 S20 S21 C21 S22 B22 S23 C23 S24 S25 C25 B25 S26 C26 B26"));
    // The slits are made undetermined up to and including the first sample.
    EXPECT_EQ(slits, QStringLiteral("uuu............."));

    // Pures restart at 1; the samples then count from StartSampleNumber.
    EXPECT_EQ(Numbers(TraySchedule(Plan(1, 5, true, 0, true, 0, 3, true, false)), fresh, 20),
              QStringLiteral("C20 B20 P1 P2 P3 S20 S21 C21 B21"));

    // Pures without a reset go on from the current number.
    TrayNumbering noReset = fresh;
    // The pures continue from 7 as P8 and P9, but the first sample still starts at 20, because the
    // set-up flag is separate from the reset. In the case above, P2 and P3 after P1 show that the
    // reset is used up by the first pure.
    noReset.ResetPureNumber = False;
    EXPECT_EQ(Numbers(TraySchedule(Plan(1, 3, false, 0, false, 0, 2, true, false)), noReset, 20),
              QStringLiteral("P8 P9 S20"));
}

TEST(TrayRunTest, HeldNumberIsKeptOnceAndCleared)
{
    TrayNumbering s;
    s.CurrentSample = 30;
    s.HoldSampleNumber = True;
    // The held 30 is used for this sample and the hold is dropped, so the next call counts on to
    // 31.
    EXPECT_FALSE(NumberTube(s, QStringLiteral("Sample"), 20));
    EXPECT_EQ(s.CurrentSample, 30);
    EXPECT_EQ(s.HoldSampleNumber, False);
    NumberTube(s, QStringLiteral("Sample"), 20);
    EXPECT_EQ(s.CurrentSample, 31);
    s.HoldSampleNumber = True;
    // Under a hold the current number is treated as that of the sample still to come, so a control
    // before it takes the one below: 31 becomes 30.
    NumberTube(s, QStringLiteral("Control"), 20);
    EXPECT_EQ(s.CurrentSample, 30);
}

// A block that passes the settings check: tubes 5..12 of 96, the standard in
// 90 and the blank in 91.
AutosamplerSettings SoundBlock()
{
    // Only the settings of the plan are kept. The values below must all pass the check, or a row's
    // refusal could come from them instead of from its own change.
    AutosamplerSettings a = Plan(5, 12, true, 2, true, 3, 0, false, false).AS;
    a.TrayMaxPos = 96;
    a.SyringeVolume = 10;
    a.SampleVolume = 750;
    a.BackFlowVolume = 0;
    a.AirVolume = 500;
    a.FillSpeed = 15;
    a.DispenseSpeed = 10;
    a.FillSpeedFlush = 10;
    a.DispenseSpeedFlush = 10;
    a.FlushTime = 8000;
    a.AirDryTime = 15;
    return a;
}

bool SameBlock(const AutosamplerSettings& x, const AutosamplerSettings& y)
{
    // Covers the tube numbers and the volumes; speeds, times and heights are not compared, so a
    // new field matters to the refusal test only once it is added here.
    return x.StartingTube == y.StartingTube && x.EndingTube == y.EndingTube && x.StandardTube == y.StandardTube &&
           x.BlankTube == y.BlankTube && x.SampleVolume == y.SampleVolume && x.AirVolume == y.AirVolume &&
           x.BackFlowVolume == y.BackFlowVolume;
}

TEST(TrayRunTest, RunStartRefusesWithOneTextAndCorrectsNothing)
{
    const QString standardInRange = QStringLiteral("You have the Standard located in the Sample section.");
    const QString endBeforeStart = QStringLiteral("The Ending Tube number is less than the Starting Tube number.");
    // An empty refusal means the run may start. The range includes both of its ends: a range that
    // ends at 90 holds the standard in tube 90, and a blank in tube 5 is caught at the start.
    const struct {
        const char* name;
        std::function<void(AutosamplerSettings&)> change;
        QString refusal;
    } rows[] = {
        {"sound", [](AutosamplerSettings&) {}, QString()},
        {"standardInTheRange", [](AutosamplerSettings& a) { a.StandardTube = 7; }, standardInRange},
        {"standardAtTheRangeEnd", [](AutosamplerSettings& a) { a.EndingTube = 90; }, standardInRange},
        {"endBeforeStartWithAStandard", [](AutosamplerSettings& a) { a.EndingTube = 4; }, endBeforeStart},
        {"endBeforeStartWithABlankOnly",
         [](AutosamplerSettings& a) {
             a.HasStandard = False;
             a.EndingTube = 4;
         },
         endBeforeStart},
        {"endBeforeStartWithNeither",
         [](AutosamplerSettings& a) {
             // With no standard and no blank the order of the tubes is still checked, so an empty
             // range never reaches the schedule from a run start.
             a.HasStandard = False;
             a.HasBlank = False;
             a.EndingTube = 4;
         },
         endBeforeStart},
        {"blankInTheRange", [](AutosamplerSettings& a) { a.BlankTube = 5; },
         QStringLiteral("You have the Blank located in the Sample section.")},
        {"unusedBlankInTheRange",
         [](AutosamplerSettings& a) {
             // A position inside the samples is harmless while its type is not in use; the same
             // holds for the standard in the next row.
             a.HasBlank = False;
             a.BlankTube = 5;
         },
         QString()},
        {"unusedStandardInTheRange",
         [](AutosamplerSettings& a) {
             a.HasStandard = False;
             a.StandardTube = 6;
         },
         QString()},
        {"standardOnTheBlank", [](AutosamplerSettings& a) { a.StandardTube = 91; },
         QStringLiteral("You have the Standards and Blanks coming from the same tube.")},
        // The first failure only: the volume, not the tubes after it.
        {"firstOfTwo",
         [](AutosamplerSettings& a) {
             a.SampleVolume = 12000;
             a.StandardTube = 7;
         },
         QStringLiteral("Sample volume must be between 0 and 10000.")},
    };
    for (const auto& r : rows) {
        // A new block for each row, so that one row's change cannot leak into the next.
        AutosamplerSettings a = SoundBlock();
        r.change(a);
        const AutosamplerSettings before = a;
        // Qt compares a null string and an empty one as equal, so the rows that expect no refusal
        // do not depend on which of the two is returned.
        EXPECT_EQ(TrayStartRefusal(a), r.refusal) << r.name;
        EXPECT_TRUE(SameBlock(a, before)) << r.name;
    }
}

// The new range is passed beside the stored block, and the text names both: the tubes asked for
// and the 5 to 12 that stay. Ends are inclusive, so 1 to 89 is accepted and 1 to 90 is refused.
// When both special tubes are inside, the standard is named and the blank is not mentioned.
TEST(TrayRunTest, TubeRangeMayNotHoldTheStandardOrTheBlank)
{
    const struct {
        const char* name;
        bool standard, blank;
        Integer start, end;
        const char* refusal;
    } rows[] = {
        {"clear", true, true, 1, 89, ""},
        {"standardInside", true, true, 1, 90, "Tubes 1 - 90 include the Standard in tube 90.  The tube range stays 5 - 12."},
        {"blankInside", true, true, 91, 96, "Tubes 91 - 96 include the Blank in tube 91.  The tube range stays 5 - 12."},
        {"bothInsideNamesTheStandard", true, true, 80, 96,
         "Tubes 80 - 96 include the Standard in tube 90.  The tube range stays 5 - 12."},
        {"unusedStandard", false, true, 90, 90, ""},
        {"unusedBlank", true, false, 91, 96, ""},
    };
    for (const auto& r : rows) {
        AutosamplerSettings a = SoundBlock();
        a.HasStandard = r.standard ? True : False;
        a.HasBlank = r.blank ? True : False;
        EXPECT_EQ(TubeRangeRefusal(a, r.start, r.end), QString::fromLatin1(r.refusal)) << r.name;
    }
}

// The remaining tubes times the time per tube are added to the clock, modulo 24 hours. For
// secondsCarry, 2 times 25 s from 10:20:30 gives 10:21:20; for moreThanADay, 26 hours from noon
// shows 14:00:00 with no sign of the extra day. When more is done than was estimated the remainder
// counts as zero, so the result is the current time and not one in the past.
TEST(TrayRunTest, EstimatedCompletionCarriesSecondsMinutesAndHours)
{
    const struct {
        const char* name;
        ClockHms perTube;
        Long total, done;
        ClockHms now;
        const char* expected;
    } rows[] = {
        {"plain", {0, 1, 0}, 40, 7, {14, 0, 0}, "14:33:00"},
        {"secondsCarry", {0, 0, 25}, 3, 1, {10, 20, 30}, "10:21:20"},
        {"secondsTo60", {0, 0, 30}, 2, 1, {10, 20, 30}, "10:21:00"},
        {"minutesCarry", {0, 10, 0}, 4, 1, {10, 45, 0}, "11:15:00"},
        {"bothCarry", {0, 0, 45}, 4, 2, {10, 59, 45}, "11:01:15"},
        {"hourWraps", {1, 0, 0}, 3, 1, {23, 30, 0}, "01:30:00"},
        {"carryIntoMidnight", {0, 0, 15}, 2, 1, {23, 59, 50}, "00:00:05"},
        {"moreThanADay", {13, 0, 0}, 3, 1, {12, 0, 0}, "14:00:00"},
        {"allDone", {0, 2, 0}, 5, 5, {9, 8, 7}, "09:08:07"},
        {"moreDoneThanEstimated", {0, 2, 0}, 5, 7, {9, 8, 7}, "09:08:07"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(EstimateCompletionTime(r.perTube, r.total, r.done, r.now), QString::fromLatin1(r.expected))
            << r.name;
}

// The time per tube is cut to whole seconds before it is multiplied: 725 / 7 gives 103 s, and 33
// times 103 s is 56:39, hence 14:56:39. Multiplying the exact quotient would give 14:56:57, which
// no longer agrees with the 00:01:43 on the panel.
TEST(TrayRunTest, ProgressPanelLines)
{
    // 12 min 5 s after the start, 7 of 40 done: 103 s a tube, 33 to go.
    EXPECT_EQ(TimeInfoLines(725, 7, 40, {14, 0, 0}),
              (QStringList{QStringLiteral("Elapsed Time: 00:12:05    Completed (7 / 40)"),
                           QStringLiteral("Time Per Sample: 00:01:43"),
                           QStringLiteral("Estimated Completion: 14:56:39"),
                           QStringLiteral("Current Time: 14:00:00.")}));
    // Started at 23:59:50, 20 s later on the monotonic clock: past midnight.
    EXPECT_EQ(TimeInfoLines(20, 2, 4, ClockOfDay(10.4)),
              (QStringList{QStringLiteral("Elapsed Time: 00:00:20    Completed (2 / 4)"),
                           QStringLiteral("Time Per Sample: 00:00:10"),
                           QStringLiteral("Estimated Completion: 00:00:30"),
                           QStringLiteral("Current Time: 00:00:10.")}));
    // Long runs: hours beyond two digits' worth of minutes.
    EXPECT_EQ(TimeInfoLines(3 * 3600 + 61, 1, 1, {1, 2, 3}).at(0),
              QStringLiteral("Elapsed Time: 03:01:01    Completed (1 / 1)"));
}

// Fractions are cut off and not rounded: 86399.6 stays 23:59:59, where rounding would show
// midnight too early, and 86400 wraps to 00:00:00. In the last check 59.7 becomes 59, and two
// tubes of 10 s bring the estimate to 00:01:19.
TEST(TrayRunTest, ClockOfDayShowsTheSecondUnderWay)
{
    const struct {
        double seconds;
        const char* shown;
    } rows[] = {
        {86399.4, "23:59:59"}, {86399.6, "23:59:59"}, {86400.0, "00:00:00"},
        {3723.0, "01:02:03"},  {3723.99, "01:02:03"}, {10.5, "00:00:10"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(HmsText(ClockOfDay(r.seconds)), QString::fromLatin1(r.shown)) << r.seconds;
    // The panel's clock line and the estimate both start from the second
    // under way.
    EXPECT_EQ(TimeInfoLines(20, 2, 4, ClockOfDay(59.7)).mid(2),
              (QStringList{QStringLiteral("Estimated Completion: 00:01:19"),
                           QStringLiteral("Current Time: 00:00:59.")}));
}

// The number has the range of a signed 16-bit integer, -32768 to 32767, and must stick at either
// end instead of wrapping. A sample after 32767 stays 32767, and a held control, which would step
// one back, stays at -32768.
TEST(TrayRunTest, NumbersStopAtTheEndsOfTheRangeAsInTheCuvetteFlow)
{
    const struct {
        const char* name;
        const char* type;
        Integer current;
        // The column first stands for the pending set-up, in which the tube takes the start number
        // whatever the current one is.
        bool hold, first;
        Integer start;
        Integer number;
    } rows[] = {
        {"sampleBelowTheTop", "Sample", 32766, false, false, 1, 32767},
        {"sampleAtTheTopStays", "Sample", 32767, false, false, 1, 32767},
        {"controlAtTheTopKeepsIt", "Control", 32767, false, false, 1, 32767},
        {"heldAtTheTop", "Sample", 32767, true, false, 1, 32767},
        {"firstControlFromTheTop", "Control", 0, false, true, 32767, 32767},
        {"firstSampleFromTheBottom", "Sample", 0, false, true, -32768, -32768},
        {"controlAtTheBottom", "Blank", -32768, false, false, 1, -32768},
        {"heldControlAtTheBottom", "Control", -32768, true, false, 1, -32768},
    };
    for (const auto& r : rows) {
        TrayNumbering s;
        s.CurrentSample = r.current;
        s.HoldSampleNumber = r.hold ? True : False;
        s.ScanSetupPending = r.first ? True : False;
        NumberTube(s, QString::fromLatin1(r.type), r.start);
        EXPECT_EQ(s.CurrentSample, r.number) << r.name;
    }
}

}  // namespace
}  // namespace kobrix::test
