// The entry rules of the autosampler settings boxes, keystroke by keystroke:
// what is stored, reported, beeped and corrected; corrections that would undo
// each other; the syringe and the step counts.
#include <functional>
#include <vector>

#include "as_fixture.h"
#include "core/numtext.h"

namespace kobrix::test {
namespace {

using Field = std::function<Integer&(AutosamplerSettings&)>;

// One row of the rule table. The preparation may be left empty, but the typed text has to differ
// from what the box shows after it, or the test stops at its assertion. The stored value and the
// text shown are given separately because they can part: "40000" stays in the box while 750 is
// kept.
struct RuleCase {
    const char* name;
    std::function<void(AutosamplerSettings&)> before;
    ASBox box;
    const char* typed;
    std::vector<const char*> messages;  // "KOBRIX ERROR" boxes, in order
    int beeps;
    // An accessor and not a value, because the member is read after the edit, from the settings
    // the test hands over at that moment.
    Field field;
    Integer value;
    const char* shown;  // the box's text afterwards
    bool selected;
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RuleCase. It lets a failing row be printed by its name.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ASRuleTest : public ASSettingsTest, public ::testing::WithParamInterface<RuleCase> {};

// The steps run in a fixed order: prepare the settings, show them, announce the messages, type,
// then compare. The announcement has to come before the edit, because the rule and its boxes run
// inside SetText and are over when that call returns.
TEST_P(ASRuleTest, StoresReportsAndCorrects)
{
    const RuleCase& c = GetParam();
    // Rows without a preparation pass {}, which makes an empty function. Calling that would throw
    // std::bad_function_call, hence the test.
    if (c.before)
        c.before(S());
    Show();
    ASSERT_NE(boxes.Text(c.box), QString::fromUtf8(c.typed));  // a change, so the rule runs
    for (const char* m : c.messages)
        ExpectRuleBox(QString::fromUtf8(m));
    // The text arrives as one change, so "12000" is judged once as a whole and not as 1, 12, 120
    // and so on. EveryKeystrokeRunsTheRules below covers typing key by key.
    boxes.SetText(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(c.field(S()), c.value);
    EXPECT_EQ(boxes.Text(c.box), QString::fromUtf8(c.shown));
    EXPECT_EQ(sys.beeps, c.beeps);
    // The empty test has to come first, since back() on an empty container is undefined. The last
    // selection is what counts, because a correction may set off another one, as in
    // BlankBeyondTheTray.
    const bool selected = !boxes.selected.empty() && boxes.selected.back() == c.box;
    EXPECT_EQ(selected, c.selected);
    EXPECT_TRUE(boxes.marked.empty());  // only the settings check moves the focus
}

Field F(Integer AutosamplerSettings::*member)
{
    // The return type has to be spelled out. Without it the lambda would deduce a plain Integer
    // and yield a copy, where Field promises a reference into the settings. The member pointer is
    // captured by value, so the accessor stays usable after F has returned.
    return [member](AutosamplerSettings& a) -> Integer& { return a.*member; };
}
Field Height(int i)
{
    // The index is the number in the box's name: THeight3 is checked against ProbeHeight[3]. It is
    // captured by value, since a reference to the parameter would dangle once Height returns.
    return [i](AutosamplerSettings& a) -> Integer& { return a.ProbeHeight[size_t(i)]; };
}

using A = AutosamplerSettings;
// Shared by several rows. The two spaces after the full stop belong to the expected text.
const char* const kNonNumeric = "Non-numeric entry.  Please try again.";
const char* const kSpeed = "Answer must be in the range of 0-40.";
const char* const kSameTube = "You have the Standards and Blanks coming from the same tube.";

// The rows start from a sample volume of 750, a 10 ml syringe, samples on tubes 5 to 96, the
// standard on 1 and the blank on 2. A text that is not a number is stored as -1 for volumes, the
// flush time, the starting tube and the frequencies, but as 1 for the ending tube and 0 for a
// height. The frequency limits are 95 for the standard and 94 for the blank on a 96-position tray.
// A frequency or height out of range is reported while its text stays in the box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ASRuleTest,
    ::testing::Values(
        // Numbers are rounded, halves to the even neighbour.
        RuleCase{"HalfGoesDown", {}, ASBox::SampleVolume, "2.5", {}, 0, F(&A::SampleVolume), 2, "2.5", false},
        RuleCase{"HalfGoesUp", {}, ASBox::SampleVolume, "3.5", {}, 0, F(&A::SampleVolume), 4, "3.5", false},
        RuleCase{"Rounded", {}, ASBox::SampleVolume, " 12.7 ", {}, 0, F(&A::SampleVolume), 13, " 12.7 ", false},
        RuleCase{"Exponent", {}, ASBox::AirVolume, "1e2", {}, 0, F(&A::AirVolume), 100, "1e2", false},
        RuleCase{"SampleAboveTheSyringe", {}, ASBox::SampleVolume, "12000",
                 {"Answer must be in range of 1 - 10000. Please try again."}, 1, F(&A::SampleVolume), 1, "1", true},
        RuleCase{"SampleOn5ml", [](A& a) { a.SyringeVolume = 5; }, ASBox::SampleVolume, "5001",
                 {"Answer must be in range of 1 - 5000. Please try again."}, 1, F(&A::SampleVolume), 1, "1", true},
        RuleCase{"SampleZero", {}, ASBox::SampleVolume, "0",
                 {"Answer must be in range of 1 - 10000. Please try again."}, 1, F(&A::SampleVolume), 1, "1", true},
        RuleCase{"SampleEmptied", {}, ASBox::SampleVolume, "", {}, 0, F(&A::SampleVolume), -1, "", false},
        RuleCase{"SampleNotANumber", {}, ASBox::SampleVolume, "7a", {kNonNumeric}, 1, F(&A::SampleVolume), -1,
                 "7a", true},
        // Beyond the 16-bit field: not stored, the rules run on the value kept.
        RuleCase{"SampleBeyondTheField", {}, ASBox::SampleVolume, "40000", {}, 0, F(&A::SampleVolume), 750,
                 "40000", false},
        RuleCase{"AirNegative", {}, ASBox::AirVolume, "-5", {"Answer must be >= 0.  Please try again."}, 1,
                 F(&A::AirVolume), 0, "0", true},
        RuleCase{"BackFlowNegative", {}, ASBox::BackFlow, "-3", {"Answer must be greater than or equal to 0."}, 2,
                 F(&A::BackFlowVolume), 0, "0", true},
        RuleCase{"BackFlowAboveTheSample", {}, ASBox::BackFlow, "900", {"Answer must be less than or equal to 750."},
                 2, F(&A::BackFlowVolume), 750, "750", true},
        RuleCase{"FlushAboveTheSyringe", {}, ASBox::FlushTime, "10001", {"Answer must be between 0 and 10000."}, 1,
                 F(&A::FlushTime), 0, "0", true},
        RuleCase{"FlushNotANumber", {}, ASBox::FlushTime, "-", {kNonNumeric}, 1, F(&A::FlushTime), -1, "-", true},
        RuleCase{"AirDryNegative", {}, ASBox::AirDryTime, "-1", {"Answer must be greater than or equal to 0."}, 0,
                 F(&A::AirDryTime), 0, "0", true},
        RuleCase{"FillSpeed41", {}, ASBox::FillSpeed, "41", {kSpeed}, 1, F(&A::FillSpeed), 0, "0", true},
        RuleCase{"FillSpeedFlush45", {}, ASBox::FillSpeedFlush, "45", {kSpeed}, 1, F(&A::FillSpeedFlush), 0, "0",
                 true},
        RuleCase{"DispenseSpeed41", {}, ASBox::DispenseSpeed, "41", {kSpeed}, 2, F(&A::DispenseSpeed), 0, "0", true},
        RuleCase{"DispenseSpeedFlushNegative", {}, ASBox::DispenseSpeedFlush, "-1", {kSpeed}, 2,
                 F(&A::DispenseSpeedFlush), 0, "0", true},
        RuleCase{"Speed40", {}, ASBox::DispenseSpeed, "40", {}, 0, F(&A::DispenseSpeed), 40, "40", false},
        RuleCase{"StartBeyondTheTray", {}, ASBox::StartingTube, "200", {"Answer must be in range of 1-96."}, 0,
                 F(&A::StartingTube), 1, "1", true},
        RuleCase{"StartWithoutAPlate", [](A& a) { a.TrayMaxPos = 0; }, ASBox::StartingTube, "6",
                 {"Answer must be in range of 1-0."}, 0, F(&A::StartingTube), 1, "1", true},
        RuleCase{"StartNotANumber", {}, ASBox::StartingTube, "x", {kNonNumeric}, 0, F(&A::StartingTube), -1, "x",
                 true},
        RuleCase{"EndZero", {}, ASBox::EndingTube, "0", {"Answer must be in range of 5-96."}, 1, F(&A::EndingTube),
                 1, "1", true},
        RuleCase{"EndBelowTheStartIsTheChecksBusiness", {}, ASBox::EndingTube, "3", {}, 0, F(&A::EndingTube), 3,
                 "3", false},
        RuleCase{"EndNotANumber", {}, ASBox::EndingTube, "x", {kNonNumeric}, 1, F(&A::EndingTube), 1, "1", true},
        RuleCase{"StandardOnTheBlank", {}, ASBox::StandardTube, "2", {kSameTube}, 1, F(&A::StandardTube), 1, "1",
                 true},
        RuleCase{"StandardInTheSamples", {}, ASBox::StandardTube, "9",
                 {"You have the Standard located in the Sample section."}, 0, F(&A::StandardTube), 1, "1", true},
        RuleCase{"StandardBeyondTheTray", {}, ASBox::StandardTube, "97", {"Answer must be between 1 and 96."}, 1,
                 F(&A::StandardTube), 1, "1", true},
        RuleCase{"BlankAfterTheSamples", [](A& a) { a.TrayMaxPos = 97; }, ASBox::BlankTube, "97", {}, 0,
                 F(&A::BlankTube), 97, "97", true},
        RuleCase{"BlankInTheSamples", {}, ASBox::BlankTube, "50",
                 {"You have the Blank located in the Sample section."}, 0, F(&A::BlankTube), 2, "2", true},
        RuleCase{"BlankOnTheStandard", {}, ASBox::BlankTube, "1", {kSameTube}, 1, F(&A::BlankTube), 2, "2", true},
        // Set to 1, which is the standard's tube: moved on to 2; the range
        // rule's second beep comes last.
        RuleCase{"BlankBeyondTheTray", {}, ASBox::BlankTube, "200", {"Answer must be between 1 and 96.", kSameTube},
                 3, F(&A::BlankTube), 2, "2", true},
        RuleCase{"StandardFreqInRange", {}, ASBox::StandardFreq, "60", {}, 0, F(&A::StandardFreq), 60, "60", false},
        RuleCase{"StandardFreqReportedNotCorrected", {}, ASBox::StandardFreq, "100",
                 {"Answer must be between 0 and 95. Please try again."}, 0, F(&A::StandardFreq), 100, "100", false},
        RuleCase{"BlankFreqReportedWithABeep", {}, ASBox::BlankFreq, "100",
                 {"Answer must be between 0 and 94. Please try again."}, 1, F(&A::BlankFreq), 100, "100", false},
        RuleCase{"StandardFreqNotANumber", {}, ASBox::StandardFreq, "x",
                 {"Answer must be numeric.  Please try again."}, 0, F(&A::StandardFreq), -1, "x", true},
        RuleCase{"BlankFreqNotANumber", {}, ASBox::BlankFreq, "x", {"Answer must be numeric.  Please try again."}, 1,
                 F(&A::BlankFreq), -1, "x", true},
        RuleCase{"FreqBeyondTheField", {}, ASBox::StandardFreq, "99999",
                 {"Answer must be between 0 and 95. Please try again."}, 0, F(&A::StandardFreq), 50, "99999", false},
        RuleCase{"HeightTooDeep", {}, ASBox::THeight3, "200", {"Range is 0 - 146.  Please try again."}, 0, Height(3),
                 0, "200", false},
        RuleCase{"HeightNotANumber", {}, ASBox::THeight9, "x", {"Answer must be numeric."}, 0, Height(9), 0, "x",
                 false},
        RuleCase{"HeightAccepted", {}, ASBox::THeight2, "80", {}, 0, Height(2), 80, "80", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A step count is the volume times the steps per ul. With the 10 ml syringe that is 0.3, so 750
// gives 225, 500 gives 150 and 10 gives 3. With the 5 ml syringe it is 0.6, and 750 gives 450.
TEST_F(ASSettingsTest, StepCountsFollowTheirVolumeBoxes)
{
    Show();
    // Typing 751 first makes the following 750 a real change. Setting a box to the text it already
    // shows would not run its rule, and the step count would not be worked out.
    boxes.SetText(ASBox::SampleVolume, QStringLiteral("751"));
    boxes.SetText(ASBox::SampleVolume, QStringLiteral("750"));
    boxes.SetText(ASBox::AirVolume, QStringLiteral("501"));
    boxes.SetText(ASBox::AirVolume, QStringLiteral("500"));
    boxes.SetText(ASBox::BackFlow, QStringLiteral("10"));
    EXPECT_EQ(KOB1::SampleSteps, 225);
    EXPECT_EQ(KOB1::AirSteps, 150);
    EXPECT_EQ(KOB1::BackFlowSteps, 3);
    // The other syringe changes the steps per ul only, until a volume changes.
    ChooseSyringe(5);
    EXPECT_EQ(S().SyringeVolume, 5);
    EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.6f);
    EXPECT_EQ(KOB1::SampleSteps, 225);
    // The same detour again, now to have the volume rule pick up the new 0.6 steps per ul: 750 x
    // 0.6 = 450.
    boxes.SetText(ASBox::SampleVolume, QStringLiteral("751"));
    boxes.SetText(ASBox::SampleVolume, QStringLiteral("750"));
    EXPECT_EQ(KOB1::SampleSteps, 450);
    ChooseSyringe(10);
    EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.3f);
    // A syringe volume of 0 has to give 0 steps per ul, where a plain floating-point division by
    // it would not give a usable number.
    EXPECT_FLOAT_EQ(StepsPerUlFor(0), 0.0f);
}

// A number typed into a height box goes to two places, its own ProbeHeight entry and the shared
// SelHeight. A text that is not a number sets the entry to 0 but leaves SelHeight alone, so the
// two can differ afterwards.
TEST_F(ASSettingsTest, HeightsSetTheHeightUsedByLowerProbe)
{
    Show();
    boxes.SetText(ASBox::THeight1, QStringLiteral("60"));
    EXPECT_EQ(S().ProbeHeight[1], 60);
    EXPECT_EQ(KOB1::SelHeight, 60);
    ExpectRuleBox(QStringLiteral("Answer must be numeric."));
    boxes.SetText(ASBox::THeight10, QStringLiteral("deep"));
    EXPECT_EQ(S().ProbeHeight[10], 0);
    EXPECT_EQ(KOB1::SelHeight, 60);  // kept by a text that is not a number
    // An emptied box also counts as 0, but no message is announced for it, unlike for "deep".
    boxes.SetText(ASBox::THeight10, QString());
    EXPECT_EQ(S().ProbeHeight[10], 0);
}

// The starting tube is copied to the method's first sample number, and so is a corrected one. A
// text that is not a number sets the starting tube to -1 without passing that on.
TEST_F(ASSettingsTest, EveryStartingTubeBecomesTheFirstSampleNumber)
{
    Show();
    boxes.SetText(ASBox::StartingTube, QStringLiteral("12"));
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 12);
    ExpectRuleBox(QStringLiteral("Answer must be in range of 1-96."));
    // 120 lies beyond the 96 positions, so the box is set back to 1, and the sample number follows
    // the corrected tube: 1, neither 120 nor the earlier 12.
    boxes.SetText(ASBox::StartingTube, QStringLiteral("120"));
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 1);
    ExpectRuleBox(QStringLiteral("Non-numeric entry.  Please try again."));
    boxes.SetText(ASBox::StartingTube, QStringLiteral("1x"));
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 1);  // a text that is not a number leaves it
    EXPECT_EQ(S().StartingTube, -1);
}

// Typing 97 into the standard's box: the 9 lies in the samples and is moved
// at once to the tube before the blank; the moved number is selected, so the
// 7 replaces it and is moved again.
TEST_F(ASSettingsTest, EveryKeystrokeRunsTheRules)
{
    Show();
    // The same message is announced twice, one for each key: 9 and 7 both lie in the samples,
    // which run from 5 to 96.
    ExpectRuleBox(QStringLiteral("You have the Standard located in the Sample section."));
    ExpectRuleBox(QStringLiteral("You have the Standard located in the Sample section."));
    boxes.SetText(ASBox::StandardTube, QStringLiteral("9"));
    // The text is "7" and not "17", because typing over a selected text replaces it. The tube goes
    // back to 1, just before the blank on 2.
    boxes.SetText(ASBox::StandardTube, QStringLiteral("7"));
    EXPECT_EQ(S().StandardTube, 1);
    EXPECT_EQ(boxes.Text(ASBox::StandardTube), QStringLiteral("1"));
}

// ---- corrections that undo each other end after one round -----------------------

struct ExchangeCase {
    const char* name;
    // Has to be set in every row: the test calls it without looking whether it is empty.
    std::function<void(AutosamplerSettings&)> before;
    ASBox box;
    const char* typed;
    std::vector<const char*> messages;  // each once
    Field field;
    // Serves for the box as well: the expected text is this number written out, so the row needs
    // no separate text.
    Integer value;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

class ASExchangeTest : public ASSettingsTest, public ::testing::WithParamInterface<ExchangeCase> {};

// In these rows a correction breaks a second rule, whose correction breaks the first one again.
// Left alone, the two would call each other without end. The test wants one round: every message
// once, and the box and the setting agreeing on the last corrected value.
TEST_P(ASExchangeTest, EndsWithEachMessageShownOnce)
{
    const ExchangeCase& c = GetParam();
    c.before(S());
    Show();
    ASSERT_NE(boxes.Text(c.box), QString::fromUtf8(c.typed));
    for (const char* m : c.messages)
        ExpectRuleBox(QString::fromUtf8(m));
    boxes.SetText(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(c.field(S()), c.value);
    EXPECT_EQ(boxes.Text(c.box), PlainInt(c.value));
    // The next edit has the rules whole again.
    sys.VerifyDone();
    // Counts the messages from the other side: a second round would have shown more boxes than the
    // row lists.
    EXPECT_EQ(sys.history.size(), c.messages.size());
}

// In the first row 5 is above the limit of -1 and becomes -1, which is below 0 and becomes 0. That
// is above -1 again, and there the exchange ends with 0 stored. In the last row the blank goes
// from 50 to the tube after the standard, 96 + 1 = 97, which is off the tray and becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, ASExchangeTest,
    ::testing::Values(
        // Bounded by an emptied sample volume (-1): below 0 against above -1.
        ExchangeCase{"BackFlowAgainstAnEmptySample", [](A& a) { a.SampleVolume = -1; }, ASBox::BackFlow, "5",
                     {"Answer must be less than or equal to -1.", "Answer must be greater than or equal to 0."},
                     F(&A::BackFlowVolume), 0},
        // The blank on tube 1: the standard moved to 0, which the range rule
        // sets back to 1.
        ExchangeCase{"StandardOnABlankInTube1",
                     [](A& a) {
                         a.BlankTube = 1;
                         // Any tube but 1 would do here: the box must not show "1" already, or
                         // typing it would be no change.
                         a.StandardTube = 3;
                     },
                     ASBox::StandardTube, "1",
                     {kSameTube, "Answer must be between 1 and 96."}, F(&A::StandardTube), 1},
        // Samples 1 to 95 and the standard on 96, the last tube: the blank is
        // moved beyond the tray, set back to 1, which is a sample tube again.
        ExchangeCase{"BlankMovedBeyondTheTray",
                     [](A& a) {
                         // Samples on 1 to 95 and the standard on 96 fill the whole tray, so there
                         // is no free tube left for the blank to be moved to.
                         a.StartingTube = 1;
                         a.EndingTube = 95;
                         a.StandardTube = 96;
                     },
                     ASBox::BlankTube, "50",
                     {"You have the Blank located in the Sample section.", "Answer must be between 1 and 96."},
                     F(&A::BlankTube), 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever ends the exchange must hold for that edit alone. If it stayed in force, the second edit
// would show fewer than its two messages.
TEST_F(ASSettingsTest, TheRulesAreWholeAgainForTheNextEdit)
{
    S().SampleVolume = -1;
    Show();
    ExpectRuleBox(QStringLiteral("Answer must be less than or equal to -1."));
    ExpectRuleBox(QStringLiteral("Answer must be greater than or equal to 0."));
    boxes.SetText(ASBox::BackFlow, QStringLiteral("5"));
    ExpectRuleBox(QStringLiteral("Answer must be less than or equal to -1."));
    ExpectRuleBox(QStringLiteral("Answer must be greater than or equal to 0."));
    // Typed as 6 because the first exchange left 0 in the box. It takes the same way: 6, then -1,
    // then 0.
    boxes.SetText(ASBox::BackFlow, QStringLiteral("6"));
    EXPECT_EQ(S().BackFlowVolume, 0);
}

}  // namespace
}  // namespace kobrix::test
