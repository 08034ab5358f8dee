#pragma once
// The forms layer's entry boxes: the keystroke checks of the text boxes whose
// change handler stores the box's value into its field at once.
//
// THE STORE
//   A change handler starts with the store and then applies the box's own
//   rules to the stored value:
//       void KOB::RdTime_Box_Change() { SingleBox(RdTime_Box, CurMethod.ReadTime, 0); }
//       if (IsNumberEntry(WholeBox(Box, field, -1, EntryRule(kEntryNonNumeric).Beep())))
//           ...range rules on `field`...
//   SingleBox and WholeBox (a 16-bit whole number, halves to the even
//   neighbour) store a number into the field; a number the field cannot hold
//   is not stored and the field keeps its value (EntryStore::Kept); an empty
//   text stores the sentinel silently (EntryRule::EmptyTold() reports it like
//   other text); any other text stores the sentinel and is reported: the rule's
//   message in an OK box with the exclamation icon and the title "KOBRIX
//   ERROR" (after a beep with Beep()), then the box's whole text selected
//   (unless NoSelect()). The result tells the handler which case it was
//   (core/entry_checks.h).
//
// REPORTS AND CORRECTIONS
//   EntryErrorBox(text)          the OK box above
//   SelectAllText(box)           selection from 0 over the whole text; the
//                                focus stays where it is
//   RejectEntry(box, message)    the box, then the text selected
//   CorrectBox(box, field, Correction(message, text))
//                                a range rule's correction, in this order:
//                                a beep (BeepFirst()), the message (unless
//                                empty), the field set (FieldBefore(v)), the
//                                text written into the box (which runs its
//                                handler nested, as every value written from
//                                code does, and so stores the text's value),
//                                a beep (BeepAfter()), the field set
//                                (FieldAfter(v)), the whole text selected
//                                (unless NoSelect()); for example
//       CorrectBox(SampleVolume, s.SampleVolume,
//                  Correction(message, "1").BeepAfter().FieldAfter(1));
//   A correction that would write a text this box was already given by a
//   correction further out in the same nested run is not made at all (no
//   message, nothing written): two rules of a box that undo each other's
//   corrections end after one round instead of running on forever, each
//   message shown once.
#include <QString>
#include <optional>
#include <utility>

#include "core/entry_checks.h"

class QLineEdit;

namespace kobrix {

struct EntryRule {
    explicit EntryRule(const char* message = kEntryNumeric) : notNumber(QString::fromLatin1(message)) {}
    EntryRule& Beep()
    {
        beep = true;
        return *this;
    }
    EntryRule& NoSelect()
    {
        select = false;
        return *this;
    }
    EntryRule& EmptyTold()
    {
        emptyTold = true;
        return *this;
    }
    QString notNumber;
    bool beep = false;
    bool select = true;
    bool emptyTold = false;
};

EntryStore SingleBox(QLineEdit* box, Single& field, Single sentinel, const EntryRule& rule = EntryRule());
EntryStore WholeBox(QLineEdit* box, Integer& field, Integer sentinel, const EntryRule& rule = EntryRule());

struct Correction {
    Correction(QString message, QString boxText) : message(std::move(message)), boxText(std::move(boxText)) {}
    Correction& BeepFirst()
    {
        beepFirst = true;
        return *this;
    }
    Correction& BeepAfter()
    {
        beepAfter = true;
        return *this;
    }
    Correction& FieldBefore(Integer value)
    {
        before = value;
        return *this;
    }
    Correction& FieldAfter(Integer value)
    {
        after = value;
        return *this;
    }
    Correction& NoSelect()
    {
        select = false;
        return *this;
    }
    QString message;
    QString boxText;
    std::optional<Integer> before;
    std::optional<Integer> after;
    bool beepFirst = false;
    bool beepAfter = false;
    bool select = true;
};

void CorrectBox(QLineEdit* box, Integer& field, const Correction& c);

void EntryErrorBox(const QString& text);
void SelectAllText(QLineEdit* box);
void RejectEntry(QLineEdit* box, const QString& message);

}  // namespace kobrix
