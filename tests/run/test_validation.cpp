// Control and blank validation: statistics, the limit checks, the answers of
// the out-of-range dialog, the appenders and the 50-reading limit.
#include <cmath>
#include <limits>

#include "core/numtext.h"
#include "run/results_grid.h"
#include "validation_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// ============================================================ statistics

TEST_F(ValidationTest, QuartilesTakeThePositionsOfTheTableForOneToTwelveReadings)
{
    // Reading i is 10 * i, so each result names the positions it used;
    // positions beyond the readings (and position 0) read as 0.
    struct Row {
        // Number of readings held; it decides which positions count.
        int n;
        // Each result is the mean of the two positions named, and a doubled position names a
        // single reading. With 6 readings the upper quartile uses positions 4 and 6, so (40 + 60)
        // / 2 = 50; with 2 readings the lower one uses 0 and 2, so (0 + 20) / 2 = 10.
        int lower[2], median[2], upper[2];
    } rows[] = {
        {1, {0, 0}, {1, 1}, {2, 2}},   {2, {0, 2}, {1, 2}, {2, 2}},     {3, {1, 1}, {2, 2}, {3, 3}},
        {4, {1, 2}, {2, 3}, {3, 4}},   {5, {2, 2}, {3, 3}, {4, 4}},     {6, {2, 2}, {3, 4}, {4, 6}},
        {7, {2, 2}, {4, 4}, {6, 6}},   {8, {2, 3}, {4, 5}, {6, 7}},     {9, {2, 2}, {5, 5}, {8, 8}},
        {10, {2, 4}, {5, 6}, {8, 8}},  {11, {3, 3}, {6, 6}, {9, 9}},    {12, {3, 4}, {6, 7}, {9, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        auto& sorted = KOB1::ValidationDB.CtlSorted[3];
        sorted.fill(-7);  // values beyond the count must not be read
        // Readings sit from index 1. Slot 0 keeps the -7, so a quartile that really read position
        // 0 instead of taking it as 0 would show up in the rows for 1 and 2 readings.
        for (int i = 1; i <= r.n; ++i)
            sorted[size_t(i)] = float(10 * i);
        // The expected side applies the same rule for positions outside 1..n: they count as 0 and
        // are still averaged in, not skipped.
        auto x = [&r](int p) { return p >= 1 && p <= r.n ? 10.0 * p : 0.0; };
        auto expect = [&x](const int (&p)[2]) { return (x(p[0]) + x(p[1])) / 2; };
        Double lower = -1, median = -1, upper = -1;
        // The three results start at -1, which no row expects, so a result left unset fails. Exact
        // comparison is fine because halves of multiples of 10 have exact doubles.
        Quartiles(3, ControlKind, Integer(r.n), lower, median, upper);
        EXPECT_EQ(lower, expect(r.lower));
        EXPECT_EQ(median, expect(r.median));
        EXPECT_EQ(upper, expect(r.upper));
    }
}

// Uneven values show what evenly spaced ones hide: for the six readings the upper quartile is (15
// + 20) / 2 = 17.5, from positions 4 and 6, while the lower one is position 2 alone.
TEST_F(ValidationTest, QuartilesOfTheWorkedSetsForBothKinds)
{
    struct Row {
        // Must be listed in ascending order, since the values go straight into the sorted array
        // and nothing here sorts them.
        std::vector<float> values;
        double lower, median, upper;
    } rows[] = {
        {{10, 12, 13, 15, 18, 20}, 12, 14, 17.5},
        {{10, 12, 13, 15, 18}, 12, 13, 15},
        {{10}, 0, 10, 0},
        {{10, 11}, 5.5, 10.5, 11},
    };
    // Kind 7 is neither constant; its values are put in the blank array, so a kind other than
    // ControlKind is expected to read the blanks.
    for (Integer kind : {ControlKind, BlankKind, Integer(7)}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << ", n " << r.values.size());
            auto& sorted = kind == ControlKind ? KOB1::ValidationDB.CtlSorted : KOB1::ValidationDB.BlankSorted;
            // Earlier rows are not cleared. When {10} is tested, position 2 still holds 12, and
            // the expected upper quartile of 0 proves that the count, not the array's content,
            // ends the readings.
            for (size_t i = 0; i < r.values.size(); ++i)
                sorted[1][i + 1] = r.values[i];
            Double lower = 0, median = 0, upper = 0;
            Quartiles(1, kind, Integer(r.values.size()), lower, median, upper);
            EXPECT_EQ(lower, r.lower);
            EXPECT_EQ(median, r.median);
            EXPECT_EQ(upper, r.upper);
        }
    }
}

