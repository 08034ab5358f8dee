#pragma once
// The LS-50 / LS-50B fluorimeter as the program meets it on its serial line.
//
// Commands: "$", two capital letters, optionally a blank and an argument, CR.
// Every command is answered by a status reply: four characters, CR, LF
// ("0000" accepted, "0110" another reply follows, "0002" unrecognised,
// "0003" invalid parameter, "0006" illegal character, "0009" out of range).
// "$RD t" is followed, t seconds later, by a data record: DEL, excitation
// ",", emission "," (the LS-50B adds one field ","), value CR LF, status
// CR LF. "$SC 1" and "$TD n" are followed by a header record (DEL, eight
// fields ended by ",", a ninth ended by CR LF, status CR LF) and a stream of
// values, one per line.
//
// Arguments are checked as the instrument's manual writes them: slits,
// monochromator positions and read times with one decimal ("5.0"), filter,
// voltage, speed and points as plain numbers ("2", "820", "-1"); limits in
// either form. A text of another form is an invalid parameter.
#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QList>

#include "sim/sim_device.h"

namespace kobrix::sim {

struct LS50Fault {
    enum Kind {
        Silence,       // no answer at all
        Status,        // the status reply carries `status`; the command is not carried out
        Interim,       // "0110" first, the real reply `seconds` later
        // The answer of Split and Garble: the status reply and what follows
        // it (a record, or a header and its value stream) as one run of bytes.
        Split,         // the answer split after `at` bytes, a pause of `seconds`
        Garble,        // byte `at` of the answer becomes `byte`
        Truncate,      // only the first `at` bytes of the status reply
        Delay,         // the whole answer `seconds` late
        LateLF,        // the LF after the record's value line comes `seconds` late
        RecordStatus,  // the data or header record ends with `status`
        WrongEcho,     // the record echoes excitation + dEx, emission + dEm
        OtherModel,    // the record has the other model's field count
        CutStream,     // the value stream of a scan or time drive stops after `at` values
    };
    Kind kind = Silence;
    QByteArray command;  // the command it applies to ("$RD"); "" = any
    int times = 1;       // commands it applies to; -1 = every one
    QByteArray status;
    double seconds = 0;
    int at = 0;
    char byte = 'X';
    double dEx = 0;
    double dEm = 0;

    static LS50Fault Of(Kind kind)
    {
        LS50Fault f;
        f.kind = kind;
        return f;
    }
    static LS50Fault Silent() { return Of(Silence); }
    static LS50Fault WithStatus(const QByteArray& code);
    static LS50Fault InterimFor(double seconds);
    static LS50Fault SplitAt(int at, double seconds);
    static LS50Fault Garbled(int at, char byte);
    static LS50Fault Truncated(int at);
    static LS50Fault Delayed(double seconds);
    static LS50Fault LateLineFeed(double seconds);
    static LS50Fault RecordWithStatus(const QByteArray& code);
    static LS50Fault WrongEchoBy(double dEx, double dEm);
    static LS50Fault OtherModelRecord() { return Of(OtherModel); }
    static LS50Fault StreamCutAfter(int values);
    LS50Fault For(const QByteArray& mnemonic) const;
    LS50Fault Times(int n) const;
};

class LS50Simulator : public TextCommandDevice {
  public:
    enum Model { LS50 = 1, LS50B = 2 };

    // What the instrument holds.
    struct State {
        bool freeRun = false;
        int photometricMode = -1;
        bool lampOn = false;
        int filter = 0;
        double pmtVoltage = 0;  // -1 = the default voltage was asked for
        double scanSpeed = 0;
        double exSlit = 0;
        double emSlit = 0;
        double ex = 0;  // monochromator positions
        double em = 0;
        int monochromator = 0;       // "$MX": 0 excitation, 1 emission, 2 synchronous
        double lower[2] = {200, 200};  // scan limits, excitation and emission
        double upper[2] = {800, 900};
        bool qualifier = false;
        double timeInterval = 0;
        double responseTime = 0;
        int readings = 0;  // "$RD" carried out
        int scans = 0;
        int timeDrives = 0;
    };

    explicit LS50Simulator(Model model, const SimOptions& options = {});
    // The device loop stops before this device's own state goes.
    ~LS50Simulator() override { Stop(); }

    Model model() const { return model_; }

    // The value (instrument units) read at a wavelength pair; pairs not set
    // read the default value.
    void SetIntensity(double ex, double em, double value);
    void SetDefaultIntensity(double value);
    // The values (instrument units) of the next readings, one for each "$RD"
    // carried out from now on, in order; past the last of them the readings
    // go back to the intensity of the pair.
    void SetReadingValues(const std::vector<double>& values);
    // The data interval of a synchronous scan, nm (default 0.5).
    void SetScanInterval(double nm);
    // The raw values a scan streams, in order; when empty the scan reads the
    // intensity of each point (excitation, excitation + offset).
    void SetScanValues(const std::vector<double>& values);
    // The raw values of a time drive, repeated as needed (default: the
    // intensity at the monochromator positions).
    void SetTimeDriveValues(const std::vector<double>& values);
    // The raw values a time drive streams, exactly these whatever the number
    // of points asked for (an instrument that sends more or fewer values).
    void SetTimeDriveStream(const std::vector<double>& values);
    // Device seconds between the values of a time drive (default: the time
    // interval set with "$TI"), for tests that need the drive quickly.
    void SetTimeDrivePace(double seconds);
    // Replaces field n (1 to 9) of the header record with the text given.
    void SetHeaderField(int n, const QByteArray& text);
    // A command that takes time: answered "0110" at once and "0000" after
    // the seconds given (lamp warm-up, monochromator travel).
    void SetBusyTime(const QByteArray& mnemonic, double seconds);

    void Inject(const LS50Fault& fault);
    void ClearFaults();

    State Snapshot() const;

    // The text of a raw value as the instrument writes it.
    static QByteArray ValueText(double value);

  protected:
    void Command(const QByteArray& line) override;

  private:
    struct Reply {
        QByteArray status = "0000";
        std::vector<std::pair<QByteArray, double>> follow;  // chunks after the status, pause before each
    };

    Reply Execute(const QByteArray& line, const std::vector<LS50Fault>& faults);
    QByteArray DataRecord(const std::vector<LS50Fault>& faults, double* lateLF) const;
    QByteArray HeaderRecord(int points, double interval, const std::vector<LS50Fault>& faults) const;
    double IntensityAt(double ex, double em) const;

    Model model_;
    State state_;
    std::map<std::pair<long, long>, double> intensity_;
    double defaultIntensity_ = 1000;
    std::vector<double> readingValues_;
    int readingValuesFrom_ = 0;  // "$RD" carried out when they were set
    double scanInterval_ = 0.5;
    std::vector<double> scanValues_;
    std::vector<double> driveValues_;
    std::vector<double> driveStream_;
    bool driveStreamSet_ = false;
    double drivePace_ = -1;
    std::map<int, QByteArray> headerFields_;
    std::map<QByteArray, double> busyTime_;
    std::vector<LS50Fault> faults_;
};

}  // namespace kobrix::sim
