// The steps past which the watch reads a value again: the setting as typed, and the step itself.
#include <gtest/gtest.h>

#include "watch/plausibility.h"

namespace rxq::watch {
namespace {

// Checks how a comma-separated list of bounds is parsed over the defaults, and how two readings
// are compared against them. The comparison answers with a text naming the step, or an empty one
// when nothing is out of bounds.
TEST(StepBounds, TheQuantitiesNamedChangeAndAnythingElseIsRefused)
{
    StepBounds b;
    std::string error;
    ASSERT_TRUE(parseStepBounds("temperature=2,milliamps=0.25", b, error)) << error;
    EXPECT_EQ(b.temperature, 2.0);
    EXPECT_EQ(b.humidity, 3.0) << "the default kept";
    EXPECT_EQ(b.volts, 0.1);
    EXPECT_EQ(b.milliamps, 0.25);
    for (const char* bad : {"", "temperature", "temperature=", "temperature=0", "temperature=-1", "temperature=nan",
                            "temperature=inf", "temperature=1x", "temp=1", "temperature=1,", "pressure=2"}) {
        StepBounds kept;
        // Moved off its default of 0.1, so that a refused setting which reset the bounds would
        // show.
        kept.volts = 0.5;
        EXPECT_FALSE(parseStepBounds(bad, kept, error)) << bad;
        EXPECT_NE(error.find("QUANTITY=BOUND"), std::string::npos) << error;
        EXPECT_EQ(kept.volts, 0.5) << bad << ": nothing changed by a refused setting";
    }
}

TEST(StepBounds, AStepPastItsBoundIsNamedAndOnlyQuantitiesBothReadingsHaveCount)
{
    const StepBounds b;
    // The step is the second reading minus the first, 16.125 - 24.125 = -8.000, and its size
    // counts in either direction.
    EXPECT_EQ(stepPastBound({.temperature = 24.125}, {.temperature = 16.125}, b), "a step of -8.000 ℃");
    EXPECT_EQ(stepPastBound({.temperature = 24.125}, {.temperature = 25.125}, b), "") << "1 ℃ is within the bound";
    EXPECT_EQ(stepPastBound({.humidity = 40}, {.humidity = 43.5}, b), "a step of +3.500 %RH");
    // Volts move by 0.05, within 0.1, so the current is named.
    EXPECT_EQ(stepPastBound({.volts = 2.5, .milliamps = 10}, {.volts = 2.55, .milliamps = 10.6}, b), "a step of +0.600 mA");
    EXPECT_EQ(stepPastBound({.temperature = 20}, {.humidity = 80}, b), "");
}

}  // namespace
}  // namespace rxq::watch