TEST_F(ValidationTest, CVCheckSumsAboutTheMeanAndNeverDividesByZero)
{
    struct Row {
        const char* name;
        std::vector<float> values;
        // Kept apart from the number of values so that the last row can claim 60 readings with
        // only 50 filled in.
        int n;
        // The SD divides by n - 1: for 8, 10, 12 the squares sum to 8, 8 / 2 = 4 and the root is
        // 2; the CV is 100 * 2 / 10 = 20. One reading gives SD 0, and a mean of 0 gives CV 0, in
        // place of a division by zero.
        double mean, sd, cv;
    } rows[] = {
        {"three", {8, 10, 12}, 3, 10, 2, 20},
        {"one reading", {10}, 1, 10, 0, 0},
        {"mean 0", {-1, 1}, 2, 0, std::sqrt(2.0), 0},
        {"none", {}, 0, 0, 0, 0},
        {"17 equal", std::vector<float>(17, 1.9f), 17, double(1.9f), 0, 0},
        {"7 equal", std::vector<float>(7, 0.03f), 7, double(0.03f), 0, 0},
        {"count beyond the arrays", std::vector<float>(50, 4.0f), 60, 4, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (size_t i = 0; i < r.values.size(); ++i)
            KOB1::ValidationDB.BlankSorted[2][i + 1] = r.values[i];
        Double mean = -1, sd = -1, cv = -1;
        // The rows of equal values need an SD of zero. Seventeen copies of a float add up exactly
        // in a double, so deviations from the mean vanish, whereas subtracting two large sums of
        // squares could leave a rounding residue.
        CVCheck(2, BlankKind, Integer(r.n), mean, sd, cv);
        EXPECT_DOUBLE_EQ(mean, r.mean);
        EXPECT_DOUBLE_EQ(sd, r.sd);
        EXPECT_DOUBLE_EQ(cv, r.cv);
        // The root of a variance rounded slightly below zero would be NaN, which would make later
        // limit comparisons come out false.
        EXPECT_FALSE(std::isnan(sd));
    }
}

// ============================================================ control check

struct CheckRow {
    const char* name;
    // The readings held before the check; mean and SD for the limits come from these, without the
    // new reading.
    std::initializer_list<float> history;
    float reading;
    Colour mark;  // 0: not marked
    // True exactly in the rows marked kRed; the analyst is asked about no other colour.
    bool alarm;
};

// For 8, 10, 12 (mean 10, SD 2) the limits are 4 to 16 at 3 SD and 2 to 18 at 4 SD, and a reading
// on a limit is still inside it. For the narrow set (mean 100, SD 0.5) 102.5 is past the 4 SD
// limit of 102 but only 2.5 % off, hence kBlue rather than kRed. With equal readings the SD is 0,
// so the smallest step away passes both SD limits and the 5 % rule alone separates kBlue from
// kRed.
const CheckRow kCheckRows[] = {
    {"on the 3 SD limit", {8, 10, 12}, 16, 0, false},
    {"on the lower 3 SD limit", {8, 10, 12}, 4, 0, false},
    {"beyond 3 SD", {8, 10, 12}, 16.5f, kGreen, false},
    {"on the 4 SD limit", {8, 10, 12}, 18, kGreen, false},
    {"beyond 4 SD and 5 %", {8, 10, 12}, 18.5f, kRed, true},
    {"below 4 SD and 5 %", {8, 10, 12}, 1.5f, kRed, true},
    {"narrow: beyond 3 SD", {99.5f, 100, 100.5f}, 101.75f, kGreen, false},
    {"narrow: beyond 4 SD within 5 %", {99.5f, 100, 100.5f}, 102.5f, kBlue, false},
    {"narrow: beyond 4 SD and 5 %", {99.5f, 100, 100.5f}, 106, kRed, true},
    {"equal: the mean", {10, 10}, 10, 0, false},
    {"equal: within 5 %", {10, 10}, 10.25f, kBlue, false},
    {"equal: beyond 5 %", {10, 10}, 11, kRed, true},
    {"seven equal: one step above", {0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f},
     std::nextafter(0.03f, 1.0f), kBlue, false},
};

TEST_F(ValidationTest, ControlIsMarkedByItsLimitsAndAnAlarmAsksTheAnalyst)
{
    for (const CheckRow& r : kCheckRows) {
        SCOPED_TRACE(r.name);
        // Each row needs a fresh fixture. GoogleTest has already run SetUp before the body and
        // runs TearDown after it, so both must bear being called twice in a row.
        SetUp();
        SetHistory(ControlKind, r.history);
        // Taken after the history is loaded, as the rows hold 2, 3 or 7 readings; the new one must
        // land at index before + 1.
        const int before = KOB1::ValidationDB.NumControls;
        SetReading(r.reading);
        // An answer is queued only where the dialog is due; the count of questions below then
        // catches one asked without need as well as one left out.
        if (r.alarm)
            window.answers.push_back(vbYes);
        CheckControl();

        std::vector<GridMark> expected;
        if (r.mark != 0)
            expected.push_back(GridMark::Back(kRow, 1, r.mark));
        EXPECT_EQ(window.RowMarks(kRow), expected);
        EXPECT_EQ(window.asked, r.alarm ? 1 : 0);
        EXPECT_EQ(IsSet(KOB1::ValidationDB.ColorOutOfLimits[1]), r.mark != 0);
        EXPECT_FALSE(IsSet(KOB1::ValidationDB.ColorOutOfLimits[2]));
        if (r.mark != 0) {
            // Checked for marked readings only; the blank test below covers the value for an
            // unmarked colour.
            EXPECT_EQ(KOB1::ValidationDB.FlagColor[1], r.mark);
        }
        // Accepted or never in question: stored, in memory and in the file.
        EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, vbYes);
        EXPECT_FALSE(IsSet(KOB1::ValidationDB.ControlAlarm));
        EXPECT_EQ(KOB1::ValidationDB.NumControls, before + 1);
        EXPECT_EQ(KOB1::ValidationDB.CtlHistory[1][size_t(before + 1)], r.reading);
        EXPECT_TRUE(ControlFile().startsWith(kHeader + "C12\t"));
        // The header accounts for three of the line ends and the new reading for the fourth, so
        // exactly one line was added.
        EXPECT_EQ(ControlFile().count('\r'), 4);
        TearDown();
    }
}

