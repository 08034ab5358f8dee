#pragma once
// The checks run when a colour table or a method is committed: the range
// check of the colour table and the 22 method checks before "&Save As" saves
// the method. They work on the program-wide data of KOB1, show nothing and
// return what failed; the windows report it, move the focus, turn the
// colour page and open COLORS as told at each routine.
#include <QString>

#include "core/records.h"
#include "core/types.h"

namespace kobrix {

// ---- colour table ------------------------------------------------------------

// Field codes of a colour-table entry (the COLORS box columns).
enum ColorField : Integer {
    ExWlField = 1,  // excitation wavelength, ExWl_grp
    EmWlField = 2,  // emission wavelength, EmWl_grp
    ExSlField = 3,  // excitation slit, ExSl_grp
    EmSlField = 4,  // emission slit, EmSl_grp
};

struct ColorTableCheck {
    bool ok = true;
    int color = 0;      // 1..30: the colour of the first entry out of range
    Integer field = 0;  // ColorField of that entry
    Single value = 0;   // the entry as it was checked
    QString message;    // "Answer must be between 200 and 800." ...
};

// The range test of KOB1.ValidateColorTable over colours 1 to
// CurMethod.NumColors (never beyond 30): excitation 200..800, emission
// 200..900, excitation slit 2.5..15, emission slit 2.5..20, bounds included;
// an empty entry (-1) fails like any other value. Sets KOB1::MinExWl and
// KOB1::MaxEmWl (start values 1000 and 0) as far as the check got. Changes no
// entry and shows nothing; COLORS shows a failure (KOB1::ValidateColorTable
// and KOB1::ShowColorTableFailure in method/colors.h).
ColorTableCheck CheckColorTable();

// The entry of colour `color` (1..30) and `field` (ColorField) in `table`;
// nullptr outside.
Single* ColorEntry(ColorTable& table, int color, Integer field);

// Sets the entry named by a failed check to -1 in CurMethod.Colors.
void MarkColorEntry(const ColorTableCheck& failure);

// ---- method checks -------------------------------------------------------------

// What the window does after reporting a failed method check.
enum class MethodCheckThen {
    Nothing,
    OpenColors,      // "&Edit Colors": KOB1.SizeColorsForm, then COLORS modally
    OpenColorsAsIs,  // COLORS modally at the size it already has (check 20)
};

// The control of KOB that a failed method check sends the focus to; the
// window turns it into its control.
enum class MethodField {
    None,
    Colors_Button,
    nColors_Box,
    ScnSpd_Box,
    RdTime_Box,
    RdTimePures_Box,
    ExSlSync_Box,
    EmSlSync_Box,
    ScanLL_Box,
    ScanUL_Box,
    ScanOff_Box,
    ScanDInt_Box,
    Op_Box,
    AmtSolv_Box,
    sampid_box,
    NumReps_Box,
    swell_box,
};

struct MethodCheckFailure {
    int check = 0;    // 1..22; 0 when every check passed
    QString message;  // the box text
    MethodField focus = MethodField::None;
    ColorTableCheck colorEntry;  // check 20: the colour entry out of range
    MethodCheckThen then = MethodCheckThen::Nothing;
};

// The 22 checks of KOB.ValidateAndSaveMethod on KOB1::CurMethod, in their
// fixed order; returns the first failing one (check 0 when all pass).
// `colorsButtonTag` is the tag of KOB's Colors_Button ("Not Set" / "Set").
// Check 2 sets FileMethod.NumColors = CurMethod.NumColors when it fires;
// check 20 (CheckColorTable + MarkColorEntry) leaves -1 in the first bad
// entry, names it in colorEntry and renews MinExWl and MaxEmWl. Nothing is
// shown.
//
// Window (KOB.ValidateAndSaveMethod):
//   f = FirstFailingMethodCheck(Colors_Button tag)
//   when f.check != 0:
//     check 20: KOB1::ShowColorTableFailure(f.colorEntry) (COLORS turns its
//     page to the entry and selects its box, silently while it is hidden)
//     Sys().MsgBox(f.message, vbOKOnly | vbExclamation, "KOBRIX ERROR")
//     focus the control of f.focus when it can take it (NumReps_Box never
//     can; the box's focus handler selects its text)
//     f.then: OpenColors -> KOB.Colors_Button_Click; OpenColorsAsIs -> show
//     COLORS modally without sizing it
//     return 0
//   r = SaveCheckedMethod(); when r is -1: caption of MethodFile =
//   CurMethod.MethodFileName.toUpper()
//   return r
MethodCheckFailure FirstFailingMethodCheck(const QString& colorsButtonTag);

// The save step after the checks: the Save-As dialog (FILESEL.SelectFile:
// Prefs.MethodsDir, "MTH", action 2, flags 2). Cancel: 0, nothing changed.
// Otherwise ChosenFileName = the name in upper case, WriteMethodFile(name as
// chosen); a failed write has shown its box and gives 0 (MethodFileName
// unchanged); a written file gives -1 with CurMethod.MethodFileName = the
// name as chosen (its case kept; only the caption is upper-cased).
Flag SaveCheckedMethod();

}  // namespace kobrix
