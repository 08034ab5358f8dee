// The arm and the dilutor when they fail: bounded waits, error statuses, the
// arm state after a move that was not answered, operands refused before
// anything is sent, and a noisy line after the ready byte.
#include <functional>

#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/tube_handling.h"
#include "tube_fixture.h"

namespace kobrix::test {
namespace {

using sim::AutosamplerFault;
using sim::DilutorFault;
using sim::DilutorSimulator;

// The program's own bounds, and how they stand to the devices' slowest work.
TEST(DeviceBoundsTest, AreGenerousAgainstTheSlowestHonestCase)
{
    const LinkTimeouts real;
    EXPECT_EQ(real.armReplyMs, 30000);
    EXPECT_EQ(real.pumpReplyMs, 10000);
    EXPECT_EQ(real.pumpReadyMs, 1200000);
    // A full stroke at the slowest speed code fits with room to spare.
    EXPECT_LT(DilutorSimulator::StrokeSeconds(KOB1::MaxSpeedCode) * 1000 * 1.5, real.pumpReadyMs);
    // The arm's worst move with the simulator's standard speeds (150 mm/s,
    // 60 units/s, 0.2 s to settle): the probe up from the bottom, corner to
    // corner across the tray.
    const double worst = 0.2 + 146 / 60.0 + 302 / 150.0;
    EXPECT_LT(worst * 1000 * 5, real.armReplyMs);
}

class ArmFaultTest : public TubeTest {};

QString NoAnswer(const sim::SimDevice& device, int port, const QString& command)
{
    return QStringLiteral("The autosampler on COM%1 (%2) did not answer \"%3\".")
        .arg(port)
        .arg(device.SlavePath(), command);
}

// A move that was not answered leaves the arm's place unknown: the next
// move is sent even to the same tube.
TEST_F(ArmFaultTest, AnUnansweredMoveLeavesThePositionUnknown)
{
    ShortBounds();
    BringArm();
    KOB1::CurPosition = -1;
    arm->Inject(AutosamplerFault::Silent().For("SETM"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     NoAnswer(*arm, 2, QStringLiteral("SETM ABSPOS=152.5,40")), vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::MoveToPosition(5));
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    EXPECT_TRUE(KOB1::MoveToPosition(5));
    EXPECT_EQ(KOB1::CurPosition, 5);
    EXPECT_TRUE(KOB1::MoveToPosition(5));  // now believed there: nothing sent, still a success
    EXPECT_EQ(arm->Commands(), (QList<QByteArray>{"SETM ABSPOS=152.5,40", "SETM ABSPOS=152.5,40"}));
}

TEST_F(ArmFaultTest, AnUnansweredProbeMoveKeepsTheHeightAndForgetsThePosition)
{
    ShortBounds();
    BringArm();
    KOB1::CurPosition = 5;
    KOB1::CurProbeHeight = 30;
    arm->Inject(AutosamplerFault::Silent().For("SET DOWN"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), NoAnswer(*arm, 2, QStringLiteral("SET DOWN=40")),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::SetProbeHeight(70));
    EXPECT_EQ(KOB1::CurProbeHeight, 30);
    EXPECT_EQ(KOB1::CurPosition, -1);
}

// After a command that may have moved the probe went unanswered, the next
// height is not counted from a depth the probe may not be at: the probe is
// raised by a move to where the arm is meant to be, and the height is sent
// from the top. An answered move or reset makes the depth known again.
struct UnknownDepthCase {
    const char* name;
    const char* silent;                // the command left unanswered
    std::function<bool()> failing;     // the step it fails
    QList<QByteArray> expected;        // everything sent, "Lower Probe" included
};

class UnknownDepthTest : public ArmFaultTest, public ::testing::WithParamInterface<UnknownDepthCase> {};

TEST_P(UnknownDepthTest, TheProbeIsRaisedBeforeTheNextHeight)
{
    const UnknownDepthCase& c = GetParam();
    ShortBounds();
    KOB1::TrayGeometry[6] = {300, 100, 6};
    BringArm();
    KOB1::CurPosition = -1;
    ASSERT_TRUE(KOB1::MoveToPosition(5));
    arm->Inject(AutosamplerFault::Silent().For(c.silent));
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOKOnly + vbExclamation, vbOK, {});
    EXPECT_FALSE(c.failing());
    EXPECT_TRUE(KOB1::ProbeDepthUnknown);
    EXPECT_TRUE(KOB1::SetProbeHeight(70));  // "Lower Probe"
    EXPECT_EQ(arm->Commands(), c.expected) << arm->Commands().join('|').toStdString();
    EXPECT_EQ(arm->Snapshot().depth, 70);
    EXPECT_EQ(KOB1::CurProbeHeight, 70);
    EXPECT_FALSE(KOB1::ProbeDepthUnknown);
    EXPECT_TRUE(KOB1::SetProbeHeight(0));  // counted from a known depth again
    EXPECT_EQ(arm->Commands().last(), QByteArray("SET UP=70"));
    EXPECT_EQ(arm->Snapshot().depth, 0);
    EXPECT_TRUE(arm->Violations().isEmpty()) << arm->Violations().join('\n').toStdString();
}

const QByteArray kTube5 = "SETM ABSPOS=152.5,40";
const QByteArray kTube6 = "SETM ABSPOS=300,100";

INSTANTIATE_TEST_SUITE_P(
    Unanswered, UnknownDepthTest,
    ::testing::Values(
        UnknownDepthCase{"HeightCommand", "SET DOWN", [] { return KOB1::SetProbeHeight(70); },
                         {kTube5, "SET DOWN=70", kTube5, "SET DOWN=70"}},
        UnknownDepthCase{"Move", "SETM", [] { return KOB1::MoveToPosition(6); },
                         {kTube5, kTube6, kTube6, "SET DOWN=70"}},
        UnknownDepthCase{"Reset", "RESET", [] { return KOB1::MoveToPosition(-1); },
                         {kTube5, "RESET", kTube5, "SET DOWN=70"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The raise itself goes unanswered: the height is not sent, and the depth
// stays unknown until a move is answered.
TEST_F(ArmFaultTest, AHeightIsNotSentWhenTheRaiseBeforeItFails)
{
    ShortBounds();
    BringArm();
    KOB1::CurPosition = 5;
    KOB1::CurX = 152.5f;
    KOB1::CurY = 40;
    KOB1::CurProbeHeight = 30;
    arm->Inject(AutosamplerFault::Silent().For("SET DOWN"));
    arm->Inject(AutosamplerFault::Silent().For("SETM"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), NoAnswer(*arm, 2, QStringLiteral("SET DOWN=40")),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::SetProbeHeight(70));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     NoAnswer(*arm, 2, QStringLiteral("SETM ABSPOS=152.5,40")), vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::SetProbeHeight(70));
    EXPECT_EQ(arm->Commands(), (QList<QByteArray>{"SET DOWN=40", "SETM ABSPOS=152.5,40"}));
    EXPECT_TRUE(KOB1::ProbeDepthUnknown);
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_TRUE(KOB1::MoveToPosition(5));
    EXPECT_FALSE(KOB1::ProbeDepthUnknown);
    EXPECT_TRUE(KOB1::SetProbeHeight(70));
    EXPECT_EQ(arm->Commands(),
              (QList<QByteArray>{"SET DOWN=40", "SETM ABSPOS=152.5,40", "SETM ABSPOS=152.5,40", "SET DOWN=70"}));
    EXPECT_EQ(arm->Snapshot().depth, 70);
}

// A reply without "OK" to the command and to every "Status" after it: the
// wait for the query ends at its own bound and names the command.
TEST_F(ArmFaultTest, AnArmThatNeverSaysOKIsGivenUpOn)
{
    ShortBounds();
    BringArm();
    arm->Inject(AutosamplerFault::Replying("BUSY\r").Times(-1));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), NoAnswer(*arm, 2, QStringLiteral("RESET")),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::MoveToPosition(-1));
    EXPECT_EQ(arm->Commands(), (QList<QByteArray>{"RESET", "Status"}));
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_TRUE(ASPorts().Comm1.PortOpen());  // the line itself is fine
}

TEST_F(ArmFaultTest, ProbeHeightsOutsideTheRangeAreRefused)
{
    BringArm();
    KOB1::CurPosition = 5;
    ASSERT_TRUE(KOB1::SetProbeHeight(20));
    for (Integer h : {Integer(-1), Integer(147), Integer(200), Integer(-32768)}) {
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                         QStringLiteral("Probe height %1 is outside the range 0 - 146; the probe was not moved.").arg(h),
                         vbOKOnly + vbExclamation, vbOK);
        EXPECT_FALSE(KOB1::SetProbeHeight(h)) << h;
    }
    EXPECT_EQ(arm->Received(), QByteArray("SET DOWN=20\r"));
    EXPECT_EQ(KOB1::CurProbeHeight, 20);
    EXPECT_EQ(KOB1::CurPosition, 5);
    EXPECT_TRUE(KOB1::SetProbeHeight(146));
    EXPECT_TRUE(KOB1::SetProbeHeight(0));
    EXPECT_EQ(arm->Commands(), (QList<QByteArray>{"SET DOWN=20", "SET DOWN=126", "SET UP=146"}));
}

// ---- the dilutor -----------------------------------------------------------------------

class DilutorFaultTest : public TubeTest {
  protected:
    void SetUp() override
    {
        TubeTest::SetUp();
        BringDilutor();
        ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    }
    QString Label() const { return QStringLiteral("COM3 (") + pump->SlavePath() + QLatin1Char(')'); }
};

// A status byte with an error code (its low four bits) ends the command at
// once, whether it comes with the command's own reply or a query's, busy or
// ready.
TEST_F(DilutorFaultTest, AnErrorStatusStopsWithItsCode)
{
    const struct {
        DilutorFault fault;
        int code;
    } cases[] = {
        {DilutorFault::WithStatus(0x63).ToDevice(1).OnCommands(), 3},  // the command's own reply
        {DilutorFault::WithStatus(0x49).ToDevice(1), 9},               // a query's, busy
        {DilutorFault::WithStatus(0x6F).ToDevice(1), 15},              // a query's, ready
    };
    for (const auto& c : cases) {
        pump->Inject(c.fault);
        sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                         QStringLiteral("The syringe pump on %1 reported error %2 after \"IS20A0R\".")
                             .arg(Label())
                             .arg(c.code),
                         vbOKOnly + vbExclamation, vbOK);
        EXPECT_FALSE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS20A0R"))) << c.code;
        EXPECT_FALSE(sys.busy);
    }
    // The next command is polled on its own replies.
    ASSERT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS20A3000R")));
    EXPECT_GE(pump->DeviceNow(), pump->BusyUntil(1));
}

// The device's own refusal: a pick-up beyond the full stroke.
TEST_F(DilutorFaultTest, APickUpBeyondTheStrokeIsTheDevicesError)
{
    ASSERT_TRUE(KOB1::Aspirate(2000));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("The syringe pump on %1 reported error 3 after \"IS15P2000R\".").arg(Label()),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::Aspirate(2000));
    EXPECT_EQ(pump->Pump().position, 2000);
}

TEST_F(DilutorFaultTest, ASilentValveIsGivenUpOn)
{
    ShortBounds();
    pump->Inject(DilutorFault::Silent().ToDevice(3).Times(-1));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("The valve on %1 did not answer \"Y2A3R\".").arg(Label()),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(KOB1::SetValve(3));
    EXPECT_GT(pump->Queries('3'), 0);
    EXPECT_TRUE(ASPorts().cavrocom.PortOpen());
    EXPECT_FALSE(sys.busy);
}

// Noise that keeps coming after the ready byte: the replies still owed are
// waited for a bounded time, and the command is done with the line open.
TEST_F(DilutorFaultTest, ANoisyLineAfterTheReadyByteDoesNotHoldTheCommand)
{
    pump->Inject(DilutorFault::Silent().OnCommands().Times(-1));  // only queries are answered
    pump->Inject(DilutorFault::Noise(2.0).ToDevice(1));           // a byte every 8 ms, for ever
    EXPECT_TRUE(CAVRO1::SendPumpCommand(1, QStringLiteral("IS10A0R")));  // no travel: ready at once
    EXPECT_TRUE(ASPorts().cavrocom.PortOpen());
    EXPECT_FALSE(sys.busy);
}

}  // namespace
}  // namespace kobrix::test
