// The texts and frames the links put on the wire, byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/ls50_link.h"

namespace kobrix::test {
namespace {

// A row's name from its text: letters and digits kept, "-" as "m", "."
// as "p", anything else as "_"; "" as "Empty".
std::string RowName(const char* text)
{
    // GoogleTest accepts letters, digits and underscores in the name of a parameter row and wants
    // each name once per suite, so the command texts cannot be used as they are.
    std::string n;
    for (const char* p = text; *p; ++p) {
        // std::isalnum is undefined for negative values, which a plain char can have.
        const unsigned char c = static_cast<unsigned char>(*p);
        n += std::isalnum(c) ? char(c) : c == '-' ? 'm' : c == '.' ? 'p' : '_';
    }
    return n.empty() ? std::string("Empty") : n;
}

// One row: the pump's device number, the command text, and the expected frame as upper-case hex
// bytes with blanks between them. An empty hex text means that no frame is made.
struct FrameCase {
    Integer device;
    const char* command;
    const char* hex;
};

class PumpFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PumpFrameTest, BytesAndChecksum)
{
    const FrameCase c = GetParam();
    // The frame is FF 02, the device digit, "1", the command, 03 and a checksum, the XOR of the
    // bytes from 02 to 03. For device 1 and "Q": 02 ^ 31 ^ 31 ^ 51 ^ 03 = 50. Devices 0, 4 and -1
    // give an empty frame.
    EXPECT_EQ(CAVRO1::PumpFrame(c.device, QByteArray(c.command)).toHex(' ').toUpper(),
              QByteArray(c.hex));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PumpFrameTest,
    ::testing::Values(FrameCase{1, "ZR", "FF 02 31 31 5A 52 03 09"},
                      FrameCase{3, "Z4R", "FF 02 33 31 5A 34 52 03 3F"},
                      FrameCase{1, "Q", "FF 02 31 31 51 03 50"},
                      FrameCase{2, "Q", "FF 02 32 31 51 03 53"},
                      FrameCase{1, "", "FF 02 31 31 03 01"},
                      FrameCase{1, "IS10A 0R", "FF 02 31 31 49 53 31 30 41 20 30 52 03 19"},
                      FrameCase{0, "ZR", ""}, FrameCase{4, "ZR", ""}, FrameCase{-1, "Q", ""}),
    [](const auto& info) {
        // The device is part of the name because commands repeat: "Q" occurs for three devices.
        // Device -1 becomes "Devicem1_Q".
        return "Device" + RowName(std::to_string(info.param.device).c_str()) + "_" +
               RowName(info.param.command);
    });

TEST(PumpFrameTest, QueryIsTheFrameOfQ)
{
    EXPECT_EQ(CAVRO1::PumpQuery(3), CAVRO1::PumpFrame(3, "Q"));
}

// The text is already built when the table is made, so the test body merely compares it with the
// expected bytes.
struct TextCase {
    QByteArray text;
    const char* expected;
};

class LS50TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LS50TextTest, CommandText) { EXPECT_EQ(GetParam().text, QByteArray(GetParam().expected)); }

// Two number styles must be kept apart. Slits, monochromators, read times and the settable limits
// carry one decimal even for whole numbers, so 5 gives "5.0"; voltage, speed and the full-range
// limits do not, so 820 stays "820" while 650.5 keeps its fraction.
INSTANTIATE_TEST_SUITE_P(
    Commands, LS50TextTest,
    ::testing::Values(TextCase{KOB1::LS50FreeRunCommand(), "$RE 0"},
                      TextCase{KOB1::LS50FluorescenceCommand(), "$PH 0"},
                      TextCase{KOB1::LS50LampOnCommand(), "$ES 0"},
                      TextCase{KOB1::LS50FilterCommand(2), "$FW 2"},
                      TextCase{KOB1::LS50PMTVoltageCommand(820), "$PV 820"},
                      TextCase{KOB1::LS50PMTVoltageCommand(-1), "$PV -1"},
                      TextCase{KOB1::LS50PMTVoltageCommand(650.5f), "$PV 650.5"},
                      TextCase{KOB1::LS50ScanSpeedCommand(480), "$SS 480"},
                      TextCase{KOB1::LS50ExSlitCommand(5), "$SX 5.0"},
                      TextCase{KOB1::LS50EmSlitCommand(2.5f), "$SM 2.5"},
                      TextCase{KOB1::LS50MonochromatorsCommand(350, 397.5f), "$GM 350.0,397.5"},
                      TextCase{KOB1::LS50MonochromatorsCommand(-1, -1), "$GM -1.0,-1.0"},
                      TextCase{KOB1::LS50ReadCommand(1), "$RD 1.0"},
                      TextCase{KOB1::LS50ReadCommand(0.5f), "$RD 0.5"},
                      TextCase{KOB1::LS50MonochromatorCommand(2), "$MX 2"},
                      TextCase{KOB1::LS50LowerLimitCommand(360), "$AL 360.0"},
                      TextCase{KOB1::LS50UpperLimitCommand(720.5f), "$AH 720.5"},
                      TextCase{KOB1::LS50FullLowerLimitCommand(), "$AL 200"},
                      TextCase{KOB1::LS50FullUpperLimitCommand(900), "$AH 900"},
                      TextCase{KOB1::LS50QualifierCommand(), "$MQ 0"},
                      TextCase{KOB1::LS50ScanCommand(), "$SC 1"},
                      TextCase{KOB1::LS50TimeIntervalCommand(), "$TI 0.5"},
                      TextCase{KOB1::LS50ResponseTimeCommand(), "$RT 0.0"},
                      TextCase{KOB1::LS50TimeDriveCommand(240), "$TD 240"}),
    [](const auto& info) { return RowName(info.param.expected + 1); });  // without the "$"

TEST(LS50TextTest, ErrorTextsByRule)
{
    using KOB1::LS50ReplyRule;
    // The same reply code can be an error or not, depending on the rule: 0002 is passed over for
    // Run and IntensityCheck but reported for WaterCell. An empty text means that there is nothing
    // to report.
    EXPECT_EQ(KOB1::LS50ErrorText("0002", LS50ReplyRule::Run), QString());
    EXPECT_EQ(KOB1::LS50ErrorText("0002", LS50ReplyRule::IntensityCheck), QString());
    EXPECT_EQ(KOB1::LS50ErrorText("0002", LS50ReplyRule::WaterCell), QStringLiteral("UNRECOGNIZED COMMAND"));
    EXPECT_EQ(KOB1::LS50ErrorText("0013", LS50ReplyRule::Run), QStringLiteral("ORDINATE OVERFLOW"));
    EXPECT_EQ(KOB1::LS50ErrorText("0110", LS50ReplyRule::WaterCell), QString());
}

TEST(AutosamplerTextTest, MoveInPlainDecimal)
{
    // The comma separates the two coordinates, so fractions need a point. Whole numbers have no
    // decimals at all: 40 stays "40", not "40.0".
    EXPECT_EQ(KOB1::MoveCommand(152.5f, 40), QStringLiteral("SETM ABSPOS=152.5,40"));
    EXPECT_EQ(KOB1::MoveCommand(302, 0.25f), QStringLiteral("SETM ABSPOS=302,0.25"));
    EXPECT_EQ(KOB1::MoveCommand(-3, 181), QStringLiteral("SETM ABSPOS=-3,181"));
}

}  // namespace
}  // namespace kobrix::test
