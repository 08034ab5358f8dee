// The autosampler tray run through the real run window and serial code,
// against the fluorimeter, arm and dilutor simulators in scaled time.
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
    QString seen;
    for (const auto& f : pump->Frames())
        if (f.command != "Q")
            seen += QString::number(f.address - '0') + QLatin1Char(':') + QString::fromLatin1(f.command) +
                    QLatin1Char(' ');
    EXPECT_EQ(seen, dil);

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
    std::function<void()> watch = [&] {
        if (s.AbortMsg->text() == QLatin1String("Paused.  Press F11 to Restart")) {
            ++pausedSeen;
            TrayKey(122);
        } else if (KOB1::PauseRequested) {
            QTimer::singleShot(0, &s, watch);
        }
    };
    QTimer::singleShot(0, &s, watch);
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
    std::function<void()> watch = [&] {
        if (KOB1::CurrentTube == 7)
            pump->Inject(sim::DilutorFault::Silent().Times(-1));
        else
            QTimer::singleShot(0, &s, watch);
    };
    QTimer::singleShot(0, &s, watch);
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

}  // namespace
}  // namespace kobrix::test
