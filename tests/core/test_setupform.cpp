// The preferences dialog SETUPFORM and the NewFolder window, driven through
// the real windows: the load (first run and later), the handlers writing
// Prefs at once, OK's checks in their order and the file it writes, Cancel
// and the first run's Exit, the drive and folder lists, "Set Folder",
// "Create Folder" with NewFolder, the plate file chooser, and both heights.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/forms.h"
#include "core/kob1.h"
#include "core/newfolder.h"
#include "core/setupform.h"
#include "method/kob.h"
#include "support/files.h"
#include "support/qstring_print.h"
#include "support/scripted_platform.h"
#include "support/startup.h"
#include "support/wait.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The base folder named inside the preference fixtures. It need not exist on disk: tests that work
// in a temporary folder replace these bytes with their own path before comparing files, so this
// constant and the fixtures have to change together.
const QString FixtureBase = QStringLiteral("/home/analyst/KOBRIX");
const QString FixtureTray = QStringLiteral("/home/analyst/KOBRIX/METHODS/Rack96.tgf");
const QByteArray OldFile = "the file as it was\r\n";

const QString PlateTitle = QStringLiteral("KOBRIX HELP");
const QString PlateText = QStringLiteral("You must select a Plate Description File.");
// Handed to ExpectMsgBox as the full text of the box. A change of wording in the dialog has to be
// made here as well, and the same holds for the two texts below.
const QString FlDil = QStringLiteral(
    "The flourimeter and dilutor station have been assigned to the same COM port!  Please change.");
const QString FlAs = QStringLiteral(
    "The flourimeter and autosampler have been assigned to the same COM port!  Please change.");
const QString DilAs = QStringLiteral(
    "The dilutor station and autosampler have been assigned to the same COM port!  Please change.");

// Fixture for tests that share the global state in KOB1, the current folder of the process and the
// scripted platform. Members are destroyed in reverse order of declaration, so the declarations of
// the temporary folder, the keeper and the platform below must keep their order.
class SetupForm : public ::testing::Test {
  protected:
    // Puts the test in an empty folder without a KOBRIX.PRF, which makes a first run the starting
    // point. A test that wants a later start calls LaterStart before it loads the window.
    void SetUp() override
    {
        // Reset comes first, so that the paths and names assigned below are the ones the test
        // starts from.
        KOB1::ResetState();
        ASSERT_TRUE(QDir::setCurrent(temp.Path()));
        // Read back from the system instead of taken from temp.Path(), because the two spellings
        // can differ, for example when a symbolic link lies on the way. The tests compare the
        // paths shown in the dialog with this one.
        here = QDir::currentPath();
        KOB1::AppDir = temp.Dir();
        KOB1::PrefsPath = temp.File(QStringLiteral("KOBRIX.PRF"));
        // Models count from 1, so entry 0 stays empty: model 1 is the LS-50 and model 2 the
        // LS-50B.
        KOB1::FluorimeterName = {QString(), QStringLiteral("LS-50"), QStringLiteral("LS-50B")};
    }
    void TearDown() override
    {
        // The windows go before the state, since their handlers read and write KOB1 and a loaded
        // window would otherwise outlive the values it works on.
        Forms::DestroyAll();
        KOB1::ResetState();
    }

    // A later start: KOBRIX.PRF is there (its bytes are OldFile).
    void LaterStart(Integer model, Integer fl, Integer dil, Integer as, Flag printer, Flag sampler,
                    const QString& base = FixtureBase, const QString& tray = QString())
    {
        // The file only has to exist, which makes the load a later start with Cancel instead of
        // Exit. The values shown come from Prefs, filled by hand below, so this must run before
        // the window is loaded.
        WriteBytes(KOB1::PrefsPath, OldFile);
        Preferences& p = KOB1::Prefs;
        p.Fluorimeter = model;
        p.FlComPort = fl;
        p.DilComPort = dil;
        p.AutoSampComPort = as;
        p.Printer = printer;
        p.AutoSampler = sampler;
        p.BaseDirectoryPath = base;
        // The plate file belongs to the current method's settings and not to Prefs. The default
        // argument leaves it empty, for which the dialog shows "None Selected".
        KOB1::CurMethod.ASSettings.TrayGeometryFile = tray;
    }

    // Shows SETUPFORM modally; `during` acts on it, `newFolder` on NewFolder
    // when it opens. Returns whether SETUPFORM was still open afterwards.
    static bool RunSetup(const std::function<void(SETUPFORM&)>& during,
                         const std::function<void(NewFolder&)>& newFolder = {})
    {
        bool open = false;
        // The guard's function stands in for the modal loop: ShowModal calls it with the window
        // and returns once it is done, even when the window is still open. NewFolder is opened
        // from inside `during`, so the same function is entered a second time, nested, and has to
        // tell the two windows apart.
        Forms::ModalRunnerGuard runner([&](Form& w) {
            if (auto* nf = dynamic_cast<NewFolder*>(&w)) {
                if (newFolder)
                    newFolder(*nf);
                else
                    ADD_FAILURE() << "NewFolder was not expected";
                // Leaves before `open` is touched, because the flag speaks of SETUPFORM alone.
                return;
            }
            // Whatever is not NewFolder is taken to be SETUPFORM, so this helper suits tests that
            // open just these two windows modally.
            auto& s = static_cast<SETUPFORM&>(w);
            during(s);
            // IsLoaded must be asked first. After OK or Cancel the dialog is unloaded and `s` may
            // no longer refer to a live window; the && then keeps IsShown from being called on it.
            open = Forms::IsLoaded<SETUPFORM>() && s.IsShown();
        });
        Forms::Get<SETUPFORM>().ShowModal();
        return open;
    }

    TempFolder temp;
    CurrentFolderKeeper keeper;  // before the folder goes
    QString here;
    ScriptedPlatform sys;  // its screen is 1024 x 768 pixels
};

// A click on an option or check box where the analyst clicks it: on its
// indicator (a box stretched by the layout has no caption at its centre).
void ClickOn(QAbstractButton* button)
{
    // 90 twips are a sixteenth of an inch, 6 pixels at 96 dots per inch, which falls on the
    // indicator at the left edge. Half the height keeps the point on it however tall the layout
    // makes the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(TwipsToPixelsX(90), button->height() / 2));
}

// Compares the whole list, order and ".." included. A mismatch is recorded without stopping the
// test, so the actions that follow, such as closing the dialog, still run.
bool WaitForEntries(FolderList* list, const QStringList& expected)
{
    // The entries can arrive after Path() has already changed, so the list is polled up to the
    // time limit instead of being read once.
    const bool ok = QTest::qWaitFor([&] { return list->Entries() == expected; }, kFailWaitMs);
    if (!ok)
        ADD_FAILURE() << "folder list shows " << list->Entries().join(QLatin1Char('|')).toStdString()
                      << ", expected " << expected.join(QLatin1Char('|')).toStdString();
    return ok;
}

