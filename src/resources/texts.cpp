/*
 * Holds the language of the run and turns Chinese texts into English when they are shown. Lookups
 * go through an index built once from the catalogue: first the whole text, then piece by piece.
 * Text without CJK characters is returned as it is, so a text already in English costs no lookup.
 */
#include "resources/texts.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace rxq::resources {

namespace {

// The one process-wide setting of the program's interface: the texts are shown in one language
// for the whole run, and every place that shows a text reads it here.
Language& current()
{
    static Language language = Language::Chinese;
    return language;
}

// Both members hold views only, so the characters of the catalogue must outlive the index.
struct Index {
    std::unordered_map<std::string_view, std::string_view> whole;
    std::vector<TextEntry> longestFirst;  // for texts put together from pieces
};

const Index& index()
{
    static const Index built = [] {
        Index i;
        for (const TextEntry& e : englishCatalogue()) {
            // emplace keeps the first entry when a Chinese text occurs twice.
            i.whole.emplace(e.chinese, e.english);
            i.longestFirst.push_back(e);
        }
        // A short entry may be part of a longer one; replacing it first would break the longer
        // match. Length is counted in bytes.
        std::stable_sort(i.longestFirst.begin(), i.longestFirst.end(),
                         [](const TextEntry& a, const TextEntry& b) { return a.chinese.size() > b.chinese.size(); });
        return i;
    }();
    return built;
}

// The code point of the UTF-8 sequence at s[i], and its length; a stray byte is itself.
char32_t codePoint(std::string_view s, size_t i, size_t& length)
{
    const auto b = static_cast<unsigned char>(s[i]);
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > s.size()) {
        length = 1;
        return b;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = b & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

}  // namespace

void setLanguage(Language language) { current() = language; }

Language language() { return current(); }

bool parseLanguage(std::string_view name, Language& out)
{
    if (name == "en")
        out = Language::English;
    else if (name == "zh" || name == "cn")
        out = Language::Chinese;
    else
        return false;
    return true;
}

bool hasCjk(std::string_view utf8)
{
    for (size_t i = 0, n = 0; i < utf8.size(); i += n) {
        const char32_t c = codePoint(utf8, i, n);
        if ((c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF))
            return true;
    }
    return false;
}

std::string translatedText(std::string_view utf8, Language to)
{
    if (to == Language::Chinese || !hasCjk(utf8))
        return std::string(utf8);
    const Index& i = index();
    if (const auto it = i.whole.find(utf8); it != i.whole.end())
        return std::string(it->second);
    std::string out(utf8);
    for (const TextEntry& e : i.longestFirst) {
        if (!hasCjk(out))
            break;
        // The search goes on behind the inserted English, so a replacement is never searched again
        // for the same entry.
        for (size_t at = out.find(e.chinese); at != std::string::npos; at = out.find(e.chinese, at + e.english.size()))
            out.replace(at, e.chinese.size(), e.english);
    }
    return out;
}

std::string shownText(std::string_view utf8) { return translatedText(utf8, language()); }

const char* shownPattern(const char* pattern)
{
    if (language() == Language::Chinese || !pattern)
        return pattern;
    const auto it = index().whole.find(pattern);
    // The result is read as a C string, so the English patterns in the catalogue must be
    // null-terminated.
    return it == index().whole.end() ? pattern : it->second.data();
}

}  // namespace rxq::resources
