// The run window SAMPLING: its loading, the manual cuvette flow with its
// answers, numbering and records, quitting the run, and the two menu
// entries, through the real window against the fluorimeter simulator.
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMdiSubWindow>

#include "core/forms_picture.h"

#include "run/errform.h"
#include "run/run_work.h"
#include "run/sample_flow.h"
#include "sampling_fixture.h"
#include "support/qstring_print.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

const QString kQuery = QStringLiteral("KOBRIX QUERY");
// Date and time fields that close a database line. The lines are compared byte for byte, so the
// run's clock has to stand at this moment.
const QByteArray kWhen = "\t02-03-2004\t05:06:07";
// One database line of the two readings.
QByteArray DbLine(const char* head) { return QByteArray(head) + "\t 12.3456 \t 12.3456 " + kWhen + "\r"; }
// One fixed-wavelength record of the two readings.
QByteArray FixLine(const char* head) { return QByteArray(head) + "\t12.346\t12.346\r"; }

// ============================================================ loading

TEST_F(SamplingTest, LoadsAtTheTopLeftWithInitAndItsPrompt)
{
    // A method with pures is loaded in the scan-only row alone, which is why only there the sample
    // number cannot be reset yet. Grid and plot share the window when both kinds are read, so the
    // grid drops from 16 rows to 7.
    const struct {
        const char* what;
        bool fixed, synch, pures;
        bool grid, plot, autoHeight;
        const char* menu;
        Integer gridRows;
    } rows[] = {
        {"fixed only", true, false, false, true, false, false, "RUN.FIX", 16},
        {"scan only", false, true, true, false, true, true, "RUN.SYN", 0},
        {"both", true, true, false, true, true, true, "RUN.FIX/RUN.SYN", 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        SetMethod(r.fixed, r.synch, r.pures);
        SAMPLING& s = Open();
        EXPECT_EQ(s.SubWindow()->pos(), QPoint(0, 0));
        EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Init"));
        EXPECT_EQ(s.OK[2]->text(), QStringLiteral("&Quit"));
        EXPECT_TRUE(Visible(s.OK_Frame));
        EXPECT_EQ(Buttons(), QString());
        EXPECT_FALSE(Visible(s.Comment_Box));
        EXPECT_FALSE(Visible(s.TimeInfo));
        EXPECT_FALSE(s.TubeRange->isVisible());
        EXPECT_EQ(s.ResetSamp->isEnabled(), !r.pures);
        EXPECT_EQ(Visible(s.GrdData), r.grid);
        EXPECT_EQ(Visible(s.SyncFrame), r.plot);
        EXPECT_EQ(s.AutoHeight->isEnabled(), r.autoHeight);
        EXPECT_EQ(s.MenuFilename->text(), QString::fromLatin1(r.menu));
        if (r.grid) {
            EXPECT_EQ(KOB1::GridRows, r.gridRows);
            EXPECT_EQ(s.GrdData->TextMatrix(0, 0), QStringLiteral("Median"));
            // The grid heading keeps the half of 397.5, unlike the prompt for a pure, which shows
            // 398.
            EXPECT_EQ(s.GrdData->TextMatrix(1, 1), QStringLiteral("350/397.5"));
        }
        EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("[I]nitialize Fluorimeter, [Q]uit Analysis.")});
        EXPECT_EQ(KOB1::GridRow, 1);
        EXPECT_TRUE(IsSet(KOB1::ScanSetupPending));
        // Its menus are the bar's while it is the active child.
        EXPECT_EQ(Forms::ActiveChild(), &s);
    }
}

// Starts the run through the main window's own button instead of the fixture's Open, then checks
// that Quit hands the active child back.
TEST_F(SamplingTest, TheRunStartOpensTheRunWindowAndQuitGoesBackToTheIdleScreen)
{
    SetMethod(true, false, false, 1);
    KOB& kob = StartReady(1, 0);
    KOB1::LineEnd = QStringLiteral("\r");
    QString caption;
    ASSERT_TRUE(CreateDataFiles(Data(QStringLiteral("run.fix")), caption));
    kob.OKButton_Click();  // the run start of an appended data file
    Settle();
    ASSERT_TRUE(Forms::IsLoaded<SAMPLING>());
    EXPECT_EQ(Forms::ActiveChild(), &S());
    EXPECT_FALSE(Visible(kob.CurFiles));  // the main window's blank screen
    S().OK[2]->click();
    EXPECT_FALSE(Forms::IsLoaded<SAMPLING>());
    EXPECT_EQ(Forms::ActiveChild(), &kob);
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_FALSE(Visible(kob.IDFrame));
}