// A double-click on the entry `name` of a shown folder list.
void DoubleClickEntry(FolderList* list, const QString& name)
{
    // The entry has to be listed before it can be clicked. ASSERT leaves only this helper when the
    // wait fails; the calling test goes on and reports its own mismatches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->Entries().contains(name); }, kFailWaitMs)) << name.toStdString();
    // Item views put off their layout until the event loop runs. Doing it now gives visualRect
    // below the real position of the row.
    list->doItemsLayout();
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QModelIndex index = list->model()->index(row, 0, root);
        if (index.data().toString() != name)
            continue;
        // A row outside the visible part has its rectangle outside the viewport, where the click
        // would miss it.
        list->scrollTo(index);
        // What a double-click delivers: press, release, double-click, release.
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        // The double-click may have moved the list to another folder, so the root index and row
        // count taken above no longer hold and the loop must not go on.
        return;
    }
}

// mkpath creates the parents too: "c/inner" gives both folders, and a missing base is made along
// the way. It accepts folders that exist already. With an empty `names` nothing is created, not
// even the base.
void MakeFolders(const QString& base, const QStringList& names)
{
    for (const QString& name : names)
        ASSERT_TRUE(QDir(base).mkpath(name)) << name.toStdString();
}

// Sorted by name without regard to case, with files and hidden folders left out. Expected lists
// must be written in that order, so "data" comes before "Methods" and "DATA" before "Run 1".
QStringList FoldersIn(const QString& base)
{
    return QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Every shown control lies inside its container, is at least as large as it
// needs to show its caption, and overlaps none of its neighbours.
void ExpectLaidOut(SETUPFORM& s, const std::string& what)
{
    // Each group holds widgets with the same parent. geometry() is given in the parent's
    // coordinates, so an overlap test between widgets of different parents would mean nothing. A
    // control added to the dialog has to be entered in the group of its container to be checked.
    std::vector<std::vector<QWidget*>> groups = {
        {s.Frame1, s.Frame2, s.DilutorFrame, s.AutoSamplerFrame, s.AutoSampBox, s.Printavail, s.Command1,
         s.Command2, s.Label3, s.Datadir, s.Drive1, s.Dir1, s.Command4, s.Label4, s.Command3, s.ASPDF},
        {s.Machine->Button(1), s.Machine->Button(2)},
        {s.Label6, s.Filename, s.OpenFile},
    };
    for (OptionGroup* g : {s.COMFOption, s.COMDOption, s.COMAOption})
        groups.push_back({g->Button(1), g->Button(2), g->Button(3), g->Button(4)});
    for (const auto& group : groups) {
        for (size_t i = 0; i < group.size(); ++i) {
            QWidget* w = group[i];
            // Asks whether the widget would show along with the form, its parents up to the form
            // included. Buttons in a hidden frame are therefore skipped together with the frame.
            if (!w->isVisibleTo(&s))
                continue;
            const std::string name = what + ": " + w->objectName().toStdString();
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
            const QSize need = w->minimumSizeHint();
            EXPECT_GE(w->width(), need.width()) << name;
            EXPECT_GE(w->height(), need.height()) << name;
            // Starts after i, so each pair is compared once and no widget is compared with itself.
            for (size_t j = i + 1; j < group.size(); ++j) {
                if (group[j]->isVisibleTo(&s)) {
                    EXPECT_FALSE(w->geometry().intersects(group[j]->geometry()))
                        << name << " overlaps " << group[j]->objectName().toStdString();
                }
            }
        }
    }
    // 900 twips are five eighths of an inch, 60 pixels at 96 dots per inch. The minimum size hint
    // alone would let the list shrink too far to be of use.
    EXPECT_GE(s.Dir1->height(), TwipsToPixelsY(900)) << what << ": the folder list shows a few folders";
}

}  // namespace

// ---------------------------------------------------------------- the window

TEST_F(SetupForm, EveryControlCarriesItsCaption)
{
    // A later start without a plate file, because two captions depend on it: Command2 reads
    // "Cancel" and not "Exit", and Filename reads "None Selected".
    LaterStart(2, 1, 2, 3, 0, 0);
    SETUPFORM& s = Forms::Get<SETUPFORM>();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("KOBRIX Setup"));
    struct Case {
        QString shown;
        const char* caption;
    } cases[] = {
        {s.Frame1->title(), "Fluorimeter"},
        {s.Machine->Button(1)->text(), "Taskor Vinde LS50"},
        {s.Machine->Button(2)->text(), "Taskor Vinde LS50B"},
        {s.Frame2->title(), "Fluorimeter COM Port"},
        {s.DilutorFrame->title(), "Diluter COM Port"},
        {s.AutoSamplerFrame->title(), "Autosampler COM Port"},
        {s.AutoSampBox->text(), "Autosampler Available"},
        {s.Printavail->text(), "Printer Available"},
        {s.ASPDF->title(), "Autosampler"},
        {s.OpenFile->text(), "Choose File"},
        {s.Label6->text(), "Plate Description File:"},
        {s.Filename->text(), "None Selected"},
        {s.Label3->text(), "Base Directory"},
        {s.Command4->text(), "Set Folder"},
        {s.Command3->text(), "Create Folder"},
        {s.Label4->text(), "New Folder Name"},
        {s.Command1->text(), "OK"},
        {s.Command2->text(), "Cancel"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, QString::fromLatin1(c.caption));
    for (OptionGroup* g : {s.COMFOption, s.COMDOption, s.COMAOption}) {
        // The indices start at 1 and equal the COM port number, so the selected index can be
        // stored in Prefs as the port without any shift.
        EXPECT_EQ(g->Indices(), (QList<int>{1, 2, 3, 4}));
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(g->Button(i)->text(), QStringLiteral("COM%1").arg(i));
    }
    EXPECT_EQ(s.Machine->Indices(), (QList<int>{1, 2}));
    // The port options sit in their frames; the plate file controls in ASPDF.
    EXPECT_EQ(s.COMDOption->Button(1)->parentWidget(), s.DilutorFrame);
    EXPECT_EQ(s.COMAOption->Button(1)->parentWidget(), s.AutoSamplerFrame);
    EXPECT_EQ(s.OpenFile->parentWidget(), s.ASPDF);
    EXPECT_EQ(s.Filename->parentWidget(), s.ASPDF);
    EXPECT_FALSE(Visible(s.MethDir));
}

