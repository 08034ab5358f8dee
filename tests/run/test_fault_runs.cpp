// Whole cuvette runs through the run window that meet a fluorimeter fault
// after a few readings are stored: what the analyst is shown, whether the
// program ends, and the run's files afterwards, byte for byte.
#include <functional>
#include <vector>

#include "core/ls50_link.h"
#include "sampling_fixture.h"
#include "support/qstring_print.h"

using namespace kobrix;
using namespace kobrix::test;
using sim::LS50Fault;
using sim::LS50Simulator;

namespace {

const QString kCommError = QStringLiteral("KOBRIX COMMUNICATION ERROR");
const QString kHalt = QStringLiteral("Communication with the fluorimeter has failed.  Program halted.");
const QString kLS50Error = QStringLiteral("KOBRIX LS50 ERROR");
const QString kReturnError = QStringLiteral("KOBRIX LS50 RETURN ERROR");
// The %1 takes the record as it was received with its closing status, for example
// "350.0,397.5,1,12345.6 0000". The CR is the line break inside the box.
const QString kUnusable = QStringLiteral("The fluorimeter's readings cannot be used: \"%1\".\r"
                                         "The model chosen in Setup Fluorimeter may not match the instrument.");

// The answer of "$RD" as the simulator sends it: the status reply (6 bytes),
// then the record (DEL, "350.0,397.5,", on the LS-50B "1,", the value).
constexpr int kRecordAt = 6;
// 6 + 1 + 12 + 2 = 21, counted from 0, so kValueAt + 1 is the second digit and garbling it turns
// "12345.6" into "1X345.6". The last 2 stands for the "1," of the LS-50B; without it the value
// would start at 19.
constexpr int kValueAt = kRecordAt + 1 + 12 + 2;
// The answer of "$SC 1" over 360 to 365 nm: the status reply, the header
// record (DEL, "2.10,0,360.0,375.0,480.0,4.0,4.0,11,0.5", CR LF, "0000" CR
// LF), then the values, "12345.6" CR LF each.
constexpr int kStreamAt = 6 + 1 + 39 + 2 + 6;
// The stream starts at 6 + 1 + 39 + 2 + 6 = 54, so value n, counted from 0, starts at 54 + 9n. If
// the header's text changes length, the faults placed by kStreamAt land on other bytes.
constexpr int kValueBytes = 9;

// Buttons and answer are not kept here, because the test expects the same OK-only exclamation box
// for all of them.
struct Box {
    QString title;
    QString text;
};

// One row of the table. An empty list of boxes means that the program gets over the fault without
// telling the analyst, and an unexpected box is then a failure too.
struct FaultRun {
    // Also becomes the last part of the GoogleTest name, so it must be unique in the table and
    // hold nothing but letters, digits and underscores.
    const char* name;
    bool scan;                   // a scan-only method, else fixed wavelengths only
    LS50Simulator::Model model;  // the instrument, and the model chosen in the preferences
    std::function<void(LS50Simulator&)> fault;  // met by the next reading
    std::vector<Box> boxes;      // shown while that reading meets it, in order
    // A row that ends needs at least one box: its panel is captured while the last box is up, and
    // without a box it would stay empty.
    bool ends;                   // the program ends after the last box
    QStringList panel;           // the status panel at the last box, or once the reading is on screen
};

// Fixed records of both colours; the stored readings of every run.
QByteArray FixLine(const char* head) { return QByteArray(head) + "\t12.346\t12.346\r"; }
// Ten cells, with a space on both sides of the number, follow the head and one more space, so two
// spaces stand between neighbouring numbers.
QByteArray ScanLine(const char* head) { return QByteArray(head) + " " + QByteArray(" 12.3456 ").repeated(10) + "\r"; }
// The .FIX file holds the reading 12.3456 rounded to three places. The comment is a further field
// behind a tab, and a line without a comment has no trailing tab.
const QByteArray kStoredFix = FixLine("S1") + "S2\t12.346\t12.346\tlot 4\r";
// The control goes to its own file with four decimals, date and time. It is numbered 3 after two
// samples but does not use the number up: the next sample stored is S3 as well.
const QByteArray kStoredCtl = "C3\t 12.3456 \t 12.3456 \t02-03-2004\t05:06:07\r";
const QByteArray kStoredSyn = ScanLine("S1") + ScanLine("S2");

const QStringList kFixedAnswer{QStringLiteral("Enter Comments NOW if needed"),
                               QStringLiteral("[A]ccept/[R]eject/[C]ontrol/[B]lank")};
// The scan after two stored ones is Sample 3, and the maximum 12.3456 is shown to three places.
const QStringList kScanAnswer{QStringLiteral("Scanning:  Sample 3"), QStringLiteral("Maximum Synch Value: 12.346"),
                              QStringLiteral("[A]ccept/[R]eject/[C]ontrol/[B]lank")};
// What the panel still shows when a fixed reading fails for good, since no answer came to replace
// it.
const QStringList kReading{QStringLiteral("Reading Sample")};

class FaultRunBase : public SamplingTest {
  protected:
    // The stored readings: two samples (the second with a comment) and a
    // control with fixed wavelengths; two scanned samples with a scan.
    void StoreReadings(bool scan)
    {
        // The method must be set and the run window open before this. No fault may be waiting yet,
        // because no message box is expected here and the stored bytes must be the constants
        // above.
        Init();
        Read();
        Key('a');
        Read();
        if (!scan)
            S().Comment_Box->setText(QStringLiteral("lot 4"));
        // The comment has to be typed before this key: accepting stores the reading together with
        // what the box holds at that moment.
        Key('a');
        if (!scan) {
            Read();
            // The third reading is stored as a control, so it adds a line to the .CTL file and
            // none to the .FIX file.
            Key('c');
        }
        sys.VerifyDone();
    }
};

class FaultRunTest : public FaultRunBase, public ::testing::WithParamInterface<FaultRun> {};

// Stores readings, sets the fault, and takes one more reading. Either the program ends and the
// files hold just the earlier readings, or it recovers and two further readings are stored behind
// them.
TEST_P(FaultRunTest, NoStoredReadingIsLost)
{
    const FaultRun& c = GetParam();
    SetMethod(!c.scan, c.scan, false, 1);
    KOB1::CurMethod.PrintResults = True;
    // The simulator and the preference below are set from the same field, so the two agree at the
    // start. A mismatch of models comes from the fault itself, through OtherModelRecord.
    model = c.model;
    Open();
    KOB1::Prefs.Fluorimeter = Integer(c.model);
    const char* data = c.scan ? "SYN" : "FIX";
    // Taken before the first reading, so the closing comparison can be header plus records, byte
    // for byte, without spelling the header out.
    const QByteArray header = File(data);
    const QByteArray ctlHeader = c.scan ? QByteArray() : File("CTL");
    StoreReadings(c.scan);
    // Lines printed for the stored readings are left out of the count at the end.
    const size_t printed = sys.printed.size();

    // Set after the stored readings, so that it strikes the third sample in either kind of run.
    c.fault(*dev);
    QStringList panel;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
        const bool last = i + 1 == c.boxes.size();
        // The boxes are queued before Read(), which is where they come up. The panel is copied
        // inside the last box's callback because in a run that ends Read() throws and does not
        // return to a live window.
        sys.ExpectMsgBox(c.boxes[i].title, c.boxes[i].text, vbOKOnly | vbExclamation, vbOK,
                         [&panel, last](const ScriptedPlatform::Interaction&) {
                             if (last)
                                 panel = S().StatusLines();
                         });
    }
    QByteArray records = c.scan ? kStoredSyn : kStoredFix;
    if (c.ends) {
        // The end of the program reaches the test as an exception thrown out of Read(), so the
        // checks below see the state left at that point.
        EXPECT_THROW(Read(), ProgramEnded);
        sys.VerifyDone();
        EXPECT_TRUE(sys.ended);
        EXPECT_EQ(sys.endDocs, 1);  // the results printed so far leave the printer
        EXPECT_EQ(panel, c.panel);
    } else {
        Read();
        sys.VerifyDone();
        EXPECT_FALSE(sys.ended);
        EXPECT_EQ(S().StatusLines(), c.panel);
        // All four answers are offered again, as after a reading that met no fault.
        EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
        Key('a');  // the reading met by the fault
        // Drops whatever is left of a fault set for several answers, so the fourth sample is read
        // over an undisturbed line.
        dev->ClearFaults();
        Read();
        Key('a');  // and the next one: the line is clean again
        sys.VerifyDone();
        records += c.scan ? ScanLine("S3") + ScanLine("S4") : FixLine("S3") + FixLine("S4");
        // The run goes on, so its print document stays open.
        EXPECT_EQ(sys.endDocs, 0);
    }
    // Catches a lost or altered line as well as a half-written or doubled one for the reading that
    // met the fault.
    EXPECT_EQ(File(data), header + records);
    if (!c.scan) {
        EXPECT_EQ(File("CTL"), ctlHeader + kStoredCtl);
    }
    // Two lines are due when S3 and S4 are accepted with fixed wavelengths. An ended run stores
    // nothing more, and accepted scans print no result line.
    EXPECT_EQ(sys.printed.size() - printed, c.ends || c.scan ? 0u : 2u);
    EXPECT_TRUE(dev->Violations().isEmpty()) << dev->Violations().join('\n').toStdString();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultRun. Without it a failing row would be shown as raw bytes.
void PrintTo(const FaultRun& c, std::ostream* os) { *os << c.name; }

const auto B = LS50Simulator::LS50B;
const auto L = LS50Simulator::LS50;

// A command is sent up to five times. Status 0023 four times gives four boxes and the fifth answer
// is used; 0009 every time gives five boxes, the "refused 5 times in a row" box and the halt,
// seven in all. Status 0002 has no box for the single refusal, so two remain. Garbled, split or
// late answers are overcome silently. Times(-1) keeps a fault in force for good, which is what the
// rows that end the program need, apart from those where the line hangs up.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultRunTest,
    ::testing::Values(
        // ---- fixed wavelengths
        FaultRun{"SilentOnceIsSentAgain", false, B, [](LS50Simulator& d) { d.Inject(LS50Fault::Silent().For("$RD")); },
                 {}, false, kFixedAnswer},
        FaultRun{"SilentFluorimeterEndsTheProgram", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Silent().Times(-1)); }, {{kCommError, kHalt}}, true,
                 kReading},
        FaultRun{"StatusReplyInTwoPieces", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::SplitAt(2, 1).For("$RD").Times(2)); }, {}, false,
                 kFixedAnswer},
        FaultRun{"StatusReplyInPiecesPastTheTimeOut", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::SplitAt(2, 15).For("$RD")); }, {}, false,
                 kFixedAnswer},
        FaultRun{"RecordInTwoPieces", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::SplitAt(kValueAt + 2, 1).For("$RD").Times(2)); }, {},
                 false, kFixedAnswer},
        FaultRun{"RecordLineFeedLate", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::LateLineFeed(1).For("$RD").Times(2)); }, {}, false,
                 kFixedAnswer},
        FaultRun{"GarbledStatusReply", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Garbled(1, 'X').For("$RD")); }, {}, false,
                 kFixedAnswer},
        FaultRun{"GarbledRecordValue", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Garbled(kValueAt + 1, 'X').For("$RD")); }, {}, false,
                 kFixedAnswer},
        FaultRun{"GarbledRecordEcho", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Garbled(kRecordAt + 3, '?').For("$RD")); }, {},
                 false, kFixedAnswer},
        FaultRun{"WrongEchoOnceIsReadAgain", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WrongEchoBy(0, 0.5).For("$RD")); }, {}, false,
                 kFixedAnswer},
        FaultRun{"ErrorStatusOnceIsShownAndSentAgain", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WithStatus("0009").For("$RD")); },
                 {{kLS50Error, QStringLiteral("VALUE OUT OF RANGE")}}, false, kFixedAnswer},
        FaultRun{"ErrorStatusFourTimesIsStillSentAgain", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WithStatus("0023").For("$RD").Times(4)); },
                 std::vector<Box>(4, {kLS50Error, QStringLiteral("OUTPUT BUFFER OVERFLOW")}), false, kFixedAnswer},
        FaultRun{"WrongEchoEveryTimeEndsTheProgram", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WrongEchoBy(0, 0.5).For("$RD").Times(-1)); },
                 {{kReturnError, QStringLiteral("The fluorimeter's readings at 350.0/397.5 nm cannot be used: "
                                                "\"350.0,398.0,12345.6\".")},
                  {kCommError, kHalt}},
                 true, kReading},
        FaultRun{"ErrorStatusEveryTimeEndsTheProgram", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WithStatus("0009").For("$RD").Times(-1)); },
                 {{kLS50Error, QStringLiteral("VALUE OUT OF RANGE")},
                  {kLS50Error, QStringLiteral("VALUE OUT OF RANGE")},
                  {kLS50Error, QStringLiteral("VALUE OUT OF RANGE")},
                  {kLS50Error, QStringLiteral("VALUE OUT OF RANGE")},
                  {kLS50Error, QStringLiteral("VALUE OUT OF RANGE")},
                  {kLS50Error, QStringLiteral("The fluorimeter refused \"$RD 1.0\" 5 times in a row (status 0009).")},
                  {kCommError, kHalt}},
                 true, kReading},
        FaultRun{"UnrecognisedEveryTimeEndsTheProgram", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WithStatus("0002").For("$RD").Times(-1)); },
                 {{kLS50Error, QStringLiteral("The fluorimeter refused \"$RD 1.0\" 5 times in a row (status 0002).")},
                  {kCommError, kHalt}},
                 true, kReading},
        FaultRun{"RecordStatusOnceIsShownAndReadAgain", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::RecordWithStatus("0013").For("$RD")); },
                 {{kReturnError, QStringLiteral("<> 0000: 0013")}}, false, kFixedAnswer},
        FaultRun{"LS50BAnsweringAnLS50Run", false, L,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::OtherModelRecord().For("$RD").Times(-1)); },
                 {{kReturnError, kUnusable.arg(QStringLiteral("350.0,397.5,1,12345.6 0000"))}, {kCommError, kHalt}},
                 true, kReading},
        FaultRun{"LS50AnsweringAnLS50BRun", false, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::OtherModelRecord().For("$RD").Times(-1)); },
                 {{kReturnError, kUnusable.arg(QStringLiteral("350.0,397.5,12345.6 0000"))}, {kCommError, kHalt}},
                 true, kReading},
        FaultRun{"LineHangsUpMidRun", false, B, [](LS50Simulator& d) { d.HangUpAfterReceiving(8); },
                 {{kCommError, kHalt}}, true, kReading},
        // ---- a synchronous scan
        FaultRun{"ScanStreamFallsSilentOnce", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::StreamCutAfter(4).For("$SC")); }, {}, false,
                 kScanAnswer},
        FaultRun{"ScanStreamSilentEndsTheProgram", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::StreamCutAfter(4).For("$SC").Times(-1)); },
                 {{kCommError, kHalt}}, true, {QStringLiteral("Scanning:  Sample 3")}},
        FaultRun{"ScanReplySilentEndsTheProgram", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Silent().For("$SC").Times(-1)); },
                 {{kCommError, kHalt}}, true, {QStringLiteral("Retrieving Scan Status Record")}},
        FaultRun{"ScanLineHangsUp", true, B, [](LS50Simulator& d) { d.HangUpAfterReceiving(6); },
                 {{kCommError, kHalt}}, true, {QStringLiteral("Retrieving Scan Status Record")}},
        FaultRun{"ScanStreamInTwoPieces", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::SplitAt(kStreamAt + 3 * kValueBytes + 3, 2).For("$SC")); },
                 {}, false, kScanAnswer},
        FaultRun{"ScanReplyGarbled", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Garbled(1, 'X').For("$SC")); }, {}, false,
                 kScanAnswer},
        FaultRun{"ScanRefusedEveryTimeEndsTheProgram", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::WithStatus("0002").For("$SC").Times(-1)); },
                 {{kLS50Error, QStringLiteral("The fluorimeter refused \"$SC 1\" 5 times in a row (status 0002).")},
                  {kCommError, kHalt}},
                 true, {QStringLiteral("Retrieving Scan Status Record")}},
        FaultRun{"ScanHeaderBadEveryTimeEndsTheProgram", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::RecordWithStatus("0013").For("$SC").Times(-1)); },
                 {{kLS50Error, QStringLiteral("The fluorimeter refused \"$SC 1\" 5 times in a row (status 0013).")},
                  {kCommError, kHalt}},
                 true, {QStringLiteral("Retrieving Scan Status Record")}},
        FaultRun{"ScanHeaderStatusGarbled", true, B,
                 [](LS50Simulator& d) { d.Inject(LS50Fault::Garbled(kStreamAt - 6, 'X').For("$SC")); }, {}, false,
                 kScanAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

class FaultScanTest : public FaultRunBase {};

// A byte of the value stream garbled into a letter splits its value in two:
// the stream carries no check, so the scan is shown as read, the analyst
// sees the dip and scans again, and only the clean scan is stored.
TEST_F(FaultScanTest, AGarbledValueIsShownAsReadAndTheRescanStored)
{
    SetMethod(false, true, false, 1);
    Open();
    const QByteArray header = File("SYN");
    StoreReadings(true);
    // Byte 54 + 27 + 2 = 83 is the third character of the fourth value. The fault is set for one
    // answer, so the rescan below comes through whole.
    dev->Inject(LS50Fault::Garbled(kStreamAt + 3 * kValueBytes + 2, 'X').For("$SC"));  // "12X45.6"
    Read();
    // The same panel as for a clean scan: the dip lowers two values and leaves the maximum at
    // 12.346.
    EXPECT_EQ(S().StatusLines(), kScanAnswer);
    // ScanY is used from index 1, so this copies elements 1 to 10.
    std::vector<float> got(KOB1::ScanY.begin() + 1, KOB1::ScanY.begin() + 11);
    const float v = 12.3456f;
    // Values are divided by 1000: "12" becomes 0.012 and "45.6" becomes 0.0456. The split makes
    // one value into two, so those behind it move one place along.
    EXPECT_EQ(got, (std::vector<float>{v, v, v, 0.012f, 0.0456f, v, v, v, v, v}));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"),
                     QStringLiteral("Reread synchronous sample or abort the sample?  RETRY rereads, CANCEL aborts."),
                     vbRetryCancel | vbQuestion, vbRetry);
    // Answering RETRY scans again within this key press, so no Read() follows. The sample keeps
    // its number 3.
    Key('r');
    sys.VerifyDone();
    EXPECT_EQ(S().StatusLines(), kScanAnswer);
    Key('a');
    // The rejected scan leaves no trace in the file.
    EXPECT_EQ(File("SYN"), header + kStoredSyn + ScanLine("S3"));
}

}  // namespace
