/*
 * Plays a pump at address "1" and a valve at address "3" that share one serial line. OnByte
 * gathers a frame byte by byte and checks it, FrameDone answers a query or has RunPump or RunValve
 * carry out the command, and Answer lets the injected faults change the reply before sending it. A
 * motion exists only as a busy-until time: position, port and speed take their final values as
 * soon as the command is accepted. Every complete frame is recorded for the tests, even one that
 * is then refused.
 */
#include "sim/dilutor_sim.h"

#include <cmath>

namespace kobrix::sim {

namespace {

// A status byte is one of these two values with an error code in its low four bits: ready with an
// invalid operand is 0x60 | 3 = 0x63.
constexpr unsigned char kBusy = 0x40;
constexpr unsigned char kReady = 0x60;
constexpr unsigned char kCommandOverflow = 15;
constexpr int kInvalidCommand = 2;
constexpr int kInvalidOperand = 3;
constexpr int kNotInitialised = 7;
constexpr int kStroke = 3000;

struct Token {
    char letter = 0;
    bool hasNumber = false;
    long number = 0;
};

// "IS10A 0R" -> I, S10, A0, R. False on anything else than letters and
// numbers (blanks allowed before a number).
bool Tokens(const QByteArray& text, std::vector<Token>& out)
{
    int i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c < 'A' || c > 'Z')
            return false;
        Token t;
        t.letter = c;
        ++i;
        // j skips the blanks and k the digits after them. In "A 0R" the A finds one blank and one
        // digit, becomes A0, and scanning goes on at R.
        int j = i;
        while (j < text.size() && text[j] == ' ')
            ++j;
        int k = j;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9')
            ++k;
        if (k > j) {
            // The limit of six digits keeps toLong and the position sums in RunPump well within
            // range.
            if (k - j > 6)
                return false;
            t.hasNumber = true;
            t.number = text.mid(j, k - j).toLong();
            i = k;
        } else if (j > i) {
            return false;  // blanks not followed by a number
        }
        out.push_back(t);
    }
    return true;
}

// Carries out a command text, which must end with R, on a copy of a
// device's state: `step(token, next, time)` takes the tokens before the R
// one by one, adds their motion time and returns an error code (0 fine);
// nothing but Z is taken before initialisation. Once every token is taken
// the copy becomes the state and `seconds` the motion time (0 is returned);
// on the first error the state keeps all but its error code, and the
// status "ready with that error" is returned.
template <typename State, typename Step>
unsigned char Run(State& state, const QByteArray& text, double& seconds, Step step)
{
    std::vector<Token> tokens;
    // The error is also kept in the state, so later queries go on reporting it until a command
    // succeeds.
    if (!Tokens(text, tokens) || tokens.empty() || tokens.back().letter != 'R') {
        state.error = kInvalidCommand;
        return kReady | kInvalidCommand;
    }
    State next = state;
    next.error = 0;
    double time = 0;
    // The final R is not passed to step, so a lone "R" succeeds, takes no time and clears the
    // error. An R further forward does reach step, which does not know it.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Initialisation is looked up in the copy, so "ZA100R" works on a fresh pump. "ZA4000R"
        // fails at its second token, and the pump then stays uninitialised with error 3.
        const int error = t.letter != 'Z' && !next.initialized ? kNotInitialised : step(t, next, time);
        if (error) {
            state.error = error;
            return kReady | error;
        }
    }
    state = next;
    seconds = time;
    return 0;
}

}  // namespace

DilutorFault DilutorFault::SplitAt(int at, double seconds)
{
    DilutorFault f = Of(Split);
    f.at = at;
    f.seconds = seconds;
    return f;
}
DilutorFault DilutorFault::HeldAt(int at)
{
    DilutorFault f = Of(Held);
    f.at = at;
    return f;
}
DilutorFault DilutorFault::WithStatus(unsigned char status)
{
    DilutorFault f = Of(Status);
    f.status = status;
    return f;
}
DilutorFault DilutorFault::Noise(double everySeconds)
{
    DilutorFault f = Of(Chatter);
    f.seconds = everySeconds;
    return f;
}
DilutorFault DilutorFault::ToDevice(int device) const
{
    DilutorFault f = *this;
    f.device = device;
    return f;
}
DilutorFault DilutorFault::OnCommands() const
{
    // Answer compares queries with the kind of frame, so the copy hits replies to commands and
    // leaves status queries alone.
    DilutorFault f = *this;
    f.queries = false;
    return f;
}
DilutorFault DilutorFault::Times(int n) const
{
    DilutorFault f = *this;
    f.times = n;
    return f;
}
DilutorFault DilutorFault::Skipping(int answers) const
{
    DilutorFault f = *this;
    f.skip = answers;
    return f;
}

