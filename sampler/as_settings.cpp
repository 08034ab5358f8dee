#include "sampler/as_settings.h"

#include <set>
#include <utility>

#include "core/entry_checks.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/tube_handling.h"

namespace kobrix {

using namespace KOB1;

namespace {

ASBoxes* installed = nullptr;

AutosamplerSettings& S() { return CurMethod.ASSettings; }

// The field a box stores into; nullptr for the option group.
Integer* FieldOf(ASBox box)
{
    AutosamplerSettings& a = S();
    switch (box) {
    case ASBox::SampleVolume:
        return &a.SampleVolume;
    case ASBox::AirVolume:
        return &a.AirVolume;
    case ASBox::BackFlow:
        return &a.BackFlowVolume;
    case ASBox::FlushTime:
        return &a.FlushTime;
    case ASBox::AirDryTime:
        return &a.AirDryTime;
    case ASBox::FillSpeed:
        return &a.FillSpeed;
    case ASBox::DispenseSpeed:
        return &a.DispenseSpeed;
    case ASBox::FillSpeedFlush:
        return &a.FillSpeedFlush;
    case ASBox::DispenseSpeedFlush:
        return &a.DispenseSpeedFlush;
    case ASBox::StartingTube:
        return &a.StartingTube;
    case ASBox::EndingTube:
        return &a.EndingTube;
    case ASBox::StandardTube:
        return &a.StandardTube;
    case ASBox::BlankTube:
        return &a.BlankTube;
    case ASBox::StandardFreq:
        return &a.StandardFreq;
    case ASBox::BlankFreq:
        return &a.BlankFreq;
    case ASBox::THeight1:
    case ASBox::THeight2:
    case ASBox::THeight3:
    case ASBox::THeight9:
    case ASBox::THeight10:
        return &a.ProbeHeight[size_t(HeightIndexOf(box))];
    case ASBox::SyringeVolume:
        return &a.SyringeVolume;
    }
    return nullptr;
}

// ---- one edit: the outermost change and the changes nested in it ---------

int depth = 0;
std::set<std::pair<int, int>> fired;  // (box, rule) that acted in this edit

struct Edit {
    Edit() { ++depth; }
    ~Edit()
    {
        if (--depth == 0)
            fired.clear();
    }
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;
};

// True the first time a rule of a box acts within the edit.
bool Acts(ASBox box, int rule) { return fired.insert({int(box), rule}).second; }

// ---- what a rule does ---------------------------------------------------------

const QString kNonNumeric = QString::fromLatin1(kEntryNonNumeric);
const QString kNotNumeric = QString::fromLatin1(kEntryNumeric);

void Message(const QString& text)
{
    Sys().MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
}
void Beep() { Sys().Beep(); }
QString Whole(long v) { return PlainInt(v); }
Long SyringeLimit() { return Long(S().SyringeVolume) * 1000; }

Integer Saturate(long v)
{
    if (v < -32768)
        return -32768;
    if (v > 32767)
        return 32767;
    return Integer(v);
}

// A rejected value corrected: reported (after a beep when `beepFirst`), the
// correction written into the box (a beep after it when `beepAfter`), then
// into the field, and the box's text selected. The field takes the value
// only while the box still shows the correction: when the box's own rule,
// run nested by the write, rejected it in turn (an exchange cut short), the
// field keeps what that run left, so field and box agree.
void Correct(ASBoxes& boxes, ASBox box, Integer& field, Integer value, const QString& message, bool beepFirst,
             bool beepAfter)
{
    if (beepFirst)
        Beep();
    Message(message);
    const QString text = Whole(value);
    boxes.SetText(box, text);
    if (beepAfter)
        Beep();
    if (boxes.Text(box) == text)
        field = value;
    boxes.SelectAll(box);
}

// Steps 1 to 3 of every box are StoreWholeEntry: the text tested, a number
// rounded (halves to even) and stored at once; a number beyond the 16-bit
// range is Kept (the field keeps its value, `fits` false); not a number: the
// field gets the sentinel.
//
// The common start of the boxes whose non-numeric text is reported with
// `nonNumeric` (after a beep when `beep`) and selected; true when a number
// is in the field.
bool ReadNumber(ASBox box, ASBoxes& boxes, bool beep, const QString& nonNumeric, bool* fits = nullptr)
{
    const EntryStore s = StoreWholeEntry(boxes.Text(box), *FieldOf(box), -1);
    if (s == EntryStore::NotNumber) {
        if (beep)
            Beep();
        Message(nonNumeric);
        boxes.SelectAll(box);
    }
    if (!IsNumberEntry(s))
        return false;
    if (fits)
        *fits = s != EntryStore::Kept;
    return true;
}

// ---- the boxes ------------------------------------------------------------------

void SampleVolumeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::SampleVolume;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = S().SampleVolume;
    const Long limit = SyringeLimit();
    if ((v < 1 || v > limit) && Acts(box, 1)) {
        const QString message =
            QStringLiteral("Answer must be in range of 1 - %1. Please try again.").arg(Whole(limit));
        Correct(boxes, box, v, 1, message, false, true);
    }
    SampleSteps = StepsFor(v);
}

void AirVolumeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::AirVolume;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = S().AirVolume;
    if (v < 0 && Acts(box, 1)) {
        Correct(boxes, box, v, 0, QStringLiteral("Answer must be >= 0.  Please try again."), false, true);
    }
    AirSteps = StepsFor(v);
}

void BackFlowRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::BackFlow;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = S().BackFlowVolume;
    if (v < 0 && Acts(box, 1)) {
        Correct(boxes, box, v, 0, QStringLiteral("Answer must be greater than or equal to 0."), true, true);
    }
    const Integer sample = S().SampleVolume;
    if (v > sample && Acts(box, 2)) {
        const QString message = QStringLiteral("Answer must be less than or equal to %1.").arg(Whole(sample));
        Correct(boxes, box, v, sample, message, true, true);
    }
    BackFlowSteps = StepsFor(v);
}

void FlushTimeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::FlushTime;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = S().FlushTime;
    const Long limit = SyringeLimit();
    if ((v < 0 || v > limit) && Acts(box, 1)) {
        Correct(boxes, box, v, 0, QStringLiteral("Answer must be between 0 and %1.").arg(Whole(limit)), true, false);
    }
}

void AirDryTimeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::AirDryTime;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = S().AirDryTime;
    if (v < 0 && Acts(box, 1)) {
        Message(QStringLiteral("Answer must be greater than or equal to 0."));
        v = 0;
        boxes.SetText(box, Whole(v));
        boxes.SelectAll(box);
    }
}

// Fill speeds beep once, dispense speeds once more after the correction.
void SpeedRule(ASBox box, ASBoxes& boxes, bool secondBeep)
{
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = *FieldOf(box);
    if ((v < 0 || v > MaxSpeedCode) && Acts(box, 1)) {
        Correct(boxes, box, v, 0, QStringLiteral("Answer must be in the range of 0-40."), true, secondBeep);
    }
}

void StartingTubeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::StartingTube;
    if (!ReadNumber(box, boxes, false, kNonNumeric))
        return;
    Integer& v = S().StartingTube;
    CurMethod.StartSampleNumber = v;
    const Integer max = S().TrayMaxPos;
    if ((v < 1 || v > max) && Acts(box, 1)) {
        Message(QStringLiteral("Answer must be in range of 1-%1.").arg(Whole(max)));
        v = 1;
        CurMethod.StartSampleNumber = 1;
        boxes.SetText(box, QStringLiteral("1"));
        boxes.SelectAll(box);
    }
}

void EndingTubeRule(ASBoxes& boxes)
{
    const ASBox box = ASBox::EndingTube;
    Integer& v = S().EndingTube;
    switch (StoreWholeEntry(boxes.Text(box), v, -1)) {
    case EntryStore::Empty:
        return;
    case EntryStore::NotNumber:
        Message(kNonNumeric);
        v = 1;
        boxes.SetText(box, QStringLiteral("1"));
        Beep();
        boxes.SelectAll(box);
        return;
    case EntryStore::Stored:
    case EntryStore::Kept:
        break;
    }
    const Integer max = S().TrayMaxPos;
    if ((v < 1 || v > max) && Acts(box, 1)) {
        Message(QStringLiteral("Answer must be in range of %1-%2.").arg(Whole(S().StartingTube), Whole(max)));
        v = 1;
        boxes.SetText(box, QStringLiteral("1"));
        Beep();
        boxes.SelectAll(box);
    }
}

bool InSamples(Integer tube) { return tube >= S().StartingTube && tube <= S().EndingTube; }

// The standard's and the blank's tube: three rules in turn, each on the
// value as the rules before it (nested runs included) left it.
void TubeRule(ASBox box, ASBoxes& boxes)
{
    const bool standard = box == ASBox::StandardTube;
    if (!ReadNumber(box, boxes, true, kNonNumeric))
        return;
    Integer& v = standard ? S().StandardTube : S().BlankTube;
    const Integer& other = standard ? S().BlankTube : S().StandardTube;
    const Integer max = S().TrayMaxPos;
    if ((v < 1 || v > max) && Acts(box, 1)) {
        Beep();
        Message(QStringLiteral("Answer must be between 1 and %1.").arg(Whole(max)));
        boxes.SetText(box, QStringLiteral("1"));
        if (!standard)
            Beep();
    }
    if (v == other && Acts(box, 2)) {
        Beep();
        Message(QStringLiteral("You have the Standards and Blanks coming from the same tube."));
        v = standard ? Saturate(long(v) - 1) : Saturate(long(other) + 1);
        boxes.SetText(box, Whole(v));
    }
    if (InSamples(v) && Acts(box, 3)) {
        Message(standard ? QStringLiteral("You have the Standard located in the Sample section.")
                         : QStringLiteral("You have the Blank located in the Sample section."));
        v = standard ? Saturate(long(other) - 1) : Saturate(long(other) + 1);
        boxes.SetText(box, Whole(v));
    }
    boxes.SelectAll(box);
}