// ============================================================ numbering and records

TEST_F(SamplingTest, SamplesWithoutPuresCountFromTheStartNumberAndControlsDoNotConsumeOne)
{
    // Follows one number through the different answers. A reading takes the next number, and only
    // an accepted sample uses it up: after S5 the control is C6, the blank B6, and the next
    // accepted sample S6.
    SetMethod(true, false, false, 5);
    SAMPLING& s = Open();
    Init();
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Read Sample"));
    EXPECT_TRUE(Log().endsWith(LogLine("Lamp On")));

    Read();
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    EXPECT_TRUE(Visible(s.Comment_Box));
    EXPECT_EQ(s.ARTag(), QStringLiteral("Fixed"));
    EXPECT_FALSE(Visible(s.OK_Frame));
    // The blanks round the text are dropped in the record, which ends in a tab and "first".
    s.Comment_Box->setText(QStringLiteral("  first  "));
    Key('a');  // S5
    EXPECT_EQ(s.StatusLines(),
              (QStringList{QStringLiteral("Waiting For New Cuvette."), QStringLiteral("[R]ead Sample or [Q]uit.")}));
    EXPECT_TRUE(Visible(s.OK_Frame));
    EXPECT_EQ(s.Comment_Box->text(), QString());

    Read();
    Key('c');  // a control: number 6 held
    EXPECT_EQ(Buttons(), QString());
    EXPECT_TRUE(Visible(s.OK_Frame));
    Read();
    Key('b');  // a blank: still 6
    Read();
    Key('a');  // S6
    Read();
    // Cancel drops the reading and closes the answer; number 7 stays free.
    RejectFixed(vbCancel);  // 7 aborted: NS, held
    EXPECT_EQ(Buttons(), QString());
    Read();
    // Retry marks this row NS as well and reads at once, so no further Read is needed before the
    // answer.
    RejectFixed(vbRetry);  // the reread fills a new row under the same number
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('A');  // S7
    sys.VerifyDone();

    // Two rejected readings leave two NS rows, and the reread takes a new one, so seven rows stand
    // for three samples, a control and a blank.
    EXPECT_EQ(RowLabels(), (QStringList{QStringLiteral("5"), QStringLiteral("Control"), QStringLiteral("Blank"),
                                        QStringLiteral("6"), QStringLiteral("NS"), QStringLiteral("NS"),
                                        QStringLiteral("7")}));
    EXPECT_EQ(Records("FIX", 19), QByteArray("S5\t12.346\t12.346\tfirst\r") + FixLine("S6") + FixLine("S7"));
    EXPECT_EQ(Records("CTL", 3), DbLine("C6"));
    EXPECT_EQ(Records("BLK", 3), DbLine("B6"));
    // The same reading is kept with different precision: 12.3 in the grid, 12.346 in the fixed
    // file and 12.3456 in the databases.
    EXPECT_EQ(s.GrdData->TextMatrix(2, 1), QStringLiteral("12.3"));
}

// The solvent blank and the first pure both carry 100, because a blank does not use up its number;
// the second pure is then 101. Once the last pure is accepted the count starts over, so the first
// sample is 1.
TEST_F(SamplingTest, PuresFromStartNumber100ThenSamplesFrom1)
{
    SetMethod(true, false, true, 100);
    KOB1::ValidationDB.NumControls = 0;
    SAMPLING& s = Open();
    Init();
    EXPECT_TRUE(IsSet(KOB1::SolventBlankPending));
    EXPECT_EQ(KOB1::PuresRead, 0);
    EXPECT_EQ(s.StatusLines().value(1), QStringLiteral("Sample needed: Pure solvent blank."));

    Read();  // the solvent blank, 100
    EXPECT_EQ(Buttons(), QStringLiteral("AR"));
    EXPECT_FALSE(Visible(s.Comment_Box));
    Key('c');  // Control is not shown in this phase: nothing happens
    EXPECT_EQ(Buttons(), QStringLiteral("AR"));
    Key('a');
    EXPECT_EQ(s.StatusLines(), (QStringList{QStringLiteral("Insert a cuvette with pure sample for color 1."),
                                            QStringLiteral("Fixed wavelength (350/398)")}));
    Read();  // pure 1, 100
    Key('a');
    Read();  // pure 2, 101
    // An aborted pure leaves the colour and number unchanged, so the prompt asks for color 2 again
    // and the next reading is P101.
    RejectFixed(vbCancel);
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Insert a cuvette with pure sample for color 2."));
    Read();  // pure 2 again, 101
    Key('a');
    EXPECT_FALSE(IsSet(KOB1::PuresPending));
    EXPECT_EQ(KOB1::CurrentSample, 0);
    EXPECT_TRUE(s.ResetSamp->isEnabled());
    Read();  // the first sample, 1
    Key('a');
    sys.VerifyDone();

    EXPECT_EQ(RowLabels(), (QStringList{QStringLiteral("Blank"), QStringLiteral("P100"), QStringLiteral("NS"),
                                        QStringLiteral("P101"), QStringLiteral("1")}));
    EXPECT_EQ(Records("FIX", 19), FixLine("P100") + FixLine("P101") + FixLine("S1"));
    EXPECT_EQ(Records("BLK", 3), DbLine("B100"));
}

