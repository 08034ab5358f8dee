#pragma once
// The window-free half of the autosampler tray run: the order in which the
// tubes are read (opening controls and blanks, the sample tubes with the
// pures first and the interleaved controls and blanks, the closing control
// and blank), the number each reading is given, the progress total and the
// texts of the progress panel. SAMPLING walks the schedule with the arm,
// pump and fluorimeter; nothing here touches a device or a window.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// Where a reading stands in the run: the opening passes, the sample tubes
// with what is interleaved among them, or the closing pair. The closing pair
// has no arm move to the rinse station and no check point after it.
enum class TrayPhase { Opening, Main, Closing };

struct TrayStep {
    TrayPhase Phase = TrayPhase::Main;
    Integer Tube = 0;
    QString Type;  // "Control", "Blank", "Pure" or "Sample"
    // Extraction and air-fill heights: the standard heights for controls
    // and blanks, the tube heights for pures and samples.
    Integer ExtractHeight = 0;
    Integer AirHeight = 0;
    // Opening reading while the databases are being built: the progress
    // panel shows what is being built instead of the times.
    bool Building = false;
    // Read while pures are pending: the opening pair and the pure tubes.
    bool PuresPendingBefore = false;
};

// The settings and run state a schedule is made from, captured when the run
// starts (later changes of the settings do not change a running loop).
struct TrayPlan {
    AutosamplerSettings AS;
    Integer NumPures = 0;
    bool PuresPending = false;
    bool BuildingDBs = false;
};
TrayPlan TrayPlanFromState();

// The first sample tube: StartingTube, past the pures while they are pending.
Integer FirstSampleTube(const TrayPlan& plan);

// Every reading of an uninterrupted run, in order. A frequency below 1 puts
// no interleaved control (blank) among the tubes. A range whose ending tube
// lies before its starting tube has no sample tubes; its opening and closing
// controls and blanks are still read (the run window does not start such a
// run: see TrayStartRefusal).
std::vector<TrayStep> TraySchedule(const TrayPlan& plan);

// Why a tray run may not start with these settings; empty when it may.
// Nothing is corrected: the first failed condition of the autosampler
// settings check, with that check's text; then, whether a standard is in use
// or not, an ending tube before the starting tube (an empty range never
// runs); then the blank's tube, while a blank is in use, inside the range.
QString TrayStartRefusal(const AutosamplerSettings& as);

// "Autosampler &Tube Range": the text refusing a new range start..end that
// holds the standard's or the blank's tube (each while in use), which would
// then be read as a sample too; empty when the range may be taken. The text
// names the range that stays (`as`'s own).
QString TubeRangeRefusal(const AutosamplerSettings& as, Integer start, Integer end);

// The estimate of the readings of a run, shown as "Completed (done / total)":
// the tubes of the range, 2 for each of the standard and the blank in use
// (6 while the databases are built), and the quotient of the range by each
// frequency of 1 or more (counted whether or not that standard or blank is
// in use). An empty range counts 0 tubes.
Long TrayProgressTotal(const TrayPlan& plan);

// The numbering of the tube cycle. In: the run state of KOB1 it changes
// (CurrentSample, ResetPureNumber, HoldSampleNumber, read with
// ScanSetupPending), and the method's StartSampleNumber. Controls and blanks
// carry the number of the sample before them (StartSampleNumber before the
// first), pures count 1, 2, 3 ... from the first pure, samples count up from
// StartSampleNumber. As in the cuvette flow, a number never wraps: it stops
// at the ends of the 16-bit range. Returns true when the cached slits are to
// be made undetermined (no sample read yet in this run).
struct TrayNumbering {
    Integer CurrentSample = 0;
    Flag ResetPureNumber = 0;
    Flag HoldSampleNumber = 0;
    Flag ScanSetupPending = 0;
};
bool NumberTube(TrayNumbering& state, const QString& type, Integer startSampleNumber);

// A clock time of the day split for the panel.
struct ClockHms {
    int Hour = 0, Minute = 0, Second = 0;
};
ClockHms SplitSeconds(long seconds);  // hours not wrapped
// The clock as a clock shows it: the second under way, fractions dropped.
ClockHms ClockOfDay(double secondsSinceMidnight);

// "hh:mm:ss" with every field two digits at least (hours may have more).
QString HmsText(const ClockHms& t);

// The estimated end: the time per tube times the tubes still to come
// (none when more are done than estimated) added field by field to the
// clock, seconds and minutes carrying upward, the hour wrapped to the day.
QString EstimateCompletionTime(const ClockHms& perTube, Long total, Long done, const ClockHms& now);

// The four lines of the progress panel. elapsed is in whole seconds, taken
// on a monotonic clock so that a run across midnight (or a clock set back)
// keeps counting up; now is the clock of the day.
QStringList TimeInfoLines(long elapsed, Long done, Long total, const ClockHms& now);

}  // namespace kobrix
