/*
 * Compares a method and the two records nested in it field by field. The MethodRecord comparison
 * reaches the other two through its Colors and ASSettings members, and the header builds each !=
 * from the == here, so both answers rest on one list of fields. A field added to a struct but not
 * to its list here would let two differing records pass as equal.
 */
#include "core/records.h"

namespace kobrix {

bool operator==(const ColorTable& a, const ColorTable& b)
{
    // Whole arrays are compared, row 0 and the rows past a method's NumColors included: with three
    // colours in use, a different leftover value in row 7 still makes the tables unequal.
    return a.ExWl == b.ExWl && a.EmWl == b.EmWl && a.ExSl == b.ExSl && a.EmSl == b.EmSl &&
           a.ColorIdx == b.ColorIdx;
}

bool operator==(const AutosamplerSettings& a, const AutosamplerSettings& b)
{
    // ProbeHeight counts with all 11 entries, also the indexes that its field comment gives no use
    // for.
    return a.SampleVolume == b.SampleVolume && a.BackFlowVolume == b.BackFlowVolume &&
           a.AirVolume == b.AirVolume && a.DispenseSpeed == b.DispenseSpeed &&
           a.DispenseSpeedFlush == b.DispenseSpeedFlush && a.FlushTime == b.FlushTime &&
           a.FillSpeed == b.FillSpeed && a.FillSpeedFlush == b.FillSpeedFlush &&
           a.AirDryTime == b.AirDryTime && a.PumpDirection == b.PumpDirection &&
           a.SyringeVolume == b.SyringeVolume && a.Resolution == b.Resolution &&
           a.HasStandard == b.HasStandard && a.StandardTube == b.StandardTube &&
           a.StandardFreq == b.StandardFreq && a.HasBlank == b.HasBlank &&
           a.BlankTube == b.BlankTube && a.BlankFreq == b.BlankFreq &&
           a.StartingTube == b.StartingTube && a.EndingTube == b.EndingTube &&
           a.SampleDisposition == b.SampleDisposition && a.ProbeHeight == b.ProbeHeight &&
           a.TrayGeometryFile == b.TrayGeometryFile && a.TrayMaxPos == b.TrayMaxPos;
}

bool operator==(const MethodRecord& a, const MethodRecord& b)
{
    // File names and MethodFromFile count as much as the settings, so equal settings under another
    // file name compare unequal. Numbers must match exactly; there is no tolerance for rounding.
    return a.MethodFromFile == b.MethodFromFile && a.DataBaseName == b.DataBaseName &&
           a.MethodFileName == b.MethodFileName && a.FixDataFile == b.FixDataFile &&
           a.SynDataFile == b.SynDataFile && a.FixControlFile == b.FixControlFile &&
           a.SynControlFile == b.SynControlFile && a.FixBlankFile == b.FixBlankFile &&
           a.SynBlankFile == b.SynBlankFile && a.RunLogFile == b.RunLogFile &&
           a.NumColors == b.NumColors && a.NumPures == b.NumPures && a.Fixed == b.Fixed &&
           a.Synch == b.Synch && a.Spillover == b.Spillover && a.FilterSetting == b.FilterSetting &&
           a.ScanSpeed == b.ScanSpeed && a.ReadTime == b.ReadTime &&
           a.ReadTimePures == b.ReadTimePures && a.PMTVoltage == b.PMTVoltage &&
           a.DeliveryMethod == b.DeliveryMethod && a.FileType == b.FileType &&
           a.PrintResults == b.PrintResults && a.AmtSolvent == b.AmtSolvent &&
           a.StudyId == b.StudyId && a.Operator == b.Operator &&
           a.StartSampleNumber == b.StartSampleNumber && a.Repetitions == b.Repetitions &&
           a.Colors == b.Colors && a.SynchExSl == b.SynchExSl && a.SynchEmSl == b.SynchEmSl &&
           a.LowerLimit == b.LowerLimit && a.UpperLimit == b.UpperLimit &&
           a.MonochromatorOffset == b.MonochromatorOffset &&
           a.ScanDataInterval == b.ScanDataInterval && a.ASSettings == b.ASSettings;
}

}  // namespace kobrix
