// The main window: start-up, activation, shutdown, screens and menus.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "checks/intense.h"
#include "checks/waterform.h"
#include "core/autosampler_link.h"
#include "core/dilutor_link.h"
#include "core/forms_shell.h"
#include "core/setupform.h"
#include "support/pty.h"
#include "sampler/asdilutor.h"
#include "test_kob_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Title of the box that asks about missing folders. The scripted boxes below are matched against
// it, so it has to equal the program's title character for character.
const QString kFolderTitle = QStringLiteral("Directory Structure Construction");
// Buttons and icon of the folder question. Only the table test below compares them; the other
// tests expect any box under the same title and script just the answer.
const int kYesNoExcl = vbYesNo | vbExclamation;

// ============================================================ folders

TEST_F(KobTest, FolderCheckAsksOnlyForWhatIsMissingAndCreatesItInCapitals)
{
    // One row per starting state of the folder. The afterwards list is in name order without
    // regard to case, as QDir lists entries, so index 0 is the data folder and index 1 the methods
    // folder; the path checks below rely on that.
    struct Case {
        const char* name;
        QStringList present;
        const char* question;  // nullptr: no box
        QStringList afterwards;
    } cases[] = {
        {"both present", {"DATA", "METHODS"}, nullptr, {"DATA", "METHODS"}},
        {"lower-case data", {"data", "METHODS"}, nullptr, {"data", "METHODS"}},
        {"mixed-case Methods", {"DATA", "Methods"}, nullptr, {"DATA", "Methods"}},
        {"DATA missing", {"METHODS"}, "The DATA subdirectory is missing.  Create it?", {"DATA", "METHODS"}},
        {"METHODS missing", {"DATA"}, "The METHODS subdirectory is missing.  Create it?", {"DATA", "METHODS"}},
        {"both missing", {}, "The DATA and METHODS subdirectories are missing.  Create them?", {"DATA", "METHODS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, apart from the fixture's, and the current directory is
        // moved there before Load so that the start-up finds it. The lower-case rows assume a file
        // system that tells data from DATA.
        TempFolder start;
        ASSERT_TRUE(QDir::setCurrent(start.Path()));
        for (const QString& f : c.present)
            ASSERT_TRUE(QDir(start.Path()).mkdir(f));
        // With a preferences file present the start-up goes on without the notice and SETUPFORM,
        // so the folder question is the only box a row can bring. The base directory must be this
        // row's folder, since it is compared after Load.
        WriteBytes(start.File(QStringLiteral("KOBRIX.PRF")),
                   "Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\n"
                   "Printer?=0\r\nAutoSampler?=0\r\nBaseDirectoryPath?=" + start.Path().toUtf8() + "\r\n");
        // The globals outlive a row. Without the reset, the fluorimeter number read in the
        // previous row would still be there when the callback below expects 0.
        KOB1::ResetState();
        // Rows without a question script nothing, so a box that appears there is unexpected and
        // fails the test.
        if (c.question)
            sys.ExpectMsgBox(kFolderTitle,
                             QStringLiteral("Base address: ") + start.Path() + QLatin1Char('\r') +
                                 QString::fromLatin1(c.question),
                             kYesNoExcl, vbYes, [&](const auto&) {
                                 // Asked before anything is read or written.
                                 EXPECT_EQ(KOB1::Prefs.Fluorimeter, 0);
                                 // The log is written only once the folders are settled: absent
                                 // while the question is open, present after Load.
                                 EXPECT_FALSE(QFileInfo::exists(start.File(QStringLiteral("KOBRIX.LOG"))));
                             });
        Load();
        // Catches the opposite error to an unexpected box: a question that was scripted but never
        // asked.
        sys.VerifyDone();
        QStringList seen = QDir(start.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(seen, c.afterwards);
        // The paths name the folders as they exist.
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, start.Path());
        // For the row with lower-case data this expects a path ending in data, not DATA. A path
        // built from a fixed capital name would point to a folder that does not exist on a
        // case-sensitive disk.
        EXPECT_EQ(KOB1::Prefs.DataDir, start.File(c.afterwards[0]));
        EXPECT_EQ(KOB1::Prefs.MethodsDir, start.File(c.afterwards[1]));
        EXPECT_TRUE(QFileInfo::exists(start.File(QStringLiteral("KOBRIX.LOG"))));
        // Load is called once per row, so the program state of this row has to be put away before
        // the next one starts.
        Restart();
    }
}

// ProgramEnded is thrown where the program would end, which lets the test go on and look at what
// was left on disk. The listing includes files as well as folders, so a stray KOBRIX.PRF or
// KOBRIX.LOG would make it differ from the starting list.
TEST_F(KobTest, NoToTheFolderQuestionEndsTheProgramBeforeAnythingIsWritten)
{
    // The three states in which something is missing. With both folders present there is no
    // question to say No to.
    for (const QStringList& present : {QStringList{}, QStringList{"DATA"}, QStringList{"METHODS"}}) {
        TempFolder start;
        ASSERT_TRUE(QDir::setCurrent(start.Path()));
        for (const QString& f : present)
            ASSERT_TRUE(QDir(start.Path()).mkdir(f));
        KOB1::ResetState();
        sys.ExpectAnyMsgBox(kFolderTitle, vbNo);
        EXPECT_THROW(Load(), ProgramEnded);
        // Shows that the end came after the question was asked and answered, and not from some
        // earlier failure that throws the same exception.
        sys.VerifyDone();
        // No folder made, no preferences asked for, no log.
        EXPECT_EQ(QDir(start.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), present);
        Restart();
    }
}

// Yes is answered, but the folder cannot be created. The start-up must then tell the user and end,
// not carry on with a data path that is no folder.
TEST_F(KobTest, AFolderThatCannotBeMadeIsToldAndEndsTheStartUp)
{
    // A plain file already holds the name, so creating the folder fails whatever rights the test
    // runs with. The question is still expected, which means the start-up must look for a folder
    // and not just for an entry called DATA.
    WriteBytes(Path(QStringLiteral("DATA")), "a file, not a folder");
    MakeFolder(QStringLiteral("METHODS"));
    WritePrefs(0, 0);
    // The two boxes are scripted in the order they must come: first the folder question, then the
    // report of the failure.
    sys.ExpectAnyMsgBox(kFolderTitle, vbYes);
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX"), vbOK);
    EXPECT_THROW(Load(), ProgramEnded);
    // The last box shown is the failure report. Only its beginning, the full path and a colon, is
    // compared; the reason that follows is left open.
    const auto& box = sys.history.back();
    EXPECT_TRUE(box.text.startsWith(folder.File(QStringLiteral("DATA")) + QStringLiteral(": "))) << box.text.toStdString();
    EXPECT_EQ(box.icon, vbExclamation);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KOBRIX.LOG"))));
}

// ============================================================ start-up

TEST_F(KobTest, StartUpWithPreferencesReadsThemAndLogsBootUpUnderANewTitleLine)
{
    MakeDataFolders();
    MakeFolder(QStringLiteral("plates"));
    // The plate file has to exist before Load because its path goes into the preferences and must
    // come back as the TGFile caption.
    WriteBytes(Path(QStringLiteral("plates/rack.tgf")), "10,20,1\r\n");
    // The arguments are printer, autosampler and plate file. Both 1 and -1 count as set; the tests
    // use the two forms side by side, so flags are to be tested with IsSet or against zero, not
    // against one value.
    WritePrefs(1, -1, Path(QStringLiteral("plates/rack.tgf")));
    KOB& kob = Load();
    EXPECT_TRUE(sys.history.empty());  // no question, no notice
    EXPECT_EQ(KOB1::AppDir, folder.Dir());
    EXPECT_EQ(KOB1::PrefsPath, Path(QStringLiteral("KOBRIX.PRF")));
    EXPECT_EQ(KOB1::LogPath, Path(QStringLiteral("KOBRIX.LOG")));
    // The fluorimeter is held as an index into FluorimeterName: 2 stands for LS-50B, as the table
    // check further down shows.
    EXPECT_EQ(KOB1::Prefs.Fluorimeter, 2);
    EXPECT_EQ(KOB1::Prefs.AutoSampComPort, 3);
    EXPECT_TRUE(IsSet(KOB1::Prefs.Printer));
    EXPECT_EQ(KOB1::Prefs.DataDir, Path(QStringLiteral("DATA")));
    // The log did not exist, so it gets its title line first and then one entry. The whole content
    // is compared, which also rules out further entries.
    EXPECT_EQ(Log(), QByteArray("KOBRIX Log File\r\n") + LogLine("Boot up"));

    // Captions and tables as the start-up leaves them.
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open."));
    EXPECT_EQ(kob.DataFile->text(), QStringLiteral("None open"));
    EXPECT_EQ(kob.TGFile->text(), Path(QStringLiteral("plates/rack.tgf")));
    EXPECT_EQ(KOB1::FluorimeterName[1], QStringLiteral("LS-50"));
    EXPECT_EQ(KOB1::FluorimeterName[2], QStringLiteral("LS-50B"));
    // Wavelengths are checked from index 1 to 14, with 15 still zero, while the colour names below
    // are checked from index 0 to 13. An index into one table is therefore not an index into the
    // other.
    EXPECT_EQ(KOB1::ColorWl[1], 340);
    EXPECT_EQ(KOB1::ColorWl[14], 682);
    EXPECT_EQ(KOB1::ColorWl[15], 0);
    EXPECT_EQ(KOB1::ColorName[0], QStringLiteral("Tissue"));
    EXPECT_EQ(KOB1::ColorName[4], QStringLiteral("Yellow-Green"));
    EXPECT_EQ(KOB1::ColorName[13], QStringLiteral("Violet"));
    EXPECT_EQ(KOB1::LimitColor[1], RGB(0, 255, 0));
    EXPECT_EQ(KOB1::LimitColor[2], RGB(0, 0, 255));
    EXPECT_EQ(KOB1::LimitColor[3], RGB(255, 0, 0));
    EXPECT_EQ(KOB1::ValidationDB.DbHeaderLines, 3);
    // Load stops short of the first activation, so the flag is still set. Start goes on through
    // it, and the activation test below finds the flag cleared.
    EXPECT_TRUE(IsSet(KOB1::FirstActivate));
    EXPECT_TRUE(kob.KeyPreview());
    // COLORS is loaded hidden.
    EXPECT_TRUE(Forms::IsLoaded<COLORS>());
    EXPECT_FALSE(Forms::Get<COLORS>().IsShown());

    // Every group of the window is hidden until the first activation, except
    // the frame QVOnly1 inside its hidden frame.
    for (QWidget* w : std::initializer_list<QWidget*>{kob.CurFiles, kob.IDFrame, kob.OptFrame, kob.STFrame,
                                                       kob.Synch_Box, kob.EFFrame, kob.PMTFrame, kob.OFFrame,
                                                       kob.DMFrame, kob.UsePrn_Box, kob.Cancel, kob.Save,
                                                       kob.OKButton, kob.Line1, kob.Line2, kob.Line3})
        EXPECT_FALSE(Visible(w)) << w->objectName().toStdString();
    // Visible reports a widget's own show or hide state. QVOnly1 counts as visible although its
    // parent is hidden, where QWidget::isVisible would say no, so the two must not be swapped in
    // these tests.
    EXPECT_TRUE(Visible(kob.QVOnly1));
    EXPECT_FALSE(Visible(kob.NumReps_Box));
    EXPECT_FALSE(Visible(kob.NumPures_Box));
}

TEST_F(KobTest, AnExistingLogIsOnlyAppendedTo)
{
    MakeDataFolders();
    WritePrefs(0, 0);
    // The existing log already has its title and ends in a line break. The expected result is
    // these bytes unchanged plus one entry, so a second title or a rewritten file fails.
    WriteBytes(Path(QStringLiteral("KOBRIX.LOG")), "KOBRIX Log File\r\nStop Program\t01-01-2004\t10:00:00\r\n");
    Load();
    EXPECT_EQ(Log(), QByteArray("KOBRIX Log File\r\nStop Program\t01-01-2004\t10:00:00\r\n") + LogLine("Boot up"));
}

TEST_F(KobTest, FirstRunShowsTheNoticeThenThePreferencesDialogThenStartsTheLog)
{
    // The notice, then SETUPFORM (its OK writes KOBRIX.PRF), then the log.
    sys.ExpectAnyMsgBox(kFolderTitle, vbYes);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX NOTIFICATION"),
                     QStringLiteral("An LS50(B) preferences file was not found.  Please complete form."),
                     vbOKOnly | vbExclamation, vbOK, [this](const auto&) {
                         // The names of modal forms are collected in modals as they open; an empty
                         // list here proves that the notice comes before SETUPFORM.
                         EXPECT_TRUE(modals.isEmpty());
                         EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KOBRIX.LOG"))));
                     });
    // Starts as false so that the final check also fails if the handler never runs.
    bool filesHiddenDuringSetup = false;
    // The handler runs while the modal form is open, which is the only moment at which the state
    // behind the dialog can be seen. It also has to close the form, or the modal call would not
    // return.
    onModal[QStringLiteral("SETUPFORM")] = [&](Form& w) {
        filesHiddenDuringSetup = !Visible(Forms::Get<KOB>().CurFiles);
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("KOBRIX.LOG"))));
        auto& setup = static_cast<SETUPFORM&>(w);
        // On the first run the second button must read Exit, since pressing it ends the program;
        // the next test takes that road.
        EXPECT_EQ(setup.Command2->text(), QStringLiteral("Exit"));
        setup.Command1_Click();  // OK: writes the preferences
    };
    // One call goes through the whole chain: folder question, notice, SETUPFORM, preferences file,
    // then log. The checks that follow look at what each step left behind.
    KOB& kob = Load();
    sys.VerifyDone();
    EXPECT_EQ(modals, QStringList{QStringLiteral("SETUPFORM")});
    EXPECT_TRUE(filesHiddenDuringSetup);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("KOBRIX.PRF"))));
    EXPECT_FALSE(Forms::IsLoaded<SETUPFORM>());
    EXPECT_TRUE(IsFolder(QStringLiteral("DATA")));
    EXPECT_TRUE(IsFolder(QStringLiteral("METHODS")));
    EXPECT_EQ(Log(), QByteArray("KOBRIX Log File\r\n") + LogLine("Boot up"));
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open."));
    EXPECT_EQ(kob.DataFile->text(), QStringLiteral("None open"));
}

