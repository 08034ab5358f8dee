// The run start of the main window: "&Save As" with its method checks, the
// data-file dialog, the run's files, the printed header, the autosampler
// check and link, the database question and the pure-sample notification;
// "OK" on an appended data file; what both hand over to the run window.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/autosampler_link.h"
#include "core/link_ports.h"
#include "method/run_start.h"
#include "run/sampling.h"
#include "entered_method.h"
#include "passing_method.h"
#include "support/pty.h"
#include "support/qstring_print.h"
#include "test_kob_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Drives the main window's run start through scripted dialogs and message boxes and checks what
// the run window receives. A test puts a method on the screen, queues the expected dialogs and
// answers in `sys`, triggers Save or OK, and then compares the KOB1 globals, the files in DATA,
// the printed lines and the visible frames. The fixture swaps in a recording run window and a
// scripted settings check, so a start ends in a counter instead of a real window. State is seeded
// before the trigger, often with the opposite of the expected result, so that a missing write
// shows up. Table tests call Restart for each row, but the fixture's own counters live through it.
const QString kDbTitle = QStringLiteral("Database Build?");
const QString kDbText = QStringLiteral(
    "There are insufficient control and/or blank samples to perform median checks.  Build a database before "
    "proceeding?");
const QString kPureTitle = QStringLiteral("Pure Blank Notification");
const int kYesNoQ = vbYesNo | vbQuestion;
const int kYesNoCancelQ = vbYesNoCancel | vbQuestion;

// The run window as the tests see it: how often it was shown, and the
// hand-over as it stood then.
class RecordingStarter : public RunWindowStarter {
  public:
    // Copies the flags at the moment of the call, because the KOB1 values are globals and a later
    // step of the run start could still change them before the test looks.
    void ShowRunWindow() override
    {
        ++shown;
        puresPending = KOB1::PuresPending;
        buildingDBs = KOB1::BuildingDBs;
    }
    // Adds up over the whole test; a table that expects one start per row has to set it back to 0
    // itself.
    int shown = 0;
    Flag puresPending = 0;
    Flag buildingDBs = 0;
};

// The autosampler settings check, scripted.
class ScriptedCheck : public AutosamplerSettingsCheck {
  public:
    bool ValidateAutosamplerSettings() override
    {
        // Counted before the hook and the result, so a failing check counts as a call too.
        ++calls;
        // The hook is optional, and calling an empty std::function would throw. It runs before
        // `pass` is read, so it can change global state in the middle of a run start.
        if (during)
            during();
        return pass;
    }
    bool pass = true;
    int calls = 0;
    std::function<void()> during;
};

class KobRunStartTest : public KobTest {
  protected:
    void SetUp() override
    {
        KobTest::SetUp();
        // The setter returns the starter it replaces; that pointer is kept so TearDown can put it
        // back.
        previousStarter_ = SetRunWindowStarter(&starter);
        previousCheck_ = SetAutosamplerSettingsCheck(&check);
    }
    void TearDown() override
    {
        SetRunWindowStarter(previousStarter_);
        SetAutosamplerSettingsCheck(previousCheck_);
        KobTest::TearDown();
    }

    // A new method on the method screen that passes every check: fixed
    // wavelengths with spillover, two colours, by cuvette (1) or
    // autosampler (2), results printed.
    KOB& NewPassingMethod(Integer delivery)
    {
        KOB& kob = StartReady(1, delivery == 2 ? -1 : 0);
        QApplication::setActiveWindow(&MAIN::Instance());
        kob.mnuNewItem_Click(1);
        // A reference to the shared record, not a copy. Tests go on changing KOB1::CurMethod after
        // this helper returns, for example to switch Spillover off.
        MethodRecord& m = KOB1::CurMethod;
        FillPassingMethod(m);
        m.Synch = False;
        // Spillover is what brings up the pure-sample notification here; tests that want only the
        // database question set it back to False. NumPures = 2 is the number the cuvette text then
        // names.
        m.Spillover = True;
        m.NumPures = 2;
        m.DeliveryMethod = delivery;
        // Needed for the checks on `sys.printed`, which look for the page header of the run.
        m.PrintResults = True;
        m.FileType = 2;
        ShowEnteredMethod(kob);
        return kob;
    }