TEST_F(ValidationTest, RefusedAlarmLeavesTheHistoryAndItsFileAndMarksTheRow)
{
    // Closing the dialog with Cancel has the same effect as No; only the recorded answer differs.
    for (Integer answer : {Integer(vbNo), Integer(vbCancel)}) {
        SCOPED_TRACE(answer);
        SetUp();
        SetHistory(ControlKind, {8, 10, 12});
        // A full copy, so that the arrival and sorted arrays can be compared whole after the
        // refusal.
        const ValidationDatabase before = KOB1::ValidationDB;
        SetReading(18.5f);
        window.answers.push_back(answer);
        CheckControl();
        // The order counts: the limit check paints the cell red first, and the refusal then paints
        // both colours yellow over it. Reversed, a refused control would end up red in colour 1.
        const std::vector<GridMark> expected = {
            GridMark::Back(kRow, 1, kRed),
            GridMark::Label(kRow, 0, QStringLiteral("NS")),
            GridMark::Back(kRow, 1, kYellow),
            GridMark::Back(kRow, 2, kYellow),
        };
        EXPECT_EQ(window.marks, expected);  // no median row either
        EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, answer);
        EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
        EXPECT_EQ(KOB1::ValidationDB.CtlHistory, before.CtlHistory);
        EXPECT_EQ(KOB1::ValidationDB.CtlSorted, before.CtlSorted);
        EXPECT_EQ(ControlFile(), kHeader);

        // The next check starts without the alarm.
        window.marks.clear();
        // 10 lies inside the limits of 8, 10, 12 and no answer is queued, so a leftover alarm
        // state would show here.
        SetReading(10);
        CheckControl();
        // Only the reading's own row is compared, because storing a fourth control also writes
        // medians to row 0.
        EXPECT_EQ(window.RowMarks(kRow), std::vector<GridMark>{});
        EXPECT_FALSE(IsSet(KOB1::ValidationDB.ControlAlarm));
        EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, vbYes);
        EXPECT_EQ(KOB1::ValidationDB.NumControls, 4);
        TearDown();
    }
}

