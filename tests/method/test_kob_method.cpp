// The method screen of the main window: keystroke checks, options, the
// display of a method, the change test, the method checks with their focus
// and the save.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/numtext.h"
#include "method/method_checks.h"
#include "method/method_file.h"
#include "entered_method.h"
#include "passing_method.h"
#include "method/run_start.h"
#include "sampler/asdilutor.h"
#include "sim/autosampler_sim.h"
#include <QAction>
#include "test_kob_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Title and style of the method screen's error boxes. The scripted platform is given title, text
// and buttons together, so a changed word in one of the messages below has to be changed here too.
const QString kError = QStringLiteral("KOBRIX ERROR");
const int kOkExcl = vbOKOnly | vbExclamation;
const char* const kNumeric = "Answer must be numeric.  Please try again.";
const char* const kPositive = "Answer must be a positive integer.  Please try again.";
const char* const kColourCount = "Number of colors must be between 1 and 30.";
const char* const kVoltage = "PMT voltage must be between 0 and 900.";

// The tests start the main window on a method, act on its widgets or on the record
// KOB1::CurMethod, and compare the two. Text set through a box runs the box's handler and so
// reaches the record; ShowMethodValues goes the other way, from the record to the boxes. Expected
// message boxes and file dialogs are queued on sys before the step that raises them. Modal forms
// are answered by callbacks in onModal, and their names are collected in modals.
class KobMethodTest : public KobTest {
  protected:
    // KOB on a new method's screen (the built-in defaults).
    KOB& NewMethod(int printer = 1, int autosampler = 0)
    {
        KOB& kob = StartReady(printer, autosampler);
        // Item 1 starts a new method and asks for no file, whereas item 2 goes through the file
        // dialog.
        kob.mnuNewItem_Click(1);
        return kob;
    }
};

// Writes a box's text without running its handler (test set-up only).
void Preset(QLineEdit* box, const QString& text)
{
    // The blocker gives the signals back when the function returns, so the next setText on the
    // same box runs its handler again.
    const QSignalBlocker quiet(box);
    box->setText(text);
}

// ============================================================ keystroke checks

TEST_F(KobMethodTest, EachBoxStoresItsNumberOrItsSentinel)
{
    KOB& kob = NewMethod();
    // CurMethod is a global record, so the references that the getters and setters below capture
    // stay valid through the whole table.
    MethodRecord& m = KOB1::CurMethod;
    using Get = std::function<double()>;
    using Set = std::function<void(double)>;
    struct Field {
        const char* name;
        QLineEdit* box;
        Get get;
        Set set;
    };
    // The two helpers wrap a Single or an Integer field in functions that work with double, so one
    // table can hold both kinds. The setter converts back to the field's own type.
    auto single = [](Single& f) { return std::make_pair(Get([&f] { return f; }), Set([&f](double v) { f = Single(v); })); };
    auto whole = [](Integer& f) { return std::make_pair(Get([&f] { return f; }), Set([&f](double v) { f = Integer(v); })); };
    struct Row {
        const char* box;
        const char* text;
        double stored;
        const char* message;  // nullptr: silent
        bool beep;
    };
    std::map<QString, Field> fields;
    auto add = [&](const char* name, QLineEdit* box, std::pair<Get, Set> gs) {
        fields[QString::fromLatin1(name)] = Field{name, box, gs.first, gs.second};
    };
    add("nColors_Box", kob.nColors_Box, whole(m.NumColors));
    add("ScnSpd_Box", kob.ScnSpd_Box, single(m.ScanSpeed));
    add("RdTime_Box", kob.RdTime_Box, single(m.ReadTime));
    add("RdTimePures_Box", kob.RdTimePures_Box, single(m.ReadTimePures));
    add("ExSlSync_Box", kob.ExSlSync_Box, single(m.SynchExSl));
    add("EmSlSync_Box", kob.EmSlSync_Box, single(m.SynchEmSl));
    add("ScanLL_Box", kob.ScanLL_Box, single(m.LowerLimit));
    add("ScanUL_Box", kob.ScanUL_Box, single(m.UpperLimit));
    add("ScanOff_Box", kob.ScanOff_Box, single(m.MonochromatorOffset));
    add("ScanDInt_Box", kob.ScanDInt_Box, single(m.ScanDataInterval));
    add("PMTVoltage", kob.PMTVoltage, single(m.PMTVoltage));
    add("AmtSolv_Box", kob.AmtSolv_Box, single(m.AmtSolvent));
    add("NumReps_Box", kob.NumReps_Box, whole(m.Repetitions));
    add("swell_box", kob.swell_box, whole(m.StartSampleNumber));

    // The previous value of every field is 77.
    const Row rows[] = {
        {"nColors_Box", "12", 12, nullptr, false},
        {"nColors_Box", "30", 30, nullptr, false},
        {"nColors_Box", "31", -1, kColourCount, false},
        {"nColors_Box", "0", -1, kColourCount, false},
        {"nColors_Box", "2.5", 2, nullptr, false},
        {"nColors_Box", "3.5", 4, nullptr, false},
        {"nColors_Box", "", -1, nullptr, false},
        {"nColors_Box", "x", -1, kNumeric, false},
        {"nColors_Box", "40000", -1, kColourCount, false},  // not stored; 77 is out of range too
        {"ScnSpd_Box", "480.4", 480.4, nullptr, false},
        {"ScnSpd_Box", "-5", -5, nullptr, false},
        {"ScnSpd_Box", " 1e3 ", 1000, nullptr, false},
        {"ScnSpd_Box", "", 0, nullptr, false},
        {"ScnSpd_Box", "-", 77, nullptr, false},
        {"ScnSpd_Box", "-a", 0, kNumeric, true},
        {"ScnSpd_Box", "1,5", 0, kNumeric, true},
        {"RdTime_Box", "1.26", 1.26, nullptr, false},
        {"RdTime_Box", "", 0, nullptr, false},
        {"RdTime_Box", "x", 0, kNumeric, false},
        {"RdTimePures_Box", "10", 10, nullptr, false},
        {"RdTimePures_Box", "", 0, nullptr, false},
        {"RdTimePures_Box", "1O", 0, kNumeric, false},
        {"ExSlSync_Box", "2.5", 2.5, nullptr, false},
        {"ExSlSync_Box", "", 0, nullptr, false},
        {"ExSlSync_Box", "a", 0, kNumeric, false},
        {"EmSlSync_Box", "20", 20, nullptr, false},
        {"EmSlSync_Box", "", 0, nullptr, false},
        {"EmSlSync_Box", ".", 0, kNumeric, false},
        {"ScanLL_Box", "360", 360, nullptr, false},
        {"ScanLL_Box", "", -1, kNumeric, false},  // not silent when emptied
        {"ScanLL_Box", "x", -1, kNumeric, false},
        {"ScanUL_Box", "700", 700, nullptr, false},
        {"ScanUL_Box", "", -1, nullptr, false},
        {"ScanUL_Box", "x", -1, kNumeric, false},
        {"ScanOff_Box", "15", 15, nullptr, false},
        {"ScanOff_Box", "", -1, nullptr, false},
        {"ScanOff_Box", "x", -1, kNumeric, false},
        {"ScanDInt_Box", "0.5", 0.5, nullptr, false},
        {"ScanDInt_Box", "", -1, nullptr, false},
        {"ScanDInt_Box", "x", -1, kNumeric, false},
        {"PMTVoltage", "0", 0, nullptr, false},
        {"PMTVoltage", "900", 900, nullptr, false},
        {"PMTVoltage", "950", -1, kVoltage, false},
        {"PMTVoltage", "-1", -1, kVoltage, false},
        {"PMTVoltage", "", -1, nullptr, false},
        {"PMTVoltage", "x", -1, kNumeric, false},
        {"AmtSolv_Box", "1.5", 1.5, nullptr, false},
        {"AmtSolv_Box", "", 77, nullptr, false},  // an emptied box keeps the amount
        {"AmtSolv_Box", "x", -1, kNumeric, false},
        {"NumReps_Box", "3", 3, nullptr, false},
        {"NumReps_Box", "2.5", 2, nullptr, false},
        {"NumReps_Box", "-3", -3, nullptr, false},
        {"NumReps_Box", "", -1, nullptr, false},
        {"NumReps_Box", "x", -1, kPositive, false},
        {"swell_box", "2.5", 2, nullptr, false},
        {"swell_box", "3.5", 4, nullptr, false},
        {"swell_box", "-3", -3, nullptr, false},
        {"swell_box", "40000", 77, nullptr, false},  // outside 16 bits: not stored
        {"swell_box", "", -1, nullptr, false},
        {"swell_box", "x", -1, kPositive, false},
    };
    // In the table, halves go to the even neighbour: "2.5" is stored as 2 and "3.5" as 4. The
    // sentinel for a refused or emptied box differs by field: 0 for the scan speed, the read times
    // and the synchronous slits, -1 for the others, except that an emptied AmtSolv_Box keeps its
    // amount.
    for (const Row& r : rows) {
        const Field& f = fields.at(QString::fromLatin1(r.box));
        SCOPED_TRACE(std::string(r.box) + " \"" + r.text + "\"");
        // Box and field both start at 77 without the handler having run. Since 77 is neither of
        // the sentinels 0 and -1, an entry that stores nothing can be told from one that stores a
        // sentinel.
        Preset(f.box, QStringLiteral("77"));
        f.set(77);
        // The beep counter runs on through all rows, so each row is measured by the difference.
        const int beeps = sys.beeps;
        if (r.message)
            sys.ExpectMsgBox(kError, QString::fromLatin1(r.message), kOkExcl, vbOK);
        f.box->setText(QString::fromLatin1(r.text));
        sys.VerifyDone();
        // Values such as 480.4 and 1.26 have no exact binary form, so both sides are brought to
        // float before they are compared.
        EXPECT_FLOAT_EQ(float(f.get()), float(r.stored));
        EXPECT_EQ(sys.beeps - beeps, r.beep ? 1 : 0);
        // A rejected entry stays in the box, selected.
        if (r.message) {
            EXPECT_EQ(f.box->text(), QString::fromLatin1(r.text));
            // With the whole text selected, the next key replaces the refused entry instead of
            // being added to it.
            EXPECT_EQ(f.box->selectedText(), f.box->text());
        }
    }
}

