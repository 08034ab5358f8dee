#include "core/dilutor_link.h"

#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/platform.h"
#include "core/serial_port.h"

namespace CAVRO1 {

using namespace kobrix;

namespace {

SerialControl& Port() { return ASPorts().cavrocom; }

// The busy pointer for the length of one command.
struct BusyPointer {
    BusyPointer() { Sys().SetBusy(true); }
    ~BusyPointer() { Sys().SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

QByteArray PumpFrame(Integer device, const QByteArray& command)
{
    if (device < 1 || device > 3)
        return QByteArray();
    QByteArray frame;
    frame.reserve(command.size() + 6);
    frame += char(0xFF);
    frame += char(0x02);
    frame += char('0' + device);
    frame += char(0x31);
    frame += command;
    frame += char(0x03);
    unsigned char sum = 0;
    for (int i = 1; i < frame.size(); ++i)
        sum ^= static_cast<unsigned char>(frame.at(i));
    frame += char(sum);
    return frame;
}

QByteArray PumpQuery(Integer device) { return PumpFrame(device, QByteArrayLiteral("Q")); }

bool OpenDilutorPort()
{
    SerialControl& port = Port();
    port.SetCommPort(KOB1::Prefs.DilComPort);
    if (!port.SetPortOpen(true)) {
        ReportPortError(port);
        return false;
    }
    return SendPumpCommand(1, QStringLiteral("ZR")) && SendPumpCommand(3, QStringLiteral("Z4R"));
}

namespace {
// How long the line must stay quiet after a ready byte before the command
// counts as done (a reply frame takes about 6 ms at 9600 baud).
constexpr int kQuietMs = 30;

// A query sent while the reply to the one before was still arriving is
// answered too, after the ready byte has been seen. Those late replies are
// taken here, so that their ready byte cannot end the next command's poll
// before that command has even been carried out.
void TakeLateReplies(SerialControl& port)
{
    for (;;) {
        port.WaitForInput(kQuietMs);
        if (!port.PortOpen() || port.InBufferCount() == 0)
            return;
        port.SetInBufferCount(0);
    }
}
}  // namespace

bool SendPumpCommand(Integer device, const QString& command)
{
    const QByteArray frame = PumpFrame(device, command.toLatin1());
    SerialControl& port = Port();
    if (frame.isEmpty() || !port.PortOpen())
        return false;
    BusyPointer busy;
    port.SetInBufferCount(0);
    port.Output(frame);
    port.SetInBufferCount(0);
    port.SetInputLen(1);
    const QByteArray query = PumpQuery(device);
    for (;;) {
        port.Output(query);
        if (!WaitForAnyInput(port))
            return false;
        // Only the bytes there at this moment count; a ready byte that comes
        // later is answered by one more query.
        const int count = port.InBufferCount();
        for (int i = 0; i < count; ++i) {
            const QByteArray b = port.Input();
            if (!b.isEmpty() && static_cast<unsigned char>(b.at(0)) == ReadyByte) {
                TakeLateReplies(port);
                return true;
            }
        }
    }
}

void CloseDilutorPort()
{
    SerialControl& port = Port();
    if (port.PortOpen())
        port.SetPortOpen(false);
}

}  // namespace CAVRO1
