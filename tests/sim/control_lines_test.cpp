/*
 * Feeds text to takeControlLines in pieces, the unfinished remainder carried between calls in the
 * caller's string, and checks which whole lines come out and when an overlong remainder is thrown
 * away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control_lines.h"

namespace sim {
namespace {

using Lines = std::vector<std::string>;

TEST(ControlLines, LinesAreTakenWholeWhateverPiecesTheyCameIn)
{
    std::string pending;
    EXPECT_EQ(takeControlLines(pending, "temp 01 0 0 2"), Lines{});
    EXPECT_EQ(takeControlLines(pending, "1.5\nsilence 02\nwa"), (Lines{"temp 01 0 0 21.5", "silence 02"}));
    EXPECT_EQ(pending, "wa");
    EXPECT_EQ(takeControlLines(pending, "ke 02\n\n"), (Lines{"wake 02", ""}));
    EXPECT_EQ(pending, "");
}

TEST(ControlLines, AnUnfinishedLinePastTheLimitIsDropped)
{
    std::string pending;
    EXPECT_EQ(takeControlLines(pending, std::string(kControlPendingLimit, 'x')), Lines{});
    EXPECT_EQ(pending.size(), kControlPendingLimit);
    // A remainder of exactly the limit is kept; one more byte without a newline empties it.
    EXPECT_EQ(takeControlLines(pending, "y"), Lines{});
    EXPECT_EQ(pending, "");
    EXPECT_EQ(takeControlLines(pending, "quit\n"), Lines{"quit"});
}

}  // namespace
}  // namespace sim
