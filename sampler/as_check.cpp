/*
 * Runs eighteen ordered conditions over the current method's autosampler block, repairing some
 * values as it goes and keeping the global step counts in line. CheckAutosamplerSettings drives
 * the run: Fails decides, Message and BoxOf describe, and Checker records the failure, shows it
 * and writes the correction. Corrections go straight into CurMethod.ASSettings, so each condition
 * sees what the earlier ones left and the order matters. FirstFailedCheck reuses the same
 * conditions without touching anything. ValidateAutosamplerSettings picks the boxes to work on and
 * turns the outcome into a flag.
 */
#include "sampler/as_check.h"

#include <functional>

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/tube_handling.h"

namespace kobrix {

using namespace KOB1;

namespace {

// Holds one run's outcome and the box of its latest failure. Fail comes first, then an optional
// correction, then Mark, which relies on the box Fail remembered.
class Checker {
  public:
    explicit Checker(ASBoxes& boxes) : boxes_(boxes) {}

    void Fail(int check, const QString& message, ASBox box)
    {
        // Never set back to true, so one failure, even a corrected one, blocks every later step
        // count guarded by result.ok.
        result.ok = false;
        result.failures.push_back({check, message, box});
        Sys().MsgBox(message, vbOKOnly, QStringLiteral("KOBRIX"));
        pending_ = box;
    }
    // After the correction: the box is marked.
    void Mark() { boxes_.Mark(pending_); }

    // "box <text>, then field <value>"; a text the box's own rule rewrote
    // leaves the field as that rule left it.
    void BoxThenField(ASBox box, const QString& text, Integer& field, Integer value)
    {
        boxes_.SetText(box, text);
        // Writing the text can run the box's own rule, which may replace it. With starting tube
        // 90, ending tube 70 and a tray of 80, check 14 writes "90", the ending tube's rule
        // changes box and field to 1, and the texts differ, so the 1 stays.
        if (boxes_.Text(box) == text)
            field = value;
    }
    // "field <value>, then the box shows it"
    void FieldThenBox(ASBox box, Integer& field, Integer value)
    {
        // The field is set before the box, so a rule started by the text change already finds the
        // new value and has the last word on it.
        field = value;
        boxes_.SetText(box, PlainInt(field));
    }
    void BoxOnly(ASBox box, const QString& text) { boxes_.SetText(box, text); }

    ASCheckResult result;

