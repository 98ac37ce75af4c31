/*
 * Checks how the command line's words are examined for a version request, an unknown subcommand
 * and a likely misspelling. The search for the subcommand depends on the options declared in the
 * CLI11 app, since only those tell whether the next word is an option's value. An unknown word
 * then goes into a message that suggests the nearest name, or points to the help when none is
 * near.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "ctl/subcommand_words.h"

namespace rxq::ctl {
namespace {

TEST(SubcommandWords, VersionIsTakenWhereverItStandsBeforeADoubleDash)
{
    EXPECT_TRUE(asksForVersion({"rxqctl", "--version"}));
    EXPECT_TRUE(asksForVersion({"rxqctl", "search", "--device", "/dev/ttyUSB0", "--version"}));
    // After the double dash the words are data for the subcommand, so this --version is something
    // to send.
    EXPECT_FALSE(asksForVersion({"rxqctl", "send", "--", "--version"}));
    // The word must match whole; a longer one that merely starts the same does not count.
    EXPECT_FALSE(asksForVersion({"rxqctl", "--versions"}));
}

TEST(SubcommandWords, TheFirstWordThatIsNoOptionMustNameASubcommand)
{
    CLI::App app;
    std::string device;
    bool verbose = false;
    // The option takes a value and the flag does not. So in "--device values bogus" the word
    // values is skipped and bogus is reported, while in "--verbose serch" the word serch itself is
    // judged.
    app.add_option("--device", device);
    app.add_flag("--verbose", verbose);
    app.add_subcommand("search");
    app.add_subcommand("values");
    const struct {
        std::vector<std::string> args;
        std::string unknown;
    } cases[] = {
        {{"rxqctl", "search"}, ""},
        {{"rxqctl"}, ""},
        {{"rxqctl", "bogus"}, "bogus"},
        {{"rxqctl", "--device", "search", "values"}, ""},  // the device's value is no subcommand
        {{"rxqctl", "--device", "values", "bogus"}, "bogus"},
        {{"rxqctl", "--device=/dev/x", "serch"}, "serch"},
        {{"rxqctl", "--verbose", "serch"}, "serch"},  // a flag takes no value
        {{"rxqctl", "--", "bogus"}, ""},
        {{"rxqctl", "--frob", "bogus"}, ""},  // an unknown option is CLI11's to name
    };
    for (const auto& c : cases)
        EXPECT_EQ(unknownSubcommand(app, c.args), c.unknown) << c.args.back();
    EXPECT_EQ(unknownSubcommandLine(app, "serch"), "unknown subcommand \"serch\"; did you mean \"search\"?");
    EXPECT_EQ(unknownSubcommandLine(app, "bogus"), "unknown subcommand \"bogus\"; rxqctl --help lists them");
}

// A slip is one letter missing, as in serch or rest, or two neighbours swapped, as in valeus,
// wacth and inof. A swap has to count as one step, since as two replaced letters it would be too
// far away.
TEST(SubcommandWords, TheNearestNameIsOneASlipAway)
{
    const std::vector<std::string> names{"send", "search", "info", "ids", "values", "watch", "io", "itu", "reset"};
    const struct {
        const char* word;
        const char* nearest;
    } cases[] = {
        {"serch", "search"}, {"valeus", "values"}, {"wacth", "watch"}, {"inof", "info"}, {"rest", "reset"},
        {"bogus", ""},       {"x", ""},            {"sensors", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestName(c.word, names), c.nearest) << c.word;
    // With no names to compare there is no suggestion, and the result is empty.
    EXPECT_EQ(nearestName("serch", {}), "");
}

}  // namespace
}  // namespace rxq::ctl
