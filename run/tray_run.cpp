/*
 * Plans a tray run as a list of readings and works out the numbers and texts that go with it.
 * TrayPlanFromState copies the shared KOB1 state once, and the schedule and progress total are
 * both derived from that plan. During the run, NumberTube is called once per tube cycle on the
 * caller's copy of the numbering state, which has to be written back afterwards. The time
 * functions feed one another, from seconds to split fields to panel lines.
 */
#include "run/tray_run.h"

#include <algorithm>
#include <cmath>

#include "core/kob1.h"
#include "sampler/as_check.h"

namespace kobrix {

namespace {

// The probe heights of the settings by their index.
constexpr int kStandardHeight = 2;
constexpr int kTubeHeight = 3;
constexpr int kBackFillHeight = 9;
constexpr int kStandardBFHeight = 10;

QString Two(long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

TrayStep StandardStep(const TrayPlan& plan, TrayPhase phase, bool blank, bool pending)
{
    TrayStep s;
    s.Phase = phase;
    s.Tube = blank ? plan.AS.BlankTube : plan.AS.StandardTube;
    s.Type = blank ? QStringLiteral("Blank") : QStringLiteral("Control");
    s.ExtractHeight = plan.AS.ProbeHeight[kStandardHeight];
    s.AirHeight = plan.AS.ProbeHeight[kStandardBFHeight];
    // Closing and interleaved readings show the ordinary times even while the databases are being
    // built.
    s.Building = phase == TrayPhase::Opening && plan.BuildingDBs;
    s.PuresPendingBefore = pending;
    return s;
}

// Interleaving before `tube`: a whole number of frequencies past the first
// sample tube. A frequency below 1 interleaves nothing.
bool Interleaves(Integer tube, Integer first, Integer freq)
{
    // Strictly past the first sample tube, so none lands directly before it: with first 3 and
    // frequency 3, tubes 6 and 9 qualify but 3 does not. The frequency is tested first, which also
    // keeps the remainder from dividing by zero.
    return freq >= 1 && tube > first && (long(tube) - first) % freq == 0;
}

bool Holds(Integer start, Integer end, Integer tube) { return tube >= start && tube <= end; }

long RangeTubes(const AutosamplerSettings& as)
{
    return std::max(0L, long(as.EndingTube) - long(as.StartingTube) + 1);
}

}  // namespace

TrayPlan TrayPlanFromState()
{
    TrayPlan p;
    p.AS = KOB1::CurMethod.ASSettings;
    p.NumPures = KOB1::CurMethod.NumPures;
    p.PuresPending = IsSet(KOB1::PuresPending);
    p.BuildingDBs = IsSet(KOB1::BuildingDBs);
    return p;
}

Integer FirstSampleTube(const TrayPlan& plan)
{
    // The pures occupy the first NumPures tubes of the range, so a start of 1 with 2 pures puts
    // the first sample in tube 3.
    return Integer(plan.AS.StartingTube + (plan.PuresPending ? plan.NumPures : 0));
}

std::vector<TrayStep> TraySchedule(const TrayPlan& plan)
{
    std::vector<TrayStep> steps;
    const bool hasStandard = IsSet(plan.AS.HasStandard);
    const bool hasBlank = IsSet(plan.AS.HasBlank);
    bool pending = plan.PuresPending;

    // Building the databases takes three opening passes, each reading the control before the
    // blank.
    const int passes = plan.BuildingDBs ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (hasStandard)
            steps.push_back(StandardStep(plan, TrayPhase::Opening, false, pending));
        if (hasBlank)
            steps.push_back(StandardStep(plan, TrayPhase::Opening, true, pending));
    }

