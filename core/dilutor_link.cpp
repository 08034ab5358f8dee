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
// a checksum byte. Ready is read from the status byte of a whole reply, never
// from a byte that merely equals 0x60, and the next query goes out only once
// the replies to what was sent have come (or the line has gone quiet). At the
// wire's pace a query for each burst of bytes would pile up queries faster
// than the device answers them: the device would hear each command late, and
// the ready answers to the old queries would end the polls of the commands
// after it, which would then reach a device still busy.
class ReplyFrames {
  public:
    // Takes one byte; true when it ended a reply frame, whose status byte
    // Status() then gives (-1 for a frame too short to carry one).
    bool Feed(unsigned char byte)
    {
        switch (state_) {
        case State::Between:
            if (byte == 0x02) {  // STX; the 0xFF before it is only synchronisation
                state_ = State::Inside;
                length_ = 0;
                status_ = -1;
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
            return true;
        }
        return false;
    }
    int Complete() const { return complete_; }
    int Status() const { return status_; }

  private:
    static constexpr int kMaxFrame = 64;
    enum class State { Between, Inside, Checksum };
    State state_ = State::Between;
    int length_ = 0;
    int status_ = -1;
    int complete_ = 0;
};

// How long the line may stay quiet while replies are still owed (a reply
// frame takes about 6 ms at 9600 baud); a device that leaves a frame
// unanswered costs this much once. However the bytes keep coming (a noisy
// line), the owed replies are waited for at most kOwedTotalMs in all.
constexpr int kOwedQuietMs = 250;
constexpr int kOwedTotalMs = 1000;

enum class Reply { Busy, Ready, Error, Silent, Lost };

// What a whole reply says: 0x60 is ready with no error; an error code in
// the low four bits ends the command; anything else is not ready yet.
Reply Judge(int status)
{
    if (status == ReadyByte)
        return Reply::Ready;
    if (status >= 0 && (status & 0x0F) != 0)
        return Reply::Error;
    return Reply::Busy;
}

// Reads the replies to the frames sent so far (`owed` in all) after a query
// went out at `asked`, judging each whole one as it ends: Ready or Error as
// soon as one says so; Busy once all have come, or once one has come and the
// line has then stayed quiet kOwedQuietMs (the others are taken as lost), or
// when `limitMs` since the query is over with one come; Silent when none
// has come within `limitMs`.
Reply AwaitReplies(SerialControl& port, ReplyFrames& replies, int owed, const QElapsedTimer& asked,
                   qint64 limitMs)
{
    const int before = replies.Complete();
    QElapsedTimer quiet;
    quiet.start();
    while (replies.Complete() < owed) {
        const bool answered = replies.Complete() > before;
        const qint64 limit =
            answered ? std::min(limitMs, asked.elapsed() + kOwedQuietMs - quiet.elapsed()) : limitMs;
        switch (WaitForAnyInputWithin(port, asked, limit)) {
        case InputWait::Arrived:
            break;
        case InputWait::Lost:
            return Reply::Lost;
        case InputWait::TimedOut:
            return answered ? Reply::Busy : Reply::Silent;
        }
        const QByteArray b = port.Input();
        if (b.isEmpty())
            continue;
        quiet.restart();
        if (replies.Feed(static_cast<unsigned char>(b.at(0)))) {
            const Reply said = Judge(replies.Status());
            if (said != Reply::Busy)
                return said;
        }
    }
    return Reply::Busy;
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
    port.SetInputLen(1);
    const QByteArray query = PumpQuery(device);
    const LinkTimeouts& timing = LinkTiming();
    Reply said;
    do {
        port.Output(query);
        ++owed;
        QElapsedTimer asked;
        asked.start();
        const qint64 limit = std::min<qint64>(timing.pumpReplyMs, timing.pumpReadyMs - since.elapsed());
        said = AwaitReplies(port, replies, owed, asked, limit);
    } while (said == Reply::Busy && since.elapsed() < timing.pumpReadyMs);
    switch (said) {
    case Reply::Lost:
        return false;
    case Reply::Busy:  // only left busy once the ready time is used up
    case Reply::Silent:
        if (since.elapsed() >= timing.pumpReadyMs)
            ReportFault(about + QStringLiteral(" did not report ready after ") + what + QLatin1Char('.'));
        else
            ReportFault(about + QStringLiteral(" did not answer ") + what + QLatin1Char('.'));
        return false;
    default:
        break;
    }
    const int error = replies.Status() & 0x0F;
    // Replies still owed would otherwise be read as the next command's.
    TakeOwedReplies(port, replies, owed);
    if (said == Reply::Ready)
        return true;
    ReportFault(about + QStringLiteral(" reported error %1 after ").arg(error) + what +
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