    // Keeps the letter case of `name`, which matters because tests answer with one spelling, such
    // as Run7.Fix, and look for another on disk, such as Run7.FIX.
    QString Data(const QString& name) const { return Path(QStringLiteral("DATA/") + name); }

    // The method's Save-As, then the data-file dialog answered with `name`
    // in DATA ("" cancels it).
    void ExpectDialogs(const QString& name)
    {
        // Queued in the order the run start asks: first the method file, then the data file.
        // Callers add their message boxes after these two.
        sys.ExpectFileDialog(2, Path(QStringLiteral("METHODS/run.mth")));
        sys.ExpectFileDialog(2, name.isEmpty() ? QString() : Data(name), [this](const ScriptedPlatform::Interaction& i) {
            EXPECT_EQ(i.request.InitDir, Path(QStringLiteral("DATA")));
            // FIX belongs to a fixed-wavelength method. A synchronous scan asks for SYN, so such a
            // test queues its own dialogs instead of using this helper.
            EXPECT_EQ(i.request.DefaultExt, QStringLiteral("FIX"));
            EXPECT_EQ(i.request.Flags, long(cdlOFNOverwritePrompt));
        });
    }

    // The three screen states differ in two frames: both hidden is blank, CurFiles alone is idle,
    // both shown is the method screen. IDFrame without CurFiles matches none of them.
    static bool BlankScreen(KOB& kob) { return !Visible(kob.CurFiles) && !Visible(kob.IDFrame); }
    static bool IdleScreen(KOB& kob) { return Visible(kob.CurFiles) && !Visible(kob.IDFrame); }
    static bool MethodScreen(KOB& kob) { return Visible(kob.CurFiles) && Visible(kob.IDFrame); }

    RecordingStarter starter;
    ScriptedCheck check;

  private:
    RunWindowStarter* previousStarter_ = nullptr;
    AutosamplerSettingsCheck* previousCheck_ = nullptr;
};

// Builds the whole expected text, as the message is compared in full: with `pures` = 2 it reads
// "followed by 2 pure samples". The \r is the line break inside the message.
QString CuvettePures(int pures)
{
    return QStringLiteral("The requested analysis requires a solvent blank be read first followed by %1 pure samples "
                          "(one for each color present).\rPress:  Yes-Continue; No-Stop; Cancel-Continue without pures")
        .arg(pures);
}

// ============================================================ "&Save As"

