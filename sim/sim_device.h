#pragma once
// The common part of the instrument simulators: a raw-mode pseudo-terminal
// whose slave side the program opens as its serial port, a loop that plays
// the device (in its own thread or in a child process), a time scale for the
// device's own durations, optional pacing at 9600 baud, a transcript of what
// was received and sent, and a safety hang-up so that a test never waits
// for ever.
//
// These are test tools of the project; the program never links them.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <deque>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kobrix::sim {

using Clock = std::chrono::steady_clock;

struct SimOptions {
    // Real seconds per device second: 0.02 makes a 30 s read pass in 0.6 s;
    // 0 makes every device duration vanish.
    double timeScale = 1.0;
    // Pacing at the wire rate of 9600 baud, 960 characters a second, in both
    // directions (the device hears a command only once all of it has come
    // down the wire).
    bool pace = false;
    // Real seconds after which the device hangs up (the program's port sees
    // the line lost); 0 = never.
    double safetySeconds = 0;
};

struct TranscriptEntry {
    enum Direction { Received, Sent };
    Direction direction = Received;
    double at = 0;  // real seconds since the start
    QByteArray bytes;
};

// Escapes a byte string for reading: printable ASCII as it is, others as
// <CR>, <LF>, <DEL> or <xx>.
QString Printable(const QByteArray& bytes);

class SimDevice {
  public:
    explicit SimDevice(const SimOptions& options);
    virtual ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // Why the pseudo-terminal or a link could not be made ("" when fine).
    QString Error() const;
    // The device path the program opens (/dev/pts/N).
    QString SlavePath() const { return slavePath_; }
    // Makes folder/COMn a link to the pseudo-terminal (replacing an old
    // entry); the link is removed when the simulator goes.
    bool LinkAs(const QString& folder, int port);

    // Runs the device in a thread of this process, or in a child process
    // (no transcript and no changes after the start then).
    bool Start();
    bool StartProcess();
    // Hangs up and waits for the device loop to end.
    void Stop();
    bool Running() const;

    // Raw bytes to the program, after whatever is queued and a pause of
    // device seconds.
    void SendRaw(const QByteArray& bytes, double pauseSeconds = 0);

    // Hangs up once this many more bytes have come from the program and been
    // taken (a line lost at a known point of the conversation, whatever the
    // machine's speed).
    void HangUpAfterReceiving(int bytes);

    std::vector<TranscriptEntry> Transcript() const;
    QByteArray Received() const;  // every byte from the program, in order
    QByteArray Sent() const;      // every byte to the program, in order
    // Protocol faults of the program seen by the device (stray bytes, bad
    // frames, line ends that do not belong).
    QStringList Violations() const;
    // The transcript as text lines: "<- ..." received, "-> ..." sent.
    QString TranscriptText() const;

    // Removes the transcript and the violations seen so far.
    void ClearTranscript();

    // Device seconds since the start (real seconds over the time scale).
    double DeviceNow() const;

    // The real seconds the device has spent on its work (the pause before a
    // reply, a motion it reports with Working) and on its wire (bytes in
    // either direction, when paced at 9600 baud); `busy` is the union of
    // those spells, an overlap counted once: the least time a program that
    // drives it can take.
    struct BusyReport {
        double work = 0;
        double wire = 0;
        double busy = 0;
    };
    BusyReport Busy() const;

  protected:
    // Called in the device loop with the lock held, once per byte, when the
    // byte has arrived at the device.
    virtual void OnByte(unsigned char byte) = 0;

    // With the lock held: queue bytes to the program after the output queued
    // so far and a pause of device seconds.
    void Transmit(const QByteArray& bytes, double pauseSeconds = 0);
    // With the lock held: run `fn` (lock held) after device seconds.
    void After(double deviceSeconds, std::function<void()> fn);
    // With the lock held: note a protocol fault of the program.
    void Violation(const QString& what);
    // With the lock held: the device is at work for device seconds from the
    // event being handled (a motion whose end it does not answer).
    void Working(double deviceSeconds);
    double TimeScale() const { return options_.timeScale; }
    // With the lock held: when the event being handled took place, and when
    // the output queued so far will have gone down the wire.
    Clock::time_point EventTime() const { return eventTime_; }
    Clock::time_point OutputEnd() const { return tailEnd_; }

    mutable std::mutex mu_;

  private:
    struct Chunk {
        QByteArray bytes;
        int sent = 0;
        Clock::time_point readyAt;
    };

    void Loop();
    void Wake();
    void Record(TranscriptEntry::Direction direction, const QByteArray& bytes, Clock::time_point at);
    Clock::duration Real(double deviceSeconds) const;
    void MarkBusy(Clock::time_point from, Clock::time_point to, bool wire);
    void CloseFds();
    QByteArray Bytes(TranscriptEntry::Direction direction) const;

    SimOptions options_;
    QString error_;
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    QString slavePath_;
    QStringList links_;

    Clock::time_point start_;
    Clock::time_point eventTime_{};  // when the event being handled took place
    bool stop_ = false;
    long hangUpAfter_ = -1;  // bytes still to be received before the hang-up; -1 never
    bool running_ = false;
    std::thread thread_;
    std::thread::id loopThread_;
    int child_ = -1;

    std::deque<std::pair<Clock::time_point, unsigned char>> inbound_;
    Clock::time_point lastInbound_{};
    std::deque<Chunk> outbound_;
    Clock::time_point tailEnd_{};
    Clock::time_point lastByteAt_{};
    bool writeBlocked_ = false;
    std::multimap<Clock::time_point, std::function<void()>> timers_;

    std::vector<TranscriptEntry> transcript_;
    QStringList violations_;
    // Busy spells, neighbours joined as they come.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> busy_;
    Clock::duration work_{};
    Clock::duration wire_{};
};

// A device that takes text commands ended by CR: the line is gathered byte
// by byte, and each finished one is kept and handed to Command. An LF is a
// protocol fault; so is a line of more than 200 characters, which is dropped.
class TextCommandDevice : public SimDevice {
  public:
    using SimDevice::SimDevice;

    // The command lines received, CR dropped.
    QList<QByteArray> Commands() const;

  protected:
    void OnByte(unsigned char byte) final;
    // With the lock held: a command line (CR dropped) has arrived.
    virtual void Command(const QByteArray& line) = 0;

  private:
    QByteArray line_;
    QList<QByteArray> commands_;
};

// Takes the faults for which `applies(fault)` holds out of `faults`, in
// their order, for one use each: a fault injected for n uses is dropped with
// its n-th; one for -1 (or 0) uses stays.
template <typename Fault, typename Applies>
std::vector<Fault> TakeFaults(std::vector<Fault>& faults, Applies applies)
{
    std::vector<Fault> taken;
    for (auto it = faults.begin(); it != faults.end();) {
        if (applies(*it)) {
            taken.push_back(*it);
            if (it->times > 0 && --it->times == 0) {
                it = faults.erase(it);
                continue;
            }
        }
        ++it;
    }
    return taken;
}

// Splits received bytes into lines ended by CR (the CR dropped); an
// unfinished last line is left out.
QList<QByteArray> LinesOf(const QByteArray& bytes);

}  // namespace kobrix::sim
