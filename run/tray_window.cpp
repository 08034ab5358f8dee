#include "run/tray_window.h"

#include <cmath>

#include <QLabel>
#include <QPushButton>

#include "core/autosampler_link.h"
#include "core/busy_pointer.h"
#include "core/filesel.h"
#include "core/forms.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/platform.h"
#include "core/tube_handling.h"
#include "run/run_sequences.h"
#include "run/run_work.h"
#include "run/sample_flow.h"
#include "run/sampling.h"
#include "run/tray_run.h"
#include "sampler/as_check.h"

namespace kobrix {

using namespace KOB1;

namespace {

const char* const kKeysCaption = "F5 - Abort      F11 - Pause";

// The run's own event points, where the window's menus are served too.
void Events()
{
    RunWork::EventPoint here;
    Sys().DoEvents();
}

const AutosamplerSettings& AS() { return CurMethod.ASSettings; }

// How a tube cycle or an after-tube step ended. NotStored: the devices did
// their part but a reading's record could not be written (or its scan not
// taken), told where it failed.
enum class Outcome { Done, Abort, Failed, NotStored };

class Tray {
  public:
    explicit Tray(SAMPLING& w) : w_(w) {}
    void Run();

  private:
    bool CheckAbortOrPause();
    bool RinseAndDry();
    Outcome ProcessTube(const TrayStep& step);
    Outcome AfterTube(const TrayStep& step);
    bool Dispose(const TrayStep& step);
    Outcome Read(const TrayStep& step);
    void Count(const TrayStep& step);
    void UpdateTimeInfo();
    void Status(const QString& text) { w_.ShowStatus(true, 1, text); }
    void Caption(const QString& text) { w_.AbortMsg->setText(text); }

