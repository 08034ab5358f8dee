#include "core/autosampler_link.h"

#include <QElapsedTimer>

#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/serial_port.h"

namespace KOB1 {

using namespace kobrix;

namespace {

constexpr int kGatherLimit = 256;

SerialControl& Port() { return ASPorts().Comm1; }

void Keep(QByteArray& gathered, const QByteArray& more)
{
    gathered += more;
    if (gathered.size() > kGatherLimit)
        gathered.remove(0, gathered.size() - kGatherLimit);
}

}  // namespace

void ConnectAutosampler()
{
    SerialControl& port = Port();
    port.SetCommPort(Prefs.AutoSampComPort);
    port.SetSettings(QStringLiteral("9600,N,8,1"));
    if (!port.SetPortOpen(true))
        ReportPortError(port);
}

void CloseAutosamplerPort()
{
    SerialControl& port = Port();
    if (port.PortOpen())
        port.SetPortOpen(false);
}

namespace {

// One box for an autosampler that stays silent; the command it did not
// answer is named.
void ReportNoAnswer(const SerialControl& port, const QString& command)
{
    Sys().MsgBox(QStringLiteral("The autosampler on %1 did not answer \"%2\".")
                     .arg(port.PortLabel(), command),
                 vbOKOnly + vbExclamation, QStringLiteral("KOBRIX COMMUNICATION ERROR"));
}

// Waits for characters within the arm's bound on `since`; false when the
// line was lost or the bound passed (both reported).
bool AwaitReply(SerialControl& port, const QElapsedTimer& since, const QString& command)
{
    switch (WaitForAnyInputWithin(port, since, LinkTiming().armReplyMs)) {
    case InputWait::Arrived:
        return true;
    case InputWait::Lost:
        return false;
    case InputWait::TimedOut:
        ReportNoAnswer(port, command);
        return false;
    }
    return false;
}

// The longest pause between two characters of one reply (a character takes
// about 1 ms at 9600 baud; a USB adapter may hold them back up to 16 ms).
constexpr int kReplyGapMs = 20;

// Reads on after `text` to the reply's end: its CR, or a pause of
// kReplyGapMs. At 9600 baud the characters come one by one; a reply judged
// by its first one would want a needless "Status", and the rest of that
// query's reply would then be read as the next command's answer, which
// could count a move as done before the arm had made it. False when the
// line was lost (reported).
bool ReadToEnd(SerialControl& port, QByteArray& text)
{
    while (!text.contains('\r') && text.size() < kGatherLimit) {
        QElapsedTimer gap;
        gap.start();
        switch (WaitForAnyInputWithin(port, gap, kReplyGapMs)) {
        case InputWait::Arrived:
            text += port.Input();
            break;
        case InputWait::Lost:
            return false;
        case InputWait::TimedOut:
            return true;
        }
    }
    return true;
}

// "Status" and its wait; `about` is the command named when it stays silent.
bool StatusQuery(const QString& about)
{
    SerialControl& port = Port();
    port.SetInBufferCount(0);
    port.Output(QByteArrayLiteral("Status\r"));
    QElapsedTimer since;  // monotonic, from the query on
    since.start();
    QByteArray gathered;  // the text since the query, so a split "OK" is seen
    for (;;) {
        if (!AwaitReply(port, since, about))
            return false;
        const QByteArray last = port.Input();
        Keep(gathered, last);
        if (gathered.contains("OK") || last.toLower() == "ok: re" || gathered.toLower() == "ok: re") {
            QByteArray rest = last;  // the rest of this reply is no later command's
            ReadToEnd(port, rest);
            return true;
        }
    }
}

// SendAutosamplerCommand; `sent` tells whether the command went out at all.
bool Send(const QString& command, bool& sent)
{
    sent = false;
    SerialControl& port = Port();
    if (!port.PortOpen()) {
        ConnectAutosampler();
        if (!port.PortOpen())
            return false;
    }
    port.SetInBufferCount(0);
    port.Output(command.toLatin1() + '\r');
    sent = true;
    QElapsedTimer since;
    since.start();
    // The first reply: whatever has arrived once anything has.
    QByteArray reply;
    while (reply.isEmpty()) {
        if (!AwaitReply(port, since, command))
            return false;
        reply = port.Input();
    }
    if (!ReadToEnd(port, reply))
        return false;
    if (reply.contains("OK"))
        return true;
    return StatusQuery(command);
}

// An arm command that moves the probe: answered, its depth is known again;
// sent but not answered, whether it was carried out is not known.
bool SendArmCommand(const QString& command, bool& sent)
{
    const bool done = Send(command, sent);
    if (done)
        ProbeDepthUnknown = false;
    else if (sent)
        ProbeDepthUnknown = true;
    return done;
}

}  // namespace

bool SendAutosamplerCommand(const QString& command)
{
    bool sent = false;
    return Send(command, sent);
}

bool QueryAutosamplerStatus() { return StatusQuery(QStringLiteral("Status")); }

QString MoveCommand(float x, float y)
{
    // The arm reads plain decimals only, never an exponent.
    return QStringLiteral("SETM ABSPOS=") + DecimalSingle(x) + QLatin1Char(',') + DecimalSingle(y);
}

bool MoveArmTo(float x, float y)
{
    bool sent = false;
    const bool done = SendArmCommand(MoveCommand(x, y), sent);
    if (sent)
        CurProbeHeight = 0;  // a move raises the probe
    return done;
}

void TrayPlace(Integer position, Single& x, Single& y)
{
    if (position < 0 || position > MaxTrayPos)
        return;
    const TrayPosition& tray = TrayGeometry[size_t(position)];
    x = Single(XOffset.toDouble() + double(tray.X));
    y = Single(YOffset.toDouble() + double(tray.Y));
    if (x > MaxArmX)
        x = MaxArmX;
}

bool MoveToPosition(Integer position)
{
    if (position == -1) {
        bool sent = false;
        const bool done = SendArmCommand(QStringLiteral("RESET"), sent);
        CurProbeHeight = 0;
        CurPosition = -1;
        return done;
    }
    if (position < 0 || position > MaxTrayPos)
        return false;
    Single x = 0;
    Single y = 0;
    TrayPlace(position, x, y);
    // The arm refuses a place outside its travel, and the "Status" after its
    // refusal would count the move as done.
    if (!(x >= 0 && y >= 0 && y <= MaxArmY)) {
        Sys().MsgBox(QStringLiteral("Tray position %1 lies at X %2, Y %3 mm, outside the arm's travel "
                                    "(X 0 - %4, Y 0 - %5); the arm was not moved.")
                         .arg(position)
                         .arg(PlainSingle(x), PlainSingle(y), PlainSingle(MaxArmX), PlainSingle(MaxArmY)),
                     vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
        CurPosition = -1;
        return false;
    }
    CurX = x;
    CurY = y;
    if (position == CurPosition)
        return true;
    const bool done = MoveArmTo(CurX, CurY);
    // Where an unanswered move left the arm is not known: the next move is
    // sent whatever it aims at.
    CurPosition = done ? position : Integer(-1);
    return done;
}

bool SetProbeHeight(Integer height)
{
    if (height < 0 || height > MaxProbeHeight) {
        Sys().MsgBox(QStringLiteral("Probe height %1 is outside the range 0 - %2; the probe was not moved.")
                         .arg(height)
                         .arg(MaxProbeHeight),
                     vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
        return false;
    }
    // A difference counted from a depth the probe may not be at could drive
    // it into the tube's bottom: the probe is raised first, by a move to
    // where the arm is meant to be.
    if (ProbeDepthUnknown && !MoveArmTo(CurX, CurY)) {
        CurPosition = -1;
        return false;
    }
    const int from = CurProbeHeight;
    bool done = true;
    bool sent = false;
    if (height > from)
        done = SendArmCommand(QStringLiteral("SET DOWN=") + PlainInt(height - from), sent);
    else if (height < from)
        done = SendArmCommand(QStringLiteral("SET UP=") + PlainInt(from - height), sent);
    if (done)
        CurProbeHeight = height;
    else
        CurPosition = -1;  // the next move, which raises the probe, puts the arm state right
    return done;
}

}  // namespace KOB1
