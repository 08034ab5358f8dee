#pragma once
// The maintenance sequences of the autosampler dialog's "&System Checks"
// menu, apart from the window. Both open the dilutor port when it is closed
// (initialising the pump and the valve) and close it again at their end; a
// port that was open stays open. Both forget where the arm is before their
// first move, so the arm is always sent to where the liquid is pumped.
//
// A step that fails (a device that does not answer, reports an error or is
// given an operand it cannot take) has shown its one box; the sequence sends
// nothing after it and returns false.
namespace kobrix {

// "Check &Rinse": rinse station, probe to RinseHeight, flush, "RESET",
// probe to RinseHeight, air-dry for AirDryTime seconds. True when all of it
// was done.
bool CheckRinseSequence();

// "Check &Volumes": the settings check (a failure: its boxes, a beep,
// nothing moves); then the sample drawn from StartingTube as a tray run
// does, the request "Check Flow Cell" (OK box, exclamation, "KOBRIX
// REQUEST"), the sample pushed back into its tube, 1 s, then the rinse and
// dry of Check Rinse. True when all of it was done.
bool CheckVolumesSequence();

}  // namespace kobrix
