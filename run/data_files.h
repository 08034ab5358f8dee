#pragma once
// The files of a run. One base path, taken from the data file the analyst
// chose, names the whole family:
//   base.FIX  fixed-wavelength data    19 header lines, records S/P/R
//   base.CTL  fixed-wavelength controls 3 header lines, database lines C
//   base.BLK  fixed-wavelength blanks   3 header lines, database lines B
//   base.SYN  scanned samples and pures 17 header lines, scan records
//   base.STL  scanned controls          16 header lines, scan records
//   base.SLK  scanned blanks            16 header lines, scan records
//   base.LOG  autosampler run log        1 line
// Every line of every file ends with KOB1::LineEnd (CR, or CR LF for the
// "DOS/Windows" file type). Texts are UTF-8, numbers in the C locale.
//
// The routines work on the program-wide data of KOB1 (CurMethod, Readings,
// ScanY, LineEnd, ValidationDB) and take what varies from one record to the
// next as arguments, so that the run window and the validation call them
// as they stand. None of them touches a window.
//
// Every write is checked. A failure shows "path: error text" in an OK box
// (title "KOBRIX ERROR", exclamation icon) and the routine returns false.
// A header file is written whole and replaces an old file only once it is
// complete; a record is appended to its file, which is opened and closed
// again for that one line, so a crash loses at most the line being written.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/platform.h"
#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// ---- names -----------------------------------------------------------------

// The chosen path without the extension of its file name: the file name is
// the part after the last "/"; when it holds a ".", the base ends just
// before its first "."; otherwise the base is the whole path. A "." in a
// folder name never shortens it.
QString DataBasePath(const QString& chosenPath);

// The file name part of the base path (CurMethod.DataBaseName).
QString DataBaseFileName(const QString& chosenPath);

// The extensions, in capitals, of the files a run of `method` creates, in
// the order they are written: FIX CTL BLK (fixed wavelengths), SYN STL SLK
// (synchronous scan), LOG (autosampler delivery).
QStringList DataFileExtensions(const MethodRecord& method);

// The files already beside `base` whose names are the base's file name, a
// "." and one of `extensions` in any letter case, leaving out `chosenPath`
// itself (the file dialog has asked about that one). Sorted by name.
QStringList ExistingFamilyFiles(const QString& base, const QStringList& extensions,
                                const QString& chosenPath);

// A text as it goes into a file or onto the printer on one line of its own:
// each CR LF, CR, LF or TAB becomes one blank.
QString OneFieldText(const QString& text);

// ---- headers ---------------------------------------------------------------

// The header texts of the family for `method` (its path fields already set)
// dated `when`, each line ended by `lineEnd`.
QByteArray FixHeaderBytes(const MethodRecord& method, const ClockStamp& when, const QString& lineEnd);
QByteArray FixControlHeaderBytes(const MethodRecord& method, const QString& lineEnd);
QByteArray FixBlankHeaderBytes(const MethodRecord& method, const QString& lineEnd);
QByteArray SynHeaderBytes(const MethodRecord& method, const ClockStamp& when, const QString& lineEnd);
QByteArray SynControlHeaderBytes(const MethodRecord& method, const ClockStamp& when, const QString& lineEnd);
QByteArray SynBlankHeaderBytes(const MethodRecord& method, const ClockStamp& when, const QString& lineEnd);
QByteArray RunLogBytes(const MethodRecord& method, const QString& lineEnd);

// The text of the main window's DataFile label for the family at `base`:
// base.FIX, base.SYN or "base (.FIX; .SYN)" by the method's Fixed and Synch
// flags, "" for a method with neither kind.
QString DataFileCaption(const QString& base, const MethodRecord& method);

// KOB.CreateDataFiles without its window: from the chosen data-file path,
// sets the path fields of CurMethod (all six to "" first; RunLogFile only
// for autosampler delivery), starts the control and blank histories afresh
// (counts, values and statistics; the group numbers stay), then creates
// .FIX, .CTL, .BLK (fixed wavelengths), .SYN, .STL, .SLK (synchronous
// scan) and .LOG (autosampler delivery) in that order, replacing files of
// the same names. One reading of the clock dates the whole family.
// `caption` gets the text of the main window's DataFile label (base.FIX,
// base.SYN or "base (.FIX; .SYN)") once the data files are written, and
// stays "" for a method with neither kind. False, after the failure has been
// shown, when a file could not be written; the files before it stay.
bool CreateDataFiles(const QString& chosenPath, QString& caption);

// ---- records -----------------------------------------------------------------

// The fixed-wavelength record: the record letter and the sample number
// ("S12"), for autosampler delivery TAB and the tube, TAB and each colour's
// reading of Readings() with three decimals, and when the comment is not
// empty TAB and the comment without its leading and trailing blanks, then
// LineEnd.
QByteArray FixedRecordBytes(const QString& letter, Integer sample, Integer tube, const QString& comment);
// Appends the record to CurMethod.FixDataFile; false when it was not stored.
bool AppendFixedRecord(const QString& letter, Integer sample, Integer tube, const QString& comment);

enum class HistoryKind { Control, Blank };

// The database line of a control ("C") or a blank ("B"): the letter and the
// sample number, TAB and each reading as a printed number (" 12.3456 "),
// TAB the date, TAB the time, and TAB the trimmed comment when there is one,
// then LineEnd.
QByteArray DatabaseLineBytes(HistoryKind kind, Integer sample, const QString& comment, const ClockStamp& when);
// Appends the line, dated now, to CurMethod.FixControlFile (control) or
// CurMethod.FixBlankFile (blank); false when it was not stored.
bool AppendDatabaseLine(HistoryKind kind, Integer sample, const QString& comment);

// The scan record: the record letter, the sample number and one blank
// ("S3 "), then each value of ScanY() 1..NumScanPoints as a printed number,
// then LineEnd.
QByteArray SynchRecordBytes(const QString& letter, Integer sample);
// SAMPLING.StoreSynchRecord: appends the scan record to SynControlFile
// (kind "Control"), SynBlankFile (kind "Blank") or SynDataFile (any other
// kind). A stored control or blank of a method without fixed wavelengths
// counts in ValidationDB.NumControls or NumBlanks (up to 50). False when the
// record was not stored; nothing is counted then.
bool AppendSynchRecord(const QString& kind, const QString& letter, Integer sample);

// ---- scan data -----------------------------------------------------------------

// SAMPLING.NextField: moves the first field of `text` into `field`; the
// separator is "," when `comma` is set, CR otherwise. Without a separator
// the field takes the whole text and the text becomes empty.
void NextField(QString& text, QString& field, bool comma);

}  // namespace kobrix
