// The run's fluorimeter sequences through the real serial code against the
// LS-50B simulator: the instrument set-up, the status-reply waits, the
// fixed-wavelength reading with its cache, and the synchronous scan.
#include <vector>

#include "core/busy_pointer.h"
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "fake_run_view.h"
#include "run/band_colors.h"
#include "run/run_sequences.h"
#include "sim/link_fixture.h"
#include "sim/ls50_sim.h"

namespace kobrix::test {
namespace {

using sim::LS50Fault;
using sim::LS50Simulator;

// Runs RunSequences through a real SerialControl against a simulated fluorimeter and checks three
// things: the exact bytes the instrument received, the KOB1 state left behind, and what the fake
// view was told to show. RunSequenceTest sets a complete method in KOB1; a test then alters single
// fields, lays out the grid if the sequence writes to it, starts the simulator, adds intensities
// or faults, and calls a sequence. Grid columns come from the method and faults go into the
// running simulator, so that order matters. Message boxes have to be announced before the call
// that raises them. The fixtures derived from it share these steps, and their tables vary the
// replies and the run's situation.
const QString kCommError = QStringLiteral("KOBRIX COMMUNICATION ERROR");
const QString kHalt = QStringLiteral("Communication with the fluorimeter has failed.  Program halted.");
const QString kLS50Error = QStringLiteral("KOBRIX LS50 ERROR");
constexpr int kBox = vbOKOnly + vbExclamation;

// The seven commands that give both monochromators their full range.
const QByteArray kFullLimits = "$MX 0\r$AL 200\r$AH 800\r$MX 1\r$AL 200\r$AH 900\r$MX 0\r";

// Fills one entry of the four parallel tables, wavelengths in nm and then slits. It does not raise
// NumColors, so a test that adds colours has to do that itself.
void SetColour(int i, Single ex, Single em, Single exSl, Single emSl)
{
    ColorTable& t = KOB1::CurMethod.Colors;
    t.ExWl[size_t(i)] = ex;
    t.EmWl[size_t(i)] = em;
    t.ExSl[size_t(i)] = exSl;
    t.EmSl[size_t(i)] = emSl;
}

// The starting point is a cuvette method with one fixed colour and no scan. The simulator is not
// started here, because several tests need to change the method or the port first.
class RunSequenceTest : public LinkTest {
  protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        KOB1::InitBandColors();
        // Has to match the port number on which Start brings up the simulator and on which
        // DanglingLink breaks the line.
        KOB1::Prefs.FlComPort = 1;
        KOB1::Prefs.Fluorimeter = 2;
        MethodRecord& m = KOB1::CurMethod;
        m.DeliveryMethod = 1;
        m.Fixed = True;
        m.Synch = False;
        // Filter, voltage and scan speed are passed on as they stand and come back in the set-up
        // transcript as "$FW 2", "$PV 820" and "$SS 1500".
        m.FilterSetting = 2;
        m.PMTVoltage = 820;
        m.ScanSpeed = 1500;
        // The two read times differ so that the number after "$RD" tells which of them a reading
        // used.
        m.ReadTime = 1;
        m.ReadTimePures = 2;
        m.Repetitions = 1;
        m.SynchExSl = 4;
        m.SynchEmSl = 4;
        m.LowerLimit = 360;
        m.UpperLimit = 700;
        m.MonochromatorOffset = 15;
        m.ScanDataInterval = 0.5f;
        m.NumColors = 1;
        SetColour(1, 350, 397.5f, 5, 5);
        // The last known position and slits of the instrument. No colour has the value -1, so the
        // first reading finds a difference in all four and sends its slit and wavelength commands.
        KOB1::CurExWl = KOB1::CurEmWl = KOB1::CurExSl = KOB1::CurEmSl = -1;
        // Row 1 counts as the last one used, which puts the first reading on row 2, below the two
        // heading rows.
        KOB1::GridRow = 1;
        KOB1::CurrentSample = 7;
    }

    // The grid as the run window lays it out for the method as it stands.
    void LayOut() { ApplyGridLayout(view.grid, LayoutResultsArea(KOB1::CurMethod)); }

    // The instrument on COM1; `open` opens the run's port as "&Init" left it.
    void Start(bool open = true)
    {
        // The time scale is handed over when the simulator is built, so a test that changes it
        // must do so before Start.
        dev = std::make_unique<LS50Simulator>(LS50Simulator::LS50B, TestOptions(scale));
        Bring(*dev, 1);
        if (open) {
            // A failed assertion here leaves only this helper and not the test that called it, but
            // it still marks the test as failed.
            ASSERT_TRUE(KOB1::OpenLS50Port(LS50));
        }
    }

    // Takes the command without its closing carriage return, unlike Received(), whose text
    // includes it.
    int Sends(const QByteArray& command) const { return int(dev->Commands().count(command)); }

