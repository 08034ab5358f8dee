// INTENSE through the real window against the fluorimeter simulator: the
// load values, the box handlers and their messages, the option groups, the
// reads, and the window held while a read runs.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "checks/intense.h"
#include "core/kob1.h"
#include "window_fixture.h"

namespace kobrix::test {
namespace {

using IntenseTest = CheckWindowTest;

TEST_F(IntenseTest, LoadsWithItsValues)
{
    // The voltage group starts at kVoltageSelected, so PMTVoltage stands visible at load and its
    // 820 is the voltage that the first read will send.
    INTENSE& w = Forms::Get<INTENSE>();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Intensity Check"));
    const struct {
        QLineEdit* box;
        const char* text;
    } boxes[] = {{w.ExWl_Box, "350"}, {w.EmWl_Box, "397.5"}, {w.ExSl_Box, "5"},     {w.EmSl_Box, "5"},
                 {w.RdTime_Box, "1"}, {w.ScnSpd_Box, "480"}, {w.PMTVoltage, "820"}};
    for (const auto& b : boxes)
        EXPECT_EQ(b.box->text(), QString::fromLatin1(b.text)) << b.box->objectName().toStdString();
    const IntensitySettings& s = w.Check().settings;
    EXPECT_EQ(s.ExWl, 350);
    // The box keeps the typed 397.5, while the setting is a whole number: the half goes to the
    // even neighbour, 398.
    EXPECT_EQ(s.EmWl, 398);
    EXPECT_EQ(s.RdTime, 1.0f);
    EXPECT_EQ(s.ScanSpeed, 480.0f);
    EXPECT_EQ(w.Filter_grp->Selected(), 2);
    EXPECT_EQ(w.Filter_grp->Button(2)->text(), QStringLiteral("350 nm cutoff"));
    EXPECT_EQ(w.Filter_grp->Indices(), (QList<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(w.Voltage_grp->Selected(), kVoltageSelected);
    EXPECT_TRUE(Visible(w.PMTVoltage));
    // A new window counts as changed, so its first read sends the whole set-up.
    EXPECT_TRUE(w.Check().changed);
    EXPECT_EQ(w.Start->text(), QStringLiteral("Read Sample"));
}

TEST_F(IntenseTest, ReadsThroughTheWindowAndSetsUpOnlyAfterAChange)
{
    Bring();
    dev->SetIntensity(350, 398, 12345);
    INTENSE& w = Forms::Get<INTENSE>();
    w.Start->click();
    // NewCommands hands out only what came since its last call, so each list belongs to one click.
    // Here that is nine set-up commands and then the read.
    EXPECT_EQ(NewCommands(), (QList<QByteArray>{"$RE 0", "$PH 0", "$ES 0", "$FW 2", "$PV 820", "$SS 480",
                                                "$SX 5.0", "$SM 5.0", "$GM 350.0,398.0", "$RD 1.0"}));
    EXPECT_FALSE(Blank(w.Status));
    EXPECT_TRUE(w.Start->isEnabled());
    EXPECT_FALSE(w.LS50.PortOpen());
    EXPECT_FALSE(sys.busy);

    // A set-up that went through clears the change mark, and the second click sends the read
    // alone.
    w.Start->click();
    EXPECT_EQ(NewCommands(), QList<QByteArray>{"$RD 1.0"});

    // "Default": the box goes, the instrument's voltage is asked for.
    w.Voltage_grp->Button(kVoltageDefault)->click();
    EXPECT_FALSE(Visible(w.PMTVoltage));
    w.Filter_grp->Button(7)->click();
    w.Start->click();
    const QList<QByteArray> sent = NewCommands();
    EXPECT_TRUE(sent.contains("$PV -1") && sent.contains("$FW 7"));
    // Two settings changed but the set-up goes out once: nine commands and the read make 10.
    EXPECT_EQ(sent.size(), 10);
}

TEST_F(IntenseTest, TypedEntriesAreCheckedKeyByKey)
{
    INTENSE& w = Forms::Get<INTENSE>();
    w.show();
    // The box has to be expected before the key that raises it, because the handler runs inside
    // keyClick.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Non-numeric entry.  Please try again."),
                     kBox, vbOK);
    w.EmWl_Box->setFocus();
    QTest::keyClick(w.EmWl_Box, Qt::Key_End);
    QTest::keyClick(w.EmWl_Box, Qt::Key_X);
    EXPECT_EQ(w.EmWl_Box->text(), QStringLiteral("397.5x"));
    // A refused entry is left wholly selected, so the next key replaces it instead of adding to
    // it.
    EXPECT_EQ(w.EmWl_Box->selectedText(), QStringLiteral("397.5x"));
    EXPECT_EQ(w.Check().settings.EmWl, 398);  // kept
    // The handler sees each step from "3" to "396.5", and the last one counts: 396.5 goes down to
    // the even 396.
    QTest::keyClicks(w.EmWl_Box, QStringLiteral("396.5"));  // over the selection
    EXPECT_EQ(w.Check().settings.EmWl, 396);

    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Answer must be numeric.  Please try again."),
                     kBox, vbOK);
    w.RdTime_Box->clear();
    EXPECT_EQ(w.Check().settings.RdTime, 1.0f);
    // An empty slit box is taken as -1 without a message, unlike the empty read time just before
    // it.
    w.ExSl_Box->clear();
    EXPECT_EQ(w.Check().settings.ExSl, -1);
}

TEST_F(IntenseTest, AVoltageThatIsNoNumberIsRefusedAtTheRead)
{
    Bring();
    INTENSE& w = Forms::Get<INTENSE>();
    w.show();
    // Typing a bad voltage raises nothing by itself. The text is looked at when Start is clicked,
    // so the box is expected only after this line.
    w.PMTVoltage->setText(QStringLiteral("high"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Non-numeric entry.  Please try again."),
                     kBox, vbOK);
    w.Start->click();
    EXPECT_TRUE(dev->Commands().isEmpty());
    EXPECT_EQ(w.PMTVoltage->selectedText(), QStringLiteral("high"));
    EXPECT_TRUE(w.Start->isEnabled());
}

TEST_F(IntenseTest, WhileAReadRunsItsButtonsAreOffAndTheWindowStays)
{
    Bring();
    INTENSE& w = Forms::Get<INTENSE>();
    // Proves that the queued look took place; without it the checks inside could be skipped and
    // the test would still pass.
    bool looked = false;
    // Runs in the one moment the read lets window events through.
    QMetaObject::invokeMethod(
        &w,
        [&] {
            looked = true;
            EXPECT_FALSE(w.Start->isEnabled());
            EXPECT_FALSE(w.Cancel->isEnabled());
            EXPECT_TRUE(w.Reading());
            EXPECT_FALSE(w.Unload());
        },
        Qt::QueuedConnection);
    // The look runs inside this click, while the locals it captured by reference are alive. It
    // depends on the read sending a set-up, since a read alone lets no events through.
    w.Start->click();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(Forms::IsLoaded<INTENSE>());
    EXPECT_EQ(Sends("$RD 1.0"), 1);
    w.Cancel->click();
    EXPECT_FALSE(Forms::IsLoaded<INTENSE>());
}

}  // namespace
}  // namespace kobrix::test