TEST_F(KobMethodTest, ColourCountSetsThePuresAndTheTextBoxesTakeTheirText)
{
    KOB& kob = NewMethod();
    MethodRecord& m = KOB1::CurMethod;
    kob.nColors_Box->setText(QStringLiteral("7"));
    EXPECT_EQ(m.NumPures, 7);
    // The pures are set apart from the 7 colours so that the refused "31" can be seen to leave
    // them alone; otherwise a repeated write of the old count would go unnoticed.
    m.NumPures = 3;
    sys.ExpectMsgBox(kError, QString::fromLatin1(kColourCount), kOkExcl, vbOK);
    kob.nColors_Box->setText(QStringLiteral("31"));
    EXPECT_EQ(m.NumPures, 3);  // only an accepted count sets the pures

    // The two text boxes store what they hold, without trimming: the spaces around "x=1" arrive in
    // the record, and an empty text is accepted without a message.
    for (const char* text : {"A. Analyst, lab 2", "", "  x=1  "}) {
        kob.Op_Box->setText(QString::fromLatin1(text));
        kob.sampid_box->setText(QString::fromLatin1(text));
        EXPECT_EQ(m.Operator, QString::fromLatin1(text));
        EXPECT_EQ(m.StudyId, QString::fromLatin1(text));
    }
}

TEST_F(KobMethodTest, KeystrokesAreCheckedOneAfterAnother)
{
    KOB& kob = NewMethod();
    MethodRecord& m = KOB1::CurMethod;
    // Qt gives keyboard focus to a widget only inside the active window, so the window is
    // activated before MoveFocus and the key clicks.
    QApplication::setActiveWindow(&MAIN::Instance());

    // "12": 1 after the first key, 12 after the second, the pures following.
    Preset(kob.nColors_Box, QString());
    ASSERT_TRUE(MoveFocus(kob.nColors_Box));
    QTest::keyClick(kob.nColors_Box, Qt::Key_1);
    EXPECT_EQ(m.NumColors, 1);
    EXPECT_EQ(m.NumPures, 1);
    QTest::keyClick(kob.nColors_Box, Qt::Key_2);
    EXPECT_EQ(m.NumColors, 12);
    EXPECT_EQ(m.NumPures, 12);
    // "31": the message at the second key.
    Preset(kob.nColors_Box, QString());
    QTest::keyClick(kob.nColors_Box, Qt::Key_3);
    EXPECT_EQ(m.NumColors, 3);
    sys.ExpectMsgBox(kError, QString::fromLatin1(kColourCount), kOkExcl, vbOK);
    QTest::keyClick(kob.nColors_Box, Qt::Key_1);
    sys.VerifyDone();
    EXPECT_EQ(m.NumColors, -1);
    // The refused text is selected as a whole, and this is what lets the following 4 give "4" and
    // not "314".
    EXPECT_EQ(kob.nColors_Box->selectedText(), QStringLiteral("31"));
    // Typing over the selected text replaces it.
    QTest::keyClick(kob.nColors_Box, Qt::Key_4);
    EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("4"));
    EXPECT_EQ(m.NumColors, 4);

    // A minus sign alone is silent and changes nothing; a letter after it
    // stores 0 with a beep and the message.
    m.ScanSpeed = 480;
    Preset(kob.ScnSpd_Box, QString());
    ASSERT_TRUE(MoveFocus(kob.ScnSpd_Box));
    QTest::keyClick(kob.ScnSpd_Box, Qt::Key_Minus);
    EXPECT_EQ(m.ScanSpeed, 480);
    EXPECT_EQ(sys.beeps, 0);
    sys.ExpectMsgBox(kError, QString::fromLatin1(kNumeric), kOkExcl, vbOK);
    QTest::keyClick(kob.ScnSpd_Box, Qt::Key_A);
    sys.VerifyDone();
    EXPECT_EQ(m.ScanSpeed, 0);
    EXPECT_EQ(sys.beeps, 1);
    // The refused text is still selected, so the minus sign replaces it. The sign alone leaves the
    // stored 0, and the 5 then makes the text "-5", which is stored as -5.
    QTest::keyClicks(kob.ScnSpd_Box, QStringLiteral("-5"));
    EXPECT_EQ(m.ScanSpeed, -5);
}

TEST_F(KobMethodTest, FocusSelectsTheWholeTextOfEveryMethodBox)
{
    KOB& kob = NewMethod();
    // A hidden widget cannot take the focus, so a scan type that shows the synchronous boxes is
    // chosen first.
    kob.ScanType->Button(3)->click();  // the synchronous boxes shown
    QApplication::setActiveWindow(&MAIN::Instance());
    for (QLineEdit* box : {kob.nColors_Box, kob.ScnSpd_Box, kob.RdTime_Box, kob.RdTimePures_Box, kob.ExSlSync_Box,
                           kob.EmSlSync_Box, kob.ScanLL_Box, kob.ScanUL_Box, kob.ScanOff_Box, kob.ScanDInt_Box,
                           kob.PMTVoltage, kob.AmtSolv_Box, kob.swell_box, kob.Op_Box, kob.sampid_box}) {
        SCOPED_TRACE(box->objectName().toStdString());
        Preset(box, QStringLiteral("12.5"));
        // Placing the cursor inside the text drops any selection, so the selection found below
        // must come from the focus handler.
        box->setCursorPosition(1);
        // The focus is parked on another control so that the box really receives it anew; moving
        // it to a box that already has it would raise no focus event.
        kob.Save->setFocus();
        ASSERT_TRUE(MoveFocus(box));
        EXPECT_EQ(box->selectedText(), QStringLiteral("12.5"));
    }
}

// ============================================================ options

