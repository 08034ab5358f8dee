#pragma once
// The serial-port control: one per link, owned by the window that talks to
// the device (LS50 on the run and check windows, Comm1 and cavrocom on the
// autosampler dialog). It offers the operations the links use and nothing
// else; no receive events, every read polls the count of received characters.
//
// Port n is the device that an entry named "COMn" in the start-up folder
// points to, when there is one, else /dev/ttyS<n-1>. Bytes pass unchanged in
// both directions (QByteArray only; the dilutor frame holds 0xFF and control
// characters).
#include <memory>
#include <QByteArray>
#include <QString>

#include "core/types.h"

class QElapsedTimer;
class QSerialPort;

namespace kobrix {

class SerialControl {
  public:
    SerialControl();
    ~SerialControl();
    SerialControl(const SerialControl&) = delete;
    SerialControl& operator=(const SerialControl&) = delete;

    // Port number, set before opening (changing it while open has no effect
    // until the next open).
    void SetCommPort(Integer port) { commPort_ = port; }
    Integer CommPort() const { return commPort_; }

    // "baud,parity,data bits,stop bits", as "9600,N,8,1". Taken at the next
    // open; applied at once when the port is open.
    void SetSettings(const QString& settings);
    QString Settings() const { return settings_; }

    bool PortOpen() const;
    // Opens (true) or closes (false). Opening fails when the port number is
    // outside 1..4, the device is missing or refuses; the port then stays
    // closed and LastError() tells why, as "COM3 (/dev/ttyS2): ...".
    bool SetPortOpen(bool open);
    QString LastError() const { return lastError_; }

    // Characters returned by one Input: 0 = all of them.
    void SetInputLen(int length) { inputLen_ = length < 0 ? 0 : length; }
    int InputLen() const { return inputLen_; }

    // The receive buffer size the caller asks for; set with the port closed.
    // The control never loses characters whatever the size.
    void SetInBufferSize(int size);
    int InBufferSize() const { return inBufferSize_; }

    // Characters received and not yet taken (what the system holds included).
    int InBufferCount();
    // Writing 0 discards pending input: the control's buffer and what the
    // system still holds. Other values are ignored.
    void SetInBufferCount(int count);

    // Up to InputLen received characters (all of them when it is 0); empty
    // when none has arrived or the port is closed.
    QByteArray Input();
    // Sends the bytes unchanged, in order; returns once they are handed to
    // the system. Nothing is sent on a closed port.
    void Output(const QByteArray& bytes);

    // Blocks until characters arrive or `ms` milliseconds have passed,
    // without using the processor meanwhile. Every wait of the links is made
    // of these short waits. On a closed port it simply sleeps.
    void WaitForInput(int ms);

    // The device went away while the port was open (the line hung up or
    // failed); the port has been closed. Cleared by the next open or close.
    bool Lost() const { return lost_; }

    // The device path that port n stands for in `folder` (the start-up
    // folder with its trailing "/"): folder + "COMn" when such an entry
    // exists (a link to the device), else /dev/ttyS<n-1>. "" outside 1..4.
    static QString DevicePathFor(Integer port, const QString& folder);
    // "COM3 (/dev/ttyS2)": the port and the device it stands for.
    QString PortLabel() const;

  private:
    void Pull();  // moves what the system holds into the control's buffer
    void MarkLost(const QString& why);
    bool HungUp() const;  // the far end has closed the line

    Integer commPort_ = 1;
    QString settings_ = QStringLiteral("9600,N,8,1");
    int inputLen_ = 0;
    int inBufferSize_ = 1024;
    QString lastError_;
    QString device_;
    bool lost_ = false;
    QByteArray buffer_;  // received, not yet taken
    std::unique_ptr<QSerialPort> port_;
};

// The time-out lengths of the links and the length of one short wait on a
// port, in milliseconds. The program runs with the real lengths; tests
// shorten them together with the simulators' time scale.
struct LinkTimeouts {
    int statusReplyMs = 10000;   // a fluorimeter status reply (run, intensity check)
    int fieldSilenceMs = 30000;  // silence within a fluorimeter record
    int pollMs = 10;             // one wait for characters (a wake-up costs processor time)
    // The autosampler answers a command once the arm has done it: its worst
    // motion (probe up from 146, across the whole tray, probe settled) takes
    // a few seconds; 30 s leave room for a slow arm and a "Status" query.
    int armReplyMs = 30000;
    // A dilutor device answers every frame at once (busy or ready); silence
    // this long after a query means it is off or unplugged.
    int pumpReplyMs = 10000;
    // One pump or valve command until ready: the slowest honest case is a
    // full 3000-step stroke at speed code 40 (about 11 minutes).
    int pumpReadyMs = 1200000;
};
LinkTimeouts& LinkTiming();

// The next short wait of a wait with a time-out: the time left of `limitMs`
// since `since` started (at least 1 ms), at most one pollMs.
int NextWait(const QElapsedTimer& since, qint64 limitMs);

// Shows the control's LastError() in an OK box with the exclamation icon and
// the title "KOBRIX COMMUNICATION ERROR".
void ReportPortError(const SerialControl& port);

// Waits without a time-out until at least one character has arrived; true
// then. False at once on a closed port, and when the line is lost while
// waiting: the loss is reported (as ReportPortError) and the port closed.
bool WaitForAnyInput(SerialControl& port);

// The same wait bounded: until `limitMs` have passed on `since` (a started
// monotonic timer). A lost line is reported as above.
enum class InputWait { Arrived, Lost, TimedOut };
InputWait WaitForAnyInputWithin(SerialControl& port, const QElapsedTimer& since, qint64 limitMs);

}  // namespace kobrix
