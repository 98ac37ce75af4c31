// rxqctl search's progress bar: its line, and where it is drawn.
#include <gtest/gtest.h>

#include "ctl/search_command.h"

namespace rxq::ctl {
namespace {

TEST(SearchBar, LineShowsAddressFoundCellsAndTimeLeft)
{
    // The time is in milliseconds and rounds up, so 30001 shows 31 s. The bar has 20 cells and
    // counts the current address as done: 7FH is 128 of 256 addresses, and 09H with the last
    // address 13H is 10 of 20, both ten cells.
    EXPECT_EQ(searchBarLine(0x00, 0, 62000), "search address 00H, found 00 [....................] about 62 s left");
    EXPECT_EQ(searchBarLine(0x7F, 3, 30001), "search address 7FH, found 03 [##########..........] about 31 s left");
    EXPECT_EQ(searchBarLine(0xFF, 11, 0), "search address FFH, found 11 [####################] about 0 s left");
    EXPECT_EQ(searchBarLine(0x09, 1, 5000, 0x13), "search address 09H, found 01 [##########..........] about 5 s left")
        << "--last 13: the bar is the way to there";
}

TEST(SearchBar, OnlyOnATerminalAndOnlyForThePlainTable)
{
    // The first flag must be set and the other two clear; each further line changes just one of
    // them.
    EXPECT_TRUE(showSearchBar(true, false, false));
    EXPECT_FALSE(showSearchBar(false, false, false));
    EXPECT_FALSE(showSearchBar(true, true, false));
    EXPECT_FALSE(showSearchBar(true, false, true));
}

}  // namespace
}  // namespace rxq::ctl