TEST_F(KobRunStartTest, SaveAsAsksInOrderAndHandsARunWithPuresToTheRunWindow)
{
    KOB& kob = NewPassingMethod(1);
    // The mixed case is deliberate input: from Run7.Fix the run start derives a lower-cased
    // ChosenFileName, the base name Run7 without extension, and files with upper-case extensions.
    ExpectDialogs(QStringLiteral("Run7.Fix"));
    // The callback runs while the question is up, which pins the order: files and header come
    // before the question, not merely before the end of the run start.
    sys.ExpectMsgBox(kDbTitle, kDbText, kYesNoQ, vbYes, [&](const ScriptedPlatform::Interaction&) {
        // The files are written, the header printed, the screen blank.
        EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral("Run7.FIX"))));
        // Stops the callback here if nothing was printed, since front() on an empty container is
        // undefined.
        ASSERT_FALSE(sys.printed.empty());
        EXPECT_EQ(sys.printed.front(), QStringLiteral("\f"));
        EXPECT_TRUE(BlankScreen(kob));
    });
    sys.ExpectMsgBox(kPureTitle, CuvettePures(2), kYesNoCancelQ, vbYes);
    // A real mouse click, so the button's connection to its handler is covered as well; most other
    // tests call Save_Click directly.
    QTest::mouseClick(kob.Save, Qt::LeftButton);
    sys.VerifyDone();

    EXPECT_EQ(starter.shown, 1);
    EXPECT_TRUE(IsSet(starter.puresPending));
    EXPECT_TRUE(IsSet(starter.buildingDBs));
    EXPECT_TRUE(IsSet(KOB1::NewMethodFlag));
    // With cuvettes, Yes leaves this flag off; the autosampler rows of the next test expect it on.
    EXPECT_FALSE(IsSet(KOB1::ResetPureNumber));
    EXPECT_EQ(KOB1::ChosenFileName.toString(), Data(QStringLiteral("Run7.Fix")).toLower());
    EXPECT_EQ(KOB1::CurMethod.DataBaseName, QStringLiteral("Run7"));
    EXPECT_EQ(kob.DataFile->text(), Data(QStringLiteral("Run7.FIX")));
    EXPECT_TRUE(BlankScreen(kob));
    // QDir lists by name, hence BLK, CTL, FIX. Comparing the full list also catches a stray extra
    // file.
    EXPECT_EQ(QDir(Path(QStringLiteral("DATA"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("Run7.BLK"), QStringLiteral("Run7.CTL"), QStringLiteral("Run7.FIX")}));
    EXPECT_TRUE(ReadBytes(Data(QStringLiteral("Run7.FIX")))
                    .startsWith("Data File\t" + Data(QStringLiteral("Run7.FIX")).toUtf8() + "\rMethod name\t" +
                                Path(QStringLiteral("METHODS/run.mth")).toUtf8() + "\r"));
    ASSERT_GE(sys.printed.size(), 2u);
    // The printed base name is in upper case, although DataBaseName keeps "Run7".
    EXPECT_EQ(sys.printed[1], QStringLiteral("Base Data Filename       RUN7(.FIX, .CTL)"));
    // The run start must leave the print document open.
    EXPECT_EQ(sys.endDocs, 0);
}

