// The simulators themselves, from the program's side of the line: what each
// device accepts, refuses and streams.
#include "core/ls50_link.h"
#include "link_fixture.h"
#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"
#include "sim/ls50_sim.h"

namespace kobrix::test {
namespace {

using sim::DilutorSimulator;
using sim::LS50Simulator;

// Each test declares its simulator as a local in the test body, so the device is destroyed before
// `line`, which belongs to the fixture and lives until the test object goes.
class SimulatorTest : public LinkTest {
  protected:
    // The assertion returns from this helper alone, so after a failed opening the calling test
    // still runs on and reports further failures.
    void OpenPort(int port)
    {
        line.SetCommPort(Integer(port));
        ASSERT_TRUE(line.SetPortOpen(true)) << line.LastError().toStdString();
    }
    // Everything that arrives until `count` bytes are there.
    QByteArray Take(int count)
    {
        // The result of the wait is dropped on purpose: if too few bytes come, Take returns the
        // partial answer and the caller's comparison shows what did arrive.
        WaitUntil([&] { return line.InBufferCount() >= count; });
        // An input length of 0 makes Input return the whole buffer, so surplus bytes also end up
        // in the result and spoil the comparison.
        line.SetInputLen(0);
        return line.Input();
    }
    // Reads with the program's own field reader, which consumes the stream up to the delimiter.
    // The tests must therefore read fields in exactly the order the device sends them.
    QString Field(char delimiter) { return KOB1::ReadLS50Field(delimiter, line); }
    // The nine fields of a header record (after its DEL), up to its CR.
    QStringList HeaderFields()
    {
        Field(KOB1::DEL);
        QStringList header;
        // Eight fields end in a comma and the ninth in a CR, which gives indexes 0 to 8. A header
        // with another number of fields would shift everything read after it.
        for (int i = 0; i < 8; ++i)
            header << Field(',');
        header << Field('\r');
        return header;
    }

