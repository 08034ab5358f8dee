#pragma once
// Continuing a run on an existing data file: the reading part of
// KOB.ReadExistingDataFile, without the main window.
//
// The chosen .FIX or .SYN file names the method in its line 2; the method
// is read, the run's file names are made from the chosen path, numbering goes
// on after the last sample record of the data file (the .SYN decides when the
// method has both scan kinds), and a fixed-wavelength method loads its
// control and blank histories. Files are read as whole lines, so a comma in
// a comment or a path changes nothing, and header keys are matched at the
// start of a line. A record line whose number is not ended by its TAB (.FIX)
// or blank (.SYN) was cut off while it was being written and holds no record.
#include <QString>

namespace kobrix {

// What the main window shows once the file has been read.
struct AppendCaptions {
    QString MethodFile;  // caption of KOB.MethodFile: the method's path
    QString DataFile;    // caption of KOB.DataFile: base & ".FIX", ".SYN" or " (.FIX; .SYN)"
};

// Reads the data file at `path` (as chosen, not lower-cased) and what it
// names; the run's files are named from its base path (DataBasePath,
// run/data_files.h). On success: CurMethod is the method of line 2 with its
// MethodFileName, DataBaseName and the path fields of its scan kinds (and
// RunLogFile for autosampler delivery); CurrentSample and
// CurMethod.StartSampleNumber are one more than the last sample record; a
// fixed-wavelength method has loaded both histories; a method without fixed
// wavelengths has empty ones (counts 0). Returns true and fills `captions`.
//
// On failure KOB1::MethodReadError is True, the reason has been shown (title
// "KOBRIX ERROR", OK, exclamation icon) and the histories, the sample number
// and the run's path fields are as they were (the method reader may have
// changed CurMethod, as its own failure leaves it):
//   "Invalid data file format. Line 1."  line 1 holds no TAB
//   "Invalid file format. Line 2."       line 2 holds no TAB (or is missing)
//   "File does not exist."               the method file of line 2 is missing
//   the method reader's own report       the method file is unusable
//   "path: error text"                   a run file (.FIX, .SYN, .CTL, .BLK)
//                                        is missing or cannot be read
//   "Invalid data file format."          no line starts with "em wl" (.FIX)
//                                        or "Initial" (.SYN)
//   a sample-number notice               numbering would pass 32767
bool ReadExistingDataFile(const QString& path, AppendCaptions& captions);

}  // namespace kobrix