TEST_F(KobTest, ExitOfTheFirstRunPreferencesEndsTheProgramWithoutALog)
{
    MakeDataFolders();
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX NOTIFICATION"), vbOK);
    // Leaves the dialog by its second button, so no preferences are written and the program has
    // nothing to start with.
    onModal[QStringLiteral("SETUPFORM")] = [](Form& w) { static_cast<SETUPFORM&>(w).Command2_Click(); };
    EXPECT_THROW(Load(), ProgramEnded);
    // The full listing proves two things at once: neither KOBRIX.PRF nor KOBRIX.LOG was written.
    EXPECT_EQ(Entries(), (QStringList{"DATA", "METHODS"}));
}

// ============================================================ activation

TEST_F(KobTest, DisclaimerOnlyAtTheFirstActivationAndTheIdleScreenAtEach)
{
    MakeDataFolders();
    WritePrefs(1, -1);
    // Start includes the first activation, unlike Load. That is why DISCLAIMER is already in
    // modals on the next line.
    KOB& kob = Start();
    EXPECT_EQ(modals, QStringList{QStringLiteral("DISCLAIMER")});
    EXPECT_FALSE(IsSet(KOB1::FirstActivate));
    EXPECT_EQ(KOB1::AppMajor, App::Major);
    EXPECT_EQ(KOB1::AppMinor, App::Minor);
    EXPECT_EQ(KOB1::AppRevision, App::Revision);
    EXPECT_EQ(Forms::ActiveChild(), &kob);
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_FALSE(Visible(kob.IDFrame));

    // The method screen, then hidden and shown again: idle, no disclaimer.
    kob.mnuNewItem_Click(1);
    EXPECT_TRUE(Visible(kob.IDFrame));
    // Hiding and showing the form again is how the test brings about another activation. The
    // expected modals list keeps its single DISCLAIMER entry, so a second disclaimer would show up
    // as an extra name.
    kob.Hide();
    kob.ShowModeless();
    EXPECT_EQ(modals, QStringList{QStringLiteral("DISCLAIMER")});
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_FALSE(Visible(kob.Save));
    EXPECT_TRUE(Visible(kob.CurFiles));

    // Back from the autosampler dialog with "Done": the method screen with
    // "&Save As" and without "OK".
    kob.Hide();
    // Set while the form is hidden, because the activation that follows reads the flag to choose
    // the method screen instead of the idle one.
    KOB1::ASSetupDone = True;
    kob.ShowModeless();
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.Save));
    EXPECT_TRUE(Visible(kob.Cancel));
    EXPECT_FALSE(Visible(kob.OKButton));
    EXPECT_TRUE(Visible(kob.DMFrame));
    // The flag is good for one activation only. If it stayed set, later activations would bring
    // back the method screen where the idle screen belongs.
    EXPECT_FALSE(IsSet(KOB1::ASSetupDone));
}

