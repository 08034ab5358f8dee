// TrimText, NextTabField, the number test and conversions, the number texts
// of the files and the print zones.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "core/kob1.h"
#include "core/numtext.h"

using namespace kobrix;

TEST(TextRoutines, NextTabFieldAndTrimText)
{
    // Both routines change the string they are given, so each case states the returned text and
    // what remains. NextTabField cuts off the field and its TAB, but a line without a TAB stays
    // whole, so an emptied line cannot serve as the end test. TrimText returns the text without
    // blanks at either end, yet removes only the leading ones from its argument: "  12.5  "
    // returns "12.5" and leaves "12.5  ".
    struct Case {
        const char* op;
        const char* input;
        const char* result;
        const char* after;
    } cases[] = {
        {"tab", "a\tb\tc", "a", "b\tc"},
        {"tab", "b\tc", "b", "c"},
        {"tab", "c", "c", "c"},  // last field: the line keeps it
        {"tab", "\tx", "", "x"},
        {"tab", "", "", ""},
        {"tab", "a\t", "a", ""},
        {"trim", "  12.5  ", "12.5", "12.5  "},
        {"trim", "\t 7 ", "\t 7", "\t 7 "},  // only blanks are removed, not TABs
        {"trim", "", "", ""},
        {"trim", "   ", "", ""},
    };
    for (const Case& c : cases) {
        QString s = QString::fromLatin1(c.input);
        const QString r = std::string(c.op) == "tab" ? KOB1::NextTabField(s) : KOB1::TrimText(s);
        EXPECT_EQ(r, QString::fromLatin1(c.result)) << c.op << " \"" << c.input << "\"";
        EXPECT_EQ(s, QString::fromLatin1(c.after)) << c.op << " \"" << c.input << "\"";
    }
}

TEST(TextRoutines, NumberTestAndConversion)
{
    // Blanks and TABs around a number are accepted, but inside it they are not. A digit is
    // required, and an exponent needs digits of its own, so "5." passes while "." and "1e" fail.
    // `value` counts only where `numeric` is true.
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"480", true, 480},     {" 397.5 ", true, 397.5}, {"-1", true, -1},
        {"+2", true, 2},        {".5", true, 0.5},        {"5.", true, 5},
        {"1e3", true, 1000},    {"2.5E-1", true, 0.25},   {"", false, 0},
        {"  ", false, 0},       {"-", false, 0},          {".", false, 0},
        {"1,5", false, 0},      {"12a", false, 0},        {"1e", false, 0},
        {"1 2", false, 0},      {"\t8\t", true, 8},       {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumeric(QString::fromLatin1(c.text)), c.numeric) << c.text;
        // No case yields -777, so finding it afterwards proves that a failed parse wrote nothing.
        double v = -777;
        EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text), v), c.numeric) << c.text;
        if (c.numeric)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -777) << "untouched on failure: " << c.text;
    }
}

