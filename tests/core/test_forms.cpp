// The forms layer: default instances, load and unload, the modal runner, the
// activation rule of MDI children, menus and shortcuts of the active child,
// key preview, and handlers raised by values written from code.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/forms.h"
#include "core/main_form.h"
#include "support/qstring_print.h"
#include "support/scripted_platform.h"

using namespace kobrix;

namespace {

// The one log that windows, handlers and tests append to, in the order things happen. It is global
// because the windows are built by the forms layer and know nothing of the fixture.
QStringList events;

// Runs pending events a bounded number of times.
void Settle()
{
    // Twenty rounds, each taking events for up to 10 ms, so a steady stream of events cannot keep
    // a test here.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Bounds a wait of the default modal runner: should the window never close,
// the wait ends after a while and the test fails instead of hanging.
void BoundModalWait(Form& w)
{
    // The window is the timer's context object, so the timer dies with it and cannot fire into a
    // later test.
    QTimer::singleShot(5000, &w, [&w] {
        ADD_FAILURE() << "the modal wait did not end";
        // Closed is the signal the modal wait listens for; raising it by hand lets ShowModal
        // return.
        emit w.Closed();
    });
}

// The layer's own modal loop in place of the tests' failing base runner,
// for the tests of that loop.
class LayerModalLoop {
  public:
    // Setting an empty runner brings back the layer's own waiting loop. The runner that was set
    // before is handed back and kept for the destructor.
    LayerModalLoop() : previous_(Forms::SetBaseModalRunner({})) {}
    ~LayerModalLoop() { Forms::SetBaseModalRunner(std::move(previous_)); }
    // A copy would restore the previous runner a second time, and after the first restore had
    // already moved it away.
    LayerModalLoop(const LayerModalLoop&) = delete;
    LayerModalLoop& operator=(const LayerModalLoop&) = delete;

  private:
    Forms::ModalRunner previous_;
};

// A dialog that logs its events and keeps its controls public. The texts set in the constructor
// are the design state that a reloaded window must show again.
class Dialog : public Form {
  public:
    Dialog() : Form(Kind::Dialog)
    {
        auto* layout = new QVBoxLayout(this);
        Box = new QLineEdit(QStringLiteral("design"), this);
        Check = new QCheckBox(QStringLiteral("Check"), this);
        Frame = new QGroupBox(QStringLiteral("Frame"), this);
        auto* inner = new QVBoxLayout(Frame);
        // Inner sits inside Frame and not directly in the window, so that a test can hide the
        // frame and leave the box's own visible flag alone.
        Inner = new QLineEdit(Frame);
        inner->addWidget(Inner);
        Plain = new QLabel(QStringLiteral("plain label"), this);
        Clickable = new QLabel(QStringLiteral("clickable label"), this);
        OK = new QPushButton(QStringLiteral("OK"), this);
        Other = new QPushButton(QStringLiteral("Other"), this);
        Cancel = new QPushButton(QStringLiteral("Cancel"), this);
        // The casts give the braced list a single element type; without them the loop does not
        // compile.
        for (QWidget* w : {static_cast<QWidget*>(Box), static_cast<QWidget*>(Check), static_cast<QWidget*>(Frame),
                           static_cast<QWidget*>(Plain), static_cast<QWidget*>(Clickable), static_cast<QWidget*>(OK),
                           static_cast<QWidget*>(Other), static_cast<QWidget*>(Cancel)})
            layout->addWidget(w);
        // The margin leaves bare background at the edge, where the form click test presses at (3,
        // 3).
        layout->setContentsMargins(20, 20, 20, 20);
        // The handler unloads its own window from inside the click, so the layer must not delete
        // the window before the click has been dealt with.
        connect(OK, &QPushButton::clicked, this, [this] {
            events << "OK_Click";
            Unload();
        });
        // Other and Cancel just log. Tests connect further handlers to them, which run after this
        // one.
        connect(Other, &QPushButton::clicked, this, [] { events << "Other_Click"; });
        connect(Cancel, &QPushButton::clicked, this, [] { events << "Cancel_Click"; });
        OnClick(Clickable, [] { events << "Clickable_Click"; });
        SetDefaultButton(OK);
        SetCancelButton(Cancel);
    }
    QLineEdit* Box;
    QCheckBox* Check;
    QGroupBox* Frame;
    QLineEdit* Inner;
    QLabel* Plain;
    QLabel* Clickable;
    QPushButton* OK;
    QPushButton* Other;
    QPushButton* Cancel;
    // Handed to QueryUnload as its Cancel argument: 0 lets the window go, anything else keeps it
    // open.
    int refuse = 0;
    bool swallowX = false;
    bool upperCase = false;

  protected:
    void Form_Load() override { events << "Dialog.Load"; }
    void Form_Activate() override { events << "Dialog.Activate"; }
    void Form_Deactivate() override { events << "Dialog.Deactivate"; }
    // The parameter Cancel hides the button of the same name, so the assignment below sets the
    // answer and not the member. UnloadMode is logged as it comes: 1 for Unload from code, 0 for
    // the close box, 4 when MAIN closes.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override
    {
        events << QStringLiteral("Dialog.QueryUnload %1").arg(UnloadMode);
        Cancel = refuse;
    }
    void Form_Unload(int&) override { events << "Dialog.Unload"; }
    void Form_KeyDown(int& KeyCode, int Shift) override
    {
        events << QStringLiteral("Dialog.KeyDown %1 %2").arg(KeyCode).arg(Shift);
        // Setting the code to 0 takes the key away from the control that has the focus.
        if (swallowX && KeyCode == 'X')
            KeyCode = 0;
    }
    void Form_KeyPress(int& KeyAscii) override
    {
        // Small letters lie 32 above their capitals, so 'a' (97) becomes 'A' (65). Other
        // characters pass unchanged.
        if (upperCase && KeyAscii >= 'a' && KeyAscii <= 'z')
            KeyAscii -= 32;
    }
    void Form_Click() override { events << "Dialog.Form_Click"; }
};

// An MDI child with one menu and one direct menu bar entry, so that the tests can tell whose
// entries MAIN is showing. Its events carry the name given, which keeps two children apart in the
// one log.
class Child : public Form {
  public:
    explicit Child(const QString& name) : Form(Kind::MdiChild), name_(name)
    {
        setWindowTitle(name);
        auto* layout = new QVBoxLayout(this);
        Box = new QLineEdit(this);
        layout->addWidget(Box);
        Menu = AddMenu(QStringLiteral("&") + name);
        Item = Menu->addAction(name + QStringLiteral(" item"));
        connect(Item, &QAction::triggered, this, [this] { events << name_ + ".Item"; });
        // An entry that stands in the bar itself, after the menu; the menu bar test relies on that
        // order.
        BarItem = AddMenuItem(name + QStringLiteral(" bar item"));
        // 300 x 200 pixels at 96 dpi.
        SetSizeTwips(4500, 3000);
    }
    QLineEdit* Box;
    QMenu* Menu;
    QAction* Item;
    QAction* BarItem;
    int refuse = 0;

  protected:
    void Form_Load() override { events << name_ + ".Load"; }
    void Form_Activate() override { events << name_ + ".Activate"; }
    void Form_Deactivate() override { events << name_ + ".Deactivate"; }
    void Form_QueryUnload(int& Cancel, int UnloadMode) override
    {
        events << QStringLiteral("%1.QueryUnload %2").arg(name_).arg(UnloadMode);
        Cancel = refuse;
    }
    void Form_Unload(int&) override { events << name_ + ".Unload"; }

  private:
    QString name_;
};

class ChildA : public Child {
  public:
    ChildA() : Child(QStringLiteral("A"))
    {
        // Only A has a shortcut, so F2 does nothing while B is the active child.
        Item->setShortcut(QKeySequence(Qt::Key_F2));
    }
};
// The layer keeps one instance for each type, so two children at once need two classes.
class ChildB : public Child {
  public:
    ChildB() : Child(QStringLiteral("B")) {}
};

class FormsTest : public ::testing::Test {
  protected:
    void SetUp() override { events.clear(); }
    // Runs before the members are destroyed, so sys is still in place while the windows go.
    void TearDown() override { Forms::DestroyAll(); }
    // The events since the last call.
    QStringList Take()
    {
        // Reading also empties the log, so each expectation covers just the steps since the last
        // call. Tests call it without using the result to drop the events of their preparation.
        QStringList out = events;
        events.clear();
        return out;
    }
    test::ScriptedPlatform sys;
};

// ------------------------------------------------------------ instances

TEST_F(FormsTest, FirstUseBuildsAndLoadsTheOneInstanceWithoutShowingIt)
{
    // Asking does not load the window; the first Get does.
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
    Dialog& d = Forms::Get<Dialog>();
    EXPECT_TRUE(Forms::IsLoaded<Dialog>());
    EXPECT_EQ(&Forms::Get<Dialog>(), &d);
    EXPECT_EQ(&Forms::Load<Dialog>(), &d);
    EXPECT_FALSE(d.IsShown());
    // Get and Load were called three times in all, yet the window was loaded once.
    EXPECT_EQ(Take(), QStringList{"Dialog.Load"});
}

TEST_F(FormsTest, UnloadDropsTheInstanceAndTheNextUseStartsFromTheDesignState)
{
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModeless();
    d.Box->setText(QStringLiteral("edited"));
    d.Check->setChecked(true);
    // A QPointer turns null when its object is deleted, so it tells a window that is merely
    // unloaded from one that is gone.
    QPointer<Dialog> old(&d);
    Take();

    EXPECT_TRUE(d.Unload());
    EXPECT_EQ(Take(), (QStringList{"Dialog.QueryUnload 1", "Dialog.Unload"}));
    // The instance leaves the layer at once, while the object lives on, hidden, until its deferred
    // delete is delivered.
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
    EXPECT_TRUE(old->isHidden());
    // Deferred deletes are asked for by type, since they are otherwise held back until control
    // returns to an event loop, which this test never enters.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    // Touching a control of the unloaded window loads it afresh.
    EXPECT_EQ(Forms::Get<Dialog>().Box->text(), QStringLiteral("design"));
    EXPECT_FALSE(Forms::Get<Dialog>().Check->isChecked());
    EXPECT_EQ(Take(), QStringList{"Dialog.Load"});

    Forms::Unload<Dialog>();
    // The second call must not load the window in order to unload it; the log below holds one pair
    // of events.
    Forms::Unload<Dialog>();  // not loaded: nothing
    EXPECT_EQ(Take(), (QStringList{"Dialog.QueryUnload 1", "Dialog.Unload"}));
}

TEST_F(FormsTest, ARefusedUnloadKeepsTheWindowAndTheCloseBoxAsksWithItsOwnMode)
{
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModeless();
    d.refuse = 1;
    Take();
    EXPECT_FALSE(d.Unload());
    EXPECT_TRUE(Forms::IsLoaded<Dialog>());
    EXPECT_TRUE(d.IsShown());
    d.close();  // the window's close box
    EXPECT_TRUE(Forms::IsLoaded<Dialog>());
    // A refusal stops after the question: neither attempt reaches Dialog.Unload. Mode 1 is the
    // call from code, mode 0 the close box.
    EXPECT_EQ(Take(), (QStringList{"Dialog.QueryUnload 1", "Dialog.QueryUnload 0"}));
    d.refuse = 0;
    d.close();
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
    EXPECT_EQ(Take(), (QStringList{"Dialog.QueryUnload 0", "Dialog.Unload"}));
}

// ------------------------------------------------------------ modal runner

TEST_F(FormsTest, TheModalRunnerFillsInAndClosesTheWindowInsteadOfBlocking)
{
    bool sawModal = false;
    // The guard's function runs inside ShowModal, at the point where the program would wait for
    // the user. When it returns, ShowModal goes on.
    Forms::ModalRunnerGuard runner([&](Form& w) {
        auto& d = static_cast<Dialog&>(w);
        // The modal state exists only while the runner is at work, so it is read here and checked
        // after ShowModal.
        sawModal = d.IsShown() && d.isModal() && d.IsShownModal();
        d.Box->setText(QStringLiteral("typed"));
        d.OK->click();
    });
    Forms::Get<Dialog>().ShowModal();
    EXPECT_TRUE(sawModal);
    // A window unloaded while it is shown gets no Deactivate; compare the next test, where it is
    // only hidden.
    EXPECT_EQ(Take(), (QStringList{"Dialog.Load", "Dialog.Activate", "OK_Click", "Dialog.QueryUnload 1",
                                   "Dialog.Unload"}));
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
}

TEST_F(FormsTest, AWindowTheRunnerLeavesOpenIsHiddenWhenShowModalReturns)
{
    // This runner does nothing, like a user who never answers. ShowModal must still return, with
    // the window hidden but loaded.
    Forms::ModalRunnerGuard runner([](Form&) {});
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModal();
    EXPECT_TRUE(Forms::IsLoaded<Dialog>());
    EXPECT_FALSE(d.IsShown());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(Take(), (QStringList{"Dialog.Load", "Dialog.Activate", "Dialog.Deactivate"}));
}

TEST_F(FormsTest, TheDefaultRunnerWaitsUntilTheWindowIsClosed)
{
    // The test programs' base runner fails instead of waiting, so the layer's own loop has to be
    // put in its place first.
    LayerModalLoop loop;
    Dialog& d = Forms::Get<Dialog>();
    // The analyst's click arrives while the modal loop runs.
    QTimer::singleShot(0, &d, [&d] { d.OK->click(); });
    // Both timers have to be set before ShowModal, which does not return until the window closes.
    BoundModalWait(d);
    d.ShowModal();
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
    EXPECT_TRUE(Take().contains("OK_Click"));
}

// In the test programs nothing may wait for a person: a modal window shown
// without a runner, and every box or dialog asked of the platform while no
// scripted platform is installed, fail the test at once and return.
TEST(TestDefaults, NothingWaitsForAPersonInATest)
{
    {
        // Not a fixture test, as the fixture's scripted platform would answer the calls below.
        // That also means the window must be destroyed by hand.
        Dialog& d = Forms::Get<Dialog>();
        // The macro passes only if the statement raises exactly one non-fatal failure whose text
        // contains the given words.
        EXPECT_NONFATAL_FAILURE(d.ShowModal(), "shown without a modal runner");
        EXPECT_FALSE(d.IsShown());
        Forms::DestroyAll();
    }
    // The inner EXPECT_EQ checks the answer returned: were it not vbNo, there would be two
    // failures instead of one and the outer macro would fail too.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Sys().MsgBox(QStringLiteral("Sure?"), vbYesNo, QStringLiteral("KOBRIX")), vbNo),
                            "a message box without a scripted platform");
    EXPECT_NONFATAL_FAILURE(Sys().InputBox(QStringLiteral("Name"), QStringLiteral("KOBRIX"), QString()),
                            "an input box without a scripted platform");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Sys().FileDialog(FileDialogRequest{}), QString()),
                            "a file dialog without a scripted platform");
    EXPECT_NONFATAL_FAILURE(Sys().PrintLine(QStringLiteral("line")), "a printed line");
    // Ending the program is an exception in tests. The inner EXPECT_THROW catches it, which leaves
    // the reported failure for the outer macro.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(Sys().EndProgram(), test::ProgramEnded), "the program ended");
}

