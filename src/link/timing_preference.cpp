#include "link/timing_preference.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace rxq {
namespace {

constexpr std::string_view kEndRule = "end-rule";
constexpr std::string_view kPrescribed = "prescribed";
constexpr size_t kMostRead = 64;  // the file is one short line; anything longer is not ours

}  // namespace

std::string timingFilePath(const LinkState& state)
{
    if (state.startDirectory.empty())
        return kTimingFileName;
    return state.startDirectory + "/" + kTimingFileName;
}

std::optional<bool> parseTimingPreference(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    if (text == kEndRule)
        return true;
    if (text == kPrescribed)
        return false;
    return std::nullopt;
}

void loadTimingPreference(LinkState& state)
{
    state.replyEndRule = false;
    const int fd = ::open(timingFilePath(state).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::array<char, kMostRead> text{};
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t done = ::read(fd, text.data() + got, text.size() - got);
        if (done <= 0)
            break;
        got += static_cast<size_t>(done);
    }
    ::close(fd);
    if (got < text.size())
        state.replyEndRule = parseTimingPreference(std::string_view(text.data(), got)).value_or(false);
}

bool saveTimingPreference(const LinkState& state)
{
    const std::string path = timingFilePath(state);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string line = std::string(state.replyEndRule ? kEndRule : kPrescribed) + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace rxq