TEST_F(SamplingTest, BuildingTheDatabasesReadsBlanksAndAcceptIsASample)
{
    SetMethod(true, false, false, 1);
    KOB1::BuildingDBs = True;
    SAMPLING& s = Open();
    Init();
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Building Control [0] and Blank [0] Databases"));
    // Three controls and three blanks, read in turn, complete both databases. None of them uses up
    // a number, so the sample that follows is S1 and the controls are all C1.
    for (int i = 0; i < 3; ++i) {
        Read();
        EXPECT_EQ(Buttons(), QStringLiteral("RCB"));
        Key('c');
        Read();
        Key('b');
    }
    // The key of the hidden Accept still accepts: as a sample.
    Read();
    Key('a');
    EXPECT_FALSE(IsSet(KOB1::BuildingDBs));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
    EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 3);
    EXPECT_EQ(Records("FIX", 19), FixLine("S1"));
    EXPECT_EQ(Records("CTL", 3), DbLine("C1") + DbLine("C1") + DbLine("C1"));
}

// With both kinds of reading, one cuvette is answered twice, first for the fixed values and then
// for the scan, and here nothing is written until the scan has been accepted. That way a rejected
// scan does not leave half a record behind.
TEST_F(SamplingTest, FixedThenScanAcceptanceWritesBothRecords)
{
    SetMethod(true, true, false, 3);
    SAMPLING& s = Open();
    Init();
    Read();
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('a');  // the scan of the same cuvette follows at once
    EXPECT_EQ(s.ARTag(), QStringLiteral("Synch"));
    EXPECT_EQ(Buttons(), QStringLiteral("AR"));
    EXPECT_EQ(Records("FIX", 19), QByteArray());
    EXPECT_EQ(s.StatusLines().value(1), QStringLiteral("Maximum Synch Value: 12.346"));
    Key('a');
    const QByteArray scan = "S3 " + QByteArray(" 12.3456 ").repeated(10) + "\r";
    EXPECT_EQ(Records("FIX", 19), FixLine("S3"));
    EXPECT_EQ(Records("SYN", 17), scan);

    // A control with its scan: stored only when the scan is accepted.
    Read();
    Key('c');
    EXPECT_TRUE(IsSet(KOB1::ControlScanPending));
    EXPECT_EQ(Buttons(), QStringLiteral("AR"));
    Key('a');
    EXPECT_EQ(Records("CTL", 3), DbLine("C4"));
    EXPECT_EQ(Records("STL", 16), "C4 " + QByteArray(" 12.3456 ").repeated(10) + "\r");
    EXPECT_FALSE(IsSet(KOB1::ControlScanPending));

    // A blank with its scan, rejected and cancelled: neither is stored.
    Read();
    Key('b');
    // Cancel discards the fixed reading along with the scan, so both blank files gain no record.
    sys.ExpectMsgBox(kQuery,
                     QStringLiteral("[R]eread synchronous sample or abort the entire blank including the fixed "
                                    "wavelength read?  RETRY rereads, CANCEL aborts."),
                     vbRetryCancel | vbQuestion, vbCancel);
    Key('r');
    sys.VerifyDone();
    EXPECT_EQ(Records("BLK", 3), QByteArray());
    EXPECT_EQ(Records("SLK", 16), QByteArray());
    EXPECT_EQ(RowLabels(), (QStringList{QStringLiteral("3"), QStringLiteral("Control"), QStringLiteral("NS")}));
    // The control and the dropped blank both used number 4, so the count has not moved past it.
    EXPECT_EQ(KOB1::CurrentSample, 4);
}

