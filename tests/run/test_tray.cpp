// The autosampler tray run through the real run window and serial code,
// against the fluorimeter, arm and dilutor simulators in scaled time.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QProgressBar>
#include <QTest>

#include "core/forms_picture.h"
#include "run/run_work.h"
#include "run/tray_fixture.h"

namespace kobrix::test {
namespace {

TEST_F(TrayTest, ShortTrayReadsControlsAndTubesInOrder)
{
    // Tubes 5-7, the standard every 2: C, S5, S6, C, S7, closing C.
    SetTray(7, 2);
    SAMPLING& s = OpenTray();
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_EQ(KOB1::PauseRequested, False);
    EXPECT_EQ(KOB1::ScanSetupPending, False);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort      F11 - Pause"));
    EXPECT_FALSE(s.AbortMsg->isVisible());

    // The first cycle starts away from the rinse station; each later one
    // starts where the last disposal left the arm; the final rinse and dry,
    // then the reset.
    const QString arm = QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|") + ArmCycle(11, true, true) +
                        ArmCycle(15, false, true) + ArmCycle(16, false, true) + ArmCycle(11, true, true) +
                        ArmCycle(17, false, true) + ArmCycle(11, true, true) +
                        QStringLiteral("SET UP=70|RESET|SET DOWN=70|RESET");
    EXPECT_EQ(ArmCommands().join(QLatin1Char('|')), arm);

    QString dil = QStringLiteral("1:ZR 3:Z4R ");
    for (int i = 0; i < 6; ++i)
        dil += QLatin1String(kRinse) + QLatin1String(kTube);
    dil += QLatin1String(kRinse);
    EXPECT_EQ(PumpCommands(), dil);

    // The sample records: S, number, tube, the two colours at "0.000".
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"
                                             "S3\t7\t12.346\t12.346\r"));
    const QByteArray controls = Records("CTL", 3);
    EXPECT_EQ(controls.count('\r'), 3);
    EXPECT_TRUE(controls.startsWith("C1\t 12.3456 \t 12.3456 \t"));

    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    const QStringList info = s.TimeInfoLines();
    ASSERT_EQ(info.size(), 4);
    EXPECT_TRUE(info[0].startsWith(QLatin1String("Elapsed Time: ")));
    EXPECT_TRUE(info[0].endsWith(QLatin1String("    Completed (6 / 6)")));
    EXPECT_TRUE(info[3].startsWith(QLatin1String("Current Time: 05:")));
}

void TrayKey(int code)
{
    TrayKeyDown(Forms::Get<SAMPLING>(), code, 0);
}

TEST_F(TrayTest, AbortQuestionAnsweredYesAtTheFirstCheckPoint)
{
    SetTray(7, 0);
    SAMPLING& s = OpenTray();
    TrayKey(116);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("Aborting.  Please Wait."));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"), QStringLiteral("Do you want to abort the current run"), vbYesNo,
                     vbYes);
    Read();
    sys.VerifyDone();
    // Aborted in the cycle: no final rinse, the arm reset at once.
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run aborted."));
    EXPECT_EQ(ArmCommands().join(QLatin1Char('|')),
              QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|SET UP=70|RESET|SET DOWN=70|RESET"));
    EXPECT_EQ(Records("FIX", 19), QByteArray());
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_TRUE(s.AbortMsg->isVisible());
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort      F11 - Pause"));
}

TEST_F(TrayTest, AbortQuestionAnsweredNoGoesOnToTheEnd)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    TrayKey(116);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"), QStringLiteral("Do you want to abort the current run"), vbYesNo,
                     vbNo);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"));
}

TEST_F(TrayTest, PauseWaitsForTheSecondF11)
{
    SetTray(5, 0);
    SAMPLING& s = OpenTray();
    TrayKey(122);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("Pausing.  Please Wait."));
    // The second F11 comes once the pause shows (events are served only
    // there and at the run's other points).
    int pausedSeen = 0;
    AtEvents second([&] {
        if (s.AbortMsg->text() == QLatin1String("Paused.  Press F11 to Restart")) {
            ++pausedSeen;
            TrayKey(122);
            return true;
        }
        return !KOB1::PauseRequested;
    });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(pausedSeen, 1);
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\r"));
}