DilutorSimulator::DilutorSimulator(const SimOptions& options) : SimDevice(options) {}

unsigned char DilutorSimulator::Checksum(const QByteArray& fromStxToEtx)
{
    // Exclusive-or of all bytes from STX to ETX; the 0xFF ahead of them is not part of it.
    unsigned char sum = 0;
    for (char c : fromStxToEtx)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

double DilutorSimulator::StrokeSeconds(int speed)
{
    // Each speed step makes a full stroke 17 % longer: 1.25 s at speed 0, about 6 s at speed 10. A
    // negative speed counts as 0.
    return 1.25 * std::pow(1.17, speed < 0 ? 0 : speed);
}

void DilutorSimulator::Inject(const DilutorFault& fault)
{
    std::lock_guard<std::mutex> lock(mu_);
    faults_.push_back(fault);
}

QList<DilutorSimulator::Frame> DilutorSimulator::Frames() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return frames_;
}

QList<QByteArray> DilutorSimulator::Commands(int address) const
{
    std::lock_guard<std::mutex> lock(mu_);
    QList<QByteArray> out;
    // Frames with a bad checksum and commands refused while busy are listed too, since OnByte
    // records a frame before judging it.
    for (const Frame& f : frames_)
        if (f.address == address && f.command != "Q")
            out << f.command;
    return out;
}

int DilutorSimulator::Queries(int address) const
{
    std::lock_guard<std::mutex> lock(mu_);
    int n = 0;
    for (const Frame& f : frames_)
        if (f.address == address && f.command == "Q")
            ++n;
    return n;
}

DilutorSimulator::PumpState DilutorSimulator::Pump() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return pump_;
}

DilutorSimulator::ValveState DilutorSimulator::Valve() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return valve_;
}

int DilutorSimulator::Overruns() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return overruns_;
}

double DilutorSimulator::BusyUntil(int device) const
{
    std::lock_guard<std::mutex> lock(mu_);
    return device == 1 ? pumpBusyUntil_ : valveBusyUntil_;
}

void DilutorSimulator::OnByte(unsigned char byte)
{
    switch (rx_) {
    case Rx::Idle:
        if (byte == 0xFF) {
            rx_ = Rx::Stx;
            // Taken at the first synchronisation byte, to tell below whether the frame began
            // before the last query reply had gone out. Further 0xFF bytes do not move it.
            frameStart_ = EventTime();
        }
        else
            Violation(QStringLiteral("stray byte %1 outside a frame").arg(byte, 2, 16, QLatin1Char('0')));
        return;
    case Rx::Stx:
        if (byte == 0x02) {
            frame_ = QByteArray(1, char(0x02));
            rx_ = Rx::Address;
        } else if (byte != 0xFF) {
            Violation(QStringLiteral("no STX after the synchronisation byte"));
            rx_ = Rx::Idle;
        }
        return;
    case Rx::Address:
        frame_ += char(byte);
        rx_ = Rx::Sequence;
        return;
    case Rx::Sequence:
        // A wrong sequence byte is reported, but the frame is still gathered and answered.
        if (byte != '1')
            Violation(QStringLiteral("sequence byte %1, not \"1\"").arg(byte, 2, 16, QLatin1Char('0')));
        frame_ += char(byte);
        rx_ = Rx::Data;
        return;
    case Rx::Data:
        frame_ += char(byte);
        if (byte == 0x03)
            rx_ = Rx::Checksum;
        else if (frame_.size() > 64) {
            Violation(QStringLiteral("frame without ETX"));
            rx_ = Rx::Idle;
        }
        return;
    case Rx::Checksum: {
        rx_ = Rx::Idle;
        Frame f;
        f.address = static_cast<unsigned char>(frame_[1]);
        // The frame holds STX, address, sequence, data, ETX, so four bytes are not data. A query
        // is 02 31 31 51 03: five bytes, of which mid(3, 1) gives "Q".
        f.command = frame_.mid(3, frame_.size() - 4);
        f.checksumOK = Checksum(frame_) == byte;
        frames_ << f;
        if (frameStart_ < queryReplyEnd_)
            ++overruns_;
        // This comes before the checksum test, so even a damaged frame releases the held reply,
        // and always ahead of that frame's own answer.
        if (!held_.isEmpty()) {  // a held reply goes out once a frame has come
            Transmit(held_);
            held_.clear();
        }
        if (!f.checksumOK) {
            Violation(QStringLiteral("bad checksum %1 on \"%2\"")
                          .arg(byte, 2, 16, QLatin1Char('0'))
                          .arg(QString::fromLatin1(f.command)));
            return;
        }
        FrameDone();
        return;
    }
    }
}

