/*
 * Answers each command line with a text and a delay worked out from the simulated travel. Command
 * checks the line against the arm's limits, changes state_ at once, then lets the injected faults
 * alter the reply or its time before it goes to Transmit. Snapshot can therefore show the
 * destination while the reply is still due, and a refused command leaves the state untouched.
 * SetSpeeds, Inject and Snapshot hold mu_ while they touch the shared fields.
 */
#include "sim/autosampler_sim.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

namespace kobrix::sim {

namespace {

constexpr double kMaxX = 302;
constexpr double kMaxY = 181;
constexpr int kMaxDepth = 146;

bool Number(const QByteArray& text, double& value)
{
    // No plus sign, exponent or bare point: "-1.5" passes, "1." and ".5" do not. On failure value
    // keeps what it held.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!re.match(QString::fromLatin1(text)).hasMatch())
        return false;
    value = text.toDouble();
    return true;
}

bool Count(const QByteArray& text, int& value)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    // Six digits at most keep toInt and the depth sum in Command within int.
    if (!re.match(QString::fromLatin1(text)).hasMatch() || text.size() > 6)
        return false;
    value = text.toInt();
    return true;
}

}  // namespace

AutosamplerFault AutosamplerFault::Replying(const QByteArray& text)
{
    AutosamplerFault f = Of(Reply);
    f.text = text;
    return f;
}
AutosamplerFault AutosamplerFault::SplitOKBy(double seconds)
{
    AutosamplerFault f = Of(SplitOK);
    f.seconds = seconds;
    return f;
}
AutosamplerFault AutosamplerFault::Delayed(double seconds)
{
    AutosamplerFault f = Of(Delay);
    f.seconds = seconds;
    return f;
}
AutosamplerFault AutosamplerFault::For(const QByteArray& command) const
{
    // A changed copy is returned, so calls chain: Silent().For("SETM").Times(2).
    AutosamplerFault f = *this;
    f.command = command;
    return f;
}
AutosamplerFault AutosamplerFault::Times(int n) const
{
    AutosamplerFault f = *this;
    f.times = n;
    return f;
}

AutosamplerSimulator::AutosamplerSimulator(const SimOptions& options) : TextCommandDevice(options) {}

void AutosamplerSimulator::SetSpeeds(double armMmPerSecond, double probeUnitsPerSecond,
                                     double settleSeconds)
{
    std::lock_guard<std::mutex> lock(mu_);
    // A speed of zero or less keeps the old one, as Command divides by both speeds.
    if (armMmPerSecond > 0)
        armSpeed_ = armMmPerSecond;
    if (probeUnitsPerSecond > 0)
        probeSpeed_ = probeUnitsPerSecond;
    settle_ = std::max(0.0, settleSeconds);
}

void AutosamplerSimulator::Inject(const AutosamplerFault& fault)
{
    std::lock_guard<std::mutex> lock(mu_);
    faults_.push_back(fault);
}

AutosamplerSimulator::State AutosamplerSimulator::Snapshot() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return state_;
}

void AutosamplerSimulator::Command(const QByteArray& line)
{
    if (halted_)
        return;
    // What the arm does and how long it takes.
    QByteArray reply = "OK\r";
    double time = 0;
    int d = 0;
    if (line == "RESET") {
        time = settle_ + state_.depth / probeSpeed_ +
               std::max(state_.x, state_.y) / armSpeed_;
        state_.x = state_.y = 0;
        state_.depth = 0;
        state_.homed = true;
    } else if (line.startsWith("SETM ABSPOS=")) {
        const QList<QByteArray> xy = line.mid(12).split(',');
        double x = 0, y = 0;
        if (xy.size() != 2 || !Number(xy[0], x) || !Number(xy[1], y)) {
            reply = "ERROR: SYNTAX\r";
        } else if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) {
            reply = "ERROR: OUT OF RANGE\r";
        } else {
            // The probe rises first, then both axes travel together, so only the longer distance
            // counts. From 0,0 at depth 30 to 150,60 with the default speeds: 0.2 + 30/60 +
            // 150/150 = 1.7 s.
            time = settle_ + state_.depth / probeSpeed_ +
                   std::max(std::fabs(x - state_.x), std::fabs(y - state_.y)) / armSpeed_;
            state_.x = x;
            state_.y = y;
            state_.depth = 0;
            ++state_.moves;
        }
    } else if (line.startsWith("SET DOWN=") || line.startsWith("SET UP=")) {
        const bool down = line.startsWith("SET DOWN=");
        if (!Count(line.mid(down ? 9 : 7), d)) {
            reply = "ERROR: SYNTAX\r";
        } else {
            // d is relative: at depth 140, SET DOWN=10 would give 150, which is refused, and the
            // depth stays 140.
            const int to = state_.depth + (down ? d : -d);
            if (to > kMaxDepth) {
                reply = "ERROR: TOO DEEP\r";
            } else if (to < 0) {
                reply = "ERROR: ABOVE TOP\r";
            } else {
                time = settle_ + d / probeSpeed_;
                state_.depth = to;
            }
        }
    } else if (line == "Status") {
        reply = "OK: READY\r";
    } else {
        reply = "ERROR: UNKNOWN COMMAND\r";
    }

    // Faults the test asked for.
    bool silent = false;
    bool split = false;
    double splitPause = 0;
    const auto applies = [&](const AutosamplerFault& f) {
        return f.command.isEmpty() || line.startsWith(f.command);
    };
    // The motion has already been entered in state_, so a silenced or replaced reply still leaves
    // the arm moved.
    for (const AutosamplerFault& f : TakeFaults(faults_, applies)) {
        switch (f.kind) {
        case AutosamplerFault::Silence:
            silent = true;
            break;
        case AutosamplerFault::Reply:
            reply = f.text;
            break;
        case AutosamplerFault::SplitOK:
            split = true;
            splitPause = f.seconds;
            break;
        case AutosamplerFault::Delay:
            time += f.seconds;
            break;
        case AutosamplerFault::Halt:
            // Later commands return at the top of Command, before they can change state_.
            halted_ = true;
            silent = true;
            break;
        }
    }
    if (silent)
        return;
    if (split && reply.size() > 1) {
        // The first byte waits for the motion time; the rest follows after the pause.
        Transmit(reply.left(1), time);
        Transmit(reply.mid(1), splitPause);
    } else {
        Transmit(reply, time);
    }
}

}  // namespace kobrix::sim