TEST_F(TrayTest, SecondF11BeforeThePauseAsksTheAbortQuestion)
{
    SetTray(5, 0);
    SAMPLING& s = OpenTray();
    TrayKey(122);
    TrayKey(122);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort      F11 - Pause"));
    EXPECT_EQ(KOB1::BreakRequested, True);
    EXPECT_EQ(KOB1::PauseRequested, False);
    TrayKey(116);  // a plain break already: F5 changes nothing more
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"), QStringLiteral("Do you want to abort the current run"), vbYesNo,
                     vbNo);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
}

TEST_F(TrayTest, DilutorSilentMidRunStopsAsAnAbortKeepingWhatIsStored)
{
    SetTray(8, 0);
    SAMPLING& s = OpenTray();
    // The dilutor stops answering once tube 7's cycle has begun (the run
    // serves events first thing in each cycle).
    When(7, QString(), [this] { pump->Inject(sim::DilutorFault::Silent().Times(-1)); });
    LinkTiming().pumpReplyMs = 500;
    LinkTiming().pumpReadyMs = 1000;
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run aborted."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"));
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("RESET"));
    // Stopped in tube 7's rinse: the arm never went to the tube.
    EXPECT_EQ(ArmCommands().filter(QStringLiteral("SETM ABSPOS=17,20")).size(), 0);
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
}

TEST_F(TrayTest, NoStartWithTheDilutorClosed)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    ASPorts().cavrocom.SetPortOpen(false);
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(ArmCommands(), QStringList());
    EXPECT_EQ(LogTail(), QStringList());
    EXPECT_FALSE(s.AbortMsg->isVisible());
}

// ============================================================ keys and check points

// A key as the analyst presses it: to the control that has the focus, or to
// the window when none has it; the run window's key preview sees it first.
void PressKey(Qt::Key key)
{
    QWidget* to = QApplication::focusWidget();
    if (!to)
        to = Forms::Get<SAMPLING>().window();
    QTest::keyClick(to, key);
}

const QString kKeys = QStringLiteral("F5 - Abort      F11 - Pause");
const QString kAbortQuestion = QStringLiteral("Do you want to abort the current run");

// Each status text shown at the run's event points, in order, repeats left out.
class StatusTrail : public AtEvents {
  public:
    explicit StatusTrail(SAMPLING& s)
        : AtEvents([this, &s] {
              const QString now = s.StatusLines().value(0);
              if (seen.isEmpty() || seen.constLast() != now)
                  seen << now;
              return false;
          })
    {
    }
    QStringList seen;
};

struct AfterReadingAbortCase {
    const char* name;
    Integer tube;          // F5 while this tube (position) is read
    int visit;             // at the first or the second cycle of that tube
    const char* fix;       // sample records stored
    int controls;          // control records stored
    const char* armTail;   // the arm's last commands
};

class AfterReadingAbortTest : public TrayTest, public ::testing::WithParamInterface<AfterReadingAbortCase> {};

// F5 pressed while a tube is read is taken at the check point after that
// tube: its record stays, the run finishes with the rinse and dry.
TEST_P(AfterReadingAbortTest, FinishesUpAndKeepsWhatIsStored)
{
    const AfterReadingAbortCase c = GetParam();
    SetTray(8, 2);  // C, S5, S6, C, S7, S8, closing C
    SAMPLING& s = OpenTray();
    // The cycles of that tube, counted as their rinse begins (the status
    // of the tube before stays shown until then).
    int visits = 0;
    bool inCycle = false;
    AtEvents keys([&] {
        const QString status = s.StatusLines().value(0);
        const bool at = KOB1::CurrentTube == c.tube;
        if (at && !inCycle && status == QLatin1String("Rinsing & Drying System")) {
            ++visits;
            inCycle = true;
        }
        if (!at)
            inCycle = false;
        if (inCycle && visits == c.visit && status == QLatin1String("Reading Sample")) {
            PressKey(Qt::Key_F5);
            EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("Aborting.  Please Wait."));
            return true;
        }
        return false;
    });
    StatusTrail trail(s);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"), kAbortQuestion, vbYesNo, vbYes);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_TRUE(trail.seen.contains(QStringLiteral("Finishing up run.")));
    EXPECT_FALSE(s.AbortMsg->isVisible());
    EXPECT_EQ(s.AbortMsg->text(), kKeys);
    EXPECT_EQ(Records("FIX", 19), QByteArray(c.fix));
    EXPECT_EQ(Records("CTL", 3).count('\r'), c.controls);
    EXPECT_TRUE(ArmCommands().join(QLatin1Char('|')).endsWith(QLatin1String(c.armTail)))
        << ArmCommands().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_EQ(KOB1::PauseRequested, False);
}