TEST_F(SetupForm, BothHeightsShowTheirFramesWithNothingClippedOrOverlapping)
{
    struct Case {
        const char* what;
        Flag sampler;
        int height;
    } cases[] = {{"without autosampler", 0, 3800}, {"with autosampler", -1, 5100}};
    // Each round prepares the state, loads a new window and unloads it at the end. Without the
    // Unload, the next Get would hand back the window laid out for the previous row.
    for (const Case& c : cases) {
        LaterStart(2, 1, 2, 3, -1, c.sampler, FixtureBase, FixtureTray);
        SETUPFORM& s = Forms::Get<SETUPFORM>();
        EXPECT_EQ(s.width(), TwipsToPixelsX(8300)) << c.what;
        EXPECT_EQ(s.height(), TwipsToPixelsY(c.height)) << c.what;
        // The window is loaded here but not yet shown, so isVisible() would be false for every
        // frame. Visible() gives the frame's own setting. The casts give the list a single element
        // type.
        for (QWidget* frame : {static_cast<QWidget*>(s.ASPDF), static_cast<QWidget*>(s.DilutorFrame),
                               static_cast<QWidget*>(s.AutoSamplerFrame)})
            EXPECT_EQ(Visible(frame), c.sampler != 0) << c.what << " " << frame->objectName().toStdString();
        // Centred on the screen at load.
        EXPECT_EQ(s.pos(), QPoint((1024 - s.width()) / 2, (768 - s.height()) / 2)) << c.what;
        // Qt settles a layout when the window is shown, so positions and sizes of the controls are
        // measured only after this.
        s.ShowModeless();
        ExpectLaidOut(s, c.what);
        s.Unload();
    }

    // The check box switches between the two, and the layout follows.
    LaterStart(2, 1, 2, 3, -1, 0);
    SETUPFORM& s = Forms::Get<SETUPFORM>();
    s.ShowModeless();
    ClickOn(s.AutoSampBox);
    // This box stores True, which reaches the file as AutoSampler?=-1, whereas the printer box
    // stores 1 for a tick. Code that tests either flag should compare with 0 and not with one of
    // these values.
    EXPECT_EQ(KOB1::Prefs.AutoSampler, True);
    EXPECT_EQ(s.height(), TwipsToPixelsY(5100));
    EXPECT_TRUE(s.ASPDF->isVisible());
    EXPECT_TRUE(s.DilutorFrame->isVisible());
    EXPECT_TRUE(s.AutoSamplerFrame->isVisible());
    ExpectLaidOut(s, "switched on");
    // The second click goes back to the small height, which shows that the layout gives up the
    // room of the hidden frames and does not merely grow.
    ClickOn(s.AutoSampBox);
    EXPECT_EQ(KOB1::Prefs.AutoSampler, False);
    EXPECT_EQ(s.height(), TwipsToPixelsY(3800));
    EXPECT_FALSE(s.ASPDF->isVisible());
    ExpectLaidOut(s, "switched off");
}

// ---------------------------------------------------------------- load

TEST_F(SetupForm, TheFirstRunSetsTheDefaultsAndOffersExit)
{
    // Whatever Prefs held before: the defaults replace it.
    Preferences& p = KOB1::Prefs;
    // The values are picked to differ from the defaults, for example ports 4, 4 and 4 against 1, 2
    // and 3. A field the load forgot to set would keep its old value and fail below.
    p = Preferences{1, 4, 4, 4, 0, -1, QStringLiteral("/x/DATA"), QStringLiteral("/x/METHODS"), QStringLiteral("/x")};
    // LaterStart was not called, so there is no KOBRIX.PRF, and that alone makes this load a first
    // run.
    SETUPFORM& s = Forms::Get<SETUPFORM>();
    EXPECT_EQ(s.Command2->text(), QStringLiteral("Exit"));
    EXPECT_EQ(p.Fluorimeter, 2);
    EXPECT_EQ(p.FlComPort, 1);
    EXPECT_EQ(p.DilComPort, 2);
    EXPECT_EQ(p.AutoSampComPort, 3);
    EXPECT_EQ(p.Printer, 1);
    EXPECT_EQ(p.AutoSampler, 0);
    EXPECT_EQ(p.BaseDirectoryPath, here);
    EXPECT_EQ(p.DataDir, here);  // the folder shown, without "/DATA", until "Set Folder"
    EXPECT_EQ(s.Machine->Selected(), 2);
    EXPECT_EQ(s.COMFOption->Selected(), 1);
    EXPECT_EQ(s.COMDOption->Selected(), 2);
    EXPECT_EQ(s.COMAOption->Selected(), 3);
    EXPECT_FALSE(s.AutoSampBox->isChecked());
    EXPECT_TRUE(s.Printavail->isChecked());
    EXPECT_EQ(s.Datadir->text(), here);
    EXPECT_EQ(s.Dir1->Path(), here);
    EXPECT_FALSE(Visible(s.ASPDF));
    EXPECT_EQ(s.height(), TwipsToPixelsY(3800));
}

TEST_F(SetupForm, ALaterLoadShowsThePreferencesAsTheyStand)
{
    // The three ports differ within each row and change from row to row, so a port shown in the
    // wrong option group would be noticed. The first row has a plate file but no autosampler and
    // still expects "None Selected": the name appears only when the autosampler is on.
    struct Case {
        const char* what;
        Integer model, fl, dil, as;
        Flag printer, sampler;
        QString tray;
        const char* filename;
    } cases[] = {
        {"LS-50, no autosampler", 1, 2, 3, 4, 0, 0, FixtureTray, "None Selected"},
        {"LS-50B, autosampler", 2, 4, 1, 2, -1, -1, FixtureTray, "/home/analyst/KOBRIX/METHODS/Rack96.tgf"},
        {"printer stored as 1", 2, 1, 2, 3, 1, -1, FixtureTray, "/home/analyst/KOBRIX/METHODS/Rack96.tgf"},
        // A preferences file without a plate file: OK will ask for one.
        {"autosampler without plate file", 2, 1, 2, 3, 0, -1, QString(), "None Selected"},
    };
    for (const Case& c : cases) {
        LaterStart(c.model, c.fl, c.dil, c.as, c.printer, c.sampler, FixtureBase, c.tray);
        SETUPFORM& s = Forms::Get<SETUPFORM>();
        EXPECT_EQ(s.Command2->text(), QStringLiteral("Cancel")) << c.what;
        EXPECT_EQ(s.Machine->Selected(), c.model) << c.what;
        EXPECT_EQ(s.COMFOption->Selected(), c.fl) << c.what;
        EXPECT_EQ(s.COMDOption->Selected(), c.dil) << c.what;
        EXPECT_EQ(s.COMAOption->Selected(), c.as) << c.what;
        EXPECT_EQ(s.AutoSampBox->isChecked(), c.sampler != 0) << c.what;
        // A stored value other than 0 ticks the box. Loading also settles the value: the -1 of the
        // second row ticks the box and is 1 in Prefs afterwards.
        EXPECT_EQ(s.Printavail->isChecked(), c.printer != 0) << c.what;
        EXPECT_EQ(s.Filename->text(), QString::fromLatin1(c.filename)) << c.what;
        EXPECT_EQ(s.height(), TwipsToPixelsY(c.sampler ? 5100 : 3800)) << c.what;
        // The folder list shows the current folder; the base folder stays
        // until the list moves, the data folder follows what it shows.
        EXPECT_EQ(s.Datadir->text(), here) << c.what;
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, FixtureBase) << c.what;
        EXPECT_EQ(KOB1::Prefs.DataDir, here) << c.what;
        // The printer check box writes its own value.
        EXPECT_EQ(KOB1::Prefs.Printer, c.printer ? 1 : 0) << c.what;
        // The next row changes Prefs behind the window's back, which only a new load picks up.
        s.Unload();
    }
}

// ---------------------------------------------------------------- handlers, Cancel

