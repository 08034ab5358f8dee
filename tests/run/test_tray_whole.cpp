// One whole tray run through the real run window and serial code against the
// fluorimeter, arm and dilutor simulators: the databases built first, the
// pures, a standard and a blank every 2 tubes, a control alarm refused in
// ERRFORM; the run's files byte for byte against hand-built ones, the device
// transcripts, the log and the progress panel.
#include "run/errform.h"
#include "run/tray_fixture.h"

namespace kobrix::test {
namespace {

// The readings in the order the tubes are read, two colours each (the
// instrument's values; every other reading is kValue).
struct Odd {
    int tube;    // 1-based place in the run's order of readings
    int colour;  // 1 or 2
    double value;
};
std::vector<double> ReadingValues(std::initializer_list<Odd> odd, int tubes)
{
    std::vector<double> v(size_t(2 * tubes), kValue);
    for (const Odd& o : odd)
        v[size_t(2 * (o.tube - 1) + o.colour - 1)] = o.value;
    return v;
}

TEST_F(TrayTest, AWholeTrayRunBuildsTheDatabasesReadsThePuresAndAsksAboutTheAlarm)
{
    // Tubes 5-16 with 2 pures (tubes 5 and 6); the standard in tube 1 and
    // the blank in tube 2, every 2 sample tubes; the databases still to build.
    SetTray(16, 2);
    AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    a.HasBlank = True;
    a.BlankTube = 2;
    a.BlankFreq = 2;
    KOB1::CurMethod.Spillover = True;
    KOB1::CurMethod.MethodFileName = QStringLiteral("/lab/METHODS/tray.mth");
    KOB1::CurMethod.AmtSolvent = 2;
    KOB1::PuresPending = True;
    KOB1::ResetPureNumber = True;
    KOB1::BuildingDBs = True;
    SAMPLING& s = OpenTray();

    // The order of readings: C B C B C B, P1 P2, S1 S2, C B, S3 S4, C B ...
    // S9 S10, the closing C B. The second interleaved control is far off in
    // colour 2 (an alarm); the blank after it is off in colour 1 (marked,
    // stored); pure 2 and sample 3 read other values.
    dev->SetReadingValues(ReadingValues({{8, 2, 987.6}, {11, 2, 50000}, {12, 1, 13000}, {13, 1, 7500}}, 28));

    QStringList atAlarm;
    QString alarmRow;
    onModal[QStringLiteral("ERRFORM")] = [&](Form& w) {
        atAlarm = s.TimeInfoLines();
        alarmRow = s.GrdData->TextMatrix(KOB1::GridRow, 0);
        EXPECT_EQ(KOB1::CurrentTube, 1);
        EXPECT_TRUE(s.AbortMsg->isVisible());
        EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort     F11 - Pause"));
        EXPECT_FALSE(Visible(s.OK_Frame));
        static_cast<ERRFORM&>(w).No_Click();
    };
    // Every text the progress panel and the status panel show, in order
    // (seen where the run serves events).
    QStringList panels, statuses;
    auto note = [](QStringList& seen, const QString& text) {
        if (!text.isEmpty() && (seen.isEmpty() || seen.constLast() != text))
            seen << text;
    };
    {
        AtEvents watch([&] {
            note(panels, s.TimeInfoLines().join(QLatin1Char('|')));
            note(statuses, s.StatusLines().value(0));
            return false;
        });
        Read();
    }  // the watch ends with the run
    sys.VerifyDone();
    EXPECT_EQ(modals, QStringList{QStringLiteral("ERRFORM")});
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("Run completed.")});
    // The prompt of the set-up while pures are pending, then the first cycle.
    EXPECT_EQ(statuses.mid(0, 7),
              (QStringList{"[R]ead Sample or [Q]uit", "Rinsing & Drying System", "Locating Sample",
                           "Extracting Sample", "Flushing Sample Into Flow Cell",
                           "Back Flushing Sample Into Flow Cell", "Reading Sample"}));
    EXPECT_EQ(statuses.mid(statuses.size() - 3),
              (QStringList{"Reading Sample", "Finishing up run.", "Run completed."}));
    EXPECT_FALSE(s.AbortMsg->isVisible());
    EXPECT_EQ(s.AbortMsg->text(), QStringLiteral("F5 - Abort      F11 - Pause"));
    EXPECT_TRUE(Visible(s.OK_Frame));
    EXPECT_EQ(KOB1::PuresPending, False);
    EXPECT_EQ(KOB1::ScanSetupPending, False);

