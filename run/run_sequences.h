#pragma once
// The run window's conversation with the fluorimeter: the instrument set-up
// behind "&Init", the fixed-wavelength reading of all colours of a sample
// with the cache of slits and monochromator positions, one intensity
// reading, the synchronous scan with its value stream and live plot, and the
// run's status-reply waits. The window SAMPLING owns the serial control LS50
// and a RunView, and calls these routines.
//
// The cache CurExWl, CurEmWl, CurExSl, CurEmSl (KOB1, -1 = undetermined):
// a setting is sent only when it differs from the cached value (exact
// single-precision equality), and the cached value changes only once the
// instrument has accepted the command. After a scan the monochromators are
// taken to stand at the upper limit (excitation) and the upper limit plus
// the offset (emission).
//
// Time-outs: each command of a reading or a scan is sent with
// LS50TimeoutCount cleared first, so a command that times out twice in a
// row ends the program (CommFailureHalt); the set-up's six commands share
// one count. The scan's own waits have a way out too: the reply to "$SC 1"
// is given the status time-out (renewed by each interim "0110"), a header
// that does not come is a time-out, and the value stream is given the
// record silence (30 s) plus two point times per value; each counts like a
// status time-out and the scan is requested again.
//
// Resends: an instrument that refuses a command, echoes other wavelengths
// than those set, or answers a scan with a bad header every time would be
// asked again for ever with the window unanswered. After MaxLS50Resends such
// answers in a row to one command the answer is told and the program ends as
// on the second time-out.
#include <QByteArray>
#include <QString>

#include "core/serial_port.h"
#include "core/types.h"
#include "run/run_view.h"

namespace kobrix {

constexpr int MaxLS50Resends = 5;

class RunSequences {
  public:
    RunSequences(SerialControl& ls50, RunView& view) : LS50(ls50), view_(view) {}

    // SAMPLING.SetupInstrument: opens LS50 on Prefs.FlComPort, sends free
    // run, fluorescence mode, lamp on, filter, PMT voltage and scan speed,
    // and prints the first prompt. False when the port cannot be opened
    // (the link has shown why; nothing is sent and the status panel shows
    // the load prompt again).
    bool SetupInstrument();

    // SAMPLING.WaitLS50Reply: true = send the command again.
    bool WaitLS50Reply();
    // SAMPLING.WaitLS50ScanReply (after "$SC 1"): true = send it again.
    bool WaitLS50ScanReply();
    // SAMPLING.ShowLS50Error: the run's error box for a status (or none).
    void ShowLS50Error(const QByteArray& status);

    // SAMPLING.ReadFixedWavelengths: one replicate of every colour into a
    // new grid row; type "Sample", "Pure", "Control" or "Blank". False when
    // a record it stores could not be written (told by the writer; in
    // autosampler mode the row is then marked "NS").
    bool ReadFixedWavelengths(const QString& type, bool lastReplicate);
    // SAMPLING.ReadIntensity: colour 1..NumColors over `readTime` seconds
    // into Readings(colour) and the grid.
    void ReadIntensity(Integer colour, Single readTime);
    // SAMPLING.RunSynchScan: one synchronous scan into ScanY(). False when
    // the port cannot be opened again for the scan (the link has shown why;
    // no scan was taken, no answer is asked for and the status panel shows
    // the load prompt again).
    bool RunSynchScan(const QString& type);

    // The status line of a command and its command cycle (the command again
    // while the wait asks for it); `clearCount` clears LS50TimeoutCount
    // before the first send.
    void SendCommand(const QString& statusText, const QByteArray& command, bool clearCount);

  private:
    enum class Stream { Complete, Silent };

    void SendSlit(bool excitation, Single slit, const QString& statusText);
    void ResetFullLimits();
    void SendScanSetup();
    bool ReadScanStatus();
    Stream AcquireScanData();
    // SAMPLING.ReadNumberToken: false when the line stays silent for
    // `silenceMs`.
    bool ReadNumberToken(QByteArray& token, int silenceMs);
    // Takes what the line holds into the stream buffer; false when nothing
    // came for `silenceMs`.
    bool TakeStream(int silenceMs);
    // Reads and drops the line's input until it has been quiet for the
    // stream's silence, for at most the whole stream's time and that silence.
    void DropScanStream();
    void CountTimeOut();
    // A command cycle begins: its refusals are counted from 0.
    void StartCycle(const QByteArray& command);
    // One more refused answer (its status) to the command of the cycle; told
    // and the program ended at the bound.
    void CountRefusal(const QByteArray& status);
    void AskForAnswer(bool accept, bool reject, bool control, bool blank, const QString& prompt);

    SerialControl& LS50;
    RunView& view_;
    QByteArray command_;         // the command last sent
    int refusals_ = 0;           // refused answers to it in this cycle
    long announcedPoints_ = -1;  // values the last scan header announced
    QByteArray stream_;          // value-stream characters taken, not yet read
    int streamAt_ = 0;
};

}  // namespace kobrix
