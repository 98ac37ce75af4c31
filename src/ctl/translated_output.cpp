#include "ctl/translated_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "resources/texts.h"

namespace rxq::ctl {

bool takeLanguageOption(std::vector<std::string>& args, std::string& error)
{
    for (size_t i = 1; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--")
            break;
        const bool joined = arg.rfind("--lang=", 0) == 0;
        if (arg != "--lang" && !joined) {
            ++i;
            continue;
        }
        if (!joined && i + 1 >= args.size()) {
            error = "--lang needs en or zh";
            return false;
        }
        const std::string name = joined ? arg.substr(sizeof("--lang=") - 1) : args[i + 1];
        resources::Language language{};
        if (!resources::parseLanguage(name, language)) {
            error = "--lang: unknown language \"" + name + "\" (en or zh)";
            return false;
        }
        resources::setLanguage(language);
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + (joined ? 1 : 2)));
    }
    return true;
}

namespace {

ssize_t writeTranslated(void* cookie, const char* data, size_t size)
{
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    const std::string text = resources::shownText(std::string_view(data, size));
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

FILE* translatingStream(FILE* original, int fd, int buffering)
{
    std::fflush(original);
    cookie_io_functions_t io{};
    io.write = writeTranslated;
    FILE* f = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", io);
    if (!f)
        return original;
    // Standard output a whole line at a time, so that a text reaches the catalogue in one piece;
    // standard error unbuffered, as it always is, so a progress line that rewrites itself after a
    // carriage return shows at once (each message reaches the catalogue as one write).
    std::setvbuf(f, nullptr, buffering, buffering == _IONBF ? 0 : 1 << 16);
    return f;
}

}  // namespace

void translateStandardStreams()
{
    if (resources::language() == resources::Language::Chinese)
        return;
    stdout = translatingStream(stdout, STDOUT_FILENO, _IOLBF);
    stderr = translatingStream(stderr, STDERR_FILENO, _IONBF);
}

}  // namespace rxq::ctl