TEST_F(ValidationTest, AcceptedAlarmKeepsTheLimitColoursAndUpdatesTheMedianRow)
{
    SetHistory(ControlKind, {8, 10, 12});
    SetReading(18.5f);
    window.answers.push_back(vbYes);
    CheckControl();
    // The limit colour comes first, and the medians follow in row 0 once the reading is stored.
    const std::vector<GridMark> expected = {
        GridMark::Back(kRow, 1, kRed),
        GridMark::Label(0, 1, QStringLiteral("11.0")),  // median of 8, 10, 12, 18.5 is 11
        GridMark::Label(0, 2, QStringLiteral("2.0")),
    };
    EXPECT_EQ(window.marks, expected);
    // Mean, SD and CV still describe the history the reading was checked
    // against; the quartiles include it.
    EXPECT_EQ(KOB1::ValidationDB.CtlMean[1], 10);
    EXPECT_EQ(KOB1::ValidationDB.CtlSD[1], 2);
    EXPECT_EQ(KOB1::ValidationDB.CtlCV[1], 20);
    EXPECT_EQ(KOB1::ValidationDB.CtlIQR[1], 4);  // 12 - 8, before the reading joined
    EXPECT_EQ(KOB1::ValidationDB.CtlMedian[1], 11);
    // Four readings take positions 1 and 2 for the lower quartile, (8 + 10) / 2 = 9, and 3 and 4
    // for the upper, (12 + 18.5) / 2 = 15.25.
    EXPECT_EQ(KOB1::ValidationDB.CtlLowerQuartile[1], 9);
    EXPECT_EQ(KOB1::ValidationDB.CtlUpperQuartile[1], 15.25);
}

TEST_F(ValidationTest, FirstTwoReadingsAreStoredWithoutAnyCheckAndTheStatisticsIncludeThem)
{
    for (Integer kind : {ControlKind, BlankKind}) {
        SCOPED_TRACE(kind);
        SetUp();
        // 1000 is far from 8, so any limit applied with a single reading held would mark it or
        // raise an alarm.
        for (float v : {8.0f, 1000.0f}) {
            SetReading(v);
            if (kind == ControlKind)
                CheckControl();
            else
                CheckBlank();
        }
        EXPECT_EQ(window.RowMarks(kRow), std::vector<GridMark>{});
        EXPECT_EQ(window.asked, 0);
        const ValidationDatabase& d = KOB1::ValidationDB;
        EXPECT_EQ(kind == ControlKind ? d.NumControls : d.NumBlanks, 2);
        // (8 + 1000) / 2. Here the mean takes in the newest reading, unlike a reading checked
        // against limits, whose mean stays that of the earlier history.
        EXPECT_EQ(kind == ControlKind ? d.CtlMean[1] : d.BlankMean[1], 504);
        EXPECT_EQ(kind == ControlKind ? d.CtlMedian[1] : d.BlankMedian[1], 504);
        EXPECT_EQ(kind == ControlKind ? d.CtlIQR[1] : d.BlankIQR[1], 500);  // (0 + 1000) / 2 to 1000
        // Three line ends from the header and one for each of the two readings.
        EXPECT_EQ(QString::fromUtf8(kind == ControlKind ? ControlFile() : BlankFile()).count(QLatin1Char('\r')), 5);
        TearDown();
    }
}

