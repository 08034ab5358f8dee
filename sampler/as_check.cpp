#include "sampler/as_check.h"

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/tube_handling.h"

namespace kobrix {

using namespace KOB1;

namespace {

class Checker {
  public:
    explicit Checker(ASBoxes& boxes) : boxes_(boxes) {}

    void Fail(int check, const QString& message, ASBox box)
    {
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
        if (boxes_.Text(box) == text)
            field = value;
    }
    // "field <value>, then the box shows it"
    void FieldThenBox(ASBox box, Integer& field, Integer value)
    {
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

}  // namespace

ASCheckResult CheckAutosamplerSettings(ASBoxes& boxes)
{
    AutosamplerSettings& a = CurMethod.ASSettings;
    Checker c(boxes);
    const QString L = PlainInt(Long(a.SyringeVolume) * 1000);
    const Long limit = Long(a.SyringeVolume) * 1000;

    // The syringe first: nothing below may divide by a volume a method file
    // made up.
    if (a.SyringeVolume == 5 || a.SyringeVolume == 10) {
        StepsPerUl = StepsPerUlFor(a.SyringeVolume);
    } else {
        c.Fail(0, QStringLiteral("Syringe volume must be 5 or 10 ml."), ASBox::SyringeVolume);
        c.Mark();
    }

    if (a.SampleVolume > limit || a.SampleVolume < 0) {
        c.Fail(1, QStringLiteral("Sample volume must be between 0 and %1.").arg(L), ASBox::SampleVolume);
        c.Mark();
    }
    if (c.result.ok)
        SampleSteps = StepsFor(a.SampleVolume);

    if (a.BackFlowVolume < 0) {
        c.Fail(2, QStringLiteral("Back Flow Volume must be greater than or equal to 0 ul."), ASBox::BackFlow);
        c.BoxThenField(ASBox::BackFlow, QStringLiteral("0"), a.BackFlowVolume, 0);
        c.Mark();
    }
    if (a.BackFlowVolume > a.SampleVolume) {
        c.Fail(3, QStringLiteral("Back Flow Volume must be less than or equal to Sample Volume."),
               ASBox::BackFlow);
        c.BoxThenField(ASBox::BackFlow, PlainInt(a.SampleVolume), a.BackFlowVolume, a.SampleVolume);
        c.Mark();
    }
    if (c.result.ok)
        BackFlowSteps = StepsFor(a.BackFlowVolume);

    if (Long(a.AirVolume) + Long(a.SampleVolume) > limit || a.AirVolume < 0) {
        c.Fail(4,
               QStringLiteral("Air Volume must be a positive and when added to the sample volume be less than %1.")
                   .arg(L),
               ASBox::AirVolume);
        c.FieldThenBox(ASBox::AirVolume, a.AirVolume, 0);
        c.Mark();
    }
    if (c.result.ok)
        AirSteps = StepsFor(a.AirVolume);

    const struct {
        int check;
        Integer AutosamplerSettings::*field;
        ASBox box;
        const char* name;
    } speeds[] = {
        {5, &AutosamplerSettings::FillSpeed, ASBox::FillSpeed, "Fill Speed (Sample)"},
        {6, &AutosamplerSettings::DispenseSpeed, ASBox::DispenseSpeed, "Dispense Speed (Sample)"},
        {7, &AutosamplerSettings::FillSpeedFlush, ASBox::FillSpeedFlush, "Fill Speed (Flush)"},
        {8, &AutosamplerSettings::DispenseSpeedFlush, ASBox::DispenseSpeedFlush, "Dispense Speed (Flush)"},
    };
    for (const auto& s : speeds) {
        Integer& v = a.*(s.field);
        if (!Speed(v)) {
            c.Fail(s.check, QStringLiteral("%1 must be in the range of 0-40.").arg(QLatin1String(s.name)), s.box);
            c.BoxThenField(s.box, QStringLiteral("0"), v, 0);
            c.Mark();
        }
    }

    if (a.FlushTime > limit || a.FlushTime < 0) {
        c.Fail(9, QStringLiteral("Flush volume must be between 0 and %1.").arg(L), ASBox::FlushTime);
        c.BoxThenField(ASBox::FlushTime, QStringLiteral("0"), a.FlushTime, 0);
        c.Mark();
    }
    if (a.AirDryTime < 0) {
        c.Fail(10, QStringLiteral("Air Dry Time must be greater than or equal to 0."), ASBox::AirDryTime);
        c.FieldThenBox(ASBox::AirDryTime, a.AirDryTime, 0);
        c.Mark();
    }

    const QString max = PlainInt(a.TrayMaxPos);
    const auto outsideTray = [&](Integer tube) { return tube < 1 || tube > a.TrayMaxPos; };
    if (IsSet(a.HasStandard)) {
        if (outsideTray(a.StandardTube)) {
            c.Fail(11, QStringLiteral("Answer must be between 1 and %1.").arg(max), ASBox::StandardTube);
            c.BoxOnly(ASBox::StandardTube, QStringLiteral("1"));
            c.Mark();
        }
        if (a.StandardTube == a.BlankTube) {
            c.Fail(12, QStringLiteral("You have the Standards and Blanks coming from the same tube."),
                   ASBox::StandardTube);
            c.FieldThenBox(ASBox::StandardTube, a.StandardTube, Integer(a.StandardTube - 1));
            c.Mark();
        }
        if (a.StandardTube >= a.StartingTube && a.StandardTube <= a.EndingTube) {
            c.Fail(13, QStringLiteral("You have the Standard located in the Sample section."),
                   ASBox::StandardTube);
            c.FieldThenBox(ASBox::StandardTube, a.StandardTube, Integer(a.BlankTube - 1));
            c.Mark();
        }
        if (a.EndingTube < a.StartingTube) {
            c.Fail(14, QStringLiteral("The Ending Tube number is less than the Starting Tube number."),
                   ASBox::EndingTube);
            c.BoxThenField(ASBox::EndingTube, PlainInt(a.StartingTube), a.EndingTube, a.StartingTube);
            c.Mark();
        }
    }

    if (outsideTray(a.StartingTube)) {
        c.Fail(15, QStringLiteral("The Starting Tube number must be between 1 and %1.").arg(max),
               ASBox::StartingTube);
        c.Mark();
    }
    if (outsideTray(a.EndingTube)) {
        c.Fail(16, QStringLiteral("The Ending Tube number must be between 1 and %1.").arg(max),
               ASBox::EndingTube);
        c.Mark();
    }
    if (IsSet(a.HasBlank) && outsideTray(a.BlankTube)) {
        c.Fail(17, QStringLiteral("The Blank tube number must be between 1 and %1.").arg(max), ASBox::BlankTube);
        c.Mark();
    }

    if (!c.result.ok && !IsSet(ASSetupOpened)) {
        boxes.ShowDialog();
        c.Mark();  // the focus on the box of the last failure, now that the dialog shows
    }
    return c.result;
}

}  // namespace kobrix

namespace KOB1 {

kobrix::Flag ValidateAutosamplerSettings()
{
    using namespace kobrix;
    if (ASBoxes* boxes = InstalledASBoxes())
        return CheckAutosamplerSettings(*boxes).ok ? True : False;
    ASBoxModel model;
    model.FillFromSettings();
    return CheckAutosamplerSettings(model).ok ? True : False;
}

}  // namespace KOB1
