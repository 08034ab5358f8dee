// The colour table editor COLORS through its real window: keystroke checks,
// paging, the colour name from the excitation wavelength, the range check,
// the duplicate-name question, backup and restore, and the sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/forms.h"
#include "core/kob1.h"
#include "core/platform.h"
#include "method/color_names.h"
#include "method/colors.h"
#include "method/kob.h"
#include "method/method_checks.h"
#include "method/method_file.h"
#include "passing_method.h"
#include "support/files.h"
#include "support/qstring_print.h"
#include "support/scripted_platform.h"
#include "support/startup.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

const QString kNonNumeric = QStringLiteral("Non-numeric entry.  Please try again.");
const QString kSameColor = QStringLiteral("Two wavelengths are set to be the same color.  Is this correct");

// The nominal wavelengths and colour names as the start-up fills them.
void FillStartupTables()
{
    // Slot 0 only pads the array so that wl[k] lines up with the 1-based ColorWl. The name index
    // is one less than the position: 340 at k = 1 goes with index 0, 510 at k = 6 with index 5,
    // and 682 at k = 14 with index 13.
    const int wl[15] = {0, 340, 380, 440, 470, 493, 510, 537, 554, 578, 591, 617, 640, 656, 682};
    for (int k = 1; k <= 14; ++k)
        KOB1::ColorWl[size_t(k)] = Integer(wl[k]);
    // Entry 15 has no name of its own. Setting it here as well means one call rewrites entries 1
    // to 15, so a test that changes ColorWl for its own purposes leaves nothing behind for the
    // next caller.
    KOB1::ColorWl[15] = 0;
    FillColorNames();
}

int Px(int twips) { return TwipsToPixelsY(twips); }
int PxX(int twips) { return TwipsToPixelsX(twips); }

// The form is looked up again on each call instead of being kept in a variable. Some tests unload
// COLORS and go on using Dialog(), so a stored reference could outlive the form it names.
COLORS& Dialog() { return Forms::Get<COLORS>(); }
KOB& Main() { return Forms::Get<KOB>(); }

// The box of field 1..4 in page row r.
QLineEdit* Box(int field, int row) { return Dialog().FieldBox(field, row); }