TEST_F(KobTest, AModalWindowOrAMessageBoxIsNoActivation)
{
    // StartReady leaves modals empty, without the DISCLAIMER that Start leaves there, so the lists
    // compared below hold only what the test itself opens.
    KOB& kob = StartReady();
    kob.mnuNewItem_Click(1);
    // Starts as true, the failing value, so that a handler that never runs cannot pass unnoticed.
    bool filesShownDuringAbout = true;
    onModal[QStringLiteral("ABOUTFORM")] = [&](Form& w) {
        filesShownDuringAbout = Visible(kob.CurFiles);
        EXPECT_TRUE(Visible(kob.IDFrame));
        static_cast<ABOUTFORM&>(w).Label1_Click();
    };
    kob.AboutBox_Click(1);
    EXPECT_EQ(modals, QStringList{QStringLiteral("ABOUTFORM")});
    EXPECT_FALSE(filesShownDuringAbout);
    // Still the method screen, with the CURRENT FILES frame back.
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.Save));
    EXPECT_EQ(Forms::ActiveChild(), &kob);
    // COLORS opened and closed over the method screen leaves it too.
    kob.Colors_Button_Click();
    EXPECT_EQ(modals.last(), QStringLiteral("COLORS"));
    EXPECT_TRUE(Visible(kob.IDFrame));
}