TEST_F(KobMethodTest, OptionsAndCheckBoxesStoreTheirValueWhenClicked)
{
    // The autosampler is configured here because choosing delivery 2 below is expected to show the
    // autosampler controls.
    KOB& kob = NewMethod(1, -1);
    MethodRecord& m = KOB1::CurMethod;

    struct ScanCase {
        int index;
        Flag fixed, synch;
        bool synchBox, colorsButton;
    } scans[] = {{2, 0, -1, true, false}, {3, -1, -1, true, true}, {1, -1, 0, false, true}};
    for (const auto& c : scans) {
        SCOPED_TRACE(c.index);
        kob.ScanType->Button(c.index)->click();
        EXPECT_EQ(m.Fixed, c.fixed);
        EXPECT_EQ(m.Synch, c.synch);
        EXPECT_EQ(Visible(kob.Synch_Box), c.synchBox);
        EXPECT_EQ(Visible(kob.Colors_Button), c.colorsButton);
    }
    // The built-in method starts on filter 2, so 2 is clicked last, after another filter has been
    // stored.
    for (int i : {1, 3, 4, 5, 7, 8, 2}) {
        kob.Filter_grp->Button(i)->click();
        EXPECT_EQ(m.FilterSetting, i);
    }
    // The group has a gap: its buttons are numbered 1 to 5, 7 and 8, and the number is stored as
    // the setting. Code that walks the numbers has to expect a null pointer at 6.
    EXPECT_EQ(kob.Filter_grp->Button(6), nullptr);

    // "Default" hides the box; "Selected" reads it (0 when it is empty).
    kob.Voltage_grp->Button(1)->click();
    // -1 in the record stands for the default voltage, so it is not a value the analyst can enter;
    // the box refuses "-1" with its range message.
    EXPECT_EQ(m.PMTVoltage, -1);
    EXPECT_FALSE(Visible(kob.PMTVoltage));
    // Emptied without its handler, so the 0 found next comes from choosing "Selected" and not from
    // editing the box.
    Preset(kob.PMTVoltage, QString());
    kob.Voltage_grp->Button(2)->click();
    EXPECT_EQ(m.PMTVoltage, 0);
    EXPECT_TRUE(Visible(kob.PMTVoltage));
    kob.PMTVoltage->setText(QStringLiteral("650"));
    EXPECT_EQ(m.PMTVoltage, 650);

    kob.Delivery->Button(2)->click();
    EXPECT_EQ(m.DeliveryMethod, 2);
    // The element type is spelled out because the widgets are of different classes, from which the
    // compiler could not deduce one common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{kob.ASSetup, kob.TGF_Label, kob.TGFile})
        EXPECT_TRUE(Visible(w));
    kob.Delivery->Button(1)->click();
    EXPECT_EQ(m.DeliveryMethod, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{kob.ASSetup, kob.TGF_Label, kob.TGFile})
        EXPECT_FALSE(Visible(w));

    kob.FileType->Button(2)->click();
    EXPECT_EQ(m.FileType, 2);
    // The file type also sets the global line end: type 2 gives a carriage return alone, type 1
    // gives carriage return and line feed.
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r"));
    kob.FileType->Button(1)->click();
    EXPECT_EQ(m.FileType, 1);
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r\n"));

    kob.Spillover_Box->click();
    // The two check boxes store "on" differently: Spillover as -1 and PrintResults as 1. Code that
    // reads them should test for non-zero rather than compare with one of these values.
    EXPECT_EQ(m.Spillover, 0);
    kob.Spillover_Box->click();
    EXPECT_EQ(m.Spillover, -1);
    kob.UsePrn_Box->click();
    EXPECT_EQ(m.PrintResults, 1);
    kob.UsePrn_Box->click();
    EXPECT_EQ(m.PrintResults, 0);
}

// ============================================================ display

TEST_F(KobMethodTest, NewMethodWithoutDefaultFileShowsTheBuiltInMethod)
{
    KOB& kob = NewMethod();
    const MethodRecord& m = KOB1::CurMethod;
    EXPECT_EQ(kob.ScanType->Selected(), 1);
    EXPECT_EQ(kob.Filter_grp->Selected(), 2);
    EXPECT_EQ(kob.Voltage_grp->Selected(), 2);
    EXPECT_EQ(kob.PMTVoltage->text(), QStringLiteral("820"));
    EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("1"));
    EXPECT_EQ(kob.ScnSpd_Box->text(), QStringLiteral("480"));
    // Read times are shown with one decimal, hence "1.0" and "10.0", while the scan speed is shown
    // as a whole number and the amount of solvent without added decimals.
    EXPECT_EQ(kob.RdTime_Box->text(), QStringLiteral("1.0"));
    EXPECT_EQ(kob.RdTimePures_Box->text(), QStringLiteral("10.0"));
    EXPECT_TRUE(kob.Spillover_Box->isChecked());
    EXPECT_EQ(kob.Delivery->Selected(), 1);
    EXPECT_EQ(kob.FileType->Selected(), 1);
    EXPECT_FALSE(kob.UsePrn_Box->isChecked());
    EXPECT_EQ(kob.AmtSolv_Box->text(), QStringLiteral("2"));
    EXPECT_EQ(kob.swell_box->text(), QStringLiteral("1"));
    EXPECT_EQ(kob.Op_Box->text(), QString());
    EXPECT_EQ(kob.sampid_box->text(), QString());
    EXPECT_FALSE(Visible(kob.Synch_Box));
    EXPECT_TRUE(Visible(kob.Colors_Button));
    EXPECT_EQ(kob.Colors_Button->text(), QStringLiteral("&Edit Colors"));
    EXPECT_EQ(kob.Save->text(), QStringLiteral("&Save As"));
    EXPECT_EQ(m.PMTVoltage, 820);
    // The built-in count of pures equals the built-in count of colours, the same rule that the
    // nColors_Box handler keeps for later entries.
    EXPECT_EQ(m.NumPures, 1);
    EXPECT_EQ(m.Repetitions, 1);
    EXPECT_EQ(m.StartSampleNumber, 1);
    EXPECT_EQ(m.AmtSolvent, 2);
    EXPECT_EQ(m.ASSettings.SampleVolume, 750);
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r\n"));
}

TEST_F(KobMethodTest, NewMethodFromDefaultFileShowsItAndLocksTheMethodItems)
{
    MakeDataFolders();
    WritePrefs(0, 0);
    // The default file has to be in place before the new method is asked for, since the item then
    // reads it in place of the built-in values.
    WriteBytes(Path(QStringLiteral("METHODS/default.mth")), Fixture(QStringLiteral("methods/synch_cuvette.mth")));
    KOB& kob = Start();
    // The running sample number wins over whatever start number the method file carries: both the
    // box and the record must show 6 afterwards.
    KOB1::CurrentSample = 6;
    kob.mnuNewItem_Click(1);
    const MethodRecord& m = KOB1::CurMethod;
    EXPECT_EQ(kob.MethodFile->text(), Path(QStringLiteral("METHODS/default.mth")));
    EXPECT_EQ(m.MethodFileName, Path(QStringLiteral("METHODS/default.mth")));
    EXPECT_EQ(kob.ScanType->Selected(), 2);
    EXPECT_TRUE(Visible(kob.Synch_Box));
    EXPECT_FALSE(Visible(kob.Colors_Button));
    EXPECT_EQ(kob.ScnSpd_Box->text(), QStringLiteral("-240"));
    EXPECT_EQ(kob.RdTime_Box->text(), QStringLiteral("0.5"));
    EXPECT_EQ(kob.ScanDInt_Box->text(), QStringLiteral("0.5"));
    EXPECT_EQ(kob.Voltage_grp->Selected(), 1);
    // The file uses the default voltage, so "Default" is chosen and the box stays empty instead of
    // showing the sentinel -1.
    EXPECT_EQ(kob.PMTVoltage->text(), QString());
    EXPECT_EQ(kob.Filter_grp->Selected(), 7);
    EXPECT_EQ(kob.FileType->Selected(), 2);
    EXPECT_TRUE(kob.UsePrn_Box->isChecked());
    EXPECT_EQ(m.PrintResults, 1);
    EXPECT_EQ(kob.swell_box->text(), QStringLiteral("6"));  // CurrentSample, not touched
    EXPECT_EQ(m.StartSampleNumber, 6);
    EXPECT_TRUE(Visible(kob.QVOnly1));  // two replicates
    EXPECT_EQ(kob.NumReps_Box->text(), QStringLiteral("2"));
    for (QAction* a : {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity,
                       kob.Setup})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(kob.End->isEnabled());
    EXPECT_TRUE(Visible(kob.IDFrame));
    QApplication::setActiveWindow(&MAIN::Instance());
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F3);  // no file dialog over the method being edited

    // A default.mth that its reader refuses half-way locks them too: nothing
    // can open another file over the mixture.
    auto bytes = Fixture(QStringLiteral("methods/fixed_cuvette.mth"));
    // Cutting the file just before the voltage line leaves a record whose first part is from this
    // file and whose remainder is not, which the reader reports through MethodReadError.
    bytes.truncate(bytes.indexOf("PMTVoltage?="));
    WriteBytes(Path(QStringLiteral("METHODS/default.mth")), bytes);
    // The first display has locked the items. Cancelling unlocks them, and the assertion after it
    // makes sure that the lock found at the end comes from the refused file.
    kob.Cancel_Click();
    ASSERT_TRUE(kob.mnuNewItem[2]->isEnabled());
    sys.ExpectAnyMsgBox(kError, vbOK);
    kob.mnuNewItem_Click(1);
    sys.VerifyDone();
    EXPECT_TRUE(IsSet(KOB1::MethodReadError));
    EXPECT_FALSE(kob.mnuNewItem[2]->isEnabled());
    EXPECT_FALSE(kob.mnuDataItem->isEnabled());
    EXPECT_TRUE(Visible(kob.IDFrame));
}

