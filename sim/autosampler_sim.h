#pragma once
// The autosampler arm as the program meets it: text commands ended by CR,
// each answered, once the arm has done it, by a reply holding "OK".
//
//   RESET                  home: X 0, Y 0, probe fully up
//   SETM ABSPOS=x,y        move to x, y mm (X 0..302, Y 0..181); the probe is
//                          raised first
//   SET DOWN=d / SET UP=d  lower / raise the probe by d units (depth 0..146)
//   Status                 "OK: READY" once the arm is idle
//
// A command the arm cannot carry out is answered "ERROR: ..." (no "OK").
#include <QByteArray>
#include <QList>

#include "sim/sim_device.h"

namespace kobrix::sim {

struct AutosamplerFault {
    enum Kind {
        Silence,  // no reply
        Reply,    // the reply is `text` instead (a reply without "OK", "Ok: Re")
        SplitOK,  // "O", a pause of `seconds`, then the rest of the reply
        Delay,    // the reply `seconds` late
        Halt,     // the arm stops: no reply to this command nor to any after it
    };
    Kind kind = Silence;
    QByteArray command;  // the command it applies to, by its start ("SETM", "Status"); "" = any
    int times = 1;       // -1 = every one
    QByteArray text;
    double seconds = 0;

    static AutosamplerFault Of(Kind kind)
    {
        AutosamplerFault f;
        f.kind = kind;
        return f;
    }
    static AutosamplerFault Silent() { return Of(Silence); }
    static AutosamplerFault Halted() { return Of(Halt); }
    static AutosamplerFault Replying(const QByteArray& text);
    static AutosamplerFault SplitOKBy(double seconds);
    static AutosamplerFault Delayed(double seconds);
    AutosamplerFault For(const QByteArray& command) const;
    AutosamplerFault Times(int n) const;
};

class AutosamplerSimulator : public TextCommandDevice {
  public:
    struct State {
        double x = 0;
        double y = 0;
        int depth = 0;
        bool homed = false;
        int moves = 0;  // XY moves carried out
    };

    explicit AutosamplerSimulator(const SimOptions& options = {});
    // The device loop stops before this device's own state goes.
    ~AutosamplerSimulator() override { Stop(); }

    // Travel speeds: mm a second for the arm, units a second for the probe,
    // and a settling time added to every motion (seconds).
    void SetSpeeds(double armMmPerSecond, double probeUnitsPerSecond, double settleSeconds);
    void Inject(const AutosamplerFault& fault);

    State Snapshot() const;

  protected:
    void Command(const QByteArray& line) override;

  private:
    State state_;
    std::vector<AutosamplerFault> faults_;
    double armSpeed_ = 150;
    double probeSpeed_ = 60;
    double settle_ = 0.2;
    bool halted_ = false;
};

}  // namespace kobrix::sim