// Types keys into a box as the analyst does; `clear` first empties it with
// a Backspace over the whole text.
void Type(QLineEdit* box, const QString& keys, bool clear = false)
{
    if (clear && !box->text().isEmpty()) {
        // Selecting first turns the single Backspace into a deletion of the whole text, so the box
        // reports one change, from full to empty, and not one change for each digit.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    // Keys are sent one at a time, so the box handles each intermediate text. Typing "3a" first
    // stores 3 and is rejected only at the "a", which is why the value left behind is 3 and not
    // the one from before the typing.
    if (!keys.isEmpty())
        QTest::keyClicks(box, keys);
}

// Colour i of the test tables: 300+i / 400+i nm (near no nominal
// wavelength), slits 5 and 10, name (i-1) mod 14.
void SetTable(int n)
{
    MethodRecord& m = KOB1::CurMethod;
    m.NumColors = Integer(n);
    m.NumPures = Integer(n);
    m.Fixed = True;
    // All MaxColors entries are filled, not just the first n, so a read past the count gives a
    // recognizable value instead of a zero. Names repeat after 14: colour 15 gets (15 - 1) mod 14
    // = 0, the same as colour 1, so a table of up to 14 colours has no duplicate name and a longer
    // one has.
    for (int i = 1; i <= MaxColors; ++i) {
        m.Colors.ExWl[size_t(i)] = Single(300 + i);
        m.Colors.EmWl[size_t(i)] = Single(400 + i);
        m.Colors.ExSl[size_t(i)] = 5;
        m.Colors.EmSl[size_t(i)] = 10;
        m.Colors.ColorIdx[size_t(i)] = Integer((i - 1) % 14);
    }
}

// A table of n colours as confirmed with "&OK" earlier.
void SetConfirmedTable(int n)
{
    // The opening of COLORS copies ColorsBackup over the current table when no backup is pending.
    // A test that plants a value in CurMethod.Colors after this call must therefore copy the table
    // to ColorsBackup again, or the dialog will open without the planted value. The "Set" tag
    // makes the boxes show the table; with "Not Set" and a method that is not from a file they
    // open empty.
    SetTable(n);
    KOB1::ColorsBackup = KOB1::CurMethod.Colors;
    KOB1::ColorsBackupPending = False;
    Main().SetColorsTag(QStringLiteral("Set"));
}

// "&Edit Colors": sizes COLORS and shows it modally; `inside` runs while it
// is open (the modal runner).
void EditColors(const std::function<void(COLORS&)>& inside, bool size = true)
{
    if (size)
        KOB1::SizeColorsForm();
    // The guard must exist before ShowModal, because the runner takes the place of the modal loop
    // and hands the open form to the test. Forms other than COLORS are let through without action.
    // The code passed as `inside` is expected to close the dialog itself, by OK, Cancel or the
    // close box.
    Forms::ModalRunnerGuard runner([&](Form& w) {
        if (auto* c = dynamic_cast<COLORS*>(&w)) {
            // Qt gives the keyboard focus only to widgets of the active window. Without this line
            // the hasFocus checks and the selection made on receiving the focus would not work.
            QApplication::setActiveWindow(c);  // as the window system does
            inside(*c);
        }
    });
    Dialog().ShowModal();
}

// Rows of the page whose five controls are all visible; fails when a row is
// partly shown.
int VisibleRows(COLORS& c)
{
    // The row label decides whether a row counts as shown, and the other five controls are
    // compared with it. The count also exposes gaps: if rows 1 and 3 were visible without row 2,
    // shown would be 1 at r = 3 where 2 is expected.
    int shown = 0;
    for (int r = 1; r <= COLORS::PageRows; ++r) {
        const bool v = Visible(c.CLabel_grp[size_t(r)]);
        EXPECT_EQ(Visible(c.ExWl_grp[size_t(r)]), v) << "row " << r;
        EXPECT_EQ(Visible(c.EmWl_grp[size_t(r)]), v) << "row " << r;
        EXPECT_EQ(Visible(c.ExSl_grp[size_t(r)]), v) << "row " << r;
        EXPECT_EQ(Visible(c.EmSl_grp[size_t(r)]), v) << "row " << r;
        EXPECT_EQ(Visible(c.CList_grp[size_t(r)]), v) << "row " << r;
        if (v) {
            EXPECT_EQ(shown, r - 1) << "rows are shown from row 1 on";
            ++shown;
        }
    }
    // The form has a list for each of the 30 colours, but a page has only 15 rows. Page 2 reuses
    // lists 1 to 15, so the upper ones must stay hidden on both pages.
    for (int i = COLORS::PageRows + 1; i <= MaxColors; ++i)
        EXPECT_FALSE(Visible(c.CList_grp[size_t(i)])) << "list " << i;
    return shown;
}

QStringList Captions(COLORS& c, int rows)
{
    QStringList out;
    for (int r = 1; r <= rows; ++r)
        out << c.CLabel_grp[size_t(r)]->text();
    return out;
}

QStringList Numbers(int from, int to)
{
    // Both ends are included, and a range with `to` below `from` gives an empty list, so the
    // result can be compared directly with Captions for the same rows.
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Loads the real main window and the hidden COLORS form for each test, in a temporary folder and
// with message boxes and beeps scripted. The order in SetUp matters: global state first, then the
// folder and preferences, then the forms that start up from them.
class ColorsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The KOB1 state is global and survives from one test to the next, so it is cleared before
        // a form can read it.
        KOB1::ResetState();
        // The start-up folder of the main window: DATA, METHODS, preferences.
        QDir(folder_.Path()).mkdir(QStringLiteral("DATA"));
        QDir(folder_.Path()).mkdir(QStringLiteral("METHODS"));
        WriteBytes(folder_.File(QStringLiteral("KOBRIX.PRF")),
                   "Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\n"
                   "Printer?=0\r\nAutoSampler?=0\r\nBaseDirectoryPath?=" +
                       folder_.Path().toUtf8() + "\r\n");
        // The current folder has to be set before Main() creates the window, because the start-up
        // works from it. A failed ASSERT here makes gtest skip the test body, so no test runs
        // against a foreign folder.
        ASSERT_TRUE(QDir::setCurrent(folder_.Path()));
        Main();  // the start-up loads COLORS hidden
        ASSERT_TRUE(Forms::IsLoaded<COLORS>());
        FillStartupTables();
        // Boxes recorded during the start-up are dropped, so the history holds only what the test
        // itself causes.
        sys.history.clear();
    }
    void TearDown() override
    {
        // TearDown runs before the members of the fixture are destroyed, so the forms go while the
        // scripted platform and the folder still exist.
        Forms::DestroyAll();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    ScriptedPlatform sys;
    TempFolder folder_;
    CurrentFolderKeeper keeper_;  // before the folder goes
};

// ---------------------------------------------------------------- names

TEST(ColorNames, TheNameFollowsTheExcitationWavelengthWithinThreeNm)
{
    // These name tests use plain functions on global tables and need no window, hence no fixture.
    // They have to reset and fill the tables themselves.
    KOB1::ResetState();
    FillStartupTables();
    // The band is closed at both ends: 337 and 343 still belong to 340, while 336.9 and 343.1 do
    // not. The gap between two bands, such as 345 between 343 and 377, gives -1.
    const struct {
        Single wl;
        int idx;
    } cases[] = {
        {336.9f, -1}, {337, 0},   {340, 0},   {343, 0},    {343.1f, -1}, {345, -1},  {377, 1},
        {383, 1},     {437, 2},   {443, 2},   {444, -1},   {507, 5},     {513, 5},   {679, 13},
        {685, 13},    {685.5f, -1}, {200, -1}, {150, -1},  {-1, -1},     {0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorIndexForWavelength(c.wl), c.idx) << c.wl;
    // Entry 15 of the nominal wavelengths is 0 and never matches: 200 nm or
    // less never selects anything.
    KOB1::ColorWl[1] = 200;
    // 200 is the exact nominal value of entry 1 here and still gives -1, while 201 gives index 0.
    // The lower limit therefore comes before the band test and excludes 200 itself.
    EXPECT_EQ(ColorIndexForWavelength(200), -1);
    EXPECT_EQ(ColorIndexForWavelength(201), 0);
    // Overlapping bands: the first in ascending order wins.
    KOB1::ColorWl[2] = 204;
    // 202 lies in both bands, 197 to 203 around 200 and 201 to 207 around 204.
    EXPECT_EQ(ColorIndexForWavelength(202), 0);
}

TEST(ColorNames, PairsOfColoursWithTheSameNameInTheirOrder)
{
    using Pairs = std::vector<std::pair<int, int>>;
    // Fills ColorIdx from entry 1, since the table is 1-based, and leaves the entries after the
    // given ones at their default of 0.
    auto table = [](std::initializer_list<int> idx) {
        ColorTable t;
        int i = 1;
        for (int v : idx)
            t.ColorIdx[size_t(i++)] = Integer(v);
        return t;
    };
    // The order of the pairs is part of the result: by first colour, then by second. The dialog
    // asks its questions in this order, and a No sends the focus to the first colour of the pair.
    EXPECT_EQ(SameColorPairs(table({4, 4, 4}), 3), (Pairs{{1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(SameColorPairs(table({1, 2, 2}), 3), (Pairs{{2, 3}}));
    EXPECT_EQ(SameColorPairs(table({-1, -1}), 2), (Pairs{{1, 2}}));  // two without a choice
    EXPECT_EQ(SameColorPairs(table({0, 1, 0}), 2), Pairs{});          // colour 3 is not in the table
    EXPECT_EQ(SameColorPairs(table({5}), 1), Pairs{});
    EXPECT_EQ(SameColorPairs(table({}), -1), Pairs{});
    ColorTable all;  // every entry 0: a count above 30 stops at colour 30
    // With 30 equal entries each colour pairs with each later one, 30 * 29 / 2 = 435 pairs. A
    // count of 31 taken literally would read past the table and give more.
    EXPECT_EQ(SameColorPairs(all, 31).size(), size_t(30 * 29 / 2));
}

// ---------------------------------------------------------------- keystrokes

TEST_F(ColorsTest, KeystrokeChecksOfTheFourBoxes)
{
    // Error is the "KOBRIX ERROR" box with an exclamation mark and no beep. Plain is the "KOBRIX"
    // box without an icon, followed by a beep; in these cases it comes from the emission
    // wavelength boxes.
    enum Msg { None, Error, Plain };
    // `row` is the row on the page, not the colour number. Where a case does not touch the name,
    // colorIdx repeats what SetTable gave the colour: (colour - 1) mod 14, so 1 for colour 2 and 5
    // for colour 20.
    struct Case {
        const char* name;
        int colors;
        bool page2;
        int field;
        int row;
        const char* keys;
        bool clear;
        bool paste;  // written in one go instead of typed
        Single expect;
        Msg msg;
        int colorIdx;  // expected ColorIdx of the colour afterwards
    } cases[] = {
        {"excitation number", 3, false, 1, 2, "525", true, false, 525, None, 1},
        {"excitation near a nominal wavelength selects the name", 3, false, 1, 2, "340", true, false, 340, None, 0},
        {"443 selects Blue-Green", 3, false, 1, 1, "443", true, false, 443, None, 2},
        {"444 leaves the choice", 3, false, 1, 1, "444", true, false, 444, None, 0},
        {"200 leaves the choice", 3, false, 1, 3, "200", true, false, 200, None, 2},
        {"no range check while typing", 3, false, 1, 1, "9999", true, false, 9999, None, 0},
        {"excitation emptied stores -1", 3, false, 1, 2, "", true, false, -1, None, 1},
        {"excitation rejected keystroke keeps the value", 3, false, 1, 2, "3a", true, false, 3, Error, 1},
        {"emission number", 3, false, 2, 1, "512.5", true, false, 512.5f, None, 0},
        {"emission rejected keystroke: KOBRIX, no icon, a beep", 3, false, 2, 3, "45x", true, false, 45, Plain, 2},
        {"emission emptied stores -1", 3, false, 2, 3, "", true, false, -1, None, 2},
        {"excitation slit fraction", 3, false, 3, 1, "2.5", true, false, 2.5f, None, 0},
        {"excitation slit rejected keystroke", 3, false, 3, 1, "7,", true, false, 7, Error, 0},
        {"excitation slit emptied stores -1", 3, false, 3, 2, "", true, false, -1, None, 1},
        {"emission slit appended digit", 3, false, 4, 1, "5", false, false, 105, None, 0},
        {"emission slit rejected keystroke", 3, false, 4, 2, "1q", true, false, 1, Error, 1},
        {"emission slit emptied stores -1", 3, false, 4, 3, "", true, false, -1, None, 2},
        {"a value beyond a Single keeps the previous one", 3, false, 1, 1, "1e39", false, true, 301, None, 0},
        {"page 2 stores into colour 15 + row", 20, true, 1, 3, "443", true, false, 443, None, 2},
        {"page 2 rejected keystroke keeps that colour's value", 20, true, 2, 5, "6b", true, false, 6, Plain, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KOB1::ResetState();
        FillStartupTables();
        SetConfirmedTable(c.colors);
        KOB1::CurMethod.Colors.EmSl[1] = 10;  // "emission slit appended digit" types after "10"
        // Page 2 starts at colour 16, so row 3 there is colour 18. Its name index is 17 mod 14 = 3
        // at first and must become 2 once 443 is typed.
        const int colour = c.row + (c.page2 ? 15 : 0);
        sys.beeps = 0;
        EditColors([&](COLORS& w) {
            if (c.page2) {
                w.Next15->click();
                // A failed ASSERT inside this lambda returns from the lambda only. The test then
                // goes on after EditColors and with the next case.
                ASSERT_EQ(KOB1::PageOffset, 15);
            }
            QLineEdit* box = w.FieldBox(c.field, c.row);
            ASSERT_TRUE(Visible(box));
            // The expectation must be registered before the typing, because the message box comes
            // up in the middle of the key event and needs its answer at once.
            if (c.msg != None) {
                const bool plain = c.msg == Plain;
                sys.ExpectMsgBox(plain ? QStringLiteral("KOBRIX") : QStringLiteral("KOBRIX ERROR"), kNonNumeric,
                                 plain ? vbOKOnly : vbOKOnly | vbExclamation, vbOK,
                                 [&](const auto&) { EXPECT_EQ(sys.beeps, 0); });  // the beep follows the box
            }
            // Taken after the opening, which itself writes to the table, so the comparison below
            // sees only the effect of the typing.
            const ColorTable before = KOB1::CurMethod.Colors;
            // 1e39 has to arrive as one text. Typed key by key, the leading "1" would already be
            // stored as a valid value and the old 301 would be lost. As a whole it is a number too
            // large for a Single, so the entry keeps 301 and no box appears.
            if (c.paste)
                box->setText(QString::fromLatin1(c.keys));
            else
                Type(box, QString::fromLatin1(c.keys), c.clear);
            sys.VerifyDone();
            const ColorTable& t = KOB1::CurMethod.Colors;
            // The leading 0 lets the 1-based field number index the array directly.
            const Single entries[] = {0, t.ExWl[size_t(colour)], t.EmWl[size_t(colour)], t.ExSl[size_t(colour)],
                                      t.EmSl[size_t(colour)]};
            EXPECT_EQ(entries[c.field], c.expect);
            EXPECT_EQ(t.ColorIdx[size_t(colour)], c.colorIdx);
            EXPECT_EQ(w.ListIndex(c.row), c.colorIdx);
            EXPECT_EQ(sys.beeps, c.msg == Plain ? 1 : 0);
            if (c.msg != None) {
                // A rejected text stays in the box although the table holds the last valid value,
                // and it is selected whole, so the next key replaces it. After "3a" the box shows
                // "3a" and the table holds 3.
                EXPECT_EQ(box->text(), QString::fromLatin1(c.keys));
                EXPECT_EQ(box->selectedText(), box->text());
            }
            // Nothing else of the table changed.
            ColorTable other = t;
            // The five values of the edited colour are set to 0 in both copies, so the comparison
            // covers just the remainder of the table. It would show a write that went to row 3
            // instead of colour 18.
            ColorTable expected = before;
            for (ColorTable* x : {&other, &expected}) {
                x->ExWl[size_t(colour)] = x->EmWl[size_t(colour)] = x->ExSl[size_t(colour)] =
                    x->EmSl[size_t(colour)] = 0;
                x->ColorIdx[size_t(colour)] = 0;
            }
            EXPECT_EQ(other, expected);
            w.Cancel->click();
        });
        EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    }
}

TEST_F(ColorsTest, ABoxSelectsItsWholeTextWhenItGetsTheFocus)
{
    // Receiving the focus selects the text both when the dialog sets it at the opening and when it
    // moves later, so typing into a box replaces the old value.
    SetConfirmedTable(3);
    EditColors([](COLORS& w) {
        EXPECT_TRUE(w.ExWl_grp[1]->hasFocus());
        EXPECT_EQ(w.ExWl_grp[1]->selectedText(), QStringLiteral("301"));
        ASSERT_TRUE(MoveFocus(w.EmSl_grp[2]));
        EXPECT_EQ(w.EmSl_grp[2]->selectedText(), QStringLiteral("10"));
        w.Cancel->click();
    });
}

// ---------------------------------------------------------------- paging and sizes

TEST_F(ColorsTest, PagingAndSizesAt1_15_16And30Colours)
{
    // The heights follow from 315 twips a row. Fifteen rows need 6660, and one colour leaves out
    // 14 rows: 6660 - 14 * 315 = 2250. Above 15 colours the height stays the same and the paging
    // buttons appear instead.
    const struct {
        int n;
        int height;
        bool paging;
        int page2Rows;
    } cases[] = {{1, 2250, false, 0}, {15, 6660, false, 0}, {16, 6660, true, 1}, {30, 6660, true, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        KOB1::ResetState();
        FillStartupTables();
        // Sizing moves the buttons of the loaded form. Unloading it makes the next Dialog() call
        // start from the design again, so the two positions read below are the unmoved ones and
        // not those of the previous case.
        Forms::Unload<COLORS>();
        const QPoint designOK = Dialog().OK->pos();
        const QPoint designCancel = Dialog().Cancel->pos();
        SetConfirmedTable(c.n);
        EditColors([&](COLORS& w) {
            const int missing = c.n < 15 ? 15 - c.n : 0;
            EXPECT_EQ(w.HeightTwips(), c.height);
            // The form is centred on a screen of 1024 by 768 pixels at 15 twips each. For one
            // colour the top is (11520 - 2250) / 2 = 4635 twips, or 309 pixels.
            EXPECT_EQ(w.pos(), QPoint(PxX((1024 * 15 - w.WidthTwips()) / 2), Px((768 * 15 - c.height) / 2)));
            // Without the paging buttons, OK and Cancel move 1050 twips to the right. They also
            // move up by the height of the rows left out, 4410 twips for a single colour.
            const int right = c.paging ? 0 : PxX(1050);
            EXPECT_EQ(w.OK->pos(), designOK + QPoint(right, -Px(315 * missing)));
            EXPECT_EQ(w.Cancel->pos(), designCancel + QPoint(right, -Px(315 * missing)));
            EXPECT_TRUE(Visible(w.OK));
            EXPECT_TRUE(Visible(w.Cancel));
            EXPECT_EQ(Visible(w.Next15), c.paging);
            EXPECT_EQ(Visible(w.Prev15), c.paging);

            // Page 1: colours 1 to 15 with their entries.
            const int rows1 = std::min(c.n, 15);
            EXPECT_EQ(VisibleRows(w), rows1);
            EXPECT_EQ(Captions(w, rows1), Numbers(1, rows1));
            for (int r = 1; r <= rows1; ++r) {
                EXPECT_EQ(w.ExWl_grp[size_t(r)]->text(), QString::number(300 + r));
                EXPECT_EQ(w.EmWl_grp[size_t(r)]->text(), QString::number(400 + r));
                EXPECT_EQ(w.ExSl_grp[size_t(r)]->text(), QStringLiteral("5"));
                EXPECT_EQ(w.EmSl_grp[size_t(r)]->text(), QStringLiteral("10"));
                EXPECT_EQ(w.ListIndex(r), (r - 1) % 14);
            }
            // Everything shown lies inside the dialog, the buttons below the rows.
            for (QWidget* child : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (Visible(child)) {
                    // The geometry of a child is in the coordinates of its parent, so only direct
                    // children can be compared with the dialog's own rectangle.
                    EXPECT_TRUE(w.rect().contains(child->geometry())) << child->objectName().toStdString();
                }
            }
            EXPECT_GT(w.OK->y(), w.ExWl_grp[size_t(rows1)]->geometry().bottom());
            if (!c.paging) {
                w.Cancel->click();
                return;
            }
            EXPECT_TRUE(w.Next15->isEnabled());
            EXPECT_FALSE(w.Prev15->isEnabled());

            // Page 2: colours 16 on.
            w.Next15->click();
            EXPECT_EQ(KOB1::PageOffset, 15);
            EXPECT_EQ(VisibleRows(w), c.page2Rows);
            EXPECT_EQ(Captions(w, c.page2Rows), Numbers(16, 15 + c.page2Rows));
            for (int r = 1; r <= c.page2Rows; ++r) {
                EXPECT_EQ(w.ExWl_grp[size_t(r)]->text(), QString::number(315 + r));
                EXPECT_EQ(w.EmWl_grp[size_t(r)]->text(), QString::number(415 + r));
                // Row r on page 2 is colour 15 + r, whose index (15 + r - 1) mod 14 is (r + 14)
                // mod 14. Colour 16 in row 1 gives 1.
                EXPECT_EQ(w.ListIndex(r), (r + 14) % 14);
            }
            EXPECT_FALSE(w.Next15->isEnabled());
            EXPECT_TRUE(w.Prev15->isEnabled());

            // Back to page 1.
            w.Prev15->click();
            EXPECT_EQ(KOB1::PageOffset, 0);
            EXPECT_EQ(VisibleRows(w), 15);
            EXPECT_EQ(Captions(w, 15), Numbers(1, 15));
            // The boxes of page 1 must be filled again from the table: row 15 held colour 30 or an
            // unused row while page 2 was up.
            EXPECT_EQ(w.ExWl_grp[15]->text(), QStringLiteral("315"));
            EXPECT_TRUE(w.Next15->isEnabled());
            EXPECT_FALSE(w.Prev15->isEnabled());
            w.Cancel->click();
        });
    }
}

TEST_F(ColorsTest, TheTableLayout)
{
    // Design state: only the row labels and lists 1-15 are shown.
    Forms::Unload<COLORS>();
    // The freshly loaded form has not been sized or filled yet. The edit boxes stay hidden until
    // the opening shows the rows that the method needs.
    for (int r = 1; r <= 15; ++r) {
        EXPECT_TRUE(Visible(Dialog().CLabel_grp[size_t(r)]));
        EXPECT_TRUE(Visible(Dialog().CList_grp[size_t(r)]));
        for (int f = 1; f <= 4; ++f)
            EXPECT_FALSE(Visible(Box(f, r)));
    }
    SetConfirmedTable(15);
    EditColors([this](COLORS& w) {
        // Lefts and widths are in twips and in the column order of row[] below: the two
        // wavelengths, the two slits, then the name list.
        const int lefts[] = {630, 1365, 2175, 2760, 3345};
        const int widths[] = {600, 600, 465, 465, 1965};
        for (int r = 1; r <= 15; ++r) {
            QWidget* row[] = {w.ExWl_grp[size_t(r)], w.EmWl_grp[size_t(r)], w.ExSl_grp[size_t(r)],
                              w.EmSl_grp[size_t(r)], w.CList_grp[size_t(r)]};
            for (int col = 0; col < 5; ++col) {
                EXPECT_EQ(row[col]->x(), PxX(lefts[col])) << r << "/" << col;
                EXPECT_EQ(row[col]->width(), PxX(widths[col])) << r << "/" << col;
                // Row 1 starts at 1035 and row 15 at 1035 + 14 * 315 = 5445. The height limit on
                // the next line keeps a row from reaching into the one under it.
                EXPECT_EQ(row[col]->y(), Px(1035 + 315 * (r - 1))) << r << "/" << col;
                EXPECT_LE(row[col]->height(), Px(315)) << r << "/" << col;
            }
        }
        EXPECT_EQ(w.windowTitle(), QString());
        EXPECT_EQ(w.Label1->text(), QStringLiteral("Fixed Wavelengths"));
        EXPECT_EQ(w.OK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(w.Cancel->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(w.Next15->text(), QStringLiteral("&Next 15"));
        EXPECT_EQ(w.Prev15->text(), QStringLiteral("&Prev 15"));
        // The 14 names in their order, in every list.
        for (int i = 1; i <= 30; ++i) {
            // Lists 16 to 30 are filled too, although no page shows them.
            ASSERT_EQ(w.CList_grp[size_t(i)]->count(), 14);
            EXPECT_EQ(w.CList_grp[size_t(i)]->itemText(0), QStringLiteral("Tissue"));
            EXPECT_EQ(w.CList_grp[size_t(i)]->itemText(13), QStringLiteral("Violet"));
        }
        // Enter in a box is "&OK" (the default button): colours 1 and 15
        // share "Tissue", one question, then the commit.
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbYes);
        QTest::keyClick(w.EmWl_grp[3], Qt::Key_Return);
    });
    EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    EXPECT_EQ(Main().ColorsTag(), QStringLiteral("Set"));
}

TEST_F(ColorsTest, ACountOfMinus1Or0ShowsNoRowAndACountAbove30StopsAtColour30)
{
    for (int n : {-1, 0}) {
        SCOPED_TRACE(n);
        KOB1::ResetState();
        FillStartupTables();
        SetConfirmedTable(n);
        EditColors([&](COLORS& w) {
            EXPECT_EQ(w.HeightTwips(), 2250);  // the size of one colour
            EXPECT_EQ(VisibleRows(w), 0);
            EXPECT_FALSE(Visible(w.Next15));
            EXPECT_FALSE(Visible(w.Prev15));
            EXPECT_TRUE(w.rect().contains(w.OK->geometry()));
            EXPECT_GT(w.OK->y(), w.Label8->geometry().bottom());
            // A page turned from outside shows nothing either.
            KOB1::PageOffset = 15;
            // ShowColorPage takes the page from PageOffset, so a caller sets the offset first. The
            // only page starts are 0 and 15; another value such as 7 is put back to 0, and the
            // call must cope with a count that has no rows.
            KOB1::ShowColorPage();
            EXPECT_EQ(VisibleRows(w), 0);
            KOB1::PageOffset = 7;  // no such page: back to the first
            KOB1::ShowColorPage();
            EXPECT_EQ(KOB1::PageOffset, 0);
            EXPECT_EQ(VisibleRows(w), 0);
            // With no colours there is no right answer, but the result is used as a row number, so
            // it has to stay within 1 to 15.
            const Integer row = KOB1::PageToColorRow(30);
            EXPECT_GE(row, 1);
            EXPECT_LE(row, 15);
            // Hiding a button does not stop click() from reaching its handler, so the handlers
            // themselves have to refuse a page that does not exist.
            w.Next15->click();  // hidden; a click from code changes nothing
            w.Prev15->click();
            EXPECT_EQ(KOB1::PageOffset, 0);
            EXPECT_EQ(VisibleRows(w), 0);
            w.OK->click();  // nothing to check: committed without a question
        });
        EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    }

    KOB1::ResetState();
    FillStartupTables();
    SetConfirmedTable(30);
    // Changed after the confirmed table was set up: ColorsBackup holds the colour table without
    // its count, so restoring it does not bring back 30.
    KOB1::CurMethod.NumColors = 31;  // never from a file or a box, but never past the table
    EditColors([](COLORS& w) {
        w.Next15->click();
        EXPECT_EQ(VisibleRows(w), 15);
        EXPECT_EQ(Captions(w, 15), Numbers(16, 30));
        EXPECT_FALSE(w.Next15->isEnabled());
        w.Next15->click();
        EXPECT_EQ(KOB1::PageOffset, 15);
        w.Cancel->click();
    });
}

// ---------------------------------------------------------------- range check

TEST_F(ColorsTest, RangeCheckTurnsThePageMarksTheEntryAndReportsOnlyWhileOpen)
{
    // `colour` is where the bad value goes; `row` and `offset` say where the check must report it.
    // Colour 30 is row 15 at offset 15, colour 16 is row 1 at offset 15, and colour 15 is still
    // row 15 at offset 0.
    struct Case {
        const char* name;
        int n;
        int colour;
        int field;
        Single value;
        Integer row;
        int offset;
        const char* message;
    } cases[] = {
        {"5 colours, emission slit of colour 4", 5, 4, 4, 25, 4, 0, "Answer must be between 2.5 and 20."},
        {"15 colours, colour 15 without turning", 15, 15, 2, 950, 15, 0, "Answer must be between 200 and 900."},
        {"30 colours, colour 30 on page 2", 30, 30, 1, 150, 15, 15, "Answer must be between 200 and 800."},
        {"30 colours, colour 16", 30, 16, 3, 1, 1, 15, "Answer must be between 2.5 and 15."},
        {"20 colours, colour 3 from page 2", 20, 3, 3, -1, 3, 0, "Answer must be between 2.5 and 15."},
    };
    // Returns a reference into the current table, so the same helper plants the bad value and
    // later reads what the check left there.
    auto entry = [](int colour, int field) -> Single& {
        ColorTable& t = KOB1::CurMethod.Colors;
        switch (field) {
        case 1: return t.ExWl[size_t(colour)];
        case 2: return t.EmWl[size_t(colour)];
        case 3: return t.ExSl[size_t(colour)];
        default: return t.EmSl[size_t(colour)];
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silent: the dialog is not open (a method opened from a file).
        KOB1::ResetState();
        FillStartupTables();
        SetConfirmedTable(c.n);
        entry(c.colour, c.field) = c.value;
        // The backup gets the bad value as well. The silent check below overwrites the entry with
        // -1, and the opening in the second half needs the original value back to test the same
        // error again.
        KOB1::ColorsBackup = KOB1::CurMethod.Colors;
        Integer field = 0, row = 0;
        sys.beeps = 0;
        const size_t boxes = sys.history.size();
        // The two arguments are outputs: the field number and the row on the page, not the colour
        // number. Besides the result, the check turns PageOffset to the page of the bad entry and
        // replaces the entry with -1.
        EXPECT_FALSE(KOB1::ValidateColorTable(field, row));
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(KOB1::PageOffset, c.offset);
        EXPECT_EQ(entry(c.colour, c.field), -1);
        EXPECT_EQ(sys.beeps, 0);
        EXPECT_EQ(sys.history.size(), boxes);
        EXPECT_FALSE(Dialog().IsShown());
        EXPECT_EQ(Box(c.field, row)->selectedText(), Box(c.field, row)->text());

        // Open: "&OK" beeps, reports, and gives the box the focus.
        EditColors([&](COLORS& w) {
            EXPECT_EQ(entry(c.colour, c.field), c.value);  // the opening restored the backup
            // Only the case of colour 3 among 20 comes here. Starting on page 2 makes the check
            // turn back to page 1, which it would not need to do from the opening page.
            if (c.n > 15 && c.colour <= 15) {
                w.Next15->click();  // start on the other page
                ASSERT_EQ(KOB1::PageOffset, 15);
            }
            sys.beeps = 0;
            // The callback sees one beep already, so here the beep comes before the box, unlike a
            // rejected emission wavelength, where it follows.
            sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QString::fromLatin1(c.message), vbOKOnly | vbExclamation,
                             vbOK, [&](const auto&) { EXPECT_EQ(sys.beeps, 1); });
            w.OK->click();
            sys.VerifyDone();
            EXPECT_TRUE(w.IsShown());
            EXPECT_EQ(KOB1::PageOffset, c.offset);
            QLineEdit* box = w.FieldBox(c.field, c.row);
            EXPECT_TRUE(box->hasFocus());
            EXPECT_EQ(box->selectedText(), box->text());
            EXPECT_EQ(entry(c.colour, c.field), -1);
            EXPECT_EQ(w.CLabel_grp[size_t(c.row)]->text(), QString::number(c.colour));
            if (c.n > 15) {
                // The paging buttons follow the page the check turned to.
                EXPECT_EQ(w.Prev15->isEnabled(), c.offset == 15);
                EXPECT_EQ(w.Next15->isEnabled(), c.offset == 0);
            }
            w.Cancel->click();
        });
    }
}

TEST_F(ColorsTest, MethodCheck20TurnsThePageToTheBadEntryBeforeItsBox)
{
    // A 17-colour method that passes every other check; colour 17's emission
    // wavelength is out of range.
    MethodRecord& m = KOB1::CurMethod;
    FillPassingMethod(m);
    m.StartSampleNumber = 1;
    m.NumColors = 17;
    m.NumPures = 17;
    // Copies of colour 1 keep the new colours within the ranges of the passing method, so the
    // value planted below is the only wrong entry.
    for (int c = 2; c <= 17; ++c) {
        m.Colors.ExWl[size_t(c)] = m.Colors.ExWl[1];
        m.Colors.EmWl[size_t(c)] = m.Colors.EmWl[1];
        m.Colors.ExSl[size_t(c)] = m.Colors.ExSl[1];
        m.Colors.EmSl[size_t(c)] = m.Colors.EmSl[1];
    }
    // Has to run while all entries are still valid. Planted earlier, the 950 would make this call
    // fail.
    ASSERT_TRUE(CheckColorTable().ok);  // the extremes, as when the method was opened
    m.Colors.EmWl[17] = 950;
    KOB1::NewMethodFlag = True;  // no colour-count question
    Main().SetColorsTag(QStringLiteral("Set"));

    // While the report is up, COLORS (hidden) shows the entry's page with
    // the failed value selected, and the entry is -1.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                     QStringLiteral("Error in wavelength declarations.  Please correct."),
                     vbOKOnly | vbExclamation, vbOK, [](const ScriptedPlatform::Interaction&) {
                         EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[17], -1);
                         EXPECT_EQ(KOB1::PageOffset, 15);
                         EXPECT_FALSE(Dialog().IsShown());
                         // Colour 17 is row 2 of page 2. The box still shows 950 while the table
                         // already holds -1, so the user can see which value was refused.
                         QLineEdit* box = Box(EmWlField, 2);
                         ASSERT_NE(box, nullptr);
                         EXPECT_EQ(box->text(), QStringLiteral("950"));
                         EXPECT_EQ(box->selectedText(), box->text());
                     });
    bool opened = false;
    // After the report the method check opens COLORS modally. The runner records that and cancels
    // the dialog, so the call below can return False.
    Forms::ModalRunnerGuard runner([&](Form& w) {
        if (auto* c = dynamic_cast<COLORS*>(&w)) {
            opened = true;
            c->Cancel->click();
        }
    });
    EXPECT_EQ(Main().ValidateAndSaveMethod(), False);
    sys.VerifyDone();
    EXPECT_TRUE(opened);
    // The range check ran while COLORS was hidden, so it must not beep, although the method check
    // shows a box of its own.
    EXPECT_EQ(sys.beeps, 0);
}

TEST_F(ColorsTest, AnEmptiedSlitIsReportedAtOKWithABeepAndGetsTheFocus)
{
    const struct {
        int field;
        const char* message;
    } cases[] = {{3, "Answer must be between 2.5 and 15."}, {4, "Answer must be between 2.5 and 20."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        KOB1::ResetState();
        FillStartupTables();
        SetConfirmedTable(3);
        EditColors([&](COLORS& w) {
            // Emptying the box stores -1 without a message. The range check at OK is what finds
            // it, since -1 lies below the lower limit of 2.5.
            Type(w.FieldBox(c.field, 2), QString(), true);
            sys.beeps = 0;
            sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QString::fromLatin1(c.message), vbOKOnly | vbExclamation,
                             vbOK);
            w.OK->click();
            EXPECT_EQ(sys.beeps, 1);
            EXPECT_TRUE(w.FieldBox(c.field, 2)->hasFocus());
            // Corrected, the table is committed.
            Type(w.FieldBox(c.field, 2), QStringLiteral("4"));
            w.OK->click();
        });
        EXPECT_FALSE(Forms::IsLoaded<COLORS>());
        // The corrected slit alone is 4; the other slit of colour 2 keeps the 5 or 10 from
        // SetTable.
        EXPECT_EQ(KOB1::ColorsBackup.ExSl[2], c.field == 3 ? 4 : 5);
        EXPECT_EQ(KOB1::ColorsBackup.EmSl[2], c.field == 4 ? 4 : 10);
    }
}

// ---------------------------------------------------------------- duplicates

TEST_F(ColorsTest, TheDuplicateNameQuestionAnsweredYesCommits)
{
    SetConfirmedTable(3);
    // "Not Set" together with a pending backup is the state of a new method: the opening takes the
    // backup from the current table and leaves the boxes empty.
    Main().SetColorsTag(QStringLiteral("Not Set"));
    KOB1::ColorsBackupPending = True;
    for (int i = 1; i <= 3; ++i)
        KOB1::CurMethod.Colors.ColorIdx[size_t(i)] = 4;
    // Declared outside the lambda, so the table as typed can be compared after the dialog has been
    // unloaded.
    MethodRecord typed;
    EditColors([&](COLORS& w) {
        // A new method: the boxes open empty whatever the table holds.
        for (int r = 1; r <= 3; ++r)
            for (int f = 1; f <= 4; ++f)
                EXPECT_EQ(w.FieldBox(f, r)->text(), QString()) << r << "/" << f;
        EXPECT_EQ(w.ListIndex(2), 4);
        // None of the texts that arise while typing, such as 4, 42 and 420, comes within 3 nm of a
        // nominal wavelength. Index 4 therefore stays with all three colours and the three
        // questions are certain.
        const char* rows[3][4] = {{"350", "450", "5", "5"}, {"400", "500", "5", "5"}, {"420", "520", "5", "5"}};
        for (int r = 1; r <= 3; ++r)
            for (int f = 1; f <= 4; ++f)
                Type(w.FieldBox(f, r), QString::fromLatin1(rows[r - 1][f - 1]));
        typed = KOB1::CurMethod;
        for (int q = 0; q < 3; ++q)  // pairs (1,2), (1,3), (2,3)
            sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbYes);
        w.OK->click();
    });
    sys.VerifyDone();
    EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    EXPECT_EQ(KOB1::ColorsFormActive, False);
    EXPECT_EQ(Main().ColorsTag(), QStringLiteral("Set"));
    EXPECT_EQ(KOB1::ColorsBackup, KOB1::CurMethod.Colors);
    EXPECT_EQ(KOB1::CurMethod.Colors, typed.Colors);
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[3], 420);
    // Colours 4 to 30 still hold 304 nm and up from SetTable, so a minimum of 350 also shows that
    // the extremes cover just the three colours in use.
    EXPECT_DOUBLE_EQ(KOB1::MinExWl, 350);
    EXPECT_DOUBLE_EQ(KOB1::MaxEmWl, 520);
}

TEST_F(ColorsTest, TheDuplicateNameQuestionAnsweredNoKeepsTheDialogOnTheFirstColoursList)
{
    // Colours 2 and 3 share a name: one question, No.
    SetConfirmedTable(3);
    // Colour 2 already has index 1 from SetTable, so this makes (2, 3) the only pair.
    KOB1::CurMethod.Colors.ColorIdx[3] = 1;
    KOB1::ColorsBackup = KOB1::CurMethod.Colors;
    const ColorTable backup = KOB1::ColorsBackup;
    Main().SetColorsTag(QStringLiteral("Not Set"));
    KOB1::CurMethod.MethodFromFile = True;  // the boxes show the table
    EditColors([&](COLORS& w) {
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbNo);
        w.OK->click();
        sys.VerifyDone();
        EXPECT_TRUE(w.IsShown());
        EXPECT_TRUE(w.CList_grp[2]->hasFocus());
        EXPECT_EQ(KOB1::ColorsFormActive, True);
        // Two colours without a choice count as the same colour.
        w.SetListIndex(2, 5);
        w.SetListIndex(1, -1);
        w.SetListIndex(3, -1);
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbNo);
        w.OK->click();
        sys.VerifyDone();
        EXPECT_TRUE(w.CList_grp[1]->hasFocus());
        // OK writes the list choices to the table before it asks, so the -1 is there even though
        // the answer was No. Tag and backup change only with a commit, as the checks after the
        // dialog show.
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[1], -1);
        w.Cancel->click();
    });
    EXPECT_EQ(Main().ColorsTag(), QStringLiteral("Not Set"));
    EXPECT_EQ(KOB1::ColorsBackup, backup);

    // 16 colours: the pair (15, 16) found while page 2 is shown; No turns
    // back to page 1 and focuses the list of colour 15.
    KOB1::ResetState();
    FillStartupTables();
    SetConfirmedTable(16);
    // Colours 1 to 14 have different names, so these two without a choice give exactly one
    // question.
    KOB1::CurMethod.Colors.ColorIdx[15] = -1;
    KOB1::CurMethod.Colors.ColorIdx[16] = -1;
    KOB1::ColorsBackup = KOB1::CurMethod.Colors;
    EditColors([&](COLORS& w) {
        w.Next15->click();
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbNo);
        w.OK->click();
        sys.VerifyDone();
        EXPECT_EQ(KOB1::PageOffset, 0);
        EXPECT_TRUE(w.CList_grp[15]->hasFocus());
        EXPECT_FALSE(w.Prev15->isEnabled());
        EXPECT_TRUE(w.Next15->isEnabled());
        // Naming colour 15 on page 1 ends the questions.
        w.CList_grp[15]->setCurrentIndex(0);
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbYes);  // (1, 15)
        w.OK->click();
    });
    EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[15], 0);
    // Colour 16 keeps its -1: OK on page 2 stores an empty choice as it is. Leaving that page with
    // "&Prev 15" would have made it 0.
    EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[16], -1);
}