TEST_F(KobMethodTest, ShowMethodValuesRoundsAndTheMethodKeepsWhatIsShown)
{
    KOB& kob = StartReady(1, -1);
    MethodRecord& m = KOB1::CurMethod;
    // The flags are set to 1 on purpose. The display has to accept any non-zero value and put the
    // form of its own control into the record, so Spillover comes back as -1.
    m.Fixed = 1;
    m.Synch = 1;
    m.Spillover = 1;
    m.NumColors = 3;
    m.NumPures = 5;
    // The boxes show rounded values and the record takes them over: 480.4 becomes "480" and then
    // 480, 1.26 becomes "1.3", 9.96 becomes "10.0" and 360.26 becomes "360.3".
    m.ScanSpeed = 480.4f;
    m.ReadTime = 1.26f;
    m.ReadTimePures = 9.96f;
    m.PMTVoltage = 700;
    m.FilterSetting = 4;
    m.SynchExSl = 4.44f;
    m.SynchEmSl = 5;
    m.LowerLimit = 360.26f;
    m.UpperLimit = 700;
    m.MonochromatorOffset = 15;
    m.ScanDataInterval = 0.5f;
    m.FileType = 2;
    m.DeliveryMethod = 2;
    m.PrintResults = -1;
    m.AmtSolvent = 2.25f;
    m.Operator = QStringLiteral("JS");
    m.StudyId = QStringLiteral("S1");
    // This number must not survive: the display puts CurrentSample, 12, into swell_box and into
    // the record.
    m.StartSampleNumber = 40;
    m.Repetitions = 3;
    KOB1::CurrentSample = 12;
    kob.ShowMethodValues();

    EXPECT_EQ(kob.ScanType->Selected(), 3);
    EXPECT_TRUE(Visible(kob.Synch_Box));
    EXPECT_TRUE(Visible(kob.Colors_Button));
    EXPECT_EQ(kob.Voltage_grp->Selected(), 2);
    EXPECT_EQ(kob.PMTVoltage->text(), QStringLiteral("700"));  // not the initial 820
    EXPECT_EQ(m.PMTVoltage, 700);
    EXPECT_EQ(kob.Filter_grp->Selected(), 4);
    EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("3"));
    // The record held 5 pures and 3 colours. Showing the colour count sets the pures to the same
    // number, so 5 becomes 3.
    EXPECT_EQ(m.NumPures, 3);
    EXPECT_EQ(kob.ScnSpd_Box->text(), QStringLiteral("480"));
    EXPECT_EQ(m.ScanSpeed, 480);
    EXPECT_EQ(kob.RdTime_Box->text(), QStringLiteral("1.3"));
    EXPECT_FLOAT_EQ(m.ReadTime, 1.3f);
    EXPECT_EQ(kob.RdTimePures_Box->text(), QStringLiteral("10.0"));
    EXPECT_EQ(m.ReadTimePures, 10);
    EXPECT_EQ(kob.ExSlSync_Box->text(), QStringLiteral("4.4"));
    EXPECT_FLOAT_EQ(m.SynchExSl, 4.4f);
    EXPECT_EQ(kob.ScanLL_Box->text(), QStringLiteral("360.3"));
    EXPECT_EQ(kob.ScanDInt_Box->text(), QStringLiteral("0.5"));
    EXPECT_EQ(kob.FileType->Selected(), 2);
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r"));
    EXPECT_EQ(kob.Delivery->Selected(), 2);
    EXPECT_TRUE(Visible(kob.TGFile));
    EXPECT_TRUE(Visible(kob.ASSetup));
    EXPECT_TRUE(kob.UsePrn_Box->isChecked());
    // PrintResults went in as -1 and comes back as 1, the value its check box stores.
    EXPECT_EQ(m.PrintResults, 1);
    EXPECT_EQ(kob.Spillover_Box->isChecked(), true);
    EXPECT_EQ(m.Spillover, -1);
    EXPECT_EQ(kob.AmtSolv_Box->text(), QStringLiteral("2.25"));
    EXPECT_EQ(kob.Op_Box->text(), QStringLiteral("JS"));
    EXPECT_EQ(kob.sampid_box->text(), QStringLiteral("S1"));
    EXPECT_EQ(kob.swell_box->text(), QStringLiteral("12"));
    EXPECT_EQ(m.StartSampleNumber, 12);
    EXPECT_TRUE(Visible(kob.QVOnly1));
    EXPECT_EQ(kob.NumReps_Box->text(), QStringLiteral("3"));
    // The count of repetitions is written into its box even though the box itself is not visible,
    // while QVOnly1 is.
    EXPECT_FALSE(Visible(kob.NumReps_Box));
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_TRUE(Visible(kob.CurFiles));

    // A second method: no synchronous scan (its boxes keep their text), the
    // default voltage, a negative amount (an empty box, the amount kept), one
    // replicate (the box untouched, the frame not hidden), a colour count
    // out of range (its message during the display).
    m.Fixed = -1;
    m.Synch = 0;
    m.PMTVoltage = -1;
    m.AmtSolvent = -1;
    m.Repetitions = 1;
    // 31 is above the limit of 30. The message comes up in the middle of the display, yet the
    // fields after it must still be shown, and the record ends with -1 for the count.
    m.NumColors = 31;
    m.DeliveryMethod = 1;
    sys.ExpectMsgBox(kError, QString::fromLatin1(kColourCount), kOkExcl, vbOK);
    kob.ShowMethodValues();
    sys.VerifyDone();
    EXPECT_EQ(m.NumColors, -1);
    EXPECT_EQ(kob.ScanType->Selected(), 1);
    EXPECT_FALSE(Visible(kob.Synch_Box));
    EXPECT_EQ(kob.ExSlSync_Box->text(), QStringLiteral("4.4"));
    EXPECT_EQ(kob.Voltage_grp->Selected(), 1);
    EXPECT_EQ(kob.PMTVoltage->text(), QString());
    EXPECT_FALSE(Visible(kob.PMTVoltage));
    EXPECT_EQ(m.PMTVoltage, -1);
    EXPECT_EQ(kob.AmtSolv_Box->text(), QString());
    // The negative amount is shown as an empty box, and an emptied box leaves the stored amount as
    // it is, so -1 stays in the record.
    EXPECT_EQ(m.AmtSolvent, -1);
    EXPECT_EQ(kob.NumReps_Box->text(), QStringLiteral("3"));
    EXPECT_TRUE(Visible(kob.QVOnly1));
    EXPECT_FALSE(Visible(kob.TGFile));
}

// A method shown again holds what the screen shows, also where a control
// already shows its value: "&Edit Method File", "&Cancel", the same file
// again, then the same record shown once more.
TEST_F(KobMethodTest, AMethodShownASecondTimeHoldsWhatTheScreenShows)
{
    KOB& kob = StartReady();
    QByteArray bytes = Fixture(QStringLiteral("methods/fixed_cuvette.mth"));
    // Three lines are altered so that file and screen disagree: 40 pures against 3 colours, a
    // speed that is rounded, and a voltage above 900.
    for (const auto& [from, to] : {std::pair<QByteArray, QByteArray>{"No.Pures?=3\r\n", "No.Pures?=40\r\n"},
                                   {"ScanSpeed?=480\r\n", "ScanSpeed?=480.4\r\n"},
                                   {"PMTVoltage?=820\r\n", "PMTVoltage?=950\r\n"}}) {
        // A replacement that finds nothing would pass unnoticed and leave the test without its odd
        // values, so the original line has to be there.
        ASSERT_TRUE(bytes.contains(from));
        bytes.replace(from, to);
    }
    const QString file = Path(QStringLiteral("METHODS/odd.mth"));
    WriteBytes(file, bytes);
    const MethodRecord& m = KOB1::CurMethod;
    // Qt signals a text change only when the text differs. In the second pass the boxes may
    // already hold the same text, so the record can be correct only if the display stores the
    // values itself; the voltage message must also come again.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        sys.ExpectFileDialog(1, file);
        sys.ExpectMsgBox(kError, QString::fromLatin1(kVoltage), kOkExcl, vbOK);
        kob.mnuNewItem_Click(2);
        sys.VerifyDone();
        EXPECT_EQ(kob.PMTVoltage->text(), QStringLiteral("950"));
        EXPECT_EQ(m.PMTVoltage, -1);
        EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("3"));
        EXPECT_EQ(m.NumPures, 3);
        EXPECT_EQ(kob.ScnSpd_Box->text(), QStringLiteral("480"));
        EXPECT_EQ(m.ScanSpeed, 480);
        kob.Cancel_Click();
    }

    // The flags the options and check boxes store, with each control already
    // showing the value.
    KOB1::CurMethod.PMTVoltage = 700;
    KOB1::CurMethod.PrintResults = 1;
    kob.ShowMethodValues();
    // The controls already show these settings, so no click or change signal can be counted on.
    // The flags must still come out in their stored form, and the 40 pures must fall back to the 3
    // colours.
    KOB1::CurMethod.Fixed = 1;
    KOB1::CurMethod.Spillover = 1;
    KOB1::CurMethod.PrintResults = -1;
    KOB1::CurMethod.NumPures = 40;
    kob.ShowMethodValues();
    EXPECT_EQ(m.Fixed, -1);
    EXPECT_EQ(m.Spillover, -1);
    EXPECT_EQ(m.PrintResults, 1);
    EXPECT_EQ(m.NumPures, 3);
    EXPECT_EQ(m.PMTVoltage, 700);
}

