// The entry boxes' keystroke checks (see entry_boxes.h).
#include "core/entry_boxes.h"

#include <QLineEdit>
#include <map>
#include <set>

#include "core/platform.h"

namespace kobrix {

void EntryErrorBox(const QString& text) { Sys().MsgBox(text, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR")); }

void SelectAllText(QLineEdit* box) { box->setSelection(0, int(box->text().size())); }

void RejectEntry(QLineEdit* box, const QString& message)
{
    EntryErrorBox(message);
    SelectAllText(box);
}

namespace {

// A store's report of a text that is no number (or of an empty one, when
// the rule says so).
void TellNotNumber(QLineEdit* box, EntryStore s, const EntryRule& rule)
{
    if (s == EntryStore::NotNumber || (s == EntryStore::Empty && rule.emptyTold)) {
        if (rule.beep)
            Sys().Beep();
        EntryErrorBox(rule.notNumber);
        if (rule.select)
            SelectAllText(box);
    }
}

// The texts corrections have written into each box during the nested run
// going on, so that a correction undoing an outer one is not made again.
struct CorrectionRun {
    int depth = 0;
    std::set<QString> written;
};
std::map<const QLineEdit*, CorrectionRun> runs;

}  // namespace

EntryStore SingleBox(QLineEdit* box, Single& field, Single sentinel, const EntryRule& rule)
{
    const EntryStore s = StoreSingleEntry(box->text(), field, sentinel);
    TellNotNumber(box, s, rule);
    return s;
}

EntryStore WholeBox(QLineEdit* box, Integer& field, Integer sentinel, const EntryRule& rule)
{
    const EntryStore s = StoreWholeEntry(box->text(), field, sentinel);
    TellNotNumber(box, s, rule);
    return s;
}

void CorrectBox(QLineEdit* box, Integer& field, const Correction& c)
{
    CorrectionRun& run = runs[box];  // std::map: the reference outlives nested inserts
    if (run.written.count(c.boxText))
        return;
    ++run.depth;
    run.written.insert(c.boxText);
    if (c.beepFirst)
        Sys().Beep();
    if (!c.message.isEmpty())
        EntryErrorBox(c.message);
    if (c.before)
        field = *c.before;
    box->setText(c.boxText);
    if (c.beepAfter)
        Sys().Beep();
    if (c.after)
        field = *c.after;
    if (c.select)
        SelectAllText(box);
    if (--run.depth == 0)
        runs.erase(box);
}

}  // namespace kobrix
