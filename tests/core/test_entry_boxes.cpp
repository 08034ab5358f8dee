// The entry boxes' keystroke checks: the reports of a text that is no
// number, range corrections that rewrite the box (running its handler
// nested), reports that correct nothing, and corrections that would undo
// each other ending after one round.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <functional>

#include "core/entry_boxes.h"
#include "support/scripted_platform.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

const QString kError = QStringLiteral("KOBRIX ERROR");
const int kOkExcl = vbOKOnly | vbExclamation;

// A box whose change handler is the test's, connected as windows connect
// theirs (the handler runs nested when code writes the box).
struct Box {
    QLineEdit edit;
    std::function<void()> handler;
    int runs = 0;
    Box()
    {
        QObject::connect(&edit, &QLineEdit::textChanged, [this] {
            ++runs;
            if (handler)
                handler();
        });
    }
    bool AllSelected() const { return edit.selectionStart() == 0 && edit.selectedText() == edit.text(); }
};

}  // namespace

TEST(EntryBoxTest, TextThatIsNoNumberIsReportedAsTheRuleSaysAndAnEmptyBoxIsSilent)
{
    ScriptedPlatform sys;
    struct Row {
        const char* name;
        EntryRule rule;
        const char* text;
        int beeps;
        bool selected;
        bool told;
    };
    const Row rows[] = {
        {"numeric message, selected", EntryRule(), "abc", 0, true, true},
        {"beep first", EntryRule(kEntryNonNumeric).Beep(), "abc", 1, true, true},
        {"nothing selected", EntryRule("Answer must be numeric.").NoSelect(), "abc", 0, false, true},
        {"empty is silent", EntryRule(kEntryNonNumeric).Beep(), "", 0, false, false},
        {"empty told", EntryRule().EmptyTold(), "", 0, false, true},  // nothing to select
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Box box;
        box.edit.setText(QStringLiteral("seed"));
        Integer field = 9;
        box.handler = [&] { WholeBox(&box.edit, field, -1, r.rule); };
        const int beepsBefore = sys.beeps;
        if (r.told)
            sys.ExpectMsgBox(kError, r.rule.notNumber, kOkExcl, vbOK,
                             [&](const auto&) { EXPECT_EQ(sys.beeps - beepsBefore, r.beeps) << "beep first"; });
        box.edit.setText(QString::fromLatin1(r.text));
        sys.VerifyDone();
        EXPECT_EQ(field, -1);
        EXPECT_EQ(sys.beeps - beepsBefore, r.beeps);
        EXPECT_EQ(box.AllSelected() && r.told, r.selected);
        EXPECT_EQ(box.edit.text(), QString::fromLatin1(r.text));  // the keystroke itself stays
    }
}

// A volume box kept in 1..10000: message, box "1" (its handler runs nested
// and stores 1), beep, field 1, text selected; and a frequency box that
// reports a value out of range but keeps it.
TEST(EntryBoxTest, AnOutOfRangeValueIsReplacedByTheCorrectedOneAndAFrequencyOnlyReported)
{
    ScriptedPlatform sys;
    Integer volume = 750;
    Integer steps = 0;
    Box vol;
    vol.handler = [&] {
        if (IsNumberEntry(WholeBox(&vol.edit, volume, -1, EntryRule(kEntryNonNumeric).Beep()))) {
            if (volume < 1 || volume > 10000)
                CorrectBox(&vol.edit, volume,
                           Correction(QStringLiteral("Answer must be in range of 1 - 10000. Please try again."),
                                      QStringLiteral("1"))
                               .BeepAfter()
                               .FieldAfter(1));
            steps = Integer(volume * 3 / 10);
        }
    };
    sys.ExpectMsgBox(kError, QStringLiteral("Answer must be in range of 1 - 10000. Please try again."), kOkExcl, vbOK,
                     [&](const auto&) { EXPECT_EQ(sys.beeps, 0); });
    vol.edit.setText(QStringLiteral("20000"));
    sys.VerifyDone();
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(vol.edit.text(), QStringLiteral("1"));
    EXPECT_TRUE(vol.AllSelected());
    EXPECT_EQ(sys.beeps, 1);
    EXPECT_EQ(vol.runs, 2);  // the keystroke and the nested run for "1"
    EXPECT_EQ(steps, 0);

    vol.edit.setText(QStringLiteral("750"));
    EXPECT_EQ(volume, 750);
    EXPECT_EQ(steps, 225);

    Integer freq = 50;
    Box fr;
    fr.handler = [&] {
        if (IsNumberEntry(WholeBox(&fr.edit, freq, -1, EntryRule())) && (freq < 0 || freq > 95))
            EntryErrorBox(QStringLiteral("Answer must be between 0 and 95. Please try again."));
    };
    sys.ExpectMsgBox(kError, QStringLiteral("Answer must be between 0 and 95. Please try again."), kOkExcl, vbOK);
    fr.edit.setText(QStringLiteral("100"));
    sys.VerifyDone();
    EXPECT_EQ(freq, 100);
    EXPECT_EQ(fr.edit.text(), QStringLiteral("100"));
    EXPECT_FALSE(fr.edit.hasSelectedText());
}

// Tube rules in the manner of a standard that must avoid the blank's tube
// and stay in 1..max: a correction's nested run applies the other rules to
// the corrected value, and two rules that would undo each other stop after
// one round with each message shown once.
TEST(EntryBoxTest, NestedCorrectionsRunTheOtherRulesAndAnExchangeOfCorrectionsEnds)
{
    ScriptedPlatform sys;
    Integer blank = 2;
    Integer standard = 1;
    Box box;
    const QString range = QStringLiteral("Answer must be between 1 and 96.");
    const QString same = QStringLiteral("You have the Standards and Blanks coming from the same tube.");
    box.handler = [&] {
        if (!IsNumberEntry(WholeBox(&box.edit, standard, -1, EntryRule(kEntryNonNumeric).Beep())))
            return;
        if (standard < 1 || standard > 96)
            CorrectBox(&box.edit, standard, Correction(range, QStringLiteral("1")).BeepFirst().NoSelect());
        if (standard == blank)
            CorrectBox(&box.edit, standard,
                       Correction(same, QString::number(standard - 1)).BeepFirst().FieldBefore(standard - 1).NoSelect());
        SelectAllText(&box.edit);
    };

    // 200 becomes 1 and stays 1: the blank is in tube 2.
    sys.ExpectMsgBox(kError, range, kOkExcl, vbOK);
    box.edit.setText(QStringLiteral("200"));
    sys.VerifyDone();
    EXPECT_EQ(standard, 1);
    EXPECT_EQ(box.edit.text(), QStringLiteral("1"));

    // With the blank in tube 1 the two rules undo each other (1 -> 0 -> 1 ...):
    // each message once, and the handler ends.
    blank = 1;
    box.edit.setText(QStringLiteral("5"));
    sys.ExpectMsgBox(kError, same, kOkExcl, vbOK);
    sys.ExpectMsgBox(kError, range, kOkExcl, vbOK);
    const int runsBefore = box.runs;
    box.edit.setText(QStringLiteral("1"));
    sys.VerifyDone();
    EXPECT_LE(box.runs - runsBefore, 3);
    EXPECT_TRUE(box.AllSelected());

    // The next keystroke corrects again as usual.
    sys.ExpectMsgBox(kError, range, kOkExcl, vbOK);
    sys.ExpectMsgBox(kError, same, kOkExcl, vbOK);
    box.edit.setText(QStringLiteral("0"));
    sys.VerifyDone();
}