INSTANTIATE_TEST_SUITE_P(
    CheckPoints, AfterReadingAbortTest,
    ::testing::Values(
        // After the opening control: disposed of, to the rinse station, asked.
        AfterReadingAbortCase{"AfterTheOpeningControl", 1, 1, "", 1,
                              "SETM ABSPOS=11,20|SET DOWN=100|SET UP=70|SETM ABSPOS=10,20|SET DOWN=70|"
                              "SET UP=70|RESET|SET DOWN=70|RESET"},
        // After a sample tube: its disposal, the probe to the back-fill
        // height, the rinse station, asked.
        AfterReadingAbortCase{"AfterASampleTube", 6, 1, "S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r", 1,
                              "SETM ABSPOS=16,20|SET DOWN=105|SET UP=35|SETM ABSPOS=10,20|SET DOWN=70|"
                              "SET UP=70|RESET|SET DOWN=70|RESET"},
        // After the interleaved control before tube 7.
        AfterReadingAbortCase{"AfterAnInterleavedControl", 1, 2,
                              "S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r", 2,
                              "SETM ABSPOS=11,20|SET DOWN=100|SET UP=70|SETM ABSPOS=10,20|SET DOWN=70|"
                              "SET UP=70|RESET|SET DOWN=70|RESET"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayTest, F11KeysPauseAndResumeTheRunAndF5IsIgnoredWhilePaused)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    QStringList captions;
    int step = 0;
    AtEvents keys([&] {
        if (step == 0 && KOB1::CurrentTube == 5 &&
            s.StatusLines().value(0) == QLatin1String("Back Flushing Sample Into Flow Cell")) {
            PressKey(Qt::Key_F11);
            captions << s.AbortMsg->text();
            step = 1;
        } else if (step == 1 && s.AbortMsg->text() == QLatin1String("Paused.  Press F11 to Restart")) {
            // Held at the check point after tube 5, its record written.
            EXPECT_EQ(KOB1::CurrentTube, 5);
            EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\r"));
            PressKey(Qt::Key_F5);             // nothing while paused
            captions << s.AbortMsg->text();
            EXPECT_EQ(KOB1::PauseRequested, True);
            PressKey(Qt::Key_F11);
            captions << s.AbortMsg->text();
            step = 2;
        }
        return step == 2;
    });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Pausing.  Please Wait."),
                                     QStringLiteral("Paused.  Press F11 to Restart"), kKeys}));
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"));
    EXPECT_EQ(s.AbortMsg->text(), kKeys);
}

TEST_F(TrayTest, F5KeyPressedBeforeTheRunAsksAtItsFirstCheckPoint)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    PressKey(Qt::Key_F5);
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("Aborting.  Please Wait."));
    EXPECT_EQ(KOB1::BreakRequested, True);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUERY"), kAbortQuestion, vbYesNo, vbNo);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"));
}

// ============================================================ disposal