// The transcript is compared whole, so an extra, repeated or reordered command fails the test. Two
// samples at two colours each make the four $RD requests.
TEST_F(SamplingTest, ACommandTranscriptAsTheRunSendsIt)
{
    SetMethod(true, false, false, 1);
    Open();
    Init();
    Read();
    Key('a');
    Read();
    Key('a');
    // The set-up; the first reading sends the slits and the monochromators,
    // the second colour at the same place only reads; the next sample only
    // reads.
    EXPECT_EQ(dev->Received(), QByteArray("$RE 0\r$PH 0\r$ES 0\r$FW 2\r$PV 820\r$SS 480\r"
                                          "$SX 5.0\r$SM 5.0\r$GM 350.0,397.5\r$RD 1.0\r$RD 1.0\r"
                                          "$RD 1.0\r$RD 1.0\r"));
}

// A pure counts as read only once its record is on disk. After a failed write the number, the
// colour and the prompt stay as they were, and the grid row turns to NS.
TEST_F(SamplingTest, AFailedRecordIsNotCountedAndTheRunGoesOn)
{
    SetMethod(true, false, true, 1);
    SAMPLING& s = Open();
    Init();
    Read();
    Key('a');  // the solvent blank
    Read();    // pure 1, its data file not writable (a folder in its place)
    const QString fix = Data(QStringLiteral("run.FIX"));
    // Kept so that the file can be put back exactly as it was, header included, after the failure.
    const QByteArray header = ReadBytes(fix);
    ASSERT_TRUE(QFile::remove(fix));
    // A folder under the file's name makes opening it for writing fail, whatever rights the test
    // runs with.
    ASSERT_TRUE(QDir().mkdir(fix));
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                            [](const ScriptedPlatform::Interaction& i) {
                                EXPECT_TRUE(i.text.contains(QStringLiteral("run.FIX")));
                            });
    Key('a');
    sys.VerifyDone();
    // The solvent blank has brought the count from 0 to 1, and the failed pure leaves it there;
    // the repeated read below takes it to 2.
    EXPECT_EQ(KOB1::PuresRead, 1);  // still asking for colour 1
    EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Insert a cuvette with pure sample for color 1."));
    EXPECT_EQ(RowLabels().last(), QStringLiteral("NS"));
    ASSERT_TRUE(QDir().rmdir(fix));
    WriteBytes(fix, header);
    Read();  // the same pure, same number
    Key('a');
    EXPECT_EQ(Records("FIX", 19), FixLine("P1"));
    EXPECT_EQ(KOB1::PuresRead, 2);
}

// Each database file is blocked in turn while number 5 stays held throughout. The counts of
// controls and blanks must not rise when the line could not be written, or they would promise
// history that is not in the file.
TEST_F(SamplingTest, AControlOrBlankWhoseHistoryLineFailsIsNotStored)
{
    SetMethod(true, false, false, 5);
    SAMPLING& s = Open();
    Init();
    for (const char* ext : {"CTL", "BLK"}) {
        SCOPED_TRACE(ext);
        const QString file = Data(QStringLiteral("run.") + QLatin1String(ext));
        const QByteArray header = ReadBytes(file);
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkdir(file));  // a folder in its place: not writable
        Read();
        sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                                [ext](const ScriptedPlatform::Interaction& i) {
                                    EXPECT_TRUE(i.text.contains(QLatin1String(ext)));
                                });
        Key(ext[0] == 'C' ? 'c' : 'b');
        sys.VerifyDone();
        EXPECT_EQ(RowLabels().last(), QStringLiteral("NS"));
        EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);
        EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 0);
        EXPECT_EQ(s.StatusLines().value(0), QStringLiteral("Waiting For New Cuvette."));
        EXPECT_TRUE(Visible(s.OK_Frame));
        ASSERT_TRUE(QDir().rmdir(file));
        WriteBytes(file, header);
        EXPECT_EQ(Records(ext, 3), QByteArray());
    }
    Read();
    Key('a');  // the sample keeps the number the failed readings held
    EXPECT_EQ(Records("FIX", 19), FixLine("S5"));
}