TEST_F(SetupForm, EveryClickSetsThePreferencesAtOnceAndCancelKeepsThem)
{
    LaterStart(1, 1, 2, 3, 0, 0);
    const bool open = RunSetup([](SETUPFORM& s) {
        Preferences& p = KOB1::Prefs;
        // The start value is model 1, so model 2 is clicked first. A click on the option already
        // selected would prove nothing about the handler.
        ClickOn(s.Machine->Button(2));
        EXPECT_EQ(p.Fluorimeter, 2);
        ClickOn(s.Machine->Button(1));
        EXPECT_EQ(p.Fluorimeter, 1);
        ClickOn(s.COMFOption->Button(4));
        EXPECT_EQ(p.FlComPort, 4);
        ClickOn(s.Printavail);
        EXPECT_EQ(p.Printer, 1);
        ClickOn(s.Printavail);
        EXPECT_EQ(p.Printer, 0);
        ClickOn(s.AutoSampBox);  // the frames show: their ports can be set
        ClickOn(s.COMDOption->Button(3));
        EXPECT_EQ(p.DilComPort, 3);
        ClickOn(s.COMAOption->Button(1));
        EXPECT_EQ(p.AutoSampComPort, 1);
        s.Command2->click();
    });
    EXPECT_FALSE(open);
    EXPECT_FALSE(Forms::IsLoaded<SETUPFORM>());
    // Cancel undoes nothing and writes nothing.
    const Preferences& p = KOB1::Prefs;
    EXPECT_EQ(p.Fluorimeter, 1);
    EXPECT_EQ(p.FlComPort, 4);
    EXPECT_EQ(p.DilComPort, 3);
    EXPECT_EQ(p.AutoSampComPort, 1);
    EXPECT_EQ(p.AutoSampler, True);
    EXPECT_EQ(ReadBytes(KOB1::PrefsPath), OldFile);
    // On a later start Command2 only closes the dialog. The same button on a first run ends the
    // program.
    EXPECT_FALSE(sys.ended);

    // Escape and the close box are a Cancel too.
    for (const char* how : {"escape", "close box"}) {
        // Cancel left KOBRIX.PRF in place and unloaded the dialog, so each round here loads it
        // again as a later start.
        const bool stays = RunSetup([how](SETUPFORM& s) {
            // Wrapped in std::string so that the characters are compared and not the pointers.
            if (std::string(how) == "escape")
                QTest::keyClick(&s, Qt::Key_Escape);
            else
                s.close();
        });
        EXPECT_FALSE(stays) << how;
        EXPECT_FALSE(sys.ended) << how;
        EXPECT_EQ(ReadBytes(KOB1::PrefsPath), OldFile) << how;
    }
}

// Ending the program reaches the test as a ProgramEnded exception out of ShowModal. The platform's
// `ended` flag is checked as well, and the missing file shows that nothing was saved on the way
// out.
TEST_F(SetupForm, ExitOnTheFirstRunEndsTheProgramWithoutWritingTheFile)
{
    struct Case {
        const char* how;
        std::function<void(SETUPFORM&)> leave;
    } cases[] = {
        {"Exit", [](SETUPFORM& s) { s.Command2->click(); }},
        {"close box", [](SETUPFORM& s) { s.close(); }},
        {"Escape first, then Exit", [](SETUPFORM& s) {
             QTest::keyClick(&s, Qt::Key_Escape);  // not a way out on the first run
             EXPECT_TRUE(s.IsShown());
             s.Command2->click();
         }},
    };
    for (const Case& c : cases) {
        // The flag keeps its value from the row before, so it is cleared to make the check below
        // count for this row.
        sys.ended = false;
        Forms::ModalRunnerGuard runner([&](Form& w) {
            auto& s = static_cast<SETUPFORM&>(w);
            EXPECT_EQ(s.Command2->text(), QStringLiteral("Exit")) << c.how;
            // Leaves a changed setting behind, so that the missing file below means the change was
            // dropped and not that there was nothing to save.
            ClickOn(s.COMFOption->Button(4));
            c.leave(s);
        });
        EXPECT_THROW(Forms::Get<SETUPFORM>().ShowModal(), ProgramEnded) << c.how;
        EXPECT_TRUE(sys.ended) << c.how;
        EXPECT_FALSE(QFileInfo::exists(KOB1::PrefsPath)) << c.how;
        // ShowModal was left by an exception, so the window may still be loaded. The next row
        // needs a new one.
        Forms::DestroyAll();
    }
}

TEST_F(SetupForm, TheFirstStartWithoutPreferencesOpensSetupWhoseExitEndsTheProgram)
{
    // The start-up of the main window in a folder with DATA and METHODS but
    // no KOBRIX.PRF: its notice, then this dialog.
    MakeFolders(here, {QStringLiteral("DATA"), QStringLiteral("METHODS")});
    sys.ExpectMsgBox(QStringLiteral("KOBRIX NOTIFICATION"),
                     QStringLiteral("An LS50(B) preferences file was not found.  Please complete form."),
                     vbOKOnly | vbExclamation, vbOK);
    // Counts the modal windows, since the checks inside the runner would pass unnoticed if the
    // dialog were never opened.
    int shown = 0;
    Forms::ModalRunnerGuard runner([&](Form& w) {
        auto* s = dynamic_cast<SETUPFORM*>(&w);
        // Returns from the runner only. It keeps the lines below from using a null pointer if
        // start-up shows some other window.
        ASSERT_NE(s, nullptr);
        ++shown;
        EXPECT_EQ(s->Command2->text(), QStringLiteral("Exit"));
        EXPECT_EQ(s->Datadir->text(), here);
        s->Command2->click();
    });
    // The dialog is shown while the main window is being loaded, so the exception comes out of Get
    // itself and no ShowModal is needed.
    EXPECT_THROW(Forms::Get<KOB>(), ProgramEnded);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(QFileInfo::exists(KOB1::PrefsPath));
    // The program ends before the start-up gets as far as leaving a log file.
    EXPECT_FALSE(QFileInfo::exists(temp.File(QStringLiteral("KOBRIX.LOG"))));
}

// ---------------------------------------------------------------- OK

TEST_F(SetupForm, OkChecksThePlateFileThenThePortsInOrder)
{
    // The rows pin down the order of the checks: plate file, fluorimeter with dilutor, fluorimeter
    // with autosampler, dilutor with autosampler. Ports 4, 4, 4 break all three port rules and
    // yield the first text. Ports 3, 1, 3 pass the first comparison and fail the second, and 1, 2,
    // 2 fail only the third.
    struct Case {
        const char* what;
        bool sampler;
        bool plateFile;
        int fl, dil, as;
        const QString* title;  // nullptr: accepted and written
        const QString* text;
        int style;
    } cases[] = {
        // The plate file comes first, even with every port the same.
        {"no plate file", true, false, 1, 1, 1, &PlateTitle, &PlateText, vbOKOnly | vbExclamation},
        {"fluorimeter = dilutor", true, true, 2, 2, 3, nullptr, &FlDil, vbOKOnly},
        {"all three the same", true, true, 4, 4, 4, nullptr, &FlDil, vbOKOnly},
        {"fluorimeter = autosampler", true, true, 3, 1, 3, nullptr, &FlAs, vbOKOnly},
        {"dilutor = autosampler", true, true, 1, 2, 2, nullptr, &DilAs, vbOKOnly},
    };
    const QString programTitle = QStringLiteral("KOBRIX");
    for (const Case& c : cases) {
        // The plate file is named by the preferences, or the autosampler is
        // switched on in the window (the label then reads "None Selected").
        if (c.plateFile)
            LaterStart(2, 1, 2, 3, 0, -1, FixtureBase, FixtureTray);
        else
            LaterStart(2, 1, 2, 3, 0, 0, FixtureBase, FixtureTray);
        // A null title in the table stands for the program's own title, "KOBRIX". Every row here
        // expects exactly one box that refuses the OK.
        sys.ExpectMsgBox(c.title ? *c.title : programTitle, *c.text, c.style, vbOK);
        const bool open = RunSetup([&](SETUPFORM& s) {
            // Has to come before the port clicks, because the dilutor and autosampler frames are
            // hidden until the box is ticked. The refusal is expected although LaterStart named a
            // plate file, since the window itself shows none.
            if (!c.plateFile)
                ClickOn(s.AutoSampBox);
            for (auto [group, index] : {std::pair{s.COMFOption, c.fl}, std::pair{s.COMDOption, c.dil},
                                        std::pair{s.COMAOption, c.as}})
                ClickOn(group->Button(index));
            s.Command1->click();
        });
        EXPECT_TRUE(open) << c.what;
        // Makes sure that the expected box really appeared. An OK that stayed open without a word
        // would pass the check above.
        sys.VerifyDone();
        EXPECT_EQ(ReadBytes(KOB1::PrefsPath), OldFile) << c.what;
        // A refused OK leaves the dialog loaded, and the next row would otherwise get this window
        // with its old selections.
        Forms::Unload<SETUPFORM>();
    }
}

