// The autosampler dialog against the arm simulator: what its activation,
// deactivation, options, jogs, typed coordinates, "Move" and "Locate" send,
// and what the settings boxes and the check boxes show.
#include <functional>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "core/forms_picture.h"
#include "core/main_form.h"
#include "sampler/asdilutor.h"
#include "sim/tube_fixture.h"

namespace kobrix::test {
namespace {

using sim::AutosamplerFault;

// Another MDI child, to take the activation away from the dialog.
class OtherChild : public Form {
  public:
    // Being an MDI child like the dialog, it takes the activation from it when shown, which makes
    // the dialog's deactivation run.
    OtherChild() : Form(Kind::MdiChild) { SetSizeTwips(1500, 1000); }
};

// Sets up the main form with the dialog as one of its children and reads what reaches the
// simulated arm. A test usually opens the dialog, drops the bytes of the activation with Taken(),
// acts, and compares the bytes sent since.
class ASDilutorTest : public TubeTest {
  protected:
    void SetUp() override
    {
        TubeTest::SetUp();
        // Puts tube 6 at 300, 100, away from the starting tube at 152.5, 40 in both coordinates.
        // The "Move" and "Locate" tests rely on these numbers.
        KOB1::TrayGeometry[6] = {300, 100, 6};
        KOB1::ASSetupOpened = True;
        MAIN::Instance().ShowModeless();
        // A child form is activated only within an active main window, so the main form is made
        // active here and not left to the window system.
        QApplication::setActiveWindow(&MAIN::Instance());
    }
    void TearDown() override
    {
        // The reverse of the set-up: the forms go first, while what the base fixture provides is
        // still there.
        Forms::DestroyAll();
        TubeTest::TearDown();
    }

    // The dialog shown (its activation runs); the arm's bytes so far.
    ASDILUTOR& Open()
    {
        ASDILUTOR& d = Forms::Get<ASDILUTOR>();
        d.ShowModeless();
        return d;
    }
    // Reads and clears in one step, so a call returns the bytes since the previous call. Tests
    // also call it just to throw away what came before the step they look at.
    QByteArray Taken()
    {
        const QByteArray bytes = arm->Received();
        arm->ClearTranscript();
        return bytes;
    }

    // Builds the expected bytes, each command closed by a carriage return: Times("SET DOWN=70", 2)
    // gives "SET DOWN=70\r" twice. A count of 0 gives an empty array.
    static QByteArray Times(const QByteArray& command, int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += command + '\r';
        return out;
    }
};

TEST_F(ASDilutorTest, ActivationMovesToTheStartingTubeAndShowsTheSettings)
{
    BringArm();
    // Set beforehand so that the activation has something to reset.
    KOB1::PositionsVerified = True;
    ASDILUTOR& d = Open();
    EXPECT_EQ(KOB1::PositionsVerified, False);
    // The move, then each coordinate box that changed sends it again.
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=152.5,40", 3));
    EXPECT_EQ(KOB1::CurPosition, 5);
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    EXPECT_TRUE(IsSet(KOB1::ASSetupVisited));
    EXPECT_EQ(KOB1::SelKind.toInt(), 3);
    EXPECT_EQ(d.Height_grp->Selected(), 3);
    // Pairs each box with its expected text, so that one loop can compare them and name the
    // failing box by its object name.
    const struct {
        QLineEdit* box;
        const char* text;
    } shown[] = {{d.SampleVolume, "750"},   {d.AirVolume, "500"},       {d.BackFlow, "0"},
                 {d.FlushTime, "8000"},     {d.AirDryTime, "15"},       {d.FillSpeed, "15"},
                 {d.DispenseSpeed, "10"},   {d.FillSpeedFlush, "10"},   {d.DispenseSpeedFlush, "10"},
                 {d.StartingTube, "5"},     {d.EndingTube, "96"},       {d.StandardTube, "1"},
                 {d.StandardFreq, "50"},    {d.BlankTube, "2"},         {d.BlankFreq, "50"},
                 {d.THeight[1], "70"},      {d.THeight[2], "100"},      {d.THeight[3], "105"},
                 {d.THeight[9], "70"},      {d.THeight[10], "30"},      {d.XPos, "152.5"},
                 {d.YPos, "40"}};
    for (const auto& s : shown)
        EXPECT_EQ(s.box->text(), QString::fromLatin1(s.text)) << s.box->objectName().toStdString();
    EXPECT_EQ(d.Syringe_volume_grp->Selected(), 10);
    EXPECT_EQ(d.Resolution_Grp->Selected(), 1);
    EXPECT_EQ(d.PumpDir->Selected(), 1);
    EXPECT_EQ(d.SampleDisposition->Selected(), 1);
    EXPECT_EQ(d.Incr_grp->Selected(), 10);
    EXPECT_FLOAT_EQ(KOB1::Increment, 10);
    EXPECT_TRUE(d.StandardBox->isChecked());
    EXPECT_TRUE(d.BlankBox->isChecked());
    EXPECT_TRUE(Visible(d.FreqLabel));
    EXPECT_EQ(KOB1::CurMethod.ASSettings.HasStandard, True);  // the click handler's -1
    // The height boxes show, the positioning panel does not.
    EXPECT_TRUE(Visible(d.THeight[3]));
    EXPECT_FALSE(Visible(d.TrayPix));
    EXPECT_FALSE(Visible(d.IncrementInfo));
    EXPECT_TRUE(Visible(d.PositionLabel));
    // The heights are written last to first-but-one: the last one written
    // is the height used by "Lower Probe".
    EXPECT_EQ(KOB1::SelHeight, 30);
    EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, 5);
    EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.3f);
    // None of the stored settings may set off a rule's message while the boxes are being filled.
    EXPECT_TRUE(sys.history.empty());
}