TEST_F(FormsTest, ModalWindowsNestAndTheRunnerServesEachInTurn)
{
    // A type of its own gives the inner window its own instance; the same Dialog cannot be open
    // twice.
    struct Inner : public Dialog {};
    Dialog& outer = Forms::Get<Dialog>();
    QObject::connect(outer.Other, &QPushButton::clicked, &outer, [] { Forms::Get<Inner>().ShowModal(); });
    Take();
    QStringList order;
    Forms::ModalRunnerGuard runner([&](Form& w) {
        // This must be tested first: Inner is also a Dialog, so the outer branch would accept it
        // too and click Other again without end.
        if (auto* inner = dynamic_cast<Inner*>(&w)) {
            order << "inner";
            inner->Box->setText(QStringLiteral("inner"));
            inner->OK->click();
            return;
        }
        order << "outer";
        auto& d = static_cast<Dialog&>(w);
        // The click calls ShowModal on the inner window, which enters this same runner a second
        // time before the first call has finished.
        d.Other->click();  // opens the inner window and returns when it is closed
        order << "outer again";
        d.OK->click();
    });
    outer.ShowModal();
    EXPECT_EQ(order, (QStringList{"outer", "inner", "outer again"}));
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
    EXPECT_FALSE(Forms::IsLoaded<Inner>());
}

