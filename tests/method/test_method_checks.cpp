// The colour-table range check and the 22 method checks with the save step.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "core/kob1.h"
#include "core/platform.h"
#include "method/method_checks.h"
#include "method/method_file.h"
#include "passing_method.h"
#include "support/files.h"
#include "support/scripted_platform.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Writes one whole row of the table. Rows count from 1, so i is the colour number itself, and
// ColorIdx maps the colour to itself. Nothing is range-checked here, which lets the tests place
// bad values as easily as good ones.
void SetColor(ColorTable& t, int i, Single ex, Single em, Single exSl, Single emSl)
{
    t.ExWl[i] = ex;
    t.EmWl[i] = em;
    t.ExSl[i] = exSl;
    t.EmSl[i] = emSl;
    t.ColorIdx[i] = Integer(i);
}

// A method that passes every check: fixed and synchronous, autosampler.
void SetPassingMethod()
{
    // The method and its companions are globals, so leftovers of the previous case have to go
    // before the record is filled.
    KOB1::ResetState();
    MethodRecord& m = KOB1::CurMethod;
    FillPassingMethod(m);
    m.StartSampleNumber = 1;
    // Equals the colour count of the filled method. Check 2 compares the two counts, so a case
    // that changes only CurMethod.NumColors stops there and never reaches the later checks.
    KOB1::FileMethod.NumColors = 2;
    KOB1::NewMethodFlag = False;
    // The call is needed for its side effect as well: it computes the extremes that checks 14 and
    // 15 compare the scan limits with. A failing ASSERT here leaves only this helper, so the
    // calling test would still go on.
    ASSERT_TRUE(CheckColorTable().ok);  // as when the method was opened: MinExWl 350, MaxEmWl 600
}

// The state of the colour table as handed to FirstFailingMethodCheck. "Set" gets a
// fixed-wavelength method past check 1, while "Not Set" stops it there.
const QString kSet = QStringLiteral("Set");

}  // namespace

// Each row damages a passing table, runs the check and compares the reported colour, field and
// message. The rows just inside and just outside a limit pin the bounds as inclusive: 800 passes
// and 800.5 fails. After that the result goes to MarkColorEntry, to show that only the marking
// step writes to the table.
TEST(ColorTableCheck, RangesInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(ColorTable&)> edit;
        bool ok;
        // Colour number counted from 1; 0 together with field 0 means that no entry was faulted.
        int color;
        Integer field;
        const char* message;
    } cases[] = {
        {"lower bounds pass", [](ColorTable& t) { SetColor(t, 2, 200, 200, 2.5f, 2.5f); }, true, 0, 0, ""},
        {"upper bounds pass", [](ColorTable& t) { SetColor(t, 2, 800, 900, 15, 20); }, true, 0, 0, ""},
        {"excitation 199.9", [](ColorTable& t) { t.ExWl[2] = 199.9f; }, false, 2, ExWlField,
         "Answer must be between 200 and 800."},
        {"excitation 800.5", [](ColorTable& t) { t.ExWl[1] = 800.5f; }, false, 1, ExWlField,
         "Answer must be between 200 and 800."},
        {"emission 900.1", [](ColorTable& t) { t.EmWl[2] = 900.1f; }, false, 2, EmWlField,
         "Answer must be between 200 and 900."},
        {"excitation slit 2.4", [](ColorTable& t) { t.ExSl[1] = 2.4f; }, false, 1, ExSlField,
         "Answer must be between 2.5 and 15."},
        {"excitation slit 15.5", [](ColorTable& t) { t.ExSl[2] = 15.5f; }, false, 2, ExSlField,
         "Answer must be between 2.5 and 15."},
        {"an empty emission slit", [](ColorTable& t) { t.EmSl[2] = -1; }, false, 2, EmSlField,
         "Answer must be between 2.5 and 20."},
        {"emission slit 20.5", [](ColorTable& t) { t.EmSl[1] = 20.5f; }, false, 1, EmSlField,
         "Answer must be between 2.5 and 20."},
        {"within a colour the excitation first",
         [](ColorTable& t) {
             // Both the first and the last field of colour 1 are bad. The excitation wavelength
             // must be the one reported, which fixes the order of the fields within a row.
             t.EmSl[1] = 0;
             t.ExWl[1] = 0;
         },
         false, 1, ExWlField, "Answer must be between 200 and 800."},
        {"the first colour first",
         [](ColorTable& t) {
             // Colour 2 fails in its first field and colour 1 in its last. Reporting colour 1
             // shows that the check finishes one colour before it goes on to the next, instead of
             // checking one field across all colours.
             t.ExWl[2] = 0;
             t.EmSl[1] = 0;
         },
         false, 1, EmSlField, "Answer must be between 2.5 and 20."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case, because MarkColorEntry leaves -1 in the table of the case before.
        SetPassingMethod();
        c.edit(KOB1::CurMethod.Colors);
        // Copied after the edit, so the comparison below sees only what the check and the marking
        // do, not the damage made by the case itself.
        const ColorTable before = KOB1::CurMethod.Colors;
        const ColorTableCheck r = CheckColorTable();
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.color, c.color);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
        EXPECT_EQ(KOB1::CurMethod.Colors, before);  // the check alone changes nothing
        MarkColorEntry(r);
        if (!c.ok) {
            const ColorTable& t = KOB1::CurMethod.Colors;
            // Read after the marking and laid out so that the field constant is the index. Slot 0
            // is a filler, since field 0 means no field. For "excitation slit 15.5", color 2 and
            // field ExSlField pick ExSl[2], which must have turned from 15.5 into -1.
            const Single marked[] = {0, t.ExWl[size_t(c.color)], t.EmWl[size_t(c.color)],
                                     t.ExSl[size_t(c.color)], t.EmSl[size_t(c.color)]};
            EXPECT_EQ(marked[c.field], -1);
        } else {
            // A passing result handed to MarkColorEntry must leave the table alone, so callers
            // need not test ok first.
            EXPECT_EQ(KOB1::CurMethod.Colors, before);
        }
    }
}

