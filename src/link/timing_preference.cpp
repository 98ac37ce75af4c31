#include "link/timing_preference.h"

#include "link/small_file.h"

namespace rxq {
namespace {

constexpr std::string_view kEndRule = "end-rule";
constexpr std::string_view kPrescribed = "prescribed";
constexpr size_t kMostRead = 64;  // the file is one short line; anything longer is not ours

}  // namespace

std::string timingFilePath(const LinkState& state)
{
    return inStartDirectory(state.startDirectory, kTimingFileName);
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
    // One byte past the longest line tells a longer file, which is not ours.
    const std::optional<std::string> text = readFileHead(timingFilePath(state), kMostRead);
    state.replyEndRule = text && text->size() < kMostRead && parseTimingPreference(*text).value_or(false);
}

bool saveTimingPreference(const LinkState& state)
{
    const std::string line = std::string(state.replyEndRule ? kEndRule : kPrescribed) + "\n";
    return replaceFile(timingFilePath(state),
                       std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())) == FileReplace::Done;
}

}  // namespace rxq
