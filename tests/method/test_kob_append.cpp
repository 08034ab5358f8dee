// The main window's "&Append Data File" and "Show Existing Controls".
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <QCloseEvent>
#include <QCoreApplication>

#include "core/forms_picture.h"
#include "run/data_family.h"
#include "run/trend.h"
#include "test_kob_support.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Each test here writes a method file and a data family to disk, queues the file dialogs and
// message boxes it expects on sys, then starts the append from the menu. What happened is read
// back from the widgets of the main window and from the global state in KOB1. The queue has to be
// filled before the action that uses it, and VerifyDone afterwards tells whether it was used up.
// The last test goes on to the trend window, which is driven from inside a modal callback.
class KobAppendTest : public KobTest {
  protected:
    KOB& Ready()
    {
        KOB& kob = StartReady(1, 0);
        // The method file has to exist before the append, because the header that WriteFamily puts
        // into the data file names this path and the append shows the method from there.
        WriteBytes(MethodPath(), Fixture(QStringLiteral("methods/fixed_cuvette.mth")));
        return kob;
    }
    QString MethodPath() const { return Path(QStringLiteral("METHODS/fixed.mth")); }
    QString Fix() const { return Path(QStringLiteral("DATA/RUN7.FIX")); }
    void WriteFamily(const QByteArray& records, const QByteArray& controls)
    {
        // The three files share the stem RUN7 and differ in their extension. The empty list for
        // RUN7.BLK gives a history without blanks, which is why the first test finds NumBlanks at
        // 0.
        WriteBytes(Fix(), FixHeader(Fix(), MethodPath()) + records);
        WriteBytes(Path(QStringLiteral("DATA/RUN7.CTL")), CtlFile(Path(QStringLiteral("DATA/RUN7.CTL")), controls));
        WriteBytes(Path(QStringLiteral("DATA/RUN7.BLK")), BlkFile(Path(QStringLiteral("DATA/RUN7.BLK")), {}));
    }
    // These items are disabled while an appended method is on the screen and enabled again when
    // nothing is open. ShowExistControl runs the opposite way and is therefore tested apart from
    // this list.
    static QList<QAction*> LockedItems(KOB& kob)
    {
        return {kob.mnuNewItem[1], kob.mnuNewItem[2], kob.mnuDataItem, kob.Watercell, kob.Intensity, kob.Setup};
    }
    void ExpectIdleAndUnlocked(KOB& kob)
    {
        EXPECT_FALSE(Visible(kob.IDFrame));
        // The two captions differ by a full stop, "None open." for the method and "None open" for
        // the data, and both are compared exactly.
        EXPECT_EQ(kob.MethodFile->text(), QStringLiteral("None open."));
        EXPECT_EQ(kob.DataFile->text(), QStringLiteral("None open"));
        for (QAction* a : LockedItems(kob))
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        EXPECT_FALSE(kob.ShowExistControl->isEnabled());
        EXPECT_TRUE(kob.nColors_Box->isEnabled());
    }
};

TEST_F(KobAppendTest, AcceptedAppendShowsTheMethodLockedWithOkAndTheControlsItem)
{
    KOB& kob = Ready();
    // Twelve 'S' records followed by three 'P' records. The next sample number is 13, one more
    // than the last 'S' number; counting the 'P' records as well would give 16.
    WriteFamily(Samples('S', 1, 12) + Samples('P', 1, 3), kFourControls);
    // Both flags are set beforehand so that finding them False later proves that the append
    // cleared them.
    KOB1::MethodOpened = True;
    KOB1::NewMethodFlag = True;
    sys.ExpectFileDialog(1, Fix(), [this](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.InitDir, Path(QStringLiteral("DATA")));
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("FIX;*.SYN"));
        EXPECT_EQ(i.request.Filter, QStringLiteral("Selected Files (*.FIX;*.SYN)|*.FIX;*.SYN|All files (*.*)|*.*"));
        EXPECT_EQ(i.request.Flags, long(cdlOFNFileMustExist));
    });
    kob.mnuDataItem->trigger();
    sys.VerifyDone();

    // The chosen name is kept in lower case, while the DataFile caption shows the path as it was
    // chosen.
    EXPECT_EQ(KOB1::ChosenFileName.toString(), Fix().toLower());
    EXPECT_FALSE(IsSet(KOB1::MethodOpened));
    EXPECT_FALSE(IsSet(KOB1::NewMethodFlag));
    EXPECT_TRUE(IsSet(KOB1::CurMethod.MethodFromFile));
    EXPECT_FALSE(IsSet(KOB1::MethodReadError));
    // The record as read from the file equals the current one, so a change test right after the
    // append starts without a difference.
    EXPECT_EQ(KOB1::FileMethod, KOB1::CurMethod);
    EXPECT_EQ(kob.MethodFile->text(), MethodPath());
    EXPECT_EQ(kob.DataFile->text(), Fix());
    // The method screen, locked, with "OK" in place of "&Save As".
    EXPECT_TRUE(Visible(kob.IDFrame));
    EXPECT_EQ(kob.nColors_Box->text(), QStringLiteral("3"));
    EXPECT_EQ(kob.swell_box->text(), QStringLiteral("13"));
    EXPECT_FALSE(kob.nColors_Box->isEnabled());
    EXPECT_FALSE(kob.STFrame->isEnabled());
    EXPECT_FALSE(kob.Colors_Button->isEnabled());
    EXPECT_FALSE(Visible(kob.Save));
    EXPECT_TRUE(Visible(kob.OKButton));
    for (QAction* a : LockedItems(kob))
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(kob.ShowExistControl->isEnabled());
    // Numbering, histories and their statistics.
    EXPECT_EQ(KOB1::CurrentSample, 13);
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 13);
    const ValidationDatabase& d = KOB1::ValidationDB;
    EXPECT_EQ(d.NumControls, 4);
    EXPECT_EQ(d.NumBlanks, 0);
    EXPECT_EQ(d.CtlMean[1], 10.25);
    EXPECT_EQ(d.CtlIQR[1], 2.5);
    EXPECT_EQ(d.CtlMedian[2], 2.5);
    EXPECT_EQ(d.CtlGroupNo, 0);
    EXPECT_EQ(d.BlankGroupNo, 0);
}

