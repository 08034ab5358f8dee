#pragma once
// The dilutor station as the program meets it: a syringe pump (address "1")
// and a 4-port valve (address "3") on one line, framed commands
//   0xFF, STX, address, sequence, command text, ETX, XOR of STX .. ETX
// each answered by a frame 0xFF, STX, "0", status, ETX, checksum. The status
// byte is 0x40 busy or 0x60 ready, plus an error code (2 invalid command,
// 3 invalid operand, 7 not initialised, 15 command while busy). A motion
// command is answered busy; the query "Q" is answered ready only once the
// motion time has passed. A command that comes while its device is still
// moving is refused (busy with error 15, the motion going on) and noted.
//
// Pump commands: Z (initialise), I / O / B (input, output, bypass valve),
// S n (speed code 0..40), P n (pick up), D n (dispense), A n (absolute
// position 0..3000), R (run). Valve: Z4 (initialise), Y n, A n (port 1..4),
// R. Blanks before a number are allowed (A 0).
#include <QByteArray>
#include <QList>

#include "sim/sim_device.h"

namespace kobrix::sim {

struct DilutorFault {
    enum Kind {
        StaysBusy,  // queries answered busy whatever the motion (`times` queries; -1 for ever)
        Split,      // the reply split after `at` bytes with a pause of `seconds`
                    // (at 0: the whole reply `seconds` late)
        Silence,    // no reply
        Status,     // the reply carries `status`
        Chatter,    // after the reply the line brings a noise byte 0x00 every
                    // `seconds`, for as long as the device runs
        Held,       // the reply's bytes from `at` on are held until the device
                    // has heard its next frame (then sent before that frame's answer)
    };
    Kind kind = StaysBusy;
    int device = 0;        // 1 pump, 3 valve; 0 = either
    bool queries = true;   // applies to queries (true) or to commands (false)
    int times = 1;
    int skip = 0;          // answers it lets pass unchanged before it applies
    int at = 0;
    double seconds = 0;
    unsigned char status = 0x60;

    static DilutorFault Of(Kind kind)
    {
        DilutorFault f;
        f.kind = kind;
        return f;
    }
    static DilutorFault Busy(int queries) { return Of(StaysBusy).Times(queries); }
    static DilutorFault SplitAt(int at, double seconds);
    static DilutorFault HeldAt(int at);
    static DilutorFault Silent() { return Of(Silence); }
    static DilutorFault WithStatus(unsigned char status);
    static DilutorFault Noise(double everySeconds);
    DilutorFault ToDevice(int device) const;
    DilutorFault OnCommands() const;
    DilutorFault Times(int n) const;
    DilutorFault Skipping(int answers) const;
};

class DilutorSimulator : public SimDevice {
  public:
    struct Frame {
        int address = 0;  // the address byte ('1', '2', '3')
        QByteArray command;
        bool checksumOK = false;
    };
    struct PumpState {
        bool initialized = false;
        int position = 0;  // plunger, steps 0..3000
        char valve = 'I';
        int speed = 0;
        int error = 0;
    };
    struct ValveState {
        bool initialized = false;
        int port = 0;
        int error = 0;
    };

    explicit DilutorSimulator(const SimOptions& options = {});
    // The device loop stops before this device's own state goes.
    ~DilutorSimulator() override { Stop(); }

    void Inject(const DilutorFault& fault);

    QList<Frame> Frames() const;        // every frame received
    QList<QByteArray> Commands(int address) const;  // command frames (queries left out)
    int Queries(int address) const;
    PumpState Pump() const;
    ValveState Valve() const;
    // Frames that began to come while the reply to a query was still going
    // out (on the shared line of the two devices the program talks over the
    // device then).
    int Overruns() const;
    // Device time (DeviceNow) at which the device's last motion ends.
    double BusyUntil(int device) const;

    // The checksum of a frame: XOR of the bytes from STX to ETX.
    static unsigned char Checksum(const QByteArray& fromStxToEtx);
    // Seconds a full stroke of 3000 steps takes at a speed code.
    static double StrokeSeconds(int speed);

  protected:
    void OnByte(unsigned char byte) override;

  private:
    void FrameDone();
    void Answer(int address, bool query, unsigned char status);
    unsigned char RunPump(const QByteArray& text, double& seconds);
    unsigned char RunValve(const QByteArray& text, double& seconds);
    void Chatter(double everySeconds);

    enum class Rx { Idle, Stx, Address, Sequence, Data, Checksum };
    Rx rx_ = Rx::Idle;
    QByteArray frame_;  // STX .. ETX of the frame being received
    QList<Frame> frames_;
    PumpState pump_;
    ValveState valve_;
    double pumpBusyUntil_ = 0;   // device seconds
    double valveBusyUntil_ = 0;
    std::vector<DilutorFault> faults_;
    QByteArray held_;  // the rest of a held reply
    Clock::time_point frameStart_{};       // the first byte of the frame being received
    Clock::time_point queryReplyEnd_{};    // the last reply to a query gone out whole
    int overruns_ = 0;
};

}  // namespace kobrix::sim
