// The two small files remembered beside the link settings, on any bytes: the language file
// ("rxqlang.cfg") and the timing preference file ("rxqtiming.cfg"). Whatever they hold reads as a
// choice, never more; a choice saved reads back the same. The input is both files' whole text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "check.h"
#include "app/language_setting.h"
#include "link/timing_preference.h"

using fuzz::check;

namespace {

// A directory of the run's own, removed when the run ends. Its name is kept where no destructor runs
// before the removal does. In memory (tmpfs), where the files' fsync costs nothing, when the
// machine has one.
char directoryName[] = "/dev/shm/fuzz_preference_files.XXXXXX";

void removeDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(directoryName, ignored);
}

const std::string& directory()
{
    static const std::string dir = [] {
        if (!::mkdtemp(directoryName)) {
            std::memcpy(directoryName, "/tmp/fuzz_preference_files.XXXXXX", sizeof "/tmp/fuzz_preference_files.XXXXXX");
            if (!::mkdtemp(directoryName))
                std::abort();
        }
        std::atexit(removeDirectory);
        return std::string(directoryName);
    }();
    return dir;
}

void writeFile(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    check(static_cast<bool>(out.flush()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string& dir = directory();

    writeFile(dir + "/" + rxq::kLanguageFileName, text);
    std::string error;
    const auto language = rxq::chooseLanguage(std::nullopt, dir, error);
    check(error.empty());
    // Only the word itself on the first line names English; anything else is the default.
    if (language == rxq::resources::Language::English)
        check(text.substr(0, 2) == "en" && (text.size() == 2 || text[2] == '\r' || text[2] == '\n'));
    // A language given is remembered over whatever was there.
    const auto other = language == rxq::resources::Language::English ? rxq::resources::Language::Chinese
                                                                     : rxq::resources::Language::English;
    check(rxq::chooseLanguage(other, dir, error) == other && error.empty());
    check(rxq::chooseLanguage(std::nullopt, dir, error) == other);

    rxq::LinkState state;
    state.startDirectory = dir;
    writeFile(rxq::timingFilePath(state), text);
    state.replyEndRule = true;
    rxq::loadTimingPreference(state);
    const auto parsed = rxq::parseTimingPreference(text);
    if (size < 64)
        check(state.replyEndRule == parsed.value_or(false));
    else
        check(!state.replyEndRule);
    if (parsed)
        check(text.substr(0, *parsed ? 8 : 10) == (*parsed ? "end-rule" : "prescribed"));
    // Saved and read back: the same choice.
    state.replyEndRule = !state.replyEndRule;
    const bool saved = state.replyEndRule;
    check(rxq::saveTimingPreference(state));
    rxq::loadTimingPreference(state);
    check(state.replyEndRule == saved);
    return 0;
}