TEST_F(FormsTest, TheProgramEndingInsideAModalWindowLeavesTheLayerConsistent)
{
    Dialog& d = Forms::Get<Dialog>();
    QObject::connect(d.Cancel, &QPushButton::clicked, &d, [] { Sys().EndProgram(); });
    {
        Forms::ModalRunnerGuard runner([](Form& w) { static_cast<Dialog&>(w).Cancel->click(); });
        // The exception passes through ShowModal, which has to clear its modal state on the way
        // out. The block ends the first runner before the second one is set.
        EXPECT_THROW(d.ShowModal(), test::ProgramEnded);
    }
    EXPECT_FALSE(d.IsShownModal());
    // The window can be used again (a later test of the same road).
    Forms::ModalRunnerGuard runner([](Form& w) { static_cast<Dialog&>(w).OK->click(); });
    d.ShowModal();
    EXPECT_FALSE(Forms::IsLoaded<Dialog>());
}

TEST_F(FormsTest, HidingAModalWindowEndsTheWaitAndKeepsItsState)
{
    LayerModalLoop loop;
    Dialog& d = Forms::Get<Dialog>();
    // Hide, unlike Unload, keeps the instance, so the text typed before it can be read afterwards.
    QObject::connect(d.Other, &QPushButton::clicked, &d, [&d] { d.Hide(); });
    QTimer::singleShot(0, &d, [&d] {
        d.Box->setText(QStringLiteral("kept"));
        d.Other->click();
    });
    BoundModalWait(d);
    d.ShowModal();  // the default runner
    EXPECT_TRUE(Forms::IsLoaded<Dialog>());
    EXPECT_FALSE(d.IsShown());
    EXPECT_EQ(d.Box->text(), QStringLiteral("kept"));
}