    SAMPLING& w_;
    double start_ = 0;  // monotonic seconds
    Long done_ = 0;
    Long total_ = 0;
};

bool Tray::CheckAbortOrPause()
{
    if (!IsSet(BreakRequested))
        return false;
    bool abort = false;
    if (!IsSet(PauseRequested)) {
        abort = Sys().MsgBox(QStringLiteral("Do you want to abort the current run"), vbYesNo,
                             QStringLiteral("KOBRIX QUERY")) == vbYes;
        RunEndMessage = QStringLiteral("Run aborted.");
    } else {
        Caption(QStringLiteral("Paused.  Press F11 to Restart"));
        BreakRequested = False;
        // Waits for the second F11, serving the window's events.
        while (IsSet(PauseRequested)) {
            RunWork::EventPoint here;
            Sys().WaitForEvents();
        }
    }
    Caption(QLatin1String(kKeysCaption));
    BreakRequested = False;
    PauseRequested = False;
    return abort;
}

bool Tray::RinseAndDry()
{
    const Integer rinse = AS().ProbeHeight[1];
    bool ok = MoveToPosition(0);
    Events();
    ok = ok && SetProbeHeight(rinse);
    Events();
    ok = ok && FlushProbe();
    Events();
    ok = ok && SetProbeHeight(0);
    Events();
    ok = ok && MoveToPosition(-1) && SetProbeHeight(rinse) && SetValve(1);
    Events();
    ok = ok && AirDry(AS().AirDryTime);
    Events();
    return ok;
}

Outcome Tray::ProcessTube(const TrayStep& step)
{
    TrayNumbering n{CurrentSample, ResetPureNumber, HoldSampleNumber, ScanSetupPending};
    if (NumberTube(n, step.Type, CurMethod.StartSampleNumber)) {
        CurExSl = -1;
        CurEmSl = -1;
    }
    CurrentSample = n.CurrentSample;
    ResetPureNumber = n.ResetPureNumber;
    HoldSampleNumber = n.HoldSampleNumber;

    // One guard for the whole cycle: the pump commands inside hold their
    // own, which then leave the pointer busy under it.
    BusyPointer busy;
    Events();
    Status(QStringLiteral("Rinsing & Drying System"));
    const bool rinsed = RinseAndDry();
    Events();
    if (!rinsed)
        return Outcome::Failed;
    if (CheckAbortOrPause())
        return Outcome::Abort;
    bool ok = true;
    Status(QStringLiteral("Locating Sample"));
    ok = MoveToPosition(step.Tube);
    Events();
    if (ok) {
        Status(QStringLiteral("Extracting Sample"));
        ok = SetProbeHeight(step.ExtractHeight);
        Events();
        ok = ok && Aspirate(SampleSteps);
    }
    if (ok) {
        Status(QStringLiteral("Flushing Sample Into Flow Cell"));
        ok = SetProbeHeight(step.AirHeight);
        Events();
        ok = ok && Aspirate(AirSteps);
    }
    if (ok) {
        Status(QStringLiteral("Back Flushing Sample Into Flow Cell"));
        ok = PumpMove(2, BackFlowSteps);
        Events();
    }
    if (!ok)
        return Outcome::Failed;

    const Outcome read = Read(step);
    if (read == Outcome::Done && step.Type == QLatin1String("Sample"))
        ScanSetupPending = False;
    return read;
}

Outcome Tray::Read(const TrayStep& step)
{
    const QString code = RecordCode(step.Type);
    for (int r = 1; r <= CurMethod.Repetitions; ++r) {
        if (IsSet(CurMethod.Fixed) && !w_.Sequences().ReadFixedWavelengths(step.Type, r == CurMethod.Repetitions))
            return Outcome::NotStored;
        if (IsSet(CurMethod.Synch)) {
            if (!w_.Sequences().RunSynchScan(step.Type)) {
                w_.AskForInit();  // the fluorimeter's port could not be opened again
                return Outcome::NotStored;
            }
            if (!w_.StoreSynchRecord(step.Type, code))
                return Outcome::NotStored;
        }
    }
    return Outcome::Done;
}

// Controls and blanks always go to the rinse station; pures go as samples.
bool Tray::Dispose(const TrayStep& step)
{
    const bool tube = step.Type == QLatin1String("Sample") || step.Type == QLatin1String("Pure");
    return DisposeOfSample(AS().SampleDisposition, tube ? QStringLiteral("Sample") : step.Type);
}

void Tray::UpdateTimeInfo()
{
    const long elapsed = std::lround(Sys().Uptime() - start_);
    const ClockHms now = ClockOfDay(Sys().Now().SecondsSinceMidnight);
    w_.ShowTimeInfo(true, 1, TimeInfoLines(elapsed, done_, total_, now).join(QLatin1Char('\r')));
}

void Tray::Count(const TrayStep& step)
{
    ++done_;
    if (step.Building) {
        w_.ClearTimeInfo();
        w_.ShowTimeInfo(true, 1,
                        step.Type == QLatin1String("Control") ? QStringLiteral("Building Control Database")
                                                               : QStringLiteral("Building Blank Database"));
    } else {
        UpdateTimeInfo();
    }
}

Outcome Tray::AfterTube(const TrayStep& step)
{
    const bool tube = step.Type == QLatin1String("Sample") || step.Type == QLatin1String("Pure");
    Events();
    if (tube) {
        Count(step);
        Events();
        if (!Dispose(step))
            return Outcome::Failed;
        if (step.Type == QLatin1String("Sample")) {
            if (!SetProbeHeight(AS().ProbeHeight[9]))
                return Outcome::Failed;
            WaitSeconds(1);
        }
    } else {
        if (!Dispose(step))
            return Outcome::Failed;
        Count(step);
    }
    if (step.Phase == TrayPhase::Closing)
        return Outcome::Done;
    Events();
    if (!MoveToPosition(0))
        return Outcome::Failed;
    return CheckAbortOrPause() ? Outcome::Abort : Outcome::Done;
}

void Tray::Run()
{
    const TrayPlan plan = TrayPlanFromState();
    const std::vector<TrayStep> steps = TraySchedule(plan);
    total_ = TrayProgressTotal(plan);
    CurPosition = -1;
    CurProbeHeight = 0;
    start_ = Sys().Uptime();

    w_.AbortMsg->show();
    Events();
    FILESEL::AppendLogLine(QStringLiteral("AS Run Started"));

    // finish: the final rinse and dry (after the last tube, an abort
    // answered between tubes, or a reading that could not be stored); a
    // tube cycle aborted at its own check point, or a device step that
    // failed, goes straight to the arm's reset.
    bool finish = true;
    bool closing = false;
    bool completed = true;
    for (const TrayStep& step : steps) {
        if (step.Phase == TrayPhase::Closing && !closing) {
            closing = true;
            if (IsSet(BreakRequested)) {
                completed = false;
                break;
            }
        }
        CurrentTube = step.Tube;
        if (!step.PuresPendingBefore)
            PuresPending = False;
        const Outcome tube = ProcessTube(step);
        Outcome after = tube == Outcome::Done ? AfterTube(step) : tube;
        if (after == Outcome::NotStored) {
            // The devices answer: the tube's contents are disposed of (a
            // saved sample goes back into its tube, to be read again), it
            // is not counted, and the run finishes as an abort between
            // tubes does.
            RunEndMessage = QStringLiteral("Run aborted.");
            completed = false;
            if (Dispose(step))
                break;
            after = Outcome::Failed;
        }
        if (after == Outcome::Failed) {
            // A device that failed mid-run: what is stored stays, the
            // reading in progress was not stored.
            RunEndMessage = QStringLiteral("Run aborted.");
            finish = false;
            completed = false;
            break;
        }
        if (after == Outcome::Abort) {
            finish = tube == Outcome::Done;
            completed = false;
            break;
        }
    }
    if (completed)
        RunEndMessage = QStringLiteral("Run completed.");
    if (finish) {
        Status(QStringLiteral("Finishing up run."));
        w_.AbortMsg->hide();
        Events();
        if (!RinseAndDry())
            RunEndMessage = QStringLiteral("Run aborted.");
    }
    // An arm that has just left a command unanswered (silent, or its line
    // lost) is not asked again: the analyst has had its one box, and another
    // wait, or the lost port opened again, would only bring a second.
    if (!ProbeDepthUnknown)
        MoveToPosition(-1);
    w_.ClearStatus();
    w_.ShowStatus(true, 1, RunEndMessage);
    BreakRequested = False;
    PauseRequested = False;
    Caption(QLatin1String(kKeysCaption));
    Events();
    FILESEL::AppendLogLine(QStringLiteral("AS Run Complete"));
}

}  // namespace

void TrayRun(SAMPLING& w)
{
    // Nothing moves unless both devices answer on open links and the
    // settings hold together. The settings are only looked at here: no field
    // is corrected and no dialog shown under the run window.
    if (!ASPorts().Comm1.PortOpen() || !ASPorts().cavrocom.PortOpen()) {
        Sys().MsgBox(QStringLiteral("The autosampler and the dilutor must both be connected before a tray run."),
                     vbOKOnly + vbExclamation, QStringLiteral("KOBRIX ERROR"));
        return;
    }
    const QString refusal = TrayStartRefusal(CurMethod.ASSettings);
    if (!refusal.isEmpty()) {
        Sys().MsgBox(refusal, vbOKOnly, QStringLiteral("KOBRIX"));
        return;
    }
    ComputeStepCounts(CurMethod.ASSettings);
    Tray(w).Run();
}

void TrayKeyDown(SAMPLING& w, int& KeyCode, int Shift)
{
    (void)Shift;
    if (KeyCode == vbKeyF5) {
        if (!IsSet(PauseRequested)) {
            BreakRequested = True;
            PauseRequested = False;
            w.AbortMsg->setText(QStringLiteral("Aborting.  Please Wait."));
        }
    } else if (KeyCode == vbKeyF11) {
        if (!IsSet(PauseRequested)) {
            BreakRequested = True;
            PauseRequested = True;
            w.AbortMsg->setText(QStringLiteral("Pausing.  Please Wait."));
        } else {
            BreakRequested = True;
            PauseRequested = False;
            w.AbortMsg->setText(QLatin1String(kKeysCaption));
        }
    }
}

}  // namespace kobrix