// ============================================================ screens and menus

TEST_F(KobTest, MenuBarCaptionsShortcutsAndStartStates)
{
    KOB& kob = StartReady();
    QMenuBar* bar = MAIN::Instance().menuBar();
    QStringList top;
    for (QAction* a : bar->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"&Data", "&Machine", "&About KOBRIX..."}));

    // Expected state of each item right after the start. An empty key sequence means the item has
    // no shortcut. The Show Existing Controls item starts disabled but visible, while the QV Mods
    // item is both disabled and hidden.
    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence key;
        bool enabled, visible;
    } items[] = {
        {kob.mnuDataItem, "&Append Data File", QKeySequence(Qt::Key_F1), true, true},
        {kob.mnuNewItem[1], "&New Method File", QKeySequence(Qt::Key_F2), true, true},
        {kob.mnuNewItem[2], "&Edit Method File", QKeySequence(Qt::Key_F3), true, true},
        {kob.ShowExistControl, "Show Existing Controls", QKeySequence(), false, true},
        {kob.QVMods, "QV Mods", QKeySequence(Qt::CTRL | Qt::Key_F1), false, false},  // hidden: never chosen
        {kob.End, "E&xit", QKeySequence(Qt::Key_F12), true, true},
        {kob.Watercell, "Run &Watercell", QKeySequence(Qt::CTRL | Qt::Key_W), true, true},
        {kob.Intensity, "&Intensity Check", QKeySequence(Qt::CTRL | Qt::Key_I), true, true},
        {kob.Setup, "Setup &Fluorimeter", QKeySequence(Qt::CTRL | Qt::Key_F), true, true},
        {kob.AboutBox, "&About KOBRIX...", QKeySequence(), true, true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.caption);
        EXPECT_EQ(i.action->text(), QString::fromLatin1(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.key);
        EXPECT_EQ(i.action->isEnabled(), i.enabled);
        EXPECT_EQ(i.action->isVisible(), i.visible);
    }
    // The order of the "&Data" menu, separators included.
    const QList<QAction*> data = kob.mnuFile->actions();
    // An ASSERT and not an EXPECT: the lines below index up to 7, which would run past the end of
    // a shorter list.
    ASSERT_EQ(data.size(), 8);
    EXPECT_EQ(data[0], kob.mnuDataItem);
    EXPECT_TRUE(data[1]->isSeparator());
    EXPECT_EQ(data[2], kob.mnuNewItem[1]);
    EXPECT_EQ(data[3], kob.mnuNewItem[2]);
    EXPECT_EQ(data[4], kob.ShowExistControl);
    EXPECT_EQ(data[5], kob.QVMods);
    EXPECT_TRUE(data[6]->isSeparator());
    EXPECT_EQ(data[7], kob.End);
    // The whole list is compared, so an extra item, a separator or a changed order in this menu
    // fails as well.
    EXPECT_EQ(kob.Specials->actions(), (QList<QAction*>{kob.Watercell, kob.Intensity, kob.Setup}));
}

TEST_F(KobTest, CtrlWRunsTheWatercellItemAndNeverClosesTheWindow)
{
    // No close key of the desktop (Ctrl+W on X11, Ctrl+F4 elsewhere) may
    // close the window frame: on the idle screen Ctrl+W runs "Run
    // &Watercell", on the method screen (item locked) the key does nothing,
    // and Ctrl+F4 closes nothing either.
    KOB& kob = StartReady();
    // Counts how often the action is really triggered, by whatever road. The count must be 1 after
    // the idle screen and stay 1 for the rest of the test.
    int watercell = 0;
    QObject::connect(kob.Watercell, &QAction::triggered, [&watercell] { ++watercell; });
    // Qt matches shortcuts only in the active window, so without this line the key press could go
    // by without any action.
    QApplication::setActiveWindow(&MAIN::Instance());
    QTest::keyClick(&MAIN::Instance(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(watercell, 1);

    kob.mnuNewItem_Click(1);
    // The loop below is about a locked item. If the item were still enabled, Ctrl+W would rightly
    // run it and the counts would mean nothing.
    ASSERT_FALSE(kob.Watercell->isEnabled());
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)}) {
        SCOPED_TRACE(key.toString().toStdString());
        EXPECT_NO_THROW(QTest::keySequence(&MAIN::Instance(), key));
        // Sent to an edit box as well, since a key takes another road when a control inside the
        // form receives it first. A close by either road would end in ProgramEnded, which the
        // NO_THROW check would catch.
        EXPECT_NO_THROW(QTest::keySequence(kob.Op_Box, key));
        Settle();
        EXPECT_EQ(watercell, 1);
        ASSERT_TRUE(Forms::IsLoaded<KOB>());
        EXPECT_TRUE(kob.IsShown());
        EXPECT_TRUE(Visible(kob.IDFrame));
    }

    // The form sits inside an MDI subwindow that has its own system menu. The cast gives null if
    // the parent is of another kind, hence the ASSERT before it is used.
    auto* frame = qobject_cast<QMdiSubWindow*>(kob.parentWidget());
    ASSERT_NE(frame, nullptr);
    // Qt gives the Close entry of a subwindow's system menu the platform's close key by default.
    // The test collects the shortcuts of the whole menu and expects none to be left.
    QList<QKeySequence> frameKeys;
    for (QAction* a : frame->systemMenu()->actions())
        frameKeys += a->shortcuts();
    EXPECT_TRUE(frameKeys.isEmpty());
}

