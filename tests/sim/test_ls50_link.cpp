// The fluorimeter link against the LS-50 / LS-50B simulator on a
// pseudo-terminal: command texts as the instrument takes them, the three
// forms of the status-reply wait, time-outs, the record readers.
#include "core/ls50_link.h"
#include "sim/ls50_sim.h"
#include "link_fixture.h"

namespace kobrix::test {
namespace {

using sim::LS50Fault;
using sim::LS50Simulator;
using KOB1::LS50ReplyRule;

const QString kLS50Error = QStringLiteral("KOBRIX LS50 ERROR");
const QString kCommError = QStringLiteral("KOBRIX COMMUNICATION ERROR");
const QString kHalt = QStringLiteral("Communication with the fluorimeter has failed.  Program halted.");
constexpr int kBox = vbOKOnly + vbExclamation;

class LS50LinkTest : public LinkTest {
  protected:
    // The instrument on COM1, the program set to `prefsModel`, the port open.
    void Open(LS50Simulator::Model model = LS50Simulator::LS50B, int prefsModel = 2,
              double safety = kSafety)
    {
        dev = std::make_unique<LS50Simulator>(model, TestOptions(scale, safety));
        Bring(*dev, 1);
        KOB1::Prefs.FlComPort = 1;
        KOB1::Prefs.Fluorimeter = Integer(prefsModel);
        ASSERT_TRUE(KOB1::OpenLS50Port(LS50));
    }

    void Cycle(const QByteArray& command, LS50ReplyRule rule = LS50ReplyRule::Run)
    {
        KOB1::LS50CommandCycle(LS50, command, rule);
    }

    int Sends(const QByteArray& command) const { return int(dev->Commands().count(command)); }

    // The reading loop of the run and the intensity check: "$RD 1.0" and its
    // record, again while the record is bad (at most `most` times). Returns
    // the readings taken; `value` holds the last record's value.
    int ReadUntilGood(int most, QString& value)
    {
        QString ex, em;
        Flag bad = 0;
        int reads = 0;
        do {
            Cycle(KOB1::LS50ReadCommand(1));
            KOB1::ReadLS50Record(LS50, ex, em, value, bad);
            ++reads;
        } while (IsSet(bad) && reads < most);
        return reads;
    }

