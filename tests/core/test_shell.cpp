// The start-up shell: MAIN, the disclaimer and the about box.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>

#include "core/aboutform.h"
#include "core/disclaimer.h"
#include "core/forms.h"
#include "core/kob1.h"
#include "core/main_form.h"
#include "support/scripted_platform.h"

using namespace kobrix;

namespace {

// Googletest builds a fresh fixture for each test, so `sys` exists before SetUp runs and is
// destroyed only after TearDown. The forms are therefore created, used and destroyed while the
// scripted platform is in place.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override { KOB1::ResetState(); }
    void TearDown() override
    {
        // Forms live outside the fixture, so a box left open by one test would still be loaded in
        // the next. They go before the state is reset, so no form outlives the values it was built
        // from.
        Forms::DestroyAll();
        KOB1::ResetState();
    }
    test::ScriptedPlatform sys;  // its screen is 1024 x 768 pixels
};

TEST_F(ShellTest, MainIsTheOneMdiParentCaptionedKobrix)
{
    MAIN& main = MAIN::Instance();
    // Equal addresses prove that both calls return one object, not two equal ones.
    EXPECT_EQ(&MAIN::Instance(), &main);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("KOBRIX"));
    EXPECT_EQ(main.centralWidget(), main.MdiArea());
    main.ShowModeless();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.menuBar()->actions().isEmpty());  // no child, no menus
}

// Shows a window modally; `during` acts on it while it is open. Returns
// whether it was still open when `during` had finished.
template <class T> bool ShowModalAndDo(const std::function<void(T&)>& during)
{
    // Set only inside the runner, so it stays false if the runner is never called.
    bool open = false;
    // The runner receives the form being shown as a plain Form. The cast is valid because the only
    // form shown while the guard is alive is the T fetched below.
    Forms::ModalRunnerGuard runner([&](Form& w) {
        during(static_cast<T&>(w));
        // The order matters: a click may have unloaded the form, and then `w` must not be touched.
        // IsLoaded asks by type, and its false result skips the call on `w`.
        open = Forms::IsLoaded<T>() && w.IsShown();
    });
    Forms::Get<T>().ShowModal();
    return open;
}

TEST_F(ShellTest, DisclaimerIsACaptionlessNoticeCentredOnTheScreen)
{
    DISCLAIMER& d = Forms::Get<DISCLAIMER>();
    EXPECT_TRUE(d.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(d.Label1->text().startsWith(QStringLiteral(
        "The program material contained herein is supplied without representation or warranty of any kind, "
        "and all implied warranties of merchantability or fitness for a particular purpose are hereby "
        "expressly disclaimed. ")));
    EXPECT_TRUE(d.Label1->text().contains(QStringLiteral("Taskor-Vinde")));
    EXPECT_TRUE(d.Label1->text().contains(QStringLiteral("no liability, consequential or otherwise")));
    // Half of the space left over goes on each side: a 400 pixel wide form would start at x =
    // (1024 - 400) / 2 = 312.
    EXPECT_EQ(d.pos(), QPoint((1024 - d.width()) / 2, (768 - d.height()) / 2));
    // The whole text fits.
    d.ShowModeless();
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // longer text or a narrower label fails here instead of being cut off.
    EXPECT_GE(d.Label1->height(), d.Label1->heightForWidth(d.Label1->width()));
}

TEST_F(ShellTest, AClickAnywhereOnTheDisclaimerClosesIt)
{
    struct Case {
        const char* where;
        std::function<void(DISCLAIMER&)> click;
    } cases[] = {
        {"text", [](DISCLAIMER& d) { QTest::mouseClick(d.Label1, Qt::LeftButton); }},
        {"background", [](DISCLAIMER& d) { QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(4, 4)); }},
        {"corner", [](DISCLAIMER& d) {
             // The last pixel is at width - 1 and height - 1, so this point lies just inside the
             // bottom right corner.
             QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(d.width() - 3, d.height() - 3));
         }},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ShowModalAndDo<DISCLAIMER>(c.click)) << c.where;
        // Closing must also unload the form, not just hide it, so each case starts with a newly
        // loaded one.
        EXPECT_FALSE(Forms::IsLoaded<DISCLAIMER>()) << c.where;
    }
}

TEST_F(ShellTest, KeysAndTheCloseKeysDoNotCloseTheDisclaimer)
{
    const bool open = ShowModalAndDo<DISCLAIMER>([](DISCLAIMER& d) {
        // Return and Escape are included because dialogs commonly close on them.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_A, Qt::Key_F4})
            QTest::keyClick(&d, key);
        QTest::keyClick(&d, Qt::Key_F4, Qt::AltModifier);
        d.close();  // what the window system's close key sends
        // The same label closes the form on a left click, so this shows that the button matters.
        QTest::mouseClick(d.Label1, Qt::RightButton);
    });
    // One check covers all the inputs above, since the flag is taken after the last of them.
    EXPECT_TRUE(open);
    // Each start shows it afresh; it is loaded only while shown.
    EXPECT_TRUE(Forms::IsLoaded<DISCLAIMER>());
}

