// A device that fails in the middle of a tray run, through the real run
// window and serial code against the fluorimeter, arm and dilutor
// simulators: what the analyst is told, how the run ends and what stays in
// the data files.
#include <functional>

#include "run/run_work.h"
#include "run/tray_fixture.h"

namespace kobrix::test {
namespace {

using sim::AutosamplerFault;
using sim::DilutorFault;

class TrayFaults;

enum class Faulty { Arm, Dilutor };

// One fault: where it starts (a tube, 1 being the standard, and a status
// line of its cycle, "" for the cycle's start), what is done to the device
// then, the one box the analyst sees, and what the run sent and kept.
struct TrayFault {
    const char* name;
    Faulty device;
    int tube;
    const char* during;
    void (*inject)(TrayFaults&);
    const char* title;
    // The box's text; %1 is the device's path.
    const char* text;
    // The last arm command, and the last sample tube the arm was sent to.
    const char* lastArm;
    int reached;
    // The sample records kept (tubes 5, 6 ...) and the control records.
    int stored;
    int controls;
};

class TrayFaults : public TrayTest {
  public:
    using TrayTest::arm;
    using TrayTest::pump;
};

class TrayFaultTest : public TrayFaults, public ::testing::WithParamInterface<TrayFault> {};

void ArmHalts(TrayFaults& t, const QByteArray& command) { t.arm->Inject(AutosamplerFault::Halted().For(command)); }

const TrayFault kFaults[] = {
    {"ArmStopsAnsweringOnTheMoveToTheTube", Faulty::Arm, 7, "",
     [](TrayFaults& t) { ArmHalts(t, "SETM"); }, "KOBRIX COMMUNICATION ERROR",
     "The autosampler on COM3 (%1) did not answer \"SETM ABSPOS=17,20\".", "SETM ABSPOS=17,20", 7, 2, 1},
    {"ArmStopsAnsweringAtTheStatusQuery", Faulty::Arm, 7, "Locating Sample",
     [](TrayFaults& t) {
         t.arm->Inject(AutosamplerFault::Replying("BUSY\r").For("SET DOWN"));
         ArmHalts(t, "Status");
     },
     "KOBRIX COMMUNICATION ERROR", "The autosampler on COM3 (%1) did not answer \"SET DOWN=105\".", "SET DOWN=105",
     7, 2, 1},
    {"DilutorStaysBusy", Faulty::Dilutor, 7, "Extracting Sample",
     [](TrayFaults& t) { t.pump->Inject(DilutorFault::Busy(-1)); }, "KOBRIX COMMUNICATION ERROR",
     "The syringe pump on COM2 (%1) did not report ready after \"IS15P225R\".", "RESET", 7, 2, 1},
    {"DilutorReportsAnError", Faulty::Dilutor, 7, "Extracting Sample",
     [](TrayFaults& t) { t.pump->Inject(DilutorFault::WithStatus(0x69).Times(-1)); },
     "KOBRIX COMMUNICATION ERROR", "The syringe pump on COM2 (%1) reported error 9 after \"IS15P225R\".", "RESET",
     7, 2, 1},
    {"DilutorStopsAnswering", Faulty::Dilutor, 7, "Flushing Sample Into Flow Cell",
     [](TrayFaults& t) {
         t.pump->Inject(DilutorFault::Silent().Times(-1));
         t.pump->Inject(DilutorFault::Silent().OnCommands().Times(-1));
     },
     "KOBRIX COMMUNICATION ERROR", "The syringe pump on COM2 (%1) did not answer \"IS15P150R\".", "RESET", 7, 2, 1},
    {"ArmLineHangsUp", Faulty::Arm, 7, "Extracting Sample", [](TrayFaults& t) { t.arm->HangUpAfterReceiving(1); },
     "KOBRIX COMMUNICATION ERROR", "COM3 (%1): the line was lost (the device hung up).", "SET UP=35", 7, 2, 1},
    {"DilutorLineHangsUp", Faulty::Dilutor, 7, "Back Flushing Sample Into Flow Cell",
     [](TrayFaults& t) { t.pump->HangUpAfterReceiving(1); }, "KOBRIX COMMUNICATION ERROR",
     "COM2 (%1): the line was lost (the device hung up).", "RESET", 7, 3, 1},
    {"ArmAnswersOnlyWithErrors", Faulty::Arm, 7, "",
     [](TrayFaults& t) {
         t.arm->Inject(AutosamplerFault::Replying("ERROR: JAMMED\r").For("SETM"));
         t.arm->Inject(AutosamplerFault::Replying("ERROR: JAMMED\r").For("Status").Times(-1));
     },
     "KOBRIX COMMUNICATION ERROR", "The autosampler on COM3 (%1) did not answer \"SETM ABSPOS=17,20\".",
     "SETM ABSPOS=17,20", 7, 2, 1},
    // A tube placed outside the arm's travel (a plate file's Y of 200 mm)
    // is refused before anything goes to the arm.
    {"TubeOutsideTheArmsTravel", Faulty::Arm, 7, "",
     [](TrayFaults&) { KOB1::TrayGeometry[7] = {17, 200, 7}; }, "KOBRIX ERROR",
     "Tray position 7 lies at X 17, Y 200 mm, outside the arm's travel (X 0 - 302, Y 0 - 181); the arm was not "
     "moved.",
     "RESET", 6, 2, 1},
    // The last tube and the closing control read, the final rinse fails.
    {"DilutorStaysBusyInTheFinalRinse", Faulty::Dilutor, 1, "Finishing up run.",
     [](TrayFaults& t) { t.pump->Inject(DilutorFault::Busy(-1)); }, "KOBRIX COMMUNICATION ERROR",
     "The valve on COM2 (%1) did not report ready after \"Y2A1R\".", "RESET", 8, 4, 2},
    // Nothing read yet: the opening control's line lost.
    {"ArmLineHangsUpInTheOpeningControl", Faulty::Arm, 1, "Extracting Sample",
     [](TrayFaults& t) { t.arm->HangUpAfterReceiving(1); }, "KOBRIX COMMUNICATION ERROR",
     "COM3 (%1): the line was lost (the device hung up).", "SET UP=70", 0, 0, 0},
    // Every reading taken, the arm silent from the final rinse's reset on.
    {"ArmStopsAnsweringInTheFinalRinse", Faulty::Arm, 1, "Finishing up run.",
     [](TrayFaults& t) { ArmHalts(t, "RESET"); }, "KOBRIX COMMUNICATION ERROR",
     "The autosampler on COM3 (%1) did not answer \"RESET\".", "RESET", 8, 4, 2},
};

TEST_P(TrayFaultTest, StopsTheRunAsAnAbortKeepingWhatIsStored)
{
    const TrayFault& f = GetParam();
    SetTray(8, 0);
    SAMPLING& s = OpenTray();
    When(f.tube, QLatin1String(f.during), [this, &f] {
        ShortBounds();
        f.inject(*this);
    });
    const QString path = f.device == Faulty::Arm ? arm->SlavePath() : pump->SlavePath();
    QString text = QString::fromLatin1(f.text);
    if (text.contains(QLatin1String("%1")))
        text = text.arg(path);
    sys.ExpectMsgBox(QLatin1String(f.title), text, vbOKOnly + vbExclamation, vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(sys.history.size(), 1u);

    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    EXPECT_EQ(ArmCommands().constLast(), QLatin1String(f.lastArm));
    for (int tube = 5; tube <= 8; ++tube)
        EXPECT_EQ(ArmCommands().count(QStringLiteral("SETM ABSPOS=%1,20").arg(10 + tube)), tube <= f.reached ? 1 : 0)
            << tube;
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_EQ(KOB1::PauseRequested, False);
    EXPECT_FALSE(sys.busy);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort      F11 - Pause"));
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Read Sample"));
    EXPECT_TRUE(s.OK_Frame->isVisible());
    EXPECT_TRUE(s.OK_Frame->isEnabled());
    EXPECT_FALSE(RunWork::Busy());

    // The readings taken before the fault stored whole, nothing of the one
    // in progress, the file ending with the last whole record.
    QByteArray kept;
    for (int i = 1; i <= f.stored; ++i)
        kept += QStringLiteral("S%1\t%2\t12.346\t12.346\r").arg(i).arg(4 + i).toLatin1();
    EXPECT_EQ(Records("FIX", 19), kept);
    const QByteArray controls = Records("CTL", 3);
    EXPECT_EQ(controls.count('\r'), f.controls);
    EXPECT_TRUE(controls.isEmpty() || controls.endsWith('\r'));
}

// The fluorimeter's line lost while a tube is read: the reading cannot be
// taken, and the program ends as after the fluorimeter's second time-out,
// the results printed so far sent to the printer.
TEST_F(TrayFaults, FluorimeterLineLostEndsTheProgramKeepingWhatIsStored)
{
    SetTray(8, 0);
    KOB1::CurMethod.PrintResults = True;
    SAMPLING& s = OpenTray();
    When(7, QStringLiteral("Back Flushing Sample Into Flow Cell"), [this] { dev->HangUpAfterReceiving(1); });
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("Communication with the fluorimeter has failed.  Program halted."),
                     vbOKOnly + vbExclamation, vbOK);
    EXPECT_THROW(s.OK_Click(1), ProgramEnded);
    sys.VerifyDone();
    EXPECT_EQ(sys.history.size(), 1u);
    EXPECT_TRUE(sys.ended);
    EXPECT_EQ(sys.endDocs, 1);
    EXPECT_EQ(LogTail(), QStringList{QStringLiteral("AS Run Started")});
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"));
    EXPECT_EQ(Records("CTL", 3).count('\r'), 1);
}

// A refusal the arm takes back: a reply without "OK" is followed by one
// "Status", and its "OK" counts the command as done, so the run goes on.
TEST_F(TrayFaults, ArmErrorReplyFollowedByReadyCountsAsDone)
{
    SetTray(7, 0);
    SAMPLING& s = OpenTray();
    When(6, QString(), [this] { arm->Inject(AutosamplerFault::Replying("ERROR: JAMMED\r").For("SETM")); });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run completed.")});
    EXPECT_EQ(arm->Commands().count("Status"), 1);
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("RESET"));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"
                                             "S3\t7\t12.346\t12.346\r"));
}