// ------------------------------------------------------------ values written from code

TEST_F(FormsTest, WritingAValueRunsTheHandlerAtOnceAndOnlyOnARealChange)
{
    Dialog& d = Forms::Get<Dialog>();
    QObject::connect(d.Box, &QLineEdit::textChanged, &d, [](const QString& t) { events << "Box_Change " + t; });
    QObject::connect(d.Check, &QCheckBox::toggled, &d,
                     [&d](bool) { events << QStringLiteral("Check_Click %1").arg(CheckValue(d.Check)); });
    Take();

    // The rows build on each other: each starts from the values the row before left, so their
    // order matters. setText and setChecked are silent when nothing changes, whereas WriteText and
    // WriteChecked raise the handler even for an equal value.
    struct Case {
        std::function<void()> write;
        QStringList expected;
    } cases[] = {
        {[&] { d.Box->setText("design"); }, {}},
        {[&] { d.Box->setText("12"); }, {"Box_Change 12"}},
        {[&] { d.Box->setText("12"); }, {}},
        {[&] { d.Box->setText(""); }, {"Box_Change "}},
        {[&] { SetCheckValue(d.Check, 0); }, {}},
        {[&] { SetCheckValue(d.Check, 1); }, {"Check_Click 1"}},
        {[&] { d.Check->setChecked(true); }, {}},
        {[&] { d.Check->setChecked(false); }, {"Check_Click 0"}},
        // The writes of a routine that shows a record run the handler in any case.
        {[&] { WriteText(d.Box, ""); }, {"Box_Change "}},
        {[&] { WriteText(d.Box, "7"); }, {"Box_Change 7"}},
        {[&] { WriteChecked(d.Check, false); }, {"Check_Click 0"}},
        {[&] { WriteChecked(d.Check, true); }, {"Check_Click 1"}},
        {[&] { WriteChecked(d.Check, true); }, {"Check_Click 1"}},
    };
    for (auto& c : cases) {
        // The two marks show that the handler runs inside the write. A handler that ran later,
        // from the event loop, would be logged after "after" or not at all.
        events << "before";
        c.write();
        events << "after";
        QStringList expected = QStringList{"before"} + c.expected + QStringList{"after"};
        EXPECT_EQ(Take(), expected);
    }
}

TEST_F(FormsTest, AHandlerThatCorrectsItsOwnBoxRunsNestedBeforeTheOuterOneGoesOn)
{
    Dialog& d = Forms::Get<Dialog>();
    QObject::connect(d.Box, &QLineEdit::textChanged, &d, [&d](const QString& t) {
        events << "enter " + t;
        // "15" is above 10, so the box is rewritten to "1" and the handler starts again from
        // within. The nested run finds 1, corrects nothing and ends, which is what stops the
        // recursion.
        if (t.toInt() > 10) {
            d.Box->setText(QStringLiteral("1"));
            d.Box->selectAll();
        }
        events << "leave " + t + " box " + d.Box->text();
    });
    Take();
    d.Box->setText(QStringLiteral("15"));
    // The outer run still has its own text 15 when it goes on, but the box already reads 1. Code
    // after a correction must therefore look at the box and not at the text it was called with.
    EXPECT_EQ(Take(), (QStringList{"enter 15", "enter 1", "leave 1 box 1", "leave 15 box 1"}));
    EXPECT_EQ(d.Box->text(), QStringLiteral("1"));
    EXPECT_EQ(d.Box->selectedText(), QStringLiteral("1"));
}

TEST_F(FormsTest, OptionArraysKeepTheirOwnIndicesAndRunClickAsTold)
{
    Dialog& d = Forms::Get<Dialog>();
    OptionGroup group(&d);
    QRadioButton* five = new QRadioButton(QStringLiteral("5 ml"), d.Frame);
    QRadioButton* ten = new QRadioButton(QStringLiteral("10 ml"), d.Frame);
    // The indices are the program's own numbers, not positions. That is why 0 is refused in the
    // rows below although there is a first button.
    group.Add(5, five);
    group.Add(10, ten);
    QObject::connect(&group, &OptionGroup::Click, &d, [](int i) { events << QStringLiteral("Click %1").arg(i); });
    d.ShowModeless();
    Take();

    EXPECT_EQ(group.Indices(), (QList<int>{5, 10}));
    EXPECT_EQ(group.Selected(), -1);  // the design state may have none selected
    EXPECT_EQ(group[10], ten);

    // The rows run in order on one group, each from the selection the last one left. Select clicks
    // only on a change, SelectAndClick in any case, and an unknown index returns false and keeps
    // the selection.
    struct Case {
        std::function<bool()> act;
        bool result;
        QStringList expected;
        int selected;
    } cases[] = {
        {[&] { return group.Select(10); }, true, {"Click 10"}, 10},
        {[&] { return group.Select(10); }, true, {}, 10},                 // no change, no click
        {[&] { return group.SelectAndClick(10); }, true, {"Click 10"}, 10},  // clicked again
        {[&] { return group.SelectAndClick(5); }, true, {"Click 5"}, 5},
        {[&] { return group.Select(7); }, false, {}, 5},                  // no such option
        {[&] { return group.SelectAndClick(0); }, false, {}, 5},
        {[&] { ten->setChecked(true); return true; }, true, {"Click 10"}, 10},
        {[&] { QTest::mouseClick(five, Qt::LeftButton); return true; }, true, {"Click 5"}, 5},
        {[&] { QTest::mouseClick(five, Qt::LeftButton); return true; }, true, {}, 5},
        {[&] { group.Clear(); return true; }, true, {}, -1},
    };
    int row = 0;
    for (auto& c : cases) {
        EXPECT_EQ(c.act(), c.result) << "row " << row;
        // Taken after every action, so a stray click is charged to the row that caused it.
        EXPECT_EQ(Take(), c.expected) << "row " << row;
        EXPECT_EQ(group.Selected(), c.selected) << "row " << row;
        ++row;
    }
    // Clear has to uncheck the buttons themselves; a -1 from Selected alone would leave a dot on
    // the screen.
    EXPECT_FALSE(five->isChecked());
    EXPECT_FALSE(ten->isChecked());
}