TEST_F(ShellTest, VersionLabelShowsTheProgramsVersionNumbers)
{
    // Pins the built-in numbers, so raising the version means changing this test as well.
    EXPECT_EQ(App::Major, 1);
    EXPECT_EQ(App::Minor, 1);
    EXPECT_EQ(App::Revision, 12);
    struct Case {
        int major, minor, revision;
        const char* text;
    } cases[] = {
        {1, 1, 12, "Version 1.1.12"},
        {2, 0, 5, "Version 2.0.5"},
        {10, 20, 300, "Version 10.20.300"},
    };
    // The numbers are set before Get loads the box, and Unload makes the next pass load it again
    // with new ones. The label follows the KOB1 values, not the App constants: 10, 20 and 300 give
    // "Version 10.20.300", without padding.
    for (const auto& c : cases) {
        KOB1::AppMajor = Integer(c.major);
        KOB1::AppMinor = Integer(c.minor);
        KOB1::AppRevision = Integer(c.revision);
        ABOUTFORM& a = Forms::Get<ABOUTFORM>();
        EXPECT_EQ(a.Version_Label->text(), QString::fromLatin1(c.text));
        a.Unload();
    }
}

TEST_F(ShellTest, AboutBoxIsCaptionedAndCentredAndShowsAllItsParts)
{
    KOB1::AppMajor = App::Major;
    KOB1::AppMinor = App::Minor;
    KOB1::AppRevision = App::Revision;
    ABOUTFORM& a = Forms::Get<ABOUTFORM>();
    EXPECT_EQ(a.windowTitle(), QStringLiteral("About KOBRIX"));
    EXPECT_EQ(a.pos(), QPoint((1024 - a.width()) / 2, (768 - a.height()) / 2));
    a.ShowModeless();
    // isVisible is true only if the parents are shown too, hence ShowModeless first. A widget's
    // geometry is in its parent's coordinates, which for parts placed directly on the box are
    // those of a.rect().
    for (QWidget* w : a.findChildren<QWidget*>()) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(a.rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    EXPECT_FALSE(a.Picture1->pixmap().isNull());
    EXPECT_EQ(a.Version_Label->text(), QStringLiteral("Version 1.1.12"));
}

TEST_F(ShellTest, AClickOnTheAboutBoxClosesItExceptOnTheLastLabel)
{
    struct Case {
        const char* where;
        // A function rather than a pointer, because the labels exist only once the box is loaded,
        // and it is loaded anew for each case.
        std::function<QWidget*(ABOUTFORM&)> target;
        bool staysOpen;
    } cases[] = {
        {"Picture1", [](ABOUTFORM& a) { return a.Picture1; }, false},
        {"Version_Label", [](ABOUTFORM& a) { return a.Version_Label; }, false},
        {"Label1", [](ABOUTFORM& a) { return a.Label1; }, false},
        {"Label2", [](ABOUTFORM& a) { return a.Label2; }, false},
        {"Label3", [](ABOUTFORM& a) { return a.Label3; }, false},
        {"Label4", [](ABOUTFORM& a) { return a.Label4; }, false},
        {"Label5", [](ABOUTFORM& a) { return a.Label5; }, false},
        {"Label6", [](ABOUTFORM& a) { return a.Label6; }, false},
        {"Label7", [](ABOUTFORM& a) { return a.Label7; }, false},
        {"Label8", [](ABOUTFORM& a) { return a.Label8; }, false},
        {"Label9", [](ABOUTFORM& a) { return a.Label9; }, false},
        {"Label10", [](ABOUTFORM& a) { return a.Label10; }, true},
    };
    for (const auto& c : cases) {
        const bool open = ShowModalAndDo<ABOUTFORM>([&](ABOUTFORM& a) { QTest::mouseClick(c.target(a), Qt::LeftButton); });
        EXPECT_EQ(open, c.staysOpen) << c.where;
        // The Label10 case leaves the box open, so it is removed here before the next click is
        // tried.
        Forms::Unload<ABOUTFORM>();
    }

    // The box's background and its decorative lines count as the box.
    EXPECT_FALSE(ShowModalAndDo<ABOUTFORM>([](ABOUTFORM& a) { QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(2, 2)); }));
    EXPECT_FALSE(ShowModalAndDo<ABOUTFORM>([](ABOUTFORM& a) {
        // The centre of the line serves as a position within the box, and the click is sent to the
        // box itself.
        const QPoint onLine = a.Line1->geometry().center();
        QTest::mouseClick(&a, Qt::LeftButton, {}, onLine);
    }));
    // Keys do nothing; the close box closes it.
    EXPECT_TRUE(ShowModalAndDo<ABOUTFORM>([](ABOUTFORM& a) { QTest::keyClick(&a, Qt::Key_Escape); }));
    // Escape left the box loaded, so the close test below needs a new one.
    Forms::Unload<ABOUTFORM>();
    // Unlike the disclaimer, which stays open after close(), this box accepts it.
    EXPECT_FALSE(ShowModalAndDo<ABOUTFORM>([](ABOUTFORM& a) { a.close(); }));
}

}  // namespace
