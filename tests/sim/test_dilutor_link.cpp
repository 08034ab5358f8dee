// The dilutor link against the pump and valve simulator: frames on the wire,
// the ready poll, the commands of the tube-handling steps.
#include "core/dilutor_link.h"
#include "link_fixture.h"
#include "sim/dilutor_sim.h"

namespace kobrix::test {
namespace {

using sim::DilutorFault;
using sim::DilutorSimulator;

class DilutorLinkTest : public LinkTest {
  protected:
    // Pump strokes take seconds: a finer scale keeps them short.
    static constexpr double kPumpScale = 0.004;

    void Bring(double safety = kSafety)
    {
        dev = std::make_unique<DilutorSimulator>(TestOptions(kPumpScale, safety));
        LinkTest::Bring(*dev, 3);
        KOB1::Prefs.DilComPort = 3;
    }
    // The line open without the initialisation.
    void OpenLine()
    {
        SerialControl& port = ASPorts().cavrocom;
        port.SetCommPort(3);
        ASSERT_TRUE(port.SetPortOpen(true)) << port.LastError().toStdString();
    }

    std::unique_ptr<DilutorSimulator> dev;
};

TEST_F(DilutorLinkTest, OpeningInitialisesPumpAndValve)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    EXPECT_EQ(dev->Commands('1'), QList<QByteArray>{"ZR"});
    EXPECT_EQ(dev->Commands('3'), QList<QByteArray>{"Z4R"});
    EXPECT_GE(dev->Queries('1'), 1);
    EXPECT_GE(dev->Queries('3'), 1);
    EXPECT_TRUE(dev->Pump().initialized);
    EXPECT_TRUE(dev->Valve().initialized);
    // Byte for byte on the wire: the "ZR" frame, then the first query.
    EXPECT_TRUE(dev->Received().startsWith(Hex("FF0231315A520309" "FF02313151" "0350")));
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sys.busy);
    EXPECT_EQ(ASPorts().cavrocom.Settings(), QStringLiteral("9600,N,8,1"));
    CAVRO1::CloseDilutorPort();
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
    CAVRO1::CloseDilutorPort();
}

// A reply is judged once it has come whole, from its status byte: wherever
// it is split, the one query is enough, and no query goes out over it.
struct ReadyCase {
    const char* name;
    int splitAt;  // -1: the reply comes whole
};

class DilutorReadyTest : public DilutorLinkTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(DilutorReadyTest, AReplyIsJudgedWhole)
{
    const ReadyCase c = GetParam();
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const int before = dev->Queries('1');
    dev->Inject(DilutorFault::Silent().OnCommands().Times(-1));  // only query replies
    if (c.splitAt >= 0)
        dev->Inject(DilutorFault::SplitAt(c.splitAt, 50.0));  // 0.2 s
    // The plunger is at 0 already: the pump is ready at once.
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS10A0R")));
    EXPECT_EQ(dev->Queries('1') - before, 1);
    EXPECT_EQ(dev->Overruns(), 0);
}