// Each row starts from preferences that differ from its fixture, changes them through the window
// and compares the file byte for byte, line ends included. The first row goes from model 1, ports
// 4, 4, 4, no printer and an autosampler to model 2, ports 1, 2, 3, a printer and no autosampler.
TEST_F(SetupForm, OkWritesTheFileOfWhatTheWindowShows)
{
    struct Case {
        const char* what;
        const char* fixture;
        std::function<void()> before;
        std::function<void(SETUPFORM&)> set;
    } cases[] = {
        {"7 lines: the autosampler switched off", "prefs/KOBRIX7.PRF",
         [this] { LaterStart(1, 4, 4, 4, 0, -1, FixtureBase, FixtureTray); },
         [](SETUPFORM& s) {
             ClickOn(s.Machine->Button(2));
             ClickOn(s.COMFOption->Button(1));
             ClickOn(s.COMDOption->Button(2));
             ClickOn(s.COMAOption->Button(3));
             ClickOn(s.Printavail);
             // Comes last, because it hides the frames whose options are clicked above.
             ClickOn(s.AutoSampBox);
         }},
        {"8 lines: with the autosampler and its plate file", "prefs/KOBRIX8.PRF",
         [this] { LaterStart(2, 1, 2, 3, -1, -1, FixtureBase, FixtureTray); },
         [](SETUPFORM& s) {
             ClickOn(s.Machine->Button(1));
             ClickOn(s.COMFOption->Button(2));
             ClickOn(s.COMDOption->Button(1));
             ClickOn(s.COMAOption->Button(4));
             // The stored -1 shows as a tick, so this click clears it and the printer is written
             // as 0.
             ClickOn(s.Printavail);
         }},
        // Without an autosampler the ports are not compared.
        {"equal ports without autosampler", "setup/SAMEPORTS.PRF",
         [this] { LaterStart(2, 1, 2, 3, -1, 0, FixtureBase); },
         [](SETUPFORM& s) {
             // click() needs no position on the screen, so it works on a button in a hidden frame
             // where a mouse click would not. The fluorimeter is on port 1 already, so with the
             // next line all three ports are equal.
             s.COMDOption->Button(1)->click();  // hidden frames keep their values
             s.COMAOption->Select(1);
             ClickOn(s.Printavail);
         }},
    };
    for (const Case& c : cases) {
        // Runs before the window is loaded, because the load is what copies Prefs into the
        // controls.
        c.before();
        const bool open = RunSetup([&](SETUPFORM& s) {
            c.set(s);
            s.Command1->click();
        });
        EXPECT_FALSE(open) << c.what;
        EXPECT_FALSE(Forms::IsLoaded<SETUPFORM>()) << c.what;
        EXPECT_EQ(ReadBytes(KOB1::PrefsPath), Fixture(QString::fromLatin1(c.fixture))) << c.what;
        // The file was written from the start-up folder.
        EXPECT_EQ(QDir::currentPath(), here) << c.what;
    }
}

TEST_F(SetupForm, OkOnTheFirstRunWritesTheDefaultsWithTheShownFolder)
{
    const bool open = RunSetup([](SETUPFORM& s) { s.Command1->click(); });
    EXPECT_FALSE(open);
    EXPECT_FALSE(sys.ended);
    // The defaults of a first run are the same values this fixture holds, model 2 and ports 1, 2,
    // 3 with a printer and no autosampler. Only the base folder differs and is swapped in.
    QByteArray expected = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
    expected.replace(FixtureBase.toUtf8(), here.toUtf8());
    EXPECT_EQ(ReadBytes(KOB1::PrefsPath), expected);
}

