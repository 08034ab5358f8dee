// Loading the control and blank histories of a data file.
#include "validation_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// A .CTL file as the run writes it: three header lines, then one database
// line per control (readings as printed numbers, date, time, comment).
QByteArray HistoryFile(const char* eol)
{
    // Written with LF and converted below to the line end under test. C4 returns to the date of C1
    // and C2 after a later one, and ".5" has no leading zero; both are deliberate inputs for the
    // loader.
    QByteArray text = "CONTROL FILE: /data/RUN7.CTL\n"
                      "exwl/exsl\t350/5\t400/5\n"
                      "emwl/emsl\t450/5\t600/5\tDate\tTime\tComment\n"
                      "C1\t 10 \t 1.5 \t05-02-2001\t09:00:00\n"
                      "C2\t 12 \t 2.5 \t05-02-2001\t09:10:00\tfresh vial, lot 4\n"
                      "C3\t 8 \t .5 \t05-03-2001\t08:55:00\n"
                      "C4\t 11 \t-1 \t05-02-2001\t10:00:00\n";
    text.replace("\n", eol);
    return text;
}

// Readings keep their file order in CtlHistory, while CtlSorted orders each colour by itself, so
// one index of CtlSorted does not belong to one control.
TEST_F(ValidationTest, LoadedControlsAreGroupedByDateSortedAndGiveTheMedianRow)
{
    for (const char* eol : {"\r", "\r\n"}) {
        // For "\r" the second character is the closing null, for "\r\n" it is the LF.
        SCOPED_TRACE(eol[1] ? "CR LF" : "CR");
        // Called by hand, with TearDown() at the end of the round, so the second line end starts
        // from a fresh database and window.
        SetUp();
        WriteBytes(KOB1::CurMethod.FixControlFile, HistoryFile(eol));
        ValidationDatabase& d = KOB1::ValidationDB;
        d.CtlGroupNo = 4;
        QString error;
        ASSERT_TRUE(KOB1::LoadControlDatabase(error)) << error.toStdString();
        EXPECT_EQ(d.NumControls, 4);
        // Numbering goes on from CtlGroupNo, 4 here. A group lasts while the date equals that of
        // the line before: C1 and C2 get 5, C3 gets 6, and C4 gets 7 although its date is that of
        // group 5.
        const Integer groups[] = {5, 5, 6, 7};
        const float arrival[] = {10, 12, 8, 11};
        const float sorted[] = {8, 10, 11, 12};
        const float colour2[] = {-1, 0.5f, 1.5f, 2.5f};
        for (int j = 1; j <= 4; ++j) {
            EXPECT_EQ(d.CtlGroup[size_t(j)], groups[j - 1]) << j;
            EXPECT_EQ(d.CtlHistory[1][size_t(j)], arrival[j - 1]) << j;
            EXPECT_EQ(d.CtlSorted[1][size_t(j)], sorted[j - 1]) << j;
            EXPECT_EQ(d.CtlSorted[2][size_t(j)], colour2[j - 1]) << j;
        }
        // One past the last group given, ready for the next control.
        EXPECT_EQ(d.CtlGroupNo, 8);
        // From 8, 10, 11, 12: the lower quartile is (8 + 10) / 2 = 9, the median (10 + 11) / 2 =
        // 10.5, the upper quartile (11 + 12) / 2 = 11.5.
        EXPECT_EQ(d.CtlLowerQuartile[1], 9);
        EXPECT_EQ(d.CtlMedian[1], 10.5);
        EXPECT_EQ(d.CtlUpperQuartile[1], 11.5);
        // The second colour's median is (0.5 + 1.5) / 2 = 1, shown with one decimal like the
        // first.
        const std::vector<GridMark> medians = {GridMark::Label(0, 1, QStringLiteral("10.5")),
                                               GridMark::Label(0, 2, QStringLiteral("1.0"))};
        EXPECT_EQ(window.marks, medians);
        TearDown();
    }
}

TEST_F(ValidationTest, LoadedBlanksGetQuartilesButNoMedianRow)
{
    QByteArray text = HistoryFile("\r");
    // Turns C1 to C4 into B1 to B4. The first line keeps "CONTROL FILE", as no CR stands before
    // it, and the file loads all the same.
    text.replace("\rC", "\rB");
    WriteBytes(KOB1::CurMethod.FixBlankFile, text);
    KOB1::ValidationDB.BlankGroupNo = 1;
    QString error;
    ASSERT_TRUE(KOB1::LoadBlankDatabase(error));
    EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 4);
    EXPECT_EQ(KOB1::ValidationDB.BlankMedian[1], 10.5);
    EXPECT_EQ(KOB1::ValidationDB.BlankGroup[4], 4);
    // Starting from 1, the groups are 2, 2, 3, 4, and the next number is 5.
    EXPECT_EQ(KOB1::ValidationDB.BlankGroupNo, 5);
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);
    EXPECT_TRUE(window.marks.empty());
}