    SerialControl line;
};

// One command text, without its closing CR, and the four-digit status the device must answer.
struct ArgumentCase {
    const char* command;
    const char* status;
};

// The fixture base already brings in the gtest Test class, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class LS50ArgumentTest : public SimulatorTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(LS50ArgumentTest, StatusOfACommandText)
{
    const ArgumentCase c = GetParam();
    LS50Simulator dev(LS50Simulator::LS50B, TestOptions());
    Bring(dev, 1);
    OpenPort(1);
    line.Output(QByteArray(c.command) + '\r');
    EXPECT_EQ(Field('\r'), QString::fromLatin1(c.status)) << c.command;
}

// The table separates the kinds of refusal: 0003 for a number in the wrong form ("$SX 5" where
// "5.0" is taken), 0009 for a well-formed value that is not accepted ("$SX 25.0"), 0002 for an
// unknown command name, and 0006 for a broken frame such as a missing "$", lower case or no space.
// The required form depends on the command: "$AL 200" passes without a decimal point, while "$FW
// 2.0" fails because of one.
INSTANTIATE_TEST_SUITE_P(
    Texts, LS50ArgumentTest,
    ::testing::Values(ArgumentCase{"$SX 5.0", "0000"}, ArgumentCase{"$SX 5", "0003"},
                      ArgumentCase{"$SX 25.0", "0009"}, ArgumentCase{"$SM 20.0", "0000"},
                      ArgumentCase{"$GM 350.0,397.5", "0000"}, ArgumentCase{"$GM 350,397.5", "0003"},
                      ArgumentCase{"$GM 150.0,397.5", "0009"}, ArgumentCase{"$FW 2", "0000"},
                      ArgumentCase{"$FW 2.0", "0003"}, ArgumentCase{"$FW 9", "0009"},
                      ArgumentCase{"$PV -1", "0000"}, ArgumentCase{"$PV 820.0", "0003"},
                      ArgumentCase{"$SS 480", "0000"}, ArgumentCase{"$RD 1", "0003"},
                      ArgumentCase{"$RD 0.0", "0009"}, ArgumentCase{"$AL 200", "0000"},
                      ArgumentCase{"$AH 700.5", "0000"}, ArgumentCase{"$XX 1", "0002"},
                      ArgumentCase{"RE 0", "0006"}, ArgumentCase{"$re 0", "0006"},
                      ArgumentCase{"$RE0", "0006"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a name, so "$SX 5.0" becomes
        // "_SX_5_0". Two commands that differ in punctuation alone would get the same name and be
        // rejected as duplicates.
        std::string n;
        for (const char* p = info.param.command; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST_F(SimulatorTest, LS50NotesALineFeedAfterACommand)
{
    LS50Simulator dev(LS50Simulator::LS50, TestOptions());
    Bring(dev, 1);
    OpenPort(1);
    // The CR already ends the command, so it is answered normally; the LF behind it is what adds
    // the violation.
    line.Output("$RE 0\r\n");
    EXPECT_EQ(Field('\r'), QStringLiteral("0000"));
    EXPECT_EQ(dev.Violations().size(), 1);
}

TEST_F(SimulatorTest, LS50ScanStreamsAHeaderAndOneValuePerPoint)
{
    LS50Simulator dev(LS50Simulator::LS50B, TestOptions());
    dev.SetDefaultIntensity(2500);
    Bring(dev, 1);
    OpenPort(1);
    // The order matters: $AL and $AH apply to the axis chosen by the $MX before them. The limits
    // sent after "$MX 0" come back in the header as excitation, those after "$MX 1" as emission.
    for (const QByteArray& c : {QByteArray("$SS 1200"), QByteArray("$SX 5.0"), QByteArray("$SM 10.0"),
                                QByteArray("$MX 0"), QByteArray("$AL 360.0"), QByteArray("$AH 370.0"),
                                QByteArray("$MX 1"), QByteArray("$AL 380.0"), QByteArray("$AH 390.0"),
                                QByteArray("$MQ 0"), QByteArray("$MX 2"), QByteArray("$SC 1")}) {
        line.Output(c + '\r');
        // Reading each status before the next command keeps the stream aligned; the last one read
        // here is the first answer to "$SC 1", and the header follows it.
        ASSERT_EQ(Field('\r'), QStringLiteral("0000")) << c.toStdString();
    }
    const QStringList header = HeaderFields();
    EXPECT_EQ(Field('\r'), QStringLiteral("0000"));
    EXPECT_EQ(header[2], QStringLiteral("360.0"));  // excitation start
    EXPECT_EQ(header[3], QStringLiteral("380.0"));  // emission start
    EXPECT_EQ(header[5], QStringLiteral("5.0"));
    EXPECT_EQ(header[6], QStringLiteral("10.0"));
    // Both axes cover a span of 10; at the 0.5 in header[8] that is 20 intervals and so 21 points.
    EXPECT_EQ(header[7], QStringLiteral("21"));
    EXPECT_EQ(header[8], QStringLiteral("0.5"));
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(Field('\r'), QStringLiteral("2500")) << i;
    EXPECT_EQ(Field('\r'), KOB1::BadField);  // nothing more
    // Both axes end at their upper limits, which shows that the two moved together.
    EXPECT_EQ(dev.Snapshot().ex, 370);
    EXPECT_EQ(dev.Snapshot().em, 390);
}

TEST_F(SimulatorTest, LS50ReadsTheValuesGivenForTheNextReadingsThenTheIntensity)
{
    LS50Simulator dev(LS50Simulator::LS50B, TestOptions());
    dev.SetDefaultIntensity(2500);
    Bring(dev, 1);
    OpenPort(1);
    // Takes one whole reading off the line: status, header fields, value, closing status. It uses
    // EXPECT because gtest's fatal assertions cannot be used in a function that returns a value.
    auto read = [&] {
        line.Output("$RD 0.1\r");
        EXPECT_EQ(Field('\r'), QStringLiteral("0000"));
        Field(KOB1::DEL);
        for (int i = 0; i < 3; ++i)  // excitation, emission, the LS-50B's field
            Field(',');
        const QString value = Field('\r');
        // The closing status has to be consumed here, or the next reading would take it for its
        // own first answer.
        EXPECT_EQ(Field('\r'), QStringLiteral("0000"));
        return value;
    };
    // The first reading comes before any values are given and shows the default. Three more
    // against two given values show the fallback to 2500 once the list is used up.
    QStringList values{read()};
    dev.SetReadingValues({100, 12345.6});
    for (int i = 0; i < 3; ++i)
        values << read();
    EXPECT_EQ(values, (QStringList{"2500", "100", "12345.6", "2500"}));
}

TEST_F(SimulatorTest, LS50TimeDriveStreamsItsValues)
{
    LS50Simulator dev(LS50Simulator::LS50B, TestOptions());
    // Three values for five points: the list starts again from its beginning, so points 4 and 5
    // repeat the first two.
    dev.SetTimeDriveValues({100500, -9999000, 200000});
    Bring(dev, 1);
    OpenPort(1);
    for (const QByteArray& c : {QByteArray("$TI 0.5"), QByteArray("$RT 0.0"), QByteArray("$TD 5")}) {
        line.Output(c + '\r');
        ASSERT_EQ(Field('\r'), QStringLiteral("0000"));
    }
    const QStringList header = HeaderFields();
    EXPECT_EQ(header[7], QStringLiteral("5"));
    EXPECT_EQ(Field('\r'), QStringLiteral("0000"));
    QStringList values;
    for (int i = 0; i < 5; ++i)
        values << Field('\r');
    EXPECT_EQ(values, (QStringList{"100500", "-9999000", "200000", "100500", "-9999000"}));
}

TEST_F(SimulatorTest, AutosamplerRefusesPositionsOutsideItsRange)
{
    sim::AutosamplerSimulator dev(TestOptions());
    Bring(dev, 2);
    OpenPort(2);
    line.Output("SETM ABSPOS=303,10\r");
    // The count is the exact length of the expected reply with its CR. Waiting for fewer bytes
    // could return a cut-off answer.
    EXPECT_EQ(Take(20), QByteArray("ERROR: OUT OF RANGE\r"));
    line.Output("SET UP=1\r");
    EXPECT_EQ(Take(17), QByteArray("ERROR: ABOVE TOP\r"));
    line.Output("SETM ABSPOS=152.5,40\r");
    EXPECT_EQ(Take(3), QByteArray("OK\r"));
    line.Output("Status\r");
    EXPECT_EQ(Take(10), QByteArray("OK: READY\r"));
    // The coordinate is that of the accepted move; the refused 303 has left nothing behind.
    EXPECT_EQ(dev.Snapshot().x, 152.5);
}

TEST_F(SimulatorTest, DilutorAnswersGoodFramesOnly)
{
    DilutorSimulator dev(TestOptions());
    Bring(dev, 3);
    OpenPort(3);
    // A query with a wrong checksum: no answer, noted.
    line.Output(QByteArray::fromHex("FF0231315103FF"));
    // A command before the initialisation: ready with error 7.
    line.Output(QByteArray::fromHex("FF023131") + "IS10A0R" + char(0x03) +
                char(DilutorSimulator::Checksum(QByteArray("\x02" "11IS10A0R\x03"))));
    // The frame with the bad checksum got no reply, so these six bytes belong to the second frame.
    // Status 0x67 is ready (0x60) plus error 7, and the last byte is the XOR from 0x02 to 0x03:
    // 02^30^67^03 = 56.
    EXPECT_EQ(Take(6), QByteArray::fromHex("FF0230670356"));
    EXPECT_EQ(dev.Violations().size(), 1);
    // The bad frame is still recorded, marked as failing its checksum. The early command is
    // recorded too but is not a violation, hence two frames and one violation.
    ASSERT_EQ(dev.Frames().size(), 2);
    EXPECT_FALSE(dev.Frames()[0].checksumOK);
    // Nothing answers at address 2.
    line.Output(QByteArray::fromHex("FF0232315103") + char(0x02 ^ 0x32 ^ 0x31 ^ 0x51 ^ 0x03));
    // The initialisation is answered busy, then ready once it is done.
    line.Output(QByteArray::fromHex("FF0231315A520309"));
    // Had address 2 answered, its reply would stand here first. 0x40 is busy without an error.
    EXPECT_EQ(Take(6), QByteArray::fromHex("FF0230400371"));
    // The initialisation takes one device second from when it was taken,
    // which is before its busy answer arrived here.
    const double answered = dev.DeviceNow();
    // Counted in device time, not wall time. Starting from a moment after the initialisation
    // began, 1.5 seconds is longer than the one second it needs.
    WaitUntil([&] { return dev.DeviceNow() > answered + 1.5; });
    line.Output(QByteArray::fromHex("FF023131510350"));
    // Ready with no error: the initialisation has cleared the error 7 reported before.
    EXPECT_EQ(Take(6), QByteArray::fromHex("FF0230600351"));
}

// A command to a device that is still moving is refused with error 15 and
// noted; the motion goes on and the device answers its queries busy.
TEST_F(SimulatorTest, DilutorRefusesACommandWhileBusy)
{
    // The leading 0xFF stays outside the checksum, which runs from 0x02 through 0x03. The literal
    // is split because "\x0211" would be read as one long hex escape.
    const auto frame = [](const QByteArray& text) {
        const QByteArray body = QByteArray("\x02" "11") + text + char(0x03);
        return QByteArray(1, char(0xFF)) + body + char(DilutorSimulator::Checksum(body));
    };
    // Builds the expected answer: reply(0x40) is FF 02 30 40 03 71.
    const auto reply = [](unsigned char status) {
        const QByteArray body = QByteArray("\x02" "0") + char(status) + char(0x03);
        return QByteArray(1, char(0xFF)) + body + char(DilutorSimulator::Checksum(body));
    };
    DilutorSimulator dev(TestOptions());
    Bring(dev, 3);
    OpenPort(3);
    line.Output(frame("ZR"));
    ASSERT_EQ(Take(6), reply(0x40));
    // Each poll takes its whole reply before the next query goes out, so no stale answer is left
    // on the line when the motion starts.
    ASSERT_TRUE(WaitUntil([&] {
        line.Output(frame("Q"));
        return Take(6) == reply(0x60);
    }));
    // The slowest full stroke: minutes of device time.
    line.Output(frame("IS40A3000R"));
    EXPECT_EQ(Take(6), reply(0x40));
    line.Output(frame("IS10A0R"));
    // 0x4F is busy (0x40) plus error 15.
    EXPECT_EQ(Take(6), reply(0x4F));
    line.Output(frame("Q"));
    // The error belonged to the refused command alone; the next query sees plain busy again.
    EXPECT_EQ(Take(6), reply(0x40));
    EXPECT_EQ(dev.Violations(), QStringList{QStringLiteral("command while busy: \"IS10A0R\" to device 1")});
}

TEST_F(SimulatorTest, ADeviceCanRunInItsOwnProcess)
{
    LS50Simulator dev(LS50Simulator::LS50, TestOptions());
    // The link is made by hand, since this device is started as a process of its own. From here on
    // the test uses the program's opening and command cycle, with the port taken from the
    // preferences.
    ASSERT_TRUE(dev.LinkAs(folder.Path(), 1));
    ASSERT_TRUE(dev.StartProcess());
    KOB1::Prefs.FlComPort = 1;
    ASSERT_TRUE(KOB1::OpenLS50Port(line));
    KOB1::LS50CommandCycle(line, KOB1::LS50FreeRunCommand(), KOB1::LS50ReplyRule::Run);
    // The cycle's result is not looked at; the timeout counter staying at 0 is the evidence that
    // the other process answered.
    EXPECT_EQ(KOB1::LS50TimeoutCount, 0);
    dev.Stop();
}

}  // namespace
}  // namespace kobrix::test