    // A command sent after a sequence is taken at once: nothing of the
    // sequence is left on the line to be mistaken for its reply.
    void ExpectLineClean()
    {
        // 7.5 is a slit that no method in these tests uses. Comparing the count before and after
        // shows that one send was enough.
        const int before = Sends("$SX 7.5");
        seq.SendCommand(QStringLiteral("check"), "$SX 7.5", true);
        EXPECT_EQ(Sends("$SX 7.5") - before, 1);
    }

    // Null until Start has run, so Sends and ExpectLineClean can be used only after it.
    std::unique_ptr<LS50Simulator> dev;
    SerialControl LS50;
    FakeRunView view;
    // Built from LS50 and view, so it has to stay declared after both: members are constructed in
    // the order of their declaration.
    RunSequences seq{LS50, view};
};

// ---- Instrument set-up ---------------------------------------------------------

struct SetupCase {
    const char* name;
    // 1 is the cuvette and 2 the autosampler, whose prompt asks for a tray instead of a single
    // sample.
    Integer delivery;
    bool pures;
    bool building;
    QStringList lines;
};

// The command sequence is the same in each case; only the prompts depend on the delivery and on
// the two flags.
class SetupPromptTest : public RunSequenceTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupPromptTest, SendsTheSixCommandsAndPrompts)
{
    const SetupCase c = GetParam();
    KOB1::CurMethod.DeliveryMethod = c.delivery;
    KOB1::PuresPending = c.pures ? True : False;
    KOB1::BuildingDBs = c.building ? True : False;
    // The port is left closed because SetupInstrument opens it itself and, as checked below,
    // leaves it open for the readings that follow.
    Start(false);
    ASSERT_TRUE(seq.SetupInstrument());
    // The whole transcript is compared, so an extra command, a repeat or a changed order fails
    // here.
    EXPECT_EQ(dev->Received(), QByteArray("$RE 0\r$PH 0\r$ES 0\r$FW 2\r$PV 820\r$SS 1500\r"));
    EXPECT_EQ(view.status.Lines(), c.lines);
    EXPECT_EQ(view.filesClosed, 1);
    EXPECT_FALSE(sys.busy);
    EXPECT_EQ(BusyPointer::Depth(), 0);
    EXPECT_TRUE(LS50.PortOpen());
}

