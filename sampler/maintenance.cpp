/*
 * Runs the arm, probe and pump through the two check sequences as chains of && calls, so the first
 * step that returns false keeps the later ones from being sent. A DilutorBracket at the top of
 * each sequence governs the dilutor port until the function returns, early returns included.
 * Heights, times and tubes are read from CurMethod as each step needs them, and both sequences
 * finish in RinseAndDry.
 */
#include "sampler/maintenance.h"

#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/platform.h"
#include "core/tube_handling.h"
#include "sampler/as_check.h"

namespace kobrix {

using namespace KOB1;

namespace {

// Opens the dilutor port for the length of a sequence when it is closed.
class DilutorBracket {
  public:
    DilutorBracket()
    {
        if (!ASPorts().cavrocom.PortOpen()) {
            // Set before the attempt, so the destructor closes the port even when opening it
            // failed.
            opened_ = true;
            ready_ = CAVRO1::OpenDilutorPort();
        }
    }
    ~DilutorBracket()
    {
        if (opened_)
            CAVRO1::CloseDilutorPort();
    }
    DilutorBracket(const DilutorBracket&) = delete;
    DilutorBracket& operator=(const DilutorBracket&) = delete;

    bool Ready() const { return ready_; }

  private:
    bool opened_ = false;
    // A port found open counts as ready without being initialised again.
    bool ready_ = true;
};

const AutosamplerSettings& S() { return CurMethod.ASSettings; }
Integer RinseHeight() { return S().ProbeHeight[1]; }
Integer TubeHeight() { return S().ProbeHeight[3]; }
Integer BackFillHeight() { return S().ProbeHeight[9]; }

// Rinse station, flush, reset, dry: the end of both sequences.
bool RinseAndDry()
{
    return MoveToPosition(0) && SetProbeHeight(RinseHeight()) && FlushProbe() && MoveToPosition(-1) &&
           SetProbeHeight(RinseHeight()) && AirDry(S().AirDryTime);
}

}  // namespace

bool CheckRinseSequence()
{
    DilutorBracket port;
    if (!port.Ready())
        return false;
    CurPosition = -1;
    return RinseAndDry();
}

bool CheckVolumesSequence()
{
    DilutorBracket port;
    if (!port.Ready())
        return false;
    if (!IsSet(ValidateAutosamplerSettings())) {
        Sys().Beep();
        return false;
    }
    CurPosition = -1;
    // Drawn as the tray run draws a sample tube.
    if (!(MoveToPosition(S().StartingTube) && SetProbeHeight(TubeHeight()) && Aspirate(SampleSteps) &&
          SetProbeHeight(BackFillHeight()) && Aspirate(AirSteps) && PumpMove(2, BackFlowSteps)))
        return false;
    Sys().MsgBox(QStringLiteral("Check Flow Cell"), vbOKOnly + vbExclamation, QStringLiteral("KOBRIX REQUEST"));
    // The probe must be back at TubeHeight before the pump empties, and leaves it only afterwards.
    if (!(SetProbeHeight(TubeHeight()) && PumpMove(1, 0) && SetProbeHeight(BackFillHeight())))
        return false;
    WaitSeconds(1);
    return RinseAndDry();
}

}  // namespace kobrix
