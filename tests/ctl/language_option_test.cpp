/*
 * Runs takeLanguageOption over whole argument lists and checks what remains of them, the language
 * chosen and the error text. The function edits the list in place and returns whether it
 * succeeded, while the language goes into state shared by the whole process. Each case therefore
 * starts from Chinese, and the test puts Chinese back at its end.
 */
#include <gtest/gtest.h>

#include "ctl/translated_output.h"
#include "resources/texts.h"

namespace rxq::ctl {
namespace {

// --lang may stand before or after the subcommand; it leaves the arguments for CLI11.
TEST(LanguageOption, TakenOffTheArgumentsWhereverItStands)
{
    using resources::Language;
    // An argument of -- ends the options, so a --lang after it stays in the list and changes
    // nothing.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> rest;
        Language language;
        std::string error;
    } cases[] = {
        {{"rxqctl", "values", "01"}, {"rxqctl", "values", "01"}, Language::Chinese, ""},
        {{"rxqctl", "--lang", "en", "values", "01"}, {"rxqctl", "values", "01"}, Language::English, ""},
        {{"rxqctl", "values", "01", "--lang=en"}, {"rxqctl", "values", "01"}, Language::English, ""},
        {{"rxqctl", "send", "--", "--lang", "en"}, {"rxqctl", "send", "--", "--lang", "en"}, Language::Chinese, ""},
        {{"rxqctl", "values", "--lang"}, {}, Language::Chinese, "--lang needs en or zh"},
        {{"rxqctl", "--lang", "xx"}, {}, Language::Chinese, "--lang: unknown language \"xx\" (en or zh)"},
    };
    for (const auto& c : cases) {
        resources::setLanguage(Language::Chinese);
        std::vector<std::string> args = c.args;
        std::string error;
        EXPECT_EQ(takeLanguageOption(args, error), c.error.empty()) << c.args.back();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(resources::language(), c.language) << c.args.back();
        // After an error the remaining arguments are left unchecked, so the empty rest in those
        // cases is no promise about them.
        if (c.error.empty()) {
            EXPECT_EQ(args, c.rest);
        }
    }
    resources::setLanguage(Language::Chinese);
}

}  // namespace
}  // namespace rxq::ctl
