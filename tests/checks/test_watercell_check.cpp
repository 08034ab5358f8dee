// The water-cell check against the fluorimeter simulator: the set-up, the
// time drive, the verdict, the history file and the log, byte for byte.
#include <optional>

#include "checks/watercell.h"
#include "check_fixture.h"
#include "core/kob1.h"

namespace kobrix::test {
namespace {

using sim::LS50Fault;

// The whole traffic of a check, ending with the start of the drive: 240 readings at 0.5 second
// intervals make the 2 minutes named in the message. Unlike the intensity check, the emission goes
// out as 397.5, not rounded to a whole number.
const QList<QByteArray> kSetUp = {"$RE 0", "$SX 5.0", "$SM 5.0", "$FW 2",    "$PV 820",
                                  "$GM 350.0,397.5", "$TI 0.5", "$RT 0.0", "$TD 240"};

class WaterCellCheckTest : public CheckTest {
  protected:
    // Runs a whole check and returns when the drive is over or the check has stopped. Faults,
    // streams, history files and expected boxes must therefore be in place before the call.
    WaterCellResult Run() { return RunWatercell(LS50, panels); }

    // After every way out: the arrow pointer and the port closed.
    void ExpectGivenBack()
    {
        EXPECT_FALSE(sys.busy);
        EXPECT_FALSE(LS50.PortOpen());
    }
};

TEST_F(WaterCellCheckTest, FirstCheckCreatesTheHistoryAndExitAppendsTheSameRun)
{
    // The two values take turns through the drive, 120 of each.
    BringDrive({110000, 110500});
    const WaterCellResult r = Run();
    ASSERT_EQ(r.verdict, WaterVerdict::Within);
    // Compares everything received, so this also shows that no command follows the start of the
    // drive.
    EXPECT_EQ(dev->Commands(), kSetUp);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
    // With no history file present, the check itself creates one with a title line and its record.
    EXPECT_EQ(ReadBytes(Msf()), Fixture(QStringLiteral("watercell/first_check.MSF")));
    // Each reading lies 0.25 from the mean 110.25. Dividing by 239 gives 0.25 * sqrt(240/239) =
    // 0.2505, shown as 0.251; dividing by 240 would show 0.250.
    EXPECT_EQ(panels.Line(1), QStringLiteral("110.250 +/- 0.251"));
    // The average of the history is the run's own mean.
    EXPECT_EQ(r.band.low, BandAround(110.25f).low);
    EXPECT_TRUE(panels.Line(3).startsWith(QStringLiteral("Intensity level is WITHIN the expected range (")));
    EXPECT_EQ(panels.messages[1], QStringLiteral("Running 2 Minute Time Drive"));
    EXPECT_EQ(panels.progressVisible, (std::vector<bool>{true, false}));
    EXPECT_EQ(panels.shown[0], QStringLiteral("Set Free Run Mode"));
    // Each command has one status text at the same index: 0 for $RE 0, up to 8 for $TD 240.
    EXPECT_EQ(panels.shown[8], QStringLiteral("Starting Time Drive"));
    EXPECT_EQ(KOB1::WaterCell.WaterPtsUsed, QStringLiteral("240"));
    EXPECT_EQ(KOB1::WaterCell.MsfPath, Msf());
    ExpectGivenBack();

    sys.AdvanceClock(132);  // 09:29:05
    // The exit appends the run again, so after a first check the file holds the title and two
    // records. It also writes the "complete" line, at the clock's present time.
    EXPECT_TRUE(WaterCellExit(true));
    EXPECT_EQ(ReadBytes(Msf()), Fixture(QStringLiteral("watercell/first_check_exit.MSF")));
    EXPECT_EQ(Log(), QStringLiteral("Watercell run started\t03-14-2024\t09:26:53\r\n"
                                    "Watercell run complete\t03-14-2024\t09:29:05\r\n"));

    // The log copy of "Cancel" holds the same record in the same layout.
    WaterCellCancel();
    const QStringList msf = QString::fromUtf8(ReadBytes(Msf())).split(QStringLiteral("\r\n"));
    const QStringList log = Log().split(QStringLiteral("\r\n"));
    // Two lines from before, four from the cancel, and the empty piece after the last line end.
    ASSERT_EQ(log.size(), 7);
    EXPECT_EQ(log[2], QStringLiteral("Watercell out of limits.  Aborted\t03-14-2024\t09:29:05"));
    EXPECT_EQ(log[3], msf[0]);
    // Index 2 is the record that the exit appended, below the title and the record of the check.
    EXPECT_EQ(log[4], msf[2]);
    EXPECT_EQ(log[5], QStringLiteral("Watercell run complete\t03-14-2024\t09:29:05"));
}

TEST_F(WaterCellCheckTest, CancelBeforeAnyCheckLogsTheEmptyRecord)
{
    // No instrument is brought up, because the cancel writes from the stored record alone, here
    // still empty.
    WaterCellCancel();
    EXPECT_EQ(ReadBytes(KOB1::LogPath), Fixture(QStringLiteral("watercell/cancel_before_check.LOG")));
}

// A history of 100 and 110: the band 99.750 - 110.250, bounds included.
struct VerdictCase {
    const char* name;
    // As the instrument sends it, 1000 times the value that is compared with the band.
    double raw;
    bool within;
};

class WaterCellVerdictTest : public WaterCellCheckTest, public ::testing::WithParamInterface<VerdictCase> {};

// The history's mean is 105, and 5 percent to either side gives 99.75 and 110.25.
TEST_P(WaterCellVerdictTest, AgainstTheHistory)
{
    const VerdictCase c = GetParam();
    const QByteArray history = Fixture(QStringLiteral("watercell/history_100_110.MSF"));
    // Must stand before Run; without a file the check would be a first one, with a band around its
    // own mean.
    WriteBytes(Msf(), history);
    // One value repeated makes the mean of the drive exactly that value, so a case can sit right
    // on a bound.
    BringDrive({c.raw});
    const WaterCellResult r = Run();
    // Only a first check writes to the history; here the record has to wait for the exit.
    EXPECT_EQ(ReadBytes(Msf()), history);  // the check itself writes nothing
    if (c.within) {
        ASSERT_EQ(r.verdict, WaterVerdict::Within);
        EXPECT_EQ(panels.Line(3),
                  QStringLiteral("Intensity level is WITHIN the expected range (99.750 - 110.250)."));
        // The verdict within the band takes one line, so none of the longer warning may be left
        // below it.
        EXPECT_EQ(panels.Line(4), QString());
    } else {
        ASSERT_EQ(r.verdict, WaterVerdict::Outside);
        EXPECT_EQ(panels.Line(3),
                  QStringLiteral("Intensity level is OUTSIDE expected range (99.750 - 110.250). If water"));
        EXPECT_EQ(panels.Line(4),
                  QStringLiteral("cell is present in cuvette holder then the spectrofluorimeter needs to"));
        EXPECT_EQ(panels.Line(5),
                  QStringLiteral("be restarted.  Please restart the spectrofluorimeter and run another water"));
        EXPECT_EQ(panels.Line(6),
                  QStringLiteral("cell time drive.  If it remains out of expected limits, please DO NOT run"));
        EXPECT_EQ(panels.Line(7), QStringLiteral("samples until the source of the problem has been diagnosed."));
    }
    ExpectGivenBack();

    // The argument decides whether the run joins the history. A run outside the band is kept out
    // and so cannot shift later bands, yet the exit succeeds and logs the end in both cases.
    EXPECT_TRUE(WaterCellExit(c.within));
    const QByteArray after = ReadBytes(Msf());
    if (c.within) {
        EXPECT_TRUE(after.startsWith(history));
        // Exactly one line more: the record, without a second title.
        EXPECT_EQ(after.count("\r\n"), history.count("\r\n") + 1);
    } else {
        EXPECT_EQ(after, history);
    }
    // The clock is not moved in this test, so start and end carry the same time.
    EXPECT_TRUE(Log().endsWith(QStringLiteral("Watercell run started\t03-14-2024\t09:26:53\r\n"
                                              "Watercell run complete\t03-14-2024\t09:26:53\r\n")));
}

// Two cases sit on the bounds and count as within; the other two lie 0.010 beyond them.
INSTANTIATE_TEST_SUITE_P(Band, WaterCellVerdictTest,
                         ::testing::Values(VerdictCase{"High110_25Within", 110250, true},
                                           VerdictCase{"Above110_26Outside", 110260, false},
                                           VerdictCase{"Low99_75Within", 99750, true},
                                           VerdictCase{"Below99_74Outside", 99740, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaterCellCheckTest, MinusNineNineNineNineIsSkippedUntil240OthersHaveCome)
{
    Bring();
    dev->SetTimeDrivePace(0.01);
    std::vector<double> stream;
    for (int i = 0; i < 240; ++i) {
        // Puts a marker before readings 0, 40, 80 and so on to 200: six markers, 246 values in
        // all.
        if (i % 40 == 0)
            stream.push_back(-9999000);  // -9999 after the division
        // The last reading differs on purpose. If the markers counted towards the 240, the drive
        // would end before it and the mean would be 100.000.
        stream.push_back(i == 239 ? 124000 : 100000);
    }
    dev->SetTimeDriveStream(stream);
    ASSERT_EQ(Run().verdict, WaterVerdict::Within);
    // 239 readings of 100 and the last, 124, all counted; none of -9999.
    EXPECT_EQ(panels.Line(1), QStringLiteral("100.100 +/- 1.549"));
}

// A refused command is sent again at once; statuses with a text show it.
struct StatusCase {
    const char* name;
    const char* status;
    const char* text;  // "" = no box
};

// Gives each status its own run with a new simulator, so the send counts start from zero.
class WaterCellStatusTest : public WaterCellCheckTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(WaterCellStatusTest, ShownAndSentAgain)
{
    const StatusCase c = GetParam();
    BringDrive({100000});
    // Strikes once, so the repeated $FW 2 is accepted.
    dev->Inject(LS50Fault::WithStatus(c.status).For("$FW"));
    if (*c.text)
        sys.ExpectMsgBox(kLS50Error, QString::fromLatin1(c.text), kBox, vbOK);
    EXPECT_EQ(Run().verdict, WaterVerdict::Within);
    EXPECT_EQ(Sends("$FW 2"), 2);
    // Only the refused command is repeated; a second $TD would start another drive.
    EXPECT_EQ(Sends("$TD 240"), 1);
}

// The last two cases have no box, yet they too lead to a repeat: a status without a text is not
// taken as success.
INSTANTIATE_TEST_SUITE_P(Statuses, WaterCellStatusTest,
                         ::testing::Values(StatusCase{"InvalidParameter", "0003", "INVALID PARAMETER"},
                                           StatusCase{"Unrecognized", "0002", "UNRECOGNIZED COMMAND"},
                                           StatusCase{"InterimSilently", "0110", ""},
                                           StatusCase{"UnknownSilently", "0042", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaterCellCheckTest, StatusOfTheTimeDriveInPiecesStartsOneDriveAndKeepsTheHeader)
{
    BringDrive({100000});
    // The reply to $TD comes in two parts. Taking the first as the whole status would send the
    // command again, or leave the rest to run into the header.
    dev->Inject(LS50Fault::SplitAt(2, 1.0).For("$TD"));
    EXPECT_EQ(Run().verdict, WaterVerdict::Within);
    EXPECT_EQ(Sends("$TD 240"), 1);
    // The header follows the status, so these two fields would be shifted or spoilt if a piece of
    // the status were left over.
    EXPECT_EQ(KOB1::WaterCell.WaterSoftRev, QStringLiteral("2.10"));
    EXPECT_EQ(KOB1::WaterCell.WaterCollInterval, QStringLiteral("0.5"));
}

TEST_F(WaterCellCheckTest, HeaderFieldsKeepTheirTextAndAreWrittenWithoutTabsOrLineEnds)
{
    BringDrive({100000});
    // A tab separates the columns of the history and a line feed ends a record, so either one
    // inside a field would break the layout.
    dev->SetHeaderField(1, "2.1\t0");
    dev->SetHeaderField(2, "a\nb");
    ASSERT_EQ(Run().verdict, WaterVerdict::Within);
    // The stored record keeps the tab; it becomes a space only in the file.
    EXPECT_EQ(KOB1::WaterCell.WaterSoftRev, QStringLiteral("2.1\t0"));
    const QList<QByteArray> lines = ReadBytes(Msf()).split('\n');
    ASSERT_EQ(lines.size(), 3);  // title, record, nothing after the last LF
    EXPECT_TRUE(lines[1].contains("2.1 0\ta b\t350.0\t397.5\t")) << lines[1].toStdString();
    // Twelve tabs separate 13 columns; a tab written through from the header would make it 13
    // tabs.
    EXPECT_EQ(lines[1].count('\t'), 12);
}

// A history without a record: the check counts as the first, with a note.
struct NoRecordCase {
    const char* name;
    // The whole content of the history file before the check.
    QByteArray before;
};

class WaterCellNoRecordTest : public WaterCellCheckTest, public ::testing::WithParamInterface<NoRecordCase> {};

TEST_P(WaterCellNoRecordTest, TakenAsTheFirstCheck)
{
    const NoRecordCase c = GetParam();
    WriteBytes(Msf(), c.before);
    BringDrive({110000, 110500});
    // The box is information and not an error: it has no exclamation mark, and the check goes on
    // to its verdict.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"),
                     QStringLiteral("The water-cell history KOBRIX.MSF holds no record.  This check is taken "
                                    "as the first one and starts the history."),
                     vbOKOnly, vbOK);
    EXPECT_EQ(Run().verdict, WaterVerdict::Within);
    const QByteArray fresh = Fixture(QStringLiteral("watercell/first_check.MSF"));
    // The record alone: everything after the title line, with 2 added to step over its line end.
    const QByteArray record = fresh.mid(fresh.indexOf("\r\n") + 2);
    // An empty file gets title and record, like a missing one. Otherwise the old bytes stay and
    // the record is appended, after a line end if the last line has none; without it the record
    // would be joined to the title.
    if (c.before.isEmpty())
        EXPECT_EQ(ReadBytes(Msf()), fresh);
    else
        EXPECT_EQ(ReadBytes(Msf()), c.before + (c.before.endsWith('\n') ? "" : "\r\n") + record);
}

INSTANTIATE_TEST_SUITE_P(Files, WaterCellNoRecordTest,
                         ::testing::Values(NoRecordCase{"EmptyFile", QByteArray()},
                                           NoRecordCase{"TitleAndEmptyLine", "Mean\tSD\r\n\r\n"},
                                           NoRecordCase{"TitleUnended", "Mean\tSD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ways a check stops: told, nothing written, the port and pointer given back.
struct StopCase {
    const char* name;
    // Without a value no fault is injected, and the stop comes from the stream instead.
    std::optional<LS50Fault> fault;
    const char* title;
    const char* text;
    int refusedBoxes;  // "VALUE OUT OF RANGE" boxes before
    std::vector<double> stream;  // the drive's values; empty = the usual drive
};

// Runs each way of stopping through the same expectations, so a new one needs only a new row.
class WaterCellStopTest : public WaterCellCheckTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WaterCellStopTest, ToldAndNothingWritten)
{
    const StopCase& c = GetParam();
    BringDrive({100000});
    // Replaces the endless values that BringDrive set with a list that runs out.
    if (!c.stream.empty())
        dev->SetTimeDriveStream(c.stream);
    if (c.fault)
        dev->Inject(*c.fault);
    // The refusal boxes come before the one that tells of the stop, and they are queued in that
    // order.
    for (int i = 0; i < c.refusedBoxes; ++i)
        sys.ExpectMsgBox(kLS50Error, QStringLiteral("VALUE OUT OF RANGE"), kBox, vbOK);
    sys.ExpectMsgBox(QString::fromLatin1(c.title), QString::fromLatin1(c.text), kBox, vbOK);
    EXPECT_EQ(Run().verdict, WaterVerdict::Stopped);
    EXPECT_FALSE(QFile::exists(Msf()));
    // The stored record is filled only by a complete drive. In DriveStopsEarly 100 readings had
    // already come, and still neither mean nor header is kept.
    EXPECT_EQ(KOB1::WaterCell.WaterMean, 0);
    EXPECT_EQ(KOB1::WaterCell.WaterSoftRev, QString());
    ExpectGivenBack();
}

// A silent instrument stops the check here, while in the intensity read it ends the program. A
// reply cut short counts towards the refusals but has no status text to show, hence 0 boxes before
// the last one.
INSTANTIATE_TEST_SUITE_P(
    Stops, WaterCellStopTest,
    ::testing::Values(
        StopCase{"SilentInstrument", LS50Fault::Silent().For("$FW").Times(-1), "KOBRIX COMMUNICATION ERROR",
                 "The fluorimeter does not answer.  The water-cell check has been stopped.", 0, {}},
        StopCase{"RefusedThreeTimes", LS50Fault::WithStatus("0009").For("$PV").Times(-1), "KOBRIX LS50 ERROR",
                 "The fluorimeter keeps refusing \"$PV 820\".  The water-cell check has been stopped.", 3, {}},
        StopCase{"ReplyCutShort", LS50Fault::Truncated(2).For("$SX").Times(-1), "KOBRIX LS50 ERROR",
                 "The fluorimeter keeps refusing \"$SX 5.0\".  The water-cell check has been stopped.", 0, {}},
        StopCase{"DriveStopsEarly", std::nullopt, "KOBRIX COMMUNICATION ERROR",
                 "The time drive stopped before 240 readings had arrived.  The water-cell check has been "
                 "stopped.",
                 0, std::vector<double>(100, 100000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaterCellCheckTest, APortThatCannotOpenIsToldAndTheCheckStops)
{
    // No instrument is brought up, so dev is null here and the helpers that ask it, such as Sends,
    // must not be used.
    KOB1::Prefs.FlComPort = 5;
    sys.ExpectMsgBox(kCommError, QStringLiteral("COM5: there is no such port; the ports are COM1 to COM4."), kBox,
                     vbOK);
    EXPECT_EQ(Run().verdict, WaterVerdict::Stopped);
    ExpectGivenBack();
    // The start is logged before the port is opened, and a stopped check adds no "complete" line.
    EXPECT_EQ(Log(), QStringLiteral("Watercell run started\t03-14-2024\t09:26:53\r\n"));
}

}  // namespace
}  // namespace kobrix::test