TEST_F(KobRunStartTest, EachAnswerToThePureSampleNotification)
{
    const struct {
        const char* what;
        Integer delivery;
        int answer;
        bool shown;
        Integer currentSample;
        Flag resetPureNumber;
    } rows[] = {
        {"cuvette, Cancel", 1, vbCancel, true, 1, False},
        {"autosampler, Cancel", 2, vbCancel, true, 0, False},
        {"autosampler, Yes", 2, vbYes, true, 77, True},
        {"cuvette, No", 1, vbNo, false, 77, False},
        {"autosampler, No", 2, vbNo, false, 77, True},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        Pty port(folder.Path(), 3);
        ASSERT_TRUE(port.ok());
        KOB& kob = NewPassingMethod(r.delivery);
        // 77 and 5 are marker values no answer would produce, so finding them afterwards proves
        // the field was left alone. Cancel replaces them: CurrentSample becomes 1 for cuvettes or
        // 0 for the autosampler, and PuresRead becomes 0.
        KOB1::CurrentSample = 77;
        KOB1::PuresRead = 5;
        KOB1::SolventBlankPending = True;
        starter.shown = 0;
        ExpectDialogs(QStringLiteral("a.fix"));
        sys.ExpectMsgBox(kDbTitle, kDbText, kYesNoQ, vbNo);
        // Matched by title only, since the text differs between cuvette and autosampler; the exact
        // texts have their own tests.
        sys.ExpectAnyMsgBox(kPureTitle, r.answer);
        kob.Save_Click();
        sys.VerifyDone();

        EXPECT_EQ(starter.shown, r.shown ? 1 : 0);
        EXPECT_EQ(KOB1::CurrentSample, r.currentSample);
        // For the autosampler with No this is True although no run starts, so the flag does not
        // tell whether a run began.
        EXPECT_EQ(KOB1::ResetPureNumber, r.resetPureNumber);
        EXPECT_FALSE(IsSet(KOB1::BuildingDBs));
        // Only Cancel drops the pures. Yes and No both keep the pending flags and the count, so
        // after No they still stand with no run behind them.
        if (r.answer == vbCancel) {
            EXPECT_FALSE(IsSet(KOB1::PuresPending));
            EXPECT_FALSE(IsSet(KOB1::SolventBlankPending));
            EXPECT_EQ(KOB1::PuresRead, 0);
        } else {
            EXPECT_TRUE(IsSet(KOB1::PuresPending));
            EXPECT_TRUE(IsSet(KOB1::SolventBlankPending));
            EXPECT_EQ(KOB1::PuresRead, 5);
        }
        if (r.answer == vbNo) {
            // The run does not start; its files stay, the window is idle.
            EXPECT_EQ(kob.DataFile->text(), QStringLiteral("Not Loaded"));
            EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("Not Loaded"));
            EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral("a.FIX"))));
            EXPECT_TRUE(IdleScreen(kob));
            for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem})
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            for (QAction* a : {kob.Watercell, kob.Intensity, kob.Setup, kob.ShowExistControl})
                EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        } else {
            EXPECT_EQ(kob.DataFile->text(), Data(QStringLiteral("a.FIX")));
            EXPECT_TRUE(BlankScreen(kob));
        }
        // Holds for all three answers, No included: refusing the pures does not close the link
        // that was opened for this start.
        if (r.delivery == 2) {
            EXPECT_TRUE(ASPorts().Comm1.PortOpen());
            EXPECT_TRUE(IsSet(KOB1::ASInitDone));
        }
    }
}

TEST_F(KobRunStartTest, TheAutosamplerNotificationNamesThePureStandardAndBlankTubes)
{
    const struct {
        Flag standard, blank;
        const char* text;
    } rows[] = {
        {True, True,
         "The requested analysis requires reading a pure sample for each color to be quantified.  The method calls "
         "for reading 3 wavelengths so tubes 5 - 7 must contain pure samples.\rStandard is required in tube position "
         "1.\rBlank (pure solvent) is required in tube position 2.\rPress:  Yes-Continue; No-Stop; Cancel-Continue "
         "without pures"},
        {False, False,
         "The requested analysis requires reading a pure sample for each color to be quantified.  The method calls "
         "for reading 3 wavelengths so tubes 5 - 7 must contain pure samples.\rPress:  Yes-Continue; No-Stop; "
         "Cancel-Continue without pures"},
    };
    for (const auto& r : rows) {
        Restart();
        Pty port(folder.Path(), 3);
        KOB& kob = NewPassingMethod(2);
        MethodRecord& m = KOB1::CurMethod;
        // Three colours give the tube range in the text: the first pure tube is 5, so the last is
        // 5 + 3 - 1 = 7.
        m.NumColors = m.NumPures = 3;
        KOB1::FileMethod.NumColors = 3;
        // The tube numbers 1 and 2 are set in both rows, so the second row shows that the Has
        // flags, not the numbers, decide whether a tube is named.
        m.ASSettings.HasStandard = r.standard;
        m.ASSettings.StandardTube = 1;
        m.ASSettings.HasBlank = r.blank;
        m.ASSettings.BlankTube = 2;
        ExpectDialogs(QStringLiteral("tubes.fix"));
        sys.ExpectAnyMsgBox(kDbTitle, vbYes);
        sys.ExpectMsgBox(kPureTitle, QString::fromLatin1(r.text), kYesNoCancelQ, vbYes);
        kob.Save_Click();
        sys.VerifyDone();
        EXPECT_TRUE(IsSet(KOB1::ResetPureNumber));
    }
}