TEST_F(KobMethodTest, AutosamplerCaptionsFollowTheShownMethodAfterCancel)
{
    KOB& kob = NewMethod(0, -1);
    KOB1::CurMethod.DeliveryMethod = 2;
    kob.ShowMethodValues();
    EXPECT_TRUE(Visible(kob.TGFile));
    kob.Cancel_Click();
    EXPECT_FALSE(Visible(kob.TGFile));
    // Delivery 2 is still the last one shown, so the option does not change. The autosampler
    // controls that the cancel has hidden must nevertheless come back.
    kob.ShowMethodValues();  // the same delivery again
    EXPECT_TRUE(Visible(kob.TGFile));
    EXPECT_TRUE(Visible(kob.TGF_Label));
    EXPECT_TRUE(Visible(kob.ASSetup));
}

TEST_F(KobMethodTest, EnableMethodControlsLocksTheMethodControlsOnly)
{
    KOB& kob = NewMethod(1, -1);
    // These follow the lock. The count of repetitions with its frame, and the Save and Cancel
    // buttons, are checked separately below and stay enabled with either flag.
    const std::initializer_list<QWidget*> locked = {
        kob.STFrame,    kob.Spillover_Box, kob.Synch_Box,   kob.PMTFrame,        kob.EFFrame,
        kob.Colors_Button, kob.nColors_Box, kob.ScnSpd_Box, kob.RdTime_Box,      kob.RdTimePures_Box,
        kob.OFFrame,    kob.UsePrn_Box,    kob.AmtSolv_Box, kob.Op_Box,          kob.sampid_box,
        kob.swell_box,  kob.PMTVoltage,    kob.ASSetup,     kob.DMFrame};
    // Both 1 and -1 mean "enable", and the zeros between them make sure that each call has a state
    // to change.
    for (Integer flag : {Integer(0), Integer(1), Integer(0), Integer(-1)}) {
        kob.EnableMethodControls(flag);
        for (QWidget* w : locked)
            EXPECT_EQ(w->isEnabled(), flag != 0) << w->objectName().toStdString();
        EXPECT_TRUE(kob.NumReps_Box->isEnabled());
        EXPECT_TRUE(kob.QVOnly1->isEnabled());
        EXPECT_TRUE(kob.Save->isEnabled());
        EXPECT_TRUE(kob.Cancel->isEnabled());
    }
}

// ============================================================ change test

TEST_F(KobMethodTest, MethodHasChangedComparesTheMethodFields)
{
    KOB& kob = NewMethod();
    MethodRecord base = KOB1::CurMethod;
    // Two colours are declared, so the colour table is compared for entries 1 and 2. A difference
    // in entry 3 is not a change, and a count of -2 is taken like 2.
    base.NumColors = 2;
    // The flags start as a mixture of 1 and -1 so that the second case can turn their signs round:
    // flags are compared by being on or off, not by value.
    base.Fixed = 1;
    base.Synch = -1;
    base.Spillover = 1;
    base.PrintResults = 1;
    base.Colors.ExWl[1] = 350;
    base.Colors.ExWl[2] = 400;
    struct Case {
        const char* what;
        std::function<void(MethodRecord&)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](MethodRecord&) {}, false},
        {"flags 1 and -1", [](MethodRecord& m) { m.Fixed = -1; m.Synch = 1; m.Spillover = -1; m.PrintResults = -1; }, false},
        {"NumColors", [](MethodRecord& m) { m.NumColors = 3; }, true},
        {"NumColors sign", [](MethodRecord& m) { m.NumColors = -2; }, false},
        {"Fixed", [](MethodRecord& m) { m.Fixed = 0; }, true},
        {"Synch", [](MethodRecord& m) { m.Synch = 0; }, true},
        {"Spillover", [](MethodRecord& m) { m.Spillover = 0; }, true},
        {"ScanSpeed", [](MethodRecord& m) { m.ScanSpeed = 480.5f; }, true},
        {"ReadTime", [](MethodRecord& m) { m.ReadTime = 1.1f; }, true},
        {"ReadTimePures", [](MethodRecord& m) { m.ReadTimePures = 9; }, true},
        {"PMTVoltage", [](MethodRecord& m) { m.PMTVoltage = -1; }, true},
        {"FilterSetting", [](MethodRecord& m) { m.FilterSetting = 7; }, true},
        {"ExWl of colour 2", [](MethodRecord& m) { m.Colors.ExWl[2] = 401; }, true},
        {"EmWl of colour 1", [](MethodRecord& m) { m.Colors.EmWl[1] = 1; }, true},
        {"ExSl of colour 1", [](MethodRecord& m) { m.Colors.ExSl[1] = 1; }, true},
        {"EmSl of colour 2", [](MethodRecord& m) { m.Colors.EmSl[2] = 1; }, true},
        {"colour 3, beyond the file's count", [](MethodRecord& m) { m.Colors.ExWl[3] = 500; }, false},
        {"ColorIdx", [](MethodRecord& m) { m.Colors.ColorIdx[1] = 5; }, false},
        {"SynchExSl", [](MethodRecord& m) { m.SynchExSl = 9; }, true},
        {"SynchEmSl", [](MethodRecord& m) { m.SynchEmSl = 9; }, true},
        {"LowerLimit", [](MethodRecord& m) { m.LowerLimit = 9; }, true},
        {"UpperLimit", [](MethodRecord& m) { m.UpperLimit = 9; }, true},
        {"MonochromatorOffset", [](MethodRecord& m) { m.MonochromatorOffset = 9; }, true},
        {"ScanDataInterval", [](MethodRecord& m) { m.ScanDataInterval = 9; }, true},
        {"DeliveryMethod", [](MethodRecord& m) { m.DeliveryMethod = 2; }, true},
        {"PrintResults", [](MethodRecord& m) { m.PrintResults = 0; }, true},
        {"AmtSolvent", [](MethodRecord& m) { m.AmtSolvent = 2.5f; }, true},
        {"Operator case", [](MethodRecord& m) { m.Operator = QStringLiteral("js"); }, true},
        {"StudyId", [](MethodRecord& m) { m.StudyId = QStringLiteral("other"); }, true},
        {"Repetitions", [](MethodRecord& m) { m.Repetitions = 2; }, true},
        {"FileType", [](MethodRecord& m) { m.FileType = 2; }, false},
        {"StartSampleNumber", [](MethodRecord& m) { m.StartSampleNumber = 9; }, false},
        {"NumPures", [](MethodRecord& m) { m.NumPures = 9; }, false},
        {"ASSettings", [](MethodRecord& m) { m.ASSettings.SampleVolume = 1; }, false},
        {"file names", [](MethodRecord& m) { m.MethodFileName = QStringLiteral("x"); m.FixDataFile = QStringLiteral("y"); }, false},
    };
    // Set after the table was built, which is early enough: the cases hold functions that run
    // later, on copies of this record.
    base.Operator = QStringLiteral("JS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KOB1::FileMethod = base;
        KOB1::CurMethod = base;
        c.change(KOB1::CurMethod);
        // The global is set to the opposite of the expected answer, so a method that returned the
        // right value without writing it would be caught, for a change as well as for no change.
        KOB1::MethodChanged = c.changed ? False : True;
        EXPECT_EQ(kob.MethodHasChanged(), c.changed ? True : False);
        EXPECT_EQ(KOB1::MethodChanged, c.changed ? True : False);
    }
}

// ============================================================ buttons

TEST_F(KobMethodTest, EditColorsSizesAndOpensTheColourTable)
{
    KOB& kob = NewMethod();
    int heightTwips = 0;
    // The callback runs while the dialog is modal. It has to close the dialog itself, otherwise
    // the click on the button would not return.
    onModal[QStringLiteral("COLORS")] = [&](Form& w) {
        heightTwips = w.HeightTwips();
        static_cast<COLORS&>(w).Cancel_Click();
    };
    kob.nColors_Box->setText(QStringLiteral("4"));
    QTest::mouseClick(kob.Colors_Button, Qt::LeftButton);
    EXPECT_EQ(modals, QStringList{QStringLiteral("COLORS")});
    // The dialog is shortened by 11 steps of 315 twips for four colours: 6660 - 3465 = 3195. The
    // tolerance of 15 twips is one pixel at 96 dots per inch and absorbs the rounding to pixels.
    EXPECT_NEAR(heightTwips, 6660 - 11 * 315, 15);
    EXPECT_TRUE(Visible(kob.IDFrame));
}