// An arm that missed one command and answers again: the run that met it
// was stopped without the reset, and the next run begins with a move, which
// raises the probe, before any height is sent.
TEST_F(TrayFaults, NextRunAfterAnArmThatMissedOneCommand)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    When(6, QString(), [this] {
        ShortBounds();
        arm->Inject(AutosamplerFault::Silent().For("SETM"));
    });
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("The autosampler on COM3 (%1) did not answer \"SETM ABSPOS=16,20\".")
                         .arg(arm->SlavePath()),
                     vbOKOnly + vbExclamation, vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("SETM ABSPOS=16,20"));
    const int before = int(ArmCommands().size());
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run completed.")});
    EXPECT_EQ(ArmCommands().value(before), QStringLiteral("SETM ABSPOS=10,20"));
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("RESET"));
    // Tube 5 of the first run, then tubes 5 and 6 of the second.
    const QList<QByteArray> records = Records("FIX", 19).split('\r');
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0], "S1\t5\t12.346\t12.346");
    EXPECT_TRUE(records[1].endsWith("\t5\t12.346\t12.346")) << records[1].constData();
    EXPECT_TRUE(records[2].endsWith("\t6\t12.346\t12.346")) << records[2].constData();
    EXPECT_EQ(records[3], "");
}

// After a line was lost the next "&Read Sample" is refused: the port is not
// opened again behind the analyst's back, and nothing moves.
class TrayLostLineTest : public TrayFaults, public ::testing::WithParamInterface<Faulty> {};

TEST_P(TrayLostLineTest, NoNewRunAfterwards)
{
    SetTray(8, 0);
    SAMPLING& s = OpenTray();
    sim::SimDevice& lost = GetParam() == Faulty::Arm ? static_cast<sim::SimDevice&>(*arm) : *pump;
    When(6, QString(), [&lost] { lost.HangUpAfterReceiving(1); });
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    Read();
    const QStringList sent = ArmCommands();
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                     QStringLiteral("The autosampler and the dilutor must both be connected before a tray run."),
                     vbOKOnly + vbExclamation, vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(ArmCommands(), sent);
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\r"));
}

INSTANTIATE_TEST_SUITE_P(Lines, TrayLostLineTest, ::testing::Values(Faulty::Arm, Faulty::Dilutor),
                         [](const auto& info) { return std::string(info.param == Faulty::Arm ? "Arm" : "Dilutor"); });

INSTANTIATE_TEST_SUITE_P(Faults, TrayFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kobrix::test