TEST_F(KobRunStartTest, WithoutPuresOnlyTheDatabaseQuestionIsAsked)
{
    KOB& kob = NewPassingMethod(1);
    KOB1::CurMethod.Spillover = False;
    // Starts as True so that the answer No has to write False; an untouched flag would fail the
    // check below.
    KOB1::BuildingDBs = True;
    ExpectDialogs(QStringLiteral("plain.fix"));
    sys.ExpectMsgBox(kDbTitle, kDbText, kYesNoQ, vbNo);
    kob.Save_Click();
    sys.VerifyDone();
    EXPECT_EQ(starter.shown, 1);
    EXPECT_FALSE(IsSet(KOB1::PuresPending));
    EXPECT_FALSE(IsSet(KOB1::BuildingDBs));
}

TEST_F(KobRunStartTest, TheDatabaseQuestionGoesByTheControlsOfTheNewFamily)
{
    // Three controls of an earlier run's file count for nothing, also for a
    // method without fixed wavelengths: the new family has none.
    Pty port(folder.Path(), 3);
    KOB& kob = NewPassingMethod(2);
    KOB1::CurMethod.Fixed = False;
    KOB1::CurMethod.Synch = True;
    KOB1::CurMethod.Spillover = False;
    // Left over from an earlier run. If the run start did not set it to 0 for the new files, the
    // database question would be skipped.
    KOB1::ValidationDB.NumControls = 3;
    sys.ExpectFileDialog(2, Path(QStringLiteral("METHODS/run.mth")));
    sys.ExpectFileDialog(2, Data(QStringLiteral("scan.syn")), [](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("SYN"));
    });
    sys.ExpectMsgBox(kDbTitle, kDbText, kYesNoQ, vbYes);
    sys.ExpectAnyMsgBox(kPureTitle, vbYes);  // a scan always reads pures
    kob.Save_Click();
    sys.VerifyDone();
    // Switched off above and on again by the run start itself, which is why the pure-sample
    // notification is expected for this scan.
    EXPECT_TRUE(IsSet(KOB1::CurMethod.Spillover));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);

    // Controls stored by the time of the question (here by the scripted
    // settings check) skip it; BuildingDBs keeps its value.
    sys.printed.clear();
    // The hook fires inside the settings check, after the count was set to 0 and before the
    // question is decided. Setting 3 any earlier would have no effect, as the first half shows.
    check.during = [] { KOB1::ValidationDB.NumControls = 3; };
    KOB1::BuildingDBs = True;
    // The method still counts as new after the first start, so its Save-As is asked again.
    sys.ExpectFileDialog(2, Path(QStringLiteral("METHODS/run.mth")));
    sys.ExpectFileDialog(2, Data(QStringLiteral("scan2.syn")));
    sys.ExpectAnyMsgBox(kPureTitle, vbCancel);
    kob.Save_Click();
    sys.VerifyDone();
    EXPECT_TRUE(IsSet(KOB1::BuildingDBs));
    // One start from each Save_Click; the counter is not reset between them.
    EXPECT_EQ(starter.shown, 2);
}