// ------------------------------------------------------------ visibility and focus

TEST_F(FormsTest, VisibleIsTheControlsOwnFlagAndFocusGoesOnlyToVisibleEnabledControls)
{
    Dialog& d = Forms::Get<Dialog>();
    // Not shown yet: the controls are still Visible.
    EXPECT_TRUE(Visible(d.Box));
    // Qt's isVisible also needs the parents to be shown, so it is false here although the
    // control's own flag is set.
    EXPECT_FALSE(d.Box->isVisible());
    EXPECT_FALSE(MoveFocus(d.Box));  // the window is not shown

    d.ShowModeless();
    // A widget gets the focus only in the active window, so the checks of hasFocus depend on this
    // call.
    QApplication::setActiveWindow(&d);
    d.Frame->setVisible(false);
    EXPECT_TRUE(Visible(d.Inner));  // its frame is hidden, the box itself is not
    EXPECT_FALSE(MoveFocus(d.Inner));
    d.Frame->setVisible(true);
    d.Inner->setEnabled(false);
    EXPECT_FALSE(MoveFocus(d.Inner));
    d.Inner->setEnabled(true);
    d.Inner->setHidden(true);
    EXPECT_FALSE(Visible(d.Inner));
    EXPECT_FALSE(MoveFocus(d.Inner));
    d.Inner->setHidden(false);
    // Shown, enabled and inside a visible frame: with all the conditions met the focus moves.
    EXPECT_TRUE(MoveFocus(d.Inner));
    EXPECT_TRUE(d.Inner->hasFocus());
}

TEST_F(FormsTest, ABoxThatSelectsOnFocusSelectsItsWholeTextHoweverItGetsTheFocus)
{
    Dialog& d = Forms::Get<Dialog>();
    SelectAllOnFocus(d.Box);
    d.Inner->setText(QStringLiteral("other"));
    d.ShowModeless();
    QApplication::setActiveWindow(&d);
    // The focus is put elsewhere first, so that the move to Box is a real change of focus.
    MoveFocus(d.Inner);
    d.Box->setText(QStringLiteral("12.5"));
    // Placing the cursor leaves nothing selected, so the selection found below must come from
    // taking the focus.
    d.Box->setCursorPosition(1);
    ASSERT_TRUE(MoveFocus(d.Box));
    EXPECT_EQ(d.Box->selectedText(), QStringLiteral("12.5"));

    MoveFocus(d.Inner);
    EXPECT_FALSE(d.Inner->hasSelectedText());  // a plain box keeps its cursor
    // A press near the left edge would normally set the cursor there and drop the selection, so
    // the selection has to be made in a way that outlasts the mouse press.
    QTest::mouseClick(d.Box, Qt::LeftButton, {}, QPoint(3, d.Box->height() / 2));
    EXPECT_TRUE(d.Box->hasFocus());
    EXPECT_EQ(d.Box->selectedText(), QStringLiteral("12.5"));
}

// ------------------------------------------------------------ clicks and keys

TEST_F(FormsTest, AClickOnTheBackgroundIsAFormClickAndAClickOnALabelIsNot)
{
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModeless();
    Take();
    // (3, 3) lies within the 20 pixel margin, where no control is.
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(Take(), QStringList{"Dialog.Form_Click"});
    // Qt hands a mouse press that a label ignores on to its parent, so the form has to tell such a
    // press from one on its own background.
    QTest::mouseClick(d.Plain, Qt::LeftButton);  // no handler: nothing at all
    EXPECT_EQ(Take(), QStringList{});
    QTest::mouseClick(d.Clickable, Qt::LeftButton);
    EXPECT_EQ(Take(), QStringList{"Clickable_Click"});
    // Only the left button counts as a click.
    QTest::mouseClick(d.Clickable, Qt::RightButton);
    EXPECT_EQ(Take(), QStringList{});
}