// A whole cuvette run: set-up, the solvent blank, both pures, samples, an
// aborted sample, a control, a blank and "&Quit"; the run's files byte for
// byte against hand-built ones.
TEST_F(SamplingTest, AWholeCuvetteRunWritesItsFilesAndShowsTheTrend)
{
    SetMethod(true, false, true, 1);
    KOB1::CurMethod.MethodFileName = QStringLiteral("/lab/METHODS/cuvette.mth");
    KOB1::CurMethod.AmtSolvent = 2;
    SAMPLING& s = Open();
    Init();
    Read();
    Key('a');  // the solvent blank
    Read();
    Key('a');  // pure 1
    Read();
    Key('a');  // pure 2
    Read();
    Key('a');  // sample 1
    Read();
    RejectFixed(vbCancel);  // sample 2 aborted
    Read();
    s.Comment_Box->setText(QStringLiteral("lot 4 "));
    Key('a');  // sample 2
    Read();
    Key('c');  // a control, numbered 3
    Read();
    s.Comment_Box->setText(QStringLiteral("check"));
    Key('b');  // a blank, numbered 3
    Read();
    Key('a');  // sample 3
    EXPECT_EQ(RowLabels(), (QStringList{QStringLiteral("Blank"), QStringLiteral("P1"), QStringLiteral("P2"),
                                        QStringLiteral("1"), QStringLiteral("NS"), QStringLiteral("2"),
                                        QStringLiteral("Control"), QStringLiteral("Blank"), QStringLiteral("3")}));
    // The pures read for their own time; the samples for theirs.
    const QByteArray sent = dev->Received();
    EXPECT_TRUE(sent.startsWith("$RE 0\r$PH 0\r$ES 0\r$FW 2\r$PV 820\r$SS 480\r$SX 5.0\r$SM 5.0\r$GM 350.0,397.5\r"
                                "$RD 2.0\r$RD 2.0\r"));
    // Two colours are read per cuvette. The solvent blank and two pures give 6 requests of 2.0;
    // four samples, one of them aborted, with a control and a blank give 12 of 1.0.
    EXPECT_EQ(sent.count("$RD 2.0\r"), 6);
    EXPECT_EQ(sent.count("$RD 1.0\r"), 12);
    EXPECT_EQ(sent.count("$GM"), 1);

    S().OK[2]->click();
    EXPECT_FALSE(Forms::IsLoaded<SAMPLING>());
    EXPECT_EQ(Trends(), 1);
    EXPECT_TRUE(IsSet(KOB1::TrendFromMain));
    EXPECT_FALSE(IsSet(KOB1::TrendShowCurrent));
    const QByteArray base = Data(QStringLiteral("run")).toUtf8();
    for (const char* ext : {"FIX", "CTL", "BLK"}) {
        SCOPED_TRACE(ext);
        QByteArray expected = ReadBytes(QStringLiteral(KOBRIX_FIXTURES "/run/sampling/cuvette.") + QLatin1String(ext));
        // The fixture holds a placeholder for the path because the data folder is known only when
        // the test runs.
        expected.replace("@BASE@", base);
        EXPECT_EQ(File(ext), expected);
    }
}

// The scan sets narrow limits of its own, so each fixed replicate sends the full ones, 200 to 800
// and 200 to 900, before it reads. With two repetitions the limits appear twice, while slits and
// monochromators are set only for the first replicate.
TEST_F(SamplingTest, EveryFixedReplicateOfAMethodWithAScanStartsWithTheFullLimits)
{
    SetMethod(true, true, false, 4);
    KOB1::CurMethod.Repetitions = 2;
    Open();
    Init();
    Read();
    const QByteArray limits = "$MX 0\r$AL 200\r$AH 800\r$MX 1\r$AL 200\r$AH 900\r$MX 0\r";
    const QByteArray setup = "$RE 0\r$PH 0\r$ES 0\r$FW 2\r$PV 820\r$SS 480\r";
    EXPECT_EQ(dev->Received(),
              setup + limits + "$SX 5.0\r$SM 5.0\r$GM 350.0,397.5\r$RD 1.0\r$RD 1.0\r" + limits + "$RD 1.0\r$RD 1.0\r");
    // The first replicate is stored at once; the second waits for its answer.
    EXPECT_EQ(Records("FIX", 19), FixLine("R4"));
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('a');  // its scan: the slits and limits of the scan, then the scan
    EXPECT_TRUE(dev->Received().endsWith("$SX 4.0\r$SM 4.0\r$MX 0\r$AL 360.0\r$AH 365.0\r$MX 1\r$AL 375.0\r"
                                         "$AH 380.0\r$MQ 0\r$MX 2\r$SC 1\r"));
    Key('a');
    // The earlier replicate is filed as R and the answered one as S, with the same number; that S
    // line had to wait for the scan as well.
    EXPECT_EQ(Records("FIX", 19), FixLine("R4") + FixLine("S4"));
}