TEST_F(ColorsTest, ListChoicesAreStoredWhenAPageIsLeft)
{
    SetConfirmedTable(17);
    EditColors([&](COLORS& w) {
        w.CList_grp[2]->setCurrentIndex(9);
        // Clears the choice and then the text, because a name left in the edit field would count
        // as a choice.
        w.CList_grp[3]->setCurrentIndex(-1);
        w.CList_grp[3]->setEditText(QString());
        // A name typed whole is that name, not a longer one it begins
        // ("Yellow-Green" comes before "Yellow" in the list).
        ASSERT_TRUE(MoveFocus(w.CList_grp[4]));
        w.CList_grp[4]->lineEdit()->selectAll();
        QTest::keyClicks(w.CList_grp[4], QStringLiteral("Yellow"));
        QTest::keyClick(w.CList_grp[4], Qt::Key_Tab);
        EXPECT_EQ(w.CList_grp[4]->currentText(), QStringLiteral("Yellow"));
        EXPECT_EQ(w.ListIndex(4), 5);
        w.Next15->click();
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[2], 9);
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[3], -1);  // leaving page 1: -1
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[4], 5);
        // A name typed into the text field counts as that name.
        w.CList_grp[1]->setEditText(QStringLiteral("carmine"));
        // Upper and lower case do not matter: the typed "carmine" finds entry 9. This is row 1 of
        // page 2, so it is stored for colour 16.
        EXPECT_EQ(w.ListIndex(1), 9);
        w.CList_grp[2]->setEditText(QString());
        w.Prev15->click();
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[16], 9);
        // An empty choice is stored differently by the two buttons: "&Next 15" writes -1 for
        // colour 3, "&Prev 15" writes 0 for colour 17. A change to one handler must not be carried
        // over to the other.
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[17], 0);  // leaving page 2: "Tissue"
        EXPECT_EQ(w.ListIndex(2), 9);
        EXPECT_EQ(w.ListIndex(3), -1);
        w.Cancel->click();
    });
}

