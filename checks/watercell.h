#pragma once
// The water-cell check without its window: the instrument set-up, the
// 240-point time drive with its header record and value stream, the mean
// and standard deviation, and the verdict against the history KOBRIX.MSF in
// the start-up folder. WATERFORM shows the panels and the buttons; this
// writes the panel texts and the files.
//
// KOBRIX.MSF, lines ended by CR LF:
//   title  "Mean" TAB "SD" TAB "Date" TAB "Time" TAB "Soft. Rev." TAB "Misc."
//          TAB "Ex Mono Pos" TAB "Em Mono Pos" TAB "Ex Slit" TAB "Em Slit" TAB
//          "Scan Speed.Response Time" TAB "# Pts Used" TAB "Collection Interval"
//   record mean and SD as "0.000000", mm-dd-yyyy, hh:mm:ss, then the header
//          fields soft. rev., misc., ex mono, em mono, ex slit, em slit,
//          scan speed.response time, points, interval; TAB-separated, with
//          blanks up to the next 14-column print zone at points that depend
//          on the writer (see WaterRecordLayout). A TAB, CR or LF inside a
//          header field is written as a blank.
// The check itself reads column 1 of every record only.
#include <vector>

#include <QByteArray>
#include <QString>

#include "checks/check_session.h"
#include "core/platform.h"
#include "core/records.h"

namespace kobrix {

constexpr int kWaterDrivePoints = 240;

// ---- the history file --------------------------------------------------------
enum class WaterRecordLayout {
    Creation,  // the record written with the title when the file is made:
               // blanks after the TAB that follows the time, the one that
               // follows the em mono position and the one after the points
    Exit,      // "Exit" and the log copy: blanks after the soft. rev., before its TAB
};

QString WaterCellTitleLine();  // without its CR LF
QString WaterCellRecordLine(const WaterCellRecord& w, const ClockStamp& when, WaterRecordLayout layout);

// Column 1 of the history: every line after the title that holds a TAB,
// leading blanks removed, the text before the first TAB read as a number (0
// when it is none). Lines without a TAB are skipped. Sum and average in
// single precision.
struct WaterCellHistory {
    int records = 0;
    Single sum = 0;
    Single Average() const { return records > 0 ? sum / Single(records) : 0; }
};
WaterCellHistory ReadWaterCellHistory(const QByteArray& bytes);

// The expected range around the history's average A: A ± 0.05·|A|, in
// single precision; a mean within it, bounds included, passes.
struct WaterCellBand {
    Single low = 0;
    Single high = 0;
    bool Holds(Double mean) const { return mean >= Double(low) && mean <= Double(high); }
};
WaterCellBand BandAround(Single average);

// Writes the file with the title line and the creation record; appends the
// "Exit" record. Failures are shown ("KOBRIX", the path and the error).
bool CreateWaterCellHistory(const QString& path, const WaterCellRecord& w);
bool AppendWaterCellRecord(const QString& path, const WaterCellRecord& w);

// "Cancel" before a check: logs "Watercell out of limits.  Aborted", then
// copies the title line and the "Exit" record of KOB1::WaterCell into the
// application log.
void LogAbortRecord();

// ---- the time drive ------------------------------------------------------------
// The nine header fields from the characters collected up to the "0000"
// that closes the header: what stands before the DEL is dropped (the first
// character when there is no DEL), then eight fields cut at "," and a ninth
// at CR; a field without its separator takes the rest.
void ParseDriveHeader(const QByteArray& collected, WaterCellRecord& into);

// Mean and standard deviation of the values, in double precision and two
// passes (the mean first, then the squared deviations); the SD is 0 for
// fewer than two values.
struct DriveStatistics {
    Double mean = 0;
    Double sd = 0;
};
DriveStatistics MeanAndSD(const std::vector<Single>& values);

// The progress of the drive in percent: elapsed seconds over 115, at most 100.
int DriveProgress(double elapsedSeconds);

// ---- the check -------------------------------------------------------------------
enum class WaterVerdict { Within, Outside, Stopped };
struct WaterCellResult {
    WaterVerdict verdict = WaterVerdict::Stopped;
    WaterCellBand band;
};

// Runs the check on `LS50` (the fluorimeter port of the preferences):
// logs "Watercell run started", sets the instrument up, runs the time drive,
// writes the mean and the verdict into the panels and KOB1::WaterCell, and
// makes KOBRIX.MSF at the first check. A silent or refusing instrument, a
// lost line, a drive that stops or a history that cannot be read or made
// stops the check with a box (Stopped). The busy pointer and the port are
// given back however it ends.
WaterCellResult RunWatercell(SerialControl& LS50, CheckPanels& panels);

// "Exit": after a verdict within, the record of KOB1::WaterCell is appended
// to the history (a failure is told and false returned); then "Watercell run
// complete" is logged in any case.
bool WaterCellExit(bool within);
// "Cancel" before a check: LogAbortRecord, then "Watercell run complete".
void WaterCellCancel();

}  // namespace kobrix