TEST_F(ASDilutorTest, LeavingSendsTheArmToTheRinseAndComingBackToTheStartingTube)
{
    BringArm();
    ASDILUTOR& d = Open();
    // Drops the three commands of the activation, so the next comparison sees the leaving move
    // alone.
    Taken();
    Forms::Get<OtherChild>().ShowModeless();
    // One command and not three: leaving moves the arm but does not rewrite the coordinate boxes,
    // so they send nothing of their own.
    EXPECT_EQ(Taken(), QByteArray("SETM ABSPOS=10,20\r"));
    d.ShowModeless();
    // The boxes still show the tube: only the move itself goes out.
    EXPECT_EQ(Taken(), QByteArray("SETM ABSPOS=152.5,40\r"));
}

// Leaving always sends the arm to the rinse station, also when a jog or a
// typed move took it off the rinse station it was last sent to; an arm that
// the coordinate boxes brought back is not sent again.
TEST_F(ASDilutorTest, LeavingAfterAJogOrATypedMoveSendsTheArmToTheRinse)
{
    BringArm();
    ASDILUTOR& d = Open();
    OtherChild& other = Forms::Get<OtherChild>();
    // Each row names a way to take the arm off the rinse station at 10, 20. A jog sends its
    // position twice, by the move and by the box it changes; a typed coordinate is sent once, by
    // the box alone. Leaving then adds one command back to 10, 20, except in the last row, where
    // the arm is there already.
    const struct {
        const char* name;
        std::function<void()> away;
        QByteArray sent;  // by the way away, then by leaving
    } cases[] = {
        {"Jog", [&] { emit d.RightArrow->Click(); }, Times("SETM ABSPOS=20,20", 2) + "SETM ABSPOS=10,20\r"},
        {"TypedX", [&] { d.XPos->setText(QStringLiteral("50")); }, "SETM ABSPOS=50,20\rSETM ABSPOS=10,20\r"},
        {"TypedY", [&] { d.YPos->setText(QStringLiteral("20.5")); }, "SETM ABSPOS=10,20.5\rSETM ABSPOS=10,20\r"},
        {"JogAndBack",
         [&] {
             emit d.DownArrow->Click();
             // The position is still 0, the rinse station, since a jog does not change it. So the
             // option makes no move of its own, and the Y box going from 30 back to 20 sends the
             // one command.
             d.Height_grp->Button(4)->click();  // "Rinse": the boxes bring the arm back
         },
         Times("SETM ABSPOS=10,30", 2) + "SETM ABSPOS=10,20\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is reused for all rows. Showing it again runs the activation, which takes the
        // arm to the starting tube, so each round goes to the rinse station anew.
        d.ShowModeless();
        d.Height_grp->Button(4)->click();  // "Rinse" of the positioning panel
        // The rows assume a start from the rinse station; without it their expected bytes would
        // mean nothing.
        ASSERT_EQ(KOB1::CurPosition, 0);
        Taken();
        c.away();
        other.ShowModeless();
        EXPECT_EQ(Taken(), c.sent);
        EXPECT_EQ(KOB1::CurPosition, 0);
    }
    EXPECT_EQ(sys.beeps, 0);
}

// A stored value the boxes reject is reported when the dialog shows it.
TEST_F(ASDilutorTest, AnEmptiedSampleVolumeIsReportedAtTheNextActivation)
{
    BringArm();
    ASDILUTOR& d = Open();
    // Emptying the box stores -1 without a message. The message comes later, when the activation
    // writes the stored -1 into the box and the range rule sets it to 1.
    d.SampleVolume->clear();
    EXPECT_EQ(KOB1::CurMethod.ASSettings.SampleVolume, -1);
    Forms::Get<OtherChild>().ShowModeless();
    // Announced before the dialog is shown again, because the box appears during the activation,
    // inside ShowModeless.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                     QStringLiteral("Answer must be in range of 1 - 10000. Please try again."),
                     vbOKOnly + vbExclamation, vbOK);
    d.ShowModeless();
    EXPECT_EQ(d.SampleVolume->text(), QStringLiteral("1"));
    EXPECT_EQ(KOB1::CurMethod.ASSettings.SampleVolume, 1);
}

