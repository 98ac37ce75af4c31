// The scroll-bar rules of the curve settings and the period floor.
#include <gtest/gtest.h>

#include "realtime/curve_scroll.h"

namespace rxq {
namespace {

using ui::ScrollCode;

// Takes the step as a callable, so the scroll calls below run as often as needed to hit a limit.
void repeat(int n, auto step)
{
    for (int i = 0; i < n; ++i)
        step();
}

TEST(CurveScroll, TheRangeNeverShrinksBelowOneIncrement)
{
    CurveSettings s;
    // LineUp raises a value here. The start climbs toward the end and stops one increment short of
    // it, however often the step is repeated.
    repeat(100, [&] { scrollRangeStart(s.tempStart, s.tempEnd, s.tempLowLimit, s.tempIncrement, ScrollCode::LineUp); });
    EXPECT_EQ(s.tempStart, 34.5f);
    // Back to the defaults; otherwise the start raised above would decide where the end can stop.
    s = {};
    repeat(100, [&] { scrollRangeEnd(s.tempStart, s.tempEnd, s.tempHighLimit, s.tempIncrement, ScrollCode::LineDown); });
    EXPECT_EQ(s.tempEnd, 15.5f);
}

TEST(CurveScroll, LimitsOfBothRanges)
{
    CurveSettings s;
    // 500 steps are more than either range needs, so the values end on the limits and not on the
    // way there.
    repeat(500, [&] { scrollRangeStart(s.tempStart, s.tempEnd, s.tempLowLimit, s.tempIncrement, ScrollCode::LineDown); });
    repeat(500, [&] { scrollRangeEnd(s.tempStart, s.tempEnd, s.tempHighLimit, s.tempIncrement, ScrollCode::LineUp); });
    repeat(500, [&] { scrollRangeStart(s.humStart, s.humEnd, s.humLowLimit, s.humIncrement, ScrollCode::LineDown); });
    repeat(500, [&] { scrollRangeEnd(s.humStart, s.humEnd, s.humHighLimit, s.humIncrement, ScrollCode::LineUp); });
    EXPECT_EQ(s.tempStart, -55.0f);
    EXPECT_EQ(s.tempEnd, 125.0f);
    EXPECT_EQ(s.humStart, 0.0f);
    EXPECT_EQ(s.humEnd, 100.0f);
    // Only the line steps move a value. Page, thumb and end-of-scroll codes must leave both the
    // range end and the period as they were.
    for (ScrollCode c : {ScrollCode::PageUp, ScrollCode::PageDown, ScrollCode::ThumbTrack, ScrollCode::EndScroll}) {
        scrollRangeEnd(s.humStart, s.humEnd, s.humHighLimit, s.humIncrement, c);
        scrollPeriod(s.periodIndex, s.minPeriodIndex, s.maxPeriodIndex, c);
    }
    EXPECT_EQ(s.humEnd, 100.0f);
    EXPECT_EQ(s.periodIndex, 1);
    // Range texts carry an explicit sign and one decimal, for positive values too.
    EXPECT_EQ(rangeText(s.tempStart), "-55.0");
    EXPECT_EQ(rangeText(s.humEnd), "+100.0");
    EXPECT_EQ(rangeText(5.0f), "+5.0");
}

TEST(CurveScroll, PeriodFloorByModel)
{
    CurveSettings s;
    // A 6246 may go down to index 0, which is 0.5 s. A 6184 stops at index 1, which is 1.5 s,
    // although both take the same ten steps.
    applyPeriodFloor(s, 6246);
    repeat(10, [&] { scrollPeriod(s.periodIndex, s.minPeriodIndex, s.maxPeriodIndex, ScrollCode::LineDown); });
    EXPECT_EQ(periodText(s.periodMs()), "0.5");

    CurveSettings fresh;
    applyPeriodFloor(fresh, 6184);
    repeat(10, [&] { scrollPeriod(fresh.periodIndex, fresh.minPeriodIndex, fresh.maxPeriodIndex, ScrollCode::LineDown); });
    EXPECT_EQ(periodText(fresh.periodMs()), "1.5");

    // Left at 1.5 s or more by a 6246, the 0.5 s floor stays for a 6184; left at 0.5 s it is lifted.
    s.periodIndex = 1;
    applyPeriodFloor(s, 6184);
    EXPECT_EQ(s.minPeriodIndex, 0);
    s.periodIndex = 0;
    // Raising the floor lifts the current index along with it, so the selected period never lies
    // below the minimum.
    applyPeriodFloor(s, 6184);
    EXPECT_EQ(s.minPeriodIndex, 1);
    EXPECT_EQ(s.periodIndex, 1);

    // Scrolling up ends at the longest period, 60 seconds, whatever the floor is.
    repeat(10, [&] { scrollPeriod(s.periodIndex, s.minPeriodIndex, s.maxPeriodIndex, ScrollCode::LineUp); });
    EXPECT_EQ(periodText(s.periodMs()), "60.0");
}

}  // namespace
}  // namespace rxq
