#pragma once
// The tube-handling steps of the tray run and the maintenance sequences:
// syringe pump (device 1) and valve (device 3) commands through the dilutor
// link, arm commands through the autosampler link, with the speeds, volumes
// and heights of CurMethod.ASSettings.
//
// Every step returns whether all its commands were sent and acknowledged.
// A failure has been reported in one box (the link's, or the refusal of an
// operand) and the step sent nothing after the failed command, so a caller
// stops its sequence at the first false. An operand outside what the device
// takes (a step count outside 0..3000, a speed code outside 0..40, a valve
// port outside 1..4) is refused before anything of the step is sent: box
// "KOBRIX ERROR", false.
#include <QString>

#include "core/types.h"

namespace KOB1 {

using kobrix::Integer;
using kobrix::Single;

// One full syringe stroke, pump steps.
constexpr Integer FullStroke = 3000;
// Speed codes of the pump.
constexpr Integer MaxSpeedCode = 40;

// Whole pump steps for a volume in ul: the largest whole number not above
// ul x StepsPerUl (single precision, as the step counts are stored), kept
// within the 16-bit range.
Integer StepsFor(Integer ul);

// The valve to port 1..4: "Y2A<port>R" to device 3.
bool SetValve(Integer port);

// Draws `steps` into the syringe at FillSpeed: "IS<speed>P<steps>R".
bool Aspirate(Integer steps);

// Moves the plunger at DispenseSpeed: kind 1 to the absolute position
// `steps` ("IS<speed>A <steps>R"), kind 2 dispenses `steps`
// ("IS<speed>D <steps>R"). The blank before a step count of 0 or more is
// part of the command. Any other kind sends nothing (false).
bool PumpMove(Integer kind, Integer steps);

// Flushes the probe: valve port 1, 1 s, valve port 3, "OS<FillSpeedFlush>P
// <flush steps>R" with the flush steps StepsFor(FlushTime), then
// "IS<DispenseSpeedFlush>A0R".
bool FlushProbe();

// Air-dries the probe: "BR" to the pump, valve port 2, the seconds, valve
// port 1.
bool AirDry(Integer seconds);

// After a tube was read: a "Sample" with disposition 2 (save) is pushed back
// into its tube where the probe is (PumpMove 1, 0), then the probe goes to
// TubeHeight; anything else is taken to the rinse station (arm to position
// 0, probe to RinseHeight) and emptied there (PumpMove 1, 0).
bool DisposeOfSample(Integer disposition, const QString& sampleType);

// Waits the seconds asked on the platform's monotonic clock, serving no
// events; 0 or less returns at once.
void WaitSeconds(Integer seconds);

// The command texts of the steps.
QString AspirateCommand(Integer speed, Integer steps);
QString PumpMoveCommand(Integer speed, char mode, Integer steps);
QString ValveCommand(Integer port);

}  // namespace KOB1