// CheckColorTable also leaves the lowest excitation and the highest emission wavelength in
// globals. This test follows them as the colour count grows, after a failure, and with counts the
// table cannot hold.
TEST(ColorTableCheck, ExtremesCoverTheCheckedColours)
{
    SetPassingMethod();
    EXPECT_DOUBLE_EQ(KOB1::MinExWl, 350);
    EXPECT_DOUBLE_EQ(KOB1::MaxEmWl, 600);
    // Brings colours 3 and 4 into the check. Their excitation of 397.5 is above 350, so the
    // minimum stays, while the emission of 612.5 replaces the old maximum of 600.
    KOB1::CurMethod.NumColors = 4;
    KOB1::CurMethod.Colors.ExWl[4] = 397.5f;
    KOB1::CurMethod.Colors.EmWl[3] = 612.5f;
    EXPECT_TRUE(CheckColorTable().ok);
    EXPECT_DOUBLE_EQ(KOB1::MinExWl, 350);
    EXPECT_DOUBLE_EQ(KOB1::MaxEmWl, 612.5);
    // Each run starts again from 1000 and 0 instead of from the last results. With colour 1
    // failing at once nothing is gathered, so those start values are what later readers of the
    // globals find.
    KOB1::CurMethod.Colors.ExWl[1] = 0;  // a failure at colour 1: only the start values
    EXPECT_FALSE(CheckColorTable().ok);
    EXPECT_DOUBLE_EQ(KOB1::MinExWl, 1000);
    EXPECT_DOUBLE_EQ(KOB1::MaxEmWl, 0);
    // Colour counts outside 1..30 never reach past the table.
    KOB1::CurMethod.NumColors = -1;
    // With a negative count there is no colour to look at, and the check passes. Refusing such a
    // count is the work of check 3.
    EXPECT_TRUE(CheckColorTable().ok);
    // Gives all 30 rows valid values, so that the next call can fail only through the count and
    // not through an unfilled row.
    for (int i = 1; i <= MaxColors; ++i)
        SetColor(KOB1::CurMethod.Colors, i, 300, 400, 5, 5);
    // One more than the table holds: the check must stop at row 30 and still pass.
    KOB1::CurMethod.NumColors = 31;
    EXPECT_TRUE(CheckColorTable().ok);
    // 21 is above the slit limit of 20. Finding it at colour 30 shows that the cut-off count still
    // includes the last row.
    KOB1::CurMethod.Colors.EmSl[30] = 21;
    const ColorTableCheck r = CheckColorTable();
    EXPECT_EQ(r.color, 30);
    EXPECT_EQ(r.field, EmSlField);
    // The state outlives this test, so the odd counts and extremes are cleared for whichever test
    // runs next.
    KOB1::ResetState();
}