// With no fixed reading before it, the scan is the first and only thing to answer, so Control and
// Blank are offered on it directly.
TEST_F(SamplingTest, AScanOnlyMethodAnswersItsScanWithAllFourButtons)
{
    SetMethod(false, true, false, 1);
    SAMPLING& s = Open();
    Init();
    Read();
    EXPECT_EQ(s.ARTag(), QStringLiteral("Synch"));
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('a');
    Read();
    Key('c');  // a scanned control: counted, not validated, number held
    Read();
    sys.ExpectMsgBox(kQuery,
                     QStringLiteral("Reread synchronous sample or abort the sample?  RETRY rereads, CANCEL aborts."),
                     vbRetryCancel | vbQuestion, vbRetry);
    Key('r');  // scanned again
    sys.VerifyDone();
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('a');
    const QByteArray values = QByteArray(" 12.3456 ").repeated(10) + "\r";
    // The control held number 2, so it is C2 in one file and the sample after it S2 in the other.
    EXPECT_EQ(Records("SYN", 17), "S1 " + values + "S2 " + values);
    EXPECT_EQ(Records("STL", 16), "C2 " + values);
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 1);
    // Later scans of a scan-only run send only the scan request.
    EXPECT_EQ(dev->Received().count("$MQ 0"), 1);
}

// A lost port costs the reading but not its number: the run asks for Init again instead of ending,
// and the next scan is stored as S2.
TEST_F(SamplingTest, AScanWhosePortCannotBeOpenedAgainWaitsForInitUnderItsNumber)
{
    SetMethod(false, true, false, 1);
    SAMPLING& s = Open();
    Init();
    Read();
    Key('a');  // S1
    ASSERT_TRUE(QFile::remove(folder.File(QStringLiteral("COM1"))));
    // A link to a device that does not exist lets the name be found but not opened.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/tty"), folder.File(QStringLiteral("COM1"))));
    // Counted beforehand, so the comparison after the error shows that no scan request reached the
    // instrument.
    const int scans = int(dev->Received().count("$SC 1"));
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    Read();
    sys.VerifyDone();
    EXPECT_EQ(dev->Received().count("$SC 1"), scans);
    EXPECT_EQ(Buttons(), QString());
    EXPECT_TRUE(Visible(s.OK_Frame));
    EXPECT_EQ(s.OK[1]->text(), QStringLiteral("&Init"));
    EXPECT_EQ(s.StatusLines(), QStringList{QStringLiteral("[I]nitialize Fluorimeter, [Q]uit Analysis.")});

    // The instrument back: set up again, the scan is taken under the held number.
    ASSERT_TRUE(dev->LinkAs(folder.Path(), 1));
    Init();
    Read();
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    Key('a');
    const QByteArray values = QByteArray(" 12.3456 ").repeated(10) + "\r";
    EXPECT_EQ(Records("SYN", 17), "S1 " + values + "S2 " + values);
}

TEST_F(SamplingTest, AControlAlarmAnsweredRereadReadsTheCuvetteAgainUnderItsNumber)
{
    SetMethod(true, false, false, 1);
    SAMPLING& s = Open();
    Init();
    // These build the history that the fourth control is then measured against.
    for (int i = 0; i < 3; ++i) {
        Read();
        Key('c');
    }
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
    dev->SetDefaultIntensity(50000);  // far outside the history
    int shown = 0;
    // Stands in for the user: when the alarm opens as a modal window this answers No, which here
    // has the cuvette read again.
    onModal[QStringLiteral("ERRFORM")] = [&shown](Form& w) {
        ++shown;
        static_cast<ERRFORM&>(w).No_Click();
    };
    Read();
    Key('c');
    EXPECT_EQ(shown, 1);
    // Read again as a sample, under the same number, waiting for its answer.
    EXPECT_EQ(RowLabels().mid(3), (QStringList{QStringLiteral("NS"), QStringLiteral("1")}));
    // Row 0 is the heading, rows 1 to 3 are the controls and row 4 the NS, so row 5 is the repeat,
    // marked yellow.
    EXPECT_EQ(s.GrdData->CellBackColorAt(5, 1), RGB(255, 255, 0));
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 3);
    Key('a');
    // A device value of 50000 is written as 50.000.
    EXPECT_EQ(Records("FIX", 19), QByteArray("S1\t50.000\t50.000\r"));
}

// ============================================================ quitting

