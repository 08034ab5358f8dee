// The window-free half of the keystroke checks (see entry_checks.h).
#include "core/entry_checks.h"

#include "core/numtext.h"

namespace kobrix {

namespace {

// The convert step says whether T can hold the parsed number, and its result goes into a local
// first, so a refused number leaves the field untouched. Text that does not parse overwrites the
// field with the sentinel, and the result then tells empty from unreadable text.
template <class T, class Convert>
EntryStore Store(const QString& text, T& field, T sentinel, Convert convert)
{
    double v = 0;
    if (ParseNumber(text, v)) {
        T converted{};
        if (!convert(v, converted))
            return EntryStore::Kept;
        field = converted;
        return EntryStore::Stored;
    }
    field = sentinel;
    return text.isEmpty() ? EntryStore::Empty : EntryStore::NotNumber;
}

}  // namespace

EntryStore StoreSingleEntry(const QString& text, Single& field, Single sentinel)
{
    return Store(text, field, sentinel, [](double v, Single& out) { return ToSingle(v, out); });
}

EntryStore StoreWholeEntry(const QString& text, Integer& field, Integer sentinel)
{
    return Store(text, field, sentinel, [](double v, Integer& out) { return ToInteger(v, out); });
}

}  // namespace kobrix
