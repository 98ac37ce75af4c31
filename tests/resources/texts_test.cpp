// The English catalogue against the program's sources: every Chinese string literal of src/ has an
// entry, each entry keeps its format conversions, and translation of whole and composed texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "modules/format_text.h"
#include "resources/texts.h"

namespace rxq::resources {
namespace {

namespace fs = std::filesystem;

// The value of a C++ string literal's body (the simple escapes the sources use).
std::string unescaped(std::string_view body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        // A backslash that ends the body has no character after it to read, so it is copied as it
        // stands.
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        switch (e) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        // At most two hex digits are read. For "\xE2", i stands on the 'x' and moves on by the 2
        // digits used, and the loop's ++i then leaves the escape.
        case 'x': {
            size_t used = 0;
            out += static_cast<char>(std::stoi(std::string(body.substr(i + 1, 2)), &used, 16));
            i += used;
            break;
        }
        default: out += e; break;
        }
    }
    return out;
}

// Every ordinary and raw string literal of a source text, comments and character literals skipped.
std::vector<std::string> stringLiterals(const std::string& src)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < src.size(); ++i) {
        // The comment tests see only text outside literals, because the branches below move i past
        // a whole literal; a "//" inside a string therefore starts no comment.
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            // i stands on the '*' of the closing mark; this step and the loop's own pass both of
            // its characters.
            ++i;
        } else if (src[i] == '\'') {
            // Skipping the literal whole keeps a '"' character literal from opening a string, and
            // the inner step keeps an escaped quote from ending it early.
            for (++i; i < src.size() && src[i] != '\''; ++i)
                if (src[i] == '\\')
                    ++i;
        } else if (src.compare(i, 2, "R\"") == 0) {
            // The delimiter between the quote and the '(' is part of the end mark: R"x(a)x" ends
            // at )x". The body is stored without unescaping, since a raw literal has no escapes.
            const size_t open = src.find('(', i);
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open);
            out.push_back(src.substr(open + 1, end - open - 1));
            i = end + close.size() - 1;
        } else if (src[i] == '"') {
            size_t j = i + 1;
            for (; j < src.size() && src[j] != '"'; ++j)
                if (src[j] == '\\')
                    ++j;
            // Adjacent literals are not joined: "a" "b" gives two elements, so each piece is
            // looked up on its own.
            out.push_back(unescaped(std::string_view(src).substr(i + 1, j - i - 1)));
            i = j;
        }
    }
    return out;
}

// The printf conversions of a format, in order ("%+06.3f", "%%", "%02X", and a '%' before a
// character that is no conversion as "%" plus that byte).
std::vector<std::string> conversions(std::string_view f)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        size_t j = i + 1;
        // Flags, width, precision and length modifiers are taken as one run, whatever their order;
        // the first character outside the set ends the conversion.
        while (j < f.size() && std::string_view("-+ #0123456789.lhzjt").find(f[j]) != std::string_view::npos)
            ++j;
        // The min covers a '%' with nothing after it: "50%" gives just "%". Moving i to j makes
        // "%%" one element instead of letting its second half start another.
        out.emplace_back(f.substr(i, std::min(j + 1, f.size()) - i));
        i = j;
    }
    return out;
}

// The language is shared state that outlives a test, so the destructor puts Chinese back on every
// way out of the scope. It sets Chinese rather than whatever was set before.
struct EnglishScope {
    EnglishScope() { setLanguage(Language::English); }
    ~EnglishScope() { setLanguage(Language::Chinese); }
};

TEST(EnglishCatalogue, EveryChineseTextOfTheProgramHasAnEntry)
{
    std::set<std::string_view> keys;
    for (const TextEntry& e : englishCatalogue())
        keys.insert(e.chinese);
    // RXQ_SOURCE_DIR must be set to the directory that holds src before this test runs.
    const fs::path src = fs::path(std::getenv("RXQ_SOURCE_DIR")) / "src";
    std::map<std::string, std::string> missing;  // text -> where first seen
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h") || p.filename() == "texts_en.cpp" ||
            p.filename() == "texts_glossary.cpp")
            continue;
        // Binary mode keeps the bytes as stored, with no newline translation inside raw literals.
        std::ifstream in(p, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (const std::string& literal : stringLiterals(text))
            if (hasCjk(literal) && !keys.count(literal))
                missing.emplace(literal, fs::relative(p, src).string());
    }
    // The failure list has the shape of catalogue entries with the English left blank, sorted by
    // text because the map is. Line breaks are written as escapes so that each entry stays on one
    // line.
    std::ostringstream list;
    for (const auto& [text, where] : missing) {
        std::string shown;
        for (char c : text)
            shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        list << "\n    {\"" << shown << "\", \"\"},  // " << where;
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " texts without an English entry in src/resources/texts_en.cpp:"
                                 << list.str();
}