TEST_F(SamplingTest, QuitWithPuresPendingAsksAndYesDeletesTheRunFiles)
{
    // The same question answered both ways. Yes throws the run away: its data files go, the main
    // window forgets the data and method file, and no trend appears.
    const struct {
        const char* what;
        int answer;
    } rows[] = {{"No keeps the run", vbNo}, {"Yes deletes the data files", vbYes}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        SetMethod(true, true, true, 1);
        Open();
        // Controls are on record, so the absence of a trend after Yes comes from the abort and not
        // from an empty history.
        KOB1::ValidationDB.NumControls = 2;
        sys.ExpectMsgBox(kQuery, QuitBeforePuresQuestion(), vbYesNo, r.answer);
        int q = 'q';
        S().OK_KeyPress(2, q);
        sys.VerifyDone();
        const bool yes = r.answer == vbYes;
        EXPECT_EQ(Forms::IsLoaded<SAMPLING>(), !yes);
        EXPECT_EQ(QFileInfo::exists(Data(QStringLiteral("run.FIX"))), !yes);
        EXPECT_EQ(QFileInfo::exists(Data(QStringLiteral("run.SYN"))), !yes);
        // The control database outlives the run, whichever answer is given.
        EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral("run.CTL"))));
        EXPECT_EQ(Log().endsWith(LogLine("Run aborted")), yes);
        EXPECT_EQ(Trends(), 0);
        if (yes) {
            KOB& kob = Forms::Get<KOB>();
            EXPECT_EQ(kob.DataFile->text(), QStringLiteral("Not Loaded"));
            EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("Not Loaded"));
            EXPECT_TRUE(kob.mnuNewItem[1]->isEnabled());
            EXPECT_FALSE(kob.ShowExistControl->isEnabled());
            EXPECT_EQ(Forms::ActiveChild(), &kob);
            EXPECT_TRUE(Visible(kob.CurFiles));  // its idle screen
        }
    }
}

// In a cuvette run the trend also needs at least one control; an autosampler run shows none here
// even with four. The print job is ended in the cuvette rows, with or without controls.
TEST_F(SamplingTest, QuitOfAKeptRunEndsThePrintJobAndShowsTheTrendOnlyWithControls)
{
    const struct {
        const char* what;
        Integer delivery;
        Integer controls;
        int trends;
        int endDocs;
    } rows[] = {
        {"cuvette with a control", 1, 1, 1, 1},
        {"cuvette without controls", 1, 0, 0, 1},
        {"autosampler", 2, 4, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        SetMethod(true, false, false, 1);
        KOB1::CurMethod.PrintResults = True;
        KOB1::CurMethod.DeliveryMethod = r.delivery;
        // Opening tries the dilutor, so its error box must be in the script before Open is called.
        if (r.delivery == 2)
            sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);  // no dilutor on COM2
        Open();
        KOB1::ValidationDB.NumControls = r.controls;
        // The counter runs on over the rows, so only the difference belongs to this one.
        const int before = sys.endDocs;
        S().OK[2]->click();
        sys.VerifyDone();
        EXPECT_FALSE(Forms::IsLoaded<SAMPLING>());
        EXPECT_EQ(Trends(), r.trends);
        EXPECT_EQ(sys.endDocs - before, r.endDocs);
        // Follows the delivery method alone: it is set for a cuvette run even when no trend is
        // shown.
        EXPECT_TRUE(IsSet(KOB1::TrendFromMain) == (r.delivery == 1));
    }
}

// Both closings ask the question that Quit asks. No has to keep the window open, or the second
// close would have nothing to act on.
TEST_F(SamplingTest, TheCloseBoxQuitsAsQuitDoes)
{
    SetMethod(true, false, true, 1);
    SAMPLING& s = Open();
    sys.ExpectMsgBox(kQuery, QuitBeforePuresQuestion(), vbYesNo, vbNo);
    s.SubWindow()->close();
    Settle();
    sys.VerifyDone();
    EXPECT_TRUE(Forms::IsLoaded<SAMPLING>());
    sys.ExpectMsgBox(kQuery, QuitBeforePuresQuestion(), vbYesNo, vbYes);
    s.SubWindow()->close();
    Settle();
    sys.VerifyDone();
    EXPECT_FALSE(Forms::IsLoaded<SAMPLING>());
}

