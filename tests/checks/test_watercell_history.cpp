// The water-cell history and the figures of a time drive, without the
// instrument: the record layouts byte for byte, the reader of column 1, the
// band, the statistics, the progress and the header fields.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "checks/watercell.h"
#include "core/numtext.h"
#include "support/files.h"

namespace kobrix::test {
namespace {

// The lines of a fixture, each without its CR LF.
QStringList FixtureLines(const QString& name)
{
    QStringList lines = QString::fromUtf8(Fixture(name)).split(QStringLiteral("\r\n"));
    // A text ending in CR LF splits into one part more than it has lines: "a\r\nb\r\n" gives "a",
    // "b" and "". Dropping the last part relies on that ending; a fixture without it would lose
    // its last real line here.
    lines.removeLast();  // after the last CR LF
    return lines;
}

// The record the simulated instrument's header gives, with the statistics of
// 240 readings alternating 110.0 and 110.5.
WaterCellRecord SampleRecord()
{
    WaterCellRecord w;
    w.WaterSoftRev = QStringLiteral("2.10");
    w.WaterMisc = QStringLiteral("0");
    w.WaterExMonoPos = QStringLiteral("350.0");
    w.WaterEmMonoPos = QStringLiteral("397.5");
    w.WaterScanResp = QStringLiteral("0.0");
    w.WaterExSlit = QStringLiteral("5.0");
    w.WaterEmSlit = QStringLiteral("5.0");
    w.WaterPtsUsed = QStringLiteral("240");
    w.WaterCollInterval = QStringLiteral("0.5");
    w.WaterMean = 110.25;
    // Each of the 240 readings lies 0.25 from the mean, so the squares sum to 240 * 0.0625 = 15.
    // Divided by n - 1 = 239 that is 0.0627615, whose root is this value; dividing by 240 would
    // give 0.25 exactly.
    w.WaterSD = 0.250522466609585;
    return w;
}

ClockStamp At(const char* time)
{
    ClockStamp c;
    c.Date = QStringLiteral("03-14-2024");
    c.Time = QString::fromLatin1(time);
    return c;
}

TEST(WaterCellHistory, TitleAndBothRecordLayoutsAreByteExact)
{
    const QStringList lines = FixtureLines(QStringLiteral("watercell/first_check_exit.MSF"));
    // An ASSERT, because the lines below index up to 2 and a shorter fixture would be read out of
    // range.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(WaterCellTitleLine(), lines[0]);
    EXPECT_EQ(WaterCellRecordLine(SampleRecord(), At("09:26:53"), WaterRecordLayout::Creation), lines[1]);
    // 09:29:05 is 132 seconds after the creation stamp. The window test moves its clock by the
    // same 132 seconds before "Exit" and compares with this same fixture, so a change to either
    // time has to be made in both tests.
    EXPECT_EQ(WaterCellRecordLine(SampleRecord(), At("09:29:05"), WaterRecordLayout::Exit), lines[2]);
}

TEST(WaterCellHistory, TabAndLineEndsInAHeaderFieldAreWrittenAsBlanks)
{
    WaterCellRecord w = SampleRecord();
    w.WaterSoftRev = QStringLiteral("2.1\t0");
    w.WaterMisc = QStringLiteral("a\rb\nc");
    for (WaterRecordLayout layout : {WaterRecordLayout::Creation, WaterRecordLayout::Exit}) {
        const QString line = WaterCellRecordLine(w, At("09:26:53"), layout);
        // Twelve TABs separate thirteen columns in both layouts. The TAB inside "2.1\t0" would
        // make thirteen if it were written as it is, and every later column would shift by one.
        EXPECT_EQ(line.count(QLatin1Char('\t')), 12);
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
        EXPECT_TRUE(line.contains(QStringLiteral("2.1 0"))) << line.toStdString();
        // The TABs on both sides show that the field stays whole in its own column, with one blank
        // for each line end.
        EXPECT_TRUE(line.contains(QStringLiteral("\ta b c\t"))) << line.toStdString();
    }
}

// Column 1 of the records: the title skipped, lines without a TAB skipped,
// leading blanks dropped, a text that is no number counting 0.
struct HistoryCase {
    const char* name;
    QByteArray bytes;
    // Lines that count towards the average; the title line is not among them, even when it reads
    // as a number.
    int records;
    Single average;
};

class WaterCellHistoryReader : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(WaterCellHistoryReader, AveragesColumnOne)
{
    const HistoryCase c = GetParam();
    const WaterCellHistory h = ReadWaterCellHistory(c.bytes);
    EXPECT_EQ(h.records, c.records);
    // The comparison is exact, without a tolerance, so the cases use averages a Single holds
    // exactly, such as 105 and 100.5. With no records the average is 0 and not the result of a
    // division by zero.
    EXPECT_EQ(h.Average(), c.average);
}

// The numbers are chosen so that a wrongly counted line shows. Counting the title "5" would give 6
// instead of 7, and counting "90.5", which has no TAB, would give about 100.17 instead of 105. The
// text "abc" does count as a record: (100 + 0) / 2 = 50.
INSTANTIATE_TEST_SUITE_P(
    Files, WaterCellHistoryReader,
    ::testing::Values(
        HistoryCase{"Fixture100And110", Fixture(QStringLiteral("watercell/history_100_110.MSF")), 2, 105.0f},
        HistoryCase{"Empty", QByteArray(), 0, 0},
        HistoryCase{"TitleOnly", "Mean\tSD\r\n", 0, 0},
        HistoryCase{"TitleNotCountedEvenWhenNumeric", "5\tx\r\n7\tx\r\n", 1, 7},
        HistoryCase{"EmptyAndTablessLinesSkipped", "Mean\tSD\r\n\r\n100\tx\r\n90.5\r\n\r\n110\tx\r\n", 2, 105},
        HistoryCase{"LeadingBlanks", "Mean\tSD\r\n   100.5\t1\r\n", 1, 100.5f},
        HistoryCase{"NoNumberCountsZero", "Mean\tSD\r\n100\t1\r\nabc\t1\r\n", 2, 50},
        HistoryCase{"LastLineUnended", "Mean\tSD\r\n100\t1\r\n110\t1", 2, 105},
        HistoryCase{"LfOnlyLineEnds", "Mean\tSD\n100\t1\n110\t1\n", 2, 105}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaterCellBand, FivePercentAroundTheAverageInSinglePrecision)
{
    const WaterCellBand b = BandAround(105.0f);
    EXPECT_EQ(FormatPattern(b.low, QStringLiteral("0.000")), QStringLiteral("99.750"));
    EXPECT_EQ(FormatPattern(b.high, QStringLiteral("0.000")), QStringLiteral("110.250"));
    // Both bounds belong to the band. 5 % of 105 is 5.25, so exactly 110.25 and exactly 99.75 are
    // still within.
    EXPECT_TRUE(b.Holds(110.25));
    EXPECT_TRUE(b.Holds(99.75));
    EXPECT_FALSE(b.Holds(Double(110.26f)));  // a drive of 110.26 readings in single precision
    EXPECT_FALSE(b.Holds(Double(99.74f)));
    // A negative average keeps the low bound below the high one.
    const WaterCellBand n = BandAround(-100.0f);
    // 5 % of -100 is -5, so average minus 5 % would be -95 and average plus 5 % -105. The bounds
    // have to be put in order, or Holds would accept nothing.
    EXPECT_EQ(n.low, -105.0f);
    EXPECT_EQ(n.high, -95.0f);
    EXPECT_TRUE(n.Holds(-100));
}

TEST(WaterCellBand, TheFivePercentIsTakenInDoubleAndStoredAsASingle)
{
    // An average whose 5 % (a denormal) differs by one step when taken in
    // single precision; the bounds of the single product would be
    // 0x1.e6666cp-127 and 0x1.0cccd2p-126.
    const Single average = 0x1.000004p-126f;
    const WaterCellBand b = BandAround(average);
    // In steps of 2^-149 the average is 8388610 and its 5 % is 419430.5, a tie that goes to the
    // even 419430 in a Single. The bounds are then 7969180 and 8808040 steps. A product in single
    // precision comes to 419431 and moves both bounds by one step.
    EXPECT_EQ(b.low, 0x1.e6667p-127f);
    EXPECT_EQ(b.high, 0x1.0cccdp-126f);
    const WaterCellBand n = BandAround(-average);
    // Negating the average mirrors the band, so the former high bound, negated, is now the low
    // one.
    EXPECT_EQ(n.low, -0x1.0cccdp-126f);
    EXPECT_EQ(n.high, -0x1.e6667p-127f);
}

struct StatsCase {
    const char* name;
    std::vector<Single> values;
    const char* mean;  // "0.000000"
    const char* sd;
};

class DriveStatisticsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(DriveStatisticsTest, MeanAndSD)
{
    const StatsCase c = GetParam();
    const DriveStatistics s = MeanAndSD(c.values);
    // The root of a variance that rounding has pushed below zero is NaN, so this is tested before
    // the value is turned into text.
    EXPECT_FALSE(std::isnan(s.sd));
    EXPECT_EQ(FormatPattern(s.mean, QStringLiteral("0.000000")), QString::fromLatin1(c.mean));
    EXPECT_EQ(FormatPattern(s.sd, QStringLiteral("0.000000")), QString::fromLatin1(c.sd));
}

std::vector<Single> Alternating(Single a, Single b, int n)
{
    std::vector<Single> v;
    // Even positions get a and odd ones b, so an even n holds both values equally often.
    for (int i = 0; i < n; ++i)
        v.push_back(i % 2 ? b : a);
    return v;
}

// 123.456 has no exact Single; the nearest one prints as 123.456001, which is therefore the right
// mean. "One" would divide by n - 1 = 0 and "None" by n = 0, and both must give 0.
INSTANTIATE_TEST_SUITE_P(
    Drives, DriveStatisticsTest,
    ::testing::Values(
        // Equal readings: single-precision sums give NaN and 0.375 here.
        StatsCase{"Equal110_25", std::vector<Single>(240, 110.25f), "110.250000", "0.000000"},
        StatsCase{"Equal123_456", std::vector<Single>(240, Single(123456 / 1000.0)), "123.456001", "0.000000"},
        StatsCase{"Alternating", Alternating(110.0f, 110.5f, 240), "110.250000", "0.250522"},
        StatsCase{"One", {5.0f}, "5.000000", "0.000000"},
        StatsCase{"None", {}, "0.000000", "0.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveProgressTest, ElapsedOver115SecondsAtMost100)
{
    EXPECT_EQ(DriveProgress(0), 0);
    // 57.5 of 115 seconds is half. 130 seconds would be 113 %, which is cut to 100.
    EXPECT_EQ(DriveProgress(57.5), 50);
    EXPECT_EQ(DriveProgress(115), 100);
    EXPECT_EQ(DriveProgress(130), 100);
}

struct HeaderCase {
    const char* name;
    QByteArray collected;
    const char* soft;
    const char* emMono;
    const char* interval;
};

class DriveHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DriveHeaderTest, NineFields)
{
    const HeaderCase c = GetParam();
    // The record starts fresh for each case, so a field the header does not reach is still empty.
    WaterCellRecord w;
    ParseDriveHeader(c.collected, w);
    EXPECT_EQ(w.WaterSoftRev, QString::fromLatin1(c.soft));
    EXPECT_EQ(w.WaterEmMonoPos, QString::fromLatin1(c.emMono));
    EXPECT_EQ(w.WaterCollInterval, QString::fromLatin1(c.interval));
}

// The DEL is a literal of its own because a hex escape takes in all hex digits that follow:
// "\x7f2" would be read as one character. The fields run from after the DEL to the CR; without a
// DEL the first character, here "#", is dropped instead.
INSTANTIATE_TEST_SUITE_P(
    Headers, DriveHeaderTest,
    ::testing::Values(
        HeaderCase{"AsSent", "\x7f" "2.10,0,350.0,397.5,0.0,5.0,5.0,240,0.5\r\n0000", "2.10", "397.5", "0.5"},
        HeaderCase{"CharactersBeforeDel", "\n\x7f" "2.10,0,350.0,397.5,0.0,5.0,5.0,240,0.5\r\n0000", "2.10", "397.5",
                   "0.5"},
        HeaderCase{"NoDelFirstDropped", "#2.10,0,350.0,397.5,0.0,5.0,5.0,240,0.5\r\n0000", "2.10", "397.5", "0.5"},
        HeaderCase{"ShortHeaderRestEmpty", "\x7f" "2.10,0,350.0\r\n0000", "2.10", "", ""},
        HeaderCase{"NoCrNinthTakesRest", "\x7f" "a,b,c,d,e,f,g,h,0.5 0000", "a", "d", "0.5 0000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kobrix::test