TEST_F(ValidationTest, BlanksAreMarkedNeverAskedAndAlwaysStored)
{
    for (const CheckRow& r : kCheckRows) {
        SCOPED_TRACE(r.name);
        SetUp();
        SetHistory(BlankKind, r.history);
        const int before = KOB1::ValidationDB.NumBlanks;
        // The dialog's answer and the alarm flag belong to the controls. Both are preset so that a
        // blank check that resets or overwrites either is caught.
        KOB1::ValidationDB.ErrFormAnswer = 7;
        KOB1::ValidationDB.ControlAlarm = True;
        SetReading(r.reading);
        CheckBlank();
        // A blank beyond 4 SD is marked light blue, whatever its distance.
        const Colour mark = r.mark == kRed ? kBlue : r.mark;
        std::vector<GridMark> expected;
        if (mark != 0)
            expected.push_back(GridMark::Back(kRow, 1, mark));
        EXPECT_EQ(window.marks, expected);  // blanks fill no median row
        EXPECT_EQ(window.asked, 0);
        // An unmarked colour is reset to kWhite, so a flag from an earlier reading does not
        // linger.
        EXPECT_EQ(KOB1::ValidationDB.FlagColor[1], mark != 0 ? mark : kWhite);
        EXPECT_EQ(KOB1::ValidationDB.FlagColor[2], kWhite);
        EXPECT_EQ(KOB1::ValidationDB.NumBlanks, before + 1);
        EXPECT_EQ(KOB1::ValidationDB.BlankHistory[1][size_t(before + 1)], r.reading);
        EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, 7);
        EXPECT_TRUE(IsSet(KOB1::ValidationDB.ControlAlarm));
        EXPECT_TRUE(BlankFile().startsWith(kHeader + "B12\t"));
        TearDown();
    }
}

TEST_F(ValidationTest, MarksOfARefusedControlOnTheResultsGridModel)
{
    ResultsGrid grid;
    grid.SetRows(8);
    grid.SetCols(3);
    SetHistory(ControlKind, {8, 10, 12});
    SetReading(18.5f);
    window.answers.push_back(vbNo);
    CheckControl();
    // The marks are replayed in the order they were made, so the yellow of the refusal must cover
    // the red of the limit check.
    ApplyGridMarks(grid, window.marks);
    EXPECT_EQ(grid.Text(kRow, 0), QStringLiteral("NS"));
    EXPECT_EQ(grid.BackColour(kRow, 1), kYellow);
    EXPECT_EQ(grid.BackColour(kRow, 2), kYellow);
    // The next row must stay without a colour of its own.
    EXPECT_EQ(grid.BackColour(kRow + 1, 1), NoCellColour);
}

// ============================================================ appenders