TEST_F(FormsTest, KeyPreviewSeesKeysBeforeTheControlAndCanKeepThemFromIt)
{
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModeless();
    QApplication::setActiveWindow(&d);
    MoveFocus(d.Inner);
    ASSERT_TRUE(d.Inner->hasFocus());
    Take();

    QTest::keyClick(d.Inner, Qt::Key_X);
    EXPECT_EQ(Take(), QStringList{});  // no preview: the window does not see it
    EXPECT_EQ(d.Inner->text(), QStringLiteral("x"));

    d.SetKeyPreview(true);
    QTest::keyClick(d.Inner, Qt::Key_F5);
    // The shift state is a sum of bits: 1 Shift, 2 Ctrl, 4 Alt. Ctrl and Alt give the 6 expected
    // with F4 (115), and Shift and Ctrl the 3 with F12 (123).
    QTest::keyClick(d.Inner, Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(d.Inner, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    // The modifier keys arrive as keys of their own too (16 Shift, 17 Ctrl, 18 Alt).
    QStringList seen = Take();
    EXPECT_TRUE(seen.contains("Dialog.KeyDown 17 2"));
    // The pattern needs a blank right before the 1, so it removes the codes 16 to 18 and leaves
    // 116, 115 and 123 in the list.
    seen.removeIf([](const QString& e) { return e.contains(QRegularExpression(" 1[678] \\d$")); });
    EXPECT_EQ(seen, (QStringList{"Dialog.KeyDown 116 0", "Dialog.KeyDown 115 6", "Dialog.KeyDown 123 3"}));

    d.swallowX = true;
    // KeyDown sets the code to 0, and the character that belongs to the key must then stay out of
    // the box as well.
    QTest::keyClick(d.Inner, Qt::Key_X);
    EXPECT_EQ(d.Inner->text(), QStringLiteral("x"));  // kept from the box
    d.upperCase = true;
    // swallowX is still on but concerns only X. These letters pass KeyDown and are changed in
    // KeyPress: 97 and 98 become 65 and 66.
    QTest::keyClicks(d.Inner, QStringLiteral("ab"));
    EXPECT_EQ(d.Inner->text(), QStringLiteral("xAB"));  // the window changed the characters
}

TEST_F(FormsTest, AControlsOwnKeyHandlersSeeItsKeysOnly)
{
    Dialog& d = Forms::Get<Dialog>();
    QStringList seen;
    OnKeyDown(d.Other, [&](int& code, int shift) {
        // Ctrl and Shift arrive as key presses of their own before F12; without this test they
        // would be logged too.
        if (code < vbKeyShift || code > vbKeyMenu)  // not the modifier keys themselves
            seen << QStringLiteral("down %1 %2").arg(code).arg(shift);
    });
    OnKeyPress(d.Box, [&](int& ascii) {
        seen << QStringLiteral("press %1").arg(ascii);
        // Setting the character to 0 drops it: "~" is seen by the handler but never reaches the
        // text.
        if (ascii == '~')
            ascii = 0;
    });
    d.ShowModeless();
    QApplication::setActiveWindow(&d);
    MoveFocus(d.Other);
    QTest::keyClick(d.Other, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    MoveFocus(d.Box);
    // Removes the design text, so the box ends with just the typed characters.
    d.Box->clear();
    QTest::keyClicks(d.Box, QStringLiteral("a~"));
    // Neither handler logs a key of the other control: F12 went to Other, and "a" (97) and "~"
    // (126) to Box.
    EXPECT_EQ(seen, (QStringList{"down 123 3", "press 97", "press 126"}));
    EXPECT_EQ(d.Box->text(), QStringLiteral("a"));
}

TEST_F(FormsTest, EnterClicksTheDefaultOrTheFocusedButtonAndEscapeTheCancelButton)
{
    Dialog& d = Forms::Get<Dialog>();
    d.ShowModeless();
    QApplication::setActiveWindow(&d);
    // With the focus on a button Enter belongs to that button, even though OK is the default.
    MoveFocus(d.Other);
    Take();
    QTest::keyClick(d.Other, Qt::Key_Return);
    EXPECT_EQ(Take(), QStringList{"Other_Click"});
    MoveFocus(d.Box);
    QTest::keyClick(d.Box, Qt::Key_Escape);
    EXPECT_EQ(Take(), QStringList{"Cancel_Click"});
    // A disabled default button is not clicked, and Enter does not pass to another button instead.
    d.OK->setEnabled(false);
    QTest::keyClick(d.Box, Qt::Key_Return);
    EXPECT_EQ(Take(), QStringList{});
    d.OK->setEnabled(true);
    // The keypad's Enter is a key of its own in Qt and must act like Return. This comes last
    // because OK unloads the window.
    QTest::keyClick(d.Box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Take(), (QStringList{"OK_Click", "Dialog.QueryUnload 1", "Dialog.Unload"}));
}

TEST_F(FormsTest, KeyCodesAreTheClassicOnes)
{
    // One key may have two codes: 5 is 53 in the upper row and 101 on the keypad, told apart only
    // by the keypad modifier. That modifier does not count in the shift state, which stays 0.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int code;
        int shift;
    } cases[] = {
        {Qt::Key_F1, {}, 112, 0},
        {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, 123, 3},
        {Qt::Key_F4, Qt::ControlModifier | Qt::AltModifier, 115, 6},
        {Qt::Key_A, Qt::ShiftModifier, 65, 1},
        {Qt::Key_5, {}, 53, 0},
        {Qt::Key_5, Qt::KeypadModifier, 101, 0},
        {Qt::Key_Return, {}, 13, 0},
        {Qt::Key_Escape, {}, 27, 0},
        {Qt::Key_Left, {}, 37, 0},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 192, 1},
    };
    for (const auto& c : cases) {
        // The event is built by hand and sent nowhere; only the conversion is under test.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(VbKeyCode(e), c.code) << c.key;
        EXPECT_EQ(VbShift(e.modifiers()), c.shift) << c.key;
    }
}

// ------------------------------------------------------------ sizes

TEST_F(FormsTest, TwipsAreConvertedAtTheLogicalDpiAndDialogsCentreOnTheScreen)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // An inch has 1440 twips, so this width in pixels is the dpi itself.
    EXPECT_EQ(TwipsToPixelsX(1440), qRound(dpi));
    // Twips are rounded to whole pixels, so the way back gives the twips of the rounded width and
    // not always the number put in.
    EXPECT_EQ(PixelsToTwipsX(TwipsToPixelsX(8295)), qRound(TwipsToPixelsX(8295) * 1440.0 / dpi));
    // The literal numbers hold at 96 dpi only, where a pixel is 15 twips: 5100 / 15 = 340. Other
    // screens are covered by the formulas.
    if (qRound(dpi) == 96) {
        EXPECT_EQ(TwipsToPixelsX(15), 1);
        EXPECT_EQ(TwipsToPixelsY(5100), 340);
    }

    Dialog& d = Forms::Get<Dialog>();
    d.SetSizeTwips(6000, 3000);
    EXPECT_EQ(d.width(), TwipsToPixelsX(6000));
    // The height is read back from pixels, so the expected value goes through the same rounding.
    EXPECT_EQ(d.HeightTwips(), PixelsToTwipsY(TwipsToPixelsY(3000)));
    d.CentreOnScreen();  // the scripted screen is 1024 x 768 pixels
    // At 96 dpi the dialog is 400 x 200 pixels and lands at (312, 284).
    EXPECT_EQ(d.pos(), QPoint((1024 - d.width()) / 2, (768 - d.height()) / 2));
    d.SetSizeTwips(30000, 20000);  // larger than the screen
    d.CentreOnScreen();
    // At 96 dpi the width is 2000 pixels and plain centring would give x = -488. The position
    // stops at 0, so the title bar and the left edge stay within reach.
    EXPECT_EQ(d.pos(), QPoint(0, 0));
}

