// The autosampler link against the arm simulator: which commands go out, the
// arm state kept beside them, and the "OK" wait.
#include "core/autosampler_link.h"
#include "link_fixture.h"
#include "sim/autosampler_sim.h"

namespace kobrix::test {
namespace {

using sim::AutosamplerFault;
using sim::AutosamplerSimulator;

// Each test gets an arm on COM2 and a small tray with no offsets. The simulator is not running
// after SetUp; a test starts it with Bring(), so that a test can also leave the port without a
// device.
class AutosamplerLinkTest : public LinkTest {
  protected:
    void SetUp() override
    {
        // Must come first: the base set-up resets the program state, and the values below are laid
        // on top of that.
        LinkTest::SetUp();
        KOB1::Prefs.AutoSampComPort = 2;
        KOB1::TrayGeometry[0] = {10, 20, 0};        // rinse station
        KOB1::TrayGeometry[5] = {152.5f, 40, 5};
        KOB1::TrayGeometry[6] = {300, 100, 6};
        KOB1::XOffset = 0.0;
        KOB1::YOffset = 0.0;
    }

    // Hides the base class's Bring, which is why that one is called by its qualified name. The
    // port number must match AutoSampComPort above.
    void Bring(double safety = kSafety)
    {
        dev = std::make_unique<AutosamplerSimulator>(TestOptions(kScale, safety));
        dev->SetSpeeds(300, 100, 0.5);
        LinkTest::Bring(*dev, 2);
    }

    // Needs Bring() first, since dev is empty until then.
    QList<QByteArray> Sent() const { return dev->Commands(); }

