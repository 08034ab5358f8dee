/*
 * Builds the text commands for the syringe pump and the valve, sends them through the dilutor
 * link, and joins them with arm and probe moves into flushing, drying and emptying sequences.
 * Speeds and heights are read from CurMethod.ASSettings at each call, so the method's settings
 * must be in place before a step starts. Operands pass range checks before they become text, and a
 * refusal or a failed send travels up as false. The sequences chain their steps with short-circuit
 * tests, so their order in an expression is the order on the device.
 */
#include "core/tube_handling.h"

#include <cmath>
#include <limits>

#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"

namespace KOB1 {

using namespace kobrix;

namespace {

constexpr Integer kPump = 1;
constexpr Integer kValve = 3;

const AutosamplerSettings& Settings() { return CurMethod.ASSettings; }

// Returns false every time, so a check can report and fail in one statement.
bool Refuse(const QString& what)
{
    Sys().MsgBox(what + QStringLiteral("; nothing was sent to the dilutor."), vbOKOnly + vbExclamation,
                 QStringLiteral("KOBRIX ERROR"));
    return false;
}

bool SpeedOK(Integer speed)
{
    if (speed >= 0 && speed <= MaxSpeedCode)
        return true;
    return Refuse(QStringLiteral("The pump speed code %1 is outside 0 - %2").arg(speed).arg(MaxSpeedCode));
}

bool StepsOK(Integer steps)
{
    if (steps >= 0 && steps <= FullStroke)
        return true;
    return Refuse(QStringLiteral("The pump step count %1 is outside 0 - %2").arg(steps).arg(FullStroke));
}

bool PortOK(Integer port)
{
    if (port >= 1 && port <= 4)
        return true;
    return Refuse(QStringLiteral("Valve port %1 is outside 1 - 4").arg(port));
}

bool Pump(const QString& command) { return CAVRO1::SendPumpCommand(kPump, command); }

}  // namespace

Integer StepsFor(Integer ul)
{
    const float product = float(ul) * StepsPerUl;  // single precision, as stored
    const double whole = std::floor(double(product));
    // Clamping comes before the cast because converting an out-of-range double to a 16-bit integer
    // is undefined. The negated test also sends a NaN here. Either limit, -32768 or 32767, is
    // later refused by StepsOK.
    if (!(whole >= std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (whole > std::numeric_limits<Integer>::max())
        return std::numeric_limits<Integer>::max();
    return Integer(whole);
}

QString ValveCommand(Integer port) { return QStringLiteral("Y2A") + PlainInt(port) + QLatin1Char('R'); }

QString AspirateCommand(Integer speed, Integer steps)
{
    return QStringLiteral("IS") + PlainInt(speed) + QLatin1Char('P') + PlainInt(steps) + QLatin1Char('R');
}

QString PumpMoveCommand(Integer speed, char mode, Integer steps)
{
    // SignedWidthInt supplies the blank before a non-negative count: speed 10, mode A and 0 steps
    // give "IS10A 0R".
    return QStringLiteral("IS") + PlainInt(speed) + QLatin1Char(mode) + SignedWidthInt(steps) +
           QLatin1Char('R');
}

bool SetValve(Integer port)
{
    if (!PortOK(port))
        return false;
    return CAVRO1::SendPumpCommand(kValve, ValveCommand(port));
}

bool Aspirate(Integer steps)
{
    const Integer speed = Settings().FillSpeed;
    // Short-circuiting shows one box even when both operands are bad.
    if (!SpeedOK(speed) || !StepsOK(steps))
        return false;
    return Pump(AspirateCommand(speed, steps));
}

bool PumpMove(Integer kind, Integer steps)
{
    if (kind != 1 && kind != 2)
        return Refuse(QStringLiteral("Pump move kind %1 is neither 1 nor 2").arg(kind));
    const Integer speed = Settings().DispenseSpeed;
    if (!SpeedOK(speed) || !StepsOK(steps))
        return false;
    return Pump(PumpMoveCommand(speed, kind == 1 ? 'A' : 'D', steps));
}

bool FlushProbe()
{
    const AutosamplerSettings& a = Settings();
    // FlushTime is converted as a volume in ul, not as a duration.
    const Integer steps = StepsFor(a.FlushTime);
    // Every operand first: the flush either starts whole or not at all.
    if (!SpeedOK(a.FillSpeedFlush) || !SpeedOK(a.DispenseSpeedFlush) || !StepsOK(steps))
        return false;
    if (!SetValve(1))
        return false;
    WaitSeconds(1);
    return SetValve(3) &&
           Pump(QStringLiteral("OS") + PlainInt(a.FillSpeedFlush) + QLatin1Char('P') + PlainInt(steps) +
                QLatin1Char('R')) &&
           Pump(QStringLiteral("IS") + PlainInt(a.DispenseSpeedFlush) + QStringLiteral("A0R"));
}

bool AirDry(Integer seconds)
{
    if (!Pump(QStringLiteral("BR")) || !SetValve(2))
        return false;
    WaitSeconds(seconds);
    return SetValve(1);
}

bool DisposeOfSample(Integer disposition, const QString& sampleType)
{
    const AutosamplerSettings& a = Settings();
    // The emptying's speed first: a thrown-away sample is not taken to the
    // rinse station for a pump move that cannot be sent.
    if (!SpeedOK(a.DispenseSpeed))
        return false;
    // The plunger empties before the probe changes height; the other branch must reach the rinse
    // station first.
    if (sampleType == QLatin1String("Sample") && disposition == 2)
        return PumpMove(1, 0) && SetProbeHeight(a.ProbeHeight[3]);
    return MoveToPosition(0) && SetProbeHeight(a.ProbeHeight[1]) && PumpMove(1, 0);
}

void WaitSeconds(Integer seconds)
{
    if (seconds <= 0)
        return;
    Platform& sys = Sys();
    const double end = sys.Uptime() + seconds;
    for (;;) {
        const double left = end - sys.Uptime();
        if (left <= 0)
            return;
        // Rounding up keeps a remainder of 0.0004 s from becoming a zero sleep that spins; it
        // sleeps 1 ms. The loop reads the clock again, so waking early only causes another sleep.
        sys.Sleep(int(std::ceil(left * 1000)));
    }
}

}  // namespace KOB1
