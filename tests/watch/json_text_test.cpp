// A string's JSON text written straight from its bytes is what the JSON library writes for it,
// bytes that are no UTF-8 replaced alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "watch/json_text.h"

namespace rxq::watch {
namespace {

std::string libraryText(const std::string& s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TEST(JsonStringText, EscapesAndReplacesAsTheLibraryDoes)
{
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain °C", "\"plain °C\""},
        {"a\"b\\c\n\t\x01\x1f\x7f", "\"a\\\"b\\\\c\\n\\t\\u0001\\u001f\x7f\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\""},              // a sequence cut by the end: one U+FFFD
        {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},                    // the byte that broke it is read again
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate: each byte
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsonStringText(c.text), c.json);
        EXPECT_EQ(libraryText(c.text), c.json) << "the table is the library's";
    }
}

TEST(JsonStringText, IsTheLibrarysTextForEveryShortStringAndRandomLongOnes)
{
    for (int a = -1; a < 256; ++a)
        for (int b = -1; b < 256; ++b) {
            std::string s;
            for (int c : {a, b})
                if (c >= 0)
                    s += static_cast<char>(c);
            ASSERT_EQ(jsonStringText(s), libraryText(s)) << testing::PrintToString(s);
        }
    // Up to four of the bytes where UTF-8's ranges begin and end, controls and the escaped ones.
    const std::string edges = std::string("\x00\x1f \"\\\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xec\xed\xee\xef\xf0\xf3\xf4\xf5\xff", 26);
    const size_t n = edges.size();
    for (size_t code = 0; code < n * n * n * n; ++code) {
        std::string s;
        for (size_t c = code, k = 0; k < 4; ++k, c /= n)
            s += edges[c % n];
        ASSERT_EQ(jsonStringText(s), libraryText(s)) << testing::PrintToString(s);
    }
    std::mt19937 random(27);
    for (int i = 0; i < 20000; ++i) {
        std::string s(random() % 40, ' ');
        for (char& c : s)
            c = random() % 3 ? edges[random() % n] : static_cast<char>('a' + random() % 26);
        ASSERT_EQ(jsonStringText(s), libraryText(s)) << testing::PrintToString(s);
    }
}

}  // namespace
}  // namespace rxq::watch