// The third row also has a line holding a single space, which counts as empty.
TEST_F(ValidationTest, LoadingFewerThanThreeComputesNoQuartilesAndPassesOverEmptyLines)
{
    struct Row {
        const char* name;
        QByteArray lines;
        int count;
    } rows[] = {
        {"none", "", 0},
        {"two", "C1\t 10 \t 1 \t05-02-2001\t09:00:00\rC2\t 12 \t 2 \t05-02-2001\t09:00:00\r", 2},
        {"two and empty lines", "\rC1\t 10 \t 1 \t05-02-2001\t09:00:00\r \r\rC2\t 12 \t 2 \t05-02-2001\t09:00:00\r", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        WriteBytes(KOB1::CurMethod.FixControlFile, kHeader + r.lines);
        // Leftover values: the count must be replaced by that of the file, while the median 999
        // must survive, since it is not computed from fewer than three.
        KOB1::ValidationDB.NumControls = 9;
        KOB1::ValidationDB.CtlMedian[1] = 999;
        KOB1::ValidationDB.CtlGroupNo = 1;
        QString error;
        ASSERT_TRUE(KOB1::LoadControlDatabase(error));
        EXPECT_EQ(KOB1::ValidationDB.NumControls, r.count);
        EXPECT_EQ(KOB1::ValidationDB.CtlMedian[1], 999);
        EXPECT_TRUE(window.marks.empty());
        // Both readings share one date: one group; the number is raised in any case.
        EXPECT_EQ(KOB1::ValidationDB.CtlGroupNo, r.count > 0 ? 3 : 2);
        TearDown();
    }
}

TEST_F(ValidationTest, HistoryThatCannotBeUsedChangesNothing)
{
    // The name in the error text is relative, and the test puts the folder's path before it.
    struct Row {
        const char* name;
        QString file;
        QByteArray bytes;  // empty: no file written
        QString error;
    } rows[] = {
        {"missing", QStringLiteral("none.CTL"), {}, QStringLiteral("none.CTL: No such file or directory")},
        {"a folder", QStringLiteral("."), {}, QStringLiteral(".: not a file")},
        {"a reading beyond a Single", QStringLiteral("big.CTL"),
         "C1\t 10 \t 1 \t05-02-2001\t09:00:00\rC2\t 1E+39 \t 1 \t05-02-2001\t09:00:00\r",
         QStringLiteral("big.CTL: line 5 holds \"1E+39\", which is out of range.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        SetHistory(ControlKind, {1, 2, 3});
        KOB1::ValidationDB.CtlGroupNo = 6;
        // A full copy to compare with. In the last row C1 is good and the fault is in C2, so a
        // loader that stored lines as it read them would be caught here.
        const ValidationDatabase before = KOB1::ValidationDB;
        KOB1::CurMethod.FixControlFile = folder.File(r.file);
        if (!r.bytes.isEmpty())
            WriteBytes(KOB1::CurMethod.FixControlFile, kHeader + r.bytes);
        QString error;
        EXPECT_FALSE(KOB1::LoadControlDatabase(error));
        EXPECT_EQ(error, folder.File(r.error));
        EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
        EXPECT_EQ(KOB1::ValidationDB.CtlHistory, before.CtlHistory);
        EXPECT_EQ(KOB1::ValidationDB.CtlGroupNo, 6);
        TearDown();
    }
}

// Of 55 readings the first five, all of day 1, are dropped, so the oldest one kept is 55 - 50 + 1
// = 6.
TEST_F(ValidationTest, LoadedFileOfMoreThanFiftyKeepsTheLatestFiftyWithTheirGroups)
{
    QByteArray lines;
    for (int i = 1; i <= 55; ++i) {
        // Days 1 to 11, five readings each.
        const QByteArray day = QByteArray::number((i - 1) / 5 + 1).rightJustified(2, '0');
        lines += "C" + QByteArray::number(i) + "\t " + QByteArray::number(i) + " \t 1 \t05-" + day +
                 "-2001\t09:00:00\r";
    }
    WriteBytes(KOB1::CurMethod.FixControlFile, kHeader + lines);
    // Starting from 0 makes the group number equal to the day, which shows that dropped days are
    // counted too.
    KOB1::ValidationDB.CtlGroupNo = 0;
    QString error;
    ASSERT_TRUE(KOB1::LoadControlDatabase(error));
    // A reference, so the last check sees the change made by AddControlReading().
    const ValidationDatabase& d = KOB1::ValidationDB;
    EXPECT_EQ(d.NumControls, 50);
    EXPECT_EQ(d.CtlHistory[1][1], 6);
    EXPECT_EQ(d.CtlHistory[1][50], 55);
    EXPECT_EQ(d.CtlSorted[1][1], 6);
    EXPECT_EQ(d.CtlGroup[1], 2);  // the first day's readings were dropped
    EXPECT_EQ(d.CtlGroup[50], 11);
    EXPECT_EQ(d.CtlGroupNo, 12);
    EXPECT_EQ(window.told, QStringList{KOB1::CurMethod.FixControlFile +
                                       QStringLiteral(" holds more than 50 controls; the checks use the latest 50.")});
    // The run goes on with 50 held and says nothing more.
    SetReading(30);
    AddControlReading();
    EXPECT_EQ(window.told.size(), 1);
    // The added reading pushed out the oldest one, 6.
    EXPECT_EQ(d.CtlHistory[1][1], 7);
}

}  // namespace