// ------------------------------------------------------------ MDI children

class MdiTest : public FormsTest {
  protected:
    void SetUp() override
    {
        // The base goes first, as it empties the log; MAIN then has to be on screen and active
        // before any child is shown.
        FormsTest::SetUp();
        MAIN::Instance().ShowModeless();
        QApplication::setActiveWindow(&MAIN::Instance());
    }
};

TEST_F(MdiTest, ChildrenLiveInMainAndAreActivatedOnlyWhenTheActiveChildChanges)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    ASSERT_TRUE(a.SubWindow());
    EXPECT_EQ(a.SubWindow()->mdiArea(), MAIN::Instance().MdiArea());
    EXPECT_FALSE(a.IsShown());
    // Loading a child puts it in MAIN's area but neither shows nor activates it.
    EXPECT_EQ(Take(), (QStringList{"A.Load", "B.Load"}));

    // The steps form one story and each depends on the last. Hiding or unloading the active child
    // activates the one shown before it, hiding an inactive child changes nothing, and an unloaded
    // child gets no Deactivate.
    struct Step {
        std::function<void()> act;
        QStringList expected;
        Form* active;
    } steps[] = {
        {[&] { a.ShowModeless(); }, {"A.Activate"}, &a},                    // first showing
        {[&] { a.ShowModeless(); }, {}, &a},                                // already active
        {[&] { b.ShowModeless(); }, {"A.Deactivate", "B.Activate"}, &b},
        {[&] { b.Hide(); }, {"B.Deactivate", "A.Activate"}, &a},            // the child under it
        {[&] { b.Hide(); }, {}, &a},
        {[&] { b.ShowModeless(); }, {"A.Deactivate", "B.Activate"}, &b},    // shown again after Hide
        {[&] { a.Hide(); }, {}, &b},                                        // not the active one
        {[&] { a.ShowModeless(); }, {"B.Deactivate", "A.Activate"}, &a},
        {[&] { a.Unload(); }, {"A.QueryUnload 1", "A.Unload", "B.Activate"}, &b},  // closed over B
        {[&] { b.Hide(); }, {"B.Deactivate"}, nullptr},
        {[&] { b.ShowModeless(); }, {"B.Activate"}, &b},
    };
    int row = 0;
    for (auto& s : steps) {
        s.act();
        EXPECT_EQ(Take(), s.expected) << "step " << row;
        // The active child is checked besides the events, since a step without events could still
        // have changed it.
        EXPECT_EQ(Forms::ActiveChild(), s.active) << "step " << row;
        ++row;
    }
}

TEST_F(MdiTest, AClickOnAnotherChildActivatesIt)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    a.ShowModeless();
    b.ShowModeless();
    Take();
    // What a click on A's sub-window does.
    MAIN::Instance().MdiArea()->setActiveSubWindow(a.SubWindow());
    // The old child is deactivated before the new one is activated, just as when a child is shown
    // from code.
    EXPECT_EQ(Take(), (QStringList{"B.Deactivate", "A.Activate"}));
    EXPECT_EQ(Forms::ActiveChild(), &a);
    // Hiding A now goes back to B, the child shown before it.
    a.Hide();
    EXPECT_EQ(Take(), (QStringList{"A.Deactivate", "B.Activate"}));
}

TEST_F(MdiTest, AMessageBoxAModalWindowOrLosingTheFocusIsNoActivation)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    // B is shown first and lies under A, so a wrong activation would have somewhere to go.
    b.ShowModeless();
    a.ShowModeless();
    QMdiArea* area = MAIN::Instance().MdiArea();
    // Lets the events of the two showings run out, so that none of them is taken for an effect of
    // the steps below.
    Settle();
    Take();

    // A real message box over the child, then closed.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("KOBRIX"), QStringLiteral("note"),
                                QMessageBox::Ok, &MAIN::Instance());
    // open() returns at once, unlike exec(), so the test can go on while the box is up.
    box->open();
    QApplication::setActiveWindow(box);
    Settle();
    emit area->subWindowActivated(nullptr);  // what Qt reports when the focus leaves
    box->done(QMessageBox::Ok);
    delete box;
    QApplication::setActiveWindow(&MAIN::Instance());
    Settle();
    emit area->subWindowActivated(a.SubWindow());  // ... and when it comes back

    // A modal window of the program over the child; meanwhile Qt reports
    // another child as active.
    {
        Forms::ModalRunnerGuard runner([&](Form& w) {
            QApplication::setActiveWindow(&w);
            Settle();
            emit area->subWindowActivated(nullptr);
            // The hardest case: Qt names B while the modal window is open. The layer must neither
            // activate B nor forget that A is the active child.
            emit area->subWindowActivated(b.SubWindow());
            static_cast<Dialog&>(w).OK->click();
        });
        Forms::Get<Dialog>().ShowModal();
    }
    QApplication::setActiveWindow(&MAIN::Instance());
    Settle();
    emit area->subWindowActivated(a.SubWindow());

    // The program loses the focus to another application and gets it back.
    {
        QEvent away(QEvent::ApplicationDeactivate);
        // The event is sent by hand because a test run has no other application to switch to; the
        // widget below then takes the active window.
        QCoreApplication::sendEvent(qApp, &away);
        emit area->subWindowActivated(nullptr);
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        Settle();
        QEvent back(QEvent::ApplicationActivate);
        QCoreApplication::sendEvent(qApp, &back);
        QApplication::setActiveWindow(&MAIN::Instance());
        Settle();
        emit area->subWindowActivated(a.SubWindow());
    }

    // All events come from the dialog. A and B have none, although Qt reported a change of
    // sub-window seven times.
    EXPECT_EQ(Take(), (QStringList{"Dialog.Load", "Dialog.Activate", "OK_Click", "Dialog.QueryUnload 1",
                                   "Dialog.Unload"}));
    EXPECT_EQ(Forms::ActiveChild(), &a);
    // The menus must not have gone over to B for a moment and stayed there.
    EXPECT_EQ(MAIN::Instance().menuBar()->actions(), a.MenuBarActions());
}