TEST_F(KobTest, ASmallShellScrollsTheMethodScreenIntoView)
{
    KOB& kob = StartReady();
    kob.mnuNewItem_Click(1);
    MAIN& shell = MAIN::Instance();
    // Small enough that the method screen cannot fit in either direction.
    shell.resize(320, 240);
    Settle();
    QMdiArea* area = shell.MdiArea();
    // Checks the premise first: if the form fitted into the viewport there would be no need for
    // scroll bars and the rest would prove nothing.
    ASSERT_GT(kob.SubWindow()->width(), area->viewport()->width());
    ASSERT_GT(kob.SubWindow()->height(), area->viewport()->height());
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    EXPECT_TRUE(across->isVisible());
    EXPECT_TRUE(down->isVisible());
    // Scrolled to its far corner, the buttons of the screen are in view.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    Settle();
    for (QPushButton* button : {kob.Save, kob.Cancel}) {
        SCOPED_TRACE(button->text().toStdString());
        // The button's rectangle is converted to viewport coordinates, so it follows the scroll
        // position. The check then asks for the whole button to be inside, not just a part of it.
        const QRect shown(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(area->viewport()->rect().contains(shown));
    }
}

TEST_F(KobTest, ControlsVisibleSwitchesTheThreeScreens)
{
    // The two rows switch printer, autosampler and synchronous mode together, so each conditional
    // group is seen once shown and once hidden.
    struct Case {
        const char* name;
        int printer, autosampler;
        bool synch;
    } cases[] = {
        {"printer and autosampler, synchronous", 1, -1, true},
        {"neither, fixed", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Printer and autosampler come from the preferences, so a row needs a fresh start; the
        // Synch flag belongs to the method and can be set directly afterwards, before
        // ControlsVisible reads it.
        KOB& kob = StartReady(c.printer, c.autosampler);
        KOB1::CurMethod.Synch = c.synch ? True : False;
        // The groups that must follow the first argument alone. Synch_Box, DMFrame and UsePrn_Box
        // are left out because they also depend on the method or the preferences.
        auto groups = [&kob] {
            return std::vector<QWidget*>{kob.STFrame, kob.PMTFrame, kob.EFFrame, kob.OptFrame,
                                                   kob.OFFrame, kob.Cancel, kob.OKButton, kob.Save,
                                                   kob.Line1, kob.Line2, kob.Line3, kob.IDFrame};
        };
        // The first argument stands for the method groups, the second for the CURRENT FILES frame.
        // In the second row the method screen is on, yet the three conditional groups must stay
        // hidden.
        kob.ControlsVisible(true, true);  // method
        for (QWidget* w : groups())
            EXPECT_TRUE(Visible(w)) << w->objectName().toStdString();
        EXPECT_EQ(Visible(kob.Synch_Box), c.synch);
        EXPECT_EQ(Visible(kob.DMFrame), c.autosampler != 0);
        EXPECT_EQ(Visible(kob.UsePrn_Box), c.printer != 0);
        EXPECT_TRUE(Visible(kob.CurFiles));

        // Here the conditional groups must be hidden in both rows, also in the first, where their
        // conditions hold.
        kob.ControlsVisible(false, true);  // idle
        for (QWidget* w : groups())
            EXPECT_FALSE(Visible(w)) << w->objectName().toStdString();
        EXPECT_FALSE(Visible(kob.Synch_Box));
        EXPECT_FALSE(Visible(kob.DMFrame));
        EXPECT_FALSE(Visible(kob.UsePrn_Box));
        EXPECT_TRUE(Visible(kob.CurFiles));

        kob.ControlsVisible(false, false);  // blank
        EXPECT_FALSE(Visible(kob.CurFiles));
        EXPECT_FALSE(Visible(kob.IDFrame));
        Restart();
    }
}

TEST_F(KobTest, NewMethodShowsTheMethodScreenAndLocksTheMethodItems)
{
    KOB& kob = StartReady();
    // The frame, the control group number 4 and the visited flag are set on purpose to values that
    // a new method has to undo: hidden, 1 and cleared.
    kob.QVOnly1->show();
    KOB1::ValidationDB.CtlGroupNo = 4;
    KOB1::ASSetupVisited = True;
    QApplication::setActiveWindow(&MAIN::Instance());
    // Goes through the F2 shortcut, so the key, the action and the handler are tested together.
    // The other tests call mnuNewItem_Click(1) directly.
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F2);  // "&New Method File"
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.Save));
    EXPECT_FALSE(Visible(kob.OKButton));
    EXPECT_TRUE(Visible(kob.Cancel));
    EXPECT_FALSE(Visible(kob.QVOnly1));
    EXPECT_EQ(KOB1::ValidationDB.CtlGroupNo, 1);
    EXPECT_EQ(KOB1::ValidationDB.BlankGroupNo, 1);
    EXPECT_TRUE(IsSet(KOB1::NewMethodFlag));
    EXPECT_FALSE(IsSet(KOB1::MethodOpened));
    EXPECT_TRUE(IsSet(KOB1::ColorsBackupPending));
    EXPECT_FALSE(IsSet(KOB1::ASSetupVisited));
    // The captions differ in their full stop and are compared exactly: without it here, with it
    // after the start and after Cancel.
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open"));
    EXPECT_EQ(kob.ColorsTag(), QStringLiteral("Not Set"));
    for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity,
                       kob.Setup})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(kob.End->isEnabled());
    EXPECT_TRUE(kob.AboutBox->isEnabled());
    EXPECT_FALSE(kob.ShowExistControl->isEnabled());

    // "&Cancel": the idle screen, items unlocked.
    QTest::mouseClick(kob.Cancel, Qt::LeftButton);
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open."));
    EXPECT_EQ(kob.DataFile->text(), QStringLiteral("None open."));
    for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity,
                       kob.Setup})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Cancel unlocks the six items above but not this one, which was disabled before the method
    // was opened too.
    EXPECT_FALSE(kob.ShowExistControl->isEnabled());
}