// The arm simulator on COM3 of the start-up folder, answering the moves of
// the autosampler dialog; it hangs up after 8 s should a test go wrong.
std::unique_ptr<sim::AutosamplerSimulator> ArmOnCom3(const QString& folder)
{
    sim::SimOptions options;
    options.timeScale = 0.02;
    options.safetySeconds = 8;
    auto arm = std::make_unique<sim::AutosamplerSimulator>(options);
    // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns one. A failed start is reported and the test goes on.
    EXPECT_TRUE(arm->LinkAs(folder, 3) && arm->Start()) << arm->Error().toStdString();
    return arm;
}

TEST_F(KobMethodTest, AutosamplerSetupOpensTheLinkOnceAndLoadsTheDefaultsForACuvetteMethod)
{
    // Declared before the window is used and held until the end of the test, since destroying the
    // object ends the simulator that the dialog talks to.
    const auto arm = ArmOnCom3(folder.Path());  // the dialog's activation moves the arm
    KOB& kob = NewMethod(0, -1);
    MethodRecord& m = KOB1::CurMethod;
    m.ASSettings.TrayMaxPos = 96;

    KOB1::FileMethod.DeliveryMethod = 1;
    // A value that differs from the built-in 750, so that loading the defaults shows. They are
    // loaded because the file's method is a cuvette method and the dialog has not been visited.
    m.ASSettings.SampleVolume = 5;
    // The button itself, as the analyst presses it.
    kob.ASSetup->click();
    EXPECT_TRUE(ASPorts().Comm1.PortOpen());
    EXPECT_TRUE(IsSet(KOB1::ASInitDone));
    EXPECT_TRUE(IsSet(KOB1::ASSetupOpened));
    EXPECT_EQ(m.ASSettings.SampleVolume, 750);
    // The dialog instead of the main window; it shows the settings.
    EXPECT_TRUE(Forms::Get<ASDILUTOR>().IsShown());
    EXPECT_FALSE(kob.IsShown());
    EXPECT_EQ(Forms::Get<ASDILUTOR>().SampleVolume->text(), QStringLiteral("750"));

    // Pressed again: the link is not opened again; the dialog visited, or
    // a method from an autosampler file, keeps its settings.
    ASPorts().Comm1.SetPortOpen(false);
    m.ASSettings.SampleVolume = 5;
    KOB1::ASSetupVisited = True;
    kob.ASSetup_Click();
    EXPECT_FALSE(ASPorts().Comm1.PortOpen());
    EXPECT_EQ(m.ASSettings.SampleVolume, 5);
    // Now the other reason is tested alone: the dialog counts as not visited, but the file's
    // method uses the autosampler, and so the 5 is kept as well.
    KOB1::ASSetupVisited = False;
    KOB1::FileMethod.DeliveryMethod = 2;
    kob.ASSetup_Click();
    EXPECT_EQ(m.ASSettings.SampleVolume, 5);
    EXPECT_TRUE(sys.history.empty());
}

// "Done" of the autosampler dialog: the arm goes to the rinse station as the
// dialog is left, and the main window comes back with its method screen.
TEST_F(KobMethodTest, DoneOfTheAutosamplerDialogBringsTheMethodScreenBack)
{
    const auto arm = ArmOnCom3(folder.Path());
    KOB& kob = NewMethod(0, -1);
    KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
    // Position 0 of the tray is the rinse station. Its coordinates 10 and 20 are the ones expected
    // in the move command below.
    KOB1::TrayGeometry[0] = {10, 20, 0};
    KOB1::FileMethod.DeliveryMethod = 1;  // the built-in settings for this tray
    kob.ASSetup_Click();
    ASDILUTOR& d = Forms::Get<ASDILUTOR>();
    // Opening the dialog has already moved the arm. Clearing the transcript leaves just the
    // commands sent while the dialog is being left.
    arm->ClearTranscript();
    d.OKButton->click();
    EXPECT_FALSE(d.IsShown());
    EXPECT_TRUE(kob.IsShown());
    EXPECT_EQ(arm->Received(), QByteArray("SETM ABSPOS=10,20\r"));
    EXPECT_TRUE(Visible(kob.STFrame));  // the method screen
    EXPECT_FALSE(Visible(kob.OKButton));
    // The flag must be down again after the return, so that it does not act on a later visit.
    EXPECT_FALSE(IsSet(KOB1::ASSetupDone));
    EXPECT_TRUE(sys.history.empty());
}

// The dialog's plate file is read and named on the main window; the method
// keeps the file it names.
TEST_F(KobMethodTest, ThePlateFileChosenInTheAutosamplerDialogIsReadButNotKept)
{
    KOB& kob = NewMethod(0, -1);
    // A name unlike the chosen file, to show that reading a plate file changes the geometry and
    // the caption but not the name kept in the method.
    KOB1::CurMethod.ASSettings.TrayGeometryFile = QStringLiteral("old.tgf");
    const QString plate = FixturePath(QStringLiteral("plates/rack97.tgf"));
    sys.ExpectFileDialog(1, plate, [](const ScriptedPlatform::Interaction& i) {
        EXPECT_TRUE(i.request.InitDir.isEmpty());
    });
    Forms::Get<ASDILUTOR>().OpenTrayFile->trigger();
    EXPECT_EQ(kob.TGFile->text(), plate);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 96);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, QStringLiteral("old.tgf"));
    EXPECT_EQ(KOB1::ChosenTrayFile.toString(), plate.toLower());
}

// The run start's autosampler check is the settings check on the dialog's
// boxes, installed by the dialog the main window loads.
TEST_F(KobMethodTest, TheRunStartChecksTheAutosamplerSettingsOnTheDialog)
{
    NewMethod(0, -1);
    // The pointer is filled when the dialog is loaded, which happens with the start of the main
    // window; the run start reaches the dialog through it.
    AutosamplerSettingsCheck* check = InstalledAutosamplerSettingsCheck();
    ASSERT_NE(check, nullptr);
    AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    // The last tube may not be judged before the tray is known, so the tray size and the ending
    // tube are set to fit each other.
    a.TrayMaxPos = 96;
    a.EndingTube = 96;
    KOB1::ASSetupOpened = True;  // the dialog has been up: nothing to show
    EXPECT_TRUE(check->ValidateAutosamplerSettings());
    // 99 lies above the limit of 40. The check reports it, puts 0 into the record and shows the
    // same 0 in the dialog's box, so the refused value is gone afterwards.
    a.FillSpeed = 99;
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QStringLiteral("Fill Speed (Sample) must be in the range of 0-40."),
                     vbOKOnly, vbOK);
    EXPECT_FALSE(check->ValidateAutosamplerSettings());
    EXPECT_EQ(a.FillSpeed, 0);
    EXPECT_EQ(Forms::Get<ASDILUTOR>().FillSpeed->text(), QStringLiteral("0"));
}

// ============================================================ method checks

// A method on the screen that passes every check: fixed and synchronous,
// autosampler delivery, two colours confirmed in the colour table.
void SetPassingMethod(KOB& kob)
{
    // The order matters: the record is filled first, then shown and confirmed, and the colour
    // check comes last because it works on the finished colour table. Its lowest excitation, 350,
    // and highest emission, 600, are what the scan limits are compared with later.
    FillPassingMethod(KOB1::CurMethod);
    ShowEnteredMethod(kob);
    KOB1::NewMethodFlag = False;
    // A failed assertion in a helper leaves the helper only, not the test that called it.
    ASSERT_TRUE(KOB1::ValidateColorTable());  // MinExWl 350, MaxEmWl 600
}

