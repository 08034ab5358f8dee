#pragma once
// The method file (extension MTH, in the METHODS folder): its writer, its
// reader, the new-method defaults and the built-in autosampler settings.
//
// Layout of a method file (every line ends with CR LF):
//   lines 1-18  "Version?=12", "Fixed?=", "Synch?=", "Spillover?=",
//               "No.Colors?=", "No.Pures?=", "ReadTime?=", "ReadTimePures?=",
//               "ScanSpeed?=", "FilterSetting?=", "PMTVoltage?=",
//               "DeliveryMethod?=", "PrintResults?=", "AmtSolvent?=",
//               "Repetitions?=", "FileType?=", "Operator?=", "StudyId?="
//   "FIXED SCAN SECTION"   (when Fixed) the column titles "ExWl EmWl ExSl EmSl"
//               and one row per colour in print zones (columns 1, 15, 29, 43, 57)
//   "SYNCH SCAN SECTION"   (when Synch) six keyed lines
//   "AUTOSAMPLER SECTION"  (when DeliveryMethod is 2) 27 keyed lines
// The reader goes by line position and never compares a key.
//
// These routines work on the program-wide data of KOB1 (CurMethod,
// MethodReadError, LineEnd ...) and never touch a window of KOB. The few
// ASDILUTOR controls that the reader and the autosampler defaults set go
// through AutosamplerControls (below); what KOB itself must do around each
// call is told at the call.
#include <QByteArray>
#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// The version text of line 1; a file with any other text is refused.
extern const QString MethodFileVersion;  // "12"

// The ASDILUTOR controls that the method file's reader and the built-in
// autosampler settings set. ASDILUTOR (loaded at start-up, never unloaded
// before the end) installs itself with SetAutosamplerControls; each call runs
// the control's own handler exactly as a write from code does (a click
// handler only when the value really changes). Without an installed object
// the routines still leave the data as the handlers would.
class AutosamplerControls {
  public:
    virtual ~AutosamplerControls() = default;
    // Selects the option Resolution_Grp(index).
    virtual void SelectResolution(Integer index) = 0;
    // Ticks or unticks StandardBox (its click handler sets HasStandard -1/0
    // and shows or hides the standard's tube and frequency boxes).
    virtual void SetStandardBox(bool ticked) = 0;
    // The same for BlankBox and HasBlank.
    virtual void SetBlankBox(bool ticked) = 0;
    // Hides the label FreqLabel.
    virtual void HideFreqLabel() = 0;
    // Hides the picture box IncrementInfo, then selects the whole text of the
    // SampleVolume box.
    virtual void HideIncrementInfoAndSelectSampleVolume() = 0;
};

// Installs the object (nullptr removes it); returns the previous one.
AutosamplerControls* SetAutosamplerControls(AutosamplerControls* controls);

// The method-file text of an emission filter setting ("290 nm" ... "None",
// "1% transmittance"); "" for a setting without one (0, 6, ...).
QString FilterText(Integer setting);

// The whole method file of `method`, as the writer writes it. Texts are
// written on one line (a CR, LF or CR LF inside them becomes one blank) and
// as UTF-8; numbers in the C locale whatever the user's locale is. At most 30
// colour rows are written.
QByteArray MethodFileBytes(const MethodRecord& method);

// KOB.WriteMethodFile: creates or replaces the file at `path` with
// KOB1::CurMethod. A relative path is taken inside Prefs.MethodsDir; the
// process's current folder is never changed. The file is written to a new
// file that replaces the old one only when complete. A failure shows
// "path: error text" in an OK box (title "KOBRIX ERROR", exclamation icon) and
// returns false; the old file, if any, is then left as it was.
// Window: nothing to do after the write (the checks' save step sets the
// caption; see method_checks.h).
bool WriteMethodFile(const QString& path);

// The path the writer writes for `path`: a relative one inside
// Prefs.MethodsDir, any other unchanged.
QString ResolveMethodPath(const QString& path);