// ---------------------------------------------------------------- backup and restore

TEST_F(ColorsTest, EachOpeningRestoresTheLastConfirmedTableAndStartsOnPage1)
{
    SetConfirmedTable(20);
    // A silent range check left -1 in an entry, and the page turned.
    KOB1::CurMethod.Colors.ExWl[18] = 100;
    // The backup has to hold the 100 before the check turns the current entry into -1; the opening
    // is then seen to bring the 100 back.
    KOB1::ColorsBackup = KOB1::CurMethod.Colors;
    EXPECT_FALSE(KOB1::ValidateColorTable());
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[18], -1);
    EXPECT_EQ(KOB1::PageOffset, 15);
    // Check 20 of the method checks shows COLORS as it is.
    EditColors(
        [](COLORS& w) {
            EXPECT_EQ(KOB1::PageOffset, 0);
            EXPECT_EQ(Captions(w, 15), Numbers(1, 15));
            EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[18], 100);
            EXPECT_EQ(KOB1::ColorsFormActive, True);
            EXPECT_TRUE(w.ExWl_grp[1]->hasFocus());
            Type(w.ExWl_grp[1], QStringLiteral("555"), true);
            w.Cancel->click();
        },
        false);
    EXPECT_EQ(KOB1::ColorsFormActive, False);
    // Typing 555 also changes the name, since it lies within 3 nm of 554. Comparing whole tables
    // shows that Cancel takes back the name along with the wavelength.
    EXPECT_EQ(KOB1::CurMethod.Colors, KOB1::ColorsBackup);
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[1], 301);

    // The close box discards like "&Cancel".
    EditColors([](COLORS& w) {
        Type(w.EmWl_grp[4], QStringLiteral("777"), true);
        EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[4], 777);
        w.close();
    });
    EXPECT_FALSE(Forms::IsLoaded<COLORS>());
    EXPECT_EQ(KOB1::ColorsFormActive, False);
    EXPECT_EQ(KOB1::CurMethod.Colors.EmWl[4], 404);
}