TEST(TextRoutines, LeadingNumberReadsAsFarAsANumberGoes)
{
    // Where ParseNumber rejects the whole text, LeadingNumber keeps the longest number at its
    // start and gives 0 if there is none. An unfinished exponent is dropped: "3e" gives 3 and
    // "4E+x" gives 4, while "2e3 k" gives 2000.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"110.250000", 110.25}, {"  -9999000", -9999000}, {"12abc", 12},   {"1-2", 1},
        {"1.2.3", 1.2},         {"-.5x", -0.5},           {"+7", 7},       {"2e3 k", 2000},
        {"3e", 3},              {"4E+x", 4},              {"-", 0},        {".", 0},
        {"", 0},                {"abc", 0},               {"--5", 0},      {"\t8\t1", 8},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(TextRoutines, IntegerConversionRoundsHalvesToEvenAndNeverWraps)
{
    // The range is judged after rounding. 32767.4 becomes 32767 and fits, 32767.5 becomes the even
    // 32768 and fails, and -32768.5 becomes the even -32768 and still fits.
    struct Case {
        double in;
        bool ok;
        int out;
    } cases[] = {
        {2.5, true, 2},         {3.5, true, 4},        {-2.5, true, -2},     {0.5, true, 0},
        {1.5, true, 2},         {2.4999, true, 2},     {32767, true, 32767}, {32767.4, true, 32767},
        {32767.5, false, 0},    {-32768, true, -32768}, {-32768.5, true, -32768},
        {-32769, false, 0},     {1e10, false, 0},
    };
    for (const Case& c : cases) {
        Integer v = 99;
        EXPECT_EQ(ToInteger(c.in, v), c.ok) << c.in;
        // A refused value must leave the target at its earlier 99.
        EXPECT_EQ(int(v), c.ok ? c.out : 99) << c.in;
    }
}

namespace {
// Kept apart from the tests so that the same expectations run under the start-up locale and under
// a German one.
void ExpectFileTexts()
{
    EXPECT_EQ(PlainSingle(480), "480");
    EXPECT_EQ(PlainSingle(397.5f), "397.5");
    EXPECT_EQ(PlainSingle(-1), "-1");
    EXPECT_EQ(PlainSingle(0.5f), "0.5");
    EXPECT_EQ(PlainSingle(0), "0");
    EXPECT_EQ(PlainSingle(0.1f), "0.1");           // 7 significant digits, not 0.100000001
    EXPECT_EQ(PlainSingle(1234567.0f), "1234567");
    EXPECT_EQ(PlainSingle(1.0f / 3.0f), "0.3333333");
    // Eight digits before the point exceed the seven kept, so PlainSingle changes to an exponent.
    // DecimalSingle never does: it rounds to the same seven digits and fills up with a zero,
    // giving 12345680.
    EXPECT_EQ(PlainSingle(12345678.0f), "1.234568E+07");
    EXPECT_EQ(DecimalSingle(12345678.0f), "12345680");
    EXPECT_EQ(DecimalSingle(1e-6f), "0.000001");
    EXPECT_EQ(DecimalSingle(-3.5e-8f), "-0.000000035");
    EXPECT_EQ(DecimalSingle(397.5f), "397.5");
    // The first column is reserved for the sign, blank when the number is not negative, and the
    // zero before the point is dropped. The Printed forms add a blank at the end.
    EXPECT_EQ(SignedWidthSingle(480), " 480");
    EXPECT_EQ(SignedWidthSingle(0.5f), " .5");
    EXPECT_EQ(SignedWidthSingle(-0.25f), "-.25");
    EXPECT_EQ(SignedWidthSingle(-1), "-1");
    EXPECT_EQ(SignedWidthSingle(0), " 0");
    EXPECT_EQ(PrintedSingle(-1), "-1 ");
    EXPECT_EQ(PrintedInt(3), " 3 ");
    // An exact half goes to the even neighbour, so 2.5 gives 2 and not 3.
    EXPECT_EQ(FormatPattern(2.5, "0"), "2");
    EXPECT_EQ(FormatPattern(1234.5678, "0.0"), "1234.6");
    EXPECT_EQ(FormatPattern(-0.126, "0.00"), "-0.13");
    EXPECT_EQ(FormatPattern(0.12345, "0.000"), "0.123");
    EXPECT_EQ(FormatPattern(12.3456789, "0.000000"), "12.345679");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatPattern(-0.0001, "0.000"), "0.000");
    // The blank in the pattern is copied to the output.
    EXPECT_EQ(FormatPattern(7.4, "0 "), "7 ");
    double v = 0;
    EXPECT_TRUE(ParseNumber(" 397.5", v));
    EXPECT_DOUBLE_EQ(v, 397.5);
    EXPECT_FALSE(ParseNumber("397,5", v));
}
}  // namespace

TEST(TextRoutines, FileNumberTexts) { ExpectFileTexts(); }

TEST(TextRoutines, FileNumberTextsIgnoreAGermanLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // With CI set, a missing locale is a failure, so the check cannot drop out unnoticed;
        // elsewhere the test is skipped.
        if (std::getenv("CI"))
            FAIL() << "the de_DE.UTF-8 locale is missing (dev.sh generates it)";
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    }
    ExpectFileTexts();
    // The locale belongs to the whole process, so later tests would inherit it. The EXPECT checks
    // above do not leave the test when they fail, so this line is still reached.
    std::setlocale(LC_ALL, before.c_str());
}

TEST(TextRoutines, PrintZonesStartEvery14Columns)
{
    QString line = QStringLiteral(" 488");
    // Four characters are filled up to 14. The second item then makes 18, which is filled up to
    // 28.
    PadToNextZone(line);
    EXPECT_EQ(line.size(), 14);
    line += QStringLiteral(" 520");
    PadToNextZone(line);
    EXPECT_EQ(line.size(), 28);  // next item at column 29
    QString empty;
    // An empty line also moves on by a full zone, though its length is already a multiple of 14.
    PadToNextZone(empty);
    EXPECT_EQ(empty.size(), 14);
    QString full(14, QLatin1Char('x'));
    PadToNextZone(full);  // a filled zone moves on to the next one
    EXPECT_EQ(full.size(), 28);
}

TEST(ProgramState, ResetGivesStartValues)
{
    // Plain, nested and array members are all given values other than their start values, so a
    // reset that skips one of them shows.
    KOB1::CurPosition = 7;
    KOB1::Prefs.BaseDirectoryPath = QStringLiteral("/x");
    KOB1::CurMethod.Colors.ExWl[30] = 488;
    KOB1::ValidationDB.CtlHistory[30][50] = 1;
    KOB1::Readings[3] = 1.5f;
    KOB1::ResetState();
    EXPECT_EQ(KOB1::CurPosition, 0);  // a first move to the rinse station sends nothing
    EXPECT_TRUE(KOB1::Prefs.BaseDirectoryPath.isEmpty());
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[30], 0);
    EXPECT_EQ(KOB1::ValidationDB.CtlHistory[30][50], 0);
    // A reset reading holds no value at all, which differs from a reading of 0.
    EXPECT_FALSE(KOB1::Readings[3].isValid());
}