TEST_F(KobTest, EditMethodFileRoads)
{
    KOB& kob = StartReady(1, -1);
    // The name has capitals and a blank so that the checks further down can tell the path as
    // chosen from its lower-case copy.
    const QString file = Path(QStringLiteral("METHODS/Fixed Cuvette.mth"));
    WriteBytes(file, Fixture(QStringLiteral("methods/fixed_cuvette.mth")));

    // Cancelled dialog: menus unlocked, screen unchanged, the resets done.
    KOB1::MethodChanged = True;
    kob.QVOnly1->show();
    // The empty path stands for a cancelled dialog. The callback looks at the request itself: it
    // must open in the methods folder and ask for a file that exists.
    sys.ExpectFileDialog(1, QString(), [this](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.InitDir, Path(QStringLiteral("METHODS")));
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("MTH"));
        EXPECT_EQ(i.request.Flags, long(cdlOFNFileMustExist));
    });
    kob.mnuNewItem_Click(2);
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_TRUE(kob.mnuNewItem[2]->isEnabled());
    EXPECT_FALSE(IsSet(KOB1::MethodChanged));
    EXPECT_FALSE(Visible(kob.QVOnly1));
    EXPECT_TRUE(IsSet(KOB1::ColorsBackupPending));

    // A path that does not exist.
    sys.ExpectFileDialog(1, Path(QStringLiteral("METHODS/none.mth")));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("File does not exist."),
                     vbOKOnly | vbExclamation, vbOK);
    kob.mnuNewItem_Click(2);
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_TRUE(kob.mnuNewItem[1]->isEnabled());

    // A file the reader refuses: its report, nothing else.
    const QString bad = Path(QStringLiteral("METHODS/old.mth"));
    // The file exists, so the existence check lets it through and the refusal must come from the
    // reader. Any box with the error title will do, as the wording is not the subject here.
    WriteBytes(bad, "Version?=11\r\n");
    sys.ExpectFileDialog(1, bad);
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    kob.mnuNewItem_Click(2);
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_TRUE(kob.mnuNewItem[1]->isEnabled());

    // Accepted: the method screen with the file's values, seven items locked,
    // the method controls unlocked (as after an append had locked them).
    kob.EnableMethodControls(False);
    // Any number other than 1 would do; accepting the file has to set the sample count back to 1.
    KOB1::CurrentSample = 9;
    sys.ExpectFileDialog(1, file);
    kob.mnuNewItem_Click(2);
    sys.VerifyDone();
    // Two forms of one path: ChosenFileName is expected in lower case, while the caption and the
    // method keep the spelling of the file. Comparing them with each other needs the case folded
    // first.
    EXPECT_EQ(KOB1::ChosenFileName.toString(), file.toLower());
    EXPECT_EQ(kob.MethodFile->text(), file);
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, file);
    EXPECT_TRUE(IsSet(KOB1::MethodOpened));
    EXPECT_FALSE(IsSet(KOB1::NewMethodFlag));
    EXPECT_TRUE(IsSet(KOB1::CurMethod.MethodFromFile));
    EXPECT_EQ(KOB1::CurrentSample, 1);
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 1);
    // FileMethod holds the method as it was opened. For a valid file its colours equal those of
    // CurMethod, and the last check of this test expects no change to be reported.
    EXPECT_EQ(KOB1::FileMethod.NumColors, 3);
    EXPECT_EQ(KOB1::FileMethod.Colors, KOB1::CurMethod.Colors);
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.Save));
    EXPECT_FALSE(Visible(kob.OKButton));
    EXPECT_FALSE(Visible(kob.Synch_Box));
    EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("3"));
    EXPECT_EQ(kob.Op_Box->text(), QStringLiteral("JS"));
    EXPECT_EQ(kob.sampid_box->text(), QStringLiteral("Plasma batch 7"));
    EXPECT_EQ(kob.swell_box->text(), QStringLiteral("1"));
    EXPECT_EQ(kob.Filter_grp->Selected(), 2);
    EXPECT_EQ(kob.Voltage_grp->Selected(), 2);
    EXPECT_EQ(kob.PMTVoltage->text(), QStringLiteral("820"));
    // Seven items here against six in the new-method test: ShowExistControl is listed too.
    for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity,
                       kob.ShowExistControl, kob.Setup})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(kob.STFrame->isEnabled());
    EXPECT_TRUE(kob.nColors_Box->isEnabled());
    EXPECT_TRUE(kob.DMFrame->isEnabled());
    EXPECT_FALSE(IsSet(kob.MethodHasChanged()));
}

TEST_F(KobTest, EditMethodFileChecksItsColourTableSilently)
{
    KOB& kob = StartReady();
    QByteArray bytes = Fixture(QStringLiteral("methods/fixed_cuvette.mth"));
    // The row is matched byte for byte, blanks and line end included, so that exactly one number
    // of the fixture changes.
    const QByteArray good = " 340           380.5         10            20           -1 \r\n";
    // QByteArray::replace does nothing when the text is not found. Without this check an edited
    // fixture would leave the file valid and the failure further down would be hard to explain.
    ASSERT_TRUE(bytes.contains(good));
    bytes.replace(good, " 340           380.5         10            25           -1 \r\n");
    const QString file = Path(QStringLiteral("METHODS/wide.mth"));
    WriteBytes(file, bytes);
    sys.ExpectFileDialog(1, file);
    kob.mnuNewItem_Click(2);
    sys.VerifyDone();  // no box: COLORS is not on screen
    EXPECT_EQ(modals, QStringList{});
    // The fourth number of the row, 20 in the fixture, was raised to 25 and is not accepted: the
    // working method gets -1 in its place.
    EXPECT_EQ(KOB1::CurMethod.Colors.EmSl[3], -1);
    // The copy of the opened file keeps the 25 as read, so the two methods differ in this entry
    // after opening.
    EXPECT_EQ(KOB1::FileMethod.Colors.EmSl[3], 25);
    EXPECT_TRUE(Visible(kob.IDFrame));
}

