#pragma once
// The check of the whole autosampler block CurMethod.ASSettings when it is
// committed or about to be used ("Done" of the autosampler dialog, the start
// of an autosampler run, the volume check). It recomputes StepsPerUl and,
// while the block is sound, the three step counts; tests its conditions in
// a fixed order, reports every failed one in its own box (no icon, title
// "KOBRIX"), corrects most of them in the field and in the dialog's box
// (whose own entry rule then runs) and marks the box.
//
// The checks, in order:
//   0  SyringeVolume other than 5 or 10 ml (nothing is divided by it; the
//      step counts are left as they were)
//   1  SampleVolume outside 0..L (L = SyringeVolume x 1000 ul); not corrected
//   2  BackFlowVolume below 0            box "0", field 0
//   3  BackFlowVolume above SampleVolume box and field = SampleVolume
//   4  AirVolume below 0, or AirVolume + SampleVolume above L (summed in 32
//      bits)                             field 0, box "0"
//   5-8  FillSpeed, DispenseSpeed, FillSpeedFlush, DispenseSpeedFlush outside
//      0..40                             box "0", field 0
//   9  FlushTime outside 0..L            box "0", field 0
//   10 AirDryTime below 0                field 0, box "0"
//   with a standard only (HasStandard non-zero):
//   11 StandardTube outside 1..TrayMaxPos   box "1" only (its rule stores it)
//   12 StandardTube equal to BlankTube       field and box StandardTube - 1
//   13 StandardTube within StartingTube..EndingTube   field and box BlankTube - 1
//   14 EndingTube below StartingTube         box and field = StartingTube
//   the tubes a run goes to, whatever a method file gave:
//   15 StartingTube outside 1..TrayMaxPos    not corrected
//   16 EndingTube outside 1..TrayMaxPos      not corrected
//   17 with a blank (HasBlank non-zero): BlankTube outside 1..TrayMaxPos
//                                            not corrected
// SampleSteps is recomputed after check 1, BackFlowSteps after check 3 and
// AirSteps after check 4, each only while no check has failed yet.
#include <optional>
#include <vector>

#include <QString>

#include "core/records.h"
#include "core/types.h"
#include "sampler/as_settings.h"

namespace kobrix {

struct ASCheckFailure {
    int check = 0;    // 0..17, as listed above
    QString message;  // the text of its box
    ASBox box = ASBox::SampleVolume;  // the box marked
};

struct ASCheckResult {
    bool ok = true;
    std::vector<ASCheckFailure> failures;  // in the order shown
};

// The checks on `boxes`. When one failed and the "AS Setup" button has not
// been used since start-up (ASSetupOpened false), the dialog is shown at the
// end and the box of the last failure marked again, so that the focus lands
// there.
ASCheckResult CheckAutosamplerSettings(ASBoxes& boxes);

// The same conditions on `a` as it stands, in the same order, with nothing
// shown, corrected or marked: the first that fails, if one does. Later
// conditions see the block uncorrected, so only the first is meaningful.
std::optional<ASCheckFailure> FirstFailedCheck(const AutosamplerSettings& a);

// The message of check `check` (0..17) for the block `a`.
QString ASCheckMessage(int check, const AutosamplerSettings& a);

// StepsPerUl and the three step counts of a block that passed the check.
void ComputeStepCounts(const AutosamplerSettings& a);

}  // namespace kobrix

namespace KOB1 {

// The check on the dialog's boxes when the dialog is loaded, otherwise on
// boxes without a window that show the block. -1 when every check passed,
// 0 otherwise.
kobrix::Flag ValidateAutosamplerSettings();

}  // namespace KOB1
