#include "core/autosampler_link.h"

#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/numtext.h"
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

bool SendAutosamplerCommand(const QString& command)
{
    SerialControl& port = Port();
    if (!port.PortOpen()) {
        ConnectAutosampler();
        if (!port.PortOpen())
            return false;
    }
    port.SetInBufferCount(0);
    port.Output(command.toLatin1() + '\r');
    // The first reply: whatever has arrived once anything has.
    QByteArray reply;
    while (reply.isEmpty()) {
        if (!WaitForAnyInput(port))
            return false;
        reply = port.Input();
    }
    if (reply.contains("OK"))
        return true;
    return QueryAutosamplerStatus();
}

bool QueryAutosamplerStatus()
{
    SerialControl& port = Port();
    port.SetInBufferCount(0);
    port.Output(QByteArrayLiteral("Status\r"));
    QByteArray gathered;  // the text since the query, so a split "OK" is seen
    for (;;) {
        if (!WaitForAnyInput(port))
            return false;
        const QByteArray last = port.Input();
        Keep(gathered, last);
        if (gathered.contains("OK") || last.toLower() == "ok: re" || gathered.toLower() == "ok: re")
            return true;
    }
}

QString MoveCommand(float x, float y)
{
    return QStringLiteral("SETM ABSPOS=") + PlainSingle(x) + QLatin1Char(',') + PlainSingle(y);
}

void MoveToPosition(Integer position)
{
    if (position == -1) {
        SendAutosamplerCommand(QStringLiteral("RESET"));
        CurProbeHeight = 0;
        CurPosition = -1;
        return;
    }
    if (position < 0 || position > MaxTrayPos)
        return;
    const TrayPosition& tray = TrayGeometry[size_t(position)];
    CurX = Single(XOffset.toDouble() + double(tray.X));
    CurY = Single(YOffset.toDouble() + double(tray.Y));
    if (CurX > MaxArmX)
        CurX = MaxArmX;
    if (position == CurPosition)
        return;
    SendAutosamplerCommand(MoveCommand(CurX, CurY));
    CurProbeHeight = 0;  // a move raises the probe
    CurPosition = position;
}

void SetProbeHeight(Integer height)
{
    const int from = CurProbeHeight;
    if (height > from)
        SendAutosamplerCommand(QStringLiteral("SET DOWN=") + PlainInt(height - from));
    else if (height < from)
        SendAutosamplerCommand(QStringLiteral("SET UP=") + PlainInt(from - height));
    CurProbeHeight = height;
}

}  // namespace KOB1
