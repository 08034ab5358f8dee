#pragma once
// KOB1: the program-wide data of KOBRIX and the small text routines.
// Every window and module reads and writes this one instance of each
// variable. The variables are the members of State, each written once there
// with its start value, and each is reached under its own name
// (KOB1::CurMethod), a reference to its member of the one State. A new
// variable is a member of State plus its reference below; ResetState assigns
// a fresh State, so it never misses one.
#include <array>
#include <QString>
#include <QVariant>
#include "core/records.h"

namespace KOB1 {

struct State {
    // Core services
    kobrix::Preferences Prefs{};
    std::array<kobrix::TrayPosition, kobrix::MaxTrayPos + 1> TrayGeometry{};  // 0 = rinse station

    // Arm state (autosampler link)
    kobrix::Integer CurPosition{};     // -1 home / undetermined, 0 rinse station
    kobrix::Integer CurProbeHeight{};  // 0 = fully up
    kobrix::Single CurX{};
    kobrix::Single CurY{};
    QVariant XOffset{};
    QVariant YOffset{};
    // A command that may have moved the probe went unanswered: CurProbeHeight
    // is not where the probe is until the next answered move or reset.
    bool ProbeDepthUnknown{};

    // Paths
    QString AppDir{};  // start-up folder with one trailing "/"
    QString PrefsPath{};
    QString LogPath{};

    std::array<QString, 3> FluorimeterName{};  // (1) "LS-50", (2) "LS-50B"
    kobrix::Integer AppMajor{};
    kobrix::Integer AppMinor{};
    kobrix::Integer AppRevision{};
    QString NewFolderName{};
    kobrix::Integer LS50TimeoutCount{};

    // Method editor
    kobrix::MethodRecord CurMethod{};
    kobrix::MethodRecord FileMethod{};
    kobrix::ColorTable ColorsBackup{};
    kobrix::Flag ColorsBackupPending{};
    kobrix::Flag ColorsFormActive{};
    kobrix::Flag FirstActivate{};
    kobrix::Flag MethodOpened{};
    kobrix::Flag MethodChanged{};
    kobrix::Flag MethodReadError{};
    kobrix::Flag NewMethodFlag{};
    kobrix::Flag ASSetupOpened{};
    kobrix::Flag ASSetupVisited{};
    kobrix::Flag ASSetupDone{};
    kobrix::Flag ASInitDone{};
    kobrix::Integer PageOffset{};  // 0 or 15
    kobrix::Double MinExWl{};
    kobrix::Double MaxEmWl{};
    std::array<kobrix::Integer, 16> ColorWl{};
    std::array<QString, 16> ColorName{};
    QVariant ChosenFileName{};

    // Run hand-over from the main window to the run window
    kobrix::Integer CurrentSample{};
    kobrix::Integer PuresRead{};
    kobrix::Flag PuresPending{};
    kobrix::Flag SolventBlankPending{};
    kobrix::Flag BuildingDBs{};
    kobrix::Flag ResetPureNumber{};
    QString LineEnd{};  // "\r" or "\r\n"

    // Analysis run
    kobrix::ValidationDatabase ValidationDB{};
    std::array<QVariant, kobrix::MaxColors + 1> Readings{};
    std::array<kobrix::Single, kobrix::MaxScanPoints + 1> ScanY{};
    kobrix::Integer NumScanPoints{};
    kobrix::Integer GridRow{};
    kobrix::Integer GridRows{};
    kobrix::Integer CurrentTube{};
    kobrix::Integer ErrFormResult{};
    kobrix::Single CurExWl{};
    kobrix::Single CurEmWl{};
    kobrix::Single CurExSl{};
    kobrix::Single CurEmSl{};
    kobrix::Flag ScanSetupPending{};
    kobrix::Flag ControlScanPending{};
    kobrix::Flag BlankScanPending{};
    kobrix::Flag BreakRequested{};
    kobrix::Flag PauseRequested{};
    kobrix::Flag TrendFromMain{};
    kobrix::Flag TrendShowCurrent{};
    kobrix::Flag HoldSampleNumber{};
    QString RunEndMessage{};
    std::array<kobrix::Colour, 4> LimitColor{};
    std::array<kobrix::ColorRGB, 15> BandColor{};
    std::array<kobrix::Integer, kobrix::MaxColors + 1> ErrColorMap{};

    // Autosampler and dilutor setup
    kobrix::Single StepsPerUl{};
    kobrix::Single Increment{};
    kobrix::Integer SampleSteps{};
    kobrix::Integer BackFlowSteps{};
    kobrix::Integer AirSteps{};
    kobrix::Integer SelHeight{};
    kobrix::Integer GoToTube{};
    kobrix::Flag PositionsVerified{};  // cleared each time the dialog is filled
    QVariant SelKind{};
    QVariant ChosenTrayFile{};

    // Fluorimeter checks
    kobrix::WaterCellRecord WaterCell{};

