#include "app/language_setting.h"

#include <filesystem>
#include <fstream>

namespace rxq {

resources::Language chooseLanguage(std::optional<resources::Language> given, const std::string& startDir,
                                   std::string& error)
{
    const std::filesystem::path path = std::filesystem::path(startDir) / kLanguageFileName;
    if (given) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << (*given == resources::Language::English ? "en\n" : "zh\n");
        if (!out.flush())
            error = "cannot remember the language in " + path.string();
        return *given;
    }
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);  // a word and its line break; more is not a language
    std::string word(head, static_cast<size_t>(in.gcount()));
    if (const auto end = word.find_first_of("\r\n"); end != std::string::npos)
        word.resize(end);
    resources::Language remembered = resources::Language::Chinese;
    return resources::parseLanguage(word, remembered) ? remembered : resources::Language::Chinese;
}

}  // namespace rxq