// The cases show which flag wins. Building databases replaces the request for a sample even while
// pures are pending, and the autosampler asks for its tray in the same situation without naming a
// blank.
INSTANTIATE_TEST_SUITE_P(
    Prompts, SetupPromptTest,
    ::testing::Values(
        SetupCase{"CuvetteSample", 1, false, false,
                  {"Analysis Configuration Complete", "Sample needed: Sample 7", "[R]ead Sample or [Q]uit"}},
        SetupCase{"CuvettePures", 1, true, false,
                  {"Analysis Configuration Complete", "Sample needed: Pure solvent blank.",
                   "[R]ead Sample or [Q]uit"}},
        SetupCase{"CuvetteBuildingDatabases", 1, true, true,
                  {"Building Control [0] and Blank [0] Databases", "[R]ead Sample or [Q]uit"}},
        SetupCase{"Autosampler", 2, true, false, {"Analysis Configuration Complete", "[R]ead Tray or [Q]uit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunSequenceTest, SetUpTimeOutLeftFromBeforeEndsTheProgramAndThePrintJob)
{
    KOB1::CurMethod.PMTVoltage = -1;
    KOB1::CurMethod.PrintResults = True;
    // One time-out is already on the count, so the single silent reply to "$ES" makes it two, and
    // two end the program.
    KOB1::LS50TimeoutCount = 1;  // the set-up does not clear it
    Start(false);
    dev->Inject(LS50Fault::Silent().For("$ES"));
    sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    EXPECT_THROW(seq.SetupInstrument(), ProgramEnded);
    // The sequence stops at the unanswered command: filter, voltage and scan speed are not sent,
    // and "$ES" is not tried a second time.
    EXPECT_EQ(dev->Received(), QByteArray("$RE 0\r$PH 0\r$ES 0\r"));
    // The method prints its results, so a print job may be open and has to be closed before the
    // program ends.
    EXPECT_EQ(sys.endDocs, 1);
    EXPECT_FALSE(sys.busy);  // the pointer comes back on the way out
    EXPECT_EQ(BusyPointer::Depth(), 0);
}

TEST_F(RunSequenceTest, SetUpSendsTheDefaultVoltageAsMinusOne)
{
    KOB1::CurMethod.PMTVoltage = -1;
    KOB1::CurMethod.ScanSpeed = 240;
    KOB1::CurMethod.FilterSetting = 7;
    Start(false);
    ASSERT_TRUE(seq.SetupInstrument());
    // -1 goes out as an ordinary number; the command is neither left out nor given another
    // voltage.
    EXPECT_EQ(dev->Received(), QByteArray("$RE 0\r$PH 0\r$ES 0\r$FW 7\r$PV -1\r$SS 240\r"));
}

TEST_F(RunSequenceTest, SetUpOnAPortThatCannotOpenSendsNothing)
{
    // Takes the place of Start: the port has a name but nothing behind it. The failure comes back
    // as false with a prompt to initialize again, and the program goes on.
    DanglingLink(1);
    sys.ExpectAnyMsgBox(kCommError, vbOK);
    EXPECT_FALSE(seq.SetupInstrument());
    EXPECT_EQ(view.status.Lines(), QStringList{"[I]nitialize Fluorimeter, [Q]uit Analysis."});
    EXPECT_FALSE(sys.busy);
}

// ---- Status-reply wait, through one reading ----------------------------------

struct WaitCase {
    const char* name;
    LS50Fault fault;
    const char* command;  // the command whose sends are counted
    // 1 means that the first reply was accepted, perhaps after a wait, and 2 that the command had
    // to be repeated.
    int sends;
    const char* boxText;  // "" = no box
    bool halts;
    bool printing;
    double scale;
};

// Puts one fault on one command of an ordinary reading. Unless the program ends, the reading must
// finish with the right value, as if nothing had happened.
class StatusWaitTest : public RunSequenceTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(StatusWaitTest, OneReading)
{
    const WaitCase c = GetParam();
    SetScale(c.scale);
    KOB1::CurMethod.PrintResults = c.printing ? True : False;
    LayOut();
    Start();
    dev->SetIntensity(350, 397.5, 12345.6);
    dev->Inject(c.fault);
    // A halt and an instrument error differ in title and text. The remaining cases expect no box,
    // because a single time-out, an unknown status or a wrong echo is handled by a silent repeat.
    if (c.halts)
        sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    else if (*c.boxText)
        sys.ExpectMsgBox(kLS50Error, QString::fromLatin1(c.boxText), kBox, vbOK);
    if (c.halts) {
        EXPECT_THROW(seq.ReadFixedWavelengths(QStringLiteral("Sample"), true), ProgramEnded);
        EXPECT_EQ(sys.endDocs, c.printing ? 1 : 0);
        // The count starts at zero here, so both time-outs come from this one command.
        EXPECT_EQ(KOB1::LS50TimeoutCount, 2);
    } else {
        seq.ReadFixedWavelengths(QStringLiteral("Sample"), true);
        // A reading is the raw intensity divided by 1000: 12345.6 becomes 12.3456 in the store,
        // while the grid shows one decimal.
        EXPECT_FLOAT_EQ(KOB1::Readings[1].toFloat(), 12.3456f);
        EXPECT_EQ(view.grid.Text(2, 1), QStringLiteral("12.3"));
        EXPECT_EQ(sys.endDocs, 0);
    }
    EXPECT_EQ(Sends(c.command), c.sends);
}

// The echoed wavelength may differ by up to 0.15 nm, the limit included: for 397.5, an echo of
// 397.65 passes and 397.66 is read again. The excitation case is off in the negative direction, so
// the size of the difference counts and not its sign. Two time-outs on a command mean two sends
// and no third.
INSTANTIATE_TEST_SUITE_P(
    Replies, StatusWaitTest,
    ::testing::Values(
        WaitCase{"InterimThenAcceptedWithin10s", LS50Fault::InterimFor(5).For("$SX"), "$SX 5.0", 1, "", false,
                 false, 0.1},
        WaitCase{"TimeOutSendsAgain", LS50Fault::Silent().For("$GM"), "$GM 350.0,397.5", 2, "", false, false,
                 kScale},
        WaitCase{"TwoTimeOutsEndTheProgramAndThePrintJob", LS50Fault::Silent().For("$SM").Times(2), "$SM 5.0",
                 2, "", true, true, kScale},
        WaitCase{"TwoTimeOutsWithoutPrinting", LS50Fault::Silent().For("$RD").Times(2), "$RD 1.0", 2, "", true,
                 false, kScale},
        WaitCase{"UnrecognisedIsSentAgainWithoutABox", LS50Fault::WithStatus("0002").For("$SX"), "$SX 5.0", 2,
                 "", false, false, kScale},
        WaitCase{"ErrorIsShownAndSentAgain", LS50Fault::WithStatus("0009").For("$RD"), "$RD 1.0", 2,
                 "VALUE OUT OF RANGE", false, false, kScale},
        WaitCase{"Echo397_65IsAccepted", LS50Fault::WrongEchoBy(0, 0.15).For("$RD"), "$RD 1.0", 1, "", false,
                 false, kScale},
        WaitCase{"Echo397_66IsReadAgain", LS50Fault::WrongEchoBy(0, 0.16).For("$RD"), "$RD 1.0", 2, "", false,
                 false, kScale},
        WaitCase{"ExcitationEchoOffIsReadAgain", LS50Fault::WrongEchoBy(-0.2, 0).For("$RD"), "$RD 1.0", 2, "",
                 false, false, kScale}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Fixed wavelengths: the cache and the limit commands -------------------------

TEST_F(RunSequenceTest, BothKindsTranscriptOfTwoReplicatesAndTheScan)
{
    MethodRecord& m = KOB1::CurMethod;
    m.Synch = True;
    m.NumColors = 3;
    SetColour(2, 350, 397.5f, 5, 5);  // the same as colour 1
    SetColour(3, 480, 520, 10, 5);
    // Called after the colours are set, since the grid takes its column count from NumColors:
    // three colours and the label column.
    LayOut();
    Start();
    dev->SetIntensity(350, 397.5, 12345.6);
    dev->SetIntensity(480, 520, 5000);

    // The second argument marks the last replicate. With false the reading is stored without
    // asking; with true the sequence puts up the buttons and leaves the storing to the answer.
    seq.ReadFixedWavelengths(QStringLiteral("Sample"), false);
    seq.ReadFixedWavelengths(QStringLiteral("Sample"), true);
    // A method that also scans opens the full range before each replicate, because a scan narrows
    // it. Colour 2 equals colour 1, so it sends only "$RD". Colour 3 changes the excitation slit
    // from 5 to 10 but keeps the emission slit, so "$SM" is missing. The second replicate starts
    // from colour 3's position and therefore sends "$SX 5.0" and "$GM" again, still without "$SM".
    const QByteArray fixedReplicates =
        kFullLimits + "$SX 5.0\r$SM 5.0\r$GM 350.0,397.5\r$RD 1.0\r" + "$RD 1.0\r" +
        "$SX 10.0\r$GM 480.0,520.0\r$RD 1.0\r" +
        kFullLimits + "$SX 5.0\r$GM 350.0,397.5\r$RD 1.0\r" + "$RD 1.0\r" + "$SX 10.0\r$GM 480.0,520.0\r$RD 1.0\r";
    EXPECT_EQ(dev->Received(), fixedReplicates);
    // The first replicate was stored at once; the last waits for its answer.
    EXPECT_EQ(view.stored, (std::vector<FakeRunView::Stored>{{"Sample", "R"}}));
    // Each replicate has its own row under the same sample number. 5000 raw shows as 5.0.
    for (int row : {2, 3}) {
        EXPECT_EQ(view.grid.Text(row, 0), QStringLiteral("7"));
        EXPECT_EQ(view.grid.Text(row, 1), QStringLiteral("12.3"));
        EXPECT_EQ(view.grid.Text(row, 2), QStringLiteral("12.3"));
        EXPECT_EQ(view.grid.Text(row, 3), QStringLiteral("5.0"));
    }
    EXPECT_EQ(view.ButtonsShown(), QStringLiteral("ARCB"));
    EXPECT_EQ(view.tag, QStringLiteral("Fixed"));
    EXPECT_TRUE(view.commentBox);
    EXPECT_EQ(view.status.Lines(),
              (QStringList{"Enter Comments NOW if needed", "[A]ccept/[R]eject/[C]ontrol/[B]lank"}));

    // Accepted: the scan of the same cuvette, with its whole set-up.
    seq.RunSynchScan(QStringLiteral("Sample"));
    // The scan uses its own slits of 4. "$MX 0" takes the method's limits, 360 to 700, and "$MX 1"
    // the same limits moved by the offset of 15, 375 to 715. "$SC" comes last, once the range is
    // in place.
    EXPECT_EQ(dev->Received(), fixedReplicates +
                                   "$SX 4.0\r$SM 4.0\r$MX 0\r$AL 360.0\r$AH 700.0\r$MX 1\r$AL 375.0\r"
                                   "$AH 715.0\r$MQ 0\r$MX 2\r$SC 1\r");
    EXPECT_EQ(view.ButtonsShown(), QStringLiteral("AR"));
    EXPECT_EQ(view.focus, 1);
    EXPECT_EQ(view.tag, QStringLiteral("Synch"));
    EXPECT_EQ(view.status.Lines(),
              (QStringList{"Scanning:  Sample 7", "Maximum Synch Value: 1.000", "[A]ccept/[R]eject"}));
    // After the scan the cache has to say where the monochromators ended: 700 and 700 + 15, with
    // the scan's slits. If it still held the last colour's values, the next fixed reading would
    // leave out commands it needs.
    EXPECT_EQ(KOB1::CurExWl, 700.0f);
    EXPECT_EQ(KOB1::CurEmWl, 715.0f);
    EXPECT_EQ(KOB1::CurExSl, 4.0f);
    EXPECT_EQ(KOB1::CurEmSl, 4.0f);
    ExpectLineClean();
}

TEST_F(RunSequenceTest, CacheChangesOnlyOnceTheInstrumentAccepted)
{
    LayOut();
    Start();
    // "$SX" is refused twice before it is taken; the cache then holds it and
    // the next reading of the same colour sends only "$RD".
    dev->Inject(LS50Fault::WithStatus("0042").For("$SX").Times(2));
    seq.ReadFixedWavelengths(QStringLiteral("Sample"), true);
    // Two refusals and one acceptance. Had the cache taken the new slit at the first send, nothing
    // would tell that the instrument had not yet followed.
    EXPECT_EQ(Sends("$SX 5.0"), 3);
    EXPECT_EQ(KOB1::CurExSl, 5.0f);
    // Drops the first reading's commands, so the comparison below sees the second reading alone.
    dev->ClearTranscript();
    seq.ReadFixedWavelengths(QStringLiteral("Sample"), true);
    EXPECT_EQ(dev->Received(), QByteArray("$RD 1.0\r"));
}

struct SituationCase {
    const char* name;
    Integer delivery;
    bool pures;
    bool solventBlank;
    bool building;
    // The type the caller asks for. The label and the stored type may differ from it: a cuvette
    // replicate read as "Control" is stored as "Sample".
    const char* type;
    bool last;
    const char* label;
    // The buttons by initial, in the order Accept, Reject, Control, Blank; empty when the reading
    // is stored without an answer.
    const char* buttons;
    QStringList lines;  // the status panel afterwards ({} = as the reading left it)
    std::vector<FakeRunView::Stored> stored;
    const char* readTime;
};

// Reads the one colour once in a given situation and checks the row label, the question put to the
// user and what was stored.
class SituationTest : public RunSequenceTest, public ::testing::WithParamInterface<SituationCase> {};

TEST_P(SituationTest, LabelAnswerAndStore)
{
    const SituationCase c = GetParam();
    KOB1::CurMethod.DeliveryMethod = c.delivery;
    KOB1::PuresPending = c.pures ? True : False;
    KOB1::SolventBlankPending = c.solventBlank ? True : False;
    KOB1::BuildingDBs = c.building ? True : False;
    LayOut();
    Start();
    seq.ReadFixedWavelengths(QString::fromLatin1(c.type), c.last);
    EXPECT_EQ(view.grid.Text(2, 0), QString::fromLatin1(c.label));
    EXPECT_EQ(view.ButtonsShown(), QString::fromLatin1(c.buttons));
    // An empty list leaves the panel unchecked, which fits the cases that ask nothing.
    if (!c.lines.isEmpty()) {
        EXPECT_EQ(view.status.Lines(), c.lines);
    }
    EXPECT_EQ(view.stored, c.stored);
    // The comment box needs a question to go with it and is left out for pures, so it appears only
    // when buttons show and no pures are pending.
    EXPECT_EQ(view.commentBox, *c.buttons && !c.pures);
    EXPECT_EQ(Sends(QByteArray("$RD ") + c.readTime), 1);
}

const QString kAll = QStringLiteral("[A]ccept/[R]eject/[C]ontrol/[B]lank");
const QString kComments = QStringLiteral("Enter Comments NOW if needed");

// With a cuvette, the last reading waits for an answer; on a tray nothing is asked and the reading
// is stored under S, C or P, even when it is not the last. While databases are built, Accept is
// missing, because the user has to say what the sample is, and the row keeps the plain number
// although "Blank" was passed. Pending pures choose the longer read time in each case, whatever
// the type.
INSTANTIATE_TEST_SUITE_P(
    Situations, SituationTest,
    ::testing::Values(
        SituationCase{"Sample", 1, false, false, false, "Sample", true, "7", "ARCB", {kComments, kAll}, {}, "1.0"},
        SituationCase{"SolventBlank", 1, true, true, false, "Blank", true, "Blank", "AR", {"[A]ccept/[R]eject"},
                      {}, "2.0"},
        SituationCase{"Pure", 1, true, false, false, "Pure", true, "P7", "AR", {"[A]ccept/[R]eject"}, {}, "2.0"},
        SituationCase{"BuildingDatabases", 1, true, true, true, "Blank", true, "7", "RCB",
                      {"[R]eject/[C]ontrol/[B]lank"}, {}, "2.0"},
        SituationCase{"BuildingWithoutPures", 1, false, false, true, "Blank", true, "7", "RCB",
                      {kComments, "[R]eject/[C]ontrol/[B]lank"}, {}, "1.0"},
        SituationCase{"ReplicateIsStoredAtOnce", 1, false, false, false, "Control", false, "7", "", {},
                      {{"Sample", "R"}}, "1.0"},
        SituationCase{"TraySample", 2, false, false, false, "Sample", true, "7", "", {}, {{"Sample", "S"}}, "1.0"},
        SituationCase{"TrayControl", 2, false, false, false, "Control", false, "C7", "", {},
                      {{"Control", "C"}}, "1.0"},
        SituationCase{"TrayPure", 2, true, false, false, "Pure", true, "P7", "", {}, {{"Pure", "P"}}, "2.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Synchronous scan ------------------------------------------------------------

class ScanTest : public RunSequenceTest {
  protected:
    void SetUp() override
    {
        RunSequenceTest::SetUp();
        KOB1::CurMethod.Fixed = False;
        KOB1::CurMethod.Synch = True;
        // Makes the first scan send its slits and limits; without it only "$SC 1" would go out.
        KOB1::ScanSetupPending = True;
        // Has to follow the change of the two flags, because it is the scan-only kind that hides
        // the grid.
        LayOut();
        Start();
    }
    // Raw values 1000, 2000, ...: point k reads k.
    static std::vector<double> Ramp(int n)
    {
        // Since a reading is the raw value divided by 1000, each point carries its own number. A
        // lost, doubled or shifted point then shows at once as a wrong value at its index.
        std::vector<double> v;
        for (int k = 1; k <= n; ++k)
            v.push_back(1000.0 * k);
        return v;
    }
};

TEST_F(ScanTest, StoresItsPointsFromTheLowerLimit)
{
    dev->SetScanValues(Ramp(681));  // 360 to 700 nm, both included
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(dev->Received(), QByteArray("$SX 4.0\r$SM 4.0\r$MX 0\r$AL 360.0\r$AH 700.0\r$MX 1\r$AL 375.0\r"
                                          "$AH 715.0\r$MQ 0\r$MX 2\r$SC 1\r"));
    // 680 is the number of steps, (700 - 360) / 0.5. The points run to index 681, so a loop over
    // the scan has to go one further.
    EXPECT_EQ(KOB1::NumScanPoints, 680);
    EXPECT_EQ(KOB1::ScanY[1], 1.0f);
    EXPECT_EQ(KOB1::ScanY[680], 680.0f);
    EXPECT_EQ(KOB1::ScanY[681], 681.0f);  // the point at the upper limit
    EXPECT_EQ(KOB1::ScanY[682], 0.0f);    // the store holds the scan's points only
    // Drawn live as they came, then once more from the store.
    EXPECT_EQ(view.canvas.livePoints, 681);
    // The redraw replaces the live points instead of adding to them, otherwise twice as many would
    // be recorded.
    ASSERT_EQ(view.canvas.points.size(), 681u);
    EXPECT_EQ(view.canvas.points.front().x, 360.0f);
    EXPECT_EQ(view.canvas.points.back().x, 700.0f);
    EXPECT_EQ(view.canvas.points.front().colour, RGB(0, 0, 255));     // band 1
    EXPECT_EQ(view.canvas.points.back().colour, RGB(173, 147, 223));  // band 14
    EXPECT_TRUE(view.canvas.redrawMemory);
    EXPECT_EQ(view.canvas.left, 350.0f);
    EXPECT_EQ(view.canvas.width, 360.0f);
    // The plot stands at 1000 after a scan; it is not fitted to the data. For a maximum of 681 the
    // automatic height would have chosen 690.
    EXPECT_EQ(view.canvas.top, 1000.0f);
    EXPECT_EQ(view.canvas.height, -1000.0f);
    EXPECT_EQ(view.labels, (QStringList{"360.0", "700.0", "1000"}));
    EXPECT_FALSE(view.progressVisible);
    EXPECT_EQ(view.progress, 100.0f);
    EXPECT_EQ(view.status.Lines(), (QStringList{"Scanning:  Sample 7", "Maximum Synch Value: 681.000", kAll}));
    EXPECT_EQ(view.ButtonsShown(), QStringLiteral("ARCB"));
    EXPECT_EQ(view.focus, 1);  // Control had it; Accept takes it
    ExpectLineClean();
}

TEST_F(ScanTest, PointAtTheUpperLimitCountsForTheMaximum)
{
    // Only the last value differs, so a maximum of 9.000 can come from nowhere but point 681. A
    // search that stopped at NumScanPoints would report 1.000.
    std::vector<double> values(681, 1000);
    values.back() = 9000;  // at 700 nm
    dev->SetScanValues(values);
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(KOB1::NumScanPoints, 680);
    EXPECT_EQ(KOB1::ScanY[681], 9.0f);
    EXPECT_EQ(view.status.Line(2), QStringLiteral("Maximum Synch Value: 9.000"));
    ASSERT_FALSE(view.canvas.points.empty());
    EXPECT_EQ(view.canvas.points.back().x, 700.0f);
    EXPECT_EQ(view.canvas.points.back().y, 9.0f);
    ExpectLineClean();
}

TEST_F(ScanTest, PortThatCannotBeOpenedAgainTakesNoScan)
{
    // The instrument goes away between the set-up and the scan.
    ASSERT_TRUE(QFile::remove(folder.File(QStringLiteral("COM1"))));
    DanglingLink(1);
    // A mark in the store: if the failed attempt cleared or filled ScanY, it would be gone.
    KOB1::ScanY[1] = 77;
    sys.ExpectAnyMsgBox(kCommError, vbOK);
    EXPECT_FALSE(seq.RunSynchScan(QStringLiteral("Sample")));
    // Confirms that the announced message box was really shown, so the failure did not pass in
    // silence.
    sys.VerifyDone();
    EXPECT_FALSE(LS50.PortOpen());
    EXPECT_FALSE(dev->Received().contains("$SC"));
    EXPECT_EQ(view.status.Lines(), QStringList{"[I]nitialize Fluorimeter, [Q]uit Analysis."});
    EXPECT_EQ(view.ButtonsShown(), QString());
    EXPECT_FALSE(view.progressVisible);
    EXPECT_EQ(KOB1::ScanY[1], 77.0f);  // nothing of a scan was taken
    EXPECT_EQ(KOB1::CurExWl, -1.0f);   // nor the monochromators moved
}

TEST_F(ScanTest, MissingValueMarkIsSkipped)
{
    // 680 points and the mark together make the 681 values that a scan from 360 to 700 nm sends.
    std::vector<double> values = Ramp(680);
    values.insert(values.begin() + 9, -9999000);  // between the 9th and the 10th point
    dev->SetScanValues(values);
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(KOB1::ScanY[9], 9.0f);
    EXPECT_EQ(KOB1::ScanY[10], 10.0f);  // at 364.5 nm: the wavelength did not advance
    EXPECT_EQ(KOB1::ScanY[680], 680.0f);
    // The tenth point belongs at 360 + 9 * 0.5 nm. Had the mark taken up a step, it would stand at
    // 365.
    EXPECT_EQ(view.canvas.points[9].x, 364.5f);
    ExpectLineClean();
}

TEST_F(ScanTest, AllNegativeScanHasMaximumZero)
{
    // The values are stored with their sign, -5000 as -5, but the search for the maximum starts at
    // zero and so never reports less.
    dev->SetScanValues(std::vector<double>(681, -5000));
    seq.RunSynchScan(QStringLiteral("Control"));
    EXPECT_EQ(view.status.Line(1), QStringLiteral("Scanning:  Control"));
    EXPECT_EQ(view.status.Line(2), QStringLiteral("Maximum Synch Value: 0.000"));
    EXPECT_EQ(KOB1::ScanY[1], -5.0f);
}

TEST_F(ScanTest, StoreStopsAtItsCapacityAndTheRestIsRead)
{
    MethodRecord& m = KOB1::CurMethod;
    m.LowerLimit = 200;
    m.UpperLimit = 800;
    m.MonochromatorOffset = 20;
    m.ScanDataInterval = 0.25f;
    // The simulator has to step as the method says. 600 nm by 0.25 gives 2400 steps and 2401
    // points, well beyond the 1410 the store can take.
    dev->SetScanInterval(0.25);
    dev->SetScanValues(Ramp(2401));
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(KOB1::NumScanPoints, 2400);
    EXPECT_EQ(KOB1::ScanY[1410], 1410.0f);
    EXPECT_EQ(view.canvas.points.size(), 1410u);
    // The maximum covers stored points only: values up to 2401 still arrive, but they are read
    // just to empty the line.
    EXPECT_EQ(view.status.Line(2), QStringLiteral("Maximum Synch Value: 1410.000"));
    ExpectLineClean();
}

TEST_F(ScanTest, ScanOnlySetUpOnlyBeforeTheRunsFirstReading)
{
    seq.RunSynchScan(QStringLiteral("Sample"));
    // Puts the run past its first reading. The slits and limits set by the first scan are still in
    // force, so the second can go straight to "$SC".
    KOB1::ScanSetupPending = False;
    dev->ClearTranscript();
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(dev->Received(), QByteArray("$SC 1\r"));
}

struct AnswerCase {
    const char* name;
    bool pures;
    bool building;
    bool fixed;
    const char* buttons;
    // The button that gets the focus: 1 is Accept, and 3 is expected where Accept is not offered.
    int focus;
    const char* prompt;
};

// Uses a flat scan of 2500 raw, so the maximum is 2.500 in each case and only the buttons, the
// focus and the prompts vary.
class ScanAnswerTest : public ScanTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ScanAnswerTest, ButtonsAndPrompt)
{
    const AnswerCase c = GetParam();
    KOB1::PuresPending = c.pures ? True : False;
    KOB1::BuildingDBs = c.building ? True : False;
    KOB1::CurMethod.Fixed = c.fixed ? True : False;
    dev->SetScanValues(std::vector<double>(681, 2500));
    seq.RunSynchScan(QStringLiteral("Sample"));
    EXPECT_EQ(view.ButtonsShown(), QString::fromLatin1(c.buttons));
    EXPECT_EQ(view.focus, c.focus);
    // While databases are built the first line names a validation sample in place of the sample
    // number.
    EXPECT_EQ(view.status.Lines(),
              (QStringList{c.building ? "Scanning validation sample" : "Scanning:  Sample 7",
                           "Maximum Synch Value: 2.500", c.prompt}));
}

// The conditions rank in this order: a method that also reads fixed wavelengths asks only accept
// or reject, even while building; next, building takes Accept away, even with pures pending; then
// pures reduce the choice to accept or reject. With none of them the four buttons appear.
INSTANTIATE_TEST_SUITE_P(
    Situations, ScanAnswerTest,
    ::testing::Values(AnswerCase{"Pures", true, false, false, "AR", 1, "[A]ccept/[R]eject"},
                      AnswerCase{"AlsoFixed", false, false, true, "AR", 1, "[A]ccept/[R]eject"},
                      AnswerCase{"ScanOnly", false, false, false, "ARCB", 1, "[A]ccept/[R]eject/[C]ontrol/[B]lank"},
                      AnswerCase{"BuildingAlsoFixed", false, true, true, "AR", 1, "[A]ccept/[R]eject"},
                      AnswerCase{"BuildingScanOnly", true, true, false, "RCB", 3, "[R]eject/[C]ontrol/[B]lank"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanTest, TrayScanShowsOnlyTheMaximumAndClearsThePlot)
{
    KOB1::CurMethod.DeliveryMethod = 2;
    // Puts the buttons up beforehand, so that finding none afterwards proves the tray scan took
    // them down.
    view.SetAcceptButtons(false, true, true, true, true);
    seq.RunSynchScan(QStringLiteral("Blank"));
    EXPECT_EQ(view.status.Lines(), (QStringList{"Scanning:  Blank", "Maximum Synch Value: 1.000"}));
    EXPECT_EQ(view.ButtonsShown(), QString());
    EXPECT_TRUE(view.canvas.points.empty());
    // Only the drawing is cleared; the points stay in the store. The simulator's default of 1000
    // raw reads as 1.
    EXPECT_EQ(KOB1::ScanY[680], 1.0f);
}

// Faults of the scan: each asks for the scan again; the second time-out of
// one scan ends the program.
struct ScanFaultCase {
    const char* name;
    // A list, because one scan may go wrong twice, in its reply and then in its stream. The
    // command is added when the faults are injected, in the order given.
    std::vector<LS50Fault> faults;  // all for "$SC"
    int scans;                      // "$SC 1" sent
    const char* boxText;
    bool halts;
};

// Spoils the reply, the header or the stream of a scan and checks that the repeated scan is stored
// as if it were the first.
class ScanFaultTest : public ScanTest, public ::testing::WithParamInterface<ScanFaultCase> {};

TEST_P(ScanFaultTest, ScanIsRequestedAgain)
{
    const ScanFaultCase c = GetParam();
    KOB1::CurMethod.PrintResults = True;
    dev->SetScanValues(Ramp(681));
    for (const LS50Fault& f : c.faults)
        dev->Inject(f.For("$SC"));
    if (c.halts)
        sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    else if (*c.boxText)
        sys.ExpectMsgBox(kLS50Error, QString::fromLatin1(c.boxText), kBox, vbOK);
    if (c.halts) {
        EXPECT_THROW(seq.RunSynchScan(QStringLiteral("Sample")), ProgramEnded);
        EXPECT_EQ(sys.endDocs, 1);
    } else {
        seq.RunSynchScan(QStringLiteral("Sample"));
        // The repeat has to start again at index 1. Values kept from the broken attempt, up to 100
        // of them, would push the ramp along and make the drawing longer than 681 points.
        EXPECT_EQ(KOB1::ScanY[1], 1.0f);
        EXPECT_EQ(KOB1::ScanY[680], 680.0f);
        EXPECT_EQ(view.canvas.points.size(), 681u);
        ExpectLineClean();
    }
    EXPECT_EQ(Sends("$SC 1"), c.scans);
}

// An interim reply only prolongs the wait, so one scan is enough, while the other faults lead to a
// second request. Silence in the reply and silence in the stream go on the same count: one of each
// ends the program just as two broken streams do. Only an error status in the reply itself brings
// up a box; a bad status in the header is repeated without one.
INSTANTIATE_TEST_SUITE_P(
    Faults, ScanFaultTest,
    ::testing::Values(
        ScanFaultCase{"InterimReplyWaitsForTheNext", {LS50Fault::InterimFor(3)}, 1, "", false},
        ScanFaultCase{"ErrorReplyIsShown", {LS50Fault::WithStatus("0003")}, 2, "INVALID PARAMETER", false},
        ScanFaultCase{"SilentReply", {LS50Fault::Silent()}, 2, "", false},
        ScanFaultCase{"HeaderWithBadStatus",
                      {LS50Fault::RecordWithStatus("0009"), LS50Fault::StreamCutAfter(0)}, 2, "", false},
        ScanFaultCase{"HeaderWithBadStatusThenItsValues", {LS50Fault::RecordWithStatus("0009")}, 2, "", false},
        ScanFaultCase{"StreamFallsSilent", {LS50Fault::StreamCutAfter(100)}, 2, "", false},
        ScanFaultCase{"StreamFallsSilentTwice", {LS50Fault::StreamCutAfter(100).Times(2)}, 2, "", true},
        ScanFaultCase{"SilentReplyThenSilentStream",
                      {LS50Fault::Silent(), LS50Fault::StreamCutAfter(5).Times(-1)}, 2, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kobrix::test