TEST_F(TrayTest, SavedSamplesGoBackIntoTheirTubeControlsToTheRinseStation)
{
    const struct {
        const char* name;
        Integer disposition;
        const char* sampleTail;  // the arm after the sample's air height, to the next rinse
    } rows[] = {
        {"thrown away", 1, "SETM ABSPOS=10,20|SET DOWN=70|SET UP=70|RESET"},
        // Emptied where the probe is, the probe into the tube, back to the
        // back-fill height, then the rinse station.
        {"saved", 2, "SET DOWN=35|SET UP=35|SETM ABSPOS=10,20|SET DOWN=70|SET UP=70|RESET"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        SetTray(5, 0);  // C, S5, closing C
        KOB1::CurMethod.ASSettings.SampleDisposition = r.disposition;
        OpenTray();
        Read();
        sys.VerifyDone();
        const QString control = QStringLiteral("SETM ABSPOS=11,20|SET DOWN=100|SET UP=70|SETM ABSPOS=10,20|SET DOWN=70|");
        const QString arm = QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|SET UP=70|RESET|SET DOWN=70|") + control +
                            QStringLiteral("SET UP=70|RESET|SET DOWN=70|SETM ABSPOS=15,20|SET DOWN=105|SET UP=35|") +
                            QLatin1String(r.sampleTail) + QStringLiteral("|SET DOWN=70|") + control +
                            QStringLiteral("SET UP=70|RESET|SET DOWN=70|RESET");
        EXPECT_EQ(ArmCommands().join(QLatin1Char('|')), arm);
        // The pump's part is the same either way: the syringe emptied once per tube.
        QString dil = QStringLiteral("1:ZR 3:Z4R ");
        for (int i = 0; i < 3; ++i)
            dil += QLatin1String(kRinse) + QLatin1String(kTube);
        EXPECT_EQ(PumpCommands(), dil + QLatin1String(kRinse));
        EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\r"));
    }
}

// ============================================================ failures mid-run

// A folder put in place of a run file once the run takes tube `tube`
// (the file cannot be written then); Restore puts the file back as it was.
class UnwritableAtTube : public AtEvents {
  public:
    UnwritableAtTube(const QString& file, Integer tube)
        : AtEvents([this, tube] {
              if (KOB1::CurrentTube != tube)
                  return false;
              held_ = ReadBytes(file_);
              EXPECT_TRUE(QFile::remove(file_));
              EXPECT_TRUE(QDir().mkdir(file_));
              return true;
          }),
          file_(file)
    {
    }
    void Restore()
    {
        EXPECT_TRUE(QDir().rmdir(file_));
        WriteBytes(file_, held_);
    }

  private:
    QString file_;
    QByteArray held_;
};

struct WriteFailureCase {
    const char* name;
    const char* extension;  // the run file made unwritable while tube 6 is taken
    const char* fix;        // sample records stored
    int controls;           // control records stored
    const char* completed;  // the progress panel's count at the end
    const char* armTail;
};

class WriteFailureTest : public TrayTest, public ::testing::WithParamInterface<WriteFailureCase> {};

// A record that cannot be written is told, its row marked "NS", and the run
// stops as an abort between tubes: the tube emptied (not counted), the
// rinse and dry, the arm's reset; what was stored stays.
TEST_P(WriteFailureTest, StopsTheRunAsAnAbortKeepingWhatIsStored)
{
    const WriteFailureCase c = GetParam();
    SetTray(8, 2);  // C, S5, S6, C, S7, S8, closing C
    SAMPLING& s = OpenTray();
    UnwritableAtTube fail(Data(QStringLiteral("run.") + QLatin1String(c.extension)), 6);
    StatusTrail trail(s);
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                            [&c](const ScriptedPlatform::Interaction& i) {
                                EXPECT_TRUE(i.text.contains(QLatin1String(c.extension))) << i.text.toStdString();
                            });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_TRUE(trail.seen.contains(QStringLiteral("Finishing up run.")));
    EXPECT_EQ(s.GrdData->TextMatrix(KOB1::GridRow, 0), QStringLiteral("NS"));
    EXPECT_TRUE(s.TimeInfoLines().value(0).endsWith(QLatin1String(c.completed)));
    EXPECT_TRUE(ArmCommands().join(QLatin1Char('|')).endsWith(QLatin1String(c.armTail)))
        << ArmCommands().join(QLatin1Char('|')).toStdString();
    // The failed tube's syringe was emptied, then the rinse and dry.
    EXPECT_TRUE(PumpCommands().endsWith(QLatin1String(kTube) + QLatin1String(kRinse)));
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Read Sample"));
    fail.Restore();
    EXPECT_EQ(Records("FIX", 19), QByteArray(c.fix));
    EXPECT_EQ(Records("CTL", 3).count('\r'), c.controls);
}

