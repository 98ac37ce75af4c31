// The language the locale asks for when neither --lang nor a remembered choice says one.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "resources/locale_language.h"

namespace rxq::resources {
namespace {

// Each case hands languageOfLocale a lookup over its own small map, and together the cases fix the
// precedence: LANGUAGE beats LC_ALL, which beats LC_MESSAGES, which beats LANG. In a LANGUAGE list
// the first entry decides, so "en:zh" gives English even with LC_ALL=C.
TEST(LocaleLanguage, ChineseUnlessTheLocaleAsksForAnother)
{
    using Env = std::map<std::string, std::string, std::less<>>;
    const struct {
        Env env;
        Language language;
    } cases[] = {
        {{}, Language::Chinese},
        {{{"LANG", "C"}}, Language::Chinese},
        {{{"LANG", "C.UTF-8"}}, Language::Chinese},
        {{{"LANG", "POSIX"}}, Language::Chinese},
        {{{"LANG", "zh_CN.UTF-8"}}, Language::Chinese},
        {{{"LANG", "zh_TW.UTF-8"}}, Language::Chinese},
        {{{"LANG", "en_US.UTF-8"}}, Language::English},
        {{{"LANG", "de_DE.UTF-8"}}, Language::English},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, Language::English},
        {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}}, Language::Chinese},
        {{{"LC_ALL", "C"}, {"LANGUAGE", "en:zh"}}, Language::English},
        {{{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, Language::Chinese},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, Language::English},  // empty is unset
    };
    for (const auto& c : cases) {
        // An absent name gives nullopt while a present but empty one gives "", so the last case
        // really passes empty strings.
        const auto env = [&](std::string_view name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        // The message shows only the value of the first key in map order; begin() of an empty map
        // must not be dereferenced, hence "none".
        EXPECT_EQ(languageOfLocale(env), c.language) << (c.env.empty() ? "none" : c.env.begin()->second);
    }
}

}  // namespace
}  // namespace rxq::resources