// RunWork marks the run as busy for as long as it lives. The block holds one by hand to test the
// guard directly; the second half lets a real reading hold the guard while queued events arrive.
TEST_F(SamplingTest, NothingClosesTheWindowsWhileTheRunIsAtWork)
{
    SetMethod(true, false, false, 1);
    SAMPLING& s = Open();
    Init();
    {
        RunWork work;
        EXPECT_FALSE(s.OK_Frame->isEnabled());
        EXPECT_FALSE(Forms::Get<KOB>().Unload());
        EXPECT_FALSE(s.Unload());
        s.OK[1]->click();  // refused: no second reading
        EXPECT_EQ(dev->Snapshot().readings, 0);
    }
    EXPECT_TRUE(s.OK_Frame->isEnabled());
    // Events queued before a reading are served while it runs: none of them
    // starts anything (an unexpected box would fail the test) or closes the
    // window.
    QMetaObject::invokeMethod(s.ResetSamp, &QAction::trigger, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&s, [&s] { s.OK_Click(2); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&s, [&s] { s.OK_Click(1); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(s.SubWindow(), &QWidget::close, Qt::QueuedConnection);
    bool servedDuringTheReading = false;
    // Posted last, so when it runs the requests above have already been served. The flag shows
    // that this happened inside the reading, without which the checks below would prove nothing.
    QMetaObject::invokeMethod(&s, [&] { servedDuringTheReading = RunWork::Busy(); }, Qt::QueuedConnection);
    Read();
    EXPECT_TRUE(servedDuringTheReading);
    // One cuvette at two colours; a third reading would mean that a queued click had started its
    // own.
    EXPECT_EQ(dev->Snapshot().readings, 2);
    EXPECT_TRUE(Forms::IsLoaded<SAMPLING>());
    EXPECT_EQ(Buttons(), QStringLiteral("ARCB"));
    EXPECT_EQ(sys.busy, false);
}

// ============================================================ menus

TEST_F(SamplingTest, ResetSampleNumberTakesAWholeNumberFrom1To32767)
{
    // Halves round to even as in the entry fields, so 24.5 becomes 24. An empty answer and a
    // refused one both leave 7 in place, and the next sample is 8.
    const struct {
        const char* answer;
        bool refused;
        Integer next;  // number of the next sample
    } rows[] = {
        {"25", false, 25}, {"", false, 8}, {"24.5", false, 24}, {"0", true, 8},
        {"32768", true, 8}, {"abc", true, 8}, {"32767", false, 32767},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.answer);
        Restart();
        SetMethod(true, false, false, 1);
        SAMPLING& s = Open();
        Init();
        KOB1::ScanSetupPending = False;
        KOB1::CurrentSample = 7;
        sys.ExpectInputBox(QStringLiteral("Sample Number Reset"),
                           QStringLiteral("Current sample number is 7.  Please enter new sample number."),
                           QString::fromLatin1(r.answer));
        if (r.refused)
            sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
        s.ResetSamp->trigger();
        sys.VerifyDone();
        Read();
        EXPECT_EQ(KOB1::CurrentSample, r.next);
    }
}

// Start and end are asked one after the other, each until it is usable, and they are stored
// together: cancelling the end after a start of 20 keeps the old 5 to 90.
TEST_F(SamplingTest, TubeRangeRefusesUnusableTubesAndCanBeCancelled)
{
    const QString title = QStringLiteral("Tube Range Reset");
    const QString start = QStringLiteral("Enter starting tube number ");
    const QString end = QStringLiteral("Enter ending tube number ");
    const struct {
        const char* what;
        QStringList answers;  // starting, then ending entries, in order
        int refusals;
        Integer first, last;
    } rows[] = {
        {"a range up to the last position", {"10", "96"}, 0, 10, 96},
        {"empty start keeps it", {"", "40"}, 0, 5, 40},
        {"start beyond the tray asked again", {"97", "0", "12", "12"}, 2, 12, 12},
        {"end below the start or beyond the tray", {"20", "19", "97", "30"}, 2, 20, 30},
        {"end cancelled keeps the old range", {"20", ""}, 0, 5, 90},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        SetMethod(true, false, false, 1);
        KOB1::CurMethod.DeliveryMethod = 2;
        KOB1::CurMethod.ASSettings.StartingTube = 5;
        KOB1::CurMethod.ASSettings.EndingTube = 90;
        KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
        sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);  // no dilutor on COM2
        SAMPLING& s = Open();
        EXPECT_TRUE(s.TubeRange->isVisible());
        int refusals = 0;
        bool ending = false;
        // The script of boxes is worked out from the answers in advance. For 97, 0, 12, 12 the
        // first two are outside 1 to 96 and each adds an error box, the third becomes the start,
        // and the fourth is taken as the end, which may equal it.
        for (const QString& a : r.answers) {
            sys.ExpectInputBox(title, ending ? end : start, a);
            double v = 0;
            // An end is usable from the start up to tray position 96; r.first is the start in the
            // rows where a number is checked here.
            const bool ok = ending ? (a.isEmpty() || (a.toDouble() >= r.first && a.toDouble() <= 96))
                                   : (a.isEmpty() || ((v = a.toDouble()) >= 1 && v <= 96));
            if (!ok) {
                sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX"), vbOK);
                ++refusals;
            } else {
                ending = true;
            }
        }
        s.TubeRange->trigger();
        sys.VerifyDone();
        // Checks the script against the table's own count, so that the rule above is not its own
        // judge.
        EXPECT_EQ(refusals, r.refusals);
        EXPECT_EQ(KOB1::CurMethod.ASSettings.StartingTube, r.first);
        EXPECT_EQ(KOB1::CurMethod.ASSettings.EndingTube, r.last);
    }
}

}  // namespace