// Each row starts from the passing method, changes as little as it can and names the check that
// must stop it, or 0. Where a change would trip an earlier check too, the row also adjusts
// FileMethod or NewMethodFlag. Rows with several faults fix the order, since only the
// lowest-numbered failure is reported.
TEST(MethodChecks, BoundaryCasesInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(MethodRecord&)> edit;
        // The number is part of the result, so two checks that point to the same box can still be
        // told apart.
        int check;  // 0: passes every check
        const char* message;
        MethodField focus;
        // What the caller has to do after the message; the check only returns it and opens no
        // window itself.
        MethodCheckThen then;
    } cases[] = {
        {"the passing method", [](MethodRecord&) {}, 0, "", MethodField::None, MethodCheckThen::Nothing},
        {"colour count 0",
         [](MethodRecord& m) {
             m.NumColors = 0;
             // The file's count follows the change, otherwise 0 against 2 would be caught by check
             // 2 before the range is looked at.
             KOB1::FileMethod.NumColors = 0;
         },
         3, "Number of colors must be between 1 and 30.", MethodField::nColors_Box,
         MethodCheckThen::Nothing},
        {"colour count 31",
         [](MethodRecord& m) {
             m.NumColors = 31;
             // The other way past check 2: a new method has no earlier count to differ from.
             KOB1::NewMethodFlag = True;
         },
         3, "Number of colors must be between 1 and 30.", MethodField::nColors_Box,
         MethodCheckThen::Nothing},
        {"scan speed -1500", [](MethodRecord& m) { m.ScanSpeed = -1500; }, 0, "", MethodField::None,
         MethodCheckThen::Nothing},
        {"scan speed -10", [](MethodRecord& m) { m.ScanSpeed = -10; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"scan speed 10", [](MethodRecord& m) { m.ScanSpeed = 10; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"scan speed 1500", [](MethodRecord& m) { m.ScanSpeed = 1500; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"scan speed -1501", [](MethodRecord& m) { m.ScanSpeed = -1501; }, 4,
         "Scan speed must be between -1500 and -10 or 10 and 1500.",
         MethodField::ScnSpd_Box, MethodCheckThen::Nothing},
        {"scan speed -9.5", [](MethodRecord& m) { m.ScanSpeed = -9.5f; }, 4,
         "Scan speed must be between -1500 and -10 or 10 and 1500.",
         MethodField::ScnSpd_Box, MethodCheckThen::Nothing},
        {"scan speed 0", [](MethodRecord& m) { m.ScanSpeed = 0; }, 4,
         "Scan speed must be between -1500 and -10 or 10 and 1500.",
         MethodField::ScnSpd_Box, MethodCheckThen::Nothing},
        {"scan speed 1501", [](MethodRecord& m) { m.ScanSpeed = 1501; }, 4,
         "Scan speed must be between -1500 and -10 or 10 and 1500.",
         MethodField::ScnSpd_Box, MethodCheckThen::Nothing},
        {"read time 0.1", [](MethodRecord& m) { m.ReadTime = 0.1f; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"read time 100", [](MethodRecord& m) { m.ReadTime = 100; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"read time 0.09", [](MethodRecord& m) { m.ReadTime = 0.09f; }, 5,
         "Read time for samples must be between 0.1 and 100.",
         MethodField::RdTime_Box, MethodCheckThen::Nothing},
        {"read time 100.1", [](MethodRecord& m) { m.ReadTime = 100.1f; }, 5,
         "Read time for samples must be between 0.1 and 100.",
         MethodField::RdTime_Box, MethodCheckThen::Nothing},
        {"pures read time 0", [](MethodRecord& m) { m.ReadTimePures = 0; }, 6,
         "Read time for pures must be between 0.1 and 100.",
         MethodField::RdTimePures_Box, MethodCheckThen::Nothing},
        {"synch excitation slit 2.5 and 15",
         [](MethodRecord& m) {
             // One row for two limits: the highest excitation slit and the lowest emission slit,
             // both still accepted.
             m.SynchExSl = 15;
             m.SynchEmSl = 2.5f;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"synch excitation slit 2.4", [](MethodRecord& m) { m.SynchExSl = 2.4f; }, 7,
         "Excitation slit must be between 2.5 and 15.  Please try again!", MethodField::ExSlSync_Box,
         MethodCheckThen::Nothing},
        {"synch emission slit 20.5", [](MethodRecord& m) { m.SynchEmSl = 20.5f; }, 8,
         "Emission slit must be between 2.5 and 20.  Please try again!", MethodField::EmSlSync_Box,
         MethodCheckThen::Nothing},
        {"lower limit 199", [](MethodRecord& m) { m.LowerLimit = 199; }, 9,
         "Scan excitation wavelength lower limit must be between 200 and 800.  Please try again!",
         MethodField::ScanLL_Box, MethodCheckThen::Nothing},
        {"upper limit below the lower",
         [](MethodRecord& m) {
             // 360 is also above the lowest excitation of 350, which would fail check 14, but
             // check 10 comes first. Its message takes the lower bound from the method itself,
             // hence "between 360 and 800".
             m.LowerLimit = 360;
             m.UpperLimit = 300;
         },
         10, "Scan excitation wavelength upper limit must be between 360 and 800.  Please try again!",
         MethodField::ScanUL_Box, MethodCheckThen::Nothing},
        {"upper limit equal to a fractional lower",
         [](MethodRecord& m) {
             // Equal limits are refused, so the upper one must be truly greater. The fraction also
             // shows how the message prints the bound: 360.5 here, but 360 without decimals in the
             // case above.
             m.LowerLimit = 360.5f;
             m.UpperLimit = 360.5f;
         },
         10, "Scan excitation wavelength upper limit must be between 360.5 and 800.  Please try again!",
         MethodField::ScanUL_Box, MethodCheckThen::Nothing},
        {"upper limit 801", [](MethodRecord& m) { m.UpperLimit = 801; }, 10,
         "Scan excitation wavelength upper limit must be between 300 and 800.  Please try again!",
         MethodField::ScanUL_Box, MethodCheckThen::Nothing},
        {"upper 800 + offset 100",
         [](MethodRecord& m) {
             // 800 + 100 = 900 is the largest sum accepted. The upper limit alone is at its own
             // maximum, so check 10 passes as well.
             m.UpperLimit = 800;
             m.MonochromatorOffset = 100;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"upper 800 + offset 101",
         [](MethodRecord& m) {
             // 800 + 101 = 901 is one too many. The upper limit by itself is still valid, so the
             // failure comes from the sum.
             m.UpperLimit = 800;
             m.MonochromatorOffset = 101;
         },
         11, "Scan excitation wavelength upper limit + the offset must be less than 900.  Please try again!",
         MethodField::ScanUL_Box, MethodCheckThen::Nothing},
        {"offset 0.5", [](MethodRecord& m) { m.MonochromatorOffset = 0.5f; }, 12,
         "Scan offset must be a positive number.  Please try again!", MethodField::ScanOff_Box,
         MethodCheckThen::Nothing},
        {"offset 1", [](MethodRecord& m) { m.MonochromatorOffset = 1; }, 0, "",
         MethodField::None, MethodCheckThen::Nothing},
        {"data interval 0.1 passes", [](MethodRecord& m) { m.ScanDataInterval = 0.1f; }, 0, "",
         MethodField::None,
         MethodCheckThen::Nothing},
        {"data interval 5.1", [](MethodRecord& m) { m.ScanDataInterval = 5.1f; }, 13,
         "Scan data interval must be between 0.1 and 5 nm.  Please try again!", MethodField::ScanDInt_Box,
         MethodCheckThen::Nothing},
        {"lower limit above the lowest excitation", [](MethodRecord& m) { m.LowerLimit = 360; }, 14,
         "Scan Lower Limit must be <= than the lowest fixed wavelength excitation wavelength (350.0).",
         MethodField::ScanLL_Box, MethodCheckThen::Nothing},
        {"lower limit at the lowest excitation", [](MethodRecord& m) { m.LowerLimit = 350; }, 0, "",
         MethodField::None,
         MethodCheckThen::Nothing},
        {"upper limit below the highest emission", [](MethodRecord& m) { m.UpperLimit = 590; }, 15,
         "Scan Upper Limit must be >= than the highest fixed wavelength emission wavelength (600.0).",
         MethodField::ScanUL_Box, MethodCheckThen::Nothing},
        {"scan only skips 14 and 15",
         [](MethodRecord& m) {
             // With fixed wavelengths on, 360 against 350 would fail check 14 and 590 against 600
             // would fail check 15. Without them there is no wavelength the scan has to cover.
             m.Fixed = False;
             m.LowerLimit = 360;
             m.UpperLimit = 590;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"fixed only skips 7 to 15",
         [](MethodRecord& m) {
             // A slit of 0 would fail check 7 and an upper limit of 0 check 10; neither is looked
             // at once the synchronous scan is off.
             m.Synch = False;
             m.SynchExSl = 0;
             m.UpperLimit = 0;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"no analyst", [](MethodRecord& m) { m.Operator.clear(); }, 16, "Please enter an analyst name/code.",
         MethodField::Op_Box, MethodCheckThen::Nothing},
        {"amount of solvent 0", [](MethodRecord& m) { m.AmtSolvent = 0; }, 17,
         "Amount of solvent must be a positive number.", MethodField::AmtSolv_Box, MethodCheckThen::Nothing},
        {"no sample description", [](MethodRecord& m) { m.StudyId.clear(); }, 18,
         "Please enter a sample description.", MethodField::sampid_box, MethodCheckThen::Nothing},
        {"amount of solvent 0 comes before no sample description",
         [](MethodRecord& m) {
             m.AmtSolvent = 0;
             m.StudyId.clear();
         },
         17, "Amount of solvent must be a positive number.", MethodField::AmtSolv_Box, MethodCheckThen::Nothing},
        {"no sample description comes before no repetitions",
         [](MethodRecord& m) {
             m.StudyId.clear();
             m.Repetitions = 0;
         },
         18, "Please enter a sample description.", MethodField::sampid_box, MethodCheckThen::Nothing},
        {"no repetitions", [](MethodRecord& m) { m.Repetitions = 0; }, 19,
         "Number of repetitions must be a positive integer. Please reenter.", MethodField::NumReps_Box,
         MethodCheckThen::Nothing},
        {"a colour entry out of range", [](MethodRecord& m) { m.Colors.ExSl[2] = 1; }, 20,
         "Error in wavelength declarations.  Please correct.",
         MethodField::None, MethodCheckThen::OpenColorsAsIs},
        {"scan only skips the colour table",
         [](MethodRecord& m) {
             // The same slit of 1 fails check 20 in the case above. With Fixed off the table is
             // not examined, so stale entries do not block a scan-only method.
             m.Fixed = False;
             m.Colors.ExSl[2] = 1;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"4 colours on 3 tubes",
         [](MethodRecord& m) {
             // Ending at tube 7 gives 3 tubes, one short of 4 colours. The file's count is raised
             // too, so that check 2 stays quiet and check 21 is reached.
             m.NumColors = 4;
             KOB1::FileMethod.NumColors = 4;
             m.ASSettings.EndingTube = 7;
         },
         21,
         "You have requested that there be 4 colors.  However you have indicated that 3 tubes are to be "
         "used.  "
         "The number of tube positions must be greater than or equal to the number of colors.  Please "
         "correct!",
         MethodField::nColors_Box, MethodCheckThen::Nothing},
        {"4 colours on 4 tubes",
         [](MethodRecord& m) {
             m.NumColors = 4;
             KOB1::FileMethod.NumColors = 4;
             // Moving the end from tube 7 to 8 adds one tube, and 4 tubes for 4 colours is just
             // enough.
             m.ASSettings.EndingTube = 8;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"the cuvette counts no tubes",
         [](MethodRecord& m) {
             m.NumColors = 4;
             KOB1::FileMethod.NumColors = 4;
             m.ASSettings.EndingTube = 7;
             // The same 4 colours on 3 tubes as above, now with the cuvette as delivery method,
             // where check 21 does not apply.
             m.DeliveryMethod = 1;
         },
         0, "", MethodField::None, MethodCheckThen::Nothing},
        {"starting number -3", [](MethodRecord& m) { m.StartSampleNumber = -3; }, 22,
         "The starting number is negative or undefined.  Please correct.", MethodField::swell_box,
         MethodCheckThen::Nothing},
        {"starting number 0", [](MethodRecord& m) { m.StartSampleNumber = 0; }, 0, "", MethodField::None,
         MethodCheckThen::Nothing},
        {"only the first failure",
         [](MethodRecord& m) {
             // Set in the reverse of the checking order: checks 22, 16 and 4 would all fail, and
             // only 4 is reported.
             m.StartSampleNumber = -1;
             m.Operator.clear();
             m.ScanSpeed = 0;
         },
         4, "Scan speed must be between -1500 and -10 or 10 and 1500.", MethodField::ScnSpd_Box,
         MethodCheckThen::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before every case, because the edits reach FileMethod and NewMethodFlag as well,
        // and the checks themselves write to the state: check 2 updates the file's count and check
        // 20 marks the bad entry.
        SetPassingMethod();
        c.edit(KOB1::CurMethod);
        const MethodCheckFailure f = FirstFailingMethodCheck(kSet);
        EXPECT_EQ(f.check, c.check);
        EXPECT_EQ(f.message, QString::fromLatin1(c.message));
        EXPECT_EQ(f.focus, c.focus);
        EXPECT_EQ(f.then, c.then);
    }
    KOB1::ResetState();
}

// Covers what the table of boundary cases cannot show: checks 1 and 2, which send the analyst to
// the colour editor, and the traces that checks 2 and 20 leave in the program state. Here the
// order of the calls matters, as a second call can answer differently from the first.
TEST(MethodChecks, TheColourTableComesFirst)
{
    // An unconfirmed table fails check 1 whatever else is wrong.
    SetPassingMethod();
    // A count of 0 and an empty analyst would fail checks 3 and 16, yet check 1 must win.
    KOB1::CurMethod.NumColors = 0;
    KOB1::CurMethod.Operator.clear();
    MethodCheckFailure f = FirstFailingMethodCheck(QStringLiteral("Not Set"));
    EXPECT_EQ(f.check, 1);
    EXPECT_EQ(f.message, QStringLiteral("You must set the wavelength information."));
    EXPECT_EQ(f.focus, MethodField::Colors_Button);
    EXPECT_EQ(f.then, MethodCheckThen::OpenColors);
    KOB1::CurMethod.Fixed = False;  // scan only: no table to set
    // The count and the analyst are put back, so that only the "Not Set" state is left to object
    // to.
    KOB1::CurMethod.NumColors = 2;
    KOB1::CurMethod.Operator = QStringLiteral("JS");
    EXPECT_EQ(FirstFailingMethodCheck(QStringLiteral("Not Set")).check, 0);

    // A changed colour count of an opened method is asked once.
    SetPassingMethod();
    // 3 against the file's 2 triggers the question. Asking also copies 3 into
    // FileMethod.NumColors, so the second call below finds equal counts and passes.
    KOB1::CurMethod.NumColors = 3;
    f = FirstFailingMethodCheck(kSet);
    EXPECT_EQ(f.check, 2);
    EXPECT_EQ(f.message,
              QStringLiteral("Number of wavelengths has changed.  Please confirm that fixed wavelength "
                             "information is correct."));
    EXPECT_EQ(f.focus, MethodField::Colors_Button);
    EXPECT_EQ(f.then, MethodCheckThen::OpenColors);
    EXPECT_EQ(KOB1::FileMethod.NumColors, 3);
    EXPECT_EQ(FirstFailingMethodCheck(kSet).check, 0);
    // A new method is never asked.
    SetPassingMethod();
    KOB1::NewMethodFlag = True;
    KOB1::CurMethod.NumColors = 3;
    EXPECT_EQ(FirstFailingMethodCheck(kSet).check, 0);
    // The file's count is still 2: for a new method the comparison is skipped, not silently
    // settled.
    EXPECT_EQ(KOB1::FileMethod.NumColors, 2);

    // Check 20 leaves -1 in the first bad entry and renews the extremes.
    SetPassingMethod();
    KOB1::CurMethod.Colors.EmWl[2] = 950;
    // Only check 20 recomputes the extremes, so check 14 still works with this value: the lower
    // limit of 300 is below 500 and passes. Afterwards the minimum is 350 again, although the
    // table was refused.
    KOB1::MinExWl = 500;  // stale, as checks 14 and 15 see it
    EXPECT_EQ(FirstFailingMethodCheck(kSet).check, 20);
    // Unlike CheckColorTable on its own, the failing method check marks the entry too. The valid
    // emission of colour 1 next to it is untouched.
    EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[2], -1);
    EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[1], 450);
    EXPECT_DOUBLE_EQ(KOB1::MinExWl, 350);

    // ... and names that entry for the colour editor, which turns its page.
    SetPassingMethod();
    KOB1::NewMethodFlag = True;  // no colour-count question
    KOB1::CurMethod.NumColors = 17;
    KOB1::CurMethod.NumPures = 17;
    // Fills rows 2 to 17 from the valid row 1, so that the entry spoiled next is the first bad one
    // in the table.
    for (int c = 2; c <= 17; ++c) {
        KOB1::CurMethod.Colors.ExWl[c] = KOB1::CurMethod.Colors.ExWl[1];
        KOB1::CurMethod.Colors.EmWl[c] = KOB1::CurMethod.Colors.EmWl[1];
        KOB1::CurMethod.Colors.ExSl[c] = KOB1::CurMethod.Colors.ExSl[1];
        KOB1::CurMethod.Colors.EmSl[c] = KOB1::CurMethod.Colors.EmSl[1];
    }
    KOB1::CurMethod.Colors.EmWl[17] = 950;
    // 17 colours are also held against the number of tubes, but that is check 21 and is not
    // reached.
    f = FirstFailingMethodCheck(kSet);
    EXPECT_EQ(f.check, 20);
    EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[17], -1);
    EXPECT_FALSE(f.colorEntry.ok);
    EXPECT_EQ(f.colorEntry.color, 17);
    EXPECT_EQ(f.colorEntry.field, EmWlField);
    // The result keeps the rejected number, while the table already holds -1. After the marking
    // this is the only place where 950 can still be read.
    EXPECT_EQ(f.colorEntry.value, 950);
    EXPECT_EQ(KOB1::PageOffset, 0);  // the page is the editor's to turn
    KOB1::ResetState();
}

namespace {
// Starts each save test with a method that passes the checks, an empty temporary folder as the
// methods folder, and a scripted platform that answers the dialogs. The googletest framework
// builds a new fixture object for every test, so neither files nor scripted answers carry over.
class SaveTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetPassingMethod();
        KOB1::Prefs.MethodsDir = dir.Path();
        // Markers for the names before the save. They differ from every path the tests choose, so
        // a name changed too early or by mistake shows up.
        KOB1::CurMethod.MethodFileName = QStringLiteral("/before.mth");
        KOB1::ChosenFileName = QStringLiteral("before");
    }
    void TearDown() override { KOB1::ResetState(); }
    TempFolder dir;
    ScriptedPlatform sys;
};
}  // namespace

// The empty path in the script stands for a cancelled dialog. The save step must then return False
// and leave both names and the folder as they were.
TEST_F(SaveTest, ACancelledSaveAsChangesNothing)
{
    // The script has to be in place before the save is called. The callback looks at the request
    // while the dialog is being answered, and checks that it opens in the methods folder with MTH
    // as the extension.
    sys.ExpectFileDialog(2, QString(), [&](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.InitDir, dir.Path());
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("MTH"));
        EXPECT_EQ(i.request.Flags, 2);
    });
    EXPECT_EQ(SaveCheckedMethod(), False);
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, QStringLiteral("/before.mth"));
    EXPECT_EQ(KOB1::ChosenFileName.toString(), QStringLiteral("before"));
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
}

// Two forms of the name come out of one save: CurMethod keeps the path exactly as typed, while
// ChosenFileName gets it in capitals. Only the first may be used to find the file where the file
// system tells case apart.
TEST_F(SaveTest, ANameTypedInLowerCaseIsWrittenAsTyped)
{
    const QString path = dir.File(QStringLiteral("assay.mth"));
    sys.ExpectFileDialog(2, path);
    EXPECT_EQ(SaveCheckedMethod(), True);
    // The expected bytes are made from the method as it stands after the save, including the name
    // it has just been given.
    EXPECT_EQ(ReadBytes(path), MethodFileBytes(KOB1::CurMethod));
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, path);  // the real path: the data file names it
    EXPECT_EQ(KOB1::ChosenFileName.toString(), path.toUpper());
    // The listing returns the name as stored, so this proves both the lower-case spelling and that
    // no second file was written beside it.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("assay.mth")});
}

// The dialog succeeds but the write cannot. The analyst gets an error box, and the method must not
// take the name of a file that does not exist.
TEST_F(SaveTest, AFailedWriteStopsTheRun)
{
    // The folder "gone" is never created, so no file can be opened under it.
    const QString path = dir.File(QStringLiteral("gone/assay.mth"));
    sys.ExpectFileDialog(2, path);
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    // The same False as for a cancelled dialog: a caller learns only that the method was not
    // saved, as the message has already been shown.
    EXPECT_EQ(SaveCheckedMethod(), False);
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, QStringLiteral("/before.mth"));
}