TEST_F(ValidationTest, DatabaseLinesAreAppendedByteForByte)
{
    SetReading(16.5f, 2.25f);
    window.comment = QStringLiteral("  note, with comma  ");
    AddControlReading();
    // Numbers carry a trailing space, and a leading one in place of a plus sign. The comment is
    // trimmed at both ends but keeps its comma, since the fields are separated by TABs.
    EXPECT_EQ(ControlFile(), kHeader + "C12\t 16.5 \t 2.25 \t02-03-2004\t05:06:07\tnote, with comma\r");

    // Changed after the control line was written: the line end is taken from this setting at each
    // append, while the header already in the file keeps its own.
    KOB1::LineEnd = QStringLiteral("\r\n");
    KOB1::CurrentSample = 3;
    SetReading(-1, 0.5f);
    window.comment = QStringLiteral("   ");  // not empty: a TAB and nothing after it
    AddBlankReading();
    // An empty comment drops the field together with its TAB, unlike the one of spaces above, so
    // the two lines differ by one byte.
    window.comment = QString();
    AddBlankReading();
    EXPECT_EQ(BlankFile(), kHeader + "B3\t-1 \t .5 \t02-03-2004\t05:06:07\t\r\n"
                                     "B3\t-1 \t .5 \t02-03-2004\t05:06:07\r\n");

}

TEST_F(ValidationTest, StoredReadingsJoinTheCurrentGroupOrGroupOneWhileBuilding)
{
    KOB1::ValidationDB.CtlGroupNo = 4;
    SetReading(3);
    AddControlReading();
    // While the databases are being built, group 4 is passed over and the group number itself
    // becomes 1, so it has to be set again for a later group.
    KOB1::BuildingDBs = True;
    AddControlReading();
    EXPECT_EQ(KOB1::ValidationDB.CtlGroup[1], 4);
    EXPECT_EQ(KOB1::ValidationDB.CtlGroup[2], 1);
    EXPECT_EQ(KOB1::ValidationDB.CtlGroupNo, 1);
}

TEST_F(ValidationTest, UnwritableHistoryFileIsToldAndTheReadingIsNotStored)
{
    // The folder does not exist, so the file cannot be created and the append fails.
    KOB1::CurMethod.FixControlFile = folder.File(QStringLiteral("missing/RUN7.CTL"));
    SetReading(3);
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                            [](const ScriptedPlatform::Interaction& i) {
                                // Only the path and the colon are fixed; the reason that follows
                                // is left open.
                                EXPECT_TRUE(i.text.startsWith(KOB1::CurMethod.FixControlFile + QStringLiteral(": ")))
                                    << i.text.toStdString();
                            });
    // The false result is how a caller learns that the reading was not stored; count and marks
    // stay untouched.
    EXPECT_FALSE(AddControlReading());
    sys.VerifyDone();
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);
    EXPECT_TRUE(window.marks.empty());
}

TEST_F(ValidationTest, ChecksWhoseLineCannotBeWrittenLeaveTheHistoryAsItWas)
{
    // Fewer than 2 held (stored at once), a reading inside the limits, one
    // flagged, and an alarm answered Yes: each reaches the file and fails.
    struct Row {
        const char* name;
        Integer kind;
        std::initializer_list<float> history;
        float reading;
        bool alarm;
    } rows[] = {
        {"control, one held", ControlKind, {10}, 11, false},
        {"control inside", ControlKind, {8, 10, 12}, 10, false},
        {"control beyond 3 SD", ControlKind, {8, 10, 12}, 16.5f, false},
        {"control alarm accepted", ControlKind, {8, 10, 12}, 18.5f, true},
        {"blank, none held", BlankKind, {}, 1, false},
        {"blank beyond 3 SD", BlankKind, {8, 10, 12}, 16.5f, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        const bool control = r.kind == ControlKind;
        // A reference to the method's own setting, so the assignment below redirects the file that
        // the check will write.
        QString& file = control ? KOB1::CurMethod.FixControlFile : KOB1::CurMethod.FixBlankFile;
        file = folder.File(QStringLiteral("missing/RUN7.X"));
        SetHistory(r.kind, r.history);
        ValidationDatabase& d = KOB1::ValidationDB;
        // d follows the live database while before is a copy; it must be taken after the history
        // is set and before the check.
        const ValidationDatabase before = d;
        SetReading(r.reading);
        if (r.alarm)
            window.answers.push_back(vbYes);
        sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                                [&file](const ScriptedPlatform::Interaction& i) {
                                    EXPECT_TRUE(i.text.startsWith(file + QStringLiteral(": ")));
                                });
        EXPECT_FALSE(control ? CheckControl() : CheckBlank());
        sys.VerifyDone();
        EXPECT_EQ(control ? d.NumControls : d.NumBlanks, control ? before.NumControls : before.NumBlanks);
        EXPECT_EQ(control ? d.CtlSorted : d.BlankSorted, control ? before.CtlSorted : before.BlankSorted);
        EXPECT_EQ(control ? d.CtlHistory : d.BlankHistory, control ? before.CtlHistory : before.BlankHistory);
        if (control) {
            // The median of the history without the reading (with it, 10.5 or 11).
            EXPECT_EQ(d.CtlMedian[1], 10);
            // A failed write counts as a refusal, even where the analyst answered Yes.
            EXPECT_EQ(d.ErrFormAnswer, vbCancel);
        }
        // No median row is written for a control that was not stored.
        EXPECT_TRUE(window.RowMarks(0).empty());
        TearDown();
    }
}

