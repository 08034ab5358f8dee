/*
 * Builds the text of a run's printout and sends it to the printer line by line. RunHeaderLines and
 * ResultLine only put strings together; PrintRunHeader and PrintResultLine pass them on to Sys().
 * Column heads and results share one scheme: values start at column 10 and normally take 7
 * characters each, so a width changed in one row builder has to be changed in the others too. The
 * method and the readings come from the shared KOB1 state, which must be filled before a line is
 * printed.
 */
#include "run/printout.h"

#include <algorithm>

#include "core/kob1.h"
#include "core/numtext.h"
#include "run/data_files.h"

namespace kobrix {

namespace {

// A text right-aligned in `width` columns; one that does not fit keeps one
// blank before it so that neighbouring values never run together.
QString Column(const QString& text, int width)
{
    // A text exactly as wide as the column counts as not fitting, since it would touch the value
    // before it. With width 7, "1234.5" gets one blank in front, while "12345.6" becomes 8
    // characters and moves the rest of the line right by one.
    if (text.size() >= width)
        return QLatin1Char(' ') + text;
    return text.rightJustified(width, QLatin1Char(' '));
}

QString OneDecimal(double value) { return FormatPattern(value, QStringLiteral("0.0")); }

// A slit row of the column heads: 3 blanks before a value of 10 or more, 4
// before a smaller one.
QString SlitRow(const char* title, const MethodRecord& m, const std::array<Single, MaxColors + 1>& slits)
{
    QString line;
    PadToColumn(line, 4);
    line += QString::fromLatin1(title);
    PadToColumn(line, 10);
    for (int c = 1; c <= ColourCount(m); ++c) {
        const Single v = slits[size_t(c)];
        // Blanks and digits add up to 7 characters, three with "12.5" and four with "2.5", which
        // is the width ResultLine gives a reading.
        line += QString(v >= 10 ? 3 : 4, QLatin1Char(' ')) + OneDecimal(v);
    }
    return line;
}

// A wavelength row of the column heads: 2 blanks before each value.
QString WavelengthRow(const QString& title, int titleColumn, const MethodRecord& m,
                      const std::array<Single, MaxColors + 1>& wavelengths)
{
    QString line;
    if (!title.isEmpty()) {
        PadToColumn(line, titleColumn);
        line += title;
    }
    PadToColumn(line, 10);
    // Two blanks and a wavelength such as "350.0" fill the same 7 columns.
    for (int c = 1; c <= ColourCount(m); ++c)
        line += QStringLiteral("  ") + OneDecimal(wavelengths[size_t(c)]);
    return line;
}

}  // namespace

QStringList RunHeaderLines(const MethodRecord& m, bool newRun, const ClockStamp& when)
{
    QString first = QStringLiteral("Base Data Filename       ") + m.DataBaseName.toUpper() + QLatin1Char('(');
    // For a base name run1 with both flags set the name part reads RUN1(.FIX; .SYN, .CTL), and
    // with Fixed alone RUN1(.FIX, .CTL). The "; " needs both flags, so it never stands beside a
    // single suffix.
    if (IsSet(m.Fixed))
        first += QStringLiteral(".FIX");
    if (IsSet(m.Fixed) && IsSet(m.Synch))
        first += QStringLiteral("; ");
    if (IsSet(m.Synch))
        first += QStringLiteral(".SYN");
    first += QStringLiteral(", .CTL)");
    if (!newRun)
        first += QStringLiteral("  Appending Data");

    // A delivery method other than 2 prints as Cuvette.
    QStringList lines = {
        OneFieldText(first),
        OneFieldText(QStringLiteral("Method Name              ") + m.MethodFileName),
        QStringLiteral("GENERAL SETTINGS"),
        QStringLiteral("  Number of Wavelengths  ") + PlainInt(m.NumColors),
        QStringLiteral("  Analyst                ") + OneFieldText(m.Operator),
        QStringLiteral("  Sample Identification  ") + OneFieldText(m.StudyId),
        QStringLiteral("  Cutoff Filter          ") + PlainInt(m.FilterSetting),
        QStringLiteral("  PMT Voltage            ") + PlainSingle(m.PMTVoltage),
        QStringLiteral("  Scan Speed             ") + PlainSingle(m.ScanSpeed),
        QStringLiteral("  Amount of Solvent      ") + PlainSingle(m.AmtSolvent),
        QStringLiteral("  Read Time (Samples)    ") + PlainSingle(m.ReadTime),
        QStringLiteral("  Read Time (Pures)      ") + PlainSingle(m.ReadTimePures),
        QStringLiteral("  Delivery method        ") +
            (m.DeliveryMethod == 2 ? QStringLiteral("AutoSampler") : QStringLiteral("Cuvette")),
    };
    if (IsSet(m.Synch)) {
        lines << QStringLiteral("SYNCHRONOUS SCAN SETTINGS")
              << QStringLiteral("  Scan Lower Limit (nm)  ") + PlainSingle(m.LowerLimit)
              << QStringLiteral("  Scan Upper Limit (nm)  ") + PlainSingle(m.UpperLimit)
              << QStringLiteral("  Scan Offset (nm)       ") + PlainSingle(m.MonochromatorOffset)
              << QStringLiteral("  Scan Data Interval (nm)") + PlainSingle(m.ScanDataInterval)
              << QStringLiteral("  Excitation Slit Width  ") + PlainSingle(m.SynchExSl)
              << QStringLiteral("  Emission Slit Width    ") + PlainSingle(m.SynchEmSl) << QString();
    }
    lines << QStringLiteral("  Date/Time              ") + when.Date + QStringLiteral(" / ") + when.Time
          << QString();
    lines << SlitRow("Ex Sl", m, m.Colors.ExSl) << SlitRow("Em Sl", m, m.Colors.EmSl)
          << WavelengthRow(QString(), 0, m, m.Colors.ExWl)
          << WavelengthRow(QStringLiteral("Sample"), 3, m, m.Colors.EmWl) << QString();
    return lines;
}

void PrintRunHeader(Flag newRun)
{
    const QStringList lines = RunHeaderLines(KOB1::CurMethod, IsSet(newRun), Sys().Now());
    Sys().NewPage();
    for (const QString& line : lines)
        Sys().PrintLine(line);
}

QString ResultLine(const QString& label, Integer sample, bool hasComment)
{
    // The comparison is exact, so "sample" in small letters would print as a label and not as the
    // number.
    const QString shown =
        label == QLatin1String("Sample") ? FormatPattern(sample, QStringLiteral("0")) : OneFieldText(label);
    QString line = shown.rightJustified(8, QLatin1Char(' '));
    PadToColumn(line, 10);
    // Colours count from 1. A reading that cannot be converted to a number comes out of the
    // QVariant as 0 and prints as "0.0".
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        line += Column(OneDecimal(double(KOB1::Readings[size_t(c)].toFloat())), 7);
    if (hasComment)
        line += QStringLiteral(" ***");
    return line;
}

// Only the presence of a comment matters here: its text is not printed.
void PrintResultLine(const QString& label, Integer sample, const QString& comment)
{
    Sys().PrintLine(ResultLine(label, sample, !comment.isEmpty()));
}

}  // namespace kobrix
