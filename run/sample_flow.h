#pragma once
// The window-free half of the run window's manual flow: the sample types of
// the next reading, the prompts of the status panel, the questions of the
// answer buttons, the caption of the data-file menu and the checks of the
// two menu entries (sample number, tube range). They read the program-wide
// run state of KOB1 and change nothing.
#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// SAMPLING.NextSampleType: "Blank" while the solvent blank is pending, else
// "Pure" while pures are pending, else "Sample".
QString NextSampleType();

// The record code of a sample type: "S", "P", "C" or "B" for "Sample",
// "Pure", "Control" or "Blank".
QString RecordCode(const QString& type);

// Both the control and the blank database hold at least 3 readings.
bool DatabasesComplete();

// "Waiting For New Cuvette." CR "[R]ead Sample or [Q]uit."
QString WaitingPrompt();
// "Building Control [n] and Blank [m] Databases" CR, then WaitingPrompt().
QString BuildingPrompt();
// "Insert a cuvette with pure sample for color n." CR, followed for a
// method with fixed readings by "Fixed wavelength (ex/em)" (whole numbers).
QString PurePrompt(Integer colour);
// "Insert a cuvette with pure solvent (blank) sample." CR
QString SolventBlankPrompt();

// The caption of the data-file menu: the data file's name with ".FIX"
// and/or ".SYN" (both joined by "/"), in capitals.
QString DataFileMenuCaption(const MethodRecord& method);

// The question of Reject in phase "Synch": for a sample, or for the control
// or blank whose scan is pending.
QString RereadScanQuestion(bool controlPending, bool blankPending, bool methodHasFixed);

// The pures question of "&Quit".
QString QuitBeforePuresQuestion();

// What an entry typed into an input box comes to.
enum class Entry {
    Empty,     // nothing typed (or Cancel): nothing changes
    Accepted,  // the number is in `value`
    Refused,   // not a number, or outside the range
};

// A new sample number: a number, taken to the nearest whole number (halves
// to even), from 1 to 32767.
Entry SampleNumberEntry(const QString& answer, Integer& value);
extern const QString SampleNumberRefusal;

// A tube number from `lowest` to `highest`, both included: a number taken to
// the nearest whole number (halves to even).
Entry TubeEntry(const QString& answer, Integer lowest, Integer highest, Integer& value);
// The messages of a refused starting and ending tube.
QString StartingTubeRefusal(Integer trayMaxPos);
extern const QString EndingTubeRefusal;

}  // namespace kobrix