TEST_F(ValidationTest, MediansLoadedBeforeTheRunWindowAreShownWhenItLoads)
{
    // 3 controls give medians; the grid's set-up alone shows them only above 3.
    for (const bool three : {true, false}) {
        SCOPED_TRACE(three);
        SetUp();
        SetValidationWindow(nullptr);
        // The third control is out of order on purpose: 10, 12.25, 11 has the median 11 only after
        // sorting, while position 2 as loaded would give 12.25.
        WriteBytes(KOB1::CurMethod.FixControlFile,
                   kHeader + "C1\t10\t1\td\rC2\t12.25\t3\td\r" + (three ? "C3\t11\t2\td\r" : ""));
        QString error;
        // An assertion that ends the test, since the marks mean nothing if the file was not
        // loaded.
        ASSERT_TRUE(KOB1::LoadControlDatabase(error));
        SetValidationWindow(&window);
        ShowLoadedMedians();
        // The second call must add no labels, or the list compared below would hold them twice.
        ShowLoadedMedians();  // once only
        std::vector<GridMark> expected;
        if (three)
            expected = {GridMark::Label(0, 1, QStringLiteral("11.0")), GridMark::Label(0, 2, QStringLiteral("2.0"))};
        EXPECT_EQ(window.marks, expected);
        TearDown();
    }
}

// ============================================================ 50 readings

