/*
 * Checks how the program's arguments are split into its own options and those left over, and how
 * the interface language is chosen and remembered. The command-line tests feed tables of argument
 * lists to parseCommandLine and compare the fields of the result. The language tests call
 * chooseLanguage on a temporary folder named after the process, where a language passed in is
 * written to a file and an empty one reads that file back. These calls share the file, so their
 * order matters: a read shows what the write before it left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "app/language_setting.h"

namespace rxq {
namespace {

TEST(CommandLine, TakesItsOwnOptionsAndLeavesTheRestToTheWindowSystem)
{
    // An unset log and an empty one are different results: with no value after it the option
    // leaves the log unset, while "--traffic-log=" gives an empty string. Both are refused with
    // the same text.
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
        // The leftover arguments are compared for accepted lines only, so the rest column of a
        // refused row has no effect.
        if (c.error.empty()) {
            EXPECT_EQ(line.rest, c.rest) << c.args.back();
        }
    }
}

// The language file is replaced whole, never written through a link planted in its place.
TEST(LanguageSetting, ALinkInItsPlaceIsReplacedNotFollowed)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rxq_lang_link_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "other") << "kept\n";
    // The link stands exactly where the language file belongs, so a plain open for writing would
    // go through it and overwrite "kept" in the other file.
    fs::create_symlink(dir / "other", dir / kLanguageFileName);
    std::string error;
    EXPECT_EQ(chooseLanguage(resources::Language::English, dir.string(), error), resources::Language::English);
    EXPECT_EQ(error, "");
    std::string other;
    std::getline(std::ifstream(dir / "other"), other);
    EXPECT_EQ(other, "kept");
    // is_symlink looks at the entry itself and does not follow it. The call after this one shows
    // that English can be read back from what replaced the link.
    EXPECT_FALSE(fs::is_symlink(dir / kLanguageFileName));
    EXPECT_EQ(chooseLanguage({}, dir.string(), error), resources::Language::English);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq

namespace rxq {
namespace {

using resources::Language;

TEST(CommandLine, LanguageOption)
{
    // An empty language means that the option was not given or that its value was refused; the
    // error text tells the two apart.
    const struct {
        std::vector<std::string> args;
        std::optional<Language> language;
        std::string error;
    } cases[] = {
        {{"rxq5300"}, {}, ""},
        {{"rxq5300", "--lang", "en"}, Language::English, ""},
        {{"rxq5300", "--lang=zh"}, Language::Chinese, ""},
        {{"rxq5300", "--lang"}, {}, "--lang needs en or zh"},
        {{"rxq5300", "--lang", "de"}, {}, "--lang: unknown language \"de\" (en or zh)"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error) << c.args.back();
        EXPECT_EQ(line.language, c.language) << c.args.back();
        if (c.error.empty()) {
            EXPECT_EQ(line.rest, std::vector<std::string>{"rxq5300"});
        }
    }
}

// Remembered beside the link settings file, which stays as it was.
TEST(LanguageSetting, GivenIsRememberedForTheNextStart)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rxq_lang_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> settings{1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
    std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings.data()), 12);
    std::string error;
    EXPECT_EQ(chooseLanguage({}, dir.string(), error), Language::Chinese);  // nothing remembered yet
    EXPECT_EQ(chooseLanguage(Language::English, dir.string(), error), Language::English);
    EXPECT_EQ(chooseLanguage({}, dir.string(), error), Language::English);
    EXPECT_EQ(chooseLanguage(Language::Chinese, dir.string(), error), Language::Chinese);
    EXPECT_EQ(chooseLanguage({}, dir.string(), error), Language::Chinese);
    EXPECT_EQ(error, "");
    // None of these names a language: an unknown code, a word that merely begins with "en", an
    // empty file, and two bytes that never occur in UTF-8. Truncating on open keeps text of the
    // round before from trailing behind a shorter entry.
    for (const char* junk : {"fr\n", "english", "", "\xFF\xFE"}) {
        std::ofstream(dir / kLanguageFileName, std::ios::binary | std::ios::trunc) << junk;
        EXPECT_EQ(chooseLanguage({}, dir.string(), error), Language::Chinese) << junk;
        // Nothing readable remembered: the locale's language.
        EXPECT_EQ(chooseLanguage({}, dir.string(), error, Language::English), Language::English) << junk;
    }
    // A remembered choice stands above the locale's, a given one above both.
    std::ofstream(dir / kLanguageFileName, std::ios::binary | std::ios::trunc) << "zh\n";
    EXPECT_EQ(chooseLanguage({}, dir.string(), error, Language::English), Language::Chinese);
    EXPECT_EQ(chooseLanguage(Language::English, dir.string(), error, Language::Chinese), Language::English);
    EXPECT_EQ(std::filesystem::file_size(dir / "rxqcfg.cfg"), 12u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rxq
