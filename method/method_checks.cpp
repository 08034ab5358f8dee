/*
 * Decides whether KOB1::CurMethod may be saved, and then saves it. FirstFailingMethodCheck walks
 * the rules from top to bottom and stops at the first broken one; near the end it runs
 * CheckColorTable over the fixed wavelengths and lets MarkColorEntry overwrite the bad entry
 * through ColorEntry. CheckColorTable writes MinExWl and MaxEmWl in KOB1, and checks 14 and 15
 * read them; as these come before the table check, they use what was there before the call.
 * SaveCheckedMethod repeats no check, so it belongs after a result with check 0.
 */
#include "method/method_checks.h"

#include "core/filesel.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "method/method_file.h"

namespace kobrix {

namespace {

bool Within(Single v, Single low, Single high) { return v >= low && v <= high; }

}  // namespace

ColorTableCheck CheckColorTable()
{
    using namespace KOB1;
    // Both start values lie outside the accepted ranges (1000 is above 800, 0 below 200), so the
    // first accepted colour replaces them. Without any colour they stay, and then checks 14 and 15
    // cannot fire.
    MinExWl = 1000;
    MaxEmWl = 0;
    const ColorTable& t = CurMethod.Colors;
    // The cap keeps the index inside the table for a caller that has not bounded NumColors. A
    // count of zero or less runs no turn and passes.
    const int m = qMin<int>(CurMethod.NumColors, MaxColors);
    // The value is copied into the result, so it survives MarkColorEntry writing -1 over the
    // entry.
    auto fail = [](int c, Integer field, Single value, const char* text) {
        ColorTableCheck r;
        r.ok = false;
        r.color = c;
        r.field = field;
        r.value = value;
        r.message = QString::fromLatin1(text);
        return r;
    };
    for (int c = 1; c <= m; ++c) {
        if (!Within(t.ExWl[c], 200, 800))
            return fail(c, ExWlField, t.ExWl[c], "Answer must be between 200 and 800.");
        // Updated only after the range test, so a rejected value never becomes the minimum.
        // Excitations 488, 350, 900 bring it to 488, then 350, and the third returns with 350
        // kept.
        if (t.ExWl[c] < MinExWl)
            MinExWl = t.ExWl[c];
        if (!Within(t.EmWl[c], 200, 900))
            return fail(c, EmWlField, t.EmWl[c], "Answer must be between 200 and 900.");
        if (t.EmWl[c] > MaxEmWl)
            MaxEmWl = t.EmWl[c];
        if (!Within(t.ExSl[c], 2.5f, 15))
            return fail(c, ExSlField, t.ExSl[c], "Answer must be between 2.5 and 15.");
        if (!Within(t.EmSl[c], 2.5f, 20))
            return fail(c, EmSlField, t.EmSl[c], "Answer must be between 2.5 and 20.");
    }
    return {};
}

Single* ColorEntry(ColorTable& table, int color, Integer field)
{
    // Colours count from 1, so slot 0 is refused too. The pointer returned points into the
    // caller's table and lives only as long as that does.
    if (color < 1 || color > MaxColors)
        return nullptr;
    const size_t c = size_t(color);
    switch (field) {
    case ExWlField:
        return &table.ExWl[c];
    case EmWlField:
        return &table.EmWl[c];
    case ExSlField:
        return &table.ExSl[c];
    case EmSlField:
        return &table.EmSl[c];
    default:
        return nullptr;
    }
}

void MarkColorEntry(const ColorTableCheck& failure)
{
    if (failure.ok)
        return;
    // -1 is below every lower bound in CheckColorTable, so a marked entry keeps failing until a
    // real value replaces it.
    if (Single* entry = ColorEntry(KOB1::CurMethod.Colors, failure.color, failure.field))
        *entry = -1;
}

// Later checks lean on earlier ones, so keep the order: check 10 quotes a lower limit that check 9
// has accepted, and check 21 counts on the colour count bounded by check 3.
MethodCheckFailure FirstFailingMethodCheck(const QString& colorsButtonTag)
{
    using namespace KOB1;
    const MethodRecord& m = CurMethod;
    const bool fixed = IsSet(m.Fixed);
    const bool synch = IsSet(m.Synch);
    const bool autosampler = m.DeliveryMethod == 2;
    auto fail = [](int check, const QString& message, MethodField focus,
                   MethodCheckThen then = MethodCheckThen::Nothing) {
        MethodCheckFailure f;
        f.check = check;
        f.message = message;
        f.focus = focus;
        f.then = then;
        return f;
    };
    auto text = [](const char* s) { return QString::fromLatin1(s); };

    if (fixed && colorsButtonTag == QLatin1String("Not Set"))
        return fail(1, text("You must set the wavelength information."), MethodField::Colors_Button,
                    MethodCheckThen::OpenColors);
    // The new count is recorded before the user has confirmed anything. With 4 in the file and 6
    // now, the first call stores 6 and stops here; the next finds 6 on both sides and goes on.
    if (fixed && !IsSet(NewMethodFlag) && m.NumColors != FileMethod.NumColors) {
        FileMethod.NumColors = m.NumColors;  // asked once per change
        return fail(2,
                    text("Number of wavelengths has changed.  Please confirm that fixed wavelength "
                         "information is correct."),
                    MethodField::Colors_Button, MethodCheckThen::OpenColors);
    }
    if (m.NumColors < 1 || m.NumColors > MaxColors)
        return fail(3, text("Number of colors must be between 1 and ") + PlainInt(MaxColors) + text("."),
                    MethodField::nColors_Box);
    // Two bands, one for each sign: -480 and 480 pass, while -5, 0 and 5 fall in the gap between
    // them.
    if (!Within(m.ScanSpeed, -1500, -10) && !Within(m.ScanSpeed, 10, 1500))
        return fail(4, text("Scan speed must be between -1500 and -10 or 10 and 1500."),
                    MethodField::ScnSpd_Box);
    if (!Within(m.ReadTime, 0.1f, 100))
        return fail(5, text("Read time for samples must be between 0.1 and 100."), MethodField::RdTime_Box);
    if (!Within(m.ReadTimePures, 0.1f, 100))
        return fail(6, text("Read time for pures must be between 0.1 and 100."),
                    MethodField::RdTimePures_Box);
    if (synch) {
        if (!Within(m.SynchExSl, 2.5f, 15))
            return fail(7, text("Excitation slit must be between 2.5 and 15.  Please try again!"),
                        MethodField::ExSlSync_Box);
        if (!Within(m.SynchEmSl, 2.5f, 20))
            return fail(8, text("Emission slit must be between 2.5 and 20.  Please try again!"),
                        MethodField::EmSlSync_Box);
        if (!Within(m.LowerLimit, 200, 800))
            return fail(9,
                        text("Scan excitation wavelength lower limit must be between 200 and 800.  "
                             "Please try again!"),
                        MethodField::ScanLL_Box);
        // The strict comparison refuses an empty scan: with a lower limit of 360, an upper limit
        // of 360 fails and 700 passes.
        if (m.UpperLimit > 800 || !(m.UpperLimit > m.LowerLimit))
            return fail(10,
                        text("Scan excitation wavelength upper limit must be between ") +
                            PlainSingle(m.LowerLimit) + text(" and 800.  Please try again!"),
                        MethodField::ScanUL_Box);
        // The offset is added to the top of the scan, so an upper limit of 800 leaves room for an
        // offset of 100 at most.
        const Single top = m.UpperLimit + m.MonochromatorOffset;
        if (top > 900)
            return fail(11,
                        text("Scan excitation wavelength upper limit + the offset must be less than "
                             "900.  Please try again!"),
                        MethodField::ScanUL_Box);
        if (m.MonochromatorOffset < 1)
            return fail(12, text("Scan offset must be a positive number.  Please try again!"),
                        MethodField::ScanOff_Box);
        if (!Within(m.ScanDataInterval, 0.1f, 5))
            return fail(13, text("Scan data interval must be between 0.1 and 5 nm.  Please try again!"),
                        MethodField::ScanDInt_Box);
        // The scan has to start at or below the lowest fixed excitation: with 350 as the lowest, a
        // lower limit of 360 fails.
        if (fixed && Single(MinExWl) < m.LowerLimit)
            return fail(14,
                        text("Scan Lower Limit must be <= than the lowest fixed wavelength excitation "
                             "wavelength (") +
                            FormatPattern(MinExWl, QStringLiteral("0.0")) + text(")."),
                        MethodField::ScanLL_Box);
        if (fixed && Single(MaxEmWl) > m.UpperLimit)
            return fail(15,
                        text("Scan Upper Limit must be >= than the highest fixed wavelength emission "
                             "wavelength (") +
                            FormatPattern(MaxEmWl, QStringLiteral("0.0")) + text(")."),
                        MethodField::ScanUL_Box);
    }
    if (m.Operator.isEmpty())
        return fail(16, text("Please enter an analyst name/code."), MethodField::Op_Box);
    if (m.AmtSolvent <= 0)
        return fail(17, text("Amount of solvent must be a positive number."), MethodField::AmtSolv_Box);
    if (m.StudyId.isEmpty())
        return fail(18, text("Please enter a sample description."), MethodField::sampid_box);
    if (m.Repetitions < 1)
        return fail(19, text("Number of repetitions must be a positive integer. Please reenter."),
                    MethodField::NumReps_Box);
    // Check 3 has bounded NumColors by now, so at least one colour is examined and the cap in
    // CheckColorTable drops none.
    if (fixed) {
        // The first bad entry becomes -1; the window shows it in the editor.
        const ColorTableCheck colours = CheckColorTable();
        if (!colours.ok) {
            MarkColorEntry(colours);
            MethodCheckFailure f = fail(20, text("Error in wavelength declarations.  Please correct."),
                                        MethodField::None, MethodCheckThen::OpenColorsAsIs);
            f.colorEntry = colours;
            return f;
        }
    }
    if (autosampler) {
        // Both end tubes count: 5 to 12 gives 8. A reversed range such as 5 to 4 gives 0 or less,
        // which fails because there is at least one colour.
        const int tubes = int(m.ASSettings.EndingTube) - int(m.ASSettings.StartingTube) + 1;
        if (tubes < m.NumColors)
            return fail(21,
                        text("You have requested that there be ") + PlainInt(m.NumColors) +
                            text(" colors.  However you have indicated that ") + PlainInt(tubes) +
                            text(" tubes are to be used.  The number of tube positions must be "
                                 "greater than or equal to the number of colors.  Please correct!"),
                        MethodField::nColors_Box);
    }
    if (m.StartSampleNumber < 0)
        return fail(22, text("The starting number is negative or undefined.  Please correct."),
                    MethodField::swell_box);
    return {};
}

Flag SaveCheckedMethod()
{
    using namespace KOB1;
    const QString name = FILESEL::SelectFile(Prefs.MethodsDir, QStringLiteral("MTH"), 2, 2);
    if (name.isEmpty())
        return False;
    ChosenFileName = name.toUpper();
    if (!WriteMethodFile(name))
        return False;
    // WriteMethodFile resolves the name in the same way, so this is the path just written. Setting
    // it after the write keeps the former name when writing fails.
    CurMethod.MethodFileName = ResolveMethodPath(name);
    return True;
}

}  // namespace kobrix
