/*
 * Checks that a virtual clock ignores steps of zero or less: from 1000, steps of 70 and 30 give
 * 1100, and listeners hear just those two.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(VirtualClock, MovesOnlyWhenSleptOrAdvanced)
{
    platform::VirtualClock clock(1000);
    std::vector<int64_t> seen;
    clock.onAdvance([&](int64_t now) { seen.push_back(now); });
    EXPECT_EQ(clock.nowMs(), 1000);
    clock.sleepMs(70);
    clock.sleepMs(0);
    clock.advance(-5);
    clock.advance(30);
    EXPECT_EQ(clock.nowMs(), 1100);
    EXPECT_EQ(clock.slept(), 100);
    EXPECT_EQ(seen, (std::vector<int64_t>{1070, 1100}));
}
