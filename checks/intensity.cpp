/*
 * Turns typed texts into settings and takes one fluorimeter reading with them. The entry handlers
 * store into `settings` and raise `changed`; ReadSample sends the set-up if that flag is up, then
 * asks for the reading. The flag drops only after every set-up command was accepted, so a set-up
 * that stops halfway is sent again in full by the next read.
 */
#include "checks/intensity.h"

#include "core/entry_checks.h"
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "core/numtext.h"
#include "core/platform.h"

namespace kobrix {

namespace {

const QString kStopped = QStringLiteral("The read has been stopped.");

}  // namespace

EntryRefusal TakeWholeEntry(const QString& text, Integer& variable)
{
    // Caught first, because TakeVoltageEntry refuses an empty text, whereas an empty wavelength or
    // slit box is allowed.
    if (text.isEmpty()) {
        variable = -1;
        return {};
    }
    return TakeVoltageEntry(text, variable);
}

// The field is its own sentinel: whatever is refused leaves it as it was.
EntryRefusal TakeNumberEntry(const QString& text, Single& variable)
{
    if (StoreSingleEntry(text, variable, variable) == EntryStore::Stored)
        return {};
    return {QString::fromLatin1(kEntryNumeric)};
}

EntryRefusal TakeVoltageEntry(const QString& text, Integer& voltage)
{
    // The current value doubles as the fallback, so a refused text leaves the voltage alone.
    // Halves go to the even number: 820.5 gives 820 and 821.5 gives 822.
    if (StoreWholeEntry(text, voltage, voltage) == EntryStore::Stored)
        return {};
    return {QString::fromLatin1(kEntryNonNumeric)};
}

EntryRefusal IntensityCheck::Whole(const QString& text, Integer& variable)
{
    // Raised even when the text is then refused, so the next read repeats the set-up.
    changed = true;
    return TakeWholeEntry(text, variable);
}

EntryRefusal IntensityCheck::Number(const QString& text, Single& variable)
{
    changed = true;
    return TakeNumberEntry(text, variable);
}

void IntensityCheck::FilterClick(Integer index)
{
    changed = true;
    settings.Filter = index;
}

void IntensityCheck::VoltageClick(Integer index, const QString& pmtText)
{
    changed = true;
    // -1 goes on to the voltage command as the mark for the default. An index that is neither
    // option leaves the voltage as it was.
    if (index == kVoltageDefault)
        settings.Voltage = -1;
    else if (index == kVoltageSelected)
        TakeVoltageEntry(pmtText, settings.Voltage);  // a text that is no number is refused at the read
}

bool IntensityCheck::SetUp(SerialControl& LS50, CheckPanels& panels)
{
    const IntensitySettings& s = settings;
    // The commands are built from the settings before the first one is sent, and go out in table
    // order.
    const struct {
        const char* text;
        QByteArray command;
    } steps[] = {
        {"Setting-up Instrument...Set Free Run Mode", KOB1::LS50FreeRunCommand()},
        {"Setting-up Instrument...Set Fluorescence Mode", KOB1::LS50FluorescenceCommand()},
        {"Setting-up Instrument...Turn Lamp On", KOB1::LS50LampOnCommand()},
        {"Setting-up Instrument...Set Filter", KOB1::LS50FilterCommand(s.Filter)},
        {"Setting-up Instrument...Set PMT Voltage", KOB1::LS50PMTVoltageCommand(s.Voltage)},
        {"Setting-up Instrument...Set Scan Speed", KOB1::LS50ScanSpeedCommand(s.ScanSpeed)},
        {"Setting Excitation Slit", KOB1::LS50ExSlitCommand(s.ExSl)},
        {"Setting Emission Slit", KOB1::LS50EmSlitCommand(s.EmSl)},
        {"Setting Monochromators", KOB1::LS50MonochromatorsCommand(s.ExWl, s.EmWl)},
    };
    for (const auto& step : steps) {
        panels.ShowStatus(true, 1, QString::fromLatin1(step.text));
        // Both counters start again at each step, so one silence in each of two steps does not
        // halt the program.
        KOB1::LS50TimeoutCount = 0;
        int refusals = 0;
        if (CheckCommandCycle(LS50, step.command, LS50ReplyRule::IntensityCheck, refusals, kStopped) !=
            CheckSend::Accepted)
            return false;
    }
    return true;
}

IntensityCheck::Outcome IntensityCheck::Read(SerialControl& LS50, CheckPanels& panels)
{
    panels.ShowStatus(true, 1, QStringLiteral("Reading Sample"));
    // Set once for the whole read, unlike in SetUp: one refusal in each of three readings adds up
    // to kMaxRefusals and stops it.
    KOB1::LS50TimeoutCount = 0;
    int refusals = 0;
    const QByteArray command = KOB1::LS50ReadCommand(settings.RdTime);
    for (int reading = 1;; ++reading) {
        if (CheckCommandCycle(LS50, command, LS50ReplyRule::IntensityCheck, refusals, kStopped) !=
            CheckSend::Accepted)
            return Outcome::Stopped;
        QString ex, em, value;
        // Starts as bad, so a record counts only if ReadLS50Record clears the flag.
        Flag bad = True;
        KOB1::ReadLS50Record(LS50, ex, em, value, bad);
        // The echoed positions must equal the stored whole numbers exactly: for "397.5" typed, the
        // record has to say 398.
        if (!IsSet(bad) && LeadingNumber(em) == Double(settings.EmWl) &&
            LeadingNumber(ex) == Double(settings.ExWl)) {
            double raw = 0;
            ParseNumber(value, raw);
            // A value of 12346 is shown as 12.346.
            panels.ShowStatus(true, 1, FormatPattern(raw / 1000.0, QStringLiteral("0.000")));
            return Outcome::Shown;
        }
        // A bad or mismatched record is asked for again; the fifth ends the read.
        if (reading >= kMaxReadings) {
            TellCheckStopped(QStringLiteral("KOBRIX LS50 ERROR"),
                             QStringLiteral("No good reading at excitation %1 nm and emission %2 nm came "
                                            "from the fluorimeter.")
                                 .arg(settings.ExWl)
                                 .arg(settings.EmWl),
                             kStopped);
            return Outcome::Stopped;
        }
    }
}

IntensityCheck::Outcome IntensityCheck::ReadSample(SerialControl& LS50, CheckPanels& panels,
                                                   bool voltageSelected, const QString& pmtText,
                                                   EntryRefusal* refusal)
{
    // Done before the session exists, so a refusal opens no port and leaves the panel as it was.
    if (voltageSelected) {
        const EntryRefusal r = TakeVoltageEntry(pmtText, settings.Voltage);
        if (r.Refused()) {
            if (refusal)
                *refusal = r;
            return Outcome::Refused;
        }
    }
    // Lives until this method returns, so every return below closes the port and restores the
    // pointer.
    CheckSession session(LS50);
    session.Busy();
    panels.ClearStatus();
    if (changed) {
        panels.ShowStatus(true, 1, QStringLiteral("Setting-up Instrument...Please Wait"));
        if (!session.Open())
            return Outcome::Stopped;
        // Serves waiting events, so the text can be painted before the first command goes out.
        Sys().DoEvents();
        if (!SetUp(LS50, panels)) {
            panels.ClearStatus();
            return Outcome::Stopped;
        }
        changed = false;
    }
    // Opens the port when no set-up was needed; after a set-up it is normally still open.
    if (!LS50.PortOpen() && !session.Open())
        return Outcome::Stopped;
    const Outcome outcome = Read(LS50, panels);
    // Only a stopped read clears the panel; a shown value has to stay.
    if (outcome == Outcome::Stopped)
        panels.ClearStatus();
    return outcome;
}

}  // namespace kobrix