TEST_F(SetupForm, AFileThatCannotBeWrittenIsToldAndTheDialogStaysOpen)
{
    // KOBRIX.PRF cannot be replaced: a folder holds its name. The load's
    // existence test tells it first, then OK's write.
    ASSERT_TRUE(QDir(here).mkdir(QStringLiteral("KOBRIX.PRF")));
    // Two boxes are queued, one for the load and one for the write. LaterStart cannot be used
    // here, since it would itself write to the name the folder now holds.
    for (int i = 0; i < 2; ++i) {
        ScriptedPlatform::Expectation e;
        e.kind = ScriptedPlatform::Kind::MsgBox;
        e.title = QStringLiteral("KOBRIX");
        e.buttons = vbOKOnly;
        e.icon = vbExclamation;
        e.during = [](const ScriptedPlatform::Interaction& i) {
            // Only the start of the text is compared. What follows the path is the reason for the
            // failure, which can vary with the system.
            EXPECT_TRUE(i.text.startsWith(KOB1::PrefsPath + QStringLiteral(": "))) << i.text.toStdString();
        };
        sys.Expect(e);
    }
    const bool open = RunSetup([this](SETUPFORM& s) {
        // One of the two boxes is used up by now, which shows that the load reported the problem
        // before OK was clicked.
        EXPECT_EQ(sys.Pending(), 1u);
        s.Command1->click();
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(QFileInfo(KOB1::PrefsPath).isDir());
}

// ---------------------------------------------------------------- drive and folder lists

TEST_F(SetupForm, TheFolderListShowsFoldersOnlyAndMovesByDoubleClickAndKeys)
{
    const QString base = here + QStringLiteral("/base");
    // The names test the order and the filter: "b" is made before "A" but listed after it,
    // "c/inner" gives a level to go down into, and ".hidden" must not appear.
    MakeFolders(base, {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c/inner"), QStringLiteral(".hidden")});
    WriteBytes(base + QStringLiteral("/file.txt"), "x");
    // The folder list opens at the current folder, so this has to precede the load. KOBRIX.PRF is
    // not affected, as its path was set in full by SetUp.
    ASSERT_TRUE(QDir::setCurrent(base));
    LaterStart(2, 1, 2, 3, 0, 0);
    const bool open = RunSetup([&](SETUPFORM& s) {
        FolderList* list = s.Dir1;
        EXPECT_EQ(list->Path(), base);
        WaitForEntries(list, {QStringLiteral(".."), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")});

        DoubleClickEntry(list, QStringLiteral("c"));
        EXPECT_EQ(list->Path(), base + QStringLiteral("/c"));
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, base + QStringLiteral("/c"));
        EXPECT_EQ(s.Datadir->text(), base + QStringLiteral("/c"));
        EXPECT_EQ(KOB1::Prefs.DataDir, base + QStringLiteral("/c"));
        WaitForEntries(list, {QStringLiteral(".."), QStringLiteral("inner")});

        DoubleClickEntry(list, QStringLiteral(".."));
        EXPECT_EQ(list->Path(), base);
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, base);

        // Enter goes into the current entry, Backspace goes up.
        WaitForEntries(list, {QStringLiteral(".."), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")});
        list->setFocus();
        // Row 0 is "..", row 1 is "A" and row 2 is "b", so Enter is expected to lead into "b".
        list->setCurrentIndex(list->model()->index(2, 0, list->rootIndex()));
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(list->Path(), base + QStringLiteral("/b"));
        EXPECT_TRUE(s.IsShown());  // Enter in the list is not OK
        QTest::keyClick(list, Qt::Key_Backspace);
        EXPECT_EQ(list->Path(), base);

        // The root has no "..".
        EXPECT_TRUE(list->SetPath(QStringLiteral("/")));
        // What the root folder holds depends on the machine, so the test waits for any entry at
        // all. Without the wait, an empty list would pass the check for "..".
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->Entries().isEmpty(); }, kFailWaitMs));
        EXPECT_FALSE(list->Entries().contains(QStringLiteral("..")));
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, QStringLiteral("/"));

        // A folder that is not there changes nothing.
        EXPECT_FALSE(list->SetPath(here + QStringLiteral("/missing")));
        EXPECT_EQ(list->Path(), QStringLiteral("/"));
        s.Command2->click();
    });
    EXPECT_FALSE(open);
}

TEST_F(SetupForm, DriveOfIsTheLongestRootHoldingThePath)
{
    // The roots lie inside one another on purpose. "/home/x/y" is held by three of them and the
    // longest, "/home/x", wins. "/homeless" begins with the letters of "/home" but is not inside
    // it, so a root must match up to a whole folder name. A relative path has no drive.
    const QStringList roots = {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/x"),
                               QStringLiteral("/media/usb")};
    struct Case {
        const char* path;
        const char* drive;
    } cases[] = {
        {"/", "/"},           {"/etc", "/"},          {"/home", "/home"},
        {"/home/x/y", "/home/x"}, {"/homeless", "/"}, {"/media/usb", "/media/usb"},
        {"/media/usb2", "/"}, {"relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveOf(roots, QString::fromLatin1(c.path)), QString::fromLatin1(c.drive)) << c.path;
    EXPECT_EQ(DriveOf({QStringLiteral("/mnt")}, QStringLiteral("/etc")), QString());

    // These are the roots of the machine running the test. Only what holds anywhere is checked:
    // "/" comes first and appears once.
    const QStringList found = DriveRoots();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first(), QStringLiteral("/"));
    EXPECT_EQ(found.count(QStringLiteral("/")), 1);
}

TEST_F(SetupForm, TheDriveListMovesTheFolderListOrFallsBack)
{
    LaterStart(2, 1, 2, 3, 0, 0);
    // An ordinary folder plays the part of a mounted drive. It is enough that the drive list has
    // it as an entry and that it can be read.
    const QString drive = here + QStringLiteral("/drive");
    MakeFolders(drive, {QStringLiteral("sub")});
    const bool open = RunSetup([&](SETUPFORM& s) {
        QStringList roots;
        for (int i = 0; i < s.Drive1->count(); ++i)
            roots << s.Drive1->itemText(i);
        EXPECT_EQ(roots.first(), QStringLiteral("/"));
        // The expected entry is worked out with DriveOf from the entries on display, since the
        // temporary folder may lie on a different root on each machine.
        EXPECT_EQ(s.Drive1->currentText(), DriveOf(roots, here));

        // A drive that can be read: the folder list moves to it.
        s.Drive1->addItem(drive);
        s.Drive1->setCurrentText(drive);
        EXPECT_EQ(s.Dir1->Path(), drive);
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, drive);
        EXPECT_EQ(s.Datadir->text(), drive);

        // Moving within it keeps the drive.
        EXPECT_TRUE(s.Dir1->SetPath(drive + QStringLiteral("/sub")));
        // Both "/" and the added drive hold this path. The longer one stays selected, by the same
        // rule as in DriveOf.
        EXPECT_EQ(s.Drive1->currentText(), drive);

        // One that cannot be read: back to the folder list's drive.
        KOB1::Prefs.BaseDirectoryPath = QStringLiteral("/elsewhere");
        // This folder was never created, so it cannot be read and the selection has to be taken
        // back.
        s.Drive1->addItem(here + QStringLiteral("/unmounted"));
        s.Drive1->setCurrentText(here + QStringLiteral("/unmounted"));
        EXPECT_EQ(s.Drive1->currentText(), drive);
        EXPECT_EQ(s.Dir1->Path(), drive + QStringLiteral("/sub"));
        // Prefs held "/elsewhere" just before, while the folder list did not move. The fallback
        // therefore writes the list's folder into Prefs again and does not only reset the drive
        // list.
        EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, drive + QStringLiteral("/sub"));

        // Choosing "/" from there goes to the root.
        s.Drive1->setCurrentText(QStringLiteral("/"));
        EXPECT_EQ(s.Dir1->Path(), QStringLiteral("/"));
        s.Command2->click();
    });
    EXPECT_FALSE(open);
}

// ---------------------------------------------------------------- Set Folder

TEST_F(SetupForm, SetFolderCreatesOnlyWhatIsMissing)
{
    struct Case {
        const char* what;
        QStringList existing;
        QStringList after;
        const char* data;
        const char* methods;
    } cases[] = {
        {"none", {}, {QStringLiteral("DATA"), QStringLiteral("METHODS")}, "DATA", "METHODS"},
        {"DATA only", {QStringLiteral("DATA")}, {QStringLiteral("DATA"), QStringLiteral("METHODS")}, "DATA",
         "METHODS"},
        // Found whatever their case, and used as they are named.
        {"data and Methods",
         {QStringLiteral("data"), QStringLiteral("Methods")},
         {QStringLiteral("data"), QStringLiteral("Methods")},
         "data",
         "Methods"},
        {"METHODS and other folders",
         {QStringLiteral("METHODS"), QStringLiteral("old")},
         {QStringLiteral("DATA"), QStringLiteral("METHODS"), QStringLiteral("old")},
         "DATA",
         "METHODS"},
    };
    // Gives each row a base folder of its own, so folders made for one row cannot be found by the
    // next.
    int n = 0;
    for (const Case& c : cases) {
        const QString base = here + QStringLiteral("/base%1").arg(++n);
        MakeFolders(base, c.existing);
        // MakeFolders creates the base only on the way to a named folder. The row without existing
        // folders needs it made here.
        if (c.existing.isEmpty()) {
            ASSERT_TRUE(QDir(here).mkdir(QStringLiteral("base%1").arg(n)));
        }
        LaterStart(2, 1, 2, 3, 0, 0);
        const bool open = RunSetup([&](SETUPFORM& s) {
            // Going in by double-click sets the base folder in Prefs, which LaterStart had left at
            // the fixture's path.
            DoubleClickEntry(s.Dir1, QStringLiteral("base%1").arg(n));
            EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, base) << c.what;
            s.Command4->click();
            EXPECT_EQ(FoldersIn(base), c.after) << c.what;
            // Expects the folder's name as it is on disk. For the row with "data" this is
            // base/data and not base/DATA, which would be a different folder where case counts.
            EXPECT_EQ(KOB1::Prefs.DataDir, base + QLatin1Char('/') + QString::fromLatin1(c.data)) << c.what;
            EXPECT_EQ(KOB1::Prefs.MethodsDir, base + QLatin1Char('/') + QString::fromLatin1(c.methods)) << c.what;
            // The folder list shows what is there now.
            WaitForEntries(s.Dir1, QStringList{QStringLiteral("..")} + c.after);
            s.Command1->click();
        });
        EXPECT_FALSE(open) << c.what;
        // The file keeps only the base folder.
        QByteArray expected = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
        expected.replace(FixtureBase.toUtf8(), base.toUtf8());
        // The fixture has a printer, while this test starts without one. The other values agree
        // with those passed to LaterStart.
        expected.replace("Printer?=1", "Printer?=0");
        EXPECT_EQ(ReadBytes(KOB1::PrefsPath), expected) << c.what;
    }
}