// The frequency label is shared by the standard and the blank. It stays as long as one of them is
// checked, goes with the last one and comes back with the first.
TEST_F(ASDilutorTest, TheCheckBoxesShowTheirBoxesAndTheFrequencyLabel)
{
    BringArm();
    ASDILUTOR& d = Open();
    d.BlankBox->setChecked(false);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.HasBlank, False);
    EXPECT_FALSE(Visible(d.BlankTube));
    EXPECT_FALSE(Visible(d.BlankFreq));
    EXPECT_TRUE(Visible(d.FreqLabel));  // still the standard's
    d.StandardBox->setChecked(false);
    EXPECT_FALSE(Visible(d.StandardTube));
    EXPECT_FALSE(Visible(d.FreqLabel));
    d.BlankBox->setChecked(true);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.HasBlank, True);
    EXPECT_TRUE(Visible(d.BlankTube));
    EXPECT_TRUE(Visible(d.FreqLabel));
}

// The number of the clicked button is stored as it is, so the syringe button 5 stands for 5 ml.
// Choosing it changes the steps per ul to 0.6 at once, while the sample steps keep the 225 worked
// out with 0.3.
TEST_F(ASDilutorTest, TheOptionsStoreTheirIndex)
{
    BringArm();
    ASDILUTOR& d = Open();
    d.Syringe_volume_grp->Button(5)->click();
    d.Resolution_Grp->Button(2)->click();
    d.PumpDir->Button(2)->click();
    d.SampleDisposition->Button(2)->click();
    const AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
    EXPECT_EQ(a.SyringeVolume, 5);
    EXPECT_FLOAT_EQ(KOB1::StepsPerUl, 0.6f);
    EXPECT_EQ(KOB1::SampleSteps, 225);  // until the volume box changes
    EXPECT_EQ(a.Resolution, 2);
    EXPECT_EQ(a.PumpDirection, 2);
    EXPECT_EQ(a.SampleDisposition, 2);
}

// ---- the positioning panel ---------------------------------------------------------

TEST_F(ASDilutorTest, ThePositioningOptionsShowTheirPanelAndMoveTheArm)
{
    BringArm();
    ASDILUTOR& d = Open();
    Taken();
    d.Height_grp->Button(7)->click();  // "End Tube": tube 96 is at 0, 0 on this tray
    EXPECT_TRUE(Visible(d.TrayPix));
    EXPECT_TRUE(Visible(d.IncrementInfo));
    EXPECT_TRUE(Visible(d.One));
    EXPECT_TRUE(Visible(d.TrayLabel));
    EXPECT_FALSE(Visible(d.PositionLabel));
    EXPECT_FALSE(Visible(d.THeight[3]));
    // Both coordinates change from 152.5, 40, so the move is followed by one command from each
    // box.
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=0,0", 3));
    // The positioning option selects a height too: 105, the text of height box 3, in place of the
    // 30 left by the activation.
    EXPECT_EQ(KOB1::SelHeight, 105);
    EXPECT_EQ(KOB1::SelKind.toInt(), 3);  // the positioning options leave it
    // "Other" before anything was typed: the rinse station.
    d.Height_grp->Button(8)->click();
    EXPECT_EQ(KOB1::CurPosition, 0);
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=10,20", 3));
    d.Height_grp->Button(1)->click();  // "Rinse" of the heights: already there
    EXPECT_FALSE(Visible(d.TrayPix));
    EXPECT_TRUE(Visible(d.THeight[1]));
    // The arm is at the rinse station already and the boxes show its coordinates, so neither the
    // move nor a box sends anything.
    EXPECT_TRUE(Taken().isEmpty());
    EXPECT_EQ(KOB1::SelKind.toInt(), 1);
    EXPECT_EQ(KOB1::SelHeight, 70);
}

