#pragma once
// KOB1: the program-wide data of KOBRIX and the small text routines.
// Every window and module reads and writes this one instance of each variable.
#include <array>
#include <QString>
#include <QVariant>
#include "core/records.h"

namespace KOB1 {

using namespace kobrix;

// Core services
extern Preferences Prefs;
extern std::array<TrayPosition, MaxTrayPos + 1> TrayGeometry;  // 0 = rinse station

// Arm state (autosampler link)
extern Integer CurPosition;     // -1 home / undetermined, 0 rinse station
extern Integer CurProbeHeight;  // 0 = fully up
extern Single CurX;
extern Single CurY;
extern QVariant XOffset;
extern QVariant YOffset;

// Paths
extern QString AppDir;  // start-up folder with one trailing "/"
extern QString PrefsPath;
extern QString LogPath;

extern std::array<QString, 3> FluorimeterName;  // (1) "LS-50", (2) "LS-50B"
extern Integer AppMajor;
extern Integer AppMinor;
extern Integer AppRevision;
extern QString NewFolderName;
extern Integer LS50TimeoutCount;

// Method editor
extern MethodRecord CurMethod;
extern MethodRecord FileMethod;
extern ColorTable ColorsBackup;
extern Flag ColorsBackupPending;
extern Flag ColorsFormActive;
extern Flag FirstActivate;
extern Flag MethodOpened;
extern Flag MethodChanged;
extern Flag MethodReadError;
extern Flag NewMethodFlag;
extern Flag ASSetupOpened;
extern Flag ASSetupVisited;
extern Flag ASSetupDone;
extern Flag ASInitDone;
extern Integer PageOffset;  // 0 or 15
extern Double MinExWl;
extern Double MaxEmWl;
extern std::array<Integer, 16> ColorWl;
extern std::array<QString, 16> ColorName;
extern QVariant ChosenFileName;

// Run hand-over from the main window to the run window
extern Integer CurrentSample;
extern Integer PuresRead;
extern Flag PuresPending;
extern Flag SolventBlankPending;
extern Flag BuildingDBs;
extern Flag ResetPureNumber;
extern QString LineEnd;  // "\r" or "\r\n"

// Analysis run
extern ValidationDatabase ValidationDB;
extern std::array<QVariant, MaxColors + 1> Readings;
extern std::array<Single, MaxScanPoints + 1> ScanY;
extern Integer NumScanPoints;
extern Integer GridRow;
extern Integer GridRows;
extern Integer CurrentTube;
extern Integer ErrFormResult;
extern Single CurExWl;
extern Single CurEmWl;
extern Single CurExSl;
extern Single CurEmSl;
extern Flag ScanSetupPending;
extern Flag ControlScanPending;
extern Flag BlankScanPending;
extern Flag BreakRequested;
extern Flag PauseRequested;
extern Flag TrendFromMain;
extern Flag TrendShowCurrent;
extern Flag HoldSampleNumber;
extern QString RunEndMessage;
extern std::array<Colour, 4> LimitColor;
extern std::array<ColorRGB, 15> BandColor;
extern std::array<Integer, MaxColors + 1> ErrColorMap;

// Autosampler and dilutor setup
extern Single StepsPerUl;
extern Single Increment;
extern Integer SampleSteps;
extern Integer BackFlowSteps;
extern Integer AirSteps;
extern Integer SelHeight;
extern Integer GoToTube;
extern QVariant SelKind;
extern QVariant ChosenTrayFile;

// Fluorimeter checks
extern WaterCellRecord WaterCell;

// Validation: the analyst has been told that the control (blank) history
// holds its 50 readings and keeps only the latest; cleared while it holds
// fewer.
extern Flag CtlHistoryFullTold;
extern Flag BlankHistoryFullTold;

// Puts every variable back to its program-start value (numbers 0, strings
// empty, flags false, loosely typed values empty).
void ResetState();

// Removes the leading blanks (character 32 only) from the caller's text and
// returns it without its trailing blanks; the caller keeps the trailing ones.
QString TrimText(QString& text);

// Returns the text before the first TAB and removes it and the TAB from the
// line; a line without TAB is returned whole and left unchanged.
QString NextTabField(QString& line);

}  // namespace KOB1
