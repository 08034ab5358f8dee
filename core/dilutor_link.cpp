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
// frame: 0xFF, STX, the master address "0", the status and any data, ETX and
// a checksum byte. The poll sends another query whenever the bytes counted
// hold no ready byte, so when the ready byte comes, replies to later queries
// can still be on their way. They are owed to this command and are taken
// before it counts as done; otherwise a late ready byte could end the next
// command's poll before that command has even been carried out.
class ReplyFrames {
  public:
    // Takes one byte; true when it ended a frame whose status carries an
    // error code (the low four bits), which ErrorCode() then gives.
    bool Feed(unsigned char byte)
    {
        switch (state_) {
        case State::Between:
            if (byte == 0x02) {  // STX; the 0xFF before it is only synchronisation
                state_ = State::Inside;
                length_ = 0;
            }
            break;
        case State::Inside:
            if (byte == 0x03) {
                state_ = State::Checksum;
            } else if (++length_ > kMaxFrame) {
                state_ = State::Between;  // no ETX in sight: not a reply
            } else if (length_ == 2) {
                status_ = byte;  // after the address byte
            }
            break;
        case State::Checksum:
            ++complete_;
            state_ = State::Between;
            if (length_ >= 2 && (status_ & 0x0F) != 0) {
                error_ = status_ & 0x0F;
                return true;
            }
            break;
        }
        return false;
    }
    int Complete() const { return complete_; }
    int ErrorCode() const { return error_; }

  private:
    static constexpr int kMaxFrame = 64;
    enum class State { Between, Inside, Checksum };
    State state_ = State::Between;
    int length_ = 0;
    unsigned char status_ = 0;
    int complete_ = 0;
    int error_ = 0;
};

// How long the line may stay quiet while replies are still owed (a reply
// frame takes about 6 ms at 9600 baud); a device that leaves a frame
// unanswered costs this much once. However the bytes keep coming (a noisy
// line), the owed replies are waited for at most kOwedTotalMs in all.
constexpr int kOwedQuietMs = 250;
constexpr int kOwedTotalMs = 1000;

enum class Taken { Nothing, Ready, Error };

// Reads the bytes waiting now, one at a time, through the frame counter.
// A reply frame with an error code ends the reading (Error). With
// `stopAtReady` the reading stops right after a ready byte (Ready); without
// it the other bytes are dropped.
Taken TakeWaiting(SerialControl& port, ReplyFrames& replies, bool stopAtReady)
{
    const int count = port.InBufferCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray b = port.Input();
        if (b.isEmpty())
            break;
        const auto byte = static_cast<unsigned char>(b.at(0));
        if (replies.Feed(byte))
            return Taken::Error;
        if (byte == ReadyByte && stopAtReady)
            return Taken::Ready;
    }
    return Taken::Nothing;
}

// Takes the replies still owed, each to its end, waiting at most
// kOwedQuietMs of silence for the next byte and kOwedTotalMs in all.
void TakeOwedReplies(SerialControl& port, ReplyFrames& replies, int owed)
{
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    while (replies.Complete() < owed && port.PortOpen() && total.elapsed() < kOwedTotalMs) {
        if (port.InBufferCount() == 0) {
            const qint64 left = std::min(kOwedQuietMs - quiet.elapsed(), kOwedTotalMs - total.elapsed());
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

QString DeviceName(Integer device)
{
    switch (device) {
    case 1:
        return QStringLiteral("syringe pump");
    case 3:
        return QStringLiteral("valve");
    default:
        return QStringLiteral("dilutor device %1").arg(device);
    }
}

void ReportFault(const QString& text)
{
    Sys().MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("KOBRIX COMMUNICATION ERROR"));
}

}  // namespace

bool SendPumpCommand(Integer device, const QString& command)
{
    const QByteArray frame = PumpFrame(device, command.toLatin1());
    SerialControl& port = Port();
    if (frame.isEmpty() || !port.PortOpen())
        return false;
    const QString about =
        QStringLiteral("The %1 on %2").arg(DeviceName(device), port.PortLabel());
    const QString what = QStringLiteral("\"%1\"").arg(command);
    BusyPointer busy;  // the pointer for the length of one command
    QElapsedTimer since;  // monotonic: the whole command
    since.start();
    port.SetInBufferCount(0);
    port.Output(frame);
    int owed = 1;  // the command's own reply
    ReplyFrames replies;
    // What has come since the command is dropped, its frames counted.
    port.SetInputLen(1);
    Taken taken = TakeWaiting(port, replies, false);
    const QByteArray query = PumpQuery(device);
    const LinkTimeouts& timing = LinkTiming();
    while (taken != Taken::Error) {
        port.Output(query);
        ++owed;
        QElapsedTimer asked;
        asked.start();
        const qint64 limit = std::min<qint64>(timing.pumpReplyMs, timing.pumpReadyMs - since.elapsed());
        switch (WaitForAnyInputWithin(port, asked, limit)) {
        case InputWait::Arrived:
            break;
        case InputWait::Lost:
            return false;
        case InputWait::TimedOut:
            if (since.elapsed() >= timing.pumpReadyMs)
                ReportFault(about + QStringLiteral(" did not report ready after ") + what + QLatin1Char('.'));
            else
                ReportFault(about + QStringLiteral(" did not answer ") + what + QLatin1Char('.'));
            return false;
        }
        // Only the bytes there at this moment count; a ready byte that comes
        // later is answered by one more query.
        taken = TakeWaiting(port, replies, true);
        if (taken == Taken::Ready) {
            TakeOwedReplies(port, replies, owed);
            return true;
        }
    }
    // Replies still owed would otherwise be read as the next command's.
    TakeOwedReplies(port, replies, owed);
    ReportFault(about + QStringLiteral(" reported error %1 after ").arg(replies.ErrorCode()) + what +
                QLatin1Char('.'));
    return false;
}

void CloseDilutorPort()
{
    SerialControl& port = Port();
    if (port.PortOpen())
        port.SetPortOpen(false);
}

}  // namespace CAVRO1