TEST_F(KobMethodTest, TheFirstFailingCheckIsToldAndTheFocusGoesToItsEntry)
{
    // Each case starts from a method that passes and spoils one thing, or two in the last row,
    // where the earlier check has to win. The value is written into the record directly, because
    // the handlers of the boxes would refuse some of them, such as 0 colours, before the checks
    // were reached.
    struct Case {
        const char* what;
        std::function<void(MethodRecord&, KOB&)> change;
        const char* message;  // nullptr: passes, the Save-As dialog follows
        MethodField focus;    // None: the focus stays where it was
        bool colours = false;  // COLORS opens
    } cases[] = {
        {"colours not set", [](MethodRecord&, KOB& k) { k.SetColorsTag(QStringLiteral("Not Set")); },
         "You must set the wavelength information.", MethodField::Colors_Button, true},
        {"colour count changed", [](MethodRecord& m, KOB&) { m.NumColors = 3; },
         "Number of wavelengths has changed.  Please confirm that fixed wavelength information is correct.",
         MethodField::Colors_Button, true},
        {"colour count 0", [](MethodRecord& m, KOB&) { m.NumColors = 0; KOB1::FileMethod.NumColors = 0; },
         "Number of colors must be between 1 and 30.", MethodField::nColors_Box},
        {"scan speed 9.5", [](MethodRecord& m, KOB&) { m.ScanSpeed = 9.5f; },
         "Scan speed must be between -1500 and -10 or 10 and 1500.", MethodField::ScnSpd_Box},
        {"scan speed -1500", [](MethodRecord& m, KOB&) { m.ScanSpeed = -1500; }, nullptr, MethodField::None},
        {"read time 100.5", [](MethodRecord& m, KOB&) { m.ReadTime = 100.5f; },
         "Read time for samples must be between 0.1 and 100.", MethodField::RdTime_Box},
        {"read time 0.1", [](MethodRecord& m, KOB&) { m.ReadTime = 0.1f; }, nullptr, MethodField::None},
        {"pures read time 0", [](MethodRecord& m, KOB&) { m.ReadTimePures = 0; },
         "Read time for pures must be between 0.1 and 100.", MethodField::RdTimePures_Box},
        {"excitation slit 15.5", [](MethodRecord& m, KOB&) { m.SynchExSl = 15.5f; },
         "Excitation slit must be between 2.5 and 15.  Please try again!", MethodField::ExSlSync_Box},
        {"emission slit 2", [](MethodRecord& m, KOB&) { m.SynchEmSl = 2; },
         "Emission slit must be between 2.5 and 20.  Please try again!", MethodField::EmSlSync_Box},
        {"lower limit 199", [](MethodRecord& m, KOB&) { m.LowerLimit = 199; },
         "Scan excitation wavelength lower limit must be between 200 and 800.  Please try again!",
         MethodField::ScanLL_Box},
        {"upper limit below lower", [](MethodRecord& m, KOB&) { m.LowerLimit = 360.5f; m.UpperLimit = 300; },
         "Scan excitation wavelength upper limit must be between 360.5 and 800.  Please try again!",
         MethodField::ScanUL_Box},
        {"upper limit + offset 901", [](MethodRecord& m, KOB&) { m.UpperLimit = 800; m.MonochromatorOffset = 101; },
         "Scan excitation wavelength upper limit + the offset must be less than 900.  Please try again!",
         MethodField::ScanUL_Box},
        {"offset 0.5", [](MethodRecord& m, KOB&) { m.MonochromatorOffset = 0.5f; },
         "Scan offset must be a positive number.  Please try again!", MethodField::ScanOff_Box},
        {"interval 5.5", [](MethodRecord& m, KOB&) { m.ScanDataInterval = 5.5f; },
         "Scan data interval must be between 0.1 and 5 nm.  Please try again!", MethodField::ScanDInt_Box},
        {"lower limit above the lowest excitation", [](MethodRecord& m, KOB&) { m.LowerLimit = 360; },
         "Scan Lower Limit must be <= than the lowest fixed wavelength excitation wavelength (350.0).",
         MethodField::ScanLL_Box},
        {"upper limit below the highest emission", [](MethodRecord& m, KOB&) { m.UpperLimit = 590; },
         "Scan Upper Limit must be >= than the highest fixed wavelength emission wavelength (600.0).",
         MethodField::ScanUL_Box},
        {"no analyst", [](MethodRecord& m, KOB&) { m.Operator.clear(); }, "Please enter an analyst name/code.",
         MethodField::Op_Box},
        {"no solvent", [](MethodRecord& m, KOB&) { m.AmtSolvent = 0; },
         "Amount of solvent must be a positive number.", MethodField::AmtSolv_Box},
        {"no sample description", [](MethodRecord& m, KOB&) { m.StudyId.clear(); },
         "Please enter a sample description.", MethodField::sampid_box},
        {"no repetitions", [](MethodRecord& m, KOB&) { m.Repetitions = 0; },
         "Number of repetitions must be a positive integer. Please reenter.", MethodField::None},
        {"bad colour entry", [](MethodRecord& m, KOB&) { m.Colors.EmSl[2] = 21; },
         "Error in wavelength declarations.  Please correct.", MethodField::None, true},
        {"too few tubes", [](MethodRecord& m, KOB&) {
             m.NumColors = 4;
             // The count in the file's method is raised as well. Otherwise the check for a changed
             // number of wavelengths would fail first and the tube check would not be reached.
             KOB1::FileMethod.NumColors = 4;
             // Ending at tube 7 leaves 3 tubes for 4 colours.
             m.ASSettings.EndingTube = 7;
         },
         "You have requested that there be 4 colors.  However you have indicated that 3 tubes are to be used.  "
         "The number of tube positions must be greater than or equal to the number of colors.  Please correct!",
         MethodField::nColors_Box},
        {"enough tubes", [](MethodRecord& m, KOB&) {
             m.NumColors = 4;
             KOB1::FileMethod.NumColors = 4;
             // One tube further gives 4 tubes for 4 colours, the smallest number that passes.
             m.ASSettings.EndingTube = 8;
         },
         nullptr, MethodField::None},
        {"negative starting number", [](MethodRecord& m, KOB&) { m.StartSampleNumber = -3; },
         "The starting number is negative or undefined.  Please correct.", MethodField::swell_box},
        {"starting number 0", [](MethodRecord& m, KOB&) { m.StartSampleNumber = 0; }, nullptr,
         MethodField::None},
        {"first failure only", [](MethodRecord& m, KOB&) { m.ReadTime = 0; m.Operator.clear(); },
         "Read time for samples must be between 0.1 and 100.", MethodField::RdTime_Box},
    };
    KOB& kob = NewMethod(1, -1);
    QApplication::setActiveWindow(&MAIN::Instance());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The passing method is set up again for every case, because the checks themselves write
        // to the record and to the file's method.
        SetPassingMethod(kob);
        // The focus starts away from every checked box, so that each move is seen.
        ASSERT_TRUE(MoveFocus(kob.Save));
        c.change(KOB1::CurMethod, kob);
        // Only the forms opened by this case may count when the list is compared below.
        modals.clear();
        if (c.message)
            sys.ExpectMsgBox(kError, QString::fromUtf8(c.message), kOkExcl, vbOK);
        else
            sys.ExpectFileDialog(2, QString());  // cancelled
        const Flag result = kob.ValidateAndSaveMethod();
        sys.VerifyDone();
        // False in both branches: a failing check stops the save, and for a passing method the
        // save dialog is cancelled.
        EXPECT_EQ(result, False);
        EXPECT_EQ(modals.contains(QStringLiteral("COLORS")), c.colours);
        if (!c.message)
            continue;
        // Without an entry to go to, the focus has to stay on the button where it was put above.
        QWidget* expected = c.focus != MethodField::None ? kob.ControlOf(c.focus) : kob.Save;
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(kob.focusWidget(), expected) << (kob.focusWidget() ? kob.focusWidget()->objectName().toStdString() : "none");
        // A text box that receives the focus has its whole text selected, so the analyst can type
        // over the wrong value at once.
        if (auto* box = qobject_cast<QLineEdit*>(expected); box && c.focus != MethodField::None) {
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }
}

