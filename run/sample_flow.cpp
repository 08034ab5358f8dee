/*
 * Picks the type of the next reading from the run flags, builds the prompts, questions and menu
 * caption as plain strings, and turns typed text into checked numbers. NextSampleType() gives the
 * name that RecordCode() shortens to its first letter. BuildingPrompt() ends with WaitingPrompt(),
 * and both number entries go through WholeEntry(), which writes the caller's value only when it
 * accepts. The two refusal constants and StartingTubeRefusal() are the texts a caller shows for
 * Entry::Refused.
 */
#include "run/sample_flow.h"

#include "core/kob1.h"
#include "core/numtext.h"

namespace kobrix {

using namespace KOB1;

namespace {

const QString kCr = QStringLiteral("\r");

QString Whole(double v) { return FormatPattern(v, QStringLiteral("0")); }

// Rounding comes before the range test, so the limits apply to the rounded number: with 1 to
// 32767, "0.6" becomes 1 and is accepted, while "0.5" goes to the even 0 and "32767.5" to 32768,
// and both are refused. On Empty or Refused, value keeps what the caller put there.
Entry WholeEntry(const QString& answer, double lowest, double highest, Integer& value)
{
    if (answer.isEmpty())
        return Entry::Empty;
    double v = 0;
    if (!ParseNumber(answer, v))
        return Entry::Refused;
    v = RoundHalfEven(v);
    Integer n = 0;
    if (v < lowest || v > highest || !ToInteger(v, n))
        return Entry::Refused;
    value = n;
    return Entry::Accepted;
}

}  // namespace

const QString SampleNumberRefusal =
    QStringLiteral("The sample number must be a whole number from 1 to 32767.  The current number is kept.");
const QString EndingTubeRefusal = QStringLiteral(
    "Ending tube must be greater than or equal to the beginning tube and less then the total tube locations on the "
    "tray.");

QString NextSampleType()
{
    if (IsSet(SolventBlankPending))
        return QStringLiteral("Blank");
    if (IsSet(PuresPending))
        return QStringLiteral("Pure");
    return QStringLiteral("Sample");
}

QString RecordCode(const QString& type) { return type.left(1); }

bool DatabasesComplete() { return ValidationDB.NumControls >= 3 && ValidationDB.NumBlanks >= 3; }

QString WaitingPrompt() { return QStringLiteral("Waiting For New Cuvette.") + kCr + QStringLiteral("[R]ead Sample or [Q]uit."); }

QString BuildingPrompt()
{
    return QStringLiteral("Building Control [") + PlainInt(ValidationDB.NumControls) + QStringLiteral("] and Blank [") +
           PlainInt(ValidationDB.NumBlanks) + QStringLiteral("] Databases") + kCr + WaitingPrompt();
}

QString PurePrompt(Integer colour)
{
    QString text = QStringLiteral("Insert a cuvette with pure sample for color ") + PlainInt(colour) +
                   QStringLiteral(".") + kCr;
    // The range test keeps the colour from indexing outside the wavelength arrays; a colour
    // outside 1 to MaxColors gets the prompt without the wavelength line.
    if (IsSet(CurMethod.Fixed) && colour >= 1 && colour <= MaxColors) {
        const size_t c = size_t(colour);
        text += QStringLiteral("Fixed wavelength (") + Whole(CurMethod.Colors.ExWl[c]) + QStringLiteral("/") +
                Whole(CurMethod.Colors.EmWl[c]) + QStringLiteral(")");
    }
    return text;
}

QString SolventBlankPrompt() { return QStringLiteral("Insert a cuvette with pure solvent (blank) sample.") + kCr; }

// A method with both parts and the name "run7" gives "RUN7.FIX/RUN7.SYN"; one with neither part
// falls back to the bare name.
QString DataFileMenuCaption(const MethodRecord& m)
{
    QString caption;
    if (IsSet(m.Fixed))
        caption = m.DataBaseName + QStringLiteral(".FIX");
    if (IsSet(m.Synch)) {
        if (!caption.isEmpty())
            caption += QStringLiteral("/");
        caption += m.DataBaseName + QStringLiteral(".SYN");
    }
    if (caption.isEmpty())
        caption = m.DataBaseName;
    return caption.toUpper();
}

QString RereadScanQuestion(bool controlPending, bool blankPending, bool methodHasFixed)
{
    const QString tail = QStringLiteral("?  RETRY rereads, CANCEL aborts.");
    if (!controlPending && !blankPending)
        return QStringLiteral("Reread synchronous sample or abort the ") +
               (methodHasFixed ? QStringLiteral("entire sample including the fixed wavelength read") : QStringLiteral("sample")) +
               tail;
    // Control wins if both flags are set.
    const QString what = controlPending ? QStringLiteral("control") : QStringLiteral("blank");
    return QStringLiteral("[R]eread synchronous sample or abort the ") +
           (methodHasFixed ? QStringLiteral("entire ") + what + QStringLiteral(" including the fixed wavelength read") : what) +
           tail;
}

QString QuitBeforePuresQuestion()
{
    return QStringLiteral("You are trying to quit prior to reading all pure samples.") +
           QStringLiteral("  If you quit the data file will be deleted and you will need to recreate it") +
           QStringLiteral(" and reread the solvent blank and ALL pure samples.  Do you wish to quit now?");
}

Entry SampleNumberEntry(const QString& answer, Integer& value) { return WholeEntry(answer, 1, 32767, value); }

// If highest is below lowest, no number can pass and just an empty answer gets through.
Entry TubeEntry(const QString& answer, Integer lowest, Integer highest, Integer& value)
{
    return WholeEntry(answer, lowest, highest, value);
}

QString StartingTubeRefusal(Integer trayMaxPos)
{
    return QStringLiteral("Starting tube must be from 1 to the total tube locations on the tray (") +
           PlainInt(trayMaxPos) + QStringLiteral(").");
}

}  // namespace kobrix