// KOB.ReadMethodFile: reads the file at `path` into KOB1::CurMethod by line
// position under file 5. Sets KOB1::MethodReadError (False on entry, True on
// a failure) and returns true when the file was read without failure.
//
// A failure beeps and shows the failure report (title "KOBRIX ERROR", OK,
// exclamation icon):
//   "Invalid Methods File.  RUN ABORTED." CR "Offending string : " <text> CR
//   "Please rebuild or try a different methods file."
// <text> is: for line 1 not "12" the sentence "Method file version mismatch.
// Expected 12 but found <value>." (after a first beep; nothing is stored);
// "&^EOF^&" when the file ends before a required line (lines 2-18, a
// section's lines, a colour row); for a number that cannot be read, the value
// of the last line read as text; for a colour count above 30 the count; for a
// colour row that does not hold five numbers or whose colour index lies
// outside -1..13, the row as it stands in the file; for a file that cannot
// be opened, the path, ": " and the reason (a folder, FIFO or device is
// never opened: "it is not a file"; "it is larger than 1 MiB"). A text taken
// from the file is quoted cut to 80 characters and "…".
// The fields read before the failing line keep their new values, the failing
// line's field and all later ones keep their old values; file 5 is closed.
//
// The "HasStandard?=" and "HasBlank?=" lines untick and then (for "True")
// tick StandardBox and BlankBox through AutosamplerControls, so a "True" ends
// as -1 and any other text as 0.
// Window: the callers test MethodReadError (the reader has reported the
// problem); on success "&Edit Method File" and the append reader go on with
// their own steps (FileMethod = CurMethod, captions, ShowMethodValues ...).
bool ReadMethodFile(const QString& path);

// The path of the new-method file: Prefs.MethodsDir & "/default.mth", or the
// file of that name in another letter case ("default.MTH") when only such a
// one is there.
QString DefaultMethodPath();

enum class DefaultMethodSource {
    DefaultFile,  // default.mth was read (or its read failed and was reported)
    BuiltIn,      // no default.mth: the built-in values were set
};

// The data part of KOB.LoadDefaultMethod.
//
// default.mth exists: ReadMethodFile(path) (MethodReadError is not tested; a
// failed read leaves the values read so far) and CurMethod.MethodFileName =
// path. Window, after the call: caption of MethodFile = path, then
// ShowMethodValues, then the six method items disabled as on the built-in
// road; nothing else (CurrentSample stays).
//
// No default.mth: sets the built-in method (Fixed -1, Spillover -1, Synch 0,
// PMT 820 V, filter 2, 1 colour, 1 pure, scan speed 480, read times 1 and
// 10 s, synchronous slits 4 and 4, limits 360 to 700, offset 15, interval
// 0.5, cuvette, DOS/Windows with LineEnd CR LF, no printing, amount of solvent
// 2, starting number 1, 1 replicate, empty analyst and sample texts, every
// colour entry of colours 1-30 = 0), ValidationDB's CtlGroupNo and
// BlankGroupNo = 1, CurrentSample = 1, SetAutosamplerDefaults(),
// MethodFileName "", MethodFromFile 0, MethodChanged 0.
// Window, after the call: empty sampid_box, Op_Box and AmtSolv_Box;
// ControlsVisible(True, True); ShowMethodValues; caption of MethodFile =
// "None open"; Colors_Button tag "Not Set", caption "&Edit Colors"; caption of
// Save = "&Save As"; disable "&New Method File", "&Edit Method File",
// "&Append Data File", "Run &Watercell", "&Intensity Check", "Setup
// &Fluorimeter"; hide Synch_Box.
DefaultMethodSource LoadDefaultMethod();

// The data part of KOB.SetAutosamplerDefaults: the built-in settings of
// CurMethod.ASSettings (speeds 10/15/10/10, 10 ml syringe, sample 750 ul,
// back flow 0, air 500, flush 8000 ul, air dry 15 s, resolution 1, standard
// in tube 1 and blank in tube 2 (both flags 1, frequencies 50), tubes 5 to
// TrayMaxPos, throw away, clockwise, probe heights 70/100/105/70/30), and the
// arm globals SelHeight 105, CurProbeHeight 0, SelKind 3, XOffset 0,
// YOffset 0. The ASDILUTOR controls (Resolution_Grp(1), StandardBox ticked,
// FreqLabel hidden, IncrementInfo hidden, SampleVolume's text selected) are
// set at their places through AutosamplerControls. Window: nothing more; the
// dialog fills its boxes from the settings when it is activated.
void SetAutosamplerDefaults();

}  // namespace kobrix