void DilutorSimulator::FrameDone()
{
    const Frame& f = frames_.back();
    // The address is an ASCII digit, so "3" becomes 3.
    const int device = f.address - '0';
    if (device != 1 && device != 3)
        return;  // nothing answers at this address
    const double now = DeviceNow();
    const bool query = f.command == "Q";
    unsigned char status = 0;
    if (query) {
        const bool busy = now < (device == 1 ? pumpBusyUntil_ : valveBusyUntil_);
        // The stored error is reported during a motion as well as after it, and asking does not
        // clear it.
        status = (busy ? kBusy : kReady) | (device == 1 ? pump_.error : valve_.error);
    } else if (now < (device == 1 ? pumpBusyUntil_ : valveBusyUntil_)) {
        // The device takes no command while it moves: refused with its
        // overflow error, the motion going on.
        Violation(QStringLiteral("command while busy: \"%1\" to device %2")
                      .arg(QString::fromLatin1(f.command))
                      .arg(device));
        // This error goes only into the reply; it is not stored, so a following query does not
        // show it.
        status = kBusy | kCommandOverflow;
    } else {
        double seconds = 0;
        status = device == 1 ? RunPump(f.command, seconds) : RunValve(f.command, seconds);
        // Run returns 0 on success and ready with an error otherwise, so only an accepted command
        // starts the busy time. Its reply says busy even when the motion takes 0 s.
        if ((status & 0x0F) == 0) {
            (device == 1 ? pumpBusyUntil_ : valveBusyUntil_) = now + seconds;
            Working(seconds);
            status = kBusy;  // a motion command is answered busy
        }
    }
    Answer(device, query, status);
}

void DilutorSimulator::Answer(int device, bool query, unsigned char status)
{
    bool silent = false;
    double noiseEvery = 0;
    int splitAt = -1;
    double splitPause = 0;
    int holdAt = -1;
    const auto applies = [&](DilutorFault& f) {
        if ((f.device != 0 && f.device != device) || f.queries != query)
            return false;
        // Only answers that match the device and the kind of frame are counted: with skip 2, two
        // of them pass and the third is hit.
        if (f.skip > 0) {
            --f.skip;
            return false;
        }
        return true;
    };
    // The command has already been carried out, so these faults change what the program hears, not
    // what the device did.
    for (const DilutorFault& f : TakeFaults(faults_, applies)) {
        switch (f.kind) {
        case DilutorFault::StaysBusy:
            status = kBusy | (status & 0x0F);
            break;
        case DilutorFault::Split:
            splitAt = f.at;
            splitPause = f.seconds;
            break;
        case DilutorFault::Silence:
            silent = true;
            break;
        case DilutorFault::Status:
            status = f.status;
            break;
        case DilutorFault::Chatter:
            // An interval of zero or less would make Chatter reschedule itself without pause, so
            // it becomes 1 s.
            noiseEvery = f.seconds > 0 ? f.seconds : 1;
            break;
        case DilutorFault::Held:
            holdAt = f.at;
            break;
        }
    }
    // Silence wins over every other fault taken for this answer; chatter is not started either.
    if (silent)
        return;
    QByteArray body;
    body += char(0x02);
    body += '0';
    body += char(status);
    body += char(0x03);
    // Six bytes in all; a plain busy reply is FF 02 30 40 03 71. Cuts at 0 to 5 therefore take
    // effect, while a larger one sends the reply whole. Holding goes before splitting.
    const QByteArray reply = QByteArray(1, char(0xFF)) + body + char(Checksum(body));
    if (holdAt >= 0 && holdAt < reply.size()) {
        if (holdAt > 0)
            Transmit(reply.left(holdAt));
        held_ = reply.mid(holdAt);
    } else if (splitAt >= 0 && splitAt < reply.size()) {
        Transmit(reply.left(splitAt));
        Transmit(reply.mid(splitAt), splitPause);
    } else {
        Transmit(reply);
    }
    // A held reply has no known end yet, so it leaves the overrun mark where it was.
    if (query && holdAt < 0)
        queryReplyEnd_ = OutputEnd();
    if (noiseEvery > 0)
        After(noiseEvery, [this, noiseEvery] { Chatter(noiseEvery); });
}