INSTANTIATE_TEST_SUITE_P(
    RunFiles, WriteFailureTest,
    ::testing::Values(
        WriteFailureCase{"SampleRecord", "FIX", "S1\t5\t12.346\t12.346\r", 1, "Completed (2 / 8)",
                         "SETM ABSPOS=16,20|SET DOWN=105|SET UP=35|SETM ABSPOS=10,20|SET DOWN=70|"
                         "SET UP=70|RESET|SET DOWN=70|RESET"},
        // The interleaved control after tube 6, its history line not written.
        WriteFailureCase{"ControlHistory", "CTL", "S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r", 1,
                         "Completed (3 / 8)",
                         "SETM ABSPOS=11,20|SET DOWN=100|SET UP=70|SETM ABSPOS=10,20|SET DOWN=70|"
                         "SET UP=70|RESET|SET DOWN=70|RESET"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilentDilutorCase {
    const char* name;
    const char* status;  // the dilutor falls silent at tube 8 once this is shown
    int atTube8;         // arm moves to tube 8
};

class SilentDilutorTest : public TrayTest, public ::testing::WithParamInterface<SilentDilutorCase> {};

TEST_P(SilentDilutorTest, InTheFourthTubeStopsTheRunAfterThreeStored)
{
    const SilentDilutorCase c = GetParam();
    SetTray(8, 0);  // C, S5, S6, S7, S8, closing C
    SAMPLING& s = OpenTray();
    When(8, QLatin1String(c.status), [this] { pump->Inject(sim::DilutorFault::Silent().Times(-1)); });
    LinkTiming().pumpReplyMs = 500;
    LinkTiming().pumpReadyMs = 1000;
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t5\t12.346\t12.346\rS2\t6\t12.346\t12.346\r"
                                             "S3\t7\t12.346\t12.346\r"));
    EXPECT_EQ(Records("CTL", 3).count('\r'), 1);
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("RESET"));
    EXPECT_EQ(ArmCommands().filter(QStringLiteral("SETM ABSPOS=18,20")).size(), c.atTube8);
    EXPECT_TRUE(s.TimeInfoLines().value(0).endsWith(QLatin1String("Completed (4 / 6)")));
    EXPECT_TRUE(s.AbortMsg->isVisible());
    EXPECT_EQ(KOB1::BreakRequested, False);
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
}

