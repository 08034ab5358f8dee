#pragma once
// The window-free half of the entry boxes' keystroke checks: what the text of
// a box holds after a keystroke and what is stored from it. The boxes
// themselves (messages, selection, corrections) are core/entry_boxes.h.
#include <QString>

#include "core/types.h"

namespace kobrix {

// Messages several windows' boxes share.
inline constexpr const char* kEntryNumeric = "Answer must be numeric.  Please try again.";
inline constexpr const char* kEntryNonNumeric = "Non-numeric entry.  Please try again.";
inline constexpr const char* kEntryPositiveInteger = "Answer must be a positive integer.  Please try again.";

// What a keystroke left in a box, and what became of the field.
enum class EntryStore {
    Stored,     // a number, now in the field
    Kept,       // a number the field cannot hold: the field keeps its value
    Empty,      // no text: the field holds the sentinel
    NotNumber,  // any other text: the field holds the sentinel
};

// A number in the text (stored or kept): the box's range rules run next.
inline bool IsNumberEntry(EntryStore s) { return s == EntryStore::Stored || s == EntryStore::Kept; }

// A box holding a Single: a number is stored as it is.
EntryStore StoreSingleEntry(const QString& text, Single& field, Single sentinel);
// A box holding a 16-bit whole number: a number is rounded to the nearest
// whole one, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
EntryStore StoreWholeEntry(const QString& text, Integer& field, Integer sentinel);

}  // namespace kobrix
