#pragma once
// The preferences file KOBRIX.PRF and the base folder with its DATA and
// METHODS sub-folders. No windows here: the preferences dialog SETUPFORM,
// the NewFolder window and the start-up of KOB call these routines.
//
// KOBRIX.PRF (in the start-up folder, every line ended by CR LF):
//   1 "Fluorimeter?="        FluorimeterName(Prefs.Fluorimeter)
//   2 "FlComPort?="          Prefs.FlComPort
//   3 "DilComPort?="         Prefs.DilComPort
//   4 "AutoSampComPort?="    Prefs.AutoSampComPort
//   5 "Printer?="            Prefs.Printer (0, or 1 / -1)
//   6 "AutoSampler?="        Prefs.AutoSampler (0 or -1)
//   7 "BaseDirectoryPath?="  Prefs.BaseDirectoryPath
//   8 "TrayGeometryFile?="   CurMethod.ASSettings.TrayGeometryFile, only with
//                            an autosampler
#include <QByteArray>
#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// ---- The file --------------------------------------------------------------

// The whole text of KOBRIX.PRF: lines 1 to 7 and, when prefs.AutoSampler is
// non-zero, line 8 naming `trayGeometryFile`. `modelName` is the text of
// line 1 (FluorimeterName(prefs.Fluorimeter)). Numbers are plain decimal.
QByteArray PreferencesFileText(const Preferences& prefs, const QString& modelName,
                               const QString& trayGeometryFile);

// The writer behind SETUPFORM's OK: makes KOB1::AppDir the current folder and
// writes KOB1::Prefs, with KOB1::CurMethod.ASSettings.TrayGeometryFile as
// line 8, to KOB1::PrefsPath. The new file replaces the old one only once it
// is written whole. A failure shows an OK box (title "KOBRIX", exclamation
// icon, the path, ": " and the error text), leaves the old file as it was and
// returns false: the dialog then stays open.
bool WritePreferences();

// KOB.ReadPreferences: reads KOB1::PrefsPath into KOB1::Prefs.
//  - No file: nothing changes.
//  - Line 1 exactly "LS-50" gives model 1, anything else model 2.
//  - Lines 2 to 6 must be numbers, and the ports 1 to 4; Printer and
//    AutoSampler become -1 when non-zero. A file that ends before line 7 or
//    breaks these rules shows "Error reading preferences file." (title
//    "KOBRIX", no icon) and ends the program (Sys().EndProgram()).
//  - Line 7 is the base folder; DataDir and MethodsDir are derived from it
//    (DeriveDataFolders; nothing is created).
//  - With an autosampler, line 8 goes to CurMethod.ASSettings.TrayGeometryFile
//    ("" when the file has no line 8 or the line names nothing) and a named
//    plate file is read with ReadTrayGeometryFile (core/plate_file.h): one
//    that is missing or unusable shows its "KOBRIX ERROR" box, leaves the
//    tray table as it was, keeps the path, and the start-up goes on.
void ReadPreferences();

// The first-run defaults, set by SETUPFORM's load when KOBRIX.PRF is missing:
// LS-50B, ports 1, 2 and 3, printer 1, no autosampler, and `shownFolder` (the
// folder shown by the dialog's folder list) as the base folder. DataDir and
// MethodsDir are left to the dialog.
void SetFirstRunPreferences(Preferences& prefs, const QString& shownFolder);

// ---- The base folder and its sub-folders ---------------------------------
// Folder names are case-sensitive here: an existing DATA or METHODS folder is
// found whatever its letter case and used as it is named; a missing one is
// created in capitals.

// `base` and `name` with one "/" between them (none added when `base` already
// ends with "/", as the root "/" does).
QString JoinPath(const QString& base, const QString& name);

// The name of a folder directly in `base` whose name in capitals is
// `upperName` ("DATA" or "METHODS"): the name in capitals itself when such a
// folder exists, otherwise the first match in name order; "" when there is
// none (also when `base` is "" or no folder).
QString ExistingSubFolder(const QString& base, const QString& upperName);

// JoinPath(base, the existing folder's name, or `upperName` when none exists).
QString SubFolderPath(const QString& base, const QString& upperName);

// Prefs.DataDir and Prefs.MethodsDir from prefs.BaseDirectoryPath, with the
// names of folders that exist; creates nothing.
void DeriveDataFolders(Preferences& prefs);

// Creates the folder at `path`; true when it was made or is a folder already.
// Otherwise false with the platform's error text in `error`.
bool MakeFolder(const QString& path, QString& error);

// SETUPFORM's "Set Folder": DataDir and MethodsDir of prefs.BaseDirectoryPath
// as DeriveDataFolders sets them, creating DATA and METHODS (in capitals)
// when no such folder exists. A folder that cannot be created is shown (title
// "KOBRIX", exclamation icon, the path, ": " and the error text); the other
// one is still tried. True when both folders exist afterwards.
bool SetFolderOrReport(Preferences& prefs);

// The name typed into NewFolder as a single folder name: blanks around it
// removed; "" when it is empty, "." or "..", or holds "/" or a control
// character (a line end in a folder name would break KOBRIX.PRF).
QString SingleFolderName(const QString& typed);

// SingleFolderName, showing a refused name in an OK box (title "KOBRIX
// ERROR", exclamation icon): "Please enter a folder name." for an empty one,
// otherwise "\"<name>\" is not a valid folder name: use one folder name
// without \"/\"." True with the name in `name` when it is accepted.
bool FolderNameOrReport(const QString& typed, QString& name);

// SETUPFORM's "Create Folder" after NewFolder: the folder `typedName` in
// `parent` (the folder list's folder). A refused name is shown as
// FolderNameOrReport does and nothing is created; a folder that exists
// already is simply entered; one that cannot be created is shown (title
// "KOBRIX", exclamation icon, the path, ": " and the error text). Returns the
// folder for the folder list to move into, or "" when nothing changes.
QString CreateFolderOrReport(const QString& parent, const QString& typedName);

}  // namespace kobrix
