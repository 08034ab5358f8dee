#pragma once
// The shared record types of the program-wide data. Plain structures of
// fixed layout; every array carries its whole index range (index 0 included).
#include <algorithm>
#include <array>
#include "core/types.h"

namespace kobrix {

struct Preferences {
    Integer Fluorimeter = 0;      // 1 LS-50, 2 LS-50B
    Integer FlComPort = 0;        // 1..4
    Integer DilComPort = 0;       // 1..4
    Integer AutoSampComPort = 0;  // 1..4
    Flag Printer = 0;
    Flag AutoSampler = 0;
    QString DataDir;            // BaseDirectoryPath + "/DATA"
    QString MethodsDir;         // BaseDirectoryPath + "/METHODS"
    QString BaseDirectoryPath;  // no trailing "/" unless it is the root
};

struct TrayPosition {
    Single X = 0;
    Single Y = 0;
    Integer TubeNumber = 0;
};

// Fixed wavelengths and slits per colour 1..30 (row 0 unused); -1 marks an
// empty or rejected entry.
struct ColorTable {
    std::array<Single, MaxColors + 1> ExWl{};
    std::array<Single, MaxColors + 1> EmWl{};
    std::array<Single, MaxColors + 1> ExSl{};
    std::array<Single, MaxColors + 1> EmSl{};
    std::array<Integer, MaxColors + 1> ColorIdx{};
};
bool operator==(const ColorTable& a, const ColorTable& b);
inline bool operator!=(const ColorTable& a, const ColorTable& b) { return !(a == b); }

// Autosampler and dilutor settings of a method.
struct AutosamplerSettings {
    Integer SampleVolume = 0;
    Integer BackFlowVolume = 0;
    Integer AirVolume = 0;
    Integer DispenseSpeed = 0;
    Integer DispenseSpeedFlush = 0;
    Integer FlushTime = 0;  // the flush volume, ul
    Integer FillSpeed = 0;
    Integer FillSpeedFlush = 0;
    Integer AirDryTime = 0;
    Integer PumpDirection = 0;  // 1 clockwise, 2 counter-clockwise
    Integer SyringeVolume = 0;  // 5 or 10 ml
    Integer Resolution = 0;     // 1 standard, 2 fine
    Flag HasStandard = 0;
    Integer StandardTube = 0;
    Integer StandardFreq = 0;
    Flag HasBlank = 0;
    Integer BlankTube = 0;
    Integer BlankFreq = 0;
    Integer StartingTube = 0;
    Integer EndingTube = 0;
    Integer SampleDisposition = 0;  // 1 throw away, 2 save
    std::array<Integer, 11> ProbeHeight{};  // 1 rinse, 2 standard, 3 samples, 9 sample air, 10 standard air
    QString TrayGeometryFile;
    Integer TrayMaxPos = 0;
};
bool operator==(const AutosamplerSettings& a, const AutosamplerSettings& b);
inline bool operator!=(const AutosamplerSettings& a, const AutosamplerSettings& b) { return !(a == b); }

// One analysis method.
struct MethodRecord {
    Flag MethodFromFile = 0;
    QString DataBaseName;
    QString MethodFileName;
    QString FixDataFile;
    QString SynDataFile;
    QString FixControlFile;
    QString SynControlFile;
    QString FixBlankFile;
    QString SynBlankFile;
    QString RunLogFile;
    Integer NumColors = 0;
    Integer NumPures = 0;
    Flag Fixed = 0;
    Flag Synch = 0;
    Flag Spillover = 0;
    Integer FilterSetting = 0;  // 1..5, 7, 8
    Single ScanSpeed = 0;
    Single ReadTime = 0;
    Single ReadTimePures = 0;
    Single PMTVoltage = 0;        // -1: the instrument's default
    Integer DeliveryMethod = 0;   // 1 cuvette, 2 autosampler
    Integer FileType = 0;         // 1 DOS/Windows (CR LF), 2 Macintosh (CR)
    Flag PrintResults = 0;
    Single AmtSolvent = 0;
    QString StudyId;
    QString Operator;
    Integer StartSampleNumber = 0;
    Integer Repetitions = 0;
    ColorTable Colors;
    Single SynchExSl = 0;
    Single SynchEmSl = 0;
    Single LowerLimit = 0;
    Single UpperLimit = 0;
    Single MonochromatorOffset = 0;
    Single ScanDataInterval = 0;
    AutosamplerSettings ASSettings;
};
bool operator==(const MethodRecord& a, const MethodRecord& b);
inline bool operator!=(const MethodRecord& a, const MethodRecord& b) { return !(a == b); }

// The colours of `m` that the per-colour arrays can hold: NumColors kept to
// 0..MaxColors, so that nothing read from a file indexes past the table.
inline int ColourCount(const MethodRecord& m) { return std::clamp<int>(m.NumColors, 0, MaxColors); }

// Control and blank histories of the current data file: colour 1..30,
// reading 1..50 (index 0 of each dimension unused).
struct ValidationDatabase {
    template <typename T>
    using PerColor = std::array<T, MaxColors + 1>;
    template <typename T>
    using PerReading = std::array<T, MaxReadings + 1>;
    using Table = std::array<std::array<Single, MaxReadings + 1>, MaxColors + 1>;

    Integer CtlGroupNo = 0;
    Integer BlankGroupNo = 0;
    Integer NumControls = 0;
    Integer NumBlanks = 0;
    Flag ControlAlarm = 0;
    Integer DbHeaderLines = 0;
    Integer ErrFormAnswer = 0;
    Table CtlSorted{};
    Table BlankSorted{};
    Table CtlHistory{};
    Table BlankHistory{};
    PerReading<Integer> CtlGroup{};
    PerReading<Integer> BlankGroup{};
    PerColor<Colour> FlagColor{};
    PerColor<Double> CtlMedian{};
    PerColor<Double> CtlUpperQuartile{};
    PerColor<Double> CtlLowerQuartile{};
    PerColor<Double> CtlIQR{};
    PerColor<Double> BlankMedian{};
    PerColor<Double> BlankUpperQuartile{};
    PerColor<Double> BlankLowerQuartile{};
    PerColor<Double> BlankIQR{};
    PerColor<Flag> ColorOutOfLimits{};
    PerColor<Double> CtlMean{};
    PerColor<Double> CtlSD{};
    PerColor<Double> CtlCV{};
    PerColor<Double> BlankMean{};
    PerColor<Double> BlankSD{};
    PerColor<Double> BlankCV{};
};

// The last water-cell check; the header fields keep the instrument's text.
struct WaterCellRecord {
    QString WaterSoftRev;
    QString WaterMisc;
    QString WaterExMonoPos;
    QString WaterEmMonoPos;
    QString WaterScanResp;
    QString WaterExSlit;
    QString WaterEmSlit;
    QString WaterPtsUsed;
    QString WaterCollInterval;
    Double WaterMean = 0;
    Double WaterSD = 0;
    QString MsfPath;
};

struct ColorRGB {
    Integer R = 0;
    Integer G = 0;
    Integer B = 0;
};

}  // namespace kobrix