INSTANTIATE_TEST_SUITE_P(FourthTube, SilentDilutorTest,
                         ::testing::Values(SilentDilutorCase{"InItsRinse", "Rinsing & Drying System", 0},
                                           SilentDilutorCase{"AfterTheArmReachedIt", "Extracting Sample", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A scan-only tray: C, S5, S6, closing C.
class TrayScanTest : public TrayTest {
  protected:
    SAMPLING& OpenScanTray()
    {
        SetTray(6, 0);
        KOB1::CurMethod.Fixed = False;
        KOB1::CurMethod.Synch = True;
        return OpenTray();
    }
    static QByteArray Values() { return QByteArray(" 12.3456 ").repeated(10) + "\r"; }
};

TEST_F(TrayScanTest, AScanWhoseStreamFallsSilentIsTakenAgainAndStoredOnce)
{
    SAMPLING& s = OpenScanTray();
    When(6, QString(), [this] { dev->Inject(sim::LS50Fault::StreamCutAfter(3).For("$SC")); });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(dev->Received().count("$SC 1"), 5);
    EXPECT_EQ(Records("SYN", 17), "S1 " + Values() + "S2 " + Values());
    EXPECT_EQ(Records("STL", 16), "C1 " + Values() + "C2 " + Values());
}

TEST_F(TrayScanTest, AScanRecordThatCannotBeWrittenStopsTheRun)
{
    SAMPLING& s = OpenScanTray();
    UnwritableAtTube fail(Data(QStringLiteral("run.SYN")), 6);
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                            [](const ScriptedPlatform::Interaction& i) {
                                EXPECT_TRUE(i.text.contains(QLatin1String("SYN"))) << i.text.toStdString();
                            });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_EQ(dev->Received().count("$SC 1"), 3);  // no closing control
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Read Sample"));
    fail.Restore();
    EXPECT_EQ(Records("SYN", 17), "S1 " + Values());
}

TEST_F(TrayScanTest, AScanWhosePortCannotBeOpenedAgainStopsTheRunForInit)
{
    SAMPLING& s = OpenScanTray();
    When(6, QString(), [this] {
        EXPECT_TRUE(QFile::remove(folder.File(QStringLiteral("COM1"))));
        EXPECT_TRUE(QFile::link(QStringLiteral("/nonexistent/tty"), folder.File(QStringLiteral("COM1"))));
    });
    StatusTrail trail(s);
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    const int scans = 2;  // the opening control's and tube 5's
    Read();
    sys.VerifyDone();
    EXPECT_EQ(dev->Received().count("$SC 1"), scans);
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run aborted.")});
    EXPECT_TRUE(trail.seen.contains(QStringLiteral("Finishing up run.")));
    EXPECT_EQ(Records("SYN", 17), "S1 " + Values());
    EXPECT_EQ(Records("STL", 16), "C1 " + Values());
    EXPECT_EQ(ArmCommands().constLast(), QStringLiteral("RESET"));
    EXPECT_EQ(LogTail(), (QStringList{QStringLiteral("AS Run Started"), QStringLiteral("AS Run Complete")}));
    // The instrument is to be set up again before the next run.
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Init"));
    EXPECT_TRUE(s.OK_Frame->isVisible());
}

// ============================================================ the tube range

TEST_F(TrayTest, TheTubeRangeEnteredFeedsTheNextRunAndLeavesARunningOneAlone)
{
    SetTray(8, 0);
    SAMPLING& s = OpenTray();
    const QString title = QStringLiteral("Tube Range Reset");
    sys.ExpectInputBox(title, QStringLiteral("Enter starting tube number "), QStringLiteral("6"));
    sys.ExpectInputBox(title, QStringLiteral("Enter ending tube number "), QStringLiteral("7"));
    s.TubeRange->trigger();
    sys.VerifyDone();
    // The menu at one of the run's own event points takes a new range for
    // the next run; the running loop keeps the tubes it started with.
    sys.ExpectInputBox(title, QStringLiteral("Enter starting tube number "), QStringLiteral("5"));
    sys.ExpectInputBox(title, QStringLiteral("Enter ending tube number "), QStringLiteral("8"));
    AtEvents menu([&] {
        if (KOB1::CurrentTube != 6 || !RunWork::AtEventPoint())
            return false;
        s.TubeRange->trigger();
        return true;
    });
    Read();
    sys.VerifyDone();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Run completed."));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t6\t12.346\t12.346\rS2\t7\t12.346\t12.346\r"));
    EXPECT_EQ(ArmCommands().filter(QRegularExpression(QStringLiteral("^SETM ABSPOS=1[5-8],"))),
              (QStringList{QStringLiteral("SETM ABSPOS=16,20"), QStringLiteral("SETM ABSPOS=17,20")}));
    EXPECT_EQ(KOB1::CurMethod.ASSettings.StartingTube, 5);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.EndingTube, 8);
}


// The panels of a tray run show their longest lines whole: the time panel's
// first line with a three-digit count, the longest status text and the
// pause caption.
TEST_F(TrayTest, TheTrayPanelsHoldTheirLongestLines)
{
    SetTray(6, 0);
    SAMPLING& s = OpenTray();
    const auto fits = [](QWidget* w, const QString& text) {
        return QFontMetrics(w->font()).horizontalAdvance(text) < w->width();
    };
    EXPECT_TRUE(fits(s.TimeInfo, QStringLiteral("Elapsed Time: 00:00:00    Completed (500 / 520)")));
    EXPECT_TRUE(fits(s.TimeInfo, QStringLiteral("Estimated Completion: 00:00:00")));
    EXPECT_TRUE(fits(s.Status, QStringLiteral("Back Flushing Sample Into Flow Cell")));
    EXPECT_TRUE(fits(s.AbortMsg, QStringLiteral("Paused.  Press F11 to Restart")));
    EXPECT_FALSE(s.TimeInfo->geometry().intersects(s.Status->geometry()));
    EXPECT_FALSE(s.AbortMsg->geometry().intersects(s.Perc_Panel->geometry()));
}

}  // namespace
}  // namespace kobrix::test