TEST_F(KobTest, SetupFluorimeterBlanksTheWindowThenReturnsToTheIdleScreen)
{
    KOB& kob = StartReady(1, -1);
    kob.mnuNewItem_Click(1);
    // The one value that must survive; the setup resets the screens, captions and locks but not
    // the method's contents.
    KOB1::CurMethod.Operator = QStringLiteral("kept");
    // From here to the disabled method controls, the test puts the window in a state that the
    // return to the idle screen has to undo.
    kob.DataFile->setText(QStringLiteral("x.fix"));
    kob.ShowExistControl->setEnabled(true);
    // Choosing the second delivery method brings up the plate file caption; the ASSERT makes sure
    // it really was on screen before its hiding is tested.
    kob.Delivery->Button(2)->click();
    ASSERT_TRUE(Visible(kob.TGFile));
    kob.EnableMethodControls(False);
    bool blankDuringSetup = false;
    onModal[QStringLiteral("SETUPFORM")] = [&](Form& w) {
        blankDuringSetup = !Visible(kob.CurFiles) && !Visible(kob.IDFrame) && !Visible(kob.Save);
        w.Unload();
    };
    QApplication::setActiveWindow(&MAIN::Instance());
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F, Qt::ControlModifier);  // disabled while a method is open
    EXPECT_EQ(modals, QStringList{});
    // The locked action swallowed the shortcut just above, so the handler is called directly to
    // see what it does while a method is open.
    kob.Setup_Click(1);
    EXPECT_EQ(modals, QStringList{QStringLiteral("SETUPFORM")});
    EXPECT_TRUE(blankDuringSetup);
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_FALSE(Visible(kob.IDFrame));
    EXPECT_FALSE(Visible(kob.TGFile));
    EXPECT_FALSE(Visible(kob.TGF_Label));
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open."));
    EXPECT_EQ(kob.DataFile->text(), QStringLiteral("None open."));
    for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity,
                       kob.Setup})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(kob.ShowExistControl->isEnabled());
    EXPECT_TRUE(kob.nColors_Box->isEnabled());
    // Checked after the dialog has closed and the idle screen is back, so the reset of the window
    // is shown not to touch the method.
    EXPECT_EQ(KOB1::CurMethod.Operator, QStringLiteral("kept"));
    EXPECT_EQ(Forms::ActiveChild(), &kob);

    // From the idle screen its shortcut opens it.
    modals.clear();
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(modals, QStringList{QStringLiteral("SETUPFORM")});
}