TEST_F(ValidationTest, PastFiftyReadingsTheFileGrowsAndTheHistoryKeepsTheLatestFifty)
{
    for (Integer kind : {ControlKind, BlankKind}) {
        SCOPED_TRACE(kind);
        SetUp();
        ValidationDatabase& d = KOB1::ValidationDB;
        auto& arrival = kind == ControlKind ? d.CtlHistory : d.BlankHistory;
        auto& sorted = kind == ControlKind ? d.CtlSorted : d.BlankSorted;
        auto& groups = kind == ControlKind ? d.CtlGroup : d.BlankGroup;
        // Readings 50 down to 1 (in groups 1 and 2), sorted ascending.
        for (int j = 1; j <= 50; ++j) {
            // Arrival runs downwards and sorted upwards, so the oldest reading, 50, is first in
            // one array and last in the other. Dropping it must go by value in the sorted array,
            // not by position.
            arrival[1][size_t(j)] = float(51 - j);
            sorted[1][size_t(j)] = float(j);
            groups[size_t(j)] = j <= 25 ? 1 : 2;
        }
        (kind == ControlKind ? d.NumControls : d.NumBlanks) = 50;
        (kind == ControlKind ? d.CtlGroupNo : d.BlankGroupNo) = 3;
        auto add = [kind] { kind == ControlKind ? AddControlReading() : AddBlankReading(); };

        // 100 pushes out the reading 50, and 0.5 then pushes out 49; one is the new highest and
        // the other the new lowest, so both ends of the sorted array are tried.
        SetReading(100);
        add();
        SetReading(0.5f);
        add();
        const QString file = kind == ControlKind ? KOB1::CurMethod.FixControlFile : KOB1::CurMethod.FixBlankFile;
        const QByteArray bytes = ReadBytes(file);
        const QByteArray letter = kind == ControlKind ? "C" : "B";
        // The file is not cut to fifty: both lines are appended in full.
        EXPECT_EQ(bytes, kHeader + letter + "12\t 100 \t 2 \t02-03-2004\t05:06:07\r" + letter +
                             "12\t .5 \t 2 \t02-03-2004\t05:06:07\r");
        EXPECT_EQ(kind == ControlKind ? d.NumControls : d.NumBlanks, 50);
        // Arrival order: 48 .. 1, then 100 and 0.5; the groups moved along.
        for (int j = 1; j <= 48; ++j)
            EXPECT_EQ(arrival[1][size_t(j)], float(49 - j)) << j;
        EXPECT_EQ(arrival[1][49], 100);
        EXPECT_EQ(arrival[1][50], 0.5f);
        // The last reading of group 1 stood at 25 and moved down two places to 23; the first of
        // group 2 moved from 26 to 24.
        EXPECT_EQ(groups[23], 1);
        EXPECT_EQ(groups[24], 2);
        EXPECT_EQ(groups[49], 3);
        EXPECT_EQ(groups[50], 3);
        // Sorted: 0.5, 1 .. 48, 100.
        EXPECT_EQ(sorted[1][1], 0.5f);
        for (int j = 2; j <= 49; ++j)
            EXPECT_EQ(sorted[1][size_t(j)], float(j - 1)) << j;
        EXPECT_EQ(sorted[1][50], 100);
        // Two readings went past the limit, yet there is a single notice.
        EXPECT_EQ(window.told, QStringList{file + (kind == ControlKind
                                                      ? QStringLiteral(" holds more than 50 controls; the checks use the latest 50.")
                                                      : QStringLiteral(" holds more than 50 blanks; the checks use the latest 50."))});
        TearDown();
    }
}

TEST_F(ValidationTest, FiftiethReadingIsNoNoticeAndANewRunIsToldAgain)
{
    for (int j = 1; j <= 49; ++j) {
        SetReading(float(j));
        AddControlReading();
    }
    SetReading(50);
    AddControlReading();
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 50);
    EXPECT_TRUE(window.told.isEmpty());
    // The fifty-first reading is the first to push one out, and so the first to give notice.
    AddControlReading();
    EXPECT_EQ(window.told.size(), 1);
    // A new run's files start the history again; it is told when it passes 50.
    KOB1::ValidationDB.NumControls = 0;
    // Fifty readings refill the history and the last passes the limit, so one notice is added to
    // the earlier one. Resetting the count alone is enough to have it told again.
    for (int j = 1; j <= 51; ++j)
        AddControlReading();
    EXPECT_EQ(window.told.size(), 2);
}

TEST_F(ValidationTest, WithoutTheRunWindowANoticeIsABoxAndAnAlarmIsRefused)
{
    // With no window there is nobody to ask, so the alarm must end as Cancel and leave the three
    // readings as they are.
    SetValidationWindow(nullptr);
    SetHistory(ControlKind, {8, 10, 12});
    SetReading(18.5f);
    CheckControl();
    EXPECT_EQ(KOB1::ValidationDB.ErrFormAnswer, vbCancel);
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);

    // Setting the count is enough to reach the limit; the values held do not matter for the
    // notice.
    KOB1::ValidationDB.NumBlanks = 50;
    // The expected box is registered before the append that shows it, and VerifyDone then confirms
    // that it appeared.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"),
                     KOB1::CurMethod.FixBlankFile +
                         QStringLiteral(" holds more than 50 blanks; the checks use the latest 50."),
                     vbOKOnly, vbOK);
    AddBlankReading();
    sys.VerifyDone();
}

}  // namespace
