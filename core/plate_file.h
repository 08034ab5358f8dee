#pragma once
// Plate description files (.TGF): where each position of the autosampler's
// tray lies. The reader shared by KOB, SETUPFORM and ASDILUTOR
// (`ReadTrayGeometryFile` of each window calls ReadTrayGeometryFile below)
// and the part of the two choosers that needs no window.
//
// The file is a sequence of records of three values: X (mm), Y (mm) and the
// tube number, separated by commas or line ends (usually one record a line),
// each value read as an input field (blanks around it ignored, quotes
// removed). Record 1 is the rinse station, TrayGeometry(0); record n is tray
// position n - 1. Blank lines are skipped, so a final line end or trailing
// blank lines make no record; a comma at the end of a line only separates it
// from the next value, while an empty value between two commas is an error.
#include <array>
#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

using TrayTable = std::array<TrayPosition, MaxTrayPos + 1>;

// At most this many records: positions 0 to 500.
constexpr int MaxPlateRecords = MaxTrayPos + 1;

// Reads the file at `path` into `table` (record n into index n - 1; positions
// after the last record keep what they held) and sets `maxTube` to the
// largest tube number of the records, 0 when none is positive, never above
// 500. Only a file read whole changes anything: a missing or unreadable file,
// a value that is not a number, a tube number beyond the 16-bit range, an
// unfinished last record or more than 501 records leave `table` and `maxTube`
// as they were and return false with the text to show in `error`.
bool ReadPlateDescription(const QString& path, TrayTable& table, Integer& maxTube, QString& error);

// The reader of the three windows: ReadPlateDescription into
// KOB1::TrayGeometry and KOB1::CurMethod.ASSettings.TrayMaxPos. A file that
// cannot be used is shown in an OK box (title "KOBRIX ERROR", exclamation
// icon, naming the file and the fault) and nothing changes. True when read.
bool ReadTrayGeometryFile(const QString& path);

// Steps 1 to 4 of both choosers (SETUPFORM.ChooseTrayGeometryFile with
// Prefs.MethodsDir, ASDILUTOR.ChooseTrayGeometryFile with ""): the Open
// dialog for "TGF" files in `initialFolder` (file must exist), then
//  - cancelled: "" and nothing changes;
//  - KOB1::ChosenTrayFile keeps the chosen path in lower case (only kept,
//    never opened);
//  - a chosen file that does not exist: "File does not exist" (title
//    "KOBRIX ERROR", exclamation icon) and "";
//  - the file read through the path as chosen with ReadTrayGeometryFile; a
//    file that cannot be used gives "" after its box.
// Returns the path as the dialog returned it once the file is read; the
// window then shows it in KOB.TGFile, and SETUPFORM also stores it in
// CurMethod.ASSettings.TrayGeometryFile and its `Filename` label.
QString ChooseAndReadTrayGeometryFile(const QString& initialFolder);

}  // namespace kobrix