    // The files: the clock moves only with the run's waits (1 s in each
    // flush, 2 s of air-drying, 1 s after each sample), which date the
    // database lines.
    const QByteArray base = Data(QStringLiteral("run")).toUtf8();
    for (const char* ext : {"FIX", "CTL", "BLK", "LOG"}) {
        SCOPED_TRACE(ext);
        QByteArray expected = Fixture(QStringLiteral("run/tray/tray.") + QLatin1String(ext));
        expected.replace("@BASE@", base);
        EXPECT_EQ(File(ext), expected);
    }

    // The grid: controls and blanks under the number of the sample before
    // them, the refused control "NS" with its cells yellow, the blank's
    // colour 1 beyond 4 standard deviations.
    EXPECT_EQ(RowLabels(), (QStringList{"C1", "B1", "C1", "B1", "C1", "B1", "P1", "P2", "1", "2", "NS", "B2", "3", "4",
                                        "C4", "B4", "5", "6", "C6", "B6", "7", "8", "C8", "B8", "9", "10", "C10",
                                        "B10"}));
    EXPECT_EQ(alarmRow, QStringLiteral("C2"));
    EXPECT_EQ(s.GrdData->CellBackColorAt(12, 1), RGB(255, 255, 0));
    EXPECT_EQ(s.GrdData->CellBackColorAt(12, 2), RGB(255, 255, 0));
    EXPECT_EQ(s.GrdData->CellBackColorAt(13, 1), RGB(0, 0, 255));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 7);
    EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 8);

    // The opening readings and the pures for the pure read time; the slits
    // sent again for every reading up to the first sample's.
    const QByteArray sent = dev->Received();
    EXPECT_EQ(sent.count("$RD 2.0\r"), 16);
    EXPECT_EQ(sent.count("$RD 1.0\r"), 40);
    EXPECT_EQ(sent.count("$SX 5.0\r"), 9);
    EXPECT_EQ(sent.count("$SM 5.0\r"), 9);
    EXPECT_EQ(sent.count("$GM "), 1);

    // Arm: from wherever it stood to the rinse station, then one cycle per
    // reading (standard heights for the standard and the blank), each
    // disposal at the rinse station; the final rinse and dry, the reset.
    const int order[] = {1, 2, 1, 2, 1, 2, 5, 6, 7, 8, 1, 2, 9, 10, 1, 2, 11, 12, 1, 2, 13, 14, 1, 2, 15, 16, 1, 2};
    QString arm = QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|");
    QString dil = QStringLiteral("1:ZR 3:Z4R ");
    for (int tube : order) {
        arm += ArmCycle(10 + tube, tube <= 2, true);
        dil += QLatin1String(kRinse) + QLatin1String(kTube);
    }
    arm += QStringLiteral("SET UP=70|RESET|SET DOWN=70|RESET");
    dil += QLatin1String(kRinse);
    EXPECT_EQ(ArmCommands().join(QLatin1Char('|')), arm);
    EXPECT_EQ(PumpCommands(), dil);

    // The log: the run's two lines at its start and end time.
    const QByteArray log = Log();
    EXPECT_TRUE(log.contains("\r\nAS Lamp On\t02-03-2004\t05:06:07\r\n"
                             "AS Run Started\t02-03-2004\t05:06:07\r\n"
                             "AS Run Complete\t02-03-2004\t05:07:44\r\n"));
    EXPECT_TRUE(log.endsWith("AS Run Complete\t02-03-2004\t05:07:44\r\n"));

    // The progress panel: what is being built during the opening readings,
    // then the times after each tube (3 s a reading, 4 s a sample tube
    // against an estimate of 36 readings).
    ASSERT_EQ(panels.size(), 28);
    EXPECT_EQ(panels.mid(0, 7),
              (QStringList{"Building Control Database", "Building Blank Database", "Building Control Database",
                           "Building Blank Database", "Building Control Database", "Building Blank Database",
                           "Elapsed Time: 00:00:21    Completed (7 / 36)|Time Per Sample: 00:00:03|"
                           "Estimated Completion: 05:07:55|Current Time: 05:06:28."}));
    // While ERRFORM asks: sample 2 was the last counted.
    EXPECT_EQ(atAlarm, (QStringList{"Elapsed Time: 00:00:31    Completed (10 / 36)", "Time Per Sample: 00:00:03",
                                    "Estimated Completion: 05:07:56", "Current Time: 05:06:38."}));
    // At the end: the closing blank counted; the estimate's seconds carry
    // into the minutes (41 + 24 s).
    const QStringList end{"Elapsed Time: 00:01:34    Completed (28 / 36)", "Time Per Sample: 00:00:03",
                          "Estimated Completion: 05:08:05", "Current Time: 05:07:41."};
    EXPECT_EQ(s.TimeInfoLines(), end);
    EXPECT_EQ(panels.constLast(), end.join(QLatin1Char('|')));
}

}  // namespace
}  // namespace kobrix::test