TEST_F(KobTest, MachineChecksOpenModallyFromTheirShortcuts)
{
    KOB& kob = StartReady();
    // Starts as true, the failing value; the first handler has to run and find the frame hidden
    // before the final check can pass.
    bool filesShown = true;
    onModal[QStringLiteral("WATERFORM")] = [&](Form& w) {
        filesShown = Visible(kob.CurFiles);
        static_cast<WATERFORM&>(w).Cancel->click();
    };
    // Joined with the earlier result by an or, so a frame seen during WATERFORM is not forgotten
    // when INTENSE finds it hidden.
    onModal[QStringLiteral("INTENSE")] = [&](Form& w) {
        filesShown = filesShown || Visible(kob.CurFiles);
        static_cast<INTENSE&>(w).Cancel->click();
    };
    QApplication::setActiveWindow(&MAIN::Instance());
    QTest::keyClick(&MAIN::Instance(), Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&MAIN::Instance(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(modals, (QStringList{QStringLiteral("WATERFORM"), QStringLiteral("INTENSE")}));
    EXPECT_FALSE(filesShown);
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_FALSE(Forms::IsLoaded<WATERFORM>() || Forms::IsLoaded<INTENSE>());
    EXPECT_EQ(Forms::ActiveChild(), &kob);
}

TEST_F(KobTest, AboutBoxFromTheIdleScreen)
{
    KOB& kob = StartReady();
    bool filesShown = true;
    onModal[QStringLiteral("ABOUTFORM")] = [&](Form& w) {
        filesShown = Visible(kob.CurFiles);
        // The version text is compared literally, so a new version number means changing this line
        // too.
        EXPECT_EQ(static_cast<ABOUTFORM&>(w).Version_Label->text(), QStringLiteral("Version 1.1.12"));
        static_cast<ABOUTFORM&>(w).Label1_Click();
    };
    kob.AboutBox->trigger();
    EXPECT_EQ(modals, QStringList{QStringLiteral("ABOUTFORM")});
    EXPECT_FALSE(filesShown);
    EXPECT_TRUE(Visible(kob.CurFiles));
    EXPECT_FALSE(Visible(kob.IDFrame));
}

TEST_F(KobTest, AboutBoxFromTheMethodScreenMovesNoGroup)
{
    KOB& kob = StartReady();
    kob.mnuNewItem[1]->trigger();
    ASSERT_TRUE(Visible(kob.IDFrame));
    // The form has to be shown and its pending events handled first, or the position read below
    // might be one that the layout changes later.
    kob.show();
    QApplication::processEvents();
    const QPoint before = kob.IDFrame->pos();
    QPoint during;
    onModal[QStringLiteral("ABOUTFORM")] = [&](Form& w) {
        QApplication::processEvents();
        EXPECT_FALSE(Visible(kob.CurFiles));
        during = kob.IDFrame->pos();
        static_cast<ABOUTFORM&>(w).Label1_Click();
    };
    kob.AboutBox->trigger();
    EXPECT_EQ(during, before);
    EXPECT_TRUE(Visible(kob.CurFiles));
}

// ============================================================ hidden keys

TEST_F(KobTest, TheHiddenKeysToggleQVOnly1AndNothingElseDoes)
{
    KOB& kob = StartReady();
    kob.mnuNewItem_Click(1);
    // On the method screen OK is hidden, and a hidden button cannot take the focus that the rows
    // below need. Save is shown in the same way, so the rows do not depend on the screen's own
    // choice.
    kob.Save->show();
    kob.OKButton->show();
    QApplication::setActiveWindow(&MAIN::Instance());
    ASSERT_FALSE(Visible(kob.QVOnly1));

    // The rows fix three rules. F4 needs Ctrl and Alt, with or without Shift, in a box or on a
    // button. F12 needs Ctrl and Shift and works on Save but not in a box. The tilde works on OK
    // but not in a box, where it is text to be typed.
    struct Case {
        const char* name;
        QWidget* where;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool toggles;
    } cases[] = {
        {"Ctrl+Alt+F4 in a box", kob.nColors_Box, Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, true},
        {"Ctrl+Alt+Shift+F4 on Save", kob.Save, Qt::Key_F4,
         Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true},
        {"F4", kob.nColors_Box, Qt::Key_F4, Qt::NoModifier, false},
        {"Shift+Alt+F4", kob.Op_Box, Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false},
        {"Ctrl+Shift+F12 on Save", kob.Save, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Ctrl+Shift+Alt+F12 on Save", kob.Save, Qt::Key_F12,
         Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, true},
        {"Ctrl+Shift+F12 in a box", kob.nColors_Box, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"Ctrl+F12 on Save", kob.Save, Qt::Key_F12, Qt::ControlModifier, false},
        {"~ on OK", kob.OKButton, Qt::Key_AsciiTilde, Qt::ShiftModifier, true},
        {"~ in a box", kob.Op_Box, Qt::Key_AsciiTilde, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MoveFocus(c.where));
        // The state carries over from row to row, so it is read anew each time. Five rows toggle,
        // starting from hidden, which leaves the frame visible after the last row.
        const bool before = Visible(kob.QVOnly1);
        // The tilde is sent as a character, so the event carries its text; the mods column is not
        // used for those rows.
        if (c.key == Qt::Key_AsciiTilde)
            QTest::keyClick(c.where, '~');
        else
            QTest::keyClick(c.where, c.key, c.mods);
        EXPECT_EQ(Visible(kob.QVOnly1), c.toggles ? !before : before);
    }
    // The hidden menu item does the same; the replicate box and its label
    // stay hidden whatever the frame does.
    const bool before = Visible(kob.QVOnly1);
    // Called directly because the menu item is hidden and disabled. The frame was visible after
    // the table, so this call must hide it.
    kob.QVMods_Click(1);
    EXPECT_EQ(Visible(kob.QVOnly1), !before);
    EXPECT_FALSE(Visible(kob.NumReps_Box));
    EXPECT_FALSE(Visible(kob.NumReps_Label));
}

// ============================================================ shutdown

TEST_F(KobTest, ExitLogsStopProgramEndsThePrintJobClosesThePortsAndEnds)
{
    KOB& kob = StartReady(1, -1);
    // A pseudo terminal stands in for each serial port, so the ports can really be opened without
    // an instrument. They are created before the ports are set up, since opening needs an existing
    // device.
    Pty autosampler(folder.Path(), 3);
    Pty dilutor(folder.Path(), 2);
    ASSERT_TRUE(autosampler.ok() && dilutor.ok());
    // The number is set before the port is opened and has to match the pseudo terminal made above:
    // 3 for the autosampler, 2 for the dilutor.
    ASPorts().Comm1.SetCommPort(3);
    ASPorts().cavrocom.SetCommPort(2);
    ASSERT_TRUE(ASPorts().Comm1.SetPortOpen(true)) << ASPorts().Comm1.LastError().toStdString();
    ASSERT_TRUE(ASPorts().cavrocom.SetPortOpen(true));
    KOB1::CurMethod.PrintResults = 1;
    // Takes the road of the Exit item. Both ports are open and printing is on, so each part of the
    // shutdown has something to do.
    EXPECT_THROW(kob.End_Click(6), ProgramEnded);
    // The log must hold exactly the start and stop entries, so this also shows that Exit writes
    // its entry once, although unloading the form is a second way to end.
    EXPECT_EQ(Log(), QByteArray("KOBRIX Log File\r\n") + LogLine("Boot up") + LogLine("Stop Program"));
    EXPECT_GE(sys.endDocs, 1);
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    EXPECT_FALSE(ASPorts().cavrocom.PortOpen());
    EXPECT_FALSE(Forms::IsLoaded<ASDILUTOR>());
    EXPECT_FALSE(Forms::IsLoaded<COLORS>());
}

// Both roads skip the Exit item, and with it the Stop Program entry, but they must still end an
// open print job and unload COLORS.
TEST_F(KobTest, ClosingTheWindowEndsTheProgramWithoutALogLine)
{
    // Each row pairs a way of closing with a print setting: the first expects the print job to be
    // ended, the second expects printing to be left alone.
    struct Case {
        const char* name;
        Flag print;
        std::function<void(KOB&)> close;
    } cases[] = {
        {"unloaded, printing", 1, [](KOB& k) { k.Unload(); }},
        {"the shell closing, no printing", 0, [](KOB&) { Forms::shell::CloseShell(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KOB& kob = StartReady(1, 0);
        // Taken after the start, so the boot entry is already in it and any difference later comes
        // from closing.
        const QByteArray before = Log();
        KOB1::CurMethod.PrintResults = c.print;
        // The counter runs on over both rows, so the check below uses the difference: 1 for the
        // printing row and 0 for the other.
        const int endDocs = sys.endDocs;
        EXPECT_THROW(c.close(kob), ProgramEnded);
        EXPECT_EQ(Log(), before);
        EXPECT_EQ(sys.endDocs - endDocs, c.print ? 1 : 0);
        EXPECT_FALSE(Forms::IsLoaded<COLORS>());
        Restart();
    }
}

}  // namespace