struct JogCase {
    const char* name;
    float x, y;
    int increment;
    // Used as the index into the test's list of arrows, so the order there has to match these
    // numbers.
    int arrow;  // 0 left, 1 right, 2 up, 3 down
    int clicks;
    const char* sent;  // every position sent, twice each
    int beeps;
    float endX, endY;
};

void PrintTo(const JogCase& c, std::ostream* os) { *os << c.name; }

class ASJogTest : public ASDilutorTest, public ::testing::WithParamInterface<JogCase> {};

TEST_P(ASJogTest, MovesWithinTheTravelAndBeepsBeyondIt)
{
    const JogCase& c = GetParam();
    BringArm();
    ASDILUTOR& d = Open();
    // Chooses how far one click goes. The activation selects 10, and some rows need steps of 1.
    d.Incr_grp->Button(c.increment)->click();
    // The position is set past the coordinate boxes, which go on showing the starting tube. This
    // way a row can begin close to a limit without sending anything.
    KOB1::CurX = c.x;
    KOB1::CurY = c.y;
    // Any height other than 0 would do: it lets the test see that a jog resets it.
    KOB1::CurProbeHeight = 20;
    Taken();
    PictureBox* arrows[] = {d.LeftArrow, d.RightArrow, d.UpArrow, d.DownArrow};
    for (int i = 0; i < c.clicks; ++i)
        emit arrows[c.arrow]->Click();
    QByteArray expected;
    // Splitting an empty text yields one empty piece, not an empty list. The inner test drops it,
    // so the row that expects no move expects no bytes.
    for (const QByteArray& p : QByteArray(c.sent).split(' '))
        if (!p.isEmpty())
            expected += Times("SETM ABSPOS=" + p, 2);
    EXPECT_EQ(Taken(), expected);
    EXPECT_EQ(sys.beeps, c.beeps);
    EXPECT_FLOAT_EQ(KOB1::CurX, c.endX);
    EXPECT_FLOAT_EQ(KOB1::CurY, c.endY);
    EXPECT_EQ(KOB1::CurPosition, 5);  // a jog leaves the tray position
    // Fewer beeps than clicks means at least one click moved the arm, and a move sets the probe
    // height to 0. Where all clicks were refused the height is not checked.
    if (c.beeps < c.clicks) {
        EXPECT_EQ(KOB1::CurProbeHeight, 0);
    }
}

