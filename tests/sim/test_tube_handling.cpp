// The tube-handling steps and the maintenance sequences against the arm and
// the pump and valve simulators: the bytes on both lines, the waits, and a
// failing device stopping a sequence with nothing half-done.
#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/tube_handling.h"
#include "sampler/maintenance.h"
#include "tube_fixture.h"

namespace kobrix::test {
namespace {

using sim::AutosamplerFault;
using sim::DilutorFault;

// ---- the maintenance sequences, byte for byte ---------------------------------

TEST_F(TubeTest, CheckRinseWithTheBuiltInSettings)
{
    BringBoth();
    KOB1::CurPosition = 0;  // believed at the rinse station: the move is sent all the same
    KOB1::CurProbeHeight = 0;
    ASSERT_TRUE(CheckRinseSequence());
    // The probe is lowered a second time because the reset comes between the flush and the
    // air-drying.
    EXPECT_EQ(arm->Received(), QByteArray("SETM ABSPOS=10,20\rSET DOWN=70\rRESET\rSET DOWN=70\r"));
    // ZR and Z4R come from opening the port. The next four frames are the flush, and the last
    // three are the air-drying: pump to bypass, valve to port 2, then back to port 1.
    EXPECT_EQ(DilutorCommandBytes(),
              Frames({frames::ZR, frames::Z4R, frames::Valve1, frames::Valve3, frames::FlushFill,
                      frames::FlushEmpty, frames::Bypass, frames::Valve2, frames::Valve1}));
    EXPECT_EQ(sys.sleptMs, 1000 + 15000);  // the flush's 1 s and the air-drying
    // After the RESET the position counts as unknown, so -1 stands in place of a tube or station
    // number. The height is known again from the last SET DOWN.
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_EQ(KOB1::CurProbeHeight, 70);
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());  // opened for the sequence, closed after it
    // The sequence must leave the valve at port 1 and the pump in bypass, as its last commands set
    // them.
    EXPECT_EQ(pump->Valve().port, 1);
    EXPECT_EQ(pump->Pump().valve, 'B');
    EXPECT_TRUE(DilutorFaults().isEmpty()) << DilutorFaults().toStdString();
    EXPECT_TRUE(arm->Violations().isEmpty());
}

TEST_F(TubeTest, CheckVolumesWithTheBuiltInSettings)
{
    BringBoth();
    KOB1::StepsPerUl = 0;  // the settings check works it out
    KOB1::ASSetupOpened = True;
    // The request comes with the sample in the flow cell: drawn, air behind
    // it, pushed back by the back-flow steps; nothing returned yet.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX REQUEST"), QStringLiteral("Check Flow Cell"), vbOKOnly + vbExclamation,
                     vbOK, [&](const auto&) {
                         // These checks run while the box is up, so they pin what had been sent
                         // before the operator is asked, not just the final total.
                         EXPECT_EQ(arm->Received(), QByteArray("SETM ABSPOS=152.5,40\rSET DOWN=105\rSET UP=35\r"));
                         EXPECT_EQ(DilutorCommandBytes(), Frames({frames::ZR, frames::Z4R, frames::DrawSample,
                                                                  frames::DrawAir, frames::BackFlush0}));
                         // 225 steps of sample and 150 of air make 375. The back-flow step count
                         // is 0, so its move is sent but changes nothing.
                         EXPECT_EQ(pump->Pump().position, 375);
                     });
    ASSERT_TRUE(CheckVolumesSequence());
    EXPECT_EQ(KOB1::SampleSteps, 225);
    EXPECT_EQ(KOB1::AirSteps, 150);
    EXPECT_EQ(KOB1::BackFlowSteps, 0);
    // After the request the probe goes down into the tube and up again to return the sample; then
    // follow the same arm commands as in Check Rinse.
    EXPECT_EQ(arm->Received(), QByteArray("SETM ABSPOS=152.5,40\rSET DOWN=105\rSET UP=35\r"
                                          "SET DOWN=35\rSET UP=35\r"
                                          "SETM ABSPOS=10,20\rSET DOWN=70\rRESET\rSET DOWN=70\r"));
    // The frames up to BackFlush0 precede the request. Empty returns the sample, and the rest is
    // the rinse: flush, then air-drying.
    EXPECT_EQ(DilutorCommandBytes(),
              Frames({frames::ZR, frames::Z4R, frames::DrawSample, frames::DrawAir, frames::BackFlush0,
                      frames::Empty, frames::Valve1, frames::Valve3, frames::FlushFill, frames::FlushEmpty,
                      frames::Bypass, frames::Valve2, frames::Valve1}));
    // One second more than Check Rinse sleeps, which has a single 1 s wait before its 15 s of
    // drying.
    EXPECT_EQ(sys.sleptMs, 1000 + 1000 + 15000);
    EXPECT_EQ(KOB1::CurPosition, -1);
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
    EXPECT_TRUE(DilutorFaults().isEmpty()) << DilutorFaults().toStdString();
}

