// The intensity check: its entry rules, and its reads against the
// fluorimeter simulator: the set-up sent only after a change, the read
// repeated until the echo matches, the value in "0.000", and the bounded
// handling of an instrument that refuses or stays silent.
#include "checks/intensity.h"
#include "check_fixture.h"
#include "core/kob1.h"

namespace kobrix::test {
namespace {

using sim::LS50Fault;
using sim::LS50Simulator;

// The commands of a read with the load values, in sending order. The filter stands at index 3,
// where a test below replaces it, so keep that place when changing the list.
const QList<QByteArray> kFirstRead = {"$RE 0",   "$PH 0",   "$ES 0",   "$FW 2",           "$PV 820",
                                      "$SS 480", "$SX 5.0", "$SM 5.0", "$GM 350.0,398.0", "$RD 1.0"};

// Each test gets a new object, so its check starts with the load values and marked as changed: the
// first Read sends the whole set-up unless the entry is refused.
class IntensityTest : public CheckTest {
  protected:
    // One read with the fixture's port and panels. The text in pmt counts only while selected is
    // true; with false the instrument's default voltage, -1, is sent. Why an entry was refused is
    // left in the refusal member.
    IntensityCheck::Outcome Read(bool selected = true, const QString& pmt = QStringLiteral("820"))
    {
        return check.ReadSample(LS50, panels, selected, pmt, &refusal);
    }