// The colour table of a new method from default.mth is never confirmed, so
// COLORS opens with empty boxes. When check 20 has turned the hidden dialog
// to the second page first, emptying those boxes must not write -1 into the
// colours of the first page.
TEST_F(KobMethodTest, ColoursOpenedAfterCheck20KeepTheFirstPage)
{
    MethodRecord file;
    FillPassingMethod(file);
    // Cuvette delivery keeps the autosampler checks out of this test.
    file.DeliveryMethod = 1;
    file.Synch = False;  // checks 14 and 15 look at an older colour check
    file.NumColors = 30;
    file.NumPures = 30;
    for (int i = 1; i <= 30; ++i) {
        // Each colour gets its own wavelengths, 351 to 380 and 451 to 480, so an entry that was
        // overwritten or moved to another row is recognised.
        file.Colors.ExWl[i] = Single(350 + i);
        file.Colors.EmWl[i] = Single(450 + i);
        file.Colors.ExSl[i] = 5;
        file.Colors.EmSl[i] = 5;
        // The remainder keeps the colour index between 0 and 13 for all thirty rows.
        file.Colors.ColorIdx[i] = Integer(i % 14);
    }
    file.Colors.ExSl[20] = 1;  // out of range, on the second page
    MakeDataFolders();
    WritePrefs(1, 0);
    WriteBytes(Path(QStringLiteral("METHODS/default.mth")), MethodFileBytes(file));
    KOB& kob = Start();
    kob.mnuNewItem_Click(1);
    modals.clear();
    ASSERT_EQ(KOB1::CurMethod.NumColors, 30);
    // The table counts as unconfirmed; this is the state in which the dialog opens with empty
    // boxes.
    ASSERT_NE(kob.ColorsTag(), QStringLiteral("Set"));

    ColorTable atOpening;
    onModal[QStringLiteral("COLORS")] = [&](Form& w) {
        auto& c = static_cast<COLORS&>(w);
        // The table is copied while the dialog is open and before it is cancelled, so nothing the
        // cancel does to the colours can hide a damaged entry.
        atOpening = KOB1::CurMethod.Colors;
        EXPECT_TRUE(c.ExWl_grp[1]->text().isEmpty());
        EXPECT_TRUE(c.ExSl_grp[5]->text().isEmpty());
        c.Cancel_Click();
    };
    sys.ExpectMsgBox(kError, QStringLiteral("Error in wavelength declarations.  Please correct."), kOkExcl, vbOK);
    EXPECT_EQ(kob.ValidateAndSaveMethod(), False);
    sys.VerifyDone();
    ASSERT_EQ(modals, QStringList{QStringLiteral("COLORS")});
    for (int i = 1; i <= 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(atOpening.ExWl[i], file.Colors.ExWl[i]);
        EXPECT_EQ(atOpening.EmWl[i], file.Colors.EmWl[i]);
        // Entry 20 held the slit 1 and is marked with -1 by the check. The other entries, on both
        // pages, must be as they were in the file.
        EXPECT_EQ(atOpening.ExSl[i], i == 20 ? -1 : file.Colors.ExSl[i]);  // the check's mark
        EXPECT_EQ(atOpening.EmSl[i], file.Colors.EmSl[i]);
    }
}

TEST_F(KobMethodTest, ColourCountChangeIsAskedOncePerChange)
{
    KOB& kob = NewMethod(1, -1);
    SetPassingMethod(kob);
    // The passing method has two colours, so 3 differs from the count in the file's method and the
    // question is asked.
    KOB1::CurMethod.NumColors = 3;
    sys.ExpectAnyMsgBox(kError, vbOK);
    EXPECT_EQ(kob.ValidateAndSaveMethod(), False);
    // The first refusal takes the new count over into the file's method. The second attempt
    // therefore finds no difference and gets as far as the save dialog.
    EXPECT_EQ(KOB1::FileMethod.NumColors, 3);
    sys.ExpectFileDialog(2, QString());
    EXPECT_EQ(kob.ValidateAndSaveMethod(), False);
    sys.VerifyDone();
}

TEST_F(KobMethodTest, SaveAsCancelledChangesNothingAndAcceptedWritesAndShowsTheName)
{
    KOB& kob = NewMethod(1, -1);
    SetPassingMethod(kob);
    // A known caption, so that the cancelled save can be seen to leave it unchanged.
    kob.MethodFile->setText(QStringLiteral("None open"));
    sys.ExpectFileDialog(2, QString(), [this](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.InitDir, Path(QStringLiteral("METHODS")));
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("MTH"));
        EXPECT_EQ(i.request.Flags, long(cdlOFNOverwritePrompt));
    });
    EXPECT_EQ(kob.ValidateAndSaveMethod(), False);
    EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open"));
    // The folder must still be empty, which shows that no file was created before the name was
    // confirmed.
    EXPECT_TRUE(QDir(Path(QStringLiteral("METHODS"))).isEmpty());

    const QString name = Path(QStringLiteral("METHODS/my method.mth"));
    sys.ExpectFileDialog(2, name);
    EXPECT_EQ(kob.ValidateAndSaveMethod(), True);
    sys.VerifyDone();
    EXPECT_TRUE(QFileInfo::exists(name));
    // The caption and ChosenFileName take the name in upper case, while the method record keeps it
    // as it was chosen. Names chosen for opening a data file are kept in lower case instead, so
    // the two should not be compared letter by letter.
    EXPECT_EQ(kob.MethodFile->text(), name.toUpper());
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, name);
    EXPECT_EQ(KOB1::ChosenFileName.toString(), name.toUpper());
}

// ============================================================ methods made on the screen

TEST_F(KobMethodTest, AFixedMethodTypedOnTheScreenSavesAsItsFixture)
{
    KOB& kob = NewMethod();
    QApplication::setActiveWindow(&MAIN::Instance());
    Type(kob.Op_Box, QStringLiteral("JS"));
    Type(kob.sampid_box, QStringLiteral("Plasma batch 7"));
    // The count comes before the colour table because the dialog is laid out for the number of
    // colours the method has when it opens.
    Type(kob.nColors_Box, QStringLiteral("3"));
    // The colour table, confirmed in COLORS.
    onModal[QStringLiteral("COLORS")] = [](Form& w) {
        auto& c = static_cast<COLORS&>(w);
        const char* rows[3][4] = {{"488", "520", "5", "5"}, {"397.5", "450", "2.5", "7.5"}, {"340", "380.5", "10", "20"}};
        // Rows and fields are counted from 1 in the dialog and from 0 in the array, hence the -1
        // on both indexes; FieldBox takes the field first and the row second.
        for (int r = 1; r <= 3; ++r)
            for (int f = 1; f <= 4; ++f)
                c.FieldBox(f, r)->setText(QString::fromLatin1(rows[r - 1][f - 1]));
        // Three different selections, one of them -1 for a row without a colour chosen, so that
        // the saved file covers this case too.
        c.SetListIndex(1, 3);
        c.SetListIndex(2, 0);
        c.SetListIndex(3, -1);
        c.OK_Click();
    };
    QTest::mouseClick(kob.Colors_Button, Qt::LeftButton);
    // Without the confirmed table the save would stop at its first check, so there is no point in
    // going on.
    ASSERT_EQ(kob.ColorsTag(), QStringLiteral("Set"));

    const QString name = Path(QStringLiteral("METHODS/fixed.mth"));
    sys.ExpectFileDialog(2, name);
    EXPECT_EQ(kob.ValidateAndSaveMethod(), True);
    sys.VerifyDone();
    // The comparison is byte for byte and covers number formats and line ends as well as the
    // values.
    EXPECT_EQ(ReadBytes(name), Fixture(QStringLiteral("methods/fixed_cuvette.mth")));
}

TEST_F(KobMethodTest, ASynchronousMethodTypedOnTheScreenSavesAsItsFixture)
{
    KOB& kob = NewMethod(1, 0);
    QApplication::setActiveWindow(&MAIN::Instance());
    // Chosen first, because the synchronous boxes typed into below are hidden until this scan type
    // shows them. It also turns the fixed scan off, so the method can be saved without a confirmed
    // colour table.
    kob.ScanType->Button(2)->click();
    Type(kob.nColors_Box, QStringLiteral("2"));
    Type(kob.ScnSpd_Box, QStringLiteral("-240"));
    Type(kob.RdTime_Box, QStringLiteral("0.5"));
    Type(kob.ExSlSync_Box, QStringLiteral("4"));
    Type(kob.EmSlSync_Box, QStringLiteral("4.5"));
    Type(kob.ScanLL_Box, QStringLiteral("360"));
    Type(kob.ScanUL_Box, QStringLiteral("700"));
    Type(kob.ScanOff_Box, QStringLiteral("15"));
    Type(kob.ScanDInt_Box, QStringLiteral("0.5"));
    kob.Filter_grp->Button(7)->click();
    // With "Default" the voltage box is hidden and the record holds -1, so no voltage is typed.
    // The repetitions are not entered either and stay at the built-in 1.
    kob.Voltage_grp->Button(1)->click();
    kob.FileType->Button(2)->click();
    kob.UsePrn_Box->click();
    Type(kob.AmtSolv_Box, QStringLiteral("1.5"));
    Type(kob.Op_Box, QStringLiteral("MM"));
    Type(kob.sampid_box, QStringLiteral("Urine"));
    const QString name = Path(QStringLiteral("METHODS/SYNCH.MTH"));
    sys.ExpectFileDialog(2, name);
    EXPECT_EQ(kob.ValidateAndSaveMethod(), True);
    sys.VerifyDone();
    EXPECT_EQ(ReadBytes(name), Fixture(QStringLiteral("methods/screen_synch_cuvette.mth")));
    // File type 2 was chosen on the screen, and its line end is still in force after the save.
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r"));
}

}  // namespace
