// Search progress on a terminal and into a file or a pipe.
#include <gtest/gtest.h>

#include "ctl/progress_lines.h"

namespace rxq::ctl {
namespace {

TEST(ProgressLines, ATerminalSeesEveryStateInPlace)
{
    std::string out;
    ProgressLines p(true, [&](std::string_view t) { out += t; });
    p.show("search address 00H, found 00", 0);
    p.show("search address 01H, found 01   ", 10);
    p.end();
    EXPECT_EQ(out, "\rsearch address 00H, found 00\rsearch address 01H, found 01   \n");
}

TEST(ProgressLines, AFileGetsALineEveryFewSecondsAndTheLastAtTheEnd)
{
    std::string out;
    ProgressLines p(false, [&](std::string_view t) { out += t; });
    for (int64_t ms = 0; ms <= 12000; ms += 250)  // a state every quarter second
        p.show("at " + std::to_string(ms) + "   ", ms);
    p.end();
    EXPECT_EQ(out, "at 0\nat 5000\nat 10000\nat 12000\n");
    // The last state already written is not written twice; nothing shown, nothing written.
    std::string once;
    ProgressLines q(false, [&](std::string_view t) { once += t; });
    q.end();
    q.show("done", 0);
    q.end();
    EXPECT_EQ(once, "done\n");
}

}  // namespace
}  // namespace rxq::ctl