    // Validation: the analyst has been told that the control (blank) history
    // holds its 50 readings and keeps only the latest; cleared while it holds
    // fewer.
    kobrix::Flag CtlHistoryFullTold{};
    kobrix::Flag BlankHistoryFullTold{};
    // Control medians loaded from a history while no run window was there to
    // show them; the run window shows them when it loads.
    kobrix::Flag LoadedMediansPending{};
};

// The one instance.
extern State TheState;

// Core services
inline auto& Prefs = TheState.Prefs;
inline auto& TrayGeometry = TheState.TrayGeometry;

// Arm state (autosampler link)
inline auto& CurPosition = TheState.CurPosition;
inline auto& CurProbeHeight = TheState.CurProbeHeight;
inline auto& CurX = TheState.CurX;
inline auto& CurY = TheState.CurY;
inline auto& XOffset = TheState.XOffset;
inline auto& YOffset = TheState.YOffset;
inline auto& ProbeDepthUnknown = TheState.ProbeDepthUnknown;

// Paths
inline auto& AppDir = TheState.AppDir;
inline auto& PrefsPath = TheState.PrefsPath;
inline auto& LogPath = TheState.LogPath;

inline auto& FluorimeterName = TheState.FluorimeterName;
inline auto& AppMajor = TheState.AppMajor;
inline auto& AppMinor = TheState.AppMinor;
inline auto& AppRevision = TheState.AppRevision;
inline auto& NewFolderName = TheState.NewFolderName;
inline auto& LS50TimeoutCount = TheState.LS50TimeoutCount;

// Method editor
inline auto& CurMethod = TheState.CurMethod;
inline auto& FileMethod = TheState.FileMethod;
inline auto& ColorsBackup = TheState.ColorsBackup;
inline auto& ColorsBackupPending = TheState.ColorsBackupPending;
inline auto& ColorsFormActive = TheState.ColorsFormActive;
inline auto& FirstActivate = TheState.FirstActivate;
inline auto& MethodOpened = TheState.MethodOpened;
inline auto& MethodChanged = TheState.MethodChanged;
inline auto& MethodReadError = TheState.MethodReadError;
inline auto& NewMethodFlag = TheState.NewMethodFlag;
inline auto& ASSetupOpened = TheState.ASSetupOpened;
inline auto& ASSetupVisited = TheState.ASSetupVisited;
inline auto& ASSetupDone = TheState.ASSetupDone;
inline auto& ASInitDone = TheState.ASInitDone;
inline auto& PageOffset = TheState.PageOffset;
inline auto& MinExWl = TheState.MinExWl;
inline auto& MaxEmWl = TheState.MaxEmWl;
inline auto& ColorWl = TheState.ColorWl;
inline auto& ColorName = TheState.ColorName;
inline auto& ChosenFileName = TheState.ChosenFileName;

// Run hand-over from the main window to the run window
inline auto& CurrentSample = TheState.CurrentSample;
inline auto& PuresRead = TheState.PuresRead;
inline auto& PuresPending = TheState.PuresPending;
inline auto& SolventBlankPending = TheState.SolventBlankPending;
inline auto& BuildingDBs = TheState.BuildingDBs;
inline auto& ResetPureNumber = TheState.ResetPureNumber;
inline auto& LineEnd = TheState.LineEnd;

// Analysis run
inline auto& ValidationDB = TheState.ValidationDB;
inline auto& Readings = TheState.Readings;
inline auto& ScanY = TheState.ScanY;
inline auto& NumScanPoints = TheState.NumScanPoints;
inline auto& GridRow = TheState.GridRow;
inline auto& GridRows = TheState.GridRows;
inline auto& CurrentTube = TheState.CurrentTube;
inline auto& ErrFormResult = TheState.ErrFormResult;
inline auto& CurExWl = TheState.CurExWl;
inline auto& CurEmWl = TheState.CurEmWl;
inline auto& CurExSl = TheState.CurExSl;
inline auto& CurEmSl = TheState.CurEmSl;
inline auto& ScanSetupPending = TheState.ScanSetupPending;
inline auto& ControlScanPending = TheState.ControlScanPending;
inline auto& BlankScanPending = TheState.BlankScanPending;
inline auto& BreakRequested = TheState.BreakRequested;
inline auto& PauseRequested = TheState.PauseRequested;
inline auto& TrendFromMain = TheState.TrendFromMain;
inline auto& TrendShowCurrent = TheState.TrendShowCurrent;
inline auto& HoldSampleNumber = TheState.HoldSampleNumber;
inline auto& RunEndMessage = TheState.RunEndMessage;
inline auto& LimitColor = TheState.LimitColor;
inline auto& BandColor = TheState.BandColor;
inline auto& ErrColorMap = TheState.ErrColorMap;

// Autosampler and dilutor setup
inline auto& StepsPerUl = TheState.StepsPerUl;
inline auto& Increment = TheState.Increment;
inline auto& SampleSteps = TheState.SampleSteps;
inline auto& BackFlowSteps = TheState.BackFlowSteps;
inline auto& AirSteps = TheState.AirSteps;
inline auto& SelHeight = TheState.SelHeight;
inline auto& GoToTube = TheState.GoToTube;
inline auto& PositionsVerified = TheState.PositionsVerified;
inline auto& SelKind = TheState.SelKind;
inline auto& ChosenTrayFile = TheState.ChosenTrayFile;

// Fluorimeter checks
inline auto& WaterCell = TheState.WaterCell;

// Validation
inline auto& CtlHistoryFullTold = TheState.CtlHistoryFullTold;
inline auto& BlankHistoryFullTold = TheState.BlankHistoryFullTold;
inline auto& LoadedMediansPending = TheState.LoadedMediansPending;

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
