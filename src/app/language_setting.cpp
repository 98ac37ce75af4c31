/*
 * Settles the interface language for a run: a given choice is written to the file and wins even if
 * that write fails, which only fills the error text; otherwise the file's first line decides, and
 * a missing file counts as an empty word.
 */
#include "app/language_setting.h"

#include <filesystem>
#include <string_view>

#include "link/small_file.h"

namespace rxq {

resources::Language chooseLanguage(std::optional<resources::Language> given, const std::string& startDir,
                                   std::string& error, resources::Language unremembered)
{
    const std::string path = (std::filesystem::path(startDir) / kLanguageFileName).string();
    if (given) {
        const std::string_view line = *given == resources::Language::English ? "en\n" : "zh\n";
        if (replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())) !=
            FileReplace::Done)
            error = "cannot remember the language in " + path;
        return *given;
    }
    // A word and its line break; more is not a language.
    std::string word = readFileHead(path, 8).value_or(std::string());
    if (const auto end = word.find_first_of("\r\n"); end != std::string::npos)
        word.resize(end);
    resources::Language remembered = unremembered;
    // The parsed value counts only when parsing succeeds; on failure the fallback is returned,
    // whatever remembered then holds.
    return resources::parseLanguage(word, remembered) ? remembered : unremembered;
}

}  // namespace rxq