    // Taken from the plan and not from `pending`, which changes inside the loop, so the
    // interleaving keeps one fixed origin.
    const Integer first = FirstSampleTube(plan);
    // Counted in a wider type: an ending tube at the top of the range must
    // not wrap the counter.
    for (long tube = plan.AS.StartingTube; tube <= plan.AS.EndingTube; ++tube) {
        const Integer t = Integer(tube);
        // Interleaved readings go in ahead of the tube that triggers them, control first. They can
        // only occur past the first sample tube, by which time `pending` is already false.
        if (hasStandard && Interleaves(t, first, plan.AS.StandardFreq))
            steps.push_back(StandardStep(plan, TrayPhase::Main, false, pending));
        if (hasBlank && Interleaves(t, first, plan.AS.BlankFreq))
            steps.push_back(StandardStep(plan, TrayPhase::Main, true, pending));
        TrayStep s;
        s.Phase = TrayPhase::Main;
        s.Tube = t;
        s.Type = QStringLiteral("Sample");
        if (pending) {
            // The switch happens before PuresPendingBefore is recorded, so the first sample
            // already carries false; the run clears the global PuresPending on that step. If the
            // range ends among the pures, `pending` stays true into the closing steps.
            if (tube >= long(plan.AS.StartingTube) + plan.NumPures)
                pending = false;
            else
                s.Type = QStringLiteral("Pure");
        }
        s.PuresPendingBefore = pending;
        s.ExtractHeight = plan.AS.ProbeHeight[kTubeHeight];
        s.AirHeight = plan.AS.ProbeHeight[kBackFillHeight];
        steps.push_back(s);
    }