TEST_F(ColorsTest, CancelOfAMethodReadFromAFileRestoresTheFilesTable)
{
    // "&Edit Method File" as the main window does it.
    WriteBytes(folder_.File(QStringLiteral("METHODS/A.MTH")), Fixture(QStringLiteral("methods/fixed_cuvette.mth")));
    KOB1::Prefs.MethodsDir = folder_.File(QStringLiteral("METHODS"));
    KOB1::CurMethod.Colors.ExWl[4] = 999;  // beyond the file's 3 colours: the file does not touch it
    ASSERT_TRUE(ReadMethodFile(folder_.File(QStringLiteral("METHODS/A.MTH"))));
    KOB1::CurMethod.MethodFromFile = True;
    // FileMethod is the copy that Cancel returns to while MethodFromFile is True. It is separate
    // from ColorsBackup, which moves on with each OK.
    KOB1::FileMethod = KOB1::CurMethod;
    KOB1::ColorsBackupPending = True;
    const ColorTable file = KOB1::FileMethod.Colors;
    ASSERT_EQ(file.ExWl[3], 340);
    ASSERT_EQ(file.ColorIdx[3], -1);

    EditColors([&](COLORS& w) {
        // The backup equals the file's table, with -1 for colour 3, although the current table
        // already holds 0. It must therefore be taken before the boxes are filled, because filling
        // in 340 selects the name.
        EXPECT_EQ(KOB1::ColorsBackup, file);
        // The boxes show the file's entries; 340 nm names colour 3 "Tissue".
        EXPECT_EQ(w.ExWl_grp[2]->text(), QStringLiteral("397.5"));
        EXPECT_EQ(w.EmWl_grp[3]->text(), QStringLiteral("380.5"));
        EXPECT_EQ(w.ListIndex(1), 3);
        EXPECT_EQ(w.ListIndex(3), 0);
        EXPECT_EQ(KOB1::CurMethod.Colors.ColorIdx[3], 0);
        // 490 is the lower edge of the band around 493, which is still included and gives index 4.
        Type(w.ExWl_grp[1], QStringLiteral("490"), true);  // "Yellow-Green"
        EXPECT_EQ(w.ListIndex(1), 4);
        // Colours 2 and 3 are both "Tissue" now.
        sys.ExpectMsgBox(QStringLiteral("Color Declaration Problem"), kSameColor, vbYesNo, vbYes);
        w.OK->click();
    });
    ASSERT_FALSE(Forms::IsLoaded<COLORS>());
    EXPECT_EQ(KOB1::ColorsBackup.ExWl[1], 490);
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[1], 490);

    EditColors([&](COLORS& w) {
        EXPECT_EQ(w.ExWl_grp[1]->text(), QStringLiteral("490"));  // the confirmed table
        Type(w.EmSl_grp[2], QStringLiteral("12"), true);
        w.Cancel->click();
    });
    // Cancel takes back more than this session's edit: the 490 confirmed before is gone from the
    // current table as well, while ColorsBackup still has it.
    EXPECT_EQ(KOB1::CurMethod.Colors, file);  // the file's table, not the confirmed one
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[4], 999);

    // A method that did not come from a file returns to the backup instead.
    KOB1::CurMethod.MethodFromFile = False;
    EditColors([](COLORS& w) {
        Type(w.ExWl_grp[1], QStringLiteral("300"), true);
        w.Cancel->click();
    });
    EXPECT_EQ(KOB1::CurMethod.Colors, KOB1::ColorsBackup);
    EXPECT_EQ(KOB1::CurMethod.Colors.ExWl[1], 490);
}