TEST_F(TubeTest, CheckVolumesWithSettingsThatFailMovesNothing)
{
    BringBoth();
    KOB1::ASSetupOpened = True;
    // The built-in sample is 225 steps at 0.3 steps per ul, that is 750 ul, so 800 is just too
    // much.
    KOB1::CurMethod.ASSettings.BackFlowVolume = 800;  // above the sample volume
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"),
                     QStringLiteral("Back Flow Volume must be less than or equal to Sample Volume."), vbOKOnly,
                     vbOK);
    EXPECT_FALSE(CheckVolumesSequence());
    EXPECT_EQ(sys.beeps, 1);
    EXPECT_TRUE(arm->Received().isEmpty());
    // The settings are checked after the port has been opened, so the initialisation is on the
    // line but no draw follows it. The port must still be closed on this way out.
    EXPECT_EQ(DilutorCommandBytes(), Frames({frames::ZR, frames::Z4R}));  // the port bracket's initialisation
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
}

TEST_F(TubeTest, ADilutorPortAlreadyOpenStaysOpen)
{
    BringBoth();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    ASSERT_TRUE(CheckRinseSequence());
    // A sequence closes the port only if it opened it itself; this one belongs to the caller.
    EXPECT_TRUE(ASPorts().cavrocom.PortOpen());
    // Initialised once, by the opening before the sequence.
    EXPECT_EQ(pump->Commands('1').count("ZR"), 1);
}

// ---- a failing device stops a sequence -------------------------------------------

struct StopCase {
    // Also used as the gtest name, so it must be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
    bool volumes;          // Check Volumes, else Check Rinse
    bool portOpenBefore;   // the dilutor port opened before the sequence
    // Called after the optional opening of the port, so that with portOpenBefore the
    // initialisation runs without the fault and does not use up its count.
    std::function<void(TubeTest&, sim::AutosamplerSimulator&, sim::DilutorSimulator&)> fault;
    // The box, from the port labels of the two lines.
    std::function<QString(const QString& armPort, const QString& pumpPort)> box;
    // The raw bytes, with the CR of each command. The command that fails is included, since it did
    // reach the device.
    QByteArray armSent;
    // With portOpenBefore these are the sequence's own frames; without it the list must start with
    // ZR and Z4R.
    std::vector<const char*> dilutorSent;
    bool flowCell = false;  // the "Check Flow Cell" request comes before the failure
};