// The frequencies are reported, never corrected. A number beyond the 16-bit
// range counts as out of range and leaves the field as it was.
void FreqRule(ASBox box, ASBoxes& boxes)
{
    const bool standard = box == ASBox::StandardFreq;
    bool fits = true;
    if (!ReadNumber(box, boxes, !standard, kNotNumeric, &fits))
        return;
    const Integer v = *FieldOf(box);
    const long bound = long(S().EndingTube) - (standard ? S().StandardTube : S().BlankTube);
    if (!fits || v < 0 || v > bound) {
        if (!standard)
            Beep();
        Message(QStringLiteral("Answer must be between 0 and %1. Please try again.").arg(Whole(bound)));
    }
}

// A probe height: every number goes into SelHeight and the height first; a
// height outside 0..146 (or beyond the 16-bit range) becomes 0 in both, the
// box keeping the text typed.
void HeightRule(ASBox box, ASBoxes& boxes)
{
    Integer& h = *FieldOf(box);
    const EntryStore s = StoreWholeEntry(boxes.Text(box), h, 0);
    if (s == EntryStore::NotNumber)
        Message(QStringLiteral("Answer must be numeric."));
    if (!IsNumberEntry(s))
        return;
    const bool fits = s != EntryStore::Kept;
    if (fits)
        SelHeight = h;
    if (!fits || h < 0 || h > 146) {
        Message(QStringLiteral("Range is 0 - 146.  Please try again."));
        h = 0;
        SelHeight = 0;
    }
}

}  // namespace

int HeightIndexOf(ASBox box)
{
    switch (box) {
    case ASBox::THeight1:
        return 1;
    case ASBox::THeight2:
        return 2;
    case ASBox::THeight3:
        return 3;
    case ASBox::THeight9:
        return 9;
    case ASBox::THeight10:
        return 10;
    default:
        return 0;
    }
}

const std::vector<ASBox>& ASTextBoxes()
{
    static const std::vector<ASBox> boxes = {
        ASBox::SampleVolume,   ASBox::AirVolume,      ASBox::BackFlow,     ASBox::FlushTime,
        ASBox::AirDryTime,     ASBox::FillSpeed,      ASBox::DispenseSpeed, ASBox::FillSpeedFlush,
        ASBox::DispenseSpeedFlush, ASBox::StartingTube, ASBox::EndingTube, ASBox::StandardTube,
        ASBox::BlankTube,      ASBox::StandardFreq,   ASBox::BlankFreq,    ASBox::THeight1,
        ASBox::THeight2,       ASBox::THeight3,       ASBox::THeight9,     ASBox::THeight10,
    };
    return boxes;
}

ASBoxes* SetASBoxes(ASBoxes* boxes)
{
    ASBoxes* previous = installed;
    installed = boxes;
    return previous;
}

ASBoxes* InstalledASBoxes() { return installed; }

void ASBoxChanged(ASBox box, ASBoxes& boxes)
{
    Edit edit;
    switch (box) {
    case ASBox::SampleVolume:
        return SampleVolumeRule(boxes);
    case ASBox::AirVolume:
        return AirVolumeRule(boxes);
    case ASBox::BackFlow:
        return BackFlowRule(boxes);
    case ASBox::FlushTime:
        return FlushTimeRule(boxes);
    case ASBox::AirDryTime:
        return AirDryTimeRule(boxes);
    case ASBox::FillSpeed:
    case ASBox::FillSpeedFlush:
        return SpeedRule(box, boxes, false);
    case ASBox::DispenseSpeed:
    case ASBox::DispenseSpeedFlush:
        return SpeedRule(box, boxes, true);
    case ASBox::StartingTube:
        return StartingTubeRule(boxes);
    case ASBox::EndingTube:
        return EndingTubeRule(boxes);
    case ASBox::StandardTube:
    case ASBox::BlankTube:
        return TubeRule(box, boxes);
    case ASBox::StandardFreq:
    case ASBox::BlankFreq:
        return FreqRule(box, boxes);
    case ASBox::THeight1:
    case ASBox::THeight2:
    case ASBox::THeight3:
    case ASBox::THeight9:
    case ASBox::THeight10:
        return HeightRule(box, boxes);
    case ASBox::SyringeVolume:
        return;
    }
}

Single StepsPerUlFor(Integer ml)
{
    if (ml <= 0)
        return 0;
    return Single(3000.0 / double(ml) / 1000.0);
}

void ChooseSyringe(Integer index)
{
    S().SyringeVolume = index;
    StepsPerUl = StepsPerUlFor(index);
}

QString ASBoxModel::Text(ASBox box) const
{
    const auto it = texts_.find(box);
    return it == texts_.end() ? QString() : it->second;
}

void ASBoxModel::SetText(ASBox box, const QString& text)
{
    if (Text(box) == text)
        return;
    texts_[box] = text;
    ASBoxChanged(box, *this);
}

void ASBoxModel::FillFromSettings()
{
    for (ASBox box : ASTextBoxes())
        texts_[box] = Whole(*FieldOf(box));
}

}  // namespace kobrix