TEST_F(ColorsTest, TheFirstOpeningOfANewMethodTakesTheBackup)
{
    // A method opened from a file was checked silently: the check wrote a
    // page of that table into the hidden dialog.
    SetTable(20);
    KOB1::CurMethod.Colors.EmWl[17] = 950;
    EXPECT_FALSE(KOB1::ValidateColorTable());
    // The check for colour 17 filled the hidden boxes with page 2, so row 1 holds colour 16 and
    // its 316 nm.
    ASSERT_EQ(Dialog().ExWl_grp[1]->text(), QStringLiteral("316"));
    // Then "&New Method File".
    SetTable(2);
    Main().SetColorsTag(QStringLiteral("Not Set"));
    KOB1::ColorsBackupPending = True;
    const ColorTable defaults = KOB1::CurMethod.Colors;
    EditColors([&](COLORS& w) {
        EXPECT_EQ(KOB1::ColorsBackupPending, False);
        EXPECT_EQ(KOB1::ColorsBackup, defaults);
        // All 15 rows are checked, not just the two in use: the old table had filled rows that are
        // hidden now, and their text must be gone too.
        for (int r = 1; r <= 15; ++r)
            for (int f = 1; f <= 4; ++f)
                EXPECT_EQ(w.FieldBox(f, r)->text(), QString()) << r << "/" << f;
        EXPECT_EQ(Captions(w, 2), Numbers(1, 2));
        EXPECT_EQ(VisibleRows(w), 2);
        Type(w.ExWl_grp[1], QStringLiteral("480"));
        w.Cancel->click();
    });
    EXPECT_EQ(KOB1::CurMethod.Colors, defaults);
    // The next opening restores from the backup, boxes still empty.
    KOB1::CurMethod.Colors.ExSl[2] = 42;
    EditColors([&](COLORS& w) {
        EXPECT_EQ(KOB1::CurMethod.Colors, defaults);
        EXPECT_EQ(w.ExSl_grp[2]->text(), QString());
        w.Cancel->click();
    });
}

}  // namespace
