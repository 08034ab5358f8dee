#include "core/dilutor_link.h"

#include <algorithm>

#include <QElapsedTimer>

#include "core/busy_pointer.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/platform.h"
#include "core/serial_port.h"

namespace CAVRO1 {

using namespace kobrix;

namespace {

SerialControl& Port() { return ASPorts().cavrocom; }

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

// Every frame sent (the command and each query) is answered by one reply
// frame: 0xFF, STX, the status and any data, ETX and a checksum byte. The
// poll sends another query whenever the bytes counted hold no ready byte, so
// when the ready byte comes, replies to later queries can still be on their
// way. They are owed to this command and are taken before it counts as done;
// otherwise a late ready byte could end the next command's poll before that
// command has even been carried out.
class ReplyFrames {
  public:
    void Feed(unsigned char byte)
    {
        switch (state_) {
        case State::Between:
            if (byte == 0x02) {  // STX; the 0xFF before it is only synchronisation
                state_ = State::Inside;
                length_ = 0;
            }
            break;
        case State::Inside:
            if (byte == 0x03)
                state_ = State::Checksum;
            else if (++length_ > kMaxFrame)
                state_ = State::Between;  // no ETX in sight: not a reply
            break;
        case State::Checksum:
            ++complete_;
            state_ = State::Between;
            break;
        }
    }
    int Complete() const { return complete_; }

  private:
    static constexpr int kMaxFrame = 64;
    enum class State { Between, Inside, Checksum };
    State state_ = State::Between;
    int length_ = 0;
    int complete_ = 0;
};

// How long the line may stay quiet while replies are still owed (a reply
// frame takes about 6 ms at 9600 baud); a device that leaves a frame
// unanswered costs this much once.
constexpr int kOwedQuietMs = 250;

// Reads the bytes waiting now, one at a time, through the frame counter.
// With `stopAtReady` the reading stops right after a ready byte and true is
// returned; without it every byte is dropped (false).
bool TakeWaiting(SerialControl& port, ReplyFrames& replies, bool stopAtReady)
{
    const int count = port.InBufferCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray b = port.Input();
        if (b.isEmpty())
            break;
        const auto byte = static_cast<unsigned char>(b.at(0));
        replies.Feed(byte);
        if (byte == ReadyByte && stopAtReady)
            return true;
    }
    return false;
}

// Takes the replies still owed, each to its end, waiting at most
// kOwedQuietMs of silence for the next byte.
void TakeOwedReplies(SerialControl& port, ReplyFrames& replies, int owed)
{
    QElapsedTimer quiet;
    quiet.start();
    while (replies.Complete() < owed && port.PortOpen()) {
        if (port.InBufferCount() == 0) {
            const qint64 left = kOwedQuietMs - quiet.elapsed();
            if (left <= 0)
                return;
            port.WaitForInput(int(std::min<qint64>(left, LinkTiming().pollMs)));
            continue;
        }
        const QByteArray b = port.Input();
        if (!b.isEmpty()) {
            replies.Feed(static_cast<unsigned char>(b.at(0)));
            quiet.restart();
        }
    }
}

}  // namespace

bool SendPumpCommand(Integer device, const QString& command)
{
    const QByteArray frame = PumpFrame(device, command.toLatin1());
    SerialControl& port = Port();
    if (frame.isEmpty() || !port.PortOpen())
        return false;
    BusyPointer busy;  // the pointer for the length of one command
    port.SetInBufferCount(0);
    port.Output(frame);
    int owed = 1;  // the command's own reply
    ReplyFrames replies;
    // What has come since the command is dropped, its frames counted.
    port.SetInputLen(1);
    TakeWaiting(port, replies, false);
    const QByteArray query = PumpQuery(device);
    for (;;) {
        port.Output(query);
        ++owed;
        if (!WaitForAnyInput(port))
            return false;
        // Only the bytes there at this moment count; a ready byte that comes
        // later is answered by one more query.
        if (TakeWaiting(port, replies, true)) {
            TakeOwedReplies(port, replies, owed);
            return true;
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