TEST(EnglishCatalogue, EntriesKeepTheirConversionsAndAreEnglish)
{
    std::set<std::string_view> seen;
    for (const TextEntry& e : englishCatalogue()) {
        SCOPED_TRACE(std::string(e.chinese));
        EXPECT_TRUE(seen.insert(e.chinese).second) << "listed twice";
        EXPECT_TRUE(hasCjk(e.chinese));
        EXPECT_FALSE(hasCjk(e.english)) << e.english;
        EXPECT_FALSE(e.english.empty());
        // Order counts as well as content: printf takes its arguments by position, so a
        // translation that swapped "%d" and "%s" would read the wrong ones.
        EXPECT_EQ(conversions(e.english), conversions(e.chinese)) << e.english;
    }
}

TEST(EnglishCatalogue, ConversionsAreReadAsPrintfReadsThem)
{
    // ℃ is the bytes E2 84 83 in UTF-8, and only the one byte after the '%' is taken, hence
    // "%\xE2".
    EXPECT_EQ(conversions("%+06.2f%℃ %%RH %02X-%d"),
              (std::vector<std::string>{"%+06.2f", "%\xE2", "%%", "%02X", "%d"}));
}

TEST(EnglishText, WholeComposedAndUnknownTexts)
{
    // The composed cases carry values already filled in, such as COM1, 3F and 12, which must
    // reappear in the English sentence. A text that matches no entry comes back unchanged.
    struct Case {
        const char* shown;
        const char* english;
    } cases[] = {
        {"系统提示", "System notice"},
        {"通讯连接 COM1 已断开，请检查连接后重新打开通讯!", "The link COM1 is lost; check the connection and open the link again!"},
        {"模块表中没有地址为3FH的模块, 复位命令未发送!", "No module at address 3FH in the module table; the reset command was not sent!"},
        {"此命令须输入12个字符!", "This command needs 12 characters!"},
        {"01->(+22.500℃)(+43.2%)", "01->(+22.500℃)(+43.2%)"},
        {"未列出的文字", "未列出的文字"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translatedText(c.shown, Language::English), c.english) << c.shown;
        EXPECT_EQ(translatedText(c.shown, Language::Chinese), c.shown);
    }
}

TEST(EnglishText, FormatTextUsesTheEnglishPattern)
{
    // The same call is made before and after the switch, so the differing results can come only
    // from the language set by the scope.
    EXPECT_EQ(formatText("模块:%02XH", 0xABu), "模块:ABH");
    EnglishScope english;
    EXPECT_EQ(formatText("模块:%02XH", 0xABu), "Module:ABH");
    EXPECT_EQ(formatText("模块报告的单元数超出可显示的范围,只显示前%d个!", 64),
              "The module reports more units than can be shown; showing the first 64!");
    // The width 6 is a minimum: "+21.500" has seven characters and is neither padded nor cut.
    EXPECT_EQ(formatText("%+06.3f℃", 21.5), "+21.500℃");
}

TEST(EnglishText, LanguageNames)
{
    // Starting from Chinese, "en" has to change l and "zh" has to change it back, so a parse that
    // returned true without writing would fail. Names are case-sensitive, and the empty one is
    // refused.
    Language l = Language::Chinese;
    EXPECT_TRUE(parseLanguage("en", l));
    EXPECT_EQ(l, Language::English);
    EXPECT_TRUE(parseLanguage("zh", l));
    EXPECT_EQ(l, Language::Chinese);
    EXPECT_FALSE(parseLanguage("EN", l));
    EXPECT_FALSE(parseLanguage("", l));
}

}  // namespace
}  // namespace rxq::resources
