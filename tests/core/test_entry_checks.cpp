// The window-free half of the keystroke checks: what a box's text stores.
#include <gtest/gtest.h>

#include "core/entry_checks.h"

using namespace kobrix;

struct StoreCase {
    const char* name;
    const char* text;
    EntryStore store;
    // Kept leaves the starting 77, while Empty and NotNumber write -1, so the field alone tells
    // them apart.
    Integer whole;  // the field afterwards, starting from 77, sentinel -1
};

class WholeEntryTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(WholeEntryTest, TheTextStoresANumberHalvesToEvenOrTheSentinel)
{
    Integer field = 77;
    // The store result and the field are checked separately, since callers act on both.
    EXPECT_EQ(StoreWholeEntry(QString::fromLatin1(GetParam().text), field, -1), GetParam().store);
    EXPECT_EQ(field, GetParam().whole);
}

// Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. 40000 is a number but exceeds
// 32767, the largest 16-bit value, so the field is left alone instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeEntryTest,
    ::testing::Values(StoreCase{"HalfGoesDownToEven", "2.5", EntryStore::Stored, 2},
                      StoreCase{"HalfGoesUpToEven", "3.5", EntryStore::Stored, 4},
                      StoreCase{"FractionRounds", "12.7", EntryStore::Stored, 13},
                      StoreCase{"BlanksSignExponent", " -1e2 ", EntryStore::Stored, -100},
                      StoreCase{"BeyondSixteenBitsIsKept", "40000", EntryStore::Kept, 77},
                      StoreCase{"EmptyStoresTheSentinel", "", EntryStore::Empty, -1},
                      StoreCase{"ALoneMinusIsNoNumber", "-", EntryStore::NotNumber, -1},
                      StoreCase{"TextIsNoNumber", "12a", EntryStore::NotNumber, -1}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(SingleEntryTest, ANumberIsStoredAsItIsAndOneBeyondASingleIsKept)
{
    Single field = 5;
    EXPECT_EQ(StoreSingleEntry(QStringLiteral("397.5"), field, 0), EntryStore::Stored);
    EXPECT_EQ(field, 397.5f);
    // 1e39 is above the largest Single, about 3.4e38, so the earlier 397.5 stays.
    EXPECT_EQ(StoreSingleEntry(QStringLiteral("1e39"), field, 0), EntryStore::Kept);
    EXPECT_EQ(field, 397.5f);
    EXPECT_EQ(StoreSingleEntry(QStringLiteral("x"), field, 0), EntryStore::NotNumber);
    EXPECT_EQ(field, 0);
    // A kept entry counts as a number, so a handler goes on to its range checks with the old field
    // value; an empty one stops it.
    EXPECT_TRUE(IsNumberEntry(EntryStore::Kept));
    EXPECT_FALSE(IsNumberEntry(EntryStore::Empty));
}