// Reply FF 02 30 <status> 03 <checksum>.
INSTANTIATE_TEST_SUITE_P(Replies, DilutorReadyTest,
                         ::testing::Values(ReadyCase{"Whole", -1}, ReadyCase{"AfterTheSync", 1},
                                           ReadyCase{"BeforeTheStatus", 3}, ReadyCase{"AfterTheStatus", 4},
                                           ReadyCase{"BeforeTheChecksum", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the pump moves, every busy reply comes in two parts with a pause
// between. Each query waits for the whole reply to the one before, so the
// queries never pile up, and the command after the motion reaches an idle
// device.
class DilutorSplitBusyTest : public DilutorLinkTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(DilutorSplitBusyTest, QueriesWaitForTheWholeReply)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    dev->Inject(DilutorFault::SplitAt(GetParam().splitAt, 2.0).ToDevice(1).Times(-1));  // 8 ms
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS20A3000R")));  // 29 s of travel
    EXPECT_GE(dev->DeviceNow(), dev->BusyUntil(1));
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS10A0R")));
    ASSERT_TRUE(CAVRO1::SendPumpCommand(3, QStringLiteral("Y2A3R")));
    EXPECT_EQ(dev->Pump().position, 0);
    EXPECT_EQ(dev->Valve().port, 3);
    EXPECT_EQ(dev->Overruns(), 0);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, DilutorSplitBusyTest,
                         ::testing::Values(ReadyCase{"AfterTheSync", 1}, ReadyCase{"BeforeTheStatus", 3},
                                           ReadyCase{"AfterTheStatus", 4}, ReadyCase{"BeforeTheChecksum", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rinse of a tray run at the wire's own pace and a device time close to
// the real one: every command is heard, and none while its device moves.
TEST_F(DilutorLinkTest, TheRinseAtTheWiresPaceReachesIdleDevices)
{
    sim::SimOptions o = TestOptions(0.25, 60);
    o.pace = true;
    dev = std::make_unique<DilutorSimulator>(o);
    LinkTest::Bring(*dev, 3);
    KOB1::Prefs.DilComPort = 3;
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const struct {
        Integer device;
        const char* command;
    } steps[] = {{3, "Y2A1R"}, {3, "Y2A3R"}, {1, "OS10P2400R"}, {1, "IS10A0R"},
                 {1, "BR"},    {3, "Y2A2R"}, {3, "Y2A1R"}};
    QList<QByteArray> pump{"ZR"}, valve{"Z4R"};
    for (const auto& s : steps) {
        ASSERT_TRUE(CAVRO1::SendPumpCommand(s.device, QString::fromLatin1(s.command))) << s.command;
        (s.device == 1 ? pump : valve) << s.command;
        EXPECT_EQ(dev->Commands('0' + s.device), s.device == 1 ? pump : valve) << s.command;
        EXPECT_GE(dev->DeviceNow(), dev->BusyUntil(s.device)) << s.command;
    }
    EXPECT_EQ(dev->Valve().port, 1);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
}

// A query sent because the reply to the one before stayed away is answered
// after the ready reply. That answer is owed to the command just
// done: it is taken before that command returns, so its ready byte cannot
// end the poll of the next command before the pump has carried it out.
TEST_F(DilutorLinkTest, TheLateReplyOfAnExtraQueryIsTakenBeforeTheCommandEnds)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const int before = dev->Queries('1');
    // Each reply waits for the device to hear the next frame: the command's
    // (busy) comes once the first query is there, the first query's (ready)
    // once the second is. So the poll sees the busy reply alone, waits out
    // the quiet and sends a second query; the answer to that one follows the
    // ready reply 5 s (20 ms) later.
    dev->Inject(DilutorFault::HeldAt(0).ToDevice(1).OnCommands());
    dev->Inject(DilutorFault::HeldAt(0).ToDevice(1));
    dev->Inject(DilutorFault::SplitAt(0, 5.0).ToDevice(1).Skipping(1));
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS10A0R")));  // no travel
    EXPECT_EQ(dev->Queries('1') - before, 2);
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS20A3000R")));  // 29 s of travel
    EXPECT_GE(dev->DeviceNow(), dev->BusyUntil(1));  // returned only once the motion was over
    EXPECT_EQ(dev->Pump().position, 3000);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DilutorLinkTest, BusyAnswersAreQueriedAgain)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const int pump = dev->Queries('1');
    const int valve = dev->Queries('3');
    dev->Inject(DilutorFault::Silent().OnCommands().Times(-1));
    dev->Inject(DilutorFault::Busy(3));
    ASSERT_TRUE(CAVRO1::SendPumpCommand(3, QStringLiteral("Y2A1R")));  // already at port 1
    EXPECT_EQ(dev->Queries('3') - valve, 4);
    EXPECT_EQ(dev->Queries('1'), pump);
}

TEST_F(DilutorLinkTest, AMotionIsPolledUntilItIsDone)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const int before = dev->Queries('1');
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS25P1500R")));  // 30 s of travel
    EXPECT_GE(dev->DeviceNow(), dev->BusyUntil(1));  // returned only once the motion was over
    EXPECT_GT(dev->Queries('1') - before, 1);
    EXPECT_EQ(dev->Pump().position, 1500);
}

TEST_F(DilutorLinkTest, TubeHandlingCommandsAreCarriedOut)
{
    Bring();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const struct {
        Integer device;
        const char* command;
    } steps[] = {{1, "IS15P1500R"}, {1, "IS10D 250R"}, {1, "IS10A 0R"},  {3, "Y2A3R"},
                 {1, "OS5P2400R"},  {1, "IS5A0R"},     {1, "BR"},        {3, "Y2A2R"},
                 {3, "Y2A4R"},      {3, "Y2A1R"}};
    for (const auto& s : steps)
        ASSERT_TRUE(CAVRO1::SendPumpCommand(s.device, QString::fromLatin1(s.command))) << s.command;
    const DilutorSimulator::PumpState pump = dev->Pump();
    EXPECT_EQ(pump.error, 0);
    EXPECT_EQ(pump.position, 0);
    EXPECT_EQ(pump.valve, 'B');
    EXPECT_EQ(dev->Valve().error, 0);
    EXPECT_EQ(dev->Valve().port, 1);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
    for (const DilutorSimulator::Frame& f : dev->Frames())
        EXPECT_TRUE(f.checksumOK) << f.command.toStdString();
}

TEST_F(DilutorLinkTest, ADilutorThatStaysBusyEndsWhenTheLineGoes)
{
    Bring();
    OpenLine();
    dev->Inject(DilutorFault::Busy(-1));
    dev->HangUpAfterReceiving(8 + 3 * 7);  // the "ZR" frame and three queries
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    EXPECT_FALSE(CAVRO1::SendPumpCommand(1, QStringLiteral("ZR")));
    EXPECT_GT(dev->Queries('1'), 1);
    EXPECT_FALSE(sys.busy);
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
    // Further commands on the closed line send nothing and do not wait.
    EXPECT_FALSE(CAVRO1::SendPumpCommand(1, QStringLiteral("BR")));
}

TEST_F(DilutorLinkTest, APortThatCannotBeOpenedIsReported)
{
    DanglingLink(3);
    KOB1::Prefs.DilComPort = 3;
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("COM3 (/nonexistent/tty): the device does not exist."),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(CAVRO1::OpenDilutorPort());
    EXPECT_FALSE(CAVRO1::SendPumpCommand(1, QStringLiteral("ZR")));
    EXPECT_FALSE(sys.busy);
}

TEST_F(DilutorLinkTest, NoFrameForADeviceOutsideOneToThree)
{
    Bring();
    OpenLine();
    EXPECT_FALSE(CAVRO1::SendPumpCommand(4, QStringLiteral("ZR")));
    EXPECT_FALSE(CAVRO1::SendPumpCommand(0, QStringLiteral("ZR")));
    EXPECT_TRUE(dev->Received().isEmpty());
}

}  // namespace
}  // namespace kobrix::test
