// The check of the whole autosampler block: the checks in their order, their
// messages and corrections, the step counts, and the blocks a method file
// can bring that the boxes would never let through.
#include <functional>
#include <vector>

#include "as_fixture.h"
#include "sampler/as_check.h"

namespace kobrix::test {
namespace {

using A = AutosamplerSettings;

struct Box {
    bool check;  // the check's own box ("KOBRIX"), else a box rule's ("KOBRIX ERROR")
    const char* text;
};

struct CheckCase {
    const char* name;
    std::function<void(A&)> before;
    std::vector<Box> boxes;
    std::vector<int> failed;
    std::function<void(const A&)> after;
    // The step counts afterwards (the box rules that a correction runs
    // recompute their own); kKept: left as they were.
    Integer sampleSteps, airSteps, backFlowSteps;
    ASBox focus;  // the box marked last
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ASCheckTest : public ASSettingsTest, public ::testing::WithParamInterface<CheckCase> {};

constexpr Integer kKept = -32768;

TEST_P(ASCheckTest, ChecksInOrder)
{
    const CheckCase& c = GetParam();
    if (c.before)
        c.before(S());
    Show();
    KOB1::SampleSteps = 7;
    KOB1::AirSteps = 8;
    KOB1::BackFlowSteps = 9;
    for (const Box& b : c.boxes)
        b.check ? ExpectCheckBox(QString::fromUtf8(b.text)) : ExpectRuleBox(QString::fromUtf8(b.text));
    const ASCheckResult r = CheckAutosamplerSettings(boxes);
    EXPECT_EQ(r.ok, c.failed.empty());
    std::vector<int> failed;
    for (const ASCheckFailure& f : r.failures)
        failed.push_back(f.check);
    EXPECT_EQ(failed, c.failed);
    if (c.after)
        c.after(S());
    EXPECT_EQ(KOB1::SampleSteps, c.sampleSteps == kKept ? 7 : c.sampleSteps);
    EXPECT_EQ(KOB1::AirSteps, c.airSteps == kKept ? 8 : c.airSteps);
    EXPECT_EQ(KOB1::BackFlowSteps, c.backFlowSteps == kKept ? 9 : c.backFlowSteps);
    if (!c.failed.empty()) {
        ASSERT_FALSE(boxes.marked.empty());
        EXPECT_EQ(boxes.marked.back(), c.focus);
        EXPECT_EQ(r.failures.back().box, c.focus);
    }
    EXPECT_EQ(boxes.shown, 0);  // "AS Setup" has been used: the dialog is up already
}

const Box Check(const char* text) { return Box{true, text}; }

INSTANTIATE_TEST_SUITE_P(
    Blocks, ASCheckTest,
    ::testing::Values(
        CheckCase{"SoundOn10ml", {}, {}, {}, {}, 225, 150, 0, ASBox::SampleVolume},
        CheckCase{"SoundOn5ml",
                  [](A& a) {
                      a.SyringeVolume = 5;
                      a.FlushTime = 5000;
                  },
                  {}, {},
                  [](const A&) { EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.6f); }, 450, 300, 0, ASBox::SampleVolume},
        CheckCase{"SampleZeroPasses", [](A& a) { a.SampleVolume = 0; }, {}, {}, {}, 0, 150, 0, ASBox::SampleVolume},
        // Not corrected, no step count worked out; the rest still runs (the
        // air and the sample together are then too much as well).
        CheckCase{"SampleAboveTheSyringe",
                  [](A& a) { a.SampleVolume = 12000; },
                  {Check("Sample volume must be between 0 and 10000."),
                   Check("Air Volume must be a positive and when added to the sample volume be less than 10000.")},
                  {1, 4},
                  [](const A& a) {
                      EXPECT_EQ(a.SampleVolume, 12000);
                      EXPECT_EQ(a.AirVolume, 0);
                  },
                  kKept, 0, kKept, ASBox::AirVolume},
        CheckCase{"AirAndSampleTooMuch",
                  [](A& a) { a.AirVolume = 9500; },
                  {Check("Air Volume must be a positive and when added to the sample volume be less than 10000.")},
                  {4}, [](const A& a) { EXPECT_EQ(a.AirVolume, 0); }, 225, 0, 0, ASBox::AirVolume},
        // 30000 + 10000 would wrap round in 16 bits and pass.
        CheckCase{"AirAndSampleBeyond16Bits",
                  [](A& a) {
                      a.AirVolume = 30000;
                      a.SampleVolume = 10000;
                  },
                  {Check("Air Volume must be a positive and when added to the sample volume be less than 10000.")},
                  {4}, {}, 3000, 0, 0, ASBox::AirVolume},
        CheckCase{"BackFlowNegative", [](A& a) { a.BackFlowVolume = -1; },
                  {Check("Back Flow Volume must be greater than or equal to 0 ul.")}, {2},
                  [](const A& a) { EXPECT_EQ(a.BackFlowVolume, 0); }, 225, kKept, 0, ASBox::BackFlow},
        CheckCase{"BackFlowAboveTheSample", [](A& a) { a.BackFlowVolume = 800; },
                  {Check("Back Flow Volume must be less than or equal to Sample Volume.")}, {3},
                  [](const A& a) { EXPECT_EQ(a.BackFlowVolume, 750); }, 225, kKept, 225, ASBox::BackFlow},
        // Two failures, two boxes; the focus ends in the later one.
        CheckCase{"FillSpeedAndFlush",
                  [](A& a) {
                      a.FillSpeed = 41;
                      a.FlushTime = 20000;
                  },
                  {Check("Fill Speed (Sample) must be in the range of 0-40."),
                   Check("Flush volume must be between 0 and 10000.")},
                  {5, 9},
                  [](const A& a) {
                      EXPECT_EQ(a.FillSpeed, 0);
                      EXPECT_EQ(a.FlushTime, 0);
                  },
                  225, 150, 0, ASBox::FlushTime},
        CheckCase{"OtherSpeeds",
                  [](A& a) {
                      a.DispenseSpeed = -1;
                      a.FillSpeedFlush = 50;
                      a.DispenseSpeedFlush = 41;
                  },
                  {Check("Dispense Speed (Sample) must be in the range of 0-40."),
                   Check("Fill Speed (Flush) must be in the range of 0-40."),
                   Check("Dispense Speed (Flush) must be in the range of 0-40.")},
                  {6, 7, 8},
                  [](const A& a) {
                      EXPECT_EQ(a.DispenseSpeed, 0);
                      EXPECT_EQ(a.FillSpeedFlush, 0);
                      EXPECT_EQ(a.DispenseSpeedFlush, 0);
                  },
                  225, 150, 0, ASBox::DispenseSpeedFlush},
        CheckCase{"AirDryNegative", [](A& a) { a.AirDryTime = -2; },
                  {Check("Air Dry Time must be greater than or equal to 0.")}, {10},
                  [](const A& a) { EXPECT_EQ(a.AirDryTime, 0); }, 225, 150, 0, ASBox::AirDryTime},
        // The box "1" is stored by the box's own rule.
        CheckCase{"StandardOutsideTheTray", [](A& a) { a.StandardTube = 0; },
                  {Check("Answer must be between 1 and 96.")}, {11},
                  [](const A& a) { EXPECT_EQ(a.StandardTube, 1); }, 225, 150, 0, ASBox::StandardTube},
        CheckCase{"StandardAndBlankOnOneTube", [](A& a) { a.StandardTube = 2; },
                  {Check("You have the Standards and Blanks coming from the same tube.")}, {12},
                  [](const A& a) { EXPECT_EQ(a.StandardTube, 1); }, 225, 150, 0, ASBox::StandardTube},
        CheckCase{"StandardAmongTheSamples", [](A& a) { a.StandardTube = 10; },
                  {Check("You have the Standard located in the Sample section.")}, {13},
                  [](const A& a) { EXPECT_EQ(a.StandardTube, 1); }, 225, 150, 0, ASBox::StandardTube},
        CheckCase{"EndBeforeTheStart", [](A& a) { a.EndingTube = 3; },
                  {Check("The Ending Tube number is less than the Starting Tube number.")}, {14},
                  [](const A& a) { EXPECT_EQ(a.EndingTube, 5); }, 225, 150, 0, ASBox::EndingTube},
        // Without a standard its tube is not looked at, nor the tube order.
        CheckCase{"NoStandard",
                  [](A& a) {
                      a.HasStandard = 0;
                      a.EndingTube = 3;
                      a.StandardTube = 200;
                  },
                  {}, {}, {}, 225, 150, 0, ASBox::SampleVolume},
        // From a method file: no syringe to divide by.
        CheckCase{"NoSyringe",
                  [](A& a) { a.SyringeVolume = 0; },
                  {Check("Syringe volume must be 5 or 10 ml."), Check("Sample volume must be between 0 and 0."),
                   Check("Air Volume must be a positive and when added to the sample volume be less than 0."),
                   Check("Flush volume must be between 0 and 0.")},
                  {0, 1, 4, 9}, [](const A&) { EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.3f); }, kKept, 0, kKept,
                  ASBox::FlushTime},
        CheckCase{"TubesOutsideTheTray",
                  [](A& a) {
                      a.HasStandard = 0;
                      a.StartingTube = 0;
                      a.EndingTube = 700;
                      a.BlankTube = -1;
                  },
                  {Check("The Starting Tube number must be between 1 and 96."),
                   Check("The Ending Tube number must be between 1 and 96."),
                   Check("The Blank tube number must be between 1 and 96.")},
                  {15, 16, 17}, {}, 225, 150, 0, ASBox::BlankTube},
        CheckCase{"AnUnusedBlankIsNotLookedAt",
                  [](A& a) {
                      a.HasBlank = 0;
                      a.BlankTube = 0;
                  },
                  {}, {}, {}, 225, 150, 0, ASBox::SampleVolume},
        // The correction of check 3 (the emptied sample volume, -1) is
        // rejected by the box's own rule, whose correction is rejected in
        // turn: the exchange ends after one round, the field as the box.
        CheckCase{"ACorrectionTheBoxRejects",
                  [](A& a) {
                      a.SampleVolume = -1;
                      a.BackFlowVolume = 5;
                  },
                  {Check("Sample volume must be between 0 and 10000."),
                   Check("Back Flow Volume must be less than or equal to Sample Volume."),
                   Box{false, "Answer must be greater than or equal to 0."},
                   Box{false, "Answer must be less than or equal to -1."}},
                  {1, 3}, [](const A& a) { EXPECT_EQ(a.BackFlowVolume, -1); }, kKept, kKept, -1,
                  ASBox::BackFlow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ASCheckTest, AFailureBeforeTheDialogWasOpenedShowsIt)
{
    KOB1::ASSetupOpened = False;
    S().FillSpeed = 41;
    S().FlushTime = -5;
    Show();
    ExpectCheckBox(QStringLiteral("Fill Speed (Sample) must be in the range of 0-40."));
    ExpectCheckBox(QStringLiteral("Flush volume must be between 0 and 10000."));
    EXPECT_FALSE(CheckAutosamplerSettings(boxes).ok);
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(boxes.marked.back(), ASBox::FlushTime);  // marked again once it shows
    // A sound block shows nothing.
    EXPECT_TRUE(CheckAutosamplerSettings(boxes).ok);
    EXPECT_EQ(boxes.shown, 1);
}

// Without the dialog the check works on boxes of its own showing the block.
TEST_F(ASCheckTest, WithoutTheDialogTheBlockIsCheckedAndCorrected)
{
    ASSERT_EQ(InstalledASBoxes(), nullptr);
    EXPECT_EQ(KOB1::ValidateAutosamplerSettings(), True);
    EXPECT_EQ(KOB1::SampleSteps, 225);
    S().StandardTube = 0;
    ExpectCheckBox(QStringLiteral("Answer must be between 1 and 96."));
    EXPECT_EQ(KOB1::ValidateAutosamplerSettings(), False);
    EXPECT_EQ(S().StandardTube, 1);
    // The dialog's boxes when it has installed them.
    ASBoxModel dialog;
    dialog.FillFromSettings();
    ASBoxes* previous = SetASBoxes(&dialog);
    S().DispenseSpeed = 99;
    ExpectCheckBox(QStringLiteral("Dispense Speed (Sample) must be in the range of 0-40."));
    EXPECT_EQ(KOB1::ValidateAutosamplerSettings(), False);
    EXPECT_EQ(dialog.Text(ASBox::DispenseSpeed), QStringLiteral("0"));
    EXPECT_EQ(dialog.marked.back(), ASBox::DispenseSpeed);
    SetASBoxes(previous);
}

}  // namespace
}  // namespace kobrix::test
