// The printed results: the run header and the result lines as laid out in
// columns, and their road through the seam.
#include "core/kob1.h"
#include "run/printout.h"
#include "run_methods.h"
#include "support/qstring_print.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The name given as "run7" is printed in capitals, the method's path as it stands. Values start at
// column 26, and the columns of the wavelength table are 7 wide.
const QStringList kCuvetteHeader = {
    QStringLiteral("Base Data Filename       RUN7(.FIX, .CTL)"),
    QStringLiteral("Method Name              /lab/METHODS/PLASMA.MTH"),
    QStringLiteral("GENERAL SETTINGS"),
    QStringLiteral("  Number of Wavelengths  3"),
    QStringLiteral("  Analyst                J S"),
    QStringLiteral("  Sample Identification  Plasma batch 7"),
    QStringLiteral("  Cutoff Filter          3"),
    QStringLiteral("  PMT Voltage            -1"),
    QStringLiteral("  Scan Speed             480"),
    QStringLiteral("  Amount of Solvent      2.5"),
    QStringLiteral("  Read Time (Samples)    0.5"),
    QStringLiteral("  Read Time (Pures)      10"),
    QStringLiteral("  Delivery method        Cuvette"),
    QStringLiteral("  Date/Time              02-03-2004 / 05:06:07"),
    QString(),
    QStringLiteral("   Ex Sl     5.0    2.5   10.0"),
    QStringLiteral("   Em Sl     5.0    7.5   20.0"),
    QStringLiteral("           488.0  397.5  340.0"),
    QStringLiteral("  Sample   520.0  450.0  380.5"),
    QString(),
};

// With a scan in the method its settings come between the delivery method and the date, with an
// empty line before the date. "  Scan Data Interval (nm)" fills all 25 columns of the label, so
// its value follows without a space.
const QStringList kAppendedBothHeader = {
    QStringLiteral("Base Data Filename       MIX(.FIX; .SYN, .CTL)  Appending Data"),
    QStringLiteral("Method Name              /lab/METHODS/mix.mth"),
    QStringLiteral("GENERAL SETTINGS"),
    QStringLiteral("  Number of Wavelengths  2"),
    QStringLiteral("  Analyst                MM"),
    QStringLiteral("  Sample Identification  Urine"),
    QStringLiteral("  Cutoff Filter          7"),
    QStringLiteral("  PMT Voltage            650"),
    QStringLiteral("  Scan Speed             -240"),
    QStringLiteral("  Amount of Solvent      1.5"),
    QStringLiteral("  Read Time (Samples)    1"),
    QStringLiteral("  Read Time (Pures)      2.5"),
    QStringLiteral("  Delivery method        AutoSampler"),
    QStringLiteral("SYNCHRONOUS SCAN SETTINGS"),
    QStringLiteral("  Scan Lower Limit (nm)  300"),
    QStringLiteral("  Scan Upper Limit (nm)  700.5"),
    QStringLiteral("  Scan Offset (nm)       20"),
    QStringLiteral("  Scan Data Interval (nm)0.5"),
    QStringLiteral("  Excitation Slit Width  5"),
    QStringLiteral("  Emission Slit Width    7.5"),
    QString(),
    QStringLiteral("  Date/Time              02-03-2004 / 05:06:07"),
    QString(),
    QStringLiteral("   Ex Sl     5.0   10.0"),
    QStringLiteral("   Em Sl     5.0   10.0"),
    QStringLiteral("           350.0  470.0"),
    QStringLiteral("  Sample   450.0  520.0"),
    QString(),
};

// The second argument is true for a new run; false adds "Appending Data" to the first line.
TEST(RunHeader, FixedCuvetteNewRun)
{
    MethodRecord m = CuvetteMethod();
    m.DataBaseName = QStringLiteral("run7");
    EXPECT_EQ(RunHeaderLines(m, true, TestClock()), kCuvetteHeader);
}

TEST(RunHeader, BothKindsAutosamplerAppended)
{
    MethodRecord m = BothAutosamplerMethod();
    m.DataBaseName = QStringLiteral("Mix");
    EXPECT_EQ(RunHeaderLines(m, false, TestClock()), kAppendedBothHeader);
}

// The same record is changed step by step, so the order of the checks matters: first without fixed
// wavelengths, then without the scan as well. The control file is named in both cases.
TEST(RunHeader, TheFirstLineNamesTheKindsOfTheRun)
{
    MethodRecord m = BothAutosamplerMethod();
    m.DataBaseName = QStringLiteral("scan");
    m.Fixed = False;
    EXPECT_EQ(RunHeaderLines(m, true, TestClock()).first(), QStringLiteral("Base Data Filename       SCAN(.SYN, .CTL)"));
    m.Synch = False;
    EXPECT_EQ(RunHeaderLines(m, false, TestClock()).first(),
              QStringLiteral("Base Data Filename       SCAN(, .CTL)  Appending Data"));
}

// PrintRunHeader is given no clock, so its date and time come from the scripted platform, which
// stands at the same moment as TestClock().
TEST_F(RunFilesTest, PrintRunHeaderStartsANewPageAndDatesTheHeaderNow)
{
    MethodRecord m = CuvetteMethod();
    m.DataBaseName = QStringLiteral("run7");
    Use(m);
    PrintRunHeader(True);
    // The new page is recorded as a form feed and must come before the first header line.
    std::vector<QString> expected{QStringLiteral("\f")};
    for (const QString& line : kCuvetteHeader)
        expected.push_back(line);
    EXPECT_EQ(sys.printed, expected);
    // The document stays open so that result lines can follow the header.
    EXPECT_EQ(sys.endDocs, 0);
}

// The number or label is set right in 8 columns. Readings have one decimal: the first ends 8
// columns further on, the next 7 after it. A reading of 7 characters or more pushes the rest to
// the right but keeps a space before it, as in "  12345.6 123456.7". A comment is marked by " ***"
// and its text is not printed.
TEST_F(RunFilesTest, ResultLinesAlignTheReadingsInColumns)
{
    // A sample is shown by its number, the other kinds by their label; there the number 12 in the
    // row does not appear.
    const struct {
        const char* what;
        const char* label;
        Integer sample;
        std::vector<Single> readings;
        const char* comment;
        const char* line;
    } rows[] = {
        {"sample", "Sample", 12, {12.3456f, 0.5f}, "", "      12    12.3    0.5"},
        {"sample with comment", "Sample", -3, {12.3456f, 0.5f}, "x", "      -3    12.3    0.5 ***"},
        {"pure", "Pure", 12, {1, 2}, "", "    Pure     1.0    2.0"},
        {"control with comment", "Control", 12, {100.04f, -2}, " a ", " Control   100.0   -2.0 ***"},
        {"blank", "Blank", 0, {0, 0}, "", "   Blank     0.0    0.0"},
        {"readings of 7 characters and more", "Sample", 1, {12345.6f, 123456.7f}, "", "       1  12345.6 123456.7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        MethodRecord m = CuvetteMethod();
        // The number of colours decides how many readings are printed, so it must match the row.
        m.NumColors = Integer(r.readings.size());
        Use(m);
        // Readings is filled from index 1, as Single values.
        for (size_t c = 0; c < r.readings.size(); ++c)
            KOB1::Readings[c + 1] = QVariant::fromValue(r.readings[c]);
        // Each row is compared with the whole record, so lines of the row before must go first.
        sys.printed.clear();
        PrintResultLine(QString::fromLatin1(r.label), r.sample, QString::fromLatin1(r.comment));
        EXPECT_EQ(sys.printed, std::vector<QString>{QString::fromLatin1(r.line)});
    }
}

}  // namespace