// Gives gtest a readable parameter in its messages in place of a dump of the struct's bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class TubeStopTest : public TubeTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(TubeStopTest, TheSequenceStopsAtTheFirstFailureWithOneBox)
{
    const StopCase& c = GetParam();
    BringBoth();
    KOB1::ASSetupOpened = True;
    ShortBounds();
    if (c.portOpenBefore) {
        ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    }
    c.fault(*this, *arm, *pump);
    // The labels are put together at run time because the simulators' device paths are not known
    // before they are up.
    const QString armPort = QStringLiteral("COM2 (") + arm->SlavePath() + QLatin1Char(')');
    const QString pumpPort = QStringLiteral("COM3 (") + pump->SlavePath() + QLatin1Char(')');
    // Registered ahead of the error box, in the order in which the two come up.
    if (c.flowCell)
        sys.ExpectMsgBox(QStringLiteral("KOBRIX REQUEST"), QStringLiteral("Check Flow Cell"),
                         vbOKOnly + vbExclamation, vbOK);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), c.box(armPort, pumpPort),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(c.volumes ? CheckVolumesSequence() : CheckRinseSequence());
    EXPECT_EQ(arm->Received(), c.armSent);
    // The initialisation sent by the opening above is also in the recorded bytes, so it is put in
    // front of what the case lists.
    QByteArray expected = c.portOpenBefore ? Frames({frames::ZR, frames::Z4R}) : QByteArray();
    for (const char* f : c.dilutorSent)
        expected += Hex(f);
    EXPECT_EQ(DilutorCommandBytes(), expected);
    // A failure must leave the port as it was found: closed if the sequence opened it, open if the
    // caller did.
    EXPECT_EQ(ASPorts().cavrocom.PortOpen(), c.portOpenBefore);
    // The busy state has to be cleared on the failing way out too, or the program would stay
    // marked as busy after the box.
    EXPECT_FALSE(sys.busy);
}

QString NoAnswer(const QString& device, const QString& port, const char* command)
{
    // The three-argument form of arg fills all places in one pass, so a percent sign in a port
    // path cannot be taken for a place marker.
    return QStringLiteral("The %1 on %2 did not answer \"%3\".").arg(device, port, QLatin1String(command));
}