TEST_F(KobRunStartTest, TheMethodChecksRunForANewAChangedOrAnOpenedMethodOnly)
{
    const struct {
        const char* what;
        Flag newMethod, opened;
        bool change;
        bool saveAs;  // the method's checks and Save-As
    } rows[] = {
        {"new", True, False, false, true},
        {"opened", False, True, false, true},
        {"changed", False, False, true, true},
        {"unchanged", False, False, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        KOB& kob = NewPassingMethod(1);
        KOB1::CurMethod.Spillover = False;
        KOB1::NewMethodFlag = r.newMethod;
        KOB1::MethodOpened = r.opened;
        // Makes the method equal to its saved copy, so that only the row's own flags or change can
        // call for the checks.
        KOB1::FileMethod = KOB1::CurMethod;
        KOB1::MethodChanged = False;
        // MethodChanged stays False, so the change has to be found by comparing CurMethod with
        // FileMethod. The value must differ from the one FillPassingMethod enters.
        if (r.change)
            KOB1::CurMethod.ReadTime = 3;
        if (r.saveAs)
            sys.ExpectFileDialog(2, Path(QStringLiteral("METHODS/run.mth")));
        sys.ExpectFileDialog(2, QString());  // the data file: Cancel
        kob.Save_Click();
        sys.VerifyDone();
        // The method file is saved before the data-file dialog, so it remains on disk even though
        // that dialog is cancelled.
        EXPECT_EQ(QFileInfo::exists(Path(QStringLiteral("METHODS/run.mth"))), r.saveAs);
        EXPECT_TRUE(QDir(Path(QStringLiteral("DATA"))).isEmpty());
        EXPECT_EQ(starter.shown, 0);
        EXPECT_TRUE(sys.printed.empty());
        EXPECT_TRUE(MethodScreen(kob));
        EXPECT_EQ(KOB1::NewMethodFlag, r.newMethod);
    }
}

TEST_F(KobRunStartTest, OtherFilesOfTheFamilyAreAskedAboutBeforeAnythingIsReplaced)
{
    KOB& kob = NewPassingMethod(1);
    KOB1::CurMethod.Spillover = False;
    // Lower-case ctl beside upper-case FIX: existing files must be found whatever their letter
    // case, and the question names them as they are spelled on disk, FIX first.
    WriteBytes(Data(QStringLiteral("run7.ctl")), "old controls");
    WriteBytes(Data(QStringLiteral("run7.FIX")), "old data");
    const QString question = QStringLiteral("Data files of this name already exist:\r") + Data(QStringLiteral("run7.FIX")) +
                             QStringLiteral("\r") + Data(QStringLiteral("run7.ctl")) +
                             QStringLiteral("\rStart the new run with this name anyway?  Files of the same names are "
                                            "replaced.");
    // No: as if the dialog had been cancelled.
    ExpectDialogs(QStringLiteral("run7.fix"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUESTION"), question, vbYesNo | vbExclamation, vbNo);
    kob.Save_Click();
    sys.VerifyDone();
    EXPECT_EQ(ReadBytes(Data(QStringLiteral("run7.FIX"))), QByteArray("old data"));
    EXPECT_EQ(QDir(Path(QStringLiteral("DATA"))).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(starter.shown, 0);
    EXPECT_TRUE(sys.printed.empty());
    EXPECT_TRUE(MethodScreen(kob));
    // Refusing must not leave the rejected name behind as the chosen file.
    EXPECT_NE(KOB1::ChosenFileName.toString(), Data(QStringLiteral("run7.fix")).toLower());

    // Yes: the run's files are written; a name of another letter case stays.
    ExpectDialogs(QStringLiteral("run7.fix"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX QUESTION"), question, vbYesNo | vbExclamation, vbYes);
    sys.ExpectAnyMsgBox(kDbTitle, vbNo);
    kob.Save_Click();
    sys.VerifyDone();
    EXPECT_EQ(starter.shown, 1);
    EXPECT_TRUE(ReadBytes(Data(QStringLiteral("run7.FIX"))).startsWith("Data File\t"));
    // The new control file is run7.CTL, a different file from run7.ctl, so both exist afterwards.
    // This needs a file system that tells letter case apart.
    EXPECT_TRUE(ReadBytes(Data(QStringLiteral("run7.CTL"))).startsWith("CONTROL FILE: "));
    EXPECT_EQ(ReadBytes(Data(QStringLiteral("run7.ctl"))), QByteArray("old controls"));
}

TEST_F(KobRunStartTest, AHeaderThatCannotBeWrittenStopsTheRunStart)
{
    KOB& kob = NewPassingMethod(1);
    KOB1::BuildingDBs = True;
    // With MethodOpened set, the Save-As still comes although the method is not new. Starting from
    // False lets the check at the end notice a failed start that turns the flag on.
    KOB1::NewMethodFlag = False;
    KOB1::MethodOpened = True;
    // The folder NOWHERE does not exist, so opening the file for writing fails. ExpectDialogs
    // cannot be used, as it places the answer in DATA.
    const QString fix = Path(QStringLiteral("NOWHERE/run7.FIX"));
    sys.ExpectFileDialog(2, Path(QStringLiteral("METHODS/run.mth")));
    sys.ExpectFileDialog(2, Path(QStringLiteral("NOWHERE/run7.fix")));
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                            [&](const ScriptedPlatform::Interaction& i) {
                                // Only the path and the colon are compared, because the rest of
                                // the message is the reason for the failure and may vary.
                                EXPECT_TRUE(i.text.startsWith(fix + QStringLiteral(": "))) << i.text.toStdString();
                            });
    kob.Save_Click();
    sys.VerifyDone();
    EXPECT_EQ(starter.shown, 0);
    // Nothing may be printed for a run whose files could not be written.
    EXPECT_TRUE(sys.printed.empty());
    EXPECT_TRUE(MethodScreen(kob));
    EXPECT_FALSE(IsSet(KOB1::NewMethodFlag));
    EXPECT_TRUE(IsSet(KOB1::BuildingDBs));
}

TEST_F(KobRunStartTest, TheSettingsCheckRunsAtEveryAutosamplerRunStart)
{
    const struct {
        const char* what;
        // A passing check sets ASInitDone and opens the port; a failing one leaves the flag as it
        // was and the port closed. So "link used before, fail" ends with True and a closed port.
        Flag initDone;
        bool pass;
        bool portOpen;  // afterwards
        Flag initDoneAfter;
    } rows[] = {
        {"first run, pass", False, true, true, True},
        {"first run, fail", False, false, false, False},
        {"link used before, pass", True, true, true, True},
        {"link used before, fail", True, false, false, True},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Restart();
        Pty port(folder.Path(), 3);
        KOB& kob = NewPassingMethod(2);
        KOB1::CurMethod.Spillover = False;
        KOB1::ASInitDone = r.initDone;
        // The counters belong to the fixture and survive Restart, so each row clears them to count
        // its own calls.
        check.calls = 0;
        check.pass = r.pass;
        starter.shown = 0;
        ExpectDialogs(QStringLiteral("tray.fix"));
        sys.ExpectAnyMsgBox(kDbTitle, vbYes);
        kob.Save_Click();
        sys.VerifyDone();
        EXPECT_EQ(check.calls, 1);
        EXPECT_EQ(ASPorts().Comm1.PortOpen(), r.portOpen);
        EXPECT_EQ(KOB1::ASInitDone, r.initDoneAfter);
        // A failed check does not stop this road.
        EXPECT_EQ(starter.shown, 1);
    }
}

TEST_F(KobRunStartTest, WithoutAStandInTheRunStartShowsTheRunWindow)
{
    // With no starter installed the run start shows the SAMPLING form itself. The returned pointer
    // can be dropped, because TearDown restores the one saved in SetUp.
    SetRunWindowStarter(nullptr);
    KOB& kob = NewPassingMethod(1);
    KOB1::CurMethod.Spillover = False;
    ExpectDialogs(QStringLiteral("alone.fix"));
    sys.ExpectAnyMsgBox(kDbTitle, vbNo);
    kob.Save_Click();
    sys.VerifyDone();
    ASSERT_TRUE(Forms::IsLoaded<SAMPLING>());
    EXPECT_EQ(Forms::ActiveChild(), &Forms::Get<SAMPLING>());
    EXPECT_TRUE(BlankScreen(kob));
    EXPECT_FALSE(kob.mnuNewItem[1]->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral("alone.FIX"))));
}

// ============================================================ "OK"

// The state an append leaves: the method shown locked, "OK" the button.
KOB& AppendedMethod(KOB& kob)
{
    // With both flags off, neither a new nor an opened method is on hand, as after an append.
    KOB1::NewMethodFlag = False;
    KOB1::MethodOpened = False;
    KOB1::CurMethod.MethodFromFile = True;
    KOB1::CurMethod.DataBaseName = QStringLiteral("old");
    kob.Save->hide();
    kob.OKButton->show();
    kob.EnableMethodControls(False);
    // From here on, leftovers of an earlier run, each the opposite of what a started append must
    // leave, so the tests can tell clearing from never having been set.
    KOB1::PuresPending = True;
    KOB1::SolventBlankPending = True;
    KOB1::ResetPureNumber = True;
    KOB1::PuresRead = 2;
    KOB1::BuildingDBs = True;
    return kob;
}

TEST_F(KobRunStartTest, OkStartsAnAppendedRunWithoutQuestionsAndWithoutPures)
{
    KOB& kob = AppendedMethod(NewPassingMethod(1));
    QTest::mouseClick(kob.OKButton, Qt::LeftButton);
    // Empty history means no dialog or message box came up, even though the method has Spillover
    // set and would ask about pures under Save.
    EXPECT_TRUE(sys.history.empty());
    EXPECT_EQ(starter.shown, 1);
    EXPECT_FALSE(IsSet(KOB1::PuresPending));
    EXPECT_FALSE(IsSet(KOB1::SolventBlankPending));
    EXPECT_FALSE(IsSet(KOB1::ResetPureNumber));
    EXPECT_EQ(KOB1::PuresRead, 0);
    EXPECT_FALSE(IsSet(KOB1::BuildingDBs));
    // A cuvette run has no autosampler settings to check.
    EXPECT_EQ(check.calls, 0);
    EXPECT_TRUE(BlankScreen(kob));
    // The append had locked the method controls; a started run unlocks them.
    EXPECT_TRUE(kob.nColors_Box->isEnabled());
    ASSERT_GE(sys.printed.size(), 2u);
    EXPECT_EQ(sys.printed[0], QStringLiteral("\f"));
    // DataBaseName "old" is printed in upper case, and the suffix marks the difference from the
    // header of a new run.
    EXPECT_EQ(sys.printed[1], QStringLiteral("Base Data Filename       OLD(.FIX, .CTL)  Appending Data"));
}

TEST_F(KobRunStartTest, OkOfAnAutosamplerRunGoesOnlyAfterTheSettingsCheck)
{
    Pty port(folder.Path(), 3);
    KOB& kob = AppendedMethod(NewPassingMethod(2));
    KOB1::ASInitDone = True;  // the check runs all the same

    // Unlike the Save road, a failed check stops OK. Nothing may have changed by then: no header,
    // controls still locked, port closed, and the pending flags not yet cleared.
    check.pass = false;
    kob.OKButton_Click();
    EXPECT_EQ(check.calls, 1);
    EXPECT_EQ(starter.shown, 0);
    EXPECT_TRUE(sys.printed.empty());
    EXPECT_TRUE(MethodScreen(kob));
    EXPECT_FALSE(kob.nColors_Box->isEnabled());
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    EXPECT_TRUE(IsSet(KOB1::PuresPending));

    // The same window is used again without a restart, so this also shows that a refused OK can be
    // repeated once the settings pass.
    check.pass = true;
    kob.OKButton_Click();
    // Called a second time: neither ASInitDone nor the earlier call spares the check.
    EXPECT_EQ(check.calls, 2);
    EXPECT_EQ(starter.shown, 1);
    EXPECT_TRUE(ASPorts().Comm1.PortOpen());
    EXPECT_FALSE(sys.printed.empty());
    EXPECT_TRUE(BlankScreen(kob));
    EXPECT_TRUE(sys.history.empty());
}

}  // namespace