// The travel runs from 0 to 302 in X and from 0 to 181 in Y, the limits included. From 292 the
// first click to the right reaches 302, and the second would reach 312, so it beeps and sends
// nothing. A refused click leaves the position where it was, as 5 stays 5 in the first row.
INSTANTIATE_TEST_SUITE_P(
    Arrows, ASJogTest,
    ::testing::Values(JogCase{"LeftBeyondZero", 5, 40, 10, 0, 1, "", 1, 5, 40},
                      JogCase{"LeftByOneToZero", 5, 40, 1, 0, 6, "4,40 3,40 2,40 1,40 0,40", 1, 0, 40},
                      JogCase{"RightTo302", 292, 40, 10, 1, 2, "302,40", 1, 302, 40},
                      JogCase{"UpTo0", 10, 10, 10, 2, 2, "10,0", 1, 10, 0},
                      JogCase{"DownTo181", 10, 171, 10, 3, 2, "10,181", 1, 10, 181},
                      JogCase{"Fraction", 125.5f, 40, 1, 1, 1, "126.5,40", 0, 126.5f, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ASDilutorTest, TypedCoordinatesOutsideTheTravelAreRefused)
{
    BringArm();
    ASDILUTOR& d = Open();
    KOB1::CurProbeHeight = 30;
    Taken();
    // Three refusals, just outside the travel: 303 is above 302, -1 below 0 and 181.5 above 181.
    // Each beeps without a message and changes neither the position nor the probe height.
    d.XPos->setText(QStringLiteral("303"));
    d.YPos->setText(QStringLiteral("-1"));
    d.YPos->setText(QStringLiteral("181.5"));
    EXPECT_EQ(sys.beeps, 3);
    EXPECT_TRUE(Taken().isEmpty());
    EXPECT_FLOAT_EQ(KOB1::CurX, 152.5f);
    EXPECT_EQ(KOB1::CurProbeHeight, 30);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Non-numeric entry.  Please try again."),
                     vbOKOnly + vbExclamation, vbOK);
    d.XPos->setText(QStringLiteral("x"));
    d.XPos->clear();  // an empty box does nothing
    // One more than before, from the "x"; clearing the box added none.
    EXPECT_EQ(sys.beeps, 4);
    d.XPos->setText(QStringLiteral("150"));
    d.YPos->setText(QStringLiteral("181"));
    // The first command still carries 40 for Y, which shows that the refused -1 and 181.5 were not
    // kept. 181 itself is the limit and is accepted.
    EXPECT_EQ(Taken(), QByteArray("SETM ABSPOS=150,40\rSETM ABSPOS=150,181\r"));
    EXPECT_EQ(KOB1::CurProbeHeight, 0);  // a typed move raises the probe as a jog does
    EXPECT_EQ(KOB1::CurPosition, 5);
}

// 0 is a valid entry here, unlike in the tube boxes of the settings. Halves go to the even
// neighbour, so 6.5 becomes 6. A number beyond the tray is replaced by 1, while a text that is not
// a number leaves the stored tube as it was.
TEST_F(ASDilutorTest, TheTrayPositionToGoTo)
{
    BringArm();
    ASDILUTOR& d = Open();
    d.TubeToGoTo->setText(QStringLiteral("0"));
    EXPECT_EQ(KOB1::GoToTube, 0);
    d.TubeToGoTo->setText(QStringLiteral("6.5"));
    EXPECT_EQ(KOB1::GoToTube, 6);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Answer must be between 0 and 96."),
                     vbOKOnly + vbExclamation, vbOK);
    d.TubeToGoTo->setText(QStringLiteral("200"));
    EXPECT_EQ(d.TubeToGoTo->text(), QStringLiteral("1"));
    EXPECT_EQ(KOB1::GoToTube, 1);
    EXPECT_EQ(sys.beeps, 1);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Non-numeric entry.  Please try again."),
                     vbOKOnly + vbExclamation, vbOK);
    d.TubeToGoTo->setText(QStringLiteral("1a"));
    EXPECT_EQ(KOB1::GoToTube, 1);
    EXPECT_EQ(sys.beeps, 2);
}

TEST_F(ASDilutorTest, MoveGoesToTheTubeAndLowersTheProbeToTheAirFillHeight)
{
    BringArm();
    ASDILUTOR& d = Open();
    d.TubeToGoTo->setText(QStringLiteral("6"));
    // A value other than 0, to show that "Move" clears the offset; the position sent is the plain
    // 300, 100 of the tray.
    KOB1::XOffset = 5.0;
    Taken();
    d.One->click();
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=300,100", 3) + "SET DOWN=70\r");
    EXPECT_EQ(KOB1::XOffset.toDouble(), 0.0);
    EXPECT_EQ(KOB1::SelHeight, 70);
    EXPECT_EQ(KOB1::CurProbeHeight, 70);
    d.LowerProbe->click();  // already there
    d.THeight[2]->setText(QStringLiteral("90"));
    d.LowerProbe->click();
    // The command carries the distance still to go and not the height: the probe is at 70 and the
    // new height is 90, so 20 is sent. The first click, with the probe at 70 already, sent
    // nothing.
    EXPECT_EQ(Taken(), QByteArray("SET DOWN=20\r"));
}

TEST_F(ASDilutorTest, LocateWalksTheSampleTubes)
{
    BringArm();
    ASDILUTOR& d = Open();
    // Leaves two sample tubes, 5 and 6, so that the expected bytes stay short.
    d.EndingTube->setText(QStringLiteral("6"));
    // After the activation the arm stands at tube 5, and a move to the place it is at sends
    // nothing. From the rinse station the first tube needs a full move.
    d.Height_grp->Button(4)->click();  // away to the rinse station first
    Taken();
    d.Locate->click();
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=152.5,40", 3) + "SET DOWN=70\r" + Times("SETM ABSPOS=300,100", 3) +
                           "SET DOWN=70\r");
    EXPECT_EQ(KOB1::CurPosition, 6);
    // With the ending tube below the starting one nothing moves.
    d.EndingTube->setText(QStringLiteral("3"));
    // The box accepts 3 although the samples start at 5, so the walk itself has to cope with an
    // empty range.
    d.Locate->click();
    EXPECT_TRUE(Taken().isEmpty());
}