// Each case puts the failure at another depth, and the sent lists end with the command that
// failed: nothing is repeated and nothing follows. Times(-1) keeps a fault in force for good. The
// cases tell apart no answer, never ready, and an error status, each with its own wording.
INSTANTIATE_TEST_SUITE_P(
    Faults, TubeStopTest,
    ::testing::Values(
        StopCase{"SilentArm", false, false,
                 [](TubeTest&, auto& a, auto&) { a.Inject(AutosamplerFault::Silent().Times(-1)); },
                 [](const QString& armPort, const QString&) {
                     return NoAnswer(QStringLiteral("autosampler"), armPort, "SETM ABSPOS=10,20");
                 },
                 "SETM ABSPOS=10,20\r", {frames::ZR, frames::Z4R}},
        StopCase{"ArmSilentOnTheReset", false, true,
                 [](TubeTest&, auto& a, auto&) { a.Inject(AutosamplerFault::Silent().For("RESET")); },
                 [](const QString& armPort, const QString&) {
                     // The reset comes after the flush, so the four flush frames are out by now,
                     // but none of the air-drying.
                     return NoAnswer(QStringLiteral("autosampler"), armPort, "RESET");
                 },
                 "SETM ABSPOS=10,20\rSET DOWN=70\rRESET\r",
                 {frames::Valve1, frames::Valve3, frames::FlushFill, frames::FlushEmpty}},
        StopCase{"SilentPumpWhileDrawing", true, true,
                 [](TubeTest&, auto&, auto& p) {
                     // Queries and commands are silenced by separate faults; both are needed for
                     // the pump to say nothing at all.
                     p.Inject(DilutorFault::Silent().ToDevice(1).Times(-1));
                     p.Inject(DilutorFault::Silent().ToDevice(1).OnCommands().Times(-1));
                 },
                 [](const QString&, const QString& pumpPort) {
                     return NoAnswer(QStringLiteral("syringe pump"), pumpPort, "IS15P225R");
                 },
                 "SETM ABSPOS=152.5,40\rSET DOWN=105\r", {frames::DrawSample}},
        StopCase{"PumpNeverReady", false, true,
                 [](TubeTest&, auto&, auto& p) { p.Inject(DilutorFault::Busy(-1).ToDevice(1)); },
                 [](const QString&, const QString& pumpPort) {
                     // The fill command is sent, but the queries after it keep reporting busy. The
                     // wait must give up, and the emptying stroke is not sent.
                     return QStringLiteral("The syringe pump on %1 did not report ready after \"OS10P2400R\".")
                         .arg(pumpPort);
                 },
                 "SETM ABSPOS=10,20\rSET DOWN=70\r", {frames::Valve1, frames::Valve3, frames::FlushFill}},
        StopCase{"PumpErrorStatus", false, false,
                 // the reply to the flush's fill command (the one after "ZR")
                 [](TubeTest&, auto&, auto& p) {
                     // Skipping(1) passes over the reply to ZR. Z4R and the valve moves go to
                     // device 3 and do not count, so the fill is next. 0x69 is ready (0x60) plus
                     // error 9.
                     p.Inject(DilutorFault::WithStatus(0x69).ToDevice(1).OnCommands().Skipping(1));
                 },
                 [](const QString&, const QString& pumpPort) {
                     return QStringLiteral("The syringe pump on %1 reported error 9 after \"OS10P2400R\".")
                         .arg(pumpPort);
                 },
                 "SETM ABSPOS=10,20\rSET DOWN=70\r",
                 {frames::ZR, frames::Z4R, frames::Valve1, frames::Valve3, frames::FlushFill}},
        StopCase{"ValveErrorWhileBusy", true, true,
                 [](TubeTest&, auto&, auto& p) { p.Inject(DilutorFault::WithStatus(0x4A).ToDevice(3).Times(-1)); },
                 [](const QString&, const QString& pumpPort) {
                     // 0x4A is busy (0x40) plus error 10: the error must end the wait at once,
                     // even though the device does not report ready. The first valve move comes
                     // after the sample has gone back, so the flow cell request is answered before
                     // this failure.
                     return QStringLiteral("The valve on %1 reported error 10 after \"Y2A1R\".").arg(pumpPort);
                 },
                 "SETM ABSPOS=152.5,40\rSET DOWN=105\rSET UP=35\rSET DOWN=35\rSET UP=35\r"
                 "SETM ABSPOS=10,20\rSET DOWN=70\r",
                 {frames::DrawSample, frames::DrawAir, frames::BackFlush0, frames::Empty, frames::Valve1},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TubeTest, ADilutorThatCannotBeOpenedMovesNothing)
{
    BringArm();
    // The link for COM3 points at a path that is not there, so the opening itself fails. The arm
    // is up and able to answer, which makes its empty record meaningful: the dilutor port is
    // opened before any arm command.
    DanglingLink(3);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("COM3 (/nonexistent/tty): the device does not exist."), vbOKOnly + vbExclamation,
                     vbOK);
    EXPECT_FALSE(CheckRinseSequence());
    EXPECT_TRUE(arm->Received().isEmpty());
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
}

// ---- the steps one by one -----------------------------------------------------------

struct StepCase {
    const char* name;
    // Returns the step's own result, which must be true here.
    std::function<bool()> step;
    // Plain command texts without framing or checksum, kept apart from the valve's, so the order
    // between the two devices is not tested by these cases.
    std::vector<QByteArray> pump;   // commands to device 1
    std::vector<QByteArray> valve;  // commands to device 3
    QByteArray arm;
    // The total time asked of the scripted sleep, not time really spent.
    int sleptMs;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TubeStepTest : public TubeTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TubeStepTest, SendsItsCommands)
{
    const StepCase& c = GetParam();
    BringBoth();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    // A position away from the rinse station and a known height, so that a step that has to go to
    // the rinse really sends its move.
    KOB1::CurPosition = 5;
    KOB1::CurProbeHeight = 70;
    // The opening has already sent initialisation commands; comparing from these counts on leaves
    // them out.
    const int pumpBefore = pump->Commands('1').size();
    const int valveBefore = pump->Commands('3').size();
    EXPECT_TRUE(c.step());
    EXPECT_EQ(pump->Commands('1').mid(pumpBefore), QList<QByteArray>(c.pump.begin(), c.pump.end()));
    EXPECT_EQ(pump->Commands('3').mid(valveBefore), QList<QByteArray>(c.valve.begin(), c.valve.end()));
    EXPECT_EQ(arm->Received(), c.arm);
    EXPECT_EQ(sys.sleptMs, c.sleptMs);
    // A matching text is not enough: the simulated devices must also have accepted it without
    // setting an error.
    EXPECT_EQ(pump->Pump().error, 0);
    EXPECT_EQ(pump->Valve().error, 0);
}

// The operand spacing is part of the check: PumpMove sends "IS10A 0R", while the flush sends
// "IS10A0R". The dispense case draws 300 steps first so that there is something to push 250 out
// of. In the disposals a first argument of 2 returns a "Sample" to its tube at height 35, but a
// "Control" or "Pure" still goes to the rinse station, as does anything given 1.
INSTANTIATE_TEST_SUITE_P(
    Steps, TubeStepTest,
    ::testing::Values(
        StepCase{"Valve3", [] { return KOB1::SetValve(3); }, {}, {"Y2A3R"}, "", 0},
        StepCase{"Aspirate1500", [] { return KOB1::Aspirate(1500); }, {"IS15P1500R"}, {}, "", 0},
        StepCase{"MoveToZero", [] { return KOB1::PumpMove(1, 0); }, {"IS10A 0R"}, {}, "", 0},
        StepCase{"DrawThenDispense250",
                 [] { return KOB1::Aspirate(300) && KOB1::PumpMove(2, 250); },
                 {"IS15P300R", "IS10D 250R"}, {}, "", 0},
        StepCase{"FlushProbe", [] { return KOB1::FlushProbe(); }, {"OS10P2400R", "IS10A0R"}, {"Y2A1R", "Y2A3R"},
                 "", 1000},
        StepCase{"AirDry15", [] { return KOB1::AirDry(15); }, {"BR"}, {"Y2A2R", "Y2A1R"}, "", 15000},
        StepCase{"SavedSampleGoesBack", [] { return KOB1::DisposeOfSample(2, QStringLiteral("Sample")); },
                 {"IS10A 0R"}, {}, "SET DOWN=35\r", 0},
        StepCase{"ThrownAwaySample", [] { return KOB1::DisposeOfSample(1, QStringLiteral("Sample")); },
                 {"IS10A 0R"}, {}, "SETM ABSPOS=10,20\rSET DOWN=70\r", 0},
        StepCase{"SavedControlIsEmptiedAtTheRinse",
                 [] { return KOB1::DisposeOfSample(2, QStringLiteral("Control")); }, {"IS10A 0R"}, {},
                 "SETM ABSPOS=10,20\rSET DOWN=70\r", 0},
        StepCase{"SavedPureIsEmptiedAtTheRinse", [] { return KOB1::DisposeOfSample(2, QStringLiteral("Pure")); },
                 {"IS10A 0R"}, {}, "SETM ABSPOS=10,20\rSET DOWN=70\r", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of a disposal across the two lines shows in what a failure
// leaves unsent: a saved sample is pushed back before the probe moves, a
// thrown-away one is taken to the rinse station before anything is pumped.
TEST_F(TubeTest, ASavedSampleIsPushedBackBeforeTheProbeMoves)
{
    BringBoth();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    // The pump's reply to the emptying command becomes error 3 (0x63 less 0x60), so the disposal
    // stops right there.
    pump->Inject(DilutorFault::WithStatus(0x63).ToDevice(1).OnCommands());
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOKOnly + vbExclamation, vbOK, {});
    KOB1::CurProbeHeight = 70;
    EXPECT_FALSE(KOB1::DisposeOfSample(2, QStringLiteral("Sample")));
    // If the probe were lowered first, "SET DOWN=35" would be recorded here.
    EXPECT_TRUE(arm->Received().isEmpty());
}

TEST_F(TubeTest, AThrownAwaySampleGoesToTheRinseBeforeAnythingIsPumped)
{
    ShortBounds();
    BringBoth();
    ASSERT_TRUE(CAVRO1::OpenDilutorPort());
    const int before = pump->Commands('1').size();
    // The text matches the start of the command, so "SET DOWN=70" goes unanswered while the SETM
    // before it is answered as usual.
    arm->Inject(AutosamplerFault::Silent().For("SET DOWN"));
    KOB1::CurPosition = 5;
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOKOnly + vbExclamation, vbOK, {});
    EXPECT_FALSE(KOB1::DisposeOfSample(1, QStringLiteral("Sample")));
    // Both arm commands went out, the second without a reply, and the disposal ends there.
    EXPECT_EQ(arm->Commands(), (QList<QByteArray>{"SETM ABSPOS=10,20", "SET DOWN=70"}));
    // Comparing counts ignores the initialisation; an unchanged count shows that the sample was
    // not pushed out while the probe was not known to be down.
    EXPECT_EQ(pump->Commands('1').size(), before);
}

// ---- operands the devices cannot take ----------------------------------------------

struct OperandCase {
    const char* name;
    // Edits the current method's settings in place just before the step; two cases also use it to
    // set the believed arm position or probe height.
    std::function<void(AutosamplerSettings&)> settings;
    std::function<bool()> step;
    // The full text of the box, so that the offending value and the permitted range are both
    // pinned.
    const char* message;
};

void PrintTo(const OperandCase& c, std::ostream* os) { *os << c.name; }

class TubeOperandTest : public TubeTest, public ::testing::WithParamInterface<OperandCase> {};

TEST_P(TubeOperandTest, IsRefusedAndNothingIsSent)
{
    const OperandCase& c = GetParam();
    BringDilutor();
    // The port is opened directly and not with OpenDilutorPort, which would send the
    // initialisation. That way any byte the pump receives comes from the step under test.
    SerialControl& port = ASPorts().cavrocom;
    port.SetCommPort(3);
    ASSERT_TRUE(port.SetPortOpen(true));
    c.settings(KOB1::CurMethod.ASSettings);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QString::fromUtf8(c.message), vbOKOnly + vbExclamation, vbOK);
    EXPECT_FALSE(c.step());
    EXPECT_TRUE(pump->Received().isEmpty());
    // A refused step must not wait either, for example for the flush's one second.
    EXPECT_EQ(sys.sleptMs, 0);
}

// For the cases whose bad operand is an argument of the step and not a setting.
auto Keep = [](AutosamplerSettings&) {};

// Most values lie just past the end of a range: 0 and 5 for the valve's 1 - 4, 3001 and -1 for the
// steps, 41 and -1 for the speeds. The flush cases show that both strokes are checked beforehand:
// the dispense speed 99 belongs to the second stroke, yet the fill is not sent.
INSTANTIATE_TEST_SUITE_P(
    Operands, TubeOperandTest,
    ::testing::Values(
        OperandCase{"ValvePort0", Keep, [] { return KOB1::SetValve(0); },
                    "Valve port 0 is outside 1 - 4; nothing was sent to the dilutor."},
        OperandCase{"ValvePort5", Keep, [] { return KOB1::SetValve(5); },
                    "Valve port 5 is outside 1 - 4; nothing was sent to the dilutor."},
        OperandCase{"Steps3001", Keep, [] { return KOB1::Aspirate(3001); },
                    "The pump step count 3001 is outside 0 - 3000; nothing was sent to the dilutor."},
        OperandCase{"NegativeSteps", Keep, [] { return KOB1::PumpMove(2, -1); },
                    "The pump step count -1 is outside 0 - 3000; nothing was sent to the dilutor."},
        OperandCase{"FillSpeed41", [](AutosamplerSettings& a) { a.FillSpeed = 41; },
                    [] { return KOB1::Aspirate(10); },
                    "The pump speed code 41 is outside 0 - 40; nothing was sent to the dilutor."},
        OperandCase{"DispenseSpeedEmpty", [](AutosamplerSettings& a) { a.DispenseSpeed = -1; },
                    [] { return KOB1::PumpMove(1, 0); },
                    "The pump speed code -1 is outside 0 - 40; nothing was sent to the dilutor."},
        // A disposal neither moves the arm nor the probe for an emptying that
        // cannot be sent (no arm is on the line: any arm command would fail).
        OperandCase{"DisposalAtTheRinse",
                    [](AutosamplerSettings& a) {
                        a.DispenseSpeed = 41;
                        // Away from the rinse station a move would be due, so checking the speed
                        // too late would show up as an autosampler error box instead of this one.
                        KOB1::CurPosition = 5;
                    },
                    [] { return KOB1::DisposeOfSample(1, QStringLiteral("Sample")); },
                    "The pump speed code 41 is outside 0 - 40; nothing was sent to the dilutor."},
        OperandCase{"DisposalIntoTheTube",
                    [](AutosamplerSettings& a) {
                        a.DispenseSpeed = -1;
                        // Differs from the 35 used for returning a sample, so a probe move would
                        // be due here as well.
                        KOB1::CurProbeHeight = 20;
                    },
                    [] { return KOB1::DisposeOfSample(2, QStringLiteral("Sample")); },
                    "The pump speed code -1 is outside 0 - 40; nothing was sent to the dilutor."},
        OperandCase{"MoveKind3", Keep, [] { return KOB1::PumpMove(3, 0); },
                    "Pump move kind 3 is neither 1 nor 2; nothing was sent to the dilutor."},
        // 11000 ul on the 10 ml syringe are 3300 steps: not even the valve moves.
        OperandCase{"FlushBeyondTheStroke", [](AutosamplerSettings& a) { a.FlushTime = 11000; },
                    [] { return KOB1::FlushProbe(); },
                    "The pump step count 3300 is outside 0 - 3000; nothing was sent to the dilutor."},
        OperandCase{"FlushDispenseSpeed", [](AutosamplerSettings& a) { a.DispenseSpeedFlush = 99; },
                    [] { return KOB1::FlushProbe(); },
                    "The pump speed code 99 is outside 0 - 40; nothing was sent to the dilutor."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the wait ------------------------------------------------------------------------

TEST(WaitSecondsTest, WaitsTheSecondsAskedOnTheMonotonicClock)
{
    // Stands in for the system clock and sleep, so the waits are counted and the test does not
    // really take them.
    ScriptedPlatform sys;
    const struct {
        int hour, minute, second;
        Integer seconds;
        int sleptMs;
    } cases[] = {
        {12, 0, 0, 15, 15000},
        {23, 59, 57, 2, 2000},  // across midnight: 2 s, not the rest of the day first
        {23, 59, 59, 30, 30000},
        {0, 0, 0, 0, 0},
        {0, 0, 0, -5, 0},
    };
    for (const auto& c : cases) {
        sys.SetClock(6, 1, 2024, c.hour, c.minute, c.second);
        // The sleep total adds up across the cases and has to start from zero for each.
        sys.sleptMs = 0;
        // Read after the clock is set, so that only the wait itself lies between the two uptime
        // readings.
        const double start = sys.Uptime();
        KOB1::WaitSeconds(c.seconds);
        EXPECT_EQ(sys.sleptMs, c.sleptMs) << c.hour << ":" << c.minute << ":" << c.second << " + " << c.seconds;
        // The uptime must advance by exactly the time slept, whatever the wall clock shows; zero
        // and negative requests leave it unchanged.
        EXPECT_DOUBLE_EQ(sys.Uptime() - start, c.sleptMs / 1000.0);
    }
    // Checked once after the loop, so it covers all the cases together.
    EXPECT_EQ(sys.doEvents, 0);  // no window events meanwhile
}

}  // namespace
}  // namespace kobrix::test