TEST_F(KobAppendTest, FailedAppendLeavesTheWindowAsItWasAndASecondTryWorks)
{
    KOB& kob = Ready();
    WriteBytes(Fix(), "no tab here\r\n");
    sys.ExpectFileDialog(1, Fix());
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Invalid data file format. Line 1."),
                     vbOKOnly | vbExclamation, vbOK);
    kob.mnuDataItem_Click(1);
    sys.VerifyDone();
    ExpectIdleAndUnlocked(kob);

    // A missing .CTL: the same.
    WriteFamily(Samples('S', 1, 2), {});
    // WriteFamily writes all three files, so the .CTL has to be removed after it and not before.
    QFile::remove(Path(QStringLiteral("DATA/RUN7.CTL")));
    sys.ExpectFileDialog(1, Fix());
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    kob.mnuDataItem_Click(1);
    sys.VerifyDone();
    ExpectIdleAndUnlocked(kob);

    WriteFamily(Samples('S', 1, 2), {});
    sys.ExpectFileDialog(1, Fix());
    kob.mnuDataItem_Click(1);
    sys.VerifyDone();
    EXPECT_TRUE(Visible(kob.OKButton));
    EXPECT_EQ(KOB1::CurrentSample, 3);

    // Without stored controls the item only says so.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QStringLiteral("There are no controls available for this dataset."),
                     vbOKOnly, vbOK);
    kob.ShowExistControl->trigger();
    sys.VerifyDone();
    // The modal list is still empty: the item showed its message and did not open the trend
    // window.
    EXPECT_EQ(modals, QStringList{});
}

TEST_F(KobAppendTest, CancelledOrMissingChoiceChangesNothing)
{
    KOB& kob = Ready();
    sys.ExpectFileDialog(1, QString());
    kob.mnuDataItem_Click(1);
    // Cancelling leaves no valid value in ChosenFileName, unlike the missing file below, whose
    // lower-case name is still stored there after the error message.
    EXPECT_FALSE(KOB1::ChosenFileName.isValid());
    sys.ExpectFileDialog(1, Path(QStringLiteral("DATA/None.FIX")));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("File does not exist."), vbOKOnly | vbExclamation,
                     vbOK);
    kob.mnuDataItem_Click(1);
    sys.VerifyDone();
    EXPECT_EQ(KOB1::ChosenFileName.toString(), Path(QStringLiteral("DATA/None.FIX")).toLower());
    ExpectIdleAndUnlocked(kob);
}

TEST_F(KobAppendTest, ShowExistingControlsHidesTheMainWindowForTheTrendAndComesBackToTheAppendedMethod)
{
    KOB& kob = Ready();
    WriteFamily(Samples('S', 1, 2), kFourControls);
    sys.ExpectFileDialog(1, Fix());
    kob.mnuDataItem_Click(1);
    sys.VerifyDone();
    const struct {
        const char* name;
        bool closeBox;
    } rows[] = {{"OK", false}, {"the close box", true}};
    // The second pass also shows that the item works again after the trend window was opened and
    // closed once.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The checks in the callback count only if it runs, so this flag catches a trend window
        // that was not opened at all.
        bool seen = false;
        onModal[QStringLiteral("TREND")] = [&](Form& w) {
            auto& t = static_cast<TREND&>(w);
            seen = true;
            EXPECT_FALSE(kob.IsShown());
            EXPECT_TRUE(IsSet(KOB1::TrendFromMain));
            EXPECT_FALSE(IsSet(KOB1::TrendShowCurrent));
            EXPECT_FALSE(Visible(t.CurValue));
            EXPECT_EQ(t.ColorOutOfRange->Button(2)->text(), QStringLiteral("397.5/450/2.5/7.5"));
            // Controls of two days: yellow, then cyan.
            EXPECT_EQ(t.Spectra->Point(1, 10), Long(RGB(255, 255, 0)));
            EXPECT_EQ(t.Spectra->Point(3, 8), Long(RGB(0, 255, 255)));
            if (r.closeBox) {
                // Sending the close event directly takes the same path as the window's close box,
                // without a click on the "OK" button.
                QCloseEvent e;
                QCoreApplication::sendEvent(&t, &e);
            } else {
                t.OK->click();
            }
        };
        kob.ShowExistControl->trigger();
        EXPECT_TRUE(seen);
        EXPECT_TRUE(kob.IsShown());
        EXPECT_TRUE(Visible(kob.IDFrame));
        EXPECT_TRUE(Visible(kob.OKButton));
        EXPECT_FALSE(Visible(kob.Save));
        EXPECT_FALSE(kob.nColors_Box->isEnabled());
        // The trend window has to be unloaded and not just hidden, whichever way it was left.
        EXPECT_FALSE(Forms::IsLoaded<TREND>());
    }
}

}  // namespace