TEST_F(SetupForm, SetFolderTellsAFolderItCannotMakeAndStillMakesTheOther)
{
    const QString base = here + QStringLiteral("/base");
    ASSERT_TRUE(QDir(here).mkdir(QStringLiteral("base")));
    // A file with the name DATA blocks the making of a folder DATA, and it has to survive as it
    // is.
    WriteBytes(base + QStringLiteral("/DATA"), "a file, not a folder");
    ASSERT_TRUE(QDir::setCurrent(base));
    LaterStart(2, 1, 2, 3, 0, 0, base);
    ScriptedPlatform::Expectation e;
    e.kind = ScriptedPlatform::Kind::MsgBox;
    e.title = QStringLiteral("KOBRIX");
    e.icon = vbExclamation;
    e.during = [&](const ScriptedPlatform::Interaction& i) {
        // The text names the folder that failed, followed by a reason that depends on the system
        // and is not compared.
        EXPECT_TRUE(i.text.startsWith(base + QStringLiteral("/DATA: "))) << i.text.toStdString();
    };
    sys.Expect(e);
    const bool open = RunSetup([](SETUPFORM& s) { s.Command4->click(); });
    EXPECT_TRUE(open);
    EXPECT_EQ(FoldersIn(base), QStringList{QStringLiteral("METHODS")});
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/DATA")).isFile());
}

// ---------------------------------------------------------------- Create Folder, NewFolder

TEST_F(SetupForm, CreateFolderMakesTheNamedFolderAndMovesIntoIt)
{
    // "%1" takes the name as typed, so the table can build the exact text for each refused name.
    const QString invalid = QStringLiteral("\"%1\" is not a valid folder name: use one folder name without \"/\".");
    struct Case {
        const char* what;
        QStringList typed;       // typed and Create Folder clicked, in turn
        QStringList refusals;    // the texts of the boxes that refuse them
        bool cancelAtEnd;        // NewFolder is left with Cancel (or its close box)
        const char* entered;     // the folder the list moves into, "" none
        QStringList after;       // the folders of `here` afterwards
    } cases[] = {
        {"a name", {QStringLiteral("Run 1")}, {}, false, "Run 1",
         {QStringLiteral("DATA"), QStringLiteral("Run 1")}},
        {"blanks around it", {QStringLiteral("  Run 2 ")}, {}, false, "Run 2",
         {QStringLiteral("DATA"), QStringLiteral("Run 2")}},
        {"a folder that exists is entered", {QStringLiteral("DATA")}, {}, false, "DATA", {QStringLiteral("DATA")}},
        {"refused names, then a good one",
         {QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("/abs"),
          QStringLiteral("Run 3")},
         {invalid.arg(QStringLiteral(".")), invalid.arg(QStringLiteral("..")), invalid.arg(QStringLiteral("a/b")),
          invalid.arg(QStringLiteral("/abs"))},
         false, "Run 3", {QStringLiteral("DATA"), QStringLiteral("Run 3")}},
        {"an empty name does nothing", {QStringLiteral("")}, {}, false, "", {QStringLiteral("DATA")}},
        {"blanks only do nothing", {QStringLiteral("   ")}, {}, false, "", {QStringLiteral("DATA")}},
        {"a refused name, then an empty one", {QStringLiteral("a/b"), QStringLiteral("")},
         {invalid.arg(QStringLiteral("a/b"))}, false, "", {QStringLiteral("DATA")}},
        {"a refused name, then Cancel", {QStringLiteral("x/y")}, {invalid.arg(QStringLiteral("x/y"))}, true, "",
         {QStringLiteral("DATA")}},
        {"Cancel", {}, {}, true, "", {QStringLiteral("DATA")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case in a folder of its own, holding DATA.
        const QString dir = here + QStringLiteral("/case%1").arg(++n);
        MakeFolders(dir, {QStringLiteral("DATA")});
        ASSERT_TRUE(QDir::setCurrent(dir));
        LaterStart(2, 1, 2, 3, 0, 0);
        // A value from an earlier use. Rows that end without a folder expect it to be empty
        // afterwards, so the dialog has to clear it and must not take it for a new answer.
        KOB1::NewFolderName = QStringLiteral("left over");
        for (const QString& text : c.refusals)
            sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), text, vbOKOnly | vbExclamation, vbOK);
        int newFolderShown = 0;
        const bool open = RunSetup(
            [&](SETUPFORM& s) {
                // Returns only after NewFolder has been handled by the nested call of the runner,
                // so the results can be checked right below.
                s.Command3->click();
                EXPECT_EQ(newFolderShown, 1) << c.what;
                const QString entered = QString::fromLatin1(c.entered);
                const QString expected = entered.isEmpty() ? dir : dir + QLatin1Char('/') + entered;
                EXPECT_EQ(s.Dir1->Path(), expected) << c.what;
                // With no folder entered the list has not moved, so Prefs keeps the base folder
                // given by LaterStart even though the window shows `dir`.
                EXPECT_EQ(KOB1::Prefs.BaseDirectoryPath, entered.isEmpty() ? FixtureBase : expected) << c.what;
                EXPECT_EQ(s.Datadir->text(), expected) << c.what;
                // NewFolder itself leaves the bare name here, as the next test shows. SETUPFORM
                // puts the folder shown in front, so "Run 1" becomes the full path.
                EXPECT_EQ(KOB1::NewFolderName, entered.isEmpty() ? QString() : expected) << c.what;
                s.Command2->click();
            },
            [&](NewFolder& nf) {
                ++newFolderShown;
                EXPECT_EQ(nf.windowTitle().isEmpty(), false);
                EXPECT_EQ(nf.Label1->text(), QStringLiteral("New Folder Name"));
                EXPECT_EQ(nf.Command1->text(), QStringLiteral("Create Folder"));
                EXPECT_EQ(nf.Command2->text(), QStringLiteral("Cancel"));
                EXPECT_TRUE(nf.NF->text().isEmpty());
                EXPECT_EQ(nf.pos(), QPoint((1024 - nf.width()) / 2, (768 - nf.height()) / 2));
                for (const QString& name : c.typed) {
                    nf.NF->setText(name);
                    nf.Command1->click();
                    // An accepted or empty name closes the window, after which `nf` must not be
                    // used. That is why such a name stands last in its row.
                    if (Forms::IsLoaded<NewFolder>()) {  // refused: still open, the name selected
                        EXPECT_TRUE(nf.IsShown()) << c.what;
                        // The refused name is selected as a whole, so the next thing typed
                        // replaces it.
                        EXPECT_EQ(nf.NF->selectedText(), name) << c.what;
                    }
                }
                if (c.cancelAtEnd)
                    nf.Command2->click();
                EXPECT_FALSE(Forms::IsLoaded<NewFolder>()) << c.what;
            });
        EXPECT_FALSE(open) << c.what;
        sys.VerifyDone();
        EXPECT_EQ(FoldersIn(dir), c.after) << c.what;
    }
}