    // Outlives TearDown, so the program closes its port while the simulator still exists, and is
    // destroyed before the base class's temporary folder that holds its COM2 link.
    std::unique_ptr<AutosamplerSimulator> dev;
};

TEST_F(AutosamplerLinkTest, ASecondMoveToTheSameTubeSendsNothingUntilAReset)
{
    Bring();
    KOB1::CurPosition = -1;
    KOB1::MoveToPosition(5);
    KOB1::SetProbeHeight(50);
    KOB1::MoveToPosition(5);  // nothing: the arm is believed there
    // Still 50 because the skipped move did not raise the probe; a move that is sent sets the
    // height back to 0.
    EXPECT_EQ(KOB1::CurProbeHeight, 50);
    // Position -1 stands for a reset: it sends "RESET" and leaves no tube as the current one, so
    // the next move to 5 cannot be skipped.
    KOB1::MoveToPosition(-1);
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    KOB1::MoveToPosition(5);  // sent again after the reset
    EXPECT_EQ(Sent(), (QList<QByteArray>{"SETM ABSPOS=152.5,40", "SET DOWN=50", "RESET",
                                         "SETM ABSPOS=152.5,40"}));
    EXPECT_EQ(KOB1::CurPosition, 5);
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    // The simulator's own state, compared with what the program believes: both must end at tube 5
    // with the probe up.
    const AutosamplerSimulator::State s = dev->Snapshot();
    EXPECT_EQ(s.x, 152.5);
    EXPECT_EQ(s.y, 40);
    EXPECT_EQ(s.depth, 0);
    EXPECT_TRUE(s.homed);
    EXPECT_TRUE(dev->Violations().isEmpty());
}

TEST_F(AutosamplerLinkTest, RinseStationAtProgramStartSendsNothing)
{
    Bring();
    KOB1::MoveToPosition(0);  // CurPosition is 0 at program start
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(KOB1::CurX, 10.0f);  // the coordinates are still worked out
    EXPECT_EQ(KOB1::CurY, 20.0f);
}

// One tray place: x is the tray's coordinate before the offset is added, curX what the program
// must hold afterwards, equal to the X in the command.
struct CapCase {
    const char* name;
    float x;
    double offset;
    const char* command;
    float curX;
};

class AutosamplerCapTest : public AutosamplerLinkTest, public ::testing::WithParamInterface<CapCase> {};

// The cap applies to the sum, not to the tray's value: 300 + 10 = 310 goes out as 302, while 301 +
// 0.75 = 301.75 passes unchanged. Y is 100 + 2.5 = 102.5 in every case.
TEST_P(AutosamplerCapTest, XIsCappedAt302AfterTheOffset)
{
    const CapCase c = GetParam();
    Bring();
    KOB1::TrayGeometry[7] = {c.x, 100, 7};
    KOB1::XOffset = c.offset;
    KOB1::YOffset = 2.5;
    KOB1::MoveToPosition(7);
    EXPECT_EQ(Sent(), QList<QByteArray>{c.command});
    EXPECT_EQ(KOB1::CurX, c.curX);
    EXPECT_EQ(KOB1::CurY, 102.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, AutosamplerCapTest,
    ::testing::Values(CapCase{"X310", 310, 0, "SETM ABSPOS=302,102.5", 302},
                      CapCase{"X300Offset10", 300, 10, "SETM ABSPOS=302,102.5", 302},
                      CapCase{"X302", 302, 0, "SETM ABSPOS=302,102.5", 302},
                      CapCase{"X301Offset0_75", 301, 0.75, "SETM ABSPOS=301.75,102.5", 301.75f},
                      CapCase{"NegativeOffset", 20, -5.5, "SETM ABSPOS=14.5,102.5", 14.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A place outside the arm's travel after the offsets (X is capped at 302,
// nothing else is) is refused before anything is sent; its edges are sent.
TEST_F(AutosamplerLinkTest, PlacesOutsideTheArmsTravelAreRefused)
{
    // A null command marks a refused place. The cap comes before the check: 320 becomes 302, so
    // that row is refused for Y 200 alone and the box shows 302. In the last row 10 - 10 and 0.5 -
    // 0.5 land exactly on the corner 0,0, which is allowed.
    const struct {
        float x, y;
        double xOffset, yOffset;
        const char* shown;  // X and Y as the box gives them; "" = sent
        const char* command;
    } cases[] = {
        {0.25f, 100, -0.5, 0, "X -0.25, Y 100", nullptr},
        {20, 181, 0, 0.5, "X 20, Y 181.5", nullptr},
        {20, 10, 0, -10.5, "X 20, Y -0.5", nullptr},
        {320, 200, 0, 0, "X 302, Y 200", nullptr},
        {0, 181, 0, 0, "", "SETM ABSPOS=0,181"},
        {10, 0.5, -10, -0.5, "", "SETM ABSPOS=0,0"},
    };
    Bring();
    QList<QByteArray> sent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        KOB1::TrayGeometry[7] = {c.x, c.y, 7};
        KOB1::XOffset = c.xOffset;
        KOB1::YOffset = c.yOffset;
        // Set anew for each row: a sent row leaves the position at 7, and the next move to 7 would
        // then be skipped as already done. The other values are markers that show what a refusal
        // leaves alone.
        KOB1::CurPosition = 3;
        KOB1::CurX = 5;
        KOB1::CurY = 6;
        KOB1::CurProbeHeight = 20;
        if (c.command) {
            EXPECT_TRUE(KOB1::MoveToPosition(7));
            sent << c.command;
            EXPECT_EQ(KOB1::CurPosition, 7);
            continue;
        }
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                         QStringLiteral("Tray position 7 lies at %1 mm, outside the arm's travel (X 0 - 302, "
                                        "Y 0 - 181); the arm was not moved.")
                             .arg(QLatin1String(c.shown)),
                         vbOKOnly + vbExclamation, vbOK);
        EXPECT_FALSE(KOB1::MoveToPosition(7));
        // A refusal forgets the position but keeps the last coordinates and the probe height.
        EXPECT_EQ(KOB1::CurPosition, -1);
        EXPECT_EQ(KOB1::CurX, 5.0f);
        EXPECT_EQ(KOB1::CurY, 6.0f);
        EXPECT_EQ(KOB1::CurProbeHeight, 20);
    }
    // The simulator's list runs over the whole loop, so this one comparison shows that the refused
    // rows sent nothing.
    EXPECT_EQ(Sent(), sent);
    EXPECT_TRUE(dev->Violations().isEmpty());
}

// The arm reads coordinates in plain decimal only: no exponent, no blank,
// whatever the size of the number.
TEST(MoveCommandTest, CoordinatesAreWrittenInPlainDecimal)
{
    // Needs no simulator, as MoveCommand only builds the text. The last row shows that significant
    // digits are limited, not decimals: 1/3 gives 0.3333333 and 100/3 gives 33.33333, seven digits
    // each.
    const struct {
        float x, y;
        const char* command;
    } cases[] = {
        {152.5f, 40, "SETM ABSPOS=152.5,40"},
        {302, 181, "SETM ABSPOS=302,181"},
        {0, 0, "SETM ABSPOS=0,0"},
        {1e-6f, 40, "SETM ABSPOS=0.000001,40"},
        {40, 2.5e-7f, "SETM ABSPOS=40,0.00000025"},
        {1.25e-5f, 0.00001f, "SETM ABSPOS=0.0000125,0.00001"},
        {0.1f, 301.75f, "SETM ABSPOS=0.1,301.75"},
        {1.0f / 3.0f, 100.0f / 3.0f, "SETM ABSPOS=0.3333333,33.33333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KOB1::MoveCommand(c.x, c.y), QString::fromLatin1(c.command)) << c.command;
}

TEST_F(AutosamplerLinkTest, ATinyCoordinateReachesTheArm)
{
    Bring();
    KOB1::TrayGeometry[7] = {0.000001f, 40, 7};
    KOB1::CurPosition = -1;
    EXPECT_TRUE(KOB1::MoveToPosition(7));
    EXPECT_EQ(Sent(), QList<QByteArray>{"SETM ABSPOS=0.000001,40"});
    // Shows that the arm took the tiny number as a valid move, not just that the text was sent.
    EXPECT_EQ(dev->Snapshot().moves, 1);
    EXPECT_TRUE(dev->Violations().isEmpty());
}

// Heights count downwards from 0 at the top. From 0, 70 gives down 70; 100 gives 100 - 70 = down
// 30; 100 again is no difference and sends nothing; 0 gives up 100.
TEST_F(AutosamplerLinkTest, ProbeHeightsAreSentAsDifferences)
{
    Bring();
    KOB1::SetProbeHeight(70);
    KOB1::SetProbeHeight(100);
    KOB1::SetProbeHeight(100);
    KOB1::SetProbeHeight(0);
    EXPECT_EQ(Sent(), (QList<QByteArray>{"SET DOWN=70", "SET DOWN=30", "SET UP=100"}));
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    EXPECT_EQ(dev->Snapshot().depth, 0);
}

TEST_F(AutosamplerLinkTest, AMoveRaisesTheProbe)
{
    Bring();
    KOB1::CurPosition = -1;
    KOB1::MoveToPosition(0);
    KOB1::SetProbeHeight(40);
    // Brings the probe from 40 back to 0. If the program still counted from 40, the next height
    // would go out as down 20 and the probe would stop at 20.
    KOB1::MoveToPosition(5);
    KOB1::SetProbeHeight(60);  // from the top again: down 60
    EXPECT_EQ(Sent().last(), QByteArray("SET DOWN=60"));
    EXPECT_EQ(dev->Snapshot().depth, 60);
}

// A first reply without "OK" gets one "Status" query; the wait then ends on
// a reply containing "OK" (also split across reads) or reading "ok: re".
struct StatusCase {
    // commandReply replaces the arm's answer to the command itself, statusReply its answer to the
    // query that follows.
    const char* name;
    AutosamplerFault commandReply;
    AutosamplerFault statusReply;
};

class AutosamplerStatusTest : public AutosamplerLinkTest,
                              public ::testing::WithParamInterface<StatusCase> {};

TEST_P(AutosamplerStatusTest, OneStatusQueryEndsTheWait)
{
    const StatusCase c = GetParam();
    Bring();
    dev->Inject(c.commandReply.For("SET DOWN"));
    dev->Inject(c.statusReply.For("Status"));
    EXPECT_TRUE(KOB1::SendAutosamplerCommand(QStringLiteral("SET DOWN=10")));
    // Exactly two lines: the command is not repeated, and one query is enough even when its answer
    // is late or arrives in pieces.
    EXPECT_EQ(Sent(), (QList<QByteArray>{"SET DOWN=10", "Status"}));
    EXPECT_TRUE(dev->Violations().isEmpty());
}

// "Ok: Re" holds no "OK" in capitals, so that case can only end through the "ok: re" rule,
// whatever its case.
INSTANTIATE_TEST_SUITE_P(
    Replies, AutosamplerStatusTest,
    ::testing::Values(
        StatusCase{"FirstReplyO", AutosamplerFault::Replying("O"), AutosamplerFault::Delayed(0)},
        StatusCase{"OKSplitAcrossReads", AutosamplerFault::SplitOKBy(10.0),
                   AutosamplerFault::Delayed(0)},
        StatusCase{"NoOK", AutosamplerFault::Replying("DONE\r"), AutosamplerFault::Delayed(0.5)},
        StatusCase{"OkReAnyCase", AutosamplerFault::Replying("Busy\r"),
                   AutosamplerFault::Replying("Ok: Re")},
        StatusCase{"StatusOKSplit", AutosamplerFault::Replying("Busy\r"),
                   AutosamplerFault::SplitOKBy(2.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Sent directly, because SetProbeHeight would refuse 200 itself. The result is true although the
// depth stays 0: it says that the arm answered, not that it moved.
TEST_F(AutosamplerLinkTest, ARefusedCommandIsAnsweredThroughStatus)
{
    Bring();
    // The arm refuses to go below its range; the program does not resend.
    EXPECT_TRUE(KOB1::SendAutosamplerCommand(QStringLiteral("SET DOWN=200")));
    EXPECT_EQ(Sent(), (QList<QByteArray>{"SET DOWN=200", "Status"}));
    EXPECT_EQ(dev->Snapshot().depth, 0);
}

TEST_F(AutosamplerLinkTest, ASilentArmEndsTheWaitWhenTheLineGoes)
{
    Bring();
    dev->Inject(AutosamplerFault::Silent().Times(-1));
    // Six bytes are "RESET" and its carriage return. The arm's time-out is not shortened here, so
    // it is the lost line that ends the wait.
    dev->HangUpAfterReceiving(6);  // silent to "RESET", then the line goes
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    EXPECT_FALSE(KOB1::SendAutosamplerCommand(QStringLiteral("RESET")));
    ASSERT_EQ(sys.history.size(), 1u);
    EXPECT_TRUE(sys.history[0].text.startsWith(QStringLiteral("COM2 (")));
    // A lost line closes the port, unlike a command that merely goes unanswered.
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
}

TEST_F(AutosamplerLinkTest, ThePortOpensOnDemandAndCloses)
{
    Bring();
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    // Any command will do to open the port; a reset needs no tray place.
    KOB1::MoveToPosition(-1);
    EXPECT_TRUE(ASPorts().Comm1.PortOpen());
    EXPECT_EQ(ASPorts().Comm1.Settings(), QStringLiteral("9600,N,8,1"));
    KOB1::CloseAutosamplerPort();
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    KOB1::CloseAutosamplerPort();  // closing a closed port does nothing
    KOB1::ConnectAutosampler();
    EXPECT_TRUE(ASPorts().Comm1.PortOpen());
}

TEST_F(AutosamplerLinkTest, APortThatCannotBeOpenedIsReported)
{
    // No simulator is started here, so COM2 leads to a device that does not exist.
    DanglingLink(2);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("COM2 (/nonexistent/tty): the device does not exist."),
                     vbOKOnly + vbExclamation, vbOK);
    KOB1::CurPosition = 3;
    KOB1::CurProbeHeight = 40;
    EXPECT_FALSE(KOB1::MoveToPosition(5));
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    // Nothing went out: the arm is not known to be anywhere, its probe
    // stays where it was.
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_EQ(KOB1::CurProbeHeight, 40);
}

TEST_F(AutosamplerLinkTest, PositionsOutsideTheTrayChangeNothing)
{
    Bring();
    KOB1::CurPosition = 3;
    KOB1::CurX = 1;
    // -1 is left out because it means a reset; -2 is its neighbour, and the last two are the
    // limits of Integer.
    for (Integer p : {Integer(-2), Integer(501), Integer(-32768), Integer(32767)})
        KOB1::MoveToPosition(p);
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_EQ(KOB1::CurPosition, 3);
    // Unlike a move to the current tube, which still works out the coordinates, a position outside
    // the tray leaves even these alone.
    EXPECT_EQ(KOB1::CurX, 1.0f);
}

}  // namespace
}  // namespace kobrix::test