TEST_F(MdiTest, MainsMenuBarShowsTheMenusOfTheActiveChildOnly)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    QMenuBar* bar = MAIN::Instance().menuBar();
    // Both children are loaded by now, but loading alone adds nothing to the bar.
    EXPECT_TRUE(bar->actions().isEmpty());
    a.ShowModeless();
    EXPECT_EQ(bar->actions(), a.MenuBarActions());
    EXPECT_EQ(bar->actions(), (QList<QAction*>{a.Menu->menuAction(), a.BarItem}));
    b.ShowModeless();
    EXPECT_EQ(bar->actions(), b.MenuBarActions());
    // Unloading the active child brings back the menus of the one below it.
    b.Unload();
    EXPECT_EQ(bar->actions(), a.MenuBarActions());
    a.Hide();
    // With no child showing, the bar has to be emptied, or entries of a hidden window could still
    // be clicked.
    EXPECT_TRUE(bar->actions().isEmpty());
}

TEST_F(MdiTest, AChildsShortcutKeysWorkOnlyWhileItIsActive)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    a.ShowModeless();
    QApplication::setActiveWindow(&MAIN::Instance());
    Settle();
    Take();
    // The key goes to MAIN and not to the child: the shortcut has to work through the actions MAIN
    // holds for its active child.
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F2);
    EXPECT_EQ(Take(), QStringList{"A.Item"});

    b.ShowModeless();
    Take();
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F2);
    EXPECT_EQ(Take(), QStringList{});

    // Hiding B makes A active again, so the silence in the next step is due to the disabled item
    // alone.
    b.Hide();
    Take();
    a.Item->setEnabled(false);
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F2);
    EXPECT_EQ(Take(), QStringList{});
    a.Item->setEnabled(true);
    QTest::keyClick(&MAIN::Instance(), Qt::Key_F2);
    EXPECT_EQ(Take(), QStringList{"A.Item"});
}

TEST_F(MdiTest, KeyPreviewOfAChildSeesKeysOfItsControls)
{
    // A local type, so this child has its own instance and its preview setting does not reach
    // ChildA or ChildB.
    struct Preview : public Child {
        Preview() : Child(QStringLiteral("P")) { SetKeyPreview(true); }
        void Form_KeyDown(int& KeyCode, int Shift) override
        {
            events << QStringLiteral("P.KeyDown %1 %2").arg(KeyCode).arg(Shift);
        }
    };
    Preview& p = Forms::Get<Preview>();
    p.ShowModeless();
    QApplication::setActiveWindow(&MAIN::Instance());
    ASSERT_TRUE(MoveFocus(p.Box));
    Take();
    // The key is sent to the box, and the child logs it because preview puts the window before its
    // controls. F11 is 122.
    QTest::keyClick(p.Box, Qt::Key_F11);
    EXPECT_EQ(Take(), QStringList{"P.KeyDown 122 0"});
}

TEST_F(MdiTest, ClosingMainAsksEveryChildAndARefusalKeepsEverythingOpen)
{
    ChildA& a = Forms::Get<ChildA>();
    ChildB& b = Forms::Get<ChildB>();
    a.ShowModeless();
    b.ShowModeless();
    b.refuse = 1;
    Take();
    MAIN::Instance().close();
    // Each child is asked before any is unloaded. B's refusal therefore finds A still loaded, and
    // neither gets an Unload event.
    EXPECT_EQ(Take(), (QStringList{"A.QueryUnload 4", "B.QueryUnload 4"}));
    EXPECT_TRUE(Forms::IsLoaded<ChildA>());
    EXPECT_TRUE(MAIN::Instance().isVisible());

    b.refuse = 0;
    Forms::Get<Dialog>();  // a window loaded out of sight goes too
    Take();
    MAIN::Instance().close();
    // First all the questions, then all the unloading. The hidden dialog is removed without being
    // asked and without an Unload event, so work that must happen on closing cannot rely on its
    // handlers here.
    EXPECT_EQ(Take(), (QStringList{"A.QueryUnload 4", "B.QueryUnload 4", "A.Unload", "B.Unload"}));
    EXPECT_TRUE(Forms::LoadedForms().isEmpty());
}

TEST_F(MdiTest, ChildSizesAndPositionsAreTheClientAreaInTwips)
{
    ChildA& a = Forms::Get<ChildA>();
    a.ShowModeless();
    // The size is that of the form, without the frame and title bar of its sub-window.
    EXPECT_EQ(a.size(), QSize(TwipsToPixelsX(4500), TwipsToPixelsY(3000)));
    a.MoveTwips(0, 0);
    EXPECT_EQ(a.SubWindow()->pos(), QPoint(0, 0));
    a.MoveTwips(1500, 750);
    // The position is that of the sub-window within MAIN's area. At 96 dpi it is (100, 50).
    EXPECT_EQ(a.SubWindow()->pos(), QPoint(TwipsToPixelsX(1500), TwipsToPixelsY(750)));
}

}  // namespace