  private:
    ASBoxes& boxes_;
    ASBox pending_ = ASBox::SampleVolume;
};

bool Speed(Integer v) { return v >= 0 && v <= MaxSpeedCode; }

// The syringe volume in ml becomes a limit in ul, 5 giving 5000. Long is needed because a file's
// volume of 33 or more would exceed 16 bits.
Long Limit(const AutosamplerSettings& a) { return Long(a.SyringeVolume) * 1000; }
bool OutsideTray(const AutosamplerSettings& a, Integer tube) { return tube < 1 || tube > a.TrayMaxPos; }

// The four speed checks, 5 to 8.
struct SpeedCheck {
    Integer AutosamplerSettings::*field;
    ASBox box;
    const char* name;
};
// The order is fixed by the check numbers: entry n - 5 belongs to check n, so check 7 uses the
// third entry. Reordering would change the field, box and message together.
const SpeedCheck kSpeeds[] = {
    {&AutosamplerSettings::FillSpeed, ASBox::FillSpeed, "Fill Speed (Sample)"},
    {&AutosamplerSettings::DispenseSpeed, ASBox::DispenseSpeed, "Dispense Speed (Sample)"},
    {&AutosamplerSettings::FillSpeedFlush, ASBox::FillSpeedFlush, "Fill Speed (Flush)"},
    {&AutosamplerSettings::DispenseSpeedFlush, ASBox::DispenseSpeedFlush, "Dispense Speed (Flush)"},
};

// Check n on the block as it stands now (earlier corrections included).
// Checks 11 to 14 apply only with a standard in use, 17 only with a blank.
bool Fails(int n, const AutosamplerSettings& a)
{
    switch (n) {
    case 0:
        return a.SyringeVolume != 5 && a.SyringeVolume != 10;
    case 1:
        return a.SampleVolume > Limit(a) || a.SampleVolume < 0;
    case 2:
        return a.BackFlowVolume < 0;
    case 3:
        return a.BackFlowVolume > a.SampleVolume;
    case 4:
        // A sum equal to the limit passes: with 5 ml, 4000 + 1000 is accepted and 4000 + 1200
        // fails.
        return Long(a.AirVolume) + Long(a.SampleVolume) > Limit(a) || a.AirVolume < 0;
    case 5:
    case 6:
    case 7:
    case 8:
        return !Speed(a.*(kSpeeds[n - 5].field));
    case 9:
        return a.FlushTime > Limit(a) || a.FlushTime < 0;
    case 10:
        return a.AirDryTime < 0;
    case 11:
        return IsSet(a.HasStandard) && OutsideTray(a, a.StandardTube);
    case 12:
        return IsSet(a.HasStandard) && a.StandardTube == a.BlankTube;
    case 13:
        // Both ends count as sample tubes. When the ending tube is below the starting tube no
        // number can satisfy this, so only check 14 reports that block.
        return IsSet(a.HasStandard) && a.StandardTube >= a.StartingTube && a.StandardTube <= a.EndingTube;
    case 14:
        return IsSet(a.HasStandard) && a.EndingTube < a.StartingTube;
    case 15:
        return OutsideTray(a, a.StartingTube);
    case 16:
        return OutsideTray(a, a.EndingTube);
    case 17:
        return IsSet(a.HasBlank) && OutsideTray(a, a.BlankTube);
    }
    return false;
}

QString Message(int n, const AutosamplerSettings& a)
{
    const QString L = PlainInt(Limit(a));
    const QString max = PlainInt(a.TrayMaxPos);
    switch (n) {
    case 0:
        return QStringLiteral("Syringe volume must be 5 or 10 ml.");
    case 1:
        return QStringLiteral("Sample volume must be between 0 and %1.").arg(L);
    case 2:
        return QStringLiteral("Back Flow Volume must be greater than or equal to 0 ul.");
    case 3:
        return QStringLiteral("Back Flow Volume must be less than or equal to Sample Volume.");
    case 4:
        return QStringLiteral("Air Volume must be a positive and when added to the sample volume be less than %1.")
            .arg(L);
    case 5:
    case 6:
    case 7:
    case 8:
        return QStringLiteral("%1 must be in the range of 0-40.").arg(QLatin1String(kSpeeds[n - 5].name));
    case 9:
        return QStringLiteral("Flush volume must be between 0 and %1.").arg(L);
    case 10:
        return QStringLiteral("Air Dry Time must be greater than or equal to 0.");
    case 11:
        return QStringLiteral("Answer must be between 1 and %1.").arg(max);
    case 12:
        return QStringLiteral("You have the Standards and Blanks coming from the same tube.");
    case 13:
        return QStringLiteral("You have the Standard located in the Sample section.");
    case 14:
        return QStringLiteral("The Ending Tube number is less than the Starting Tube number.");
    case 15:
        return QStringLiteral("The Starting Tube number must be between 1 and %1.").arg(max);
    case 16:
        return QStringLiteral("The Ending Tube number must be between 1 and %1.").arg(max);
    case 17:
        return QStringLiteral("The Blank tube number must be between 1 and %1.").arg(max);
    }
    return QString();
}

ASBox BoxOf(int n)
{
    switch (n) {
    case 0:
        return ASBox::SyringeVolume;
    case 1:
        return ASBox::SampleVolume;
    case 2:
    case 3:
        return ASBox::BackFlow;
    case 4:
        return ASBox::AirVolume;
    case 5:
    case 6:
    case 7:
    case 8:
        return kSpeeds[n - 5].box;
    case 9:
        return ASBox::FlushTime;
    case 10:
        return ASBox::AirDryTime;
    case 11:
    case 12:
    case 13:
        return ASBox::StandardTube;
    case 14:
    case 16:
        return ASBox::EndingTube;
    case 15:
        return ASBox::StartingTube;
    case 17:
        return ASBox::BlankTube;
    }
    return ASBox::SampleVolume;
}

constexpr int kLastCheck = 17;

}  // namespace

ASCheckResult CheckAutosamplerSettings(ASBoxes& boxes)
{
    AutosamplerSettings& a = CurMethod.ASSettings;
    Checker c(boxes);
    // Check n failed: told, and its box marked once `correct` has run.
    const auto check = [&](int n, const std::function<void()>& correct = {}) {
        if (!Fails(n, a))
            return;
        // The message is built before the correction runs, so it describes the block that failed.
        c.Fail(n, Message(n, a), BoxOf(n));
        if (correct)
            correct();
        c.Mark();
    };

    // The syringe first: nothing below may divide by a volume a method file
    // made up.
    check(0);
    // Depends on check 0 alone, so later failures do not hold it back: 5 ml gives 0.6 steps per
    // ul, 10 ml gives 0.3.
    if (!Fails(0, a))
        StepsPerUl = StepsPerUlFor(a.SyringeVolume);

    check(1);
    if (c.result.ok)
        SampleSteps = StepsFor(a.SampleVolume);

    // Negative values are raised to 0 before check 3 compares the back flow with the sample
    // volume.
    check(2, [&] { c.BoxThenField(ASBox::BackFlow, QStringLiteral("0"), a.BackFlowVolume, 0); });
    check(3, [&] { c.BoxThenField(ASBox::BackFlow, PlainInt(a.SampleVolume), a.BackFlowVolume, a.SampleVolume); });
    if (c.result.ok)
        BackFlowSteps = StepsFor(a.BackFlowVolume);

    // Only the air volume is given up. A sample volume already above the limit fails here too,
    // whatever the air volume, and stays as it is.
    check(4, [&] { c.FieldThenBox(ASBox::AirVolume, a.AirVolume, 0); });
    if (c.result.ok)
        AirSteps = StepsFor(a.AirVolume);

    for (int n = 5; n <= 8; ++n) {
        const SpeedCheck& s = kSpeeds[n - 5];
        check(n, [&] { c.BoxThenField(s.box, QStringLiteral("0"), a.*(s.field), 0); });
    }

    check(9, [&] { c.BoxThenField(ASBox::FlushTime, QStringLiteral("0"), a.FlushTime, 0); });
    check(10, [&] { c.FieldThenBox(ASBox::AirDryTime, a.AirDryTime, 0); });

    // The field is not written here because the box's rule may move on from 1, for instance when
    // the blank uses tube 1.
    check(11, [&] { c.BoxOnly(ASBox::StandardTube, QStringLiteral("1")); });
    check(12, [&] { c.FieldThenBox(ASBox::StandardTube, a.StandardTube, Integer(a.StandardTube - 1)); });
    // With samples in 3 to 20, the standard in 7 and the blank in 2, the standard moves to tube 1.
    check(13, [&] { c.FieldThenBox(ASBox::StandardTube, a.StandardTube, Integer(a.BlankTube - 1)); });
    check(14, [&] { c.BoxThenField(ASBox::EndingTube, PlainInt(a.StartingTube), a.EndingTube, a.StartingTube); });

    check(15);
    check(16);
    check(17);

    if (!c.result.ok && !IsSet(ASSetupOpened)) {
        boxes.ShowDialog();
        c.Mark();  // the focus on the box of the last failure, now that the dialog shows
    }
    // Corrected failures still count, so a repaired block passes only when it is checked again.
    return c.result;
}

std::optional<ASCheckFailure> FirstFailedCheck(const AutosamplerSettings& a)
{
    // Stops at the first failure, since later conditions assume corrections that are not made
    // here.
    for (int n = 0; n <= kLastCheck; ++n) {
        if (Fails(n, a))
            return ASCheckFailure{n, Message(n, a), BoxOf(n)};
    }
    return std::nullopt;
}

QString ASCheckMessage(int check, const AutosamplerSettings& a) { return Message(check, a); }

void ComputeStepCounts(const AutosamplerSettings& a)
{
    // Nothing is tested here, and the shared globals are overwritten from whichever block is
    // passed in.
    StepsPerUl = StepsPerUlFor(a.SyringeVolume);
    SampleSteps = StepsFor(a.SampleVolume);
    BackFlowSteps = StepsFor(a.BackFlowVolume);
    AirSteps = StepsFor(a.AirVolume);
}

}  // namespace kobrix

namespace KOB1 {

kobrix::Flag ValidateAutosamplerSettings()
{
    using namespace kobrix;
    if (ASBoxes* boxes = InstalledASBoxes())
        return CheckAutosamplerSettings(*boxes).ok ? True : False;
    ASBoxModel model;
    // Fills the texts without running any box rule, so the checks meet the block unchanged.
    // Corrections outlive this local model because they are stored in CurMethod.
    model.FillFromSettings();
    return CheckAutosamplerSettings(model).ok ? True : False;
}

}  // namespace KOB1