    IntensityCheck check;
    EntryRefusal refusal;
};

TEST_F(IntensityTest, SetUpOnlyWhenASettingChangedThenTheRead)
{
    Bring();
    dev->SetIntensity(350, 398, 12345);
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    EXPECT_EQ(NewCommands(), kFirstRead);
    // The instrument's number is divided by 1000 and shown with three decimals: 12345 gives
    // 12.345.
    EXPECT_EQ(panels.Line(1), QStringLiteral("12.345"));
    // The value is shown with the clear flag, so the progress texts are gone from the panel. The
    // shown list still holds them, because clearing does not touch it.
    EXPECT_EQ(panels.status.size(), 1u);
    // Twelve texts: the opening one, one for each of the ten commands, and the value.
    EXPECT_EQ(panels.shown,
              (std::vector<QString>{
                  "Setting-up Instrument...Please Wait", "Setting-up Instrument...Set Free Run Mode",
                  "Setting-up Instrument...Set Fluorescence Mode", "Setting-up Instrument...Turn Lamp On",
                  "Setting-up Instrument...Set Filter", "Setting-up Instrument...Set PMT Voltage",
                  "Setting-up Instrument...Set Scan Speed", "Setting Excitation Slit", "Setting Emission Slit",
                  "Setting Monochromators", "Reading Sample", "12.345"}));
    EXPECT_EQ(sys.doEvents, 1);  // once, after the port opened for the set-up
    EXPECT_FALSE(sys.busy);
    EXPECT_FALSE(LS50.PortOpen());

    // Nothing changed: the read alone.
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    EXPECT_EQ(NewCommands(), QList<QByteArray>{"$RD 1.0"});
    // Still 1: the read without a set-up let no events through.
    EXPECT_EQ(sys.doEvents, 1);

    // Another filter: the whole set-up with it.
    check.FilterClick(4);
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    QList<QByteArray> expected = kFirstRead;
    expected[3] = "$FW 4";
    EXPECT_EQ(NewCommands(), expected);

    // The default voltage.
    check.VoltageClick(kVoltageDefault, QStringLiteral("820"));
    // The text 820 is passed here too but has no effect, as selected is false.
    ASSERT_EQ(Read(false, QStringLiteral("820")), IntensityCheck::Outcome::Shown);
    const QList<QByteArray> sent = NewCommands();
    EXPECT_EQ(sent.size(), 10);
    EXPECT_TRUE(sent.contains("$PV -1"));
    EXPECT_EQ(dev->Snapshot().pmtVoltage, -1);

    // A voltage typed while "Selected" is chosen is read at the read.
    check.VoltageClick(kVoltageSelected, QStringLiteral("820"));
    // This handler gets no text. It only marks the set-up as due, and ReadSample takes the number
    // from its own argument, so 700 is sent although the click before it carried 820.
    check.PMTVoltageChange();
    ASSERT_EQ(Read(true, QStringLiteral("700")), IntensityCheck::Outcome::Shown);
    EXPECT_TRUE(NewCommands().contains("$PV 700"));
    // The simulator gathers violations over its whole life, so this one look covers all five reads
    // above.
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join(QLatin1Char('\n')).toStdString();
}

TEST_F(IntensityTest, EmissionTypedAsHalvesGoesToTheEvenNeighbour)
{
    Bring();
    // Plain rounding up would turn 396.5 into 397; the two cases together show that a half goes to
    // the even number in both directions. Each entry also marks a change, without which $GM would
    // not be sent again.
    for (const auto& [text, sent] : {std::pair{"397.5", "$GM 350.0,398.0"}, std::pair{"396.5", "$GM 350.0,396.0"}}) {
        EXPECT_FALSE(check.EmWlChange(QString::fromLatin1(text)).Refused());
        ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown) << text;
        EXPECT_TRUE(NewCommands().contains(sent)) << text;
    }
}

struct ModelCase {
    // Becomes the end of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* name;
    LS50Simulator::Model model;
};

// Joins the simulator set-up of IntensityTest with a model as parameter; Bring puts the same model
// into the preferences.
class IntensityModelTest : public IntensityTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(IntensityModelTest, RecordOfTheModelIsRead)
{
    Bring(GetParam().model);
    // Has a decimal so that more digits come in than are shown: 98765.4 becomes 98.7654 and then
    // "98.765".
    dev->SetIntensity(350, 398, 98765.4);
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    EXPECT_EQ(panels.Line(1), QStringLiteral("98.765"));
    // A single send means that the echoed wavelengths matched at the first reply; a record read
    // wrongly would cause repeats.
    EXPECT_EQ(Sends("$RD 1.0"), 1);
}

// Add a model here to run the same read against it.
INSTANTIATE_TEST_SUITE_P(Models, IntensityModelTest,
                         ::testing::Values(ModelCase{"LS50", LS50Simulator::LS50},
                                           ModelCase{"LS50B", LS50Simulator::LS50B}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box handlers: the variable, or the message with the value kept.
struct EntryCase {
    const char* name;
    // The test compares this with ExWl and EmSl and treats anything else as the read time, so a
    // new box name needs its own branch there.
    const char* box;  // "ExWl", "EmSl", "RdTime"
    const char* text;
    // For a refused entry this is the load value, for example 350 for ExWl, since a refusal leaves
    // the variable alone.
    double value;        // the variable afterwards
    const char* message;  // "" = taken
};

// Needs neither simulator nor port, because the handlers work on the text and the settings alone.
class IntensityEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(IntensityEntryTest, TakenOrRefused)
{
    const EntryCase c = GetParam();
    IntensityCheck check;
    // A new check starts out as changed. Only after this reset does the last expectation show that
    // the handler set the mark.
    check.changed = false;
    const QString text = QString::fromLatin1(c.text);
    const std::string box = c.box;
    EntryRefusal r;
    double value = 0;
    if (box == "ExWl") {
        r = check.ExWlChange(text);
        value = check.settings.ExWl;
    } else if (box == "EmSl") {
        r = check.EmSlChange(text);
        value = check.settings.EmSl;
    } else {
        r = check.RdTimeChange(text);
        value = check.settings.RdTime;
    }
    EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    // Compared as floats because the read time is held as one, and 0.05 has no exact binary form.
    EXPECT_FLOAT_EQ(float(value), float(c.value));
    // Holds for the refused cases too: a handler marks the change even when it keeps the old
    // value.
    EXPECT_TRUE(check.changed);
}

// Empty text is where the boxes differ: -1 for a wavelength, a refusal for the read time. The
// number 70000 is refused like text, because it does not fit the Integer setting, and "35o" ends
// in a letter.
INSTANTIATE_TEST_SUITE_P(
    Boxes, IntensityEntryTest,
    ::testing::Values(EntryCase{"WholeNumber", "ExWl", "360", 360, ""},
                      EntryCase{"HalfUpToEven", "ExWl", "397.5", 398, ""},
                      EntryCase{"HalfDownToEven", "ExWl", "396.5", 396, ""},
                      EntryCase{"EmptyIsMinusOne", "ExWl", "", -1, ""},
                      EntryCase{"TextKeepsTheValue", "ExWl", "35o", 350,
                                "Non-numeric entry.  Please try again."},
                      EntryCase{"BeyondAnIntegerRefused", "EmSl", "70000", 5,
                                "Non-numeric entry.  Please try again."},
                      EntryCase{"ReadTimeAsTyped", "RdTime", "0.05", 0.05, ""},
                      EntryCase{"ReadTimeEmptyRefused", "RdTime", "", 1,
                                "Answer must be numeric.  Please try again."},
                      EntryCase{"ReadTimeTextRefused", "RdTime", "1s", 1,
                                "Answer must be numeric.  Please try again."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntensityTest, AVoltageThatIsNoNumberIsRefusedAndNothingSent)
{
    Bring();
    // The voltage is checked before anything is sent, so a refusal leaves both the instrument and
    // the stored 820 as they were.
    EXPECT_EQ(Read(true, QStringLiteral("8x0")), IntensityCheck::Outcome::Refused);
    EXPECT_EQ(refusal.message, QStringLiteral("Non-numeric entry.  Please try again."));
    EXPECT_TRUE(dev->Commands().isEmpty());
    EXPECT_EQ(check.settings.Voltage, 820);
    EXPECT_FALSE(sys.busy);
}

TEST_F(IntensityTest, AnErrorStatusOnceIsShownAndTheCommandSentAgain)
{
    Bring();
    // Without Times the fault strikes once, so the second $FW is accepted and the set-up goes on
    // from there.
    dev->Inject(LS50Fault::WithStatus("0009").For("$FW"));
    sys.ExpectMsgBox(kLS50Error, QStringLiteral("VALUE OUT OF RANGE"), kBox, vbOK);
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    EXPECT_EQ(Sends("$FW 2"), 2);
    // A refusal is an answer, so it does not count as a time-out.
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
}

TEST_F(IntensityTest, AnInstrumentThatKeepsRefusingStopsTheReadNotTheProgram)
{
    Bring();
    // With -1 the fault stays until ClearFaults is called.
    dev->Inject(LS50Fault::WithStatus("0009").For("$RD").Times(-1));
    // Each refusal shows its own box, and the one that names the command follows after the last of
    // them. The boxes are queued in that order.
    for (int i = 0; i < kMaxRefusals; ++i)
        sys.ExpectMsgBox(kLS50Error, QStringLiteral("VALUE OUT OF RANGE"), kBox, vbOK);
    sys.ExpectMsgBox(kLS50Error,
                     QStringLiteral("The fluorimeter keeps refusing \"$RD 1.0\".  The read has been stopped."),
                     kBox, vbOK);
    EXPECT_EQ(Read(), IntensityCheck::Outcome::Stopped);
    EXPECT_EQ(Sends("$RD 1.0"), kMaxRefusals);
    EXPECT_FALSE(sys.ended);
    EXPECT_TRUE(panels.status.empty());
    EXPECT_FALSE(LS50.PortOpen());
    EXPECT_FALSE(sys.busy);
    EXPECT_FALSE(check.changed);  // the set-up went through

    // The window stays; the next read works once the instrument does.
    dev->ClearFaults();
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    // Sends counts from the start of the test, so one more than before means one send in the
    // second read.
    EXPECT_EQ(Sends("$RD 1.0"), kMaxRefusals + 1);
}

TEST_F(IntensityTest, ARefusedSetUpIsSentWholeAtTheNextRead)
{
    Bring();
    // The fault is used up exactly when the first read gives up, so the second read meets a
    // working instrument without ClearFaults.
    dev->Inject(LS50Fault::WithStatus("0003").For("$SS").Times(kMaxRefusals));
    for (int i = 0; i < kMaxRefusals; ++i)
        sys.ExpectMsgBox(kLS50Error, QStringLiteral("INVALID PARAMETER"), kBox, vbOK);
    // The wording of this last box is checked in the test above.
    sys.ExpectAnyMsgBox(kLS50Error, vbOK);
    EXPECT_EQ(Read(), IntensityCheck::Outcome::Stopped);
    // The mark is cleared only by a set-up that went through whole. Clearing it earlier would let
    // the next read run with half the settings.
    EXPECT_TRUE(check.changed);
    EXPECT_EQ(Sends("$RD 1.0"), 0);
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    // The second read began again at the first command and did not resume at $SS.
    EXPECT_EQ(Sends("$RE 0"), 2);
}

TEST_F(IntensityTest, ASilentInstrumentEndsTheProgramAtTheSecondTimeOut)
{
    Bring();
    dev->Inject(LS50Fault::Silent().For("$RD").Times(-1));
    sys.ExpectMsgBox(kCommError, QStringLiteral("Communication with the fluorimeter has failed.  Program halted."),
                     kBox, vbOK);
    // The end of the program arrives as an exception, which lets the test go on and look at what
    // was left behind.
    EXPECT_THROW(Read(), ProgramEnded);
    // The first time-out leads to one repeat, the second to the end.
    EXPECT_EQ(Sends("$RD 1.0"), 2);
    // The way out still gives the pointer and the port back.
    EXPECT_FALSE(sys.busy);
    EXPECT_FALSE(LS50.PortOpen());
}

TEST_F(IntensityTest, AnEchoThatNeverMatchesStopsTheReadAfterBoundedRepeats)
{
    Bring();
    // Every reply is well formed, but one echoed wavelength is 1 nm off. The command is thus
    // accepted each time, and kMaxReadings sets the limit here instead of kMaxRefusals.
    dev->Inject(LS50Fault::WrongEchoBy(0, 1).For("$RD").Times(-1));
    sys.ExpectMsgBox(kLS50Error,
                     QStringLiteral("No good reading at excitation 350 nm and emission 398 nm came from the "
                                    "fluorimeter.  The read has been stopped."),
                     kBox, vbOK);
    EXPECT_EQ(Read(), IntensityCheck::Outcome::Stopped);
    EXPECT_EQ(Sends("$RD 1.0"), kMaxReadings);
}

TEST_F(IntensityTest, AWrongEchoIsReadAgain)
{
    Bring();
    dev->SetIntensity(350, 398, 500);
    // Half a nanometre is enough for a reading to be thrown away. The fault strikes once, so the
    // second reading is the one shown.
    dev->Inject(LS50Fault::WrongEchoBy(0.5, 0).For("$RD"));
    ASSERT_EQ(Read(), IntensityCheck::Outcome::Shown);
    EXPECT_EQ(Sends("$RD 1.0"), 2);
    EXPECT_EQ(panels.Line(1), QStringLiteral("0.500"));
}

}  // namespace
}  // namespace kobrix::test
