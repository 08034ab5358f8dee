// WATERFORM through the real window against the fluorimeter simulator: the
// buttons of each state, Enter and Escape as the verdict sets them, the
// history and the log as "Exit" and "Cancel" leave them, and the port and
// pointer given back.
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "checks/waterform.h"
#include "core/kob1.h"
#include "window_fixture.h"

namespace kobrix::test {
namespace {

class WaterformTest : public CheckWindowTest {
  protected:
    void SetUp() override
    {
        CheckWindowTest::SetUp();
        runner_ = std::make_unique<Forms::ModalRunnerGuard>([this](Form& w) {
            // onModal is looked up when a window goes modal, so a test can set it after SetUp. The
            // cast holds only while WATERFORM is the one window these tests show modally.
            if (onModal)
                onModal(static_cast<WATERFORM&>(w));
        });
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the runner goes first, then the base destroys
        // the windows.
        runner_.reset();
        CheckWindowTest::TearDown();
    }
    static void Press(WATERFORM& w, Qt::Key key) { QTest::keyClick(&w, key); }
    static bool Shown(QWidget* w) { return Visible(w); }

    std::function<void(WATERFORM&)> onModal;

  private:
    std::unique_ptr<Forms::ModalRunnerGuard> runner_;
};

TEST_F(WaterformTest, ReadyThenAFirstCheckWithinThenExitWithEnter)
{
    BringDrive({110000});
    // The simulator takes thousandths: 110000 is a reading of 110.0. The two values alternate to a
    // mean of 110.25.
    dev->SetTimeDriveValues({110000, 110500});
    WATERFORM& w = Forms::Get<WATERFORM>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Watercell"));
    EXPECT_TRUE(Shown(w.Start) && Shown(w.Cancel));
    EXPECT_FALSE(Shown(w.Rerun) || Shown(w.OK) || Shown(w.Perc_Panel) || Shown(w.ShowTime));
    EXPECT_EQ(w.OK->text(), QStringLiteral("Exit"));
    EXPECT_EQ(w.Rerun->text(), QStringLiteral("Rerun Watercell"));
    EXPECT_FALSE(Blank(w.Status));  // the instructions

    bool checked = false;
    onModal = [&](WATERFORM& f) {
        Press(f, Qt::Key_Return);  // "Start" is the default button
        checked = true;
        EXPECT_FALSE(Shown(f.Start) || Shown(f.Cancel) || Shown(f.Rerun) || Shown(f.Perc_Panel));
        EXPECT_TRUE(Shown(f.OK));
        EXPECT_NEAR(f.OK->geometry().center().x(), f.width() / 2, 2);  // centred
        EXPECT_FALSE(f.ExitIsCancelButton());
        EXPECT_FALSE(sys.busy);
        EXPECT_FALSE(f.LS50.PortOpen());
        // The creation record is on disk as soon as the check ends; "Exit" below adds its own
        // record after it.
        EXPECT_EQ(ReadBytes(Msf()), Fixture(QStringLiteral("watercell/first_check.MSF")));
        Press(f, Qt::Key_Escape);  // not the cancel button: nothing happens
        // ASSERT leaves just this lambda. Had Escape unloaded the window, the key press below
        // would use a form that is gone.
        ASSERT_TRUE(Forms::IsLoaded<WATERFORM>());
        // Moves the clock from 09:26:53 to 09:29:05, the time in the exit fixture and in the
        // second log line.
        sys.AdvanceClock(132);
        Press(f, Qt::Key_Return);
    };
    w.ShowModal();
    // Without this the test could pass although the runner, and with it the expectations above,
    // never ran.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Forms::IsLoaded<WATERFORM>());
    EXPECT_EQ(ReadBytes(Msf()), Fixture(QStringLiteral("watercell/first_check_exit.MSF")));
    EXPECT_EQ(Log(), QStringLiteral("Watercell run started\t03-14-2024\t09:26:53\r\n"
                                    "Watercell run complete\t03-14-2024\t09:29:05\r\n"));
    EXPECT_EQ(Sends("$TD 240"), 1);
}

TEST_F(WaterformTest, OutsideOffersRerunAndEscapeLeavesTheHistoryAlone)
{
    const QByteArray history = Fixture(QStringLiteral("watercell/history_100_110.MSF"));
    WriteBytes(Msf(), history);
    // The history averages 105, so the band ends at 110.25 and a drive of 110.26 is just outside.
    BringDrive({110260});
    onModal = [&](WATERFORM& f) {
        f.Start->click();
        EXPECT_TRUE(Shown(f.Rerun) && Shown(f.OK));
        EXPECT_TRUE(f.ExitIsCancelButton());
        EXPECT_GT(f.OK->x(), f.Rerun->x());
        // Again, now within: "Exit" alone, centred, and the record kept.
        dev->SetTimeDriveValues({105000});
        // 105.0 is the average itself, well within the band.
        f.Rerun->click();
        EXPECT_FALSE(Shown(f.Rerun));
        EXPECT_TRUE(Shown(f.OK));
        EXPECT_FALSE(f.ExitIsCancelButton());
        // Outside once more, and out with Escape.
        dev->SetTimeDriveValues({120000});
        f.Rerun->click();  // hidden, but still the handler of its button
        EXPECT_TRUE(f.ExitIsCancelButton());
        Press(f, Qt::Key_Escape);
    };
    Forms::Get<WATERFORM>().ShowModal();
    EXPECT_FALSE(Forms::IsLoaded<WATERFORM>());
    // Three drives have run, one of them within the band, and after leaving by Escape the file
    // still has its original bytes.
    EXPECT_EQ(ReadBytes(Msf()), history);
    EXPECT_EQ(Sends("$TD 240"), 3);
    EXPECT_EQ(Log().count(QStringLiteral("Watercell run started")), 3);
    // The clock was not moved, so the end carries the same time as the start.
    EXPECT_TRUE(Log().endsWith(QStringLiteral("Watercell run complete\t03-14-2024\t09:26:53\r\n")));
}

TEST_F(WaterformTest, CancelBeforeACheckLogsTheAbortRecord)
{
    onModal = [](WATERFORM& f) { f.Cancel->click(); };
    Forms::Get<WATERFORM>().ShowModal();
    EXPECT_FALSE(Forms::IsLoaded<WATERFORM>());
    EXPECT_EQ(ReadBytes(KOB1::LogPath), Fixture(QStringLiteral("watercell/cancel_before_check.LOG")));
    EXPECT_FALSE(QFile::exists(Msf()));
}

TEST_F(WaterformTest, AStoppedCheckGoesBackToReady)
{
    BringDrive({100000});
    // The fault stays in force until ClearFaults below, so the first start cannot get through.
    dev->Inject(sim::LS50Fault::Silent().For("$RE").Times(-1));
    sys.ExpectMsgBox(kCommError, QStringLiteral("The fluorimeter does not answer.  The water-cell check has been stopped."),
                     kBox, vbOK);
    onModal = [&](WATERFORM& f) {
        f.Start->click();
        EXPECT_TRUE(Shown(f.Start) && Shown(f.Cancel));
        EXPECT_FALSE(Shown(f.OK) || Shown(f.Rerun) || Shown(f.Perc_Panel));
        EXPECT_FALSE(sys.busy);
        // The port has to be given back after a failed check too, or the second start could not
        // open it.
        EXPECT_FALSE(f.LS50.PortOpen());
        // Started again with Enter once the instrument answers.
        dev->ClearFaults();
        Press(f, Qt::Key_Return);
        EXPECT_TRUE(Shown(f.OK));
        f.OK->click();
    };
    Forms::Get<WATERFORM>().ShowModal();
    // The stopped start is logged as well as the one that succeeded.
    EXPECT_EQ(Log().count(QStringLiteral("Watercell run started")), 2);
    // The stopped check leaves no record behind; all three lines come from the second start.
    EXPECT_EQ(ReadBytes(Msf()).count("\r\n"), 3);  // title, creation and "Exit" records
}

}  // namespace
}  // namespace kobrix::test