void DilutorSimulator::Chatter(double everySeconds)
{
    Transmit(QByteArray(1, '\0'));
    // Each byte schedules the next, so the noise goes on by itself once started.
    After(everySeconds, [this, everySeconds] { Chatter(everySeconds); });
}

unsigned char DilutorSimulator::RunPump(const QByteArray& text, double& seconds)
{
    return Run(pump_, text, seconds, [](const Token& t, PumpState& next, double& time) {
        // Worked out afresh for each token, so an S counts from the token after it. On an
        // initialised pump at 0, "S0P1200R" moves at 3000 / 1.25 = 2400 steps a second and takes
        // 0.5 s.
        const double stepsPerSecond = kStroke / StrokeSeconds(next.speed);
        int error = 0;
        switch (t.letter) {
        case 'Z':
            // The way back to 0 is timed at speed 10, whatever speed was set before: from 1500 it
            // takes about 1 + 3 = 4 s.
            time += 1.0 + next.position / (kStroke / StrokeSeconds(10));
            next.initialized = true;
            next.position = 0;
            next.valve = 'I';
            next.speed = 10;
            break;
        case 'I':
        case 'O':
        case 'B':
            if (t.hasNumber)
                error = kInvalidOperand;
            else if (next.valve != t.letter) {
                next.valve = t.letter;
                time += 0.25;
            }
            break;
        case 'S':
            if (!t.hasNumber || t.number > 40)
                error = kInvalidOperand;
            else
                next.speed = int(t.number);
            break;
        case 'P':
        case 'D':
        case 'A': {
            if (!t.hasNumber) {
                error = kInvalidOperand;
                break;
            }
            // P adds to the position, D subtracts from it, A names it outright. At 1000, P500
            // leads to 1500, but D1200 would lead to -200 and is refused.
            const long to = t.letter == 'P'   ? next.position + t.number
                            : t.letter == 'D' ? next.position - t.number
                                              : t.number;
            if (to < 0 || to > kStroke) {
                error = kInvalidOperand;
                break;
            }
            time += std::abs(to - next.position) / stepsPerSecond;
            next.position = int(to);
            break;
        }
        default:
            error = kInvalidCommand;
        }
        return error;
    });
}

unsigned char DilutorSimulator::RunValve(const QByteArray& text, double& seconds)
{
    return Run(valve_, text, seconds, [](const Token& t, ValveState& next, double& time) {
        int error = 0;
        switch (t.letter) {
        case 'Z':
            if (t.hasNumber && t.number != 4)
                error = kInvalidOperand;
            // These changes are made even after a wrong operand, but they touch only the copy,
            // which Run then drops.
            next.initialized = true;
            next.port = 1;
            time += 1.0;
            break;
        case 'Y':
            // Y needs a number but changes nothing and takes no time.
            if (!t.hasNumber)
                error = kInvalidOperand;
            break;
        case 'A':
            if (!t.hasNumber || t.number < 1 || t.number > 4)
                error = kInvalidOperand;
            else if (next.port != t.number) {
                // A turn takes 0.3 s however far apart the ports are; asking for the present port
                // takes none.
                time += 0.3;
                next.port = int(t.number);
            }
            break;
        default:
            error = kInvalidCommand;
        }
        return error;
    });
}

}  // namespace kobrix::sim