    std::unique_ptr<LS50Simulator> dev;
    SerialControl LS50;
};

// The link tests shorten the time-outs; the program's own are these.
TEST(LS50Timeouts, TheProgramWaits10sForAStatusReplyAnd30sInARecord)
{
    EXPECT_EQ(LinkTimeouts{}.statusReplyMs, 10000);
    EXPECT_EQ(LinkTimeouts{}.fieldSilenceMs, 30000);
    EXPECT_EQ(LinkTiming().statusReplyMs, 10000);  // outside a link test, as the program starts
    EXPECT_EQ(LinkTiming().fieldSilenceMs, 30000);
}

TEST_F(LS50LinkTest, SetUpCommandsAreTakenByTheInstrument)
{
    Open();
    const QList<QByteArray> commands = {
        KOB1::LS50FreeRunCommand(),
        KOB1::LS50FluorescenceCommand(),
        KOB1::LS50LampOnCommand(),
        KOB1::LS50FilterCommand(2),
        KOB1::LS50PMTVoltageCommand(820),
        KOB1::LS50ScanSpeedCommand(480),
        KOB1::LS50ExSlitCommand(5),
        KOB1::LS50EmSlitCommand(2.5f),
        KOB1::LS50MonochromatorsCommand(350, 397.5f),
        KOB1::LS50TimeIntervalCommand(),
        KOB1::LS50ResponseTimeCommand(),
    };
    for (const QByteArray& c : commands)
        Cycle(c);
    EXPECT_EQ(dev->Commands(), commands);
    const LS50Simulator::State s = dev->Snapshot();
    EXPECT_TRUE(s.freeRun);
    EXPECT_TRUE(s.lampOn);
    EXPECT_EQ(s.photometricMode, 0);
    EXPECT_EQ(s.filter, 2);
    EXPECT_EQ(s.pmtVoltage, 820);
    EXPECT_EQ(s.scanSpeed, 480);
    EXPECT_EQ(s.exSlit, 5.0);
    EXPECT_EQ(s.emSlit, 2.5);
    EXPECT_EQ(s.ex, 350.0);
    EXPECT_EQ(s.em, 397.5);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
    // The bytes on the wire: the text and CR, nothing else.
    EXPECT_TRUE(dev->Received().startsWith("$RE 0\r$PH 0\r$ES 0\r$FW 2\r$PV 820\r"));
}

TEST_F(LS50LinkTest, ScanLimitsAndDefaultVoltageAreTakenByTheInstrument)
{
    Open();
    for (const QByteArray& c :
         {KOB1::LS50PMTVoltageCommand(-1), KOB1::LS50MonochromatorCommand(0),
          KOB1::LS50LowerLimitCommand(360), KOB1::LS50UpperLimitCommand(700),
          KOB1::LS50MonochromatorCommand(1), KOB1::LS50LowerLimitCommand(360 + 20.5f),
          KOB1::LS50FullUpperLimitCommand(900), KOB1::LS50QualifierCommand(),
          KOB1::LS50MonochromatorCommand(2)})
        Cycle(c);
    const LS50Simulator::State s = dev->Snapshot();
    EXPECT_EQ(s.pmtVoltage, -1);
    EXPECT_EQ(s.lower[0], 360);
    EXPECT_EQ(s.upper[0], 700);
    EXPECT_EQ(s.lower[1], 380.5);
    EXPECT_EQ(s.upper[1], 900);
    EXPECT_EQ(s.monochromator, 2);
    EXPECT_EQ(Sends("$PV -1"), 1);
}

TEST_F(LS50LinkTest, StatusReplyInTwoPiecesIsReadOnceComplete)
{
    Open();
    dev->Inject(LS50Fault::SplitAt(2, 2.0));  // "00", 2 s, "00" CR LF
    KOB1::SendLS50Command(LS50, KOB1::LS50FreeRunCommand());
    EXPECT_FALSE(KOB1::WaitLS50Reply(LS50, LS50ReplyRule::Run));
    EXPECT_EQ(Sends("$RE 0"), 1);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
}

// "0110" then "0000": accepted when the "0000" comes within 10 s of the first
// wait, a time-out otherwise, even when the "0110" itself came late.
struct InterimCase {
    const char* name;
    double before;   // seconds before the "0110"
    double interim;  // seconds from the "0110" to the "0000"
    bool sendAgain;
};

class LS50InterimTest : public LS50LinkTest, public ::testing::WithParamInterface<InterimCase> {};

TEST_P(LS50InterimTest, TenSecondsRunFromTheFirstWait)
{
    const InterimCase c = GetParam();
    SetScale(0.1);  // 10 s = 1 s: a clear margin between 10 s and 11 s
    Open();
    dev->Inject(LS50Fault::Delayed(c.before));
    dev->Inject(LS50Fault::InterimFor(c.interim));
    KOB1::SendLS50Command(LS50, KOB1::LS50LampOnCommand());
    EXPECT_EQ(KOB1::WaitLS50Reply(LS50, LS50ReplyRule::Run), c.sendAgain);
    EXPECT_EQ(KOB1::LS50TimeoutCount, c.sendAgain ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Interim, LS50InterimTest,
                         ::testing::Values(InterimCase{"AcceptedAt5s", 0, 5, false},
                                           InterimCase{"TimeOutAt11s", 0, 11, true},
                                           InterimCase{"TimeOutAt6Plus6s", 6, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second time-out ends the program; a time-out left over from before
// (the run's set-up does not clear the count) makes the first one the second.
struct HaltCase {
    const char* name;
    LS50ReplyRule rule;
    Integer countBefore;
    int sendsBeforeHalt;
};

class LS50HaltTest : public LS50LinkTest, public ::testing::WithParamInterface<HaltCase> {};

TEST_P(LS50HaltTest, SecondTimeOutEndsTheProgram)
{
    const HaltCase c = GetParam();
    Open();
    dev->Inject(LS50Fault::Silent().Times(-1));
    KOB1::LS50TimeoutCount = c.countBefore;
    sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    EXPECT_THROW(Cycle(KOB1::LS50FilterCommand(3), c.rule), ProgramEnded);
    EXPECT_EQ(Sends("$FW 3"), c.sendsBeforeHalt);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Halt, LS50HaltTest,
                         ::testing::Values(HaltCase{"TwoTimeOutsOfOneCommand", LS50ReplyRule::Run, 0, 2},
                                           HaltCase{"OneLeftFromBefore", LS50ReplyRule::Run, 1, 1},
                                           HaltCase{"IntensityCheck", LS50ReplyRule::IntensityCheck, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LS50LinkTest, OneTimeOutSendsTheCommandAgain)
{
    Open();
    dev->Inject(LS50Fault::Silent());
    Cycle(KOB1::LS50ScanSpeedCommand(240));
    EXPECT_EQ(Sends("$SS 240"), 2);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 1);
}

// Error statuses in the run: the text (if the code has one), then the same
// command again at once.
struct ErrorCase {
    const char* code;
    const char* text;  // "" = no box
};

class LS50RunErrorTest : public LS50LinkTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LS50RunErrorTest, ShownThenSentAgain)
{
    const ErrorCase c = GetParam();
    Open();
    dev->Inject(LS50Fault::WithStatus(c.code));
    if (*c.text)
        sys.ExpectMsgBox(kLS50Error, QString::fromLatin1(c.text), kBox, vbOK);
    Cycle(KOB1::LS50ExSlitCommand(10));
    EXPECT_EQ(Sends("$SX 10.0"), 2);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, LS50RunErrorTest,
                         ::testing::Values(ErrorCase{"0003", "INVALID PARAMETER"},
                                           ErrorCase{"0006", "ILLEGAL CHARACTER"},
                                           ErrorCase{"0009", "VALUE OUT OF RANGE"},
                                           ErrorCase{"0013", "ORDINATE OVERFLOW"},
                                           ErrorCase{"0023", "OUTPUT BUFFER OVERFLOW"},
                                           ErrorCase{"0002", ""}, ErrorCase{"0042", ""}),
                         [](const auto& info) { return std::string("Code") + info.param.code; });

TEST_F(LS50LinkTest, GarbledOrCutStatusIsSentAgain)
{
    Open();
    dev->Inject(LS50Fault::Garbled(1, 'X'));  // "0X00"
    Cycle(KOB1::LS50FluorescenceCommand());
    EXPECT_EQ(Sends("$PH 0"), 2);
    // A reply cut to "00" is incomplete: the wait times out and sends again;
    // the "00" left in front of the next reply spoils that one too, and the
    // third send is accepted.
    dev->Inject(LS50Fault::Truncated(2));
    Cycle(KOB1::LS50LampOnCommand());
    EXPECT_EQ(Sends("$ES 0"), 3);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 1);
}

TEST_F(LS50LinkTest, IntensityCheckWaitsOnAfterAnErrorStatus)
{
    Open();
    dev->Inject(LS50Fault::WithStatus("0003"));
    sys.ExpectMsgBox(kLS50Error, QStringLiteral("INVALID PARAMETER"), kBox, vbOK);
    Cycle(KOB1::LS50ReadCommand(1), LS50ReplyRule::IntensityCheck);
    EXPECT_EQ(Sends("$RD 1.0"), 2);
    EXPECT_EQ(KOB1::LS50TimeoutCount, 1);  // the error ended in the time-out
}

TEST_F(LS50LinkTest, IntensityCheckTakesAFurtherReplyAfterAnError)
{
    Open();
    dev->Inject(LS50Fault::WithStatus("0009"));
    sys.ExpectMsgBox(kLS50Error, QStringLiteral("VALUE OUT OF RANGE"), kBox, vbOK);
    KOB1::SendLS50Command(LS50, KOB1::LS50FilterCommand(4));
    ASSERT_TRUE(WaitUntil([&] { return dev->Commands().size() == 1; }));
    dev->SendRaw("0000\r\n", 2.0);  // after the "0009", within the 10 s
    EXPECT_FALSE(KOB1::WaitLS50Reply(LS50, LS50ReplyRule::IntensityCheck));
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
}

TEST_F(LS50LinkTest, WaterCellFormTellsUnrecognisedAndResendsOnInterim)
{
    Open();
    dev->Inject(LS50Fault::WithStatus("0002"));
    sys.ExpectMsgBox(kLS50Error, QStringLiteral("UNRECOGNIZED COMMAND"), kBox, vbOK);
    Cycle(QByteArrayLiteral("$TI 0.5"), LS50ReplyRule::WaterCell);
    EXPECT_EQ(Sends("$TI 0.5"), 2);
    // "0110" asks for the command again, without a box.
    dev->Inject(LS50Fault::InterimFor(1.0));
    Cycle(QByteArrayLiteral("$RT 0.0"), LS50ReplyRule::WaterCell);
    EXPECT_EQ(Sends("$RT 0.0"), 2);
}

TEST_F(LS50LinkTest, WaterCellFormReadsASplitReplyWhole)
{
    Open();
    dev->Inject(LS50Fault::SplitAt(2, 2.0));
    Cycle(KOB1::LS50FilterCommand(2), LS50ReplyRule::WaterCell);
    EXPECT_EQ(Sends("$FW 2"), 1);
}

TEST_F(LS50LinkTest, WaterCellWaitOnALostLineEndsTheProgram)
{
    Open(LS50Simulator::LS50B, 2);
    dev->Inject(LS50Fault::Silent().Times(-1));
    dev->HangUpAfterReceiving(6);  // silent to "$FW 2", then the line goes
    sys.ExpectAnyMsgBox(kCommError, vbOK);  // the lost line
    sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    EXPECT_THROW(Cycle(KOB1::LS50FilterCommand(2), LS50ReplyRule::WaterCell), ProgramEnded);
    ASSERT_GE(sys.history.size(), 1u);
    EXPECT_TRUE(sys.history[0].text.startsWith(QStringLiteral("COM1 (")));
    EXPECT_TRUE(sys.history[0].text.contains(QStringLiteral("lost")));
}

// A reading: "$RD", its status, then the data record. The field count
// depends on the model; a record of the other model is never taken.
struct ModelCase {
    const char* name;
    LS50Simulator::Model instrument;
    int program;
    bool bad;
};

class LS50RecordModelTest : public LS50LinkTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(LS50RecordModelTest, FieldCountFollowsTheModel)
{
    const ModelCase c = GetParam();
    Open(c.instrument, c.program);
    dev->SetIntensity(350, 397.5, 12345);
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    Cycle(KOB1::LS50ReadCommand(1));
    QString ex, em, value;
    Flag bad = 0;
    KOB1::ReadLS50Record(LS50, ex, em, value, bad);
    EXPECT_EQ(IsSet(bad), c.bad);
    if (!c.bad) {
        EXPECT_EQ(ex, QStringLiteral("350.0"));
        EXPECT_EQ(em, QStringLiteral("397.5"));
        EXPECT_EQ(value, QStringLiteral("12345"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, LS50RecordModelTest,
    ::testing::Values(ModelCase{"LS50", LS50Simulator::LS50, 1, false},
                      ModelCase{"LS50B", LS50Simulator::LS50B, 2, false},
                      ModelCase{"LS50BReadAsLS50", LS50Simulator::LS50B, 1, true},
                      ModelCase{"LS50ReadAsLS50B", LS50Simulator::LS50, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LS50LinkTest, ARecordWhoseValueIsNoNumberIsBadAndReadAgain)
{
    Open(LS50Simulator::LS50, 1);
    dev->SetIntensity(350, 397.5, 4321);
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    dev->Inject(LS50Fault::OtherModelRecord().For("$RD"));  // once: three fields before the value
    QString value;
    EXPECT_EQ(ReadUntilGood(5, value), 2);
    EXPECT_EQ(value, QStringLiteral("4321"));
}

// The callers read a bad record again; records that keep coming back
// unusable end the program after the bound, with the text received.
struct UnusableCase {
    const char* name;
    LS50Simulator::Model instrument;
    int program;
    const char* received;
};

class LS50UnusableRecordsTest : public LS50LinkTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(LS50UnusableRecordsTest, EndTheProgramAfterTheBound)
{
    const UnusableCase c = GetParam();
    Open(c.instrument, c.program, 60);  // each record of the LS-50 waits out the 30 s
    dev->SetIntensity(350, 397.5, 12345);
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX LS50 RETURN ERROR"),
                     QStringLiteral("The fluorimeter's readings cannot be used: \"") + QString::fromLatin1(c.received) +
                         QStringLiteral("\".\rThe model chosen in Setup Fluorimeter may not match the instrument."),
                     kBox, vbOK);
    sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    QString value;
    EXPECT_THROW(ReadUntilGood(KOB1::MaxUnusableLS50Records + 1, value), ProgramEnded);
    EXPECT_EQ(Sends("$RD 1.0"), KOB1::MaxUnusableLS50Records);
}

INSTANTIATE_TEST_SUITE_P(
    Models, LS50UnusableRecordsTest,
    ::testing::Values(UnusableCase{"LS50BReadAsLS50", LS50Simulator::LS50B, 1, "350.0,397.5,1,12345 0000"},
                      UnusableCase{"LS50ReadAsLS50B", LS50Simulator::LS50, 2, "350.0,397.5,12345 0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LS50LinkTest, AGoodRecordEndsTheRowOfUnusableOnes)
{
    Open(LS50Simulator::LS50, 1);
    dev->SetIntensity(350, 397.5, 4321);
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dev->Inject(LS50Fault::OtherModelRecord().For("$RD").Times(KOB1::MaxUnusableLS50Records - 1));
        QString value;
        EXPECT_EQ(ReadUntilGood(KOB1::MaxUnusableLS50Records + 1, value), KOB1::MaxUnusableLS50Records);
        EXPECT_EQ(value, QStringLiteral("4321"));
    }
}

TEST_F(LS50LinkTest, RecordStatusOtherThan0000IsShownAndBad)
{
    Open();
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    dev->Inject(LS50Fault::RecordWithStatus("0009").For("$RD"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX LS50 RETURN ERROR"), QStringLiteral("<> 0000: 0009"), kBox,
                     vbOK);
    Cycle(KOB1::LS50ReadCommand(0.5f));
    QString ex, em, value;
    Flag bad = 0;
    KOB1::ReadLS50Record(LS50, ex, em, value, bad);
    EXPECT_TRUE(IsSet(bad));
}

TEST_F(LS50LinkTest, RecordWithALateLineFeedIsGoodAndTheNextReplyReadsClean)
{
    Open();
    dev->SetIntensity(350, 397.5, 777.5);
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    dev->Inject(LS50Fault::LateLineFeed(3.0).For("$RD"));
    Cycle(KOB1::LS50ReadCommand(1));
    QString ex, em, value;
    Flag bad = -1;
    KOB1::ReadLS50Record(LS50, ex, em, value, bad);
    EXPECT_FALSE(IsSet(bad));
    EXPECT_EQ(value, QStringLiteral("777.5"));
    Cycle(KOB1::LS50ReadCommand(1));  // the record's own LF may still be on its way
    KOB1::ReadLS50Record(LS50, ex, em, value, bad);
    EXPECT_FALSE(IsSet(bad));
    EXPECT_EQ(Sends("$RD 1.0"), 2);
}

TEST_F(LS50LinkTest, WrongEchoIsPassedOnForTheCallerToJudge)
{
    Open();
    Cycle(KOB1::LS50MonochromatorsCommand(350, 397.5f));
    dev->Inject(LS50Fault::WrongEchoBy(0, 0.16).For("$RD"));
    Cycle(KOB1::LS50ReadCommand(1));
    QString ex, em, value;
    Flag bad = -1;
    KOB1::ReadLS50Record(LS50, ex, em, value, bad);
    EXPECT_FALSE(IsSet(bad));
    EXPECT_EQ(ex, QStringLiteral("350.0"));
    EXPECT_EQ(em, QStringLiteral("397.66"));
}

TEST_F(LS50LinkTest, FieldReader)
{
    Open();
    // Silence: "Bad**" after the 30 s.
    EXPECT_EQ(KOB1::ReadLS50Field(',', LS50), KOB1::BadField);
    // A field arriving in pieces is put together; after CR its LF is dropped.
    dev->SendRaw("12");
    dev->SendRaw("3.5\r\nabc,", 1.0);
    EXPECT_EQ(KOB1::ReadLS50Field('\r', LS50), QStringLiteral("123.5"));
    EXPECT_EQ(KOB1::ReadLS50Field(',', LS50), QStringLiteral("abc"));
    // A line that chatters without its delimiter is no field.
    dev->SendRaw(QByteArray(300, '7'));
    EXPECT_EQ(KOB1::ReadLS50Field(',', LS50), KOB1::BadField);
}

TEST_F(LS50LinkTest, OpeningDropsWhatIsWaitingAndDrainEmptiesThePort)
{
    dev = std::make_unique<LS50Simulator>(LS50Simulator::LS50B, TestOptions());
    Bring(*dev, 1);
    dev->SendRaw("stale 0000\r\n");
    ASSERT_TRUE(WaitUntil([&] { return dev->Sent().size() == 12; }));
    KOB1::Prefs.FlComPort = 1;
    ASSERT_TRUE(KOB1::OpenLS50Port(LS50));
    EXPECT_EQ(LS50.InBufferCount(), 0);
    EXPECT_EQ(LS50.InputLen(), 1);

    dev->SendRaw("unasked");
    ASSERT_TRUE(WaitUntil([&] {
        LS50.WaitForInput(5);
        return LS50.InBufferCount() >= 7;
    }));
    KOB1::DrainLS50Input(LS50);
    EXPECT_EQ(LS50.InBufferCount(), 0);

    LS50.SetPortOpen(false);
    KOB1::DrainLS50Input(LS50);  // a closed port: nothing to do
}

struct OpenFailCase {
    const char* name;
    Integer port;
    bool dangling;
    const char* text;
};

class LS50OpenFailTest : public LS50LinkTest, public ::testing::WithParamInterface<OpenFailCase> {};

TEST_P(LS50OpenFailTest, ReportedInABox)
{
    const OpenFailCase c = GetParam();
    if (c.dangling)
        DanglingLink(c.port);
    KOB1::Prefs.FlComPort = c.port;
    sys.ExpectMsgBox(kCommError, QString::fromLatin1(c.text), kBox, vbOK);
    EXPECT_FALSE(KOB1::OpenLS50Port(LS50));
    EXPECT_FALSE(LS50.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, LS50OpenFailTest,
    ::testing::Values(
        OpenFailCase{"NumberTooHigh", 5, false, "COM5: there is no such port; the ports are COM1 to COM4."},
        OpenFailCase{"NumberZero", 0, false, "COM0: there is no such port; the ports are COM1 to COM4."},
        OpenFailCase{"MissingDevice", 3, true, "COM3 (/nonexistent/tty): the device does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LS50LinkTest, CommFailureHaltShowsTheMessageAndEnds)
{
    sys.ExpectMsgBox(kCommError, kHalt, kBox, vbOK);
    EXPECT_THROW(KOB1::CommFailureHalt(), ProgramEnded);
}

}  // namespace
}  // namespace kobrix::test
