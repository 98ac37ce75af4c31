#include <gtest/gtest.h>

#include "app/command_line.h"

namespace rxq {
namespace {

TEST(CommandLine, TakesItsOwnOptionsAndLeavesTheRestToTheWindowSystem)
{
    const struct {
        std::vector<std::string> args;
        bool version;
        std::optional<std::string> log;
        std::vector<std::string> rest;
        std::string error;
    } cases[] = {
        {{"rxq5300"}, false, {}, {"rxq5300"}, ""},
        {{"rxq5300", "--version"}, true, {}, {"rxq5300"}, ""},
        {{"rxq5300", "--traffic-log", "bus.log", "-platform", "offscreen"}, false, "bus.log",
         {"rxq5300", "-platform", "offscreen"}, ""},
        {{"rxq5300", "--traffic-log=-"}, false, "-", {"rxq5300"}, ""},
        {{"rxq5300", "--traffic-log"}, false, {}, {"rxq5300"}, "--traffic-log needs a file name (or - for standard error)"},
        {{"rxq5300", "--traffic-log="}, false, "", {"rxq5300"}, "--traffic-log needs a file name (or - for standard error)"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.version, c.version) << c.args.back();
        EXPECT_EQ(line.trafficLog, c.log) << c.args.back();
        EXPECT_EQ(line.error, c.error) << c.args.back();
        if (c.error.empty()) {
            EXPECT_EQ(line.rest, c.rest) << c.args.back();
        }
    }
}

}  // namespace
}  // namespace rxq
