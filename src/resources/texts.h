#pragma once
// The language of the program's texts. The program's own texts are Chinese and stay the keys; the
// English catalogue (texts_en.cpp) gives each its English form. The window system's backend and
// formatText translate at display, so procedures keep their Chinese literals.
#include <span>
#include <string>
#include <string_view>

namespace rxq::resources {

enum class Language { Chinese, English };

// Process-wide: chosen once at start (--lang), read wherever a text is shown.
void setLanguage(Language language);
Language language();
// "en" and "zh" (also "cn"); anything else is none.
bool parseLanguage(std::string_view name, Language& out);

struct TextEntry {
    std::string_view chinese;
    std::string_view english;
};
// The English catalogue, one entry per Chinese text of the program.
std::span<const TextEntry> englishCatalogue();

// Whether the text holds a CJK character (ideographs, CJK and full-width punctuation).
bool hasCjk(std::string_view utf8);

// The text in `to`: whole from the catalogue, or for a text put together from several pieces
// (a message and a number), each catalogued piece replaced, longest first. Unknown Chinese stays.
std::string translatedText(std::string_view utf8, Language to);
// translatedText in the current language.
std::string shownText(std::string_view utf8);
// A format string in the current language; its conversions are the Chinese one's.
const char* shownPattern(const char* pattern);

}  // namespace rxq::resources