TEST_F(SetupForm, NewFolderTakesEnterAsCreateAndEscapeOrItsCloseBoxAsCancel)
{
    struct Case {
        const char* how;
        std::function<void(NewFolder&)> act;
        const char* result;
    } cases[] = {
        {"Enter", [](NewFolder& nf) {
             QTest::keyClicks(nf.NF, QStringLiteral("Typed"));
             QTest::keyClick(nf.NF, Qt::Key_Return);
         }, "Typed"},
        {"Escape", [](NewFolder& nf) {
             QTest::keyClicks(nf.NF, QStringLiteral("Typed"));
             QTest::keyClick(nf.NF, Qt::Key_Escape);
         }, ""},
        {"close box", [](NewFolder& nf) {
             nf.NF->setText(QStringLiteral("Typed"));
             nf.close();
         }, ""},
    };
    for (const Case& c : cases) {
        // A leftover that each way out must replace: Enter with the typed name, the other two with
        // an empty one.
        KOB1::NewFolderName = QStringLiteral("left over");
        Forms::ModalRunnerGuard runner([&](Form& w) {
            auto& nf = static_cast<NewFolder&>(w);
            // focusWidget() tells which child has the focus within its window, without the window
            // having to be the active one on the screen. hasFocus() would depend on that.
            EXPECT_EQ(nf.focusWidget(), nf.NF) << c.how;  // the name box has the window's focus
            c.act(nf);
        });
        Forms::Get<NewFolder>().ShowModal();
        EXPECT_FALSE(Forms::IsLoaded<NewFolder>()) << c.how;
        EXPECT_EQ(KOB1::NewFolderName, QString::fromLatin1(c.result)) << c.how;
    }
}

// ---------------------------------------------------------------- the plate file

TEST_F(SetupForm, ChooseFileReadsThePlateFileAndNamesItEverywhere)
{
    // The main window is up (its start-up reads these preferences), as it is
    // whenever this dialog opens.
    MakeFolders(here, {QStringLiteral("DATA"), QStringLiteral("METHODS")});
    // The main window reads its preferences from the file, so this test needs real contents and
    // cannot use LaterStart with its marker bytes.
    QByteArray prefs = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
    prefs.replace(FixtureBase.toUtf8(), here.toUtf8());
    WriteBytes(KOB1::PrefsPath, prefs);
    KOB& kob = Forms::Get<KOB>();
    ASSERT_EQ(KOB1::Prefs.MethodsDir, here + QStringLiteral("/METHODS"));

    const QString plate = here + QStringLiteral("/METHODS/Rack97.TGF");
    WriteBytes(plate, Fixture(QStringLiteral("plates/rack97.tgf")));
    const QString bad = here + QStringLiteral("/METHODS/Bad.TGF");
    // Exists but cannot be used as a plate file, which is a different failure from the missing
    // file tried before it.
    WriteBytes(bad, Fixture(QStringLiteral("plates/bad_value.tgf")));

    // Queues one file dialog with its answer and checks what the program asked for. An empty
    // answer stands for a cancelled dialog. It has to be called before each click on OpenFile.
    auto expectDialog = [&](const QString& answer) {
        sys.ExpectFileDialog(1, answer, [&](const ScriptedPlatform::Interaction& i) {
            EXPECT_EQ(i.request.InitDir, here + QStringLiteral("/METHODS"));
            EXPECT_EQ(i.request.DefaultExt, QStringLiteral("TGF"));
            EXPECT_EQ(i.request.Flags, long(cdlOFNFileMustExist));
        });
    };
    // Markers for "unchanged": 7 positions here and "before" in the main window's box. The three
    // failed attempts must leave both alone.
    KOB1::CurMethod.ASSettings.TrayMaxPos = 7;
    kob.TGFile->setText(QStringLiteral("before"));
    const bool open = RunSetup([&](SETUPFORM& s) {
        ClickOn(s.AutoSampBox);
        ClickOn(s.COMAOption->Button(4));

        // Cancelled, vanished, unusable: nothing changes.
        expectDialog(QString());
        s.OpenFile->click();
        expectDialog(here + QStringLiteral("/METHODS/Gone.TGF"));
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("File does not exist"),
                         vbOKOnly | vbExclamation, vbOK);
        s.OpenFile->click();
        // The choice is remembered in lower case, and it is stored even though the file turned out
        // to be missing. It therefore does not tell whether a plate file is in use;
        // TrayGeometryFile does.
        EXPECT_EQ(KOB1::ChosenTrayFile.toString(), here.toLower() + QStringLiteral("/methods/gone.tgf"));
        expectDialog(bad);
        // Only the title is fixed. The text describes what is wrong with the file's contents and
        // is left open here.
        sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
        s.OpenFile->click();
        sys.VerifyDone();
        EXPECT_EQ(s.Filename->text(), QStringLiteral("None Selected"));
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, QString());
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 7);
        EXPECT_EQ(kob.TGFile->text(), QStringLiteral("before"));

        // A good one is read through the path as chosen and named in both
        // windows and in the settings.
        expectDialog(plate);
        s.OpenFile->click();
        // The failed attempts left 7, so 96 can only come from the file just read. The next line
        // looks at position 96, the last one.
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 96);
        EXPECT_FLOAT_EQ(KOB1::TrayGeometry[96].X, 106.5f);
        // The window, the settings and the main window keep the path with its capitals. Only
        // ChosenTrayFile has it in lower case, and where case counts that form would not open the
        // file.
        EXPECT_EQ(s.Filename->text(), plate);
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, plate);
        EXPECT_EQ(kob.TGFile->text(), plate);
        EXPECT_EQ(KOB1::ChosenTrayFile.toString(), plate.toLower());
        s.Command1->click();
    });
    EXPECT_FALSE(open);
    QByteArray expected = prefs;
    // The expected file is the one start-up read, with just the changes made in the window: port
    // 4, and the autosampler on, stored as -1.
    expected.replace("AutoSampComPort?=3", "AutoSampComPort?=4");
    expected.replace("AutoSampler?=0", "AutoSampler?=-1");
    // With an autosampler the file gains an eighth line for the plate file, at the very end and
    // closed by a line end like the others.
    expected += "TrayGeometryFile?=" + plate.toUtf8() + "\r\n";
    EXPECT_EQ(ReadBytes(KOB1::PrefsPath), expected);
}
