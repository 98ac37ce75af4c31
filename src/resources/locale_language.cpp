/*
 * Turns the locale variables, looked up through the caller's function, into Chinese or English.
 */
#include "resources/locale_language.h"

namespace rxq::resources {

Language languageOfLocale(const std::function<std::optional<std::string>(std::string_view)>& env)
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = env(name).value_or(std::string());
        // Without a colon, find gives npos and the whole value stays; ":zh" becomes empty and
        // falls through to the next variable.
        value = value.substr(0, value.find(':'));
        if (value.empty())
            continue;
        if (value.rfind("zh", 0) == 0 || value == "C" || value.rfind("C.", 0) == 0 || value == "POSIX")
            return Language::Chinese;
        return Language::English;
    }
    return Language::Chinese;
}

}  // namespace rxq::resources