    if (hasStandard)
        steps.push_back(StandardStep(plan, TrayPhase::Closing, false, pending));
    if (hasBlank)
        steps.push_back(StandardStep(plan, TrayPhase::Closing, true, pending));
    return steps;
}

QString TrayStartRefusal(const AutosamplerSettings& as)
{
    // The settings check comes first, so its message wins when several conditions fail at once.
    if (const std::optional<ASCheckFailure> f = FirstFailedCheck(as))
        return f->message;
    if (as.EndingTube < as.StartingTube)
        return ASCheckMessage(14, as);
    if (IsSet(as.HasBlank) && Holds(as.StartingTube, as.EndingTube, as.BlankTube))
        return QStringLiteral("You have the Blank located in the Sample section.");
    return QString();
}

QString TubeRangeRefusal(const AutosamplerSettings& as, Integer start, Integer end)
{
    QString what;
    Integer tube = 0;
    // If both tubes lie in the range, only the standard is named.
    if (IsSet(as.HasStandard) && Holds(start, end, as.StandardTube)) {
        what = QStringLiteral("Standard");
        tube = as.StandardTube;
    } else if (IsSet(as.HasBlank) && Holds(start, end, as.BlankTube)) {
        what = QStringLiteral("Blank");
        tube = as.BlankTube;
    } else {
        return QString();
    }
    return QStringLiteral("Tubes %1 - %2 include the %3 in tube %4.  The tube range stays %5 - %6.")
        .arg(start)
        .arg(end)
        .arg(what)
        .arg(tube)
        .arg(as.StartingTube)
        .arg(as.EndingTube);
}

Long TrayProgressTotal(const TrayPlan& plan)
{
    // For 20 tubes with both standard and blank in use, no databases being built, and frequencies
    // 5 and 10, the total is 20 + 2 + 2 + 4 + 2 = 30. It is an estimate: the quotients use the
    // whole range, whereas the schedule counts from the first sample tube.
    const long t = RangeTubes(plan.AS);
    long total = t;
    const long perStandard = plan.BuildingDBs ? 6 : 2;
    if (IsSet(plan.AS.HasStandard))
        total += perStandard;
    if (IsSet(plan.AS.HasBlank))
        total += perStandard;
    if (plan.AS.StandardFreq >= 1)
        total += t / plan.AS.StandardFreq;
    if (plan.AS.BlankFreq >= 1)
        total += t / plan.AS.BlankFreq;
    return Long(total);
}

bool NumberTube(TrayNumbering& state, const QString& type, Integer startSampleNumber)
{
    const bool pure = type == QLatin1String("Pure");
    bool undetermineSlits = false;
    // Counted wide and held at the ends of the range only once done, so that
    // a control's step down and up again comes back to where it was.
    long n = state.CurrentSample;
    // Until a sample has been read, controls and samples restart from the start number. With start
    // 101 and two pures whose numbering is to be reset, an opening control gets 101, the pures 1
    // and 2, and the first sample 101.
    if (IsSet(state.ScanSetupPending)) {
        undetermineSlits = true;
        if (!pure) {
            n = long(startSampleNumber) - 1;
        } else if (IsSet(state.ResetPureNumber)) {
            n = 0;
            state.ResetPureNumber = False;
        }
    } else if (type != QLatin1String("Sample")) {
        // Cancels the increment below, so a control after sample 102 is also numbered 102.
        n -= 1;
    }
    if (!IsSet(state.HoldSampleNumber))
        n += 1;
    state.CurrentSample = Integer(std::clamp(n, -32768L, 32767L));
    // The hold is good for one reading; the next call counts again.
    state.HoldSampleNumber = False;
    return undetermineSlits;
}

ClockHms SplitSeconds(long seconds)
{
    seconds = std::max(0L, seconds);
    ClockHms t;
    t.Hour = int(seconds / 3600);
    t.Minute = int((seconds % 3600) / 60);
    t.Second = int(seconds % 60);
    return t;
}

ClockHms ClockOfDay(double secondsSinceMidnight)
{
    long s = long(std::floor(secondsSinceMidnight));
    // The remainder keeps the sign of its dividend, so a day is added and the remainder taken
    // again: -1 becomes 86399, and 86400 becomes 0.
    s = ((s % 86400) + 86400) % 86400;
    return SplitSeconds(s);
}

QString HmsText(const ClockHms& t)
{
    return Two(t.Hour) + QLatin1Char(':') + Two(t.Minute) + QLatin1Char(':') + Two(t.Second);
}

QString EstimateCompletionTime(const ClockHms& perTube, Long total, Long done, const ClockHms& now)
{
    const long long left = std::max<long long>(0, static_cast<long long>(total) - done);
    // Computed in 64 bits, since tubes times seconds could exceed a 32-bit value.
    const long long remaining =
        left * (3600LL * perTube.Hour + 60LL * perTube.Minute + perTube.Second);
    const long long h = remaining / 3600;
    const long long m = (remaining - 3600 * h) / 60;
    const long long s = remaining - 3600 * h - 60 * m;
    long long hour = now.Hour + h, minute = now.Minute + m, second = now.Second + s;
    // One carry per field is enough, because two values of at most 59 are added. Seconds go first
    // so their carry is seen by the minutes: at 23:50:40 with 10 tubes left at 90 seconds, 15
    // minutes are added, giving 23:65:40, then 24:05:40, shown as 00:05:40.
    if (second > 59) {
        minute += 1;
        second -= 60;
    }
    if (minute > 59) {
        hour += 1;
        minute -= 60;
    }
    // An estimate a day or more ahead still shows a clock time.
    hour %= 24;
    return Two(long(hour)) + QLatin1Char(':') + Two(long(minute)) + QLatin1Char(':') + Two(long(second));
}

QStringList TimeInfoLines(long elapsed, Long done, Long total, const ClockHms& now)
{
    elapsed = std::max(0L, elapsed);
    const ClockHms el = SplitSeconds(elapsed);
    // Before the first reading is counted the time per tube is zero, which avoids a division by
    // zero and makes the estimated completion equal the current time. The division drops
    // fractions, so 100 seconds over 3 readings gives 33.
    const ClockHms perTube = SplitSeconds(done > 0 ? elapsed / done : 0);
    return {
        QStringLiteral("Elapsed Time: ") + HmsText(el) + QStringLiteral("    Completed (") +
            QString::number(done) + QStringLiteral(" / ") + QString::number(total) + QLatin1Char(')'),
        QStringLiteral("Time Per Sample: ") + HmsText(perTube),
        QStringLiteral("Estimated Completion: ") + EstimateCompletionTime(perTube, total, done, now),
        QStringLiteral("Current Time: ") + HmsText(now) + QLatin1Char('.'),
    };
}

}  // namespace kobrix