// ---- an arm that does not answer ----------------------------------------------------

TEST_F(ASDilutorTest, AnActivationWithASilentArmTellsItOnceAndSendsNothingMore)
{
    ShortBounds();
    BringArm();
    arm->Inject(AutosamplerFault::Silent().Times(-1));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("The autosampler on COM2 (%1) did not answer \"SETM ABSPOS=152.5,40\".")
                         .arg(arm->SlavePath()),
                     vbOKOnly + vbExclamation, vbOK);
    ASDILUTOR& d = Open();
    // The coordinate boxes change here as well, which would normally repeat the command twice.
    // After the unanswered move they send nothing, so there is one command and one message.
    EXPECT_EQ(arm->Commands(), QList<QByteArray>{"SETM ABSPOS=152.5,40"});
    // Without an answer the arm's place is not known, so no tray position is recorded, not even
    // the one it was sent to.
    EXPECT_EQ(KOB1::CurPosition, -1);
    // The settings are shown all the same.
    EXPECT_EQ(d.SampleVolume->text(), QStringLiteral("750"));
    EXPECT_EQ(d.XPos->text(), QStringLiteral("152.5"));
}

TEST_F(ASDilutorTest, LocateStopsAtTheFirstMoveNotAnswered)
{
    BringArm();
    ASDILUTOR& d = Open();
    d.EndingTube->setText(QStringLiteral("6"));
    d.Height_grp->Button(4)->click();
    Taken();
    ShortBounds();
    // Limited to the lowering command, so the move to tube 5 is still answered and the failure
    // comes in the middle of the walk.
    arm->Inject(AutosamplerFault::Silent().For("SET DOWN"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("The autosampler on COM2 (%1) did not answer \"SET DOWN=70\".").arg(arm->SlavePath()),
                     vbOKOnly + vbExclamation, vbOK);
    d.Locate->click();
    // The walk ends with the unanswered lowering at tube 5: nothing for tube 6 follows.
    EXPECT_EQ(Taken(), Times("SETM ABSPOS=152.5,40", 3) + "SET DOWN=70\r");
}

// ---- menus and "Done" ------------------------------------------------------------------

TEST_F(ASDilutorTest, TheSystemChecksMenuHasItsTwoWorkingItems)
{
    ASDILUTOR& d = Forms::Get<ASDILUTOR>();
    EXPECT_EQ(d.SysCheck->title(), QStringLiteral("&System Checks"));
    QStringList shown;
    // Hidden actions are still part of the menu, so they have to be left out before the texts are
    // compared.
    for (QAction* a : d.SysCheck->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, (QStringList{"Check &Rinse", "Check &Volumes"}));
    EXPECT_EQ(d.OpenTrayFile->text(), QStringLiteral("&Open Tray Geometry FIle"));
    // Check Rinse with no dilutor to open: its box, and the arm stays.
    BringArm();
    // Makes COM3 lead to a device that does not exist, so opening it fails at once with the
    // message announced below.
    DanglingLink(3);
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                     QStringLiteral("COM3 (/nonexistent/tty): the device does not exist."), vbOKOnly + vbExclamation,
                     vbOK);
    d.CheckRinse->trigger();
    // The arm is connected and could have moved. That it received nothing shows that the failed
    // opening ends the check before any move.
    EXPECT_TRUE(arm->Received().isEmpty());
}

TEST_F(ASDilutorTest, DoneWithSettingsThatFailKeepsTheDialog)
{
    BringArm();
    ASDILUTOR& d = Open();
    // Makes the box show 4 before 99 is stored past it. The rule of the box never sees the 99, so
    // it is left to "Done" to find it.
    d.FillSpeed->setText(QStringLiteral("4"));
    KOB1::CurMethod.ASSettings.FillSpeed = 99;  // as a method file could give it
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QStringLiteral("Fill Speed (Sample) must be in the range of 0-40."),
                     vbOKOnly, vbOK);
    d.OKButton->click();
    EXPECT_TRUE(d.IsShown());
    EXPECT_FALSE(IsSet(KOB1::ASSetupDone));
    // The failed check corrects the setting and the box together: both are 0 afterwards, and the
    // dialog stays open without being marked as done.
    EXPECT_EQ(d.FillSpeed->text(), QStringLiteral("0"));
    EXPECT_EQ(KOB1::CurMethod.ASSettings.FillSpeed, 0);
}

}  // namespace
}  // namespace kobrix::test
